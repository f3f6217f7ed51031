// DTMMain: the frame's communication channel, from IDtm_SetCommunication to
// its release, the end of the instance, and the frame's answers on the way.
#include "core/dtm/DTMMain.h"
#include "core/services/APIHelpers.h"
#include "platform/com/Error.h"
#include "platform/fdt/Boundary.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/DtmGuiRegistry.h"
#include "platform/rt/OnlineService.h"
#include "platform/rt/Parameters.h"

namespace dtm {

using platform::P;
using platform::Variant;
using platform::com::Deref;
using platform::fdt::InvokeFromFrame;

namespace {
// The data set state that PrepareToRelease and PrepareToDelete store once the instance may go.
constexpr int32_t kDataSetReleased = 4;
}  // namespace

// InvokeFromFrame gets the trace name and the answer to give if the body fails. The lambdas
// capture by reference, which holds because each one runs inside the call.
bool DTMMain::IDtm_SetCommunication(const P<platform::com::Object>& communication) {
    return InvokeFromFrame("DTMMain-IDtm_SetCommunication", [&] { return SetCommunication(communication); }, false);
}
bool DTMMain::IDtm_PrepareToRelease() {
    return InvokeFromFrame("DTMMain-IDtm_PrepareToRelease", [&] { return PrepareToRelease(); }, false);
}
bool DTMMain::IDtm_PrepareToReleaseCommunication() {
    return InvokeFromFrame("DTMMain-IDtm_PrepareToReleaseCommunication",
                           [&] { return PrepareToReleaseCommunication(); }, false);
}
bool DTMMain::IDtm_ReleaseCommunication() {
    return InvokeFromFrame("DTMMain-IDtm_ReleaseCommunication", [&] { return ReleaseCommunication(); }, false);
}
bool DTMMain::IDtm_PrepareToDelete() {
    return InvokeFromFrame("DTMMain-IDtm_PrepareToDelete", [&] { return PrepareToDelete(); }, false);
}

bool DTMMain::SetCommunication(const P<platform::com::Object>& communication) {
    auto& service = Deref(Deref(m_DTMContext).CommService());
    const bool active = service.IsActive();
    // Only the frame's communication channel can be attached.
    if (!std::dynamic_pointer_cast<platform::fdt::IFdtCommunication>(communication) || active) {
        // Refused when the object is no IFdtCommunication or a communication is already active;
        // the channel in use is then left as it is.
        Trace("-IDtm_SetCommunication", kRetFalse);
        return false;
    }
    service.SetCommunication(communication);
    // A new channel starts with no awaited disconnect, so an id left from an earlier channel
    // cannot be matched by OnProcessFinished.
    m_PendingDisconnectId.clear();
    Trace("-IDtm_SetCommunication", kRetTrue);
    // True is answered even when Attach fails; m_Attached keeps the outcome so that
    // ReleaseCommunication detaches only what was attached.
    m_Attached = service.Attach();
    NotifyDataStatus();
    return true;
}

bool DTMMain::PrepareToRelease() {
    auto& ctx = Deref(m_DTMContext);
    auto& registry = Deref(ctx.GuiRegistry());
    // Open user interfaces must close first; if closing fails, nothing else is torn down and the
    // frame gets False.
    if (registry.AnyGuiOpen() && !registry.CloseAllGuis()) {
        ctx.ReportError("Error closing user interaces.");
        Trace("-IDtm_PrepareToRelease", "cannot close user interfaces");
        return false;
    }
    auto& service = Deref(ctx.CommService());
    // A disconnect the frame asked for and still awaits: the release below
    // forgets it, so its end is told here, once the communication is released.
    const bool disconnectAwaited = !m_PendingDisconnectId.empty();
    // An active communication is terminated before the release, because ReleaseCommunication
    // refuses while one is active.
    if (service.IsActive() && !service.Terminate()) {
        ctx.ReportError("Error terminating communication.");
        Trace("-IDtm_PrepareToRelease", "Error terminating communication");
        return false;
    }
    // The release goes through the public wrapper, so a failure inside it answers False here
    // instead of leaving PrepareToRelease by an exception.
    if (!IDtm_ReleaseCommunication()) {
        Trace("-IDtm_PrepareToRelease", "cannot release communication");
        return false;
    }
    if (disconnectAwaited)
        if (auto events = ctx.DTMEvents()) events->OnPreparedToReleaseCommunication(ctx.SystemTag());
    auto& parameters = Deref(ctx.Parameters());
    // Only in data set state 1 is the container asked to save. This must come before the state is
    // overwritten with kDataSetReleased below.
    if (parameters.QueryDataSetState() == 1)
        if (auto container = ctx.Container()) container->SaveRequest(ctx.SystemTag());
    parameters.DataSetState(kDataSetReleased);
    if (auto events = ctx.DTMEvents()) events->OnPreparedToRelease(ctx.SystemTag());
    Trace("-IDtm_PrepareToRelease", kRetTrue);
    return true;
}

bool DTMMain::PrepareToReleaseCommunication() {
    auto& ctx = Deref(m_DTMContext);
    auto& service = Deref(ctx.CommService());
    if (service.IsActive()) {
        Trace("-IDtm_PrepareToReleaseCommunication", "Communication is active");
        // The new id is the invoke id the disconnect starts with, and the one OnProcessFinished
        // must match.
        m_PendingDisconnectId = GetNewGuidString(Variant::Bool(false));
        // An empty id could never be matched by the end of the disconnect.
        if (m_PendingDisconnectId.empty()) return StartPendingDisconnect();
        // A page's command whose first write went out goes out whole: the
        // disconnect starts once its last write is answered.
        if (const auto& online = ctx.OnlineService(); online && online->GroupWritesUnderWay()) {
            // The callback holds the instance only weakly, so it keeps nothing alive. It starts
            // the disconnect only if the instance still exists and the same id is still awaited,
            // so a release or a newer request in between, which clears or replaces the id, cancels
            // it.
            const std::weak_ptr<DTMMain> weak = shared_from_this();
            online->AfterGroupWrites([weak, id = m_PendingDisconnectId] {
                if (const auto self = weak.lock(); self && self->m_PendingDisconnectId == id)
                    self->StartPendingDisconnect();
            });
            // True at once: the frame learns of the end through OnPreparedToReleaseCommunication,
            // which FinishDisconnect sends when the disconnect completes.
            Trace("-IDtm_PrepareToReleaseCommunication", "RetValue = TRUE, after the command under way");
            return true;
        }
        return StartPendingDisconnect();
    }
    Trace("-IDtm_PrepareToReleaseCommunication", "Communication is not active");
    // With nothing active there is no disconnect: any awaited id is dropped, the channel is unset
    // and the frame is told at once, provided DTMEvents is set.
    m_PendingDisconnectId.clear();
    service.SetCommunication(nullptr);
    if (auto events = ctx.DTMEvents()) {
        events->OnPreparedToReleaseCommunication(ctx.SystemTag());
        Trace("-IDtm_PrepareToReleaseCommunication", "OnPreparedToReleaseCommunication sended");
    }
    return true;
}

bool DTMMain::StartPendingDisconnect() {
    auto& ctx = Deref(m_DTMContext);
    // The DTM passes itself as the process the service reports to, so the disconnect's completion
    // arrives in OnProcessFinished.
    const auto self = std::static_pointer_cast<platform::rt::IPrivateProcess>(shared_from_this());
    // An empty id or a refused start clears the id, so no later completion is taken for it,
    // reports the error and answers False.
    if (m_PendingDisconnectId.empty() || !Deref(ctx.CommService()).StartDisconnect(m_PendingDisconnectId, self)) {
        m_PendingDisconnectId.clear();
        ctx.ReportError("Cannot shut down communication.");
        Trace("-IDtm_PrepareToReleaseCommunication", kRetFalse);
        return false;
    }
    Trace("-IDtm_PrepareToReleaseCommunication", kRetTrue);
    return true;
}

bool DTMMain::ReleaseCommunication() {
    auto& service = Deref(Deref(m_DTMContext).CommService());
    // The frame must first have the communication shut down; while it is active, nothing is
    // detached or unset.
    if (service.IsActive()) {
        Trace("-IDtm_ReleaseCommunication", "CommunicationIsActive, RetValue = FALSE");
        return false;
    }
    // The flag is cleared before Detach, so each attach is detached at most once.
    if (m_Attached) {
        m_Attached = false;
        service.Detach();
    }
    service.SetCommunication(nullptr);
    m_PendingDisconnectId.clear();
    Trace("-IDtm_ReleaseCommunication", kRetTrue);
    try {
        // Telling the pages is best effort: the release has already happened, so a failure here
        // must not turn the answer into False.
        NotifyDataStatus();
    } catch (...) {
    }
    return true;
}

bool DTMMain::PrepareToDelete() {
    auto& ctx = Deref(m_DTMContext);
    const bool active = Deref(ctx.CommService()).IsActive();
    const bool anyGui = Deref(ctx.GuiRegistry()).AnyGuiOpen();
    // Deletion is allowed only with no active communication and no open user interface. Unlike
    // PrepareToRelease, nothing is closed or terminated here; the frame gets False instead.
    if (!active && !anyGui) {
        Deref(ctx.Parameters()).DataSetState(kDataSetReleased);
        Trace("-IDtm_PrepareToDelete", kRetTrue);
        return true;
    }
    Trace("-IDtm_PrepareToDelete", kRetFalse);
    return false;
}

// ---- The end of a disconnect ----

void DTMMain::OnProcessProgress(const std::string&, int16_t, const Variant&) {}

void DTMMain::OnProcessFinished(const std::string& InvokeId, const Variant&) {
    // Only the completion of the awaited disconnect counts; other processes reported to this DTM
    // are ignored.
    if (!IsSameInvokeId(InvokeId, m_PendingDisconnectId)) return;
    FinishDisconnect(InvokeId);
}

void DTMMain::FinishDisconnect(const std::string&) {
    auto& ctx = Deref(m_DTMContext);
    auto& service = Deref(ctx.CommService());
    // The id is cleared first, so a repeated completion finds nothing to match.
    m_PendingDisconnectId.clear();
    // A communication still active after the disconnect is reported as an error and then
    // terminated, with a second error if that fails too; the release goes on either way.
    if (service.IsActive()) {
        ctx.ReportError("Error shutting down communication");
        if (!service.Terminate()) ctx.ReportError("Error terminating communication.");
    }
    // Whatever happened above, the channel is unset, the pages are told and the frame learns that
    // the release is prepared.
    service.SetCommunication(nullptr);
    NotifyDataStatus();
    if (auto events = ctx.DTMEvents()) events->OnPreparedToReleaseCommunication(ctx.SystemTag());
}

// ---- The frame's communication answers ----

void DTMMain::ShowOnTransactionMonitor(const std::string& Response) noexcept {
    try {
        auto& ctx = Deref(m_DTMContext);
        // The monitor page's id is kept in the transient value of this element. With no element,
        // an empty id or a page that is no ITransactionMonitor, nothing is shown.
        const auto element = Deref(ctx.Parameters()).Find("InvokeId_ctl_TR_Monitor");
        if (!element) return;
        const std::string monitorId = platform::com::CStr(element->TransientValue());
        if (monitorId.empty()) return;
        auto monitor = std::dynamic_pointer_cast<ITransactionMonitor>(Deref(ctx.GuiRegistry()).FindGui(monitorId));
        if (monitor) monitor->DisplayTransactionResponse(Response);
    } catch (...) {
    }
}

void DTMMain::OnAbort(const std::string& CommunicationReference) {
    InvokeFromFrame("DTMMain-IFdtCommunicationEvents_OnAbort", [&] {
        Deref(Deref(m_DTMContext).CommService()).OnAbort(CommunicationReference);
        Trace("-IFdtCommunicationEvents_OnAbort", "");
    });
}

void DTMMain::OnConnectResponse(const std::string& InvokeId, const std::string& Response) {
    InvokeFromFrame("DTMMain-IFdtCommunicationEvents_OnConnectResponse", [&] {
        // The monitor sees each response before the service acts on it. Since
        // ShowOnTransactionMonitor swallows its errors, a monitor failure never keeps a response
        // from the service.
        ShowOnTransactionMonitor(Response);
        Deref(Deref(m_DTMContext).CommService()).OnConnectResponse(InvokeId, Response);
        Trace("-IFdtCommunicationEvents_OnConnectResponse", "");
    });
}

void DTMMain::OnDisconnectResponse(const std::string& InvokeId, const std::string& Response) {
    InvokeFromFrame("DTMMain-IFdtCommunicationEvents_OnDisconnectResponse", [&] {
        ShowOnTransactionMonitor(Response);
        Deref(Deref(m_DTMContext).CommService()).OnDisconnectResponse(InvokeId, Response);
        Trace("-IFdtCommunicationEvents_OnDisconnectResponse", "");
    });
}

void DTMMain::OnTransactionResponse(const std::string& InvokeId, const std::string& Response) {
    InvokeFromFrame("DTMMain-IFdtCommunicationEvents_OnTransactionResponse", [&] {
        ShowOnTransactionMonitor(Response);
        Deref(Deref(m_DTMContext).CommService()).OnTransactionResponse(InvokeId, Response);
        Trace("-IFdtCommunicationEvents_OnTransactionResponse", "");
    });
}

}  // namespace dtm
