/*
 * Simulates a device whose parameters are byte strings in `memory_`, keyed by (slot, index), and
 * filled from the model's factory image. Transact settles each request in a fixed order: a drop
 * while off the bus, an address fault, a drop while restarting, a queued fault, and only then
 * Answer. Answer either refreshes and returns the stored bytes or checks a write and stores it.
 * Refresh works out live values (operating hours, measured variables) from the time since
 * switch-on, and AfterWrite lets the device react to what was written. Every transaction is logged
 * with its bus time.
 */
#include "frame/SimulatedDevice.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "frame/DeviceBytes.h"
#include "frame/DeviceFactoryImage.h"
#include "frame/DeviceProcess.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"
#include "pages/measurement/MeasuredVariables.h"
#include "platform/app/EventLoop.h"
#include "platform/com/Error.h"

namespace dtm::frame {

namespace {

// Paths looked up in the factory image only to find the addresses the device acts on; a path the
// image lacks yields {0, 0}.
const char* const kManufacturerIdPath = "PHYS/DEVICE_MAN_ID";
const char* const kDeviceIdPath = "PHYS/DEVICE_ID";
const char* const kWriteLockingPath = "PHYS/WRITE_LOCKING";
const char* const kOperationHourPath = "PHYS/MANU/OPERATION_HOUR/milliseconds";
const char* const kResetsPath = "TRANS/1/FlowCori/MANU/_resets";
const char* const kSystemStatePath = "TRANS/1/FlowCori/MANU/_system_state";
const char* const kConverterStatusPath = "TRANS/1/FlowCori/MANU/_converter_status";
const char* const kZeroPointPath = "TRANS/1/FlowCori/ZERO_POINT_ADJUST";
const char* const kFactoryResetPath = "PHYS/FACTORY_RESET";
const char* const kServicePasswordPath = "PHYS/MANU/SERVICE_PASSWORD";
const char* const kAccessRightsPath = "PHYS/MANU/ACCESS_RIGHTS";
const char* const kTotalPaths[] = {"FUNC/4/TOT/TOTAL/Value", "FUNC/8/TOT/TOTAL/Value"};
constexpr int64_t kMsPerDay = 86400000;
// The device's age when the frame switches it on: 412 days and 5 hours.
constexpr int64_t kOperatingMsAtSwitchOn = 412 * kMsPerDay + 5 * 3600000;

// Big-endian: {0x04, 0xE9} reads as 1257. Fewer than two bytes read as 0.
uint16_t Unsigned16At(const std::vector<uint8_t>& bytes) {
    return bytes.size() < 2 ? 0 : static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

const dtm::clsPROFIBUSProfil3Units& Units() {
    static const dtm::clsPROFIBUSProfil3Units units;
    return units;
}

// A value converted between two unit codes; unconverted when it overflows.
double Converted(double value, int32_t from, int32_t to) {
    // Only a ComError is caught; the value then comes back unconverted.
    try {
        return Units().CalculateUnitValue(value, from, to);
    } catch (const platform::com::ComError&) {
        return value;
    }
}

// A Single the device holds, converted as the number it stands for (the
// shortest decimal that reads back as it: 248.15, not 248.1499939) and
// rounded once, so that a value exact in both units stays exact.
float ConvertedSingle(float value, int32_t from, int32_t to) {
    std::array<char, 32> text{};
    // Without a precision, to_chars writes the shortest decimal that reads back as the same float.
    // If from_chars fails, `exact` keeps the float's own value.
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    double exact = value;
    std::from_chars(text.data(), end, exact);
    return static_cast<float>(Converted(exact, from, to));
}

// High byte first: 0x1234 gives {0x12, 0x34}.
std::vector<uint8_t> Unsigned16(uint16_t value) {
    return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
}

std::vector<uint8_t> VisibleString(const std::string& text, size_t length) {
    std::vector<uint8_t> bytes(text.begin(), text.end());  // the model names are ASCII
    // Pads with blanks up to `length`, and cuts a longer name down to it.
    bytes.resize(length, ' ');
    return bytes;
}

}  // namespace

// Every model other than RXD214 is named "RXD 218".
std::string SimulatedDevice::ModelName(Model model) { return model == Model::RXD214 ? "RXD 214" : "RXD 218"; }

SimulatedDevice::SimulatedDevice(Model model) : model_(model) {
    FactoryImage image = BuildFactoryImage(ModelName(model));
    for (auto& [address, parameter] : image.parameters)
        memory_[address] = Parameter{std::move(parameter.bytes), parameter.writable};

    // The identity is the device's own, whatever the model's initial values hold.
    const auto identity = [&](const char* path, std::vector<uint8_t> bytes) {
        auto it = image.addressOf.find(path);
        // A path the image does not hold leaves that identity as the image has it.
        if (it != image.addressOf.end()) memory_[it->second].bytes = std::move(bytes);
    };
    identity(kManufacturerIdPath, Unsigned16(kManufacturerId));
    identity(kDeviceIdPath, VisibleString(ModelName(model), kDeviceIdLength));
    // The paths serve to find the addresses the device acts on; it keeps the addresses only.
    const auto& paths = image.addressOf;
    writeLocking_ = AddressOf(paths, kWriteLockingPath);
    // The i-th live entry takes the value, units and limit addresses of the i-th measured
    // variable.
    for (size_t i = 0; i < live_.size(); ++i) {
        const auto& variable = kMeasuredVariables[i];
        live_[i] = {AddressOf(paths, variable.value), AddressOf(paths, variable.units),
                    AddressOf(paths, variable.loLimit), AddressOf(paths, variable.hiLimit)};
    }
    operationHour_ = AddressOf(paths, kOperationHourPath);
    resets_ = AddressOf(paths, kResetsPath);
    systemState_ = AddressOf(paths, kSystemStatePath);
    clearedByAcknowledge_ = {AddressOf(paths, "PHYS/DIAGNOSIS"), AddressOf(paths, "PHYS/DIAGNOSIS_EXTENSION"),
                             AddressOf(paths, kConverterStatusPath)};
    commands_ = {AddressOf(paths, kZeroPointPath),       AddressOf(paths, kFactoryResetPath),
                 AddressOf(paths, kServicePasswordPath), AddressOf(paths, kAccessRightsPath),
                 AddressOf(paths, kConverterStatusPath), AddressOf(paths, "PHYS/DIAGNOSIS"),
                 {}};
    for (const char* total : kTotalPaths)
        if (AddressOf(paths, total) != Address{0, 0}) commands_.totals.push_back(AddressOf(paths, total));
    // Taken after the identity was written, so these are the writable parameters' bytes as the
    // device starts.
    for (const auto& [address, parameter] : memory_)
        if (parameter.writable) factoryBytes_[address] = parameter.bytes;
    FindAIBlocks(paths);
    // Refresh measures operating hours and process samples from this moment.
    switchedOnMs_ = platform::app::EventLoop::Instance().Now();
}

SimulatedDevice::Address SimulatedDevice::AddressOf(const Paths& paths, const std::string& path) {
    const auto it = paths.find(path);
    return it == paths.end() ? Address{0, 0} : it->second;
}

float SimulatedDevice::StoredFloat(const Address& address) const {
    return FloatAt(Bytes(address.first, address.second), 0);
}

// The first handler that claims the address wins: commands, then operating hours, then AI output,
// then the measured variables.
void SimulatedDevice::Refresh(const Address& address, Parameter& parameter, bool read) {
    if (RefreshCommand(address, parameter, read)) return;
    const int64_t sinceSwitchOn = platform::app::EventLoop::Instance().Now() - switchedOnMs_;
    if (address == operationHour_ && operationHour_ != Address{0, 0}) {
        // At switch-on `operating` is 35614800000 ms. That is written as 18000000 ms into the day
        // (4 bytes at offset 0) and 412 days (2 bytes at offset 4).
        const int64_t operating = kOperatingMsAtSwitchOn + sinceSwitchOn;
        PutUnsigned(parameter.bytes, 0, static_cast<uint64_t>(operating % kMsPerDay), 4);
        PutUnsigned(parameter.bytes, 4, static_cast<uint64_t>(operating / kMsPerDay), 2);
        return;
    }
    if (RefreshAIOutput(address, parameter)) return;
    for (size_t i = 0; i < live_.size(); ++i) {
        if (address != live_[i].record) continue;
        const ProcessSample sample = SampleProcess(sinceSwitchOn);
        // The sample is converted from its process unit into the unit the device's units parameter
        // holds at the time of the read.
        const int32_t unit = Unsigned16At(Bytes(live_[i].units.first, live_[i].units.second));
        const auto value = static_cast<float>(Converted(sample.values[i], kProcessUnits[i], unit));
        PutFloat(parameter.bytes, 0, value);
        // Byte 4, when the record has one, is the status from the value, the stored limits and the
        // sample's status.
        if (parameter.bytes.size() > 4)
            parameter.bytes[4] = LimitStatus(value, StoredFloat(live_[i].lo), StoredFloat(live_[i].hi), sample.status);
        return;
    }
}

void SimulatedDevice::AfterWrite(const Address& address, const std::vector<uint8_t>& before) {
    // The AI hook runs for every write, before a command can end the handling.
    AfterAIWrite(address);
    if (RunCommand(address)) return;
    for (const LiveVariable& variable : live_) {
        if (address != variable.units) continue;
        const int32_t from = Unsigned16At(before);
        const int32_t to = Unsigned16At(Bytes(address.first, address.second));
        // A change of units converts both stored limits from the old unit to the new one, so they
        // keep the same physical limit. A limit the device lacks is skipped.
        for (const Address& limit : {variable.lo, variable.hi}) {
            auto it = memory_.find(limit);
            if (it == memory_.end()) continue;
            PutFloat(it->second.bytes, 0, ConvertedSingle(FloatAt(it->second.bytes, 0), from, to));
        }
    }
}

void SimulatedDevice::ScheduleBusy(int count) {
    // Each call appends `count` faults, none when `count` is 0 or less; Transact takes one per
    // transaction, and only when no earlier case applies.
    for (int i = 0; i < count; ++i) faults_.push_back({DeviceAnswer::Kind::Error, kResourceBusy});
}

void SimulatedDevice::ScheduleFailure(uint8_t errorCode1, int count) {
    for (int i = 0; i < count; ++i) faults_.push_back({DeviceAnswer::Kind::Error, errorCode1});
}

void SimulatedDevice::ScheduleDrop(int count) {
    for (int i = 0; i < count; ++i) faults_.push_back({DeviceAnswer::Kind::Dropped, 0});
}

DeviceAnswer SimulatedDevice::Transact(const DeviceRequest& request) {
    DeviceAnswer answer;
    uint8_t addressFault = 0;
    // The else-if chain means a dropped transaction neither counts down an address fault nor uses
    // up a queued fault.
    if (MissesTransaction()) {
        answer.kind = DeviceAnswer::Kind::Dropped;
    } else if (TakeAddressFault(request, addressFault)) {
        answer = Refusal(addressFault);
    } else if (Restarting()) {
        answer.kind = DeviceAnswer::Kind::Dropped;
    } else if (!faults_.empty()) {
        const Fault fault = faults_.front();
        faults_.pop_front();
        answer = fault.kind == DeviceAnswer::Kind::Dropped ? DeviceAnswer::Of(DeviceAnswer::Kind::Dropped)
                                                           : Refusal(fault.errorCode1);
    } else {
        answer = Answer(request);
    }
    // Bus time follows the bytes carried: the data written, or the data answered.
    const size_t dataBytes = request.write ? request.data.size() : answer.data.size();
    answer.busTimeUs = BusTimeUs(dataBytes);
    totalBusTimeUs_ += answer.busTimeUs;
    ++transactionCount_;
    // Every transaction is logged, a dropped or refused one too.
    log_.push_back({request, answer});
    return answer;
}

void SimulatedDevice::DropOffBus(int nth, int64_t forMs) {
    // An `nth` below 1 counts as 1, the next transaction. A negative `forMs` keeps the device off
    // the bus until BackOnBus.
    dropIn_ = std::max(nth, 1);
    dropForMs_ = forMs;
}

void SimulatedDevice::BackOnBus() {
    dropIn_ = 0;
    offBus_ = false;
}

bool SimulatedDevice::OffBus() const {
    return offBus_ && (offBusEndsMs_ < 0 || platform::app::EventLoop::Instance().Now() < offBusEndsMs_);
}

bool SimulatedDevice::MissesTransaction() {
    // After DropOffBus(3, 500), the third transaction starts 500 ms off the bus and is itself
    // dropped.
    if (dropIn_ > 0 && --dropIn_ == 0) {
        offBus_ = true;
        offBusEndsMs_ = dropForMs_ < 0 ? -1 : platform::app::EventLoop::Instance().Now() + dropForMs_;
    }
    // Once the time is up the flag is cleared and this transaction goes through.
    if (offBus_ && !OffBus()) offBus_ = false;
    return offBus_;
}

void SimulatedDevice::ScheduleAddressFailure(uint8_t slot, uint8_t index, bool write, uint8_t errorCode1, int nth) {
    // `remaining` counts the matching transactions still to go before the fault fires.
    addressFaults_.push_back({{write, slot, index, {}}, std::max(nth, 1), errorCode1});
}

bool SimulatedDevice::TakeAddressFault(const DeviceRequest& request, uint8_t& errorCode1) {
    bool failed = false;
    for (auto& fault : addressFaults_) {
        // The count goes down only for a matching request. With `nth` 2, the first match leaves 1
        // and passes, and the second reaches 0 and fails.
        if (fault.match.slot != request.slot || fault.match.index != request.index ||
            fault.match.write != request.write || --fault.remaining > 0)
            continue;
        // One failure per transaction; a second fault due now fails the next one.
        if (failed) fault.remaining = 1;
        else errorCode1 = fault.errorCode1;
        failed = true;
    }
    // Drops the faults that fired; one re-armed to 1 stays for the next match.
    std::erase_if(addressFaults_, [](const AddressFault& f) { return f.remaining <= 0; });
    return failed;
}

// Stores the coded value directly, without the writability and lock checks of Answer, but still
// runs AfterWrite.
bool SimulatedDevice::SetValue(const std::string& path, const std::string& value, std::string* refusal) {
    const auto coding = CodeElementValue(ModelName(model_), path, value, refusal);
    if (!coding) return false;
    auto it = memory_.find(coding->address);
    if (it == memory_.end()) {
        if (refusal) *refusal = "the device has no parameter at its address";
        return false;
    }
    const std::vector<uint8_t> before = it->second.bytes;
    coding->Apply(it->second.bytes);
    AfterWrite(coding->address, before);
    return true;
}

bool SimulatedDevice::SetBytes(uint8_t slot, uint8_t index, const std::vector<uint8_t>& bytes) {
    auto it = memory_.find({slot, index});
    // Only an existing parameter of the same length is replaced, and no AfterWrite follows.
    if (it == memory_.end() || it->second.bytes.size() != bytes.size()) return false;
    it->second.bytes = bytes;
    return true;
}

DeviceAnswer SimulatedDevice::Answer(const DeviceRequest& request) {
    const Address address{request.slot, request.index};
    auto it = memory_.find(address);
    // A slot that holds any parameter makes the refusal an invalid index; otherwise it is an
    // invalid slot.
    if (it == memory_.end()) return Refusal(SlotKnown(request.slot) ? kInvalidIndex : kInvalidSlot);
    Parameter& parameter = it->second;
    if (!request.write) {
        Refresh(address, parameter);
        return DeviceAnswer::Of(DeviceAnswer::Kind::Data, parameter.bytes);
    }

    uint8_t aiRefusal = 0;
    const AIWrite ai = CheckAIWrite(address, request.data, aiRefusal);
    // The checks run in order and the first failure is the answer: the AI check, writability
    // (non-AI only), length, lock, command.
    if (ai == AIWrite::Refuse) return Refusal(aiRefusal);
    if (ai == AIWrite::NotAI && !parameter.writable) return Refusal(kAccessDenied);
    if (request.data.size() != parameter.bytes.size()) return Refusal(kWriteLengthError);
    // The locking parameter itself passes a lock, so the lock can be lifted.
    if (address != writeLocking_ && IsWriteLocked()) return Refusal(kStateConflict);
    if (const uint8_t refusal = CommandRefusal(address, request.data)) return Refusal(refusal);
    // The old bytes are handed to AfterWrite, which needs the previous units to convert the
    // limits.
    const std::vector<uint8_t> before = std::move(parameter.bytes);
    parameter.bytes = request.data;
    AfterWrite(address, before);
    return DeviceAnswer::Of(DeviceAnswer::Kind::Data);
}

DeviceAnswer SimulatedDevice::Refusal(uint8_t errorCode1) {
    DeviceAnswer answer = DeviceAnswer::Of(DeviceAnswer::Kind::Error);
    answer.errorDecode = kErrorDecodeDpv1;
    answer.errorCode1 = errorCode1;
    return answer;
}

bool SimulatedDevice::SlotKnown(uint8_t slot) const {
    // The map is ordered by (slot, index), so the first entry at or after {slot, 0} shows whether
    // the slot has any parameter.
    auto it = memory_.lower_bound({slot, 0});
    return it != memory_.end() && it->first.first == slot;
}

std::vector<uint8_t> SimulatedDevice::Bytes(uint8_t slot, uint8_t index) const {
    auto it = memory_.find({slot, index});
    return it == memory_.end() ? std::vector<uint8_t>{} : it->second.bytes;
}

std::vector<uint8_t> SimulatedDevice::BytesAsRead(uint8_t slot, uint8_t index) {
    auto it = memory_.find({slot, index});
    if (it == memory_.end()) return {};
    Parameter copy = it->second;
    // The refresh runs on a copy as a non-read, and the stored parameter is left as it was.
    Refresh(it->first, copy, false);
    return copy.bytes;
}

bool SimulatedDevice::IsWritable(uint8_t slot, uint8_t index) const {
    auto it = memory_.find({slot, index});
    return it != memory_.end() && it->second.writable;
}

bool SimulatedDevice::IsWriteLocked() const {
    const std::vector<uint8_t> lock = Bytes(writeLocking_.first, writeLocking_.second);
    // Locked only when the parameter is two bytes that read, big-endian, as kWriteLocked; a
    // missing parameter means unlocked.
    return lock.size() == 2 && ((lock[0] << 8) | lock[1]) == kWriteLocked;
}

std::vector<std::pair<uint8_t, uint8_t>> SimulatedDevice::Addresses() const {
    std::vector<Address> addresses;
    addresses.reserve(memory_.size());
    // The addresses come in map order: by slot, then by index.
    for (const auto& entry : memory_) addresses.push_back(entry.first);
    return addresses;
}

}  // namespace dtm::frame
