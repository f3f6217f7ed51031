/*
 * Runs a service method that analyses the device's parameters as a six-state sequence driven by
 * the OK and Cancel buttons. ChangeState is the only place that moves between states. It sets the
 * text window, the buttons and the progress bar from kStates, and it calls WriteAnalysisReport on
 * entering state 3. The report pass fills m_ErrorReport and m_bErrorFound, which cmdOk_Click reads
 * to choose state 4 or 5. A running flag held in the shared parameter set keeps two runs apart,
 * and IconTimer animates an icon from state 1 until the page returns to state 0.
 */
#include "pages/service/ctlMethodAnalysis.h"

#include <cstdio>

#include "core/services/HelpFile.h"
#include "model/elements/LanguageHelpers.h"
#include "model/elements/clsDataElement.h"
#include "platform/app/MessageBox.h"
#include "platform/app/Path.h"
#include "platform/app/Version.h"
#include "platform/com/Error.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmGuiRegistry.h"
#include "platform/rt/DtmRuntimeGlobal.h"
#include "platform/rt/Parameters.h"
#include "platform/ui/Picture.h"
#include "platform/win/Files.h"

namespace dtm {

namespace app = platform::app;
namespace ui = platform::ui;
namespace com = platform::com;
namespace rt = platform::rt;
using platform::Variant;

namespace {

constexpr int32_t kBlack = 0;
constexpr int32_t kRed = 255;
constexpr int32_t kRequiredUserLevel = 2;
constexpr int32_t kErrorStatus = 64;  // StatusFlags from here on mark an element in error
constexpr const char* kCrLf = "\r\n";
// A secret (the service code) never reaches the report.
constexpr const char* kMasked = "*********";

// How the buttons and the progress bar look in one method state.
struct StateForm {
    bool cancel;
    int progress;
};
// One row per method state, indexed by the state number 0 to 5. For example, state 2 enables
// Cancel and shows 40 on the progress bar, while states 3 to 5 disable Cancel.
constexpr StateForm kStates[] = {{false, 0}, {true, 20}, {true, 40}, {false, 60}, {false, 80}, {false, 90}};

// A value in its text form; "" for one without (an array).
std::string TextOf(const Variant& value) {
    // Only a ComError is turned into an empty text; any other exception still reaches the caller.
    try {
        return com::CStr(value);
    } catch (const com::ComError&) {
        return "";
    }
}

// Formats the bits as upper-case hex with no prefix. The unsigned cast makes a negative value
// print its two's-complement form: 80 gives "50" and -1 gives "FFFFFFFF", which with its
// terminator still fits the 16-byte buffer.
std::string Hex(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<uint32_t>(value));
    return text;
}

}  // namespace

ctlMethodAnalysis::ctlMethodAnalysis()
    : PageBase(PageTraits{.className = "ctlMethodAnalysis", .showHandler = false, .helpPane = false}) {}

ctlMethodAnalysis::~ctlMethodAnalysis() { Terminate(); }

// All controls except the headline, the timer and the help button sit inside the method_Analysis
// frame; each button or timer event is routed to its handler here.
void ctlMethodAnalysis::BuildForm() {
    ctlHeadline = Place<dtm::ctlHeadline>("ctlHeadline");
    ctlHeadline->Move(0, 0, 9000, 900);
    method_Analysis = Place<ui::Frame>("method_Analysis");
    txt_window = Place<ui::TextBox>("txt_window", std::nullopt, method_Analysis.get());
    txt_window->MultiLine(true);
    txt_window->Locked(true);
    PictureBox = Place<ui::PictureBox>("PictureBox", std::nullopt, method_Analysis.get());
    ProgBar = Place<ui::ProgressBar>("ProgBar", std::nullopt, method_Analysis.get());
    lblProgBar = Place<ui::Label>("lblProgBar", std::nullopt, method_Analysis.get());
    cmdOk = Place<ui::CommandButton>("cmdOk", std::nullopt, method_Analysis.get());
    cmdOk->Click.Connect([this] { cmdOk_Click(); });
    cmdCancel = Place<ui::CommandButton>("cmdCancel", std::nullopt, method_Analysis.get());
    cmdCancel->Click.Connect([this] { cmdCancel_Click(); });
    IconTimer = Place<ui::Timer>("IconTimer");
    IconTimer->TimerEvent.Connect([this] { IconTimer_Timer(); });
    HelpButton = Place<ui::CommandButton>("HelpButton");
    HelpButton->Click.Connect([this] { HelpButton_Click(); });
    PlaceTemplateControls();
}

// Whether the base initialisation succeeds or throws, the page is put into state 0, with the idle
// text, the idle icon and a stopped timer. On failure the exception is rethrown after that.
bool ctlMethodAnalysis::Init(const std::string& invokeId, const std::string& functionCall,
                             const platform::P<com::Object>& dtm) {
    bool ok = false;
    try {
        ok = PageBase::Init(invokeId, functionCall, dtm);
    } catch (...) {
        MethodState(0);
        ChangeState(0);
        throw;
    }
    MethodState(0);
    ChangeState(0);
    return ok;
}

void ctlMethodAnalysis::AfterSiteInit() {
    PictureBox->BorderStyle(0);
}

// Re-reads every caption in the given language, passes the language on to ctlParamSite1 and
// refreshes the headline.
void ctlMethodAnalysis::InitLanguageDependedControls(int32_t languageId) {
    Trace("InitLanguageDependedControls", "");
    com::Deref(ctlParamSite1).SetSiteLanguage(languageId);
    HelpButton->Caption(KeyText("help_button_text"));
    cmdOk->Caption(KeyText("button_Ok"));
    cmdCancel->Caption(KeyText("button_Cancel"));
    lblProgBar->Caption(KeyText("lbl_progbar"));
    method_Analysis->Caption(KeyText("method_analysis"));
    method_Analysis->ToolTipText(KeyText("method_analysis_tooltip"));
    FillHeadline(*ctlHeadline);
}

// Closing is refused while MayCloseGUI says no, with a message when a context exists. The base
// class's ExitControls runs only when closing is allowed.
bool ctlMethodAnalysis::ExitControls() {
    if (!MayCloseGUI()) {
        if (const auto ctx = GetContext()) ctx->MsgBox(Text("err_cant_terminate_method_in_process"), app::kButtonsOKOnly);
        Trace("ExitControls", "MethodeState > 0, ReturnValue = FALSE, Method in process");
        return false;
    }
    PageBase::ExitControls();
    Trace("ExitControls", "MethodeState = 0, ReturnValue = TRUE");
    return true;
}

// Also called from the destructor. If a method is under way on an initialised page, the shared
// running flag is cleared so a later start is not refused. Any failure is swallowed because the
// function is noexcept.
void ctlMethodAnalysis::Terminate() noexcept {
    if (Initialised() && m_MethodState != 0) {
        try {
            com::Deref(com::Deref(GetContext()).Parameters()).Item(kRunningPath)->TransientValue(Variant::Bool(false));
        } catch (...) {
        }
        m_MethodState = 0;
    }
    PageBase::Terminate();
}

// Without a context there is no language text, so the key itself is shown.
std::string ctlMethodAnalysis::Text(const std::string& key) const { return GetContext() ? KeyText(key) : key; }

// ---- IDDMethod ----

bool ctlMethodAnalysis::SetRunningFlag() {
    // The flag is a transient parameter value rather than page state. A flag that is already true
    // refuses the start with a message and returns false; otherwise the flag is set to true.
    const auto ctx = GetContext();
    const auto running = com::Deref(com::Deref(ctx).Parameters()).Item(kRunningPath);
    if (com::CBool(running->TransientValue())) {
        ctx->MsgBox(Text("unable_to_start_method"), app::kButtonsOKExclamation);
        return false;
    }
    running->TransientValue(Variant::Bool(true));
    return true;
}

void ctlMethodAnalysis::ResetRunningFlag() {
    // Only a page that has left state 0 clears the flag, so entering state 0 on an idle page never
    // clears a flag set by another run.
    if (m_MethodState <= 0) return;
    com::Deref(com::Deref(GetContext()).Parameters()).Item(kRunningPath)->TransientValue(Variant::Bool(false));
}

void ctlMethodAnalysis::ChangeState(int16_t newState) {
    Trace("IDDMethod_ChangeState", "NewState = " + std::to_string(newState));
    // A value outside 0 to 5 is only recorded through MethodState. No control changes, and kStates
    // is never indexed with it.
    if (newState < 0 || newState > 5) {
        MethodState(newState);
        return;
    }
    std::string text;
    switch (newState) {
        case 0:
            ResetRunningFlag();
            text = Text("txt_analysis_state_0");
            txt_window->ForeColor(kBlack);
            ShowIcon(0);
            PictureBox->ToolTipText(Text("method_icon_tooltip_state_0"));
            IconTimer->Enabled(false);
            IconTimer->Interval(0);
            break;
        case 1:
            // When the flag was already set, the state falls back to 0 and returns before any
            // control is touched, so the window keeps its earlier text.
            if (!SetRunningFlag()) {
                MethodState(0);
                return;
            }
            text = Text("txt_analysis_state_1");
            PictureBox->ToolTipText(Text("method_icon_tooltip_state_not_0"));
            IconTimer->Interval(kIconIntervalMs);
            IconTimer->Enabled(true);
            break;
        // The text names the report file by its full path.
        case 2: text = Text("txt_analysis_state_2") + kCrLf + platform::app::File(kReportFile); break;
        case 3: {
            // The report is written on entering state 3. The returned device header is shown under
            // the status line, and when the file write failed the status line names the file
            // instead.
            const std::string header = WriteAnalysisReport();
            text = (m_ReportWritten ? Text("txt_analysis_state_3")
                                    : GetLangText(GetContext(), "txt_analysis_not_written",
                                                  Variant::Str(platform::app::File(kReportFile)))) +
                   kCrLf + header;
            break;
        }
        case 4:
            // The per-element error list from the last report follows a blank line, in red; state
            // 0 sets the colour back to black.
            text = Text("txt_analysis_state_4") + kCrLf + kCrLf + m_ErrorReport;
            txt_window->ForeColor(kRed);
            break;
        default: text = Text("txt_analysis_state_5"); break;
    }
    // newState is within 0 to 5 here, so the table lookup stays in range. OK is enabled in every
    // state.
    const StateForm& form = kStates[newState];
    cmdOk->Enabled(true);
    cmdCancel->Enabled(form.cancel);
    txt_window->Text(text);
    ProgBar->Value(static_cast<float>(form.progress));
    MethodState(newState);
}

// ---- buttons and timer ----

void ctlMethodAnalysis::cmdOk_Click() {
    Trace("cmdOk_Click", "");
    // OK steps forward through the states. State 0 goes to 1 only for a user level of at least
    // kRequiredUserLevel; 1 goes to 2 and 2 goes to 3. State 3 goes to 4 when the report found an
    // element in error and to 5 otherwise, and states 4 and 5 return to 0.
    switch (m_MethodState) {
        case 0: {
            const auto ctx = GetContext();
            if (com::Deref(ctx).UserLevel() < kRequiredUserLevel) {
                ctx->MsgBox(Text("error_user_level_too_low"), app::kButtonsOKExclamation);
                return;
            }
            ChangeState(1);
            return;
        }
        case 1: ChangeState(2); return;
        case 2: ChangeState(3); return;
        case 3: ChangeState(m_bErrorFound ? 4 : 5); return;
        case 4:
        case 5: ChangeState(0); return;
        default: return;
    }
}

void ctlMethodAnalysis::cmdCancel_Click() {
    Trace("cmdCancel_Click", "");
    // Cancel acts only in states 1 and 2, the same states for which kStates enables it. Returning
    // to state 0 also clears the running flag.
    if (m_MethodState == 1 || m_MethodState == 2) ChangeState(0);
}

void ctlMethodAnalysis::IconTimer_Timer() {
    // A counter of 0 is taken as frame 1, and the frames then cycle 1, 2, 3, 4, 1 with one frame
    // per tick. State 0 shows frame 0 instead.
    if (iconCounter_ == 0) iconCounter_ = 1;
    ShowIcon(iconCounter_);
    iconCounter_ = static_cast<int16_t>(iconCounter_ == 4 ? 1 : iconCounter_ + 1);
}

void ctlMethodAnalysis::ShowIcon(int frame) {
    // Frame n is loaded from Resources\Comm<n>.ico under the application path; for example, frame
    // 3 comes from "\Resources\Comm3.ico".
    PictureBox->Picture(ui::LoadPicture(platform::app::File("\\Resources\\Comm" + std::to_string(frame) + ".ico")));
}

void ctlMethodAnalysis::HelpButton_Click() { ShowHelpFile(GetContext(), hWnd()); }

// ---- report ----

std::string ctlMethodAnalysis::WriteAnalysisReport() {
    const auto ctx = GetContext();
    const auto& params = com::Deref(com::Deref(ctx).Parameters());
    const auto& type = com::Deref(ctx->DeviceType());
    // Both values are cleared on each run, so state 4 shows only the elements found in this pass.
    m_ErrorReport.clear();
    m_bErrorFound = false;

    // The header is both the start of the file and the text returned for display in state 3.
    const std::string header =
        "Device Name= " + TextOf(type.DeviceTypeName()) + kCrLf +                     //
        "Classification ID = " + TextOf(type.ClassificationId()) + kCrLf +            //
        "Device Date = " + type.DeviceDate() + kCrLf +                                //
        "Device Descriptor = " + type.DeviceDescriptor() + kCrLf +                    //
        "Device Type Id = " + TextOf(type.DeviceTypeId()) + kCrLf +                   //
        "Device Vendor = " + type.DeviceVendor() + kCrLf +                            //
        "Device Version= " + platform::app::Version() + kCrLf +                       //
        "Manufacturer Id= " + TextOf(type.ManufacturerId()) + kCrLf +                 //
        "SubDeviceType= " + TextOf(type.SubDeviceType()) + kCrLf +                    //
        "DataSetState= " + std::to_string(params.DataSetState());
    std::string report = header + kCrLf + kCrLf;

    // Items that are not a clsDataElement are skipped. For a secret element all four stored values
    // are masked, while its unit, validity and status fields are written as they are.
    for (const auto& item : params) {
        const auto element = std::dynamic_pointer_cast<clsDataElement>(item);
        if (!element) continue;
        const std::string& name = element->Name;
        const bool masked = element->Secret;
        const auto value = [&](const Variant& v) { return masked ? std::string(kMasked) : TextOf(v); };
        const int32_t flags = element->StatusFlags();
        std::string unit;
        // A unit that cannot be read leaves StrUnit empty instead of ending the report.
        try {
            unit = element->UnitString(ctx);
        } catch (const com::ComError&) {
        }
        report += "[" + name + "]" + kCrLf +                                               //
                  "InitialValue = " + value(element->InitialValue) + kCrLf +               //
                  "DeviceValue = " + value(element->DeviceValue) + kCrLf +                 //
                  "PersistentValue = " + value(element->PersistentValue) + kCrLf +         //
                  "TransientValue = " + value(element->TransientValue) + kCrLf +           //
                  "StrUnit = " + unit + kCrLf +                                            //
                  "Validity = " + (element->Validity() ? "True" : "False") + kCrLf +       //
                  "CmdErr = " + element->CmdErr + kCrLf +                                  //
                  "DeviceStatus = " + std::to_string(element->DeviceStatus) + kCrLf +      //
                  "StatusFlags = " + std::to_string(flags) + kCrLf + kCrLf + kCrLf;
        // An element whose StatusFlags reach kErrorStatus sets m_bErrorFound and adds its label,
        // name and code. For example, flags of 80 give "Error Code = 80, 50 (Hex)".
        if (flags >= kErrorStatus) {
            m_bErrorFound = true;
            m_ErrorReport += "Surface Label = " + element->Label.str() + kCrLf + "Internal Name = " + name + kCrLf +
                             "Error Code = " + std::to_string(flags) + ", " + Hex(flags) + " (Hex)" + kCrLf + kCrLf;
        }
    }
    const std::string file = platform::app::File(kReportFile);
    std::string why;
    // A failed write is only traced with its reason, and the method carries on. State 3 then shows
    // the not-written text with the file path.
    m_ReportWritten = platform::win::WriteTextFile(file, report, &why);
    if (!m_ReportWritten) Trace("WriteAnalysisReport", "cannot write " + file + ": " + why);
    return header;
}

}  // namespace dtm
