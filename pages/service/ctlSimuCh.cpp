/*
 * Shows and drives the simulation of one analog input function block: the simulated input value
 * and status, and the block's target mode and output. The rows come from kForm, and ConfigureLink
 * gives them the page's block index. cmdRead uploads the simulation, mode and output members.
 * cmdTransfer writes the simulation and the target mode, plus the output in manual mode, as one
 * group write. Both buttons act only while the indexed block is an AI block, and the writer on the
 * page's own transfer group judges each finished process.
 */
#include "pages/service/ctlSimuCh.h"

#include <memory>
#include <vector>

#include "blocks/DataModel_P3_FB_AI.h"
#include "model/elements/LanguageHelpers.h"
#include "pages/framework/BlockTabStrip.h"
#include "pages/framework/ConfirmedGroupWrite.h"
#include "pages/framework/MarkedUpload.h"
#include "pages/framework/clsParamLink.h"
#include "pages/parameterisation/FormTable.h"
#include "platform/app/MessageBox.h"
#include "platform/com/Error.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/IPrivateDataModel.h"
#include "platform/rt/OnlineService.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/Transaction.h"

namespace dtm {

namespace app = platform::app;
namespace ui = platform::ui;
namespace com = platform::com;
namespace rt = platform::rt;
using platform::Variant;

namespace {

constexpr int16_t kUploadRunning = 1;

constexpr FormLine kForm[] = {
    Frame("frmInputSim"),
    Row("frmInputSim", 2, "FUNC/%d/AI/SIMULATE/Value", 0, 0),
    Row("frmInputSim", 3, "FUNC/%d/AI/SIMULATE/StatusLimit", 0, 0),
    Row("frmInputSim", 1, "FUNC/%d/AI/SIMULATE/StatusQuality", 0, 0),
    Row("frmInputSim", 0, "FUNC/%d/AI/SIMULATE/Enabled", 0, 0),
    Frame("frmOutputSim"),
    Row("frmOutputSim", 4, "FUNC/%d/AI/TARGET_MODE", 0, 0),
    Row("frmOutputSim", 5, "FUNC/%d/AI/MODE_BLK/Actual", 0, 0),
    Row("frmOutputSim", 6, "FUNC/%d/AI/OUT/StatusQuality", 0, 0),
    Row("frmOutputSim", 7, "FUNC/%d/AI/OUT/Value", 0, 0),
    Row("frmOutputSim", 8, "FUNC/%d/AI/OUT/StatusLimit", 0, 0),
    HelpPane(),
    Site(),
};

// What cmdRead reads, after the block's prefix.
constexpr const char* kReadMembers[] = {"SIMULATE/", "TARGET_MODE", "OUT/", "MODE_BLK/"};

}  // namespace

ctlSimuCh::ctlSimuCh()
    : BlockIndexedPage(PageTraits{.className = "ctlSimuCh", .hideOnRelease = false}, kDefaultBlockIndex) {}

void ctlSimuCh::BuildForm() {
    PlaceForm(*this, kForm);
    cmdRead = Place<ui::CommandButton>("cmdRead");
    cmdRead->Click.Connect([this] { cmdRead_Click(); });
    cmdTransfer = Place<ui::CommandButton>("cmdTransfer");
    cmdTransfer->Click.Connect([this] { cmdTransfer_Click(); });
}

// Every parameter link on the page gets the page's block index, so the rows follow the block
// shown.
void ctlSimuCh::ConfigureLink(clsParamLink& link) { link.index = BlockIndex(); }

void ctlSimuCh::InitControls() {
    BlockIndexedPage::InitControls();
    m_TransGrp = std::make_shared<rt::TransGrp>();
    m_TransGrp->InitGroup(GetContext());
    // For a block that is not an AI block, both buttons start disabled, and SetLockState keeps
    // them so.
    if (!ShowsAIBlock()) {
        cmdRead->Enabled(false);
        cmdTransfer->Enabled(false);
    }
}

bool ctlSimuCh::ExitControls() {
    BlockIndexedPage::ExitControls();
    writer_.PageClosed(*this);
    if (m_TransGrp) m_TransGrp->ReleaseGroup();
    return true;
}

bool ctlSimuCh::ShowsAIBlock() const {
    const auto ctx = GetContext();
    return ctx && FunctionBlockKind(com::Deref(ctx->Parameters()), BlockIndex()) == pbfFunctionAIBlock;
}

void ctlSimuCh::SetLockState(bool editable) {
    BlockIndexedPage::SetLockState(editable);
    const bool block = ShowsAIBlock();
    // Read needs an AI block and an editable page; Transfer also needs a user level other than 0.
    cmdRead->Enabled(block && editable);
    cmdTransfer->Enabled(block && editable && com::Deref(GetContext()).UserLevel() != 0);
}

std::string ctlSimuCh::WhyNotCoded(const platform::P<rt::DTMContext>& ctx,
                                   const platform::P<rt::IPrivateDataElement>& element) {
    const auto model = com::Deref(com::Deref(ctx).Parameters()).DataModel();
    // Without a data model nothing is checked, and the element counts as codable.
    if (!model) return "";
    try {
        // A trial transaction request is built for the element and then discarded. A ComError from
        // the model means the value cannot be coded, and its description becomes the reason shown
        // to the user.
        model->BuildTransactionRequest(ctx, std::make_shared<rt::Transaction>(), true, element);
    } catch (const com::ComError& e) {
        return e.description;
    }
    return "";
}

void ctlSimuCh::cmdRead_Click() {
    if (!ShowsAIBlock()) return;
    const auto ctx = GetContext();
    // While the online service's upload is running, reading is refused, and the message names the
    // Read button's caption.
    if (com::Deref(com::Deref(ctx).OnlineService()).State() == kUploadRunning) {
        ctx->MsgBox(GetLangText(ctx, "error_upload_running", Variant::Str(cmdRead->Caption())),
                    app::kButtonsOKExclamation);
        return;
    }
    std::vector<std::string> paths;
    for (const char* member : kReadMembers) paths.push_back(GetAIBlockPrefix(BlockIndex()) + member);
    // names holds pointers into the strings in paths, so paths must be complete before they are
    // taken; a later push_back on paths could move those strings.
    std::vector<const char*> names;
    for (const auto& path : paths) names.push_back(path.c_str());
    MarkedUpload(*this, names, "");
}

void ctlSimuCh::OnProcessFinished(const std::string& invokeId, const Variant&) {
    // cmdRead's upload ends here too; only the page's own transfer is judged.
    if (m_TransGrp) writer_.Finished(*this, *m_TransGrp, invokeId);
}

void ctlSimuCh::cmdTransfer_Click() {
    Trace("cmdTransfer_Click", "");
    if (!ShowsAIBlock()) return;
    const auto ctx = GetContext();
    const auto& params = com::Deref(com::Deref(ctx).Parameters());
    const std::string prefix = GetAIBlockPrefix(BlockIndex());
    const auto simulate = params.Item(prefix + "SIMULATE/");
    const auto target = params.Item(prefix + "TARGET_MODE");
    std::vector<platform::P<rt::IPrivateDataElement>> writes{simulate, target};
    // The output is written only when the target mode held by its row is kManualMode; with any
    // other mode, only the two writes go out.
    if (com::CInt(target->TransientValue()) == kManualMode) writes.push_back(params.Item(prefix + "OUT/"));
    // The writes go out together or not at all: a value the device's coding
    // cannot take (one a stored data set may hold) refuses the command.
    for (const auto& element : writes) {
        // Every element is checked before any is written, so a single value the device cannot code
        // stops all of them.
        if (const std::string why = WhyNotCoded(ctx, element); !why.empty()) {
            Trace("cmdTransfer_Click", why);
            ctx->MsgBox(
                GetLangText(ctx, "error_command_not_coded", Variant::Str(cmdTransfer->Caption()), Variant::Str(why)),
                app::kButtonsOKExclamation);
            return;
        }
    }
    // No question is asked; the values are those the rows hold.
    GroupWriteRequest request;
    request.arg1 = cmdTransfer->Caption();
    request.write = simulate;
    request.previous = simulate->TransientValue();
    // The first write is the simulation; moreWrites carries the target mode and, in manual mode,
    // the output.
    request.moreWrites.assign(writes.begin() + 1, writes.end());
    request.reads = {params.Item(prefix + "MODE_BLK/")};
    request.sayNotTaken = true;
    request.traceMember = "cmdTransfer_Click";
    request.traceOpened = "OpenConnection successfull";
    request.traceRefused = "Error at write status";
    request.traceNotTaken = "Not carried out by the device";
    writer_.Write(*this, com::Deref(m_TransGrp), request);
}

}  // namespace dtm
