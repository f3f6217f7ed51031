#pragma once
// What the simulated device's log says of one step of a sequence: the
// transactions since the step began, in order, and what the device held
// before each of them. The sweep counts reads and writes from here, from the
// wire, never from what the DTM changed.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "frame/SimulatedDevice.h"

namespace dtm::testing::sequence {

class StepLog {
public:
    using Address = std::pair<uint8_t, uint8_t>;
    using Bytes = std::vector<uint8_t>;
    // The transactions of `device` since the log position `first`; `start`:
    // the bytes of every parameter of the device when the step began.
    StepLog(const frame::SimulatedDevice& device, size_t first, std::map<Address, Bytes> start);

    size_t Size() const { return entries_.size(); }
    const frame::SimulatedDevice::LogEntry& At(size_t position) const { return *entries_[position]; }
    static Address AddressOf(const frame::SimulatedDevice::LogEntry& entry) {
        return {entry.request.slot, entry.request.index};
    }

    // The positions of the answered (good) reads or writes of the address.
    std::vector<size_t> Answered(const Address& address, bool write) const;
    std::optional<size_t> LastAnswered(const Address& address, bool write) const;
    // Whether the address was read or written with a good answer at or before `position`.
    bool KnownAt(const Address& address, size_t position) const;
    // Whether a transaction on the address was refused (a DP-V1 error) or got no answer.
    bool Failed(const Address& address) const;
    // Whether a transaction on the address in that direction was refused by the device.
    bool Refused(const Address& address, bool write) const;
    // Whether any transaction of the step got no answer.
    bool AnyDropped() const;
    // The device's bytes of the address just before the transaction at
    // `position` (Size(): after the step's last): those of the step's start,
    // then each write the device took.
    Bytes BytesBefore(const Address& address, size_t position) const;
    // The bytes a read answered or a write carried.
    const Bytes& DataAt(size_t position) const;

private:
    std::vector<const frame::SimulatedDevice::LogEntry*> entries_;
    std::map<Address, Bytes> start_;
};

}  // namespace dtm::testing::sequence
