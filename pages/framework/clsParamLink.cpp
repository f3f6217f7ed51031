/*
 * Binds one model element to one parameter row and moves values both ways between them. InitLink
 * resolves the row's expanded tag to an element, routes the row's events to this link and sets up
 * the row's kind and look. UpdateParameter pushes the element's value, lock, visibility and status
 * flags into the row. Row events recompute input flags and, on commit, write the typed value into
 * the element and notify the model, putting the old value back if the model raises. A command row
 * instead starts a device command whose invoke id keeps the row locked until OnProcessFinished.
 * TerminateLink undoes the wiring and drops every reference.
 */
#include "pages/framework/clsParamLink.h"

#include "core/services/APIHelpers.h"
#include "core/services/ProjectHelpers.h"
#include "core/services/Trace.h"
#include "model/build/ChangeDispatch.h"
#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "pages/framework/clsParamLinkBits.h"
#include "pages/framework/clsParamLinkOnline.h"
#include "platform/app/MessageBox.h"
#include "platform/com/Error.h"
#include "platform/com/VbText.h"
#include "platform/ctl/ctlParamHelp.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/LanguageDictionary.h"
#include "platform/rt/Parameters.h"
#include "platform/ui/UserControl.h"

namespace dtm {

namespace app = platform::app;
using platform::P;
using platform::Variant;
namespace com = platform::com;
namespace ctl = platform::ctl;

namespace {

constexpr int32_t kFlagNeeded = 0x8;
constexpr int32_t kFlagUserChangedOnline = 0x20;
constexpr int32_t kFlagsInputErrors = 0xF000;
// The flags cleared before a changed or clicked row's value is rechecked; the set includes
// kFlagNeeded.
constexpr int32_t kMaskChange = 0xFF0008;
constexpr int32_t kGreyText = static_cast<int32_t>(0x80000011u);
constexpr int32_t kMaxDescriptionLength = 70;
constexpr int32_t kKeyF1 = 112;
constexpr int32_t kShiftOnly = 1;

// Resumes the search just past the inserted text, so text inserted by a replacement is not
// expanded again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The row kind the element's value type gives when neither side chose one.
int32_t KindOfValueType(int32_t valueType) {
    // Value type 2 gives a value-list row, 10 its own kind, 5 to 9 and 11 to 16 a plain row, and
    // any other type leaves the kind unchosen.
    switch (valueType) {
        case 2: return ctl::kRowValueList;
        case 10: return ctl::kRowChosenForType10;
        case 5: case 6: case 7: case 8: case 9: case 11: case 12: case 13: case 14: case 15: case 16:
            return ctl::kRowPlain;
        default: return ctl::kRowNotChosen;
    }
}

// Keeps the link's change depth raised while it notifies its own change.
class DepthScope {
public:
    // The depth is raised on construction and lowered on destruction, so it drops back even when
    // NotifyChange throws.
    explicit DepthScope(int32_t& depth) : depth_(depth) { ++depth_; }
    ~DepthScope() { --depth_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int32_t& depth_;
};

}  // namespace

// Later patterns also see text inserted by earlier ones: tag "P%d_%ch" with index 3 and channel
// "A" gives "P3_A", but a channel containing "%blk" would then have that part replaced by the
// prefix.
std::string ExpandParameterTag(const std::string& tag, int32_t index, const std::string& channel,
                               const std::string& prefix) {
    std::string out = tag;
    ReplaceAll(out, "%d", std::to_string(index));
    ReplaceAll(out, "%ch", channel);
    ReplaceAll(out, "%blk", prefix);
    return out;
}

// Detaches the row's event sink so the row no longer calls into this link once it is gone.
clsParamLink::~clsParamLink() {
    if (m_ParamCtl) m_ParamCtl->EventSink(nullptr);
}

// Copies only the five public settings; the new link has no context, element or row until InitLink
// runs.
P<ctl::IPrivateParamLink> clsParamLink::GetNewParamLink() {
    auto link = std::make_shared<clsParamLink>();
    link->index = index;
    link->channel = channel;
    link->Prefix = Prefix;
    link->bDisplayDPV1Index = bDisplayDPV1Index;
    link->bOnlineMode = bOnlineMode;
    return link;
}

platform::rt::El clsParamLink::DataElement() const { return m_DataElement; }

// The context is held weakly; once it is gone, every method that needs it raises errObjectNotSet.
clsParamLink::Ctx clsParamLink::Context() const {
    auto ctx = m_Context.lock();
    if (!ctx) com::Raise(com::errObjectNotSet);
    return ctx;
}

clsDataElement& clsParamLink::Element() const {
    if (!m_DataElement) com::Raise(com::errObjectNotSet);
    return *m_DataElement;
}

// Falls back to the key itself when there is no dictionary or the lookup gives empty or null, so a
// missing text shows as its key.
std::string clsParamLink::GetDictText(const std::string& key) const {
    auto dictionary = Context()->Dictionary();
    const Variant text = dictionary ? dictionary->LookupText("keys", key, "text") : Variant();
    return text.IsEmpty() || text.IsNull() ? key : com::CStr(text);
}

void clsParamLink::InitLink(const Ctx& ctx, const P<ctl::ctlParameter>& row, const P<com::Collection>& images,
                            const std::string& /*guiInvokeId*/) {
    if (!ctx || !row) com::Raise(com::errObjectNotSet);
    m_Context = ctx;
    const std::string tag = ExpandParameterTag(row->parameterTag(), index, channel, Prefix);
    P<clsDataElement> element;
    try {
        // A failed lookup is traced with the expanded tag and rethrown unchanged, so the row is
        // left unbound.
        element = std::dynamic_pointer_cast<clsDataElement>(ctx->Parameters()->Item(tag));
    } catch (const com::ComError& e) {
        TraceOut("clsParamLink-InitLink", "no element \"" + tag + "\": " + e.description, ctx);
        throw;
    }
    if (!element) com::Raise(com::errTypeMismatch);
    m_DataElement = element;
    m_ParamCtl = row;
    m_Images = images;
    // From here the row is bound to the element and sends its events to this link;
    // shared_from_this needs the link to be owned by a shared_ptr, as GetNewParamLink makes it.
    row->Bound(element);
    row->EventSink(shared_from_this());

    // The element's own kind wins unless the row is designed as a command row. Only when both are
    // unchosen do the element's mode or value type decide: a non-command element of value type 2
    // gets a value-list row.
    if (element->ControlType() != ctl::kRowNotChosen) {
        if (row->ControlType() != ctl::kRowCommand) row->ControlType(element->ControlType());
    } else if (row->ControlType() == ctl::kRowNotChosen) {
        row->ControlType((element->ElementMode & clsDataElement::kModeCommand) ? ctl::kRowCommand
                                                                                  : KindOfValueType(element->ValueType));
    }
    if (element->ParamOptional()) {
        row->ForeColor(kGreyText);
        row->ValueForeColor(kGreyText);
    }
    // Remembers a lock set at design time, so that UpdateLockState and TerminateLink leave it in
    // place.
    if (row->Locked()) m_bLockedByDesign = true;
    row->PasswordChar(element->Secret ? '*' : '\0');
    if (element->ValueType == 14) {
        if (element->ValueTypeLength > 0) row->ValueMaxLength(element->ValueTypeLength);
        if (element->bPackedCoding) row->ValueUpperCase(true);
    }
    // Adds an empty menu item; InitLanguageDependent sets the text of item 1, and OnMenuClick
    // opens the help for item 1.
    row->AddMenuItem("");
    m_bEditing = false;
    // In online mode a newly bound link starts with the user-changed-online mark of its element
    // cleared.
    if (bOnlineMode) element->ClearStatusFlag(kFlagUserChangedOnline);
}

void clsParamLink::InitLanguageDependent(int32_t /*languageId*/) {
    clsDataElement& element = Element();
    const Ctx ctx = Context();
    std::string desc = element.Description;
    // A description longer than 70 characters is cut to 66 plus " ...", so the tip's description
    // part stays at 70.
    if (com::vb::Len(desc) > kMaxDescriptionLength) desc = com::vb::Left(desc, kMaxDescriptionLength - 4) + " ...";
    m_ParamCtl->ParamToolTip(desc + " (-> " + GetDictText("paramhelp_shortcut") + ")");
    // With bDisplayDPV1Index set and RelIndex 5, the label reads "5: " followed by the element's
    // label; a negative RelIndex shows the label alone.
    if (bDisplayDPV1Index && element.RelIndex >= 0)
        m_ParamCtl->LabelText(std::to_string(element.RelIndex) + ": " + element.Label);
    else
        m_ParamCtl->LabelText(element.Label);
    m_ParamCtl->ValueList(element.ValueList);
    m_ParamCtl->UnitText(element.UnitString(ctx));
    m_ParamCtl->MenuItemText(1, GetDictText("paramhelp_menuitem") + "\t" + GetDictText("paramhelp_shortcut"));
    // The icon is rebuilt only when the row already has an icon tip, so that existing tip follows
    // the new language.
    if (!m_ParamCtl->IconToolTip().empty()) UpdateStatusIcon();
}

void clsParamLink::UpdateParameter() {
    clsDataElement& element = Element();
    const Ctx ctx = Context();
    // While the user edits an unlocked online row with a ready data set and the low two bits of
    // the online state clear, the refresh is deferred: OnEndEdit runs it after the edit, so the
    // typed text is not overwritten.
    if (bOnlineMode && m_bEditing && (LinkOnlineState(ctx) & 0x3) == 0 && ctx->Parameters()->DataSetReady() &&
        !m_ParamCtl->Locked()) {
        m_bUpdatePending = true;
        return;
    }
    m_bUpdatePending = false;
    m_bFlagsChanged = false;
    UpdateLockState();
    const Variant value = element.TransientValue;
    m_ParamCtl->ValueList(element.ValueList);
    // A bit-list row shows the element value as text unless the element has value type 14; other
    // rows get the raw value and the element's format.
    if (m_ParamCtl->ControlType() == ctl::kRowBitList && element.ValueType != 14) {
        m_ParamCtl->Value(Variant::Str(ShowElementValue(element)));
    } else {
        if (!element.ValueFormat.empty()) m_ParamCtl->ValueFormat(element.ValueFormat);
        m_ParamCtl->Value(value);
    }
    m_ParamCtl->UnitText(element.UnitString(ctx));
    // The row is visible only when the element is valid and the row was designed visible.
    m_ParamCtl->Visible(element.Validity() && m_ParamCtl->VisibleByDesign());
    const int32_t old = element.StatusFlags();
    element.StatusFlags(UpdateParamFlags(value));
    UpdateStatusIcon();
    // An error flag the row's checks set or clear makes the data set invalid or valid again.
    if (element.StatusFlags() != old) {
        if (auto model = std::dynamic_pointer_cast<clsDataModel>(ctx->Parameters()->DataModel()))
            model->EvaluateDataSetStateWhenDue(ctx);
    }
}

void clsParamLink::ValidateParameter() {
    // Runs only while an edit is in progress, never while this link is notifying its own commit,
    // and never for command rows. Leaving a row therefore commits a pending edit but never starts
    // a command.
    if (m_bEditing && m_nChangeDepth == 0 && m_ParamCtl && m_ParamCtl->ControlType() != ctl::kRowCommand)
        HandleParameterChange();
}

void clsParamLink::HandleParameterChange() {
    // An online edit holds back the row's updates and so its lock: the user
    // level may have dropped below the element's since the edit began.
    if (Element().RequiredUserLevel > Context()->UserLevel()) return;
    if (m_ParamCtl->ControlType() == ctl::kRowCommand)
        StartCommand();
    else if (!m_ParamCtl->Locked())
        CommitValue();
}

void clsParamLink::StartCommand() {
    const Ctx ctx = Context();
    // Tested before the lock because a running command has itself locked the row, so a second
    // click gets the "already active" message.
    if (!m_CmdInvokeId.empty()) {
        ctx->MsgBox(GetDictText("command_already_active"), 0);
        return;
    }
    if (m_ParamCtl->Locked()) return;
    // The row is locked under the new invoke id before the request goes out. If the request cannot
    // start, the id is cleared and UpdateLockState recomputes the lock from the user level and
    // flags.
    m_CmdInvokeId = GetNewGuidString(Variant::Bool(false));
    m_ParamCtl->Locked(true);
    if (!LinkStartCommand(ctx, m_CmdInvokeId, Element().Name, shared_from_this())) {
        m_CmdInvokeId.clear();
        UpdateLockState();
        ctx->MsgBox(GetDictText("cmderr_not_connected"), 0);
    }
}

void clsParamLink::CommitValue() {
    clsDataElement& element = Element();
    const Ctx ctx = Context();
    const Variant value = RowValueForElement();
    // A null conversion or any input-error flag stops the commit and leaves the element untouched.
    if (value.IsNull() || (element.StatusFlags() & kFlagsInputErrors) != 0) return;
    if (IsSameValue(value, element.TransientValue)) {
        // No change reaches the row: it shows the value held in place of the text typed.
        UpdateParameter();
        return;
    }
    m_Refusal.clear();
    const Variant held = element.TransientValue;
    // Records whether the mark was already set, so GiveBack clears only a mark this commit added.
    const bool markedBefore = (element.StatusFlags() & kFlagUserChangedOnline) != 0;
    if (bOnlineMode) element.SetStatusFlag(kFlagUserChangedOnline);
    element.TransientValue = value;
    auto parameters = ctx->Parameters();
    try {
        // The raised depth makes Committing() true and keeps ValidateParameter from committing
        // again while the change propagates back to this row.
        DepthScope depth(m_nChangeDepth);
        parameters->NotifyChange(m_DataElement, "");
    } catch (const com::ComError& e) {
        // The model refused the value: the row says why, where it was typed.
        m_Refusal = e.description;
        GiveBack(held, markedBefore);
        UpdateStatusIcon();
        return;
    } catch (...) {
        GiveBack(held, markedBefore);
        throw;  // the input that raised it says why
    }
    try {
        // Runs only after a successful notification; its COM errors are reported as internal
        // errors and do not roll the value back.
        OnParamLinkChange(m_DataElement, *parameters);
    } catch (const com::ComError& e) {
        ctx->ReportError("Internal Error at PostEditParameter\r\n#" + std::to_string(e.number) + ": " + e.description);
    }
}

void clsParamLink::GiveBack(const Variant& held, bool markedBefore) {
    // The model refused the value (a block's handler raised, having put back
    // what it had changed): the element holds again what it held, and every
    // page, this row first, shows that value again.
    clsDataElement& element = Element();
    element.TransientValue = held;
    if (!markedBefore) element.ClearStatusFlag(kFlagUserChangedOnline);
    // Ending the edit lets the following NotifyChanged refresh this row too, since UpdateParameter
    // defers only while editing.
    m_bEditing = false;
    Context()->Parameters()->NotifyChanged(m_DataElement, "");
}

Variant clsParamLink::RowValueForElement() const {
    const clsDataElement& element = Element();
    // A bit-list row of value type 2 converts its text; a bit-list row of value type 14, and every
    // other row, converts the raw value by the element's type.
    if (m_ParamCtl->ControlType() == ctl::kRowBitList && element.ValueType != 14)
        return ControlTextToValue(com::CStr(m_ParamCtl->Value()), element);
    return element.GetTypedValue(m_ParamCtl->Value());
}

// Clears the refusal so the new input's status shows, clears the masked flags and recomputes them
// for the row's current value, except for value type 0. If the flags differ, it reevaluates the
// data set, marks the flags changed for TerminateLink and refreshes the icon.
void clsParamLink::TakeOverControlValue(int32_t mask) {
    m_Refusal.clear();
    clsDataElement& element = Element();
    const int32_t old = element.StatusFlags();
    element.StatusFlags(old & ~mask);
    if (element.ValueType != 0) element.StatusFlags(UpdateParamFlags(RowValueForElement()));
    if (element.StatusFlags() != old) {
        EvaluateDataSetState();
        m_bFlagsChanged = true;
        UpdateStatusIcon();
    }
}

void clsParamLink::EvaluateDataSetState() {
    const Ctx ctx = Context();
    if (auto model = std::dynamic_pointer_cast<clsDataModel>(ctx->Parameters()->DataModel()))
        model->EvaluateDataSetState(ctx);
}

void clsParamLink::ShowParamHelp() {
    // The help pane is found through the row's parent; any exception ends the attempt without a
    // message.
    try {
        auto* host = dynamic_cast<ctl::IParamHelpHost*>(m_ParamCtl->Parent());
        if (!host) return;
        auto help = host->GetParamHelpCtl();
        if (!help) return;
        const clsDataElement& element = Element();
        help->HelpText(element.Help.empty() ? element.Description : element.Help);
        help->ShowHelp(m_ParamCtl->hWnd());
    } catch (...) {
        // no help pane, no page member: nothing to show
    }
}

void clsParamLink::OnProcessProgress(const std::string&, int16_t, const Variant&) {}

void clsParamLink::OnProcessFinished(const std::string& invokeId, const Variant&) {
    // Ignores the finish of other requests, and any finish after TerminateLink has released the
    // row.
    if (!IsSameInvokeId(m_CmdInvokeId, invokeId) || !m_ParamCtl) return;
    m_CmdInvokeId.clear();
    UpdateLockState();
}

void clsParamLink::OnChange() { TakeOverControlValue(kMaskChange); }

void clsParamLink::OnClick() {
    TakeOverControlValue(kMaskChange);
    if (m_ParamCtl->ControlType() == ctl::kRowCommand && m_CmdInvokeId.empty()) {
        // A locked row with no command of its own running takes no command;
        // while one runs, a click only tells that it is still running.
        if (m_ParamCtl->Locked()) return;
        // An idle, unlocked command row asks first: "%1" in the prompt becomes the row's label,
        // and only a Yes answer goes on.
        std::string prompt = GetDictText("exec_this_cmd_now");
        ReplaceAll(prompt, "%1", m_ParamCtl->LabelText());
        if (Context()->MsgBox(prompt, app::kButtonsYesNoQuestionDefaultNo) != app::kAnswerYes) return;
    }
    HandleParameterChange();
}

void clsParamLink::OnStartEdit() {
    // A locked row starts no edit, so ValidateParameter will not commit it; only the needed flag
    // is cleared and rechecked.
    m_bEditing = !m_ParamCtl->Locked();
    TakeOverControlValue(kFlagNeeded);
}

void clsParamLink::OnEndEdit(bool commit) {
    // Editing ends before the commit so UpdateParameter is not deferred during it; a refresh
    // deferred during the edit runs afterwards.
    m_bEditing = false;
    if (commit) HandleParameterChange();
    if (m_bUpdatePending) UpdateParameter();
}

void clsParamLink::OnMenuClick(int32_t item) {
    if (item == 1) ShowParamHelp();
}

void clsParamLink::OnKeyDown(int32_t& keyCode, int32_t shift) {
    // Only F1 with shift state 1 opens the help; zeroing the key code consumes the key.
    if (keyCode != kKeyF1 || shift != kShiftOnly) return;
    keyCode = 0;
    ShowParamHelp();
}

void clsParamLink::TerminateLink() {
    // A link that was never initialised, or is already terminated, does nothing.
    if (!m_DataElement || !m_ParamCtl) return;
    clsDataElement& element = Element();
    if (bOnlineMode) element.ClearStatusFlag(kFlagUserChangedOnline);
    // A pending edit is committed while the element and row are still bound. Flags that row input
    // changed are then recomputed from the element's held value, so uncommitted input leaves no
    // error flags behind.
    ValidateParameter();
    if (m_bFlagsChanged) {
        const int32_t old = element.StatusFlags();
        element.StatusFlags(UpdateParamFlags(element.TransientValue));
        if (element.StatusFlags() != old) EvaluateDataSetState();
    }
    if (!m_CmdInvokeId.empty()) {
        // A running command's request is dropped, so its finish cannot reach a released link.
        LinkDropRequest(m_Context.lock(), m_CmdInvokeId);
        m_CmdInvokeId.clear();
    }
    if (!m_bLockedByDesign) m_ParamCtl->Locked(false);
    m_ParamCtl->RemoveMenuItems();
    m_ParamCtl->EventSink(nullptr);
    m_ParamCtl->Bound(nullptr);
    m_DataElement.reset();
    m_ParamCtl.reset();
    m_Images.reset();
    m_Context.reset();
}

}  // namespace dtm
