// DtmCommService: the frame's channel, the connection made on demand and its
// end (disconnect, terminate, abort).
//
// Connection states: no channel → channel held → connecting (connect request
// sent) → connected (online unless given up at validation) → disconnecting →
// channel held. Completions are always posted, never called back from inside
// the request that starts them.
#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/com/Error.h"
#include "platform/fdt/FrameInterfaces.h"
#include "platform/rt/CommObj.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/ICommObjEvents.h"
#include "platform/rt/TransactionDocuments.h"
#include "platform/rt/IPrivateProcess.h"
#include "platform/win/Guid.h"
#include "platform/xml/Dom.h"

namespace platform::rt {

namespace {

// Passed unchanged as the protocol id of each ConnectRequest that OpenConnection sends.
constexpr const char* kProtocolId = "036D1497-387B-11D4-86E1-00E0987270B9";
// Fixed request documents: neither the connect nor the disconnect request carries parameters.
constexpr const char* kConnectRequest = "<FDT><ConnectRequest/></FDT>";
constexpr const char* kDisconnectRequest = "<FDT><DisconnectRequest/></FDT>";

// A connect answer is good when it is a ConnectResponse whose errorCode is 0 (or absent).
bool IsGoodConnectAnswer(const std::string& response) {
    xml::Document doc;
    // An answer that does not parse as XML counts as a refusal, the same as a bad errorCode.
    if (!doc.LoadXML(response)) return false;
    const auto answer = doc.SelectSingleNode("FDT/ConnectResponse");
    if (!answer) return false;
    const Variant code = answer->GetAttribute("errorCode");
    if (code.IsNull()) return true;
    // A ComError from the numeric conversion counts as a refused answer instead of escaping into
    // the response handler.
    try {
        return com::IsNumeric(code) && com::CLng(code) == 0;
    } catch (const com::ComError&) {
        return false;
    }
}

void PostFinished(const W<IPrivateProcess>& callback, const std::string& invokeId) {
    // The callback is captured weakly, so a process released before the loop runs the task gets no
    // call. Posting also keeps OnProcessFinished out of the caller's stack.
    app::EventLoop::Instance().Post([callback, invokeId] {
        if (auto cb = callback.lock()) cb->OnProcessFinished(invokeId, Variant::Missing());
    });
}

}  // namespace

// Returns the cancel flag the handler sets, where true means the handler rejected the connection.
// With no sink, or when the handler throws (which is recorded), it returns false and the
// connection is kept.
bool CommObj::RaiseConnectionIsValidated() {
    auto sink = sink_.lock();
    if (!sink) return false;
    bool cancel = false;
    try {
        sink->ConnectionIsValidated(cancel);
    } catch (...) {
        app::ErrorSink::Instance().RecordCurrentException("CommObj-ConnectionIsValidated");
        return false;
    }
    return cancel;
}

void DtmCommService::SetCommunication(const P<com::Object>& frameComm) {
    // A frame object that does not implement IFdtCommunication leaves communication_ null and
    // tears down all connection state, and waiters are released with false.
    communication_ = std::dynamic_pointer_cast<fdt::IFdtCommunication>(frameComm);
    if (!communication_) DropConnection();
}

bool DtmCommService::IsActive() const {
    // The service counts as busy while it is connected, while a connect answer or a disconnect is
    // awaited, or while any transaction is open. Terminate reports the negation of this.
    return connected_ || ConnectPending() || disconnect_.has_value() || !transactions_.empty();
}

// Connected is not yet online while validating_ is set, nor after GiveUp until the disconnect
// finishes.
bool DtmCommService::IsOnline() const { return connected_ && !givenUp_ && !validating_; }

P<com::Object> DtmCommService::ActiveConnection() const { return IsOnline() ? communication_ : nullptr; }

bool DtmCommService::Attach() {
    auto ctx = context_.lock();
    // Events go to the context's DTM object when it implements IFdtCommunicationEvents, and
    // otherwise to no sink. The result only says whether a channel is held.
    sink_ = ctx ? std::dynamic_pointer_cast<fdt::IFdtCommunicationEvents>(ctx->Dtm()) : nullptr;
    return communication_ != nullptr;
}

void DtmCommService::Detach() { sink_.reset(); }

bool DtmCommService::OpenConnection() {
    // While a disconnect is pending no new connect is started. An existing or pending connection
    // counts as success without sending anything.
    if (!communication_ || disconnect_) return false;
    if (connected_ || ConnectPending()) return true;
    const std::string id = win::NewGuidString();
    // A fresh invoke id ties the later OnConnectResponse to this request. connectId_ is stored
    // only after the frame accepts the request, so a refused request leaves the state untouched.
    if (id.empty() || !communication_->ConnectRequest(sink_, id, kProtocolId, kConnectRequest)) return false;
    connectId_ = id;
    // Clears any earlier attempt's failure, so callers see only the outcome of this one.
    lastConnectFailure_ = ConnectFailure::None;
    return true;
}

bool DtmCommService::Terminate() {
    // Open transactions fail first. Errors from the abort request are recorded and never
    // propagated, so DropConnection always runs.
    FailTransactions(kTransportTimeout);
    if (communication_ && (connected_ || ConnectPending())) {
        try {
            communication_->AbortRequest(connectId_);
        } catch (...) {
            app::ErrorSink::Instance().RecordCurrentException("DtmCommService-Terminate");
        }
    }
    DropConnection();
    return !IsActive();
}

bool DtmCommService::StartDisconnect(const std::string& invokeId, const P<IPrivateProcess>& callback) {
    if (!communication_ || invokeId.empty()) return false;
    PendingDisconnect pending{"", invokeId, callback, 0};
    // With no connection there is nothing to send: completion is posted at once and the call still
    // reports success.
    if (!connected_ && !ConnectPending()) {
        PostFinished(pending.callback, invokeId);
        return true;
    }
    const std::string frameId = win::NewGuidString();
    if (frameId.empty() || !communication_->DisconnectRequest(frameId, kDisconnectRequest)) return false;
    // connectId_ is cleared only after the frame accepts the request; from then on
    // OnConnectResponse ignores a late connect answer.
    connectId_.clear();
    pending.frameId = frameId;
    W<DTMContext> context = context_;
    // If no answer arrives within kAnswerTimeoutMs, the timer finishes the disconnect itself. It
    // reaches the service through the weak context and compares frame ids, so a timer that
    // outlives the instance or belongs to an earlier disconnect does nothing.
    pending.timer = app::EventLoop::Instance().PostAfter(kAnswerTimeoutMs, [context, frameId] {
        if (auto ctx = context.lock())
            if (auto service = ctx->CommService())
                if (service->disconnect_ && service->disconnect_->frameId == frameId) service->FinishDisconnect();
    });
    // While disconnect_ is set, OpenConnection refuses and IsActive stays true.
    disconnect_ = std::move(pending);
    return true;
}

void DtmCommService::OnAbort(const std::string&) {
    // The same teardown as Terminate, without sending an abort back to the frame.
    FailTransactions(kTransportTimeout);
    DropConnection();
}

void DtmCommService::OnConnectResponse(const std::string& invokeId, const std::string& response) {
    // Answers whose id does not match the pending connect id are dropped, including late ones
    // after Terminate or StartDisconnect cleared it.
    if (!SameInvokeId(connectId_, invokeId)) return;
    connectId_.clear();
    if (IsGoodConnectAnswer(response)) {
        Connected();
    } else {
        // A refusal records Refused and releases waiters with false; no disconnect is sent.
        connected_ = false;
        lastConnectFailure_ = ConnectFailure::Refused;
        ReleaseWaiters(false);
    }
}

void DtmCommService::OnDisconnectResponse(const std::string& invokeId, const std::string&) {
    if (disconnect_ && SameInvokeId(disconnect_->frameId, invokeId)) FinishDisconnect();
}

void DtmCommService::Connected() {
    connected_ = true;
    givenUp_ = false;
    // validating_ keeps IsOnline false, and waiters waiting, until Validate or GiveUp clears it.
    validating_ = true;
    ReadIdentity();
}

void DtmCommService::Validate() {
    validating_ = false;
    // The connection is given up only when ValidateConnection returns true and the
    // ConnectionIsValidated handler then sets cancel. Otherwise waiters are released with the
    // current online state.
    if (commObj_ && commObj_->ValidateConnection() && commObj_->RaiseConnectionIsValidated()) {
        GiveUp(ConnectFailure::WrongType);
        return;
    }
    ReleaseWaiters(IsOnline());
}

void DtmCommService::GiveUp(ConnectFailure why) {
    validating_ = false;
    lastConnectFailure_ = why;
    givenUp_ = true;
    // Waiters are released before the disconnect starts. The disconnect gets a fresh id and no
    // callback, so its completion notifies no process.
    ReleaseWaiters(false);
    StartDisconnect(win::NewGuidString(), nullptr);
}

void DtmCommService::FinishDisconnect() {
    if (!disconnect_) return;
    // disconnect_ is moved out and reset before the callback is posted, so the service already
    // reads as disconnected when the callback runs. Cancelling the timer keeps the timeout from
    // firing after an answer arrived.
    PendingDisconnect done = std::move(*disconnect_);
    disconnect_.reset();
    if (done.timer) app::EventLoop::Instance().Cancel(done.timer);
    connected_ = false;
    givenUp_ = false;
    PostFinished(done.callback, done.invokeId);
}

void DtmCommService::DropConnection() {
    // Dropped is recorded only when an attempt was in flight (a connect pending or validation
    // running); an established connection drops without a failure code. Any pending disconnect
    // completes and its callback is posted.
    if (ConnectPending() || validating_) lastConnectFailure_ = ConnectFailure::Dropped;
    connectId_.clear();
    FinishDisconnect();
    connected_ = false;
    givenUp_ = false;
    validating_ = false;
    ReleaseWaiters(false);
}

}  // namespace platform::rt
