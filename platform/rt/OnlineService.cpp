#include "platform/rt/OnlineService.h"

#include <algorithm>
#include <map>
#include <memory_resource>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/com/Error.h"
#include "platform/fdt/FrameInterfaces.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/IPrivateDataElement.h"
#include "platform/rt/IPrivateDataModel.h"
#include "platform/rt/IPrivateProcess.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/Transaction.h"
#include "platform/rt/TransRequest.h"
#include "platform/rt/TransactionDocuments.h"

namespace platform::rt {

namespace {

constexpr int32_t kResponseErrorMask = 0x00F00000;

enum class Kind { Upload, Download, Command, MarkedUpload, Group };

using Address = std::pair<int16_t, int16_t>;

// While it lives, the changes notified come from a device answer or its failure.
class DeviceAnswerScope {
public:
    explicit DeviceAnswerScope(Parameters& params) : params_(params) { params_.BeginDeviceAnswer(); }
    ~DeviceAnswerScope() { params_.EndDeviceAnswer(); }
    DeviceAnswerScope(const DeviceAnswerScope&) = delete;
    DeviceAnswerScope& operator=(const DeviceAnswerScope&) = delete;

private:
    Parameters& params_;
};

bool IsRecordHeader(const IPrivateDataElement& el) { return el.HeadsRecord(); }

bool SameAddress(const IPrivateDataElement& a, const IPrivateDataElement& b) {
    return a.Slot() == b.Slot() && a.Index() == b.Index();
}

// The elements of a step, never none; the one most steps have is held
// without an allocation of its own.
class StepElements {
public:
    explicit StepElements(El first) : first_(std::move(first)), record_(IsRecordHeader(*first_)) {}

    size_t size() const { return 1 + more_.size(); }
    const El& front() const { return first_; }
    const El& operator[](size_t i) const { return i == 0 ? first_ : more_[i - 1]; }
    bool Contains(const El& el) const {
        return first_ == el || std::find(more_.begin(), more_.end(), el) != more_.end();
    }
    void push_back(El el) { more_.push_back(std::move(el)); }
    // The element alone.
    void Only(El el) {
        first_ = std::move(el);
        record_ = IsRecordHeader(*first_);
        more_.clear();
    }
    // The first element heads a record (the step's transaction carries the whole record).
    bool Record() const { return record_; }

    class Iterator {
    public:
        Iterator(const StepElements& elements, size_t at) : elements_(&elements), at_(at) {}
        const El& operator*() const { return (*elements_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        const StepElements* elements_;
        size_t at_;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

private:
    El first_;
    std::vector<El> more_;
    bool record_;
};

// A set of a few dozen values at most, looked up at every step: a sorted vector.
template <class T>
class SmallSet {
public:
    void insert(T value) {
        const auto at = std::lower_bound(items_.begin(), items_.end(), value);
        if (at == items_.end() || *at != value) items_.insert(at, value);
    }
    void erase(T value) {
        const auto at = std::lower_bound(items_.begin(), items_.end(), value);
        if (at != items_.end() && *at == value) items_.erase(at);
    }
    size_t count(T value) const { return std::binary_search(items_.begin(), items_.end(), value) ? 1 : 0; }
    bool empty() const { return items_.empty(); }

private:
    std::vector<T> items_;
};

// One transaction: the first element builds the request; the answer goes to every element.
struct Step {
    explicit Step(StepElements of, bool isWrite = false, bool isReadBack = false)
        : elements(std::move(of)), write(isWrite), readBack(isReadBack) {}

    StepElements elements;
    bool write = false;
    bool readBack = false;  // asked for by the model after a write: it gives no TransactionResult
    bool sent = false;      // handed to the channel at least once
    // A read of a unit that the transfer's values are in, put ahead of them:
    // it gives no TransactionResult and tells only the device's unit.
    bool unitAhead = false;
    // None of its values has a unit element (an element without one has none
    // while the collection stays as it is): it needs no unit read ahead.
    bool noUnits = false;
    P<Transaction> coded;  // a group's write, coded at its start
};

uint32_t AddressKey(const IPrivateDataElement& el) {
    return static_cast<uint32_t>(static_cast<uint16_t>(el.Slot())) << 16 | static_cast<uint16_t>(el.Index());
}

// Reads, one per distinct address in order of appearance: a record header
// alone when one is selected there, else every selected element.
void AddReadSteps(const std::vector<El>& selected, std::vector<Step>& steps) {
    // Each element's step, numbered on from `first` in order of appearance, and
    // per new step whether elements share it: only then do their names matter.
    const size_t first = steps.size();
    // By address, the slot in the high half; its nodes taken from one block.
    std::pmr::monotonic_buffer_resource nodes;
    std::pmr::unordered_map<uint32_t, size_t> stepOf(&nodes);
    stepOf.reserve(selected.size());
    std::vector<size_t> stepOfElement;
    stepOfElement.reserve(selected.size());
    std::vector<bool> shared;
    for (const auto& el : selected) {
        const uint32_t address = AddressKey(*el);
        auto [it, added] = stepOf.try_emplace(address, first + shared.size());
        if (added)
            shared.push_back(false);
        else
            shared[it->second - first] = true;
        stepOfElement.push_back(it->second);
    }
    steps.reserve(first + shared.size());
    std::vector<bool> headerFirst(shared.size(), false);  // per new step: a record header leads it
    for (size_t i = 0; i < selected.size(); ++i) {
        const auto& el = selected[i];
        const size_t step = stepOfElement[i];
        const size_t local = step - first;
        if (step == steps.size()) {
            steps.emplace_back(StepElements(el));
            headerFirst[local] = shared[local] && IsRecordHeader(*el);
            continue;
        }
        if (headerFirst[local]) continue;  // it carries its fields
        auto& elements = steps[step].elements;
        if (IsRecordHeader(*el)) {
            elements.Only(el);
            headerFirst[local] = true;
        } else {
            elements.push_back(el);
        }
    }
}

// Writes: a record header writes its record once (its fields go with it); any
// other element is one write of its own.
void AddWriteSteps(const std::vector<El>& selected, std::vector<Step>& steps) {
    std::map<Address, bool> headerAt;
    for (const auto& el : selected)
        if (IsRecordHeader(*el)) headerAt[{el->Slot(), el->Index()}] = true;
    std::map<Address, bool> written;
    for (const auto& el : selected) {
        const Address address{el->Slot(), el->Index()};
        if (headerAt.count(address)) {
            if (!IsRecordHeader(*el) || written[address]) continue;
            written[address] = true;
        }
        steps.emplace_back(StepElements(el), true);
    }
}

// Calls `visit` with each element under the path ("" = all), in collection order.
template <class Visit>
void ForEachInScope(const Parameters& params, const std::string& path, Visit visit) {
    if (path.empty()) {
        for (const auto& el : params) visit(el);
        return;
    }
    for (const auto& el : params.StartingWith(path)) visit(el);
}

int64_t ByteCount(const Variant& data) {
    try {
        return data.IsByteArray() ? static_cast<int64_t>(data.BytesRef().size()) : 0;
    } catch (const com::ComError&) {
        return 0;
    }
}

// The progress title, made once: the frame hears it at every step.
const std::string& TitleOf(Kind kind) {
    static const std::string upload = "Upload", download = "Download", command = "Command", none;
    switch (kind) {
        case Kind::Upload:
        case Kind::MarkedUpload: return upload;
        case Kind::Download: return download;
        case Kind::Command: return command;
        case Kind::Group: break;
    }
    return none;
}

}  // namespace

namespace {
uint64_t NextSerial() {
    static uint64_t last = 0;
    return ++last;
}
}  // namespace

struct OnlineService::Transfer {
    // Tells this transfer from a later one that the allocator placed at the same address.
    uint64_t serial = NextSerial();
    Kind kind = Kind::Upload;
    std::string id;
    std::string scope;  // the frame's upload's path
    // The frame's upload has read the element that decides the choice
    // first; the rest is chosen once its answer is in.
    El choiceElement;
    bool restToChoose = false;
    W<IPrivateProcess> callback;
    std::vector<Step> steps;
    std::map<Address, size_t> readBackStep;  // read-backs queued so far, by address
    size_t next = 0;
    // The units of the values: the transfer's elements' unit elements and
    // their addresses, those read since the transfer last wrote there, and
    // those whose read failed: a value in such a unit is not written.
    SmallSet<const IPrivateDataElement*> unitElements;
    SmallSet<uint32_t> unitAddresses;
    SmallSet<uint32_t> unitsRead;
    SmallSet<uint32_t> unitsUnknown;
    // Why the step on its way was held back by the transfer itself, and
    // whether a write of the transfer was.
    TransactionResult::HeldBack stepHeld = TransactionResult::HeldBack::No;
    bool writeHeld = false;
    int32_t elementCount = 0;
    P<Transaction> trans;  // the one on the bus
    bool started = false;
    bool inFlight = false;
    bool ok = true;
    bool cancelled = false;
    bool dropped = false;
    bool finished = false;
    bool lastShow = true;  // the show flag of the last progress event
    std::vector<TransactionResult> results;
    // FollowWrite's judges of writes whose answer was not in, by write step.
    std::vector<std::pair<size_t, WriteJudge>> followers;
    // Open from the start to the end of the transfer, so that the model
    // evaluates the whole data set once instead of after every answer.
    std::unique_ptr<NoticeBatch> batch;
};

namespace {

// A group's transfer whose first write has gone out: cut short, it still
// sends the rest of its writes.
bool WritesBegun(const OnlineService::Transfer& transfer) {
    if (transfer.kind != Kind::Group) return false;
    return std::any_of(transfer.steps.begin(), transfer.steps.end(),
                       [](const Step& step) { return step.write && step.sent; });
}

// Whether a write of the transfer follows step `at`.
bool WriteFollows(const OnlineService::Transfer& transfer, size_t at) {
    return std::any_of(transfer.steps.begin() + static_cast<std::ptrdiff_t>(at), transfer.steps.end(),
                       [](const Step& step) { return step.write; });
}

// The transfer has no step left to run: all done, or cut short (past the
// writes of a group whose writes had begun, and the units they need).
bool NothingLeft(const OnlineService::Transfer& transfer) {
    if (transfer.next >= transfer.steps.size()) return true;
    if (!transfer.cancelled || !WritesBegun(transfer)) return transfer.cancelled;
    const Step& step = transfer.steps[transfer.next];
    return !(step.write || (step.unitAhead && WriteFollows(transfer, transfer.next)));
}

// The step indexes the transfer keeps, after step `from` moved to `to` (an
// insert when `from` is past the end before it).
void Renumber(OnlineService::Transfer& transfer, size_t from, size_t to) {
    const auto moved = [&](size_t i) {
        if (i == from) return to;
        return i >= to && i < from ? i + 1 : i;
    };
    for (auto& [address, step] : transfer.readBackStep) step = moved(step);
    for (auto& follower : transfer.followers) follower.first = moved(follower.first);
}

// Whether the step's transaction carries the unit element: the unit itself,
// or the whole record it belongs to.
bool Carries(const Step& step, const El& unit) {
    const IPrivateDataElement& first = *step.elements.front();
    return first.Index() == unit->Index() && first.Slot() == unit->Slot() &&
           (step.elements.Contains(unit) || step.elements.Record());
}

// Of the writes that lead the steps, those of units first, in their order,
// then the others: a value goes out once the device holds the unit the user
// wrote with it.
void UnitWritesFirst(std::vector<Step>& steps, const SmallSet<uint32_t>& unitAddresses) {
    const auto reads = std::find_if(steps.begin(), steps.end(), [](const Step& step) { return !step.write; });
    std::stable_partition(steps.begin(), reads, [&](const Step& step) {
        return unitAddresses.count(AddressKey(*step.elements.front())) != 0;
    });
}

// The frame's upload read the element that decides its choice: every
// result at its address is in, and good.
bool ChoiceRead(const OnlineService::Transfer& transfer) {
    bool read = false;
    for (const auto& result : transfer.results) {
        if (!SameAddress(*result.DataElement, *transfer.choiceElement)) continue;
        if (result.Failed) return false;
        read = true;
    }
    return read;
}

// The step writes the element, or the record it belongs to.
bool Writes(const Step& step, const IPrivateDataElement& el) {
    const IPrivateDataElement& written = *step.elements.front();
    if (&written == &el) return true;
    return IsRecordHeader(written) && written.Slot() == el.Slot() && written.Index() == el.Index();
}

// The result of the transfer's write step, if its answer is in.
const TransactionResult* ResultOf(const OnlineService::Transfer& transfer, const Step& step) {
    for (const auto& result : transfer.results)
        if (result.IsWrite && result.DataElement == step.elements.front()) return &result;
    return nullptr;
}

}  // namespace

OnlineService::OnlineService(W<DTMContext> ctx) : context_(std::move(ctx)) {}
OnlineService::~OnlineService() = default;

// ---- Starting ----

P<DTMContext> OnlineService::ReachableContext() const {
    auto ctx = context_.lock();
    return ctx && ctx->CommService() && ctx->CommService()->Communication() ? ctx : nullptr;
}

bool OnlineService::Upload(const std::string& invokeId, const std::string& path) {
    return StartFrameTransfer(true, invokeId, path);
}

bool OnlineService::Download(const std::string& invokeId, const std::string& path) {
    return StartFrameTransfer(false, invokeId, path);
}

bool OnlineService::StartFrameTransfer(bool upload, const std::string& invokeId, const std::string& path) {
    auto ctx = ReachableContext();
    if (!ctx) return false;
    auto transfer = std::make_shared<Transfer>();
    transfer->kind = upload ? Kind::Upload : Kind::Download;
    transfer->id = invokeId;
    if (upload) {
        transfer->scope = path;
        ChooseUploadReads(*transfer, ctx);
        UnitsOfValues(*transfer);
        return Enqueue(transfer);
    }
    std::vector<El> selected;
    ForEachInScope(com::Deref(ctx->Parameters()), path, [&](const El& el) {
        if (el->IsDownloadParam(ctx)) selected.push_back(el);
    });
    AddWriteSteps(selected, transfer->steps);
    UnitsOfValues(*transfer);
    UnitWritesFirst(transfer->steps, transfer->unitAddresses);
    return Enqueue(transfer);
}

void OnlineService::ChooseUploadReads(Transfer& transfer, const P<DTMContext>& ctx) const {
    auto& params = com::Deref(ctx->Parameters());
    const auto model = params.DataModel();
    const El decider = model ? model->TransferChoiceElement() : nullptr;
    const uint32_t deciderAddress = decider ? AddressKey(*decider) : 0;
    const auto atDecider = [&](const El& el) { return decider && AddressKey(*el) == deciderAddress; };
    std::vector<El> first;
    if (decider)
        ForEachInScope(params, transfer.scope, [&](const El& el) {
            if (atDecider(el) && el->IsUploadParam(ctx)) first.push_back(el);
        });
    if (std::find(first.begin(), first.end(), decider) == first.end()) {
        // Not read here: the choice stands as the instance holds it.
        ForEachInScope(params, transfer.scope, [&](const El& el) {
            if (!atDecider(el) && el->IsUploadParam(ctx)) first.push_back(el);
        });
        AddReadSteps(first, transfer.steps);
        return;
    }
    AddReadSteps(first, transfer.steps);
    transfer.choiceElement = decider;
    transfer.restToChoose = true;
}

void OnlineService::ChooseRestOfUpload(Transfer& transfer, bool connected) const {
    if (!transfer.restToChoose) return;
    transfer.restToChoose = false;
    const auto ctx = context_.lock();
    if (!ctx) return;
    auto& params = com::Deref(ctx->Parameters());
    const auto model = params.DataModel();
    // Not read (no answer, or an error), the choice element leaves unknown
    // which of the elements it decides the device holds: none of them is read.
    const bool choiceKnown = connected && ChoiceRead(transfer);
    const uint32_t choiceAddress = AddressKey(*transfer.choiceElement);
    std::vector<El> rest;
    std::vector<El> notRead;
    ForEachInScope(params, transfer.scope, [&](const El& el) {
        if (AddressKey(*el) == choiceAddress) return;
        if (!choiceKnown && model && model->ChoiceDecidesUpload(el))
            (connected ? notRead : rest).push_back(el);  // unconnected, every element hears of it
        else if (el->IsUploadParam(ctx))
            rest.push_back(el);
    });
    const size_t from = transfer.steps.size();
    AddReadSteps(rest, transfer.steps);
    for (size_t i = from; i < transfer.steps.size(); ++i)
        transfer.elementCount += static_cast<int32_t>(transfer.steps[i].elements.size());
    UnitsOfValues(transfer, from);
    // Counted as their reads would count them, each with its result.
    std::vector<Step> heldBack;
    AddReadSteps(notRead, heldBack);
    for (const Step& step : heldBack)
        for (const auto& el : step.elements) {
            TransactionResult result;
            result.DataElement = el;
            result.Failed = true;
            result.Held = TransactionResult::HeldBack::ChoiceUnknown;
            transfer.results.push_back(std::move(result));
            ++transfer.elementCount;
        }
    if (!heldBack.empty()) transfer.ok = false;
}

bool OnlineService::StartCommand(const std::string& invokeId, const std::string& elementName,
                                 const P<IPrivateProcess>& callback) {
    auto ctx = ReachableContext();
    if (!ctx) return false;
    auto el = com::Deref(ctx->Parameters()).Find(elementName);
    if (!el) return false;
    auto transfer = std::make_shared<Transfer>();
    transfer->kind = Kind::Command;
    transfer->id = invokeId;
    transfer->callback = callback;
    transfer->steps.emplace_back(StepElements(el), true);
    return Enqueue(transfer);
}

bool OnlineService::StartUpload(const std::string& invokeId, const std::string& path, int32_t /*mode*/,
                                int32_t flagMask, int32_t, int32_t, const P<IPrivateProcess>& callback) {
    auto ctx = ReachableContext();
    if (!ctx) return false;
    auto transfer = std::make_shared<Transfer>();
    transfer->kind = Kind::MarkedUpload;
    transfer->id = invokeId;
    transfer->callback = callback;
    std::vector<El> selected;
    ForEachInScope(com::Deref(ctx->Parameters()), path, [&](const El& el) {
        const int32_t flags = el->StatusFlags();
        if ((flags & flagMask) == 0) return;
        el->StatusFlags(flags & ~flagMask);
        selected.push_back(el);
    });
    AddReadSteps(selected, transfer->steps);
    UnitsOfValues(*transfer);
    return Enqueue(transfer);
}

bool OnlineService::StartGroup(const std::string& invokeId, const std::vector<P<TransRequest>>& requests,
                               const P<IPrivateProcess>& callback) {
    if (!ReachableContext()) return false;
    auto transfer = std::make_shared<Transfer>();
    transfer->kind = Kind::Group;
    transfer->id = invokeId;
    transfer->callback = callback;
    std::vector<El> reads;
    std::vector<El> writes;
    for (const auto& request : requests)
        if (request && request->DataElement) (request->IsWrite ? writes : reads).push_back(request->DataElement);
    AddWriteSteps(writes, transfer->steps);
    AddReadSteps(reads, transfer->steps);
    UnitsOfValues(*transfer);
    UnitWritesFirst(transfer->steps, transfer->unitAddresses);
    CodeWrites(*transfer);
    return Enqueue(transfer);
}

void OnlineService::UnitsOfValues(Transfer& transfer, size_t from) const {
    auto ctx = context_.lock();
    auto model = ctx ? com::Deref(ctx->Parameters()).DataModel() : nullptr;
    if (!model) return;
    for (size_t i = from; i < transfer.steps.size(); ++i) {
        Step& step = transfer.steps[i];
        step.noUnits = true;
        for (const auto& el : step.elements)
            for (const auto& unit : model->UnitElementsOf(ctx, el)) {
                step.noUnits = false;
                transfer.unitElements.insert(unit.get());
                // A record's unit that goes along with its values is no unit of its own write.
                if (!Carries(step, unit)) transfer.unitAddresses.insert(AddressKey(*unit));
            }
    }
}

void OnlineService::ReadUnitsAhead(Transfer& transfer) const {
    if (transfer.kind == Kind::Command || transfer.next >= transfer.steps.size()) return;
    if (transfer.steps[transfer.next].noUnits) return;
    auto ctx = context_.lock();
    auto model = ctx ? com::Deref(ctx->Parameters()).DataModel() : nullptr;
    if (!model) return;
    const Step& step = transfer.steps[transfer.next];
    if (step.write && !step.coded) {
        // A write that cannot be coded fails at its turn, and reads nothing for it.
        try {
            if (!model->BuildTransactionRequest(ctx, std::make_shared<Transaction>(), true, step.elements.front()))
                return;
        } catch (const com::ComError&) {
            return;
        }
    }
    // Of each value of the next step, the first of its units the transfer has
    // not read: the next of them once that one is read (a channel names its unit).
    std::vector<El> missing;
    for (const auto& el : step.elements)
        for (const auto& unit : model->UnitElementsOf(ctx, el)) {
            const uint32_t address = AddressKey(*unit);
            if (Carries(step, unit) || transfer.unitsRead.count(address)) continue;
            const auto sameAddress = [&](const El& seen) { return AddressKey(*seen) == address; };
            if (std::none_of(missing.begin(), missing.end(), sameAddress)) missing.push_back(unit);
            break;
        }
    // The transfer's own read of a unit moves ahead; another is put there.
    size_t at = transfer.next;
    for (const auto& unit : missing) {
        transfer.unitElements.insert(unit.get());
        size_t own = at;
        while (own < transfer.steps.size() && (transfer.steps[own].write || !Carries(transfer.steps[own], unit)))
            ++own;
        if (own < transfer.steps.size()) {
            std::rotate(transfer.steps.begin() + static_cast<std::ptrdiff_t>(at),
                        transfer.steps.begin() + static_cast<std::ptrdiff_t>(own),
                        transfer.steps.begin() + static_cast<std::ptrdiff_t>(own) + 1);
            Renumber(transfer, own, at);
        } else {
            Step read{StepElements(unit)};
            read.unitAhead = true;
            transfer.steps.insert(transfer.steps.begin() + static_cast<std::ptrdiff_t>(at), std::move(read));
            Renumber(transfer, transfer.steps.size(), at);
            ++transfer.elementCount;
        }
        ++at;
    }
}

void OnlineService::CodeWrites(Transfer& transfer) const {
    auto ctx = context_.lock();
    auto model = ctx ? com::Deref(ctx->Parameters()).DataModel() : nullptr;
    if (!model) return;
    for (size_t i = 0; i < transfer.steps.size(); ++i) {
        const Step& step = transfer.steps[i];
        if (!step.write) continue;
        auto trans = std::make_shared<Transaction>();
        try {
            // One that cannot be coded now is coded at its turn, which records the failure.
            if (model->BuildTransactionRequest(ctx, trans, true, step.elements.front()))
                transfer.steps[i].coded = trans;
        } catch (...) {
            app::ErrorSink::Instance().RecordCurrentException("OnlineService-BuildTransactionRequest");
        }
    }
}

bool OnlineService::Enqueue(const std::shared_ptr<Transfer>& transfer) {
    for (const auto& step : transfer->steps) transfer->elementCount += static_cast<int32_t>(step.elements.size());
    transfer->results.reserve(static_cast<size_t>(transfer->elementCount));
    queue_.push_back(transfer);
    if (queue_.size() == 1) StartNext();
    return true;
}

void OnlineService::StartNext() {
    if (queue_.empty()) return;
    auto transfer = queue_.front();
    if (transfer->started) return;
    transfer->started = true;
    auto ctx = context_.lock();
    if (ctx) transfer->batch = std::make_unique<NoticeBatch>(ctx->Parameters());
    W<OnlineService> self = ctx ? ctx->OnlineService() : nullptr;
    auto comm = ctx ? ctx->CommService() : nullptr;
    if (!comm) {
        transfer->ok = false;
        Finish(transfer);
        return;
    }
    comm->WhenOnline([self, transfer](bool online) {
        if (auto service = self.lock()) service->Connected(transfer, online);
    });
}

void OnlineService::Connected(const std::shared_ptr<Transfer>& transfer, bool online) {
    if (transfer->finished) return;
    if (!online) {
        auto ctx = context_.lock();
        transfer->ok = false;
        ChooseRestOfUpload(*transfer, false);  // every element of the transfer hears of it
        for (; transfer->next < transfer->steps.size(); ++transfer->next) {
            for (const auto& el : transfer->steps[transfer->next].elements) {
                transfer->results.push_back({});
                transfer->results.back().DataElement = el;
                transfer->results.back().IsWrite = transfer->steps[transfer->next].write;
                transfer->results.back().Failed = true;
            }
        }
        if (ctx) {
            auto& params = com::Deref(ctx->Parameters());
            const DeviceAnswerScope answer(params);
            for (const auto& step : transfer->steps)
                for (const auto& el : step.elements) {
                    const int32_t flags = el->StatusFlags();
                    const int32_t now = (flags & ~kTransportMask) | kTransportNotConnected;
                    if (now == flags) continue;
                    el->StatusFlags(now);
                    try {
                        params.NotifyChange(el, "");
                    } catch (...) {
                        app::ErrorSink::Instance().RecordCurrentException("OnlineService-NotifyChange");
                    }
                }
        }
        Finish(transfer);
        return;
    }
    RunStep(transfer);
}

// ---- The transfer loop ----

// What an element's choice depends on may be read on the way (the ident
// number selector takes function blocks off the bus): a read of the frame's
// upload whose elements it would no longer choose is passed over.
void OnlineService::SkipReadsNoLongerChosen(Transfer& transfer) const {
    if (transfer.kind != Kind::Upload) return;
    const auto ctx = context_.lock();
    if (!ctx) return;
    for (; transfer.next < transfer.steps.size(); ++transfer.next) {
        const auto& elements = transfer.steps[transfer.next].elements;
        for (const auto& el : elements)
            if (el->IsUploadParam(ctx)) return;
        transfer.elementCount -= static_cast<int32_t>(elements.size());
    }
}

void OnlineService::RunStep(const std::shared_ptr<Transfer>& transfer) {
    if (transfer->finished) return;
    SkipReadsNoLongerChosen(*transfer);
    if (NothingLeft(*transfer)) {
        Finish(transfer);
        return;
    }
    ReadUnitsAhead(*transfer);
    Send(transfer);
}

void OnlineService::Send(const std::shared_ptr<Transfer>& transfer) {
    auto ctx = context_.lock();
    Step& step = transfer->steps[transfer->next];
    auto model = ctx ? com::Deref(ctx->Parameters()).DataModel() : nullptr;
    auto trans = std::make_shared<Transaction>();
    bool built = false;
    transfer->stepHeld = TransactionResult::HeldBack::No;
    try {
        if (const auto& coded = step.coded) {
            trans->TransSlot(coded->TransSlot());
            trans->TransIndex(coded->TransIndex());
            trans->TransData(coded->TransData());
            trans->CodedUnits(coded->CodedUnits());
            built = true;
        } else {
            built = model && model->BuildTransactionRequest(ctx, trans, step.write, step.elements.front());
        }
        // A page's command goes out whole: from a write of a group that
        // was held back on, the group's writes do not go out.
        if (built && step.write && transfer->kind == Kind::Group && transfer->writeHeld) {
            built = false;
            transfer->stepHeld = transfer->unitsUnknown.empty() ? TransactionResult::HeldBack::CommandHeldBack
                                                                : TransactionResult::HeldBack::CommandUnitUnknown;
        }
        // A value goes out in the unit the device holds, which a unit that
        // could not be read leaves unknown: then it does not go out, nor
        // any other write of a group.
        if (built && step.write && !transfer->unitAddresses.count(AddressKey(*step.elements.front()))) {
            if (transfer->kind == Kind::Group && !transfer->unitsUnknown.empty()) {
                built = false;
                transfer->stepHeld = TransactionResult::HeldBack::CommandUnitUnknown;
            }
            if (!transfer->unitsUnknown.empty())
                for (const auto& unit : model->UnitElementsOf(ctx, step.elements.front()))
                    if (transfer->unitsUnknown.count(AddressKey(*unit))) {
                        built = false;
                        transfer->stepHeld = TransactionResult::HeldBack::UnitUnknown;
                    }
            if (built) {
                try {
                    model->ExpressInDeviceUnits(ctx, trans, step.elements.front());
                } catch (...) {
                    // The error names the value and the units.
                    app::ErrorSink::Instance().RecordCurrentException("OnlineService-ExpressInDeviceUnits");
                    built = false;
                    transfer->stepHeld = TransactionResult::HeldBack::NotInDeviceUnit;
                }
            }
        }
        // Nor is a number read whose unit the device did not tell: it would
        // be taken in a unit the device may not hold.
        if (built && !step.write && !transfer->unitsUnknown.empty())
            for (const auto& el : step.elements)
                for (const auto& unit : model->UnitElementsOf(ctx, el))
                    if (!Carries(step, unit) && transfer->unitsUnknown.count(AddressKey(*unit))) {
                        built = false;
                        transfer->stepHeld = TransactionResult::HeldBack::UnitUnknown;
                    }
    } catch (...) {
        app::ErrorSink::Instance().RecordCurrentException("OnlineService-BuildTransactionRequest");
        built = false;
    }
    if (step.write && transfer->stepHeld != TransactionResult::HeldBack::No) transfer->writeHeld = true;
    transfer->trans = trans;
    DtmCommService* comm = ctx ? ctx->CommService().get() : nullptr;
    int32_t failure = kTransportNotBuilt;
    if (built && comm) {
        // The context owns this service for its whole life and the answer of a
        // transaction reaches it only while the context lives, so the answer
        // may name the service directly; the transfer is looked up again by its
        // serial, which no other transfer in the process shares. Two words keep
        // the callback inside std::function's own buffer, with no allocation.
        // A frame may answer from inside the request, and the answer may add
        // steps: the step is named by its place, not held by reference.
        const size_t at = transfer->next;
        const bool write = step.write;
        transfer->inFlight = comm->SendTransaction(
            trans, write, [this, serial = transfer->serial](int32_t status) {
                TransactionAnswered(serial, status);
            });
        if (transfer->inFlight) {
            transfer->steps[at].sent = true;
            ++totals_.transactions;
            if (write) totals_.bytes += ByteCount(trans->TransData());
            return;
        }
        std::string xml;
        failure = BuildTransactionDocument(*trans, write, xml) ? kTransportNotConnected : kTransportNotBuilt;
    }
    // Not sent: the answer handling runs later all the same, so that a long
    // run of refusals never nests.
    W<OnlineService> self = ctx ? ctx->OnlineService() : nullptr;
    app::EventLoop::Instance().Post([self, transfer, failure] {
        if (auto service = self.lock()) service->Answered(transfer, failure);
    });
    transfer->inFlight = true;
}

void OnlineService::TransactionAnswered(uint64_t serial, int32_t status) {
    for (const auto& transfer : queue_)
        if (transfer->serial == serial) {
            const auto keep = transfer;  // Answered may finish it, which drops it from the queue
            Answered(keep, status);
            return;
        }
}

void OnlineService::Answered(const std::shared_ptr<Transfer>& transfer, int32_t status) {
    transfer->inFlight = false;
    if (transfer->finished) return;
    auto ctx = context_.lock();
    if (!ctx) return;
    auto& params = com::Deref(ctx->Parameters());
    auto& comm = com::Deref(ctx->CommService());
    auto model = params.DataModel();
    const Step& step = transfer->steps[transfer->next];
    const auto& trans = transfer->trans;
    if (status == kTransportOk && !step.write) totals_.bytes += ByteCount(trans->TransData());

    comm.TakeRepeatRequest();
    comm.TakeReadBackRequests();
    const auto heldBack = status == kTransportNotBuilt ? transfer->stepHeld : TransactionResult::HeldBack::No;
    bool first = true;
    // A unit read ahead (one element) leaves the element's response errors
    // of earlier requests: only what its own answer set there fails it.
    const int32_t unitErrorsBefore = step.unitAhead ? step.elements.front()->StatusFlags() & kResponseErrorMask : 0;
    for (const auto& el : step.elements) {
        const int32_t flags = el->StatusFlags();
        const int32_t now = (flags & ~kTransportMask) | status;
        const bool reasonChanged = el->HeldBackReason() != heldBack;
        try {
            const DeviceAnswerScope answer(params);
            if (reasonChanged) el->HeldBackReason(heldBack);
            if (now != flags || reasonChanged) {
                el->StatusFlags(now);
                params.NotifyChange(el, "");
            }
            if (status == kTransportOk && model) model->ReadTransactionResponse(ctx, trans, step.write, el);
        } catch (...) {
            app::ErrorSink::Instance().RecordCurrentException("OnlineService-ReadTransactionResponse");
        }
        if (first && comm.TakeRepeatRequest()) {
            ++totals_.repeats;
            Send(transfer);
            return;
        }
        first = false;
    }

    const bool errorInfo = status == kTransportOk && !trans->ErrorInfo().IsEmpty();
    const uint32_t stepAddress = AddressKey(*step.elements.front());
    bool carriesUnit = step.unitAhead || step.elements.Record();
    for (const auto& el : step.elements) carriesUnit = carriesUnit || transfer->unitElements.count(el.get()) != 0;
    if (!step.write && carriesUnit) {
        transfer->unitsRead.insert(stepAddress);
        transfer->unitsUnknown.erase(stepAddress);
    } else if (step.write && transfer->unitAddresses.count(stepAddress)) {
        // A unit write the device took: it holds the unit written, which the
        // unit's copy now holds. Otherwise it holds what it held: read it again.
        bool taken = status == kTransportOk && !errorInfo;
        for (const auto& el : step.elements) taken = taken && (el->StatusFlags() & kResponseErrorMask) == 0;
        if (taken) {
            transfer->unitsRead.insert(stepAddress);
            transfer->unitsUnknown.erase(stepAddress);
        } else {
            transfer->unitsRead.erase(stepAddress);
        }
    }
    for (const auto& el : step.elements) {
        const int32_t errors = el->StatusFlags() & kResponseErrorMask;
        const bool ownErrors = errors != 0 && (!step.unitAhead || errors != unitErrorsBefore);
        const bool failed = status != kTransportOk || errorInfo || ownErrors;
        if (failed) transfer->ok = false;
        if (failed && !step.write && carriesUnit) transfer->unitsUnknown.insert(stepAddress);
        // The results are those of the requests made: a page that judges them
        // must not take a read-back for one of its own reads.
        if (step.readBack || step.unitAhead) continue;
        TransactionResult result;
        result.DataElement = el;
        result.IsWrite = step.write;
        result.Failed = failed;
        result.Answered = status == kTransportOk;
        if (status == kTransportNotBuilt) result.Held = transfer->stepHeld;
        if (!step.write && status == kTransportOk && (el->StatusFlags() & kResponseErrorMask) == kResponseNotTaken)
            result.Held = TransactionResult::HeldBack::NotInRowUnit;
        transfer->results.push_back(std::move(result));
    }

    // Read-backs the model asked for, after the writes, one per address.
    for (const auto& el : comm.TakeReadBackRequests()) {
        const Address address{el->Slot(), el->Index()};
        auto it = transfer->readBackStep.find(address);
        if (it == transfer->readBackStep.end()) {
            transfer->readBackStep[address] = transfer->steps.size();
            transfer->steps.emplace_back(StepElements(el), false, true);
            ++transfer->elementCount;
            continue;
        }
        auto& elements = transfer->steps[it->second].elements;
        if (elements.Record()) continue;
        if (elements.Contains(el)) continue;
        elements.push_back(el);
        ++transfer->elementCount;
    }
    Advance(transfer);
}

void OnlineService::Advance(const std::shared_ptr<Transfer>& transfer) {
    ++transfer->next;
    RunAfterGroupWrites();
    if (transfer->next >= transfer->steps.size() && !transfer->cancelled) ChooseRestOfUpload(*transfer, true);
    Progress(*transfer, transfer->next < transfer->steps.size() && !transfer->cancelled);
    RunStep(transfer);
}

void OnlineService::Progress(Transfer& transfer, bool show) {
    transfer.lastShow = show;
    if (transfer.kind != Kind::Upload && transfer.kind != Kind::Download) return;
    auto ctx = context_.lock();
    auto events = ctx ? ctx->DTMEvents() : nullptr;
    if (!events) return;
    const size_t total = transfer.steps.empty() ? 1 : transfer.steps.size();
    const size_t done = std::min(transfer.next, total);
    try {
        events->OnProgress(ctx->SystemTag(), TitleOf(transfer.kind), static_cast<int32_t>(done * 100 / total), show);
    } catch (...) {
        app::ErrorSink::Instance().RecordCurrentException("OnlineService-OnProgress");
    }
}

void OnlineService::Finish(const std::shared_ptr<Transfer>& transfer) {
    if (transfer->finished) return;
    transfer->finished = true;
    if (transfer->cancelled) transfer->ok = false;
    transfer->batch.reset();  // the data-set state is evaluated before the frame hears of the end
    if (transfer->lastShow) Progress(*transfer, false);
    totals_.elements += transfer->elementCount;
    auto ctx = context_.lock();
    if (ctx && ctx->CommService()) ctx->CommService()->RecordTransactionResults(transfer->id, transfer->results);
    for (auto& [step, judge] : transfer->followers) {
        app::EventLoop::Instance().Post([judge = std::move(judge), end = EndOf(ResultOf(*transfer, transfer->steps[step]))] {
            judge(end);
        });
    }
    transfer->followers.clear();
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (*it == transfer) {
            queue_.erase(it);
            break;
        }
    if (!transfer->dropped && ctx) {
        const std::string tag = ctx->SystemTag();
        const bool ok = transfer->ok;
        try {
            auto events = ctx->DTMEvents();
            if (transfer->kind == Kind::Upload && events) events->OnUploadFinished(tag, transfer->id, ok);
            if (transfer->kind == Kind::Download && events) events->OnDownloadFinished(tag, transfer->id, ok);
        } catch (...) {
            app::ErrorSink::Instance().RecordCurrentException("OnlineService-Finished");
        }
        if (auto cb = transfer->callback.lock()) {
            const std::string id = transfer->id;
            W<IPrivateProcess> weak = cb;
            app::EventLoop::Instance().Post([weak, id, ok] {
                if (auto target = weak.lock()) target->OnProcessFinished(id, Variant::Bool(ok));
            });
        }
    }
    W<OnlineService> self = ctx ? ctx->OnlineService() : nullptr;
    RunAfterGroupWrites();
    app::EventLoop::Instance().Post([self] {
        if (auto service = self.lock()) service->StartNext();
    });
}

bool OnlineService::GroupWritesUnderWay() const {
    return std::any_of(queue_.begin(), queue_.end(), [](const auto& transfer) {
        if (transfer->finished || !WritesBegun(*transfer)) return false;
        for (size_t i = transfer->next; i < transfer->steps.size(); ++i) {
            const Step& step = transfer->steps[i];
            if (step.write && (!step.sent || (i == transfer->next && transfer->inFlight))) return true;
        }
        return false;
    });
}

void OnlineService::RunAfterGroupWrites() {
    if (afterGroupWrites_.empty() || GroupWritesUnderWay()) return;
    for (auto& then : std::exchange(afterGroupWrites_, {})) app::EventLoop::Instance().Post(std::move(then));
}

void OnlineService::AfterGroupWrites(std::function<void()> then) {
    if (GroupWritesUnderWay())
        afterGroupWrites_.push_back(std::move(then));
    else
        then();
}

// ---- Cancelling and state ----

std::shared_ptr<OnlineService::Transfer> OnlineService::FindTransfer(const std::string& invokeId) const {
    for (const auto& transfer : queue_)
        if (SameInvokeId(transfer->id, invokeId)) return transfer;
    return nullptr;
}

bool OnlineService::Cancel(const std::string& invokeId) {
    auto transfer = FindTransfer(invokeId);
    if (!transfer) return false;
    transfer->cancelled = true;
    transfer->ok = false;
    // Writes that go on end the transfer themselves.
    if (!transfer->inFlight && !WritesBegun(*transfer)) {
        auto ctx = context_.lock();
        W<OnlineService> self = ctx ? ctx->OnlineService() : nullptr;
        app::EventLoop::Instance().Post([self, transfer] {
            if (auto service = self.lock()) service->Finish(transfer);
        });
    }
    return true;
}

void OnlineService::DropRequest(const std::string& invokeId) {
    auto transfer = FindTransfer(invokeId);
    if (!transfer) return;
    transfer->dropped = true;
    Cancel(invokeId);
}

int32_t OnlineService::OperationMode() const {
    if (queue_.empty() || !queue_.front()->started || queue_.front()->finished) return 0;
    const Kind kind = queue_.front()->kind;
    return kind == Kind::Upload || kind == Kind::MarkedUpload ? 1 : 0;
}

bool OnlineService::WriteWaits(const IPrivateDataElement& el, const std::string& invokeId) const {
    for (const auto& transfer : queue_) {
        if (transfer->kind != Kind::Group || (transfer->cancelled && !WritesBegun(*transfer))) continue;
        if (!invokeId.empty() && !SameInvokeId(transfer->id, invokeId)) continue;
        for (size_t i = transfer->next; i < transfer->steps.size(); ++i) {
            const Step& step = transfer->steps[i];
            if (step.write && !step.sent && Writes(step, el)) return true;
        }
    }
    return false;
}

bool OnlineService::FollowWrite(const IPrivateDataElement& el, const std::string& invokeId, WriteJudge judge) {
    const auto transfer = FindTransfer(invokeId);
    if (!transfer || transfer->kind != Kind::Group || transfer->finished) return false;
    for (size_t i = 0; i < transfer->steps.size(); ++i) {
        const Step& step = transfer->steps[i];
        if (!step.write || !Writes(step, el)) continue;
        if (const TransactionResult* result = ResultOf(*transfer, step)) {
            judge(EndOf(result));
            return true;
        }
        // A write that waits goes out only when the group's writes have begun.
        if (!step.sent && !WritesBegun(*transfer)) return false;
        transfer->followers.emplace_back(i, std::move(judge));
        return true;
    }
    return false;
}

bool OnlineService::ReadsUnitOnly() const {
    if (queue_.empty() || !queue_.front()->started || queue_.front()->finished) return false;
    const Transfer& transfer = *queue_.front();
    return transfer.next < transfer.steps.size() && transfer.steps[transfer.next].unitAhead;
}

int32_t OnlineService::State() const {
    if (queue_.empty() || !queue_.front()->started || queue_.front()->kind == Kind::Group) return 0;
    return OperationMode() == 1 ? 1 : 2;
}

int32_t OnlineService::OnlineState() const {
    if (queue_.empty() || !queue_.front()->started) return 0;
    switch (queue_.front()->kind) {
        case Kind::Upload:
        case Kind::MarkedUpload: return 0x1;
        case Kind::Download: return 0x2;
        case Kind::Command: return 0x4;
        case Kind::Group: return 0;
    }
    return 0;
}

}  // namespace platform::rt
