// DtmCommService: the transactions of the transfers, their answers routed by
// invoke id, the read of the connected device's identity, and the read-back
// and repeat requests of the model.
#include "platform/rt/DtmCommService.h"

#include <algorithm>
#include <utility>

#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/com/Error.h"
#include "platform/com/VbText.h"
#include "platform/fdt/FrameInterfaces.h"
#include "platform/rt/CommObj.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/IPrivateDataElement.h"
#include "platform/rt/Transaction.h"
#include "platform/rt/TransactionData.h"
#include "platform/rt/TransactionDocuments.h"
#include "platform/win/Guid.h"

namespace platform::rt {

namespace {

constexpr int32_t kDeviceIdLength = 16;  // DEVICE_ID's characters

char LowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string KeyOf(const std::string& invokeId) {
    std::string key = invokeId;
    for (char& c : key) c = LowerAscii(c);
    return key;
}

P<Transaction> ReadOf(uint8_t slot, uint8_t index) {
    auto trans = std::make_shared<Transaction>();
    trans->TransSlot(Variant::Byte(slot));
    trans->TransIndex(Variant::Byte(index));
    return trans;
}

// The answer's data as a TransactionData buffer; False for an error answer or no data.
bool AnswerData(const Transaction& trans, TransactionData& buf) {
    if (!trans.ErrorInfo().IsEmpty() || !trans.TransData().IsByteArray()) return false;
    buf.Bytes(trans.TransData());
    return true;
}

// The DP-V1 error code of an error answer (element 1 of its error bytes); 0
// for an answer without error bytes.
uint8_t ErrorCodeOf(const Transaction& trans) {
    const Variant& info = trans.ErrorInfo();
    if (!info.IsByteArray() || info.LBound() > 1 || info.UBound() < 1) return 0;
    return info.ToBytes()[static_cast<size_t>(1 - info.LBound())];
}

}  // namespace

bool SameInvokeId(std::string_view a, std::string_view b) {
    return !a.empty() && a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// ---- Transactions ----

DtmCommService::~DtmCommService() {
    for (const auto& pending : transactions_)
        if (pending.timer) app::EventLoop::Instance().Cancel(pending.timer);
}

bool DtmCommService::SendTransaction(const P<Transaction>& trans, bool write, TransactionDone done) {
    if (!trans || !communication_ || !connected_ || givenUp_ || disconnect_) return false;
    // The room of the last request's texts is reused; a request sent from
    // inside this one (an answer given at once) makes its own.
    std::string xml = std::move(requestBuffer_);
    if (!BuildTransactionDocument(*trans, write, xml)) return false;
    std::string id = std::move(requestIdBuffer_);
    id = NextTransactionId();
    if (id.empty()) return false;
    const uint64_t serial = ++lastSerial_;
    // Entered before the request: a frame may answer from inside it.
    PendingTransaction& pending = transactions_.emplace_back();
    std::copy(id.begin(), id.end(), pending.invokeId.begin());
    pending.serial = serial;
    pending.trans = trans;
    pending.write = write;
    pending.done = std::move(done);
    bool taken = false;
    try {
        taken = communication_->TransactionRequest(id, xml);
    } catch (...) {
        app::ErrorSink::Instance().RecordCurrentException("DtmCommService-TransactionRequest");
    }
    requestBuffer_ = std::move(xml);
    requestIdBuffer_ = std::move(id);
    auto it = std::find_if(transactions_.begin(), transactions_.end(),
                           [serial](const PendingTransaction& p) { return p.serial == serial; });
    if (!taken) {
        if (it != transactions_.end()) transactions_.erase(it);
        return false;
    }
    // The service cancels the timeouts still pending when it goes, so the
    // timeout may name it directly.
    if (it != transactions_.end())
        it->timer = app::EventLoop::Instance().PostAfter(kAnswerTimeoutMs, [this, serial] { TimeOut(serial); });
    return true;
}

void DtmCommService::TimeOut(uint64_t serial) {
    // Only the context's own service, as long as the context lives, ends its transactions.
    const auto ctx = context_.lock();
    if (!ctx || ctx->CommService().get() != this) return;
    auto it = std::find_if(transactions_.begin(), transactions_.end(),
                           [serial](const PendingTransaction& p) { return p.serial == serial; });
    if (it == transactions_.end()) return;
    it->timer = 0;  // running now
    FinishTransaction(it, kTransportTimeout);
}

const std::string& DtmCommService::NextTransactionId() {
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the node digits start at 25.
    constexpr size_t kNodeAt = 25;
    constexpr size_t kNodeDigits = 12;
    static_assert(kNodeAt + kNodeDigits + 1 == kTransactionIdLength);
    if (transactionIdsLeft_ == 0) {
        transactionIdBase_ = win::NewGuidString();
        if (transactionIdBase_.size() != kTransactionIdLength) {
            transactionIdBase_.clear();
            return transactionIdBase_;
        }
        // The node digits count on in upper case.
        for (size_t i = kNodeAt; i < kNodeAt + kNodeDigits; ++i)
            if (transactionIdBase_[i] >= 'a' && transactionIdBase_[i] <= 'f') transactionIdBase_[i] -= 'a' - 'A';
        transactionIdsLeft_ = uint64_t{1} << 32;
    }
    --transactionIdsLeft_;
    // The node plus one, in place: the last digit that is no F goes up, the Fs after it
    // become 0 (all twelve Fs wrap round to zeros).
    for (size_t i = kNodeAt + kNodeDigits; i-- > kNodeAt;) {
        char& digit = transactionIdBase_[i];
        if (digit == 'F') {
            digit = '0';
            continue;
        }
        digit = digit == '9' ? 'A' : static_cast<char>(digit + 1);
        break;
    }
    return transactionIdBase_;
}

DtmCommService::PendingList::iterator DtmCommService::FindTransaction(const std::string& invokeId) {
    // The frame answers with the id as sent; another spelling is looked for after.
    auto it = std::find_if(transactions_.begin(), transactions_.end(),
                           [&](const PendingTransaction& p) { return p.InvokeId() == invokeId; });
    if (it != transactions_.end()) return it;
    return std::find_if(transactions_.begin(), transactions_.end(),
                        [&](const PendingTransaction& p) { return SameInvokeId(p.InvokeId(), invokeId); });
}

void DtmCommService::OnTransactionResponse(const std::string& invokeId, const std::string& response) {
    auto it = FindTransaction(invokeId);
    if (it == transactions_.end()) return;  // unknown, late or already failed
    const int32_t status = DecodeTransactionAnswer(response, it->write, *it->trans);
    FinishTransaction(it, status);
}

void DtmCommService::FinishTransaction(PendingList::iterator it, int32_t status) {
    PendingTransaction done = std::move(*it);
    transactions_.erase(it);
    if (done.timer) app::EventLoop::Instance().Cancel(done.timer);
    RunDone(done.done, status);
}

void DtmCommService::RunDone(const TransactionDone& done, int32_t status) {
    if (!done) return;
    try {
        done(status);
    } catch (...) {
        app::ErrorSink::Instance().RecordCurrentException("DtmCommService-TransactionDone");
    }
}

void DtmCommService::FailTransactions(int32_t status) {
    // The transactions end here, so that the service is no longer active for
    // them (Terminate answers True), and a late answer finds none of them. Their
    // callers learn of it later: the caller of Terminate or OnAbort is not
    // called back from inside.
    W<DTMContext> context = context_;
    for (auto& pending : std::exchange(transactions_, {})) {
        if (pending.timer) app::EventLoop::Instance().Cancel(pending.timer);
        app::EventLoop::Instance().Post([context, done = std::move(pending.done), status] {
            if (context.lock()) RunDone(done, status);
        });
    }
}

// ---- Waiting for the connection ----

void DtmCommService::WhenOnline(OnlineWaiter waiter) {
    if (!waiter) return;
    if (IsOnline()) {
        app::EventLoop::Instance().Post([waiter] { waiter(true); });
        return;
    }
    if (!communication_ || givenUp_ || !OpenConnection()) {
        lastConnectFailure_ = ConnectFailure::NotSent;
        app::EventLoop::Instance().Post([waiter] { waiter(false); });
        return;
    }
    waiters_.push_back(std::move(waiter));
}

void DtmCommService::ReleaseWaiters(bool online) {
    for (auto& waiter : std::exchange(waiters_, {}))
        app::EventLoop::Instance().Post([waiter, online] { waiter(online); });
}

// ---- The connected device's identity ----

// The manufacturer id is read, then the device id; the validation follows
// when both reads were answered with data. A busy answer is repeated as the
// transfers repeat theirs.
void DtmCommService::ReadIdentity() {
    if (commObj_) {
        commObj_->ConnectedManufacturerId(Variant());
        commObj_->ConnectedDeviceName("");
    }
    ReadIdentityPart(kManufacturerIdIndex);
}

void DtmCommService::ReadIdentityPart(uint8_t index) {
    identityBusyRepeats_ = 0;
    lastIdentityRead_ = {kIdentitySlot, index, 0};
    SendIdentityRead(ReadOf(kIdentitySlot, index));
}

void DtmCommService::SendIdentityRead(const P<Transaction>& trans) {
    W<DTMContext> context = context_;
    const bool sent = SendTransaction(trans, false, [context, trans](int32_t status) {
        const auto ctx = context.lock();
        if (auto* self = ctx ? ctx->CommService().get() : nullptr) self->IdentityAnswered(trans, status);
    });
    if (!sent) GiveUp(ConnectFailure::NoAnswer);
}

void DtmCommService::IdentityAnswered(const P<Transaction>& trans, int32_t transportStatus) {
    if (!validating_) return;  // dropped meanwhile
    if (transportStatus != kTransportOk) {
        GiveUp(ConnectFailure::NoAnswer);
        return;
    }
    const uint8_t code = ErrorCodeOf(*trans);
    if (code == kResourceBusy && identityBusyRepeats_ < kMaxBusyRepeats) {
        ++identityBusyRepeats_;
        SendIdentityRead(trans);
        return;
    }
    lastIdentityRead_.errorCode = code;
    if (code != 0) {
        GiveUp(ConnectFailure::IdentityRefused);
    } else if (!TakeIdentity(lastIdentityRead_.index, *trans)) {
        GiveUp(ConnectFailure::IdentityUnreadable);
    } else if (lastIdentityRead_.index == kManufacturerIdIndex) {
        ReadIdentityPart(kDeviceIdIndex);
    } else {
        Validate();
    }
}

bool DtmCommService::TakeIdentity(uint8_t index, const Transaction& trans) {
    TransactionData buf;
    if (!AnswerData(trans, buf)) return false;
    try {
        if (index == kManufacturerIdIndex) {
            const Variant id = Variant::Lng(buf.ReadUnsigned16(false));
            if (commObj_) commObj_->ConnectedManufacturerId(id);
        } else {
            std::string name = buf.ReadString(-1, TransactionData::kVisibleCoding);
            std::erase(name, '\0');
            if (name.size() > kDeviceIdLength) name.resize(kDeviceIdLength);
            if (commObj_) commObj_->ConnectedDeviceName(com::vb::RTrim(name));
        }
        return true;
    } catch (const com::ComError&) {
        return false;
    }
}

// ---- The model's requests during an answer ----

void DtmCommService::AddUploadRequest(const P<IPrivateDataElement>& element, int32_t /*arg1*/,
                                      bool /*arg2*/, int32_t /*arg3*/, int32_t& result) {
    if (!element) {
        result = com::errObjectNotSet;
        return;
    }
    readBackRequests_.push_back(element);
    result = 0;
}

bool DtmCommService::TakeRepeatRequest() { return std::exchange(repeatRequested_, false); }

std::vector<P<IPrivateDataElement>> DtmCommService::TakeReadBackRequests() {
    return std::exchange(readBackRequests_, {});
}

std::vector<TransactionResult> DtmCommService::GetTransactionResults(const std::string& invokeId) const {
    auto it = results_.find(KeyOf(invokeId));
    return it == results_.end() ? std::vector<TransactionResult>{} : it->second;
}

void DtmCommService::RecordTransactionResults(const std::string& invokeId, std::vector<TransactionResult> results) {
    results_[KeyOf(invokeId)] = std::move(results);
    if (!HasGroup(invokeId)) AgeResults(invokeId);
}

void DtmCommService::AgeResults(const std::string& invokeId) {
    const std::string key = KeyOf(invokeId);
    if (results_.count(key) == 0) return;
    std::erase(recentResultKeys_, key);
    recentResultKeys_.push_back(key);
    if (recentResultKeys_.size() <= kRecentResults) return;
    const std::string oldest = std::move(recentResultKeys_.front());
    recentResultKeys_.pop_front();
    if (!HasGroup(oldest)) results_.erase(oldest);
}

}  // namespace platform::rt
