/*
 * Lets a user send a service code to the device, switch the device's write lock on or off, and
 * read the protection parameters. Writes of the code and of the lock go through a
 * ConfirmedGroupWriter on a transfer group that InitControls creates and ExitControls releases.
 * The writer is told of each finished process through OnProcessFinished. codeSent_ marks a running
 * write of the code, and ForgetServiceCode clears that flag and the code held in the element.
 */
#include "pages/service/ctlProtect.h"

#include "model/elements/clsDataElement.h"
#include "pages/framework/ConfirmedGroupWrite.h"
#include "pages/framework/MarkedUpload.h"
#include "pages/parameterisation/FormTable.h"
#include "platform/com/Error.h"
#include "platform/com/VbText.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"

namespace dtm {

namespace ui = platform::ui;
namespace com = platform::com;
namespace rt = platform::rt;
using platform::Variant;

namespace {

constexpr int32_t kExclamationOk = 48;

// The layout PlaceForm builds: the help pane, the parameter site, the access frame, and two rows
// inside that frame for the service code and the access rights.
constexpr FormLine kForm[] = {
    HelpPane(),
    Site(),
    Frame("frmServiceAccess"),
    Row("frmServiceAccess", 0, ctlProtect::kServicePasswordPath, -55, 0),
    Row("frmServiceAccess", 1, ctlProtect::kAccessRightsPath, -55, 0),
};

// The four parameters cmdRead reads back: both rows, the write lock and the diagnosis value.
constexpr const char* kReadPaths[] = {ctlProtect::kServicePasswordPath, ctlProtect::kAccessRightsPath,
                                      ctlProtect::kWriteLockingPath, "PHYS/DIAGNOSIS"};

}  // namespace

ctlProtect::ctlProtect() : NavigablePage(PageTraits{.className = "ctlProtect", .container = true}) {}

void ctlProtect::BuildForm() {
    PlaceForm(*this, kForm);
    frmServiceAccess = std::dynamic_pointer_cast<ui::Frame>(Controls().Item("frmServiceAccess"));
    // Each button is placed in the access frame and calls its member handler through a pointer to
    // member, so one lambda serves all four buttons.
    const auto button = [this](const char* name, void (ctlProtect::*handler)()) {
        auto b = Place<ui::CommandButton>(name, std::nullopt, frmServiceAccess.get());
        b->Click.Connect([this, handler] { (this->*handler)(); });
        return b;
    };
    cmdWriteLockActivate = button("cmdWriteLockActivate", &ctlProtect::cmdWriteLockActivate_Click);
    cmdWriteLockDeactivate = button("cmdWriteLockDeactivate", &ctlProtect::cmdWriteLockDeactivate_Click);
    cmdRead = button("cmdRead", &ctlProtect::cmdRead_Click);
    cmdServiceCode = button("cmdServiceCode", &ctlProtect::cmdServiceCode_Click);
}

void ctlProtect::InitControls() {
    NavigablePage::InitControls();
    // A new group is made on each initialisation, and ExitControls releases it.
    m_TransGrp = std::make_shared<rt::TransGrp>();
    m_TransGrp->InitGroup(GetContext());
}

bool ctlProtect::ExitControls() {
    NavigablePage::ExitControls();
    // The writer learns of the close before the group is released.
    writer_.PageClosed(*this);
    if (m_TransGrp) m_TransGrp->ReleaseGroup();
    // A code typed and not sent, or one whose write is dropped with the
    // group and so never ends, goes with the page.
    ForgetServiceCode();
    return true;
}

void ctlProtect::OnProcessFinished(const std::string& invokeId, const Variant&) {
    // The writer judges every finished process first. The code is forgotten only for a process the
    // group owns while a code write is marked as sent, so the end of a cmdRead upload, or of any
    // process the group does not own, leaves a typed code in place.
    if (m_TransGrp) writer_.Finished(*this, *m_TransGrp, invokeId);
    if (!codeSent_ || !m_TransGrp || !m_TransGrp->OwnsInvokeId(invokeId)) return;
    ForgetServiceCode();
}

void ctlProtect::cmdRead_Click() {
    Trace("cmdRead_Click", "");
    MarkedUpload(*this, kReadPaths, "cmdRead_Click");
}

void ctlProtect::cmdServiceCode_Click() {
    Trace("cmdServiceCode_Click", "");
    const auto ctx = GetContext();
    const auto& params = com::Deref(com::Deref(ctx).Parameters());
    const auto code = params.Item(kServicePasswordPath);
    auto& element = com::Deref(std::dynamic_pointer_cast<clsDataElement>(code));
    const std::string label = element.Label;
    // The page checks only the length of the text form. A code of any length other than
    // kCodeLength is rejected with a message naming the row's label, and it is cleared unless an
    // earlier code write is still running.
    if (com::vb::Len(com::CStr(element.TransientValue)) != kCodeLength) {
        const std::string text = com::vb::Replace(KeyText("invalde_code"), "%1", label);
        Trace("cmdServiceCode_Click", "Invalde Code");
        if (!codeSent_) ForgetServiceCode();
        ctx->MsgBox(text, kExclamationOk);
        return;
    }
    GroupWriteRequest request;
    request.promptKey = "acknowledge_write_actual_param";
    request.arg1 = label;
    request.write = code;
    request.previous = element.TransientValue;
    request.reads = {params.Item(kAccessRightsPath)};
    // A code the device refused is said, naming the row, never the code.
    request.sayNotTaken = true;
    request.traceMember = "cmdServiceCode_Click";
    request.traceRefused = "Error at write status";
    // While the code's own write runs, the element holds what it sends: a
    // further click leaves it to the write's end.
    if (writer_.Write(*this, com::Deref(m_TransGrp), request) == GroupWriteResult::Started) codeSent_ = true;
    else if (!codeSent_) ForgetServiceCode();
}

void ctlProtect::cmdWriteLockActivate_Click() {
    Trace("cmdWriteLockActivate_Click", "");
    SetWriteLocking(kLock, cmdWriteLockActivate->Caption());
}

void ctlProtect::cmdWriteLockDeactivate_Click() {
    Trace("cmdWriteLockDeactivate_Click", "");
    SetWriteLocking(kUnlock, cmdWriteLockDeactivate->Caption());
}

void ctlProtect::SetWriteLocking(int16_t value, const std::string& caption) {
    // The new lock value goes into the element's transient value before the write, and the earlier
    // value is passed on as the request's previous. The two buttons pass only kLock or kUnlock.
    auto& element = com::Deref(std::dynamic_pointer_cast<clsDataElement>(
        com::Deref(com::Deref(GetContext()).Parameters()).Item(kWriteLockingPath)));
    const Variant previous = element.TransientValue;
    element.TransientValue = Variant::Int(value);
    WriteLock(caption, previous);
}

void ctlProtect::WriteLock(const std::string& caption, const Variant& previous) {
    const auto& params = com::Deref(com::Deref(GetContext()).Parameters());
    GroupWriteRequest request;
    request.promptKey = "acknowledge_action";
    request.arg1 = caption;
    request.write = params.Item(kWriteLockingPath);
    request.previous = previous;
    request.reads = {params.Item("PHYS/DIAGNOSIS")};
    // The lock has no row on this page: a change the device did not carry out is said.
    request.sayNotTaken = true;
    request.traceMember = "WriteLock";
    request.traceAtEntry = "Begin of function";
    request.traceOpened = "OpenConnection succeeded";
    request.traceRefused = "Error at write status";
    writer_.Write(*this, com::Deref(m_TransGrp), request);
}

void ctlProtect::ForgetServiceCode() {
    codeSent_ = false;
    const auto ctx = GetContext();
    // Without a context, only the sent flag is cleared.
    if (!ctx) return;
    auto& params = com::Deref(ctx->Parameters());
    const auto code = params.Item(kServicePasswordPath);
    auto& element = com::Deref(std::dynamic_pointer_cast<clsDataElement>(code));
    // A stored value holds a code when it is non-empty and differs from the initial value; an
    // empty value counts as nothing to clear.
    const auto holdsCode = [&](const Variant& value) {
        return !value.IsEmpty() && !com::Identical(value, element.InitialValue);
    };
    // Nothing to forget, nothing changes: the data set is not touched.
    if (com::Identical(element.TransientValue, element.InitialValue) && !holdsCode(element.PersistentValue) &&
        !holdsCode(element.DeviceValue))
        return;
    // For example, when a typed transient value exists but the persistent and device values are
    // still initial, only the transient value is reset before the restore is announced.
    element.TransientValue = element.InitialValue;
    // The data set holds no code: a stored value is the initial value.
    if (holdsCode(element.PersistentValue)) element.PersistentValue = element.InitialValue;
    if (holdsCode(element.DeviceValue)) element.DeviceValue = element.InitialValue;
    // The data set never keeps the code, so forgetting it changes nothing there.
    params.NotifyRestored(code, "");
}

}  // namespace dtm
