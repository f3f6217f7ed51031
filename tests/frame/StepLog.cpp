/*
 * Collects a step's part of the simulated device's transaction log and answers questions about it
 * by (slot, index). Entries are pointers into the device's log, not copies, so they are read only
 * while that log holds them. Positions are indices into the step's entries, where 0 is the step's
 * first transaction. BytesBefore replays good writes over the start snapshot.
 */
#include "StepLog.h"

namespace dtm::testing::sequence {

StepLog::StepLog(const frame::SimulatedDevice& device, size_t first, std::map<Address, Bytes> start)
    : start_(std::move(start)) {
    const auto& log = device.Log();
    // Starting at log.first() skips positions the log no longer holds.
    for (size_t i = std::max(first, log.first()); i < log.size(); ++i) entries_.push_back(&log[i]);
}

std::vector<size_t> StepLog::Answered(const Address& address, bool write) const {
    std::vector<size_t> positions;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->request.write == write && entries_[i]->answer.Ok() && AddressOf(*entries_[i]) == address)
            positions.push_back(i);
    return positions;
}

std::optional<size_t> StepLog::LastAnswered(const Address& address, bool write) const {
    const auto positions = Answered(address, write);
    if (positions.empty()) return std::nullopt;
    return positions.back();
}

bool StepLog::KnownAt(const Address& address, size_t position) const {
    // Counts the position itself, and a good read counts as much as a good write.
    for (size_t i = 0; i <= position && i < entries_.size(); ++i)
        if (entries_[i]->answer.Ok() && AddressOf(*entries_[i]) == address) return true;
    return false;
}

bool StepLog::Failed(const Address& address) const {
    for (const auto* entry : entries_)
        if (!entry->answer.Ok() && AddressOf(*entry) == address) return true;
    return false;
}

bool StepLog::Refused(const Address& address, bool write) const {
    for (const auto* entry : entries_)
        if (entry->answer.kind == frame::DeviceAnswer::Kind::Error && entry->request.write == write &&
            AddressOf(*entry) == address)
            return true;
    return false;
}

bool StepLog::AnyDropped() const {
    for (const auto* entry : entries_)
        if (entry->answer.kind == frame::DeviceAnswer::Kind::Dropped) return true;
    return false;
}

StepLog::Bytes StepLog::BytesBefore(const Address& address, size_t position) const {
    const auto it = start_.find(address);
    // An address absent from the snapshot starts as empty bytes.
    Bytes bytes = it == start_.end() ? Bytes{} : it->second;
    // Excludes position and ignores reads. From a start of {1} with a good write of {2} at 0,
    // BytesBefore(a, 0) is {1} and BytesBefore(a, 1) is {2}.
    for (size_t i = 0; i < position && i < entries_.size(); ++i)
        if (entries_[i]->request.write && entries_[i]->answer.Ok() && AddressOf(*entries_[i]) == address)
            bytes = entries_[i]->request.data;
    return bytes;
}

const StepLog::Bytes& StepLog::DataAt(size_t position) const {
    // Requires position < Size().
    const auto& entry = *entries_[position];
    return entry.request.write ? entry.request.data : entry.answer.data;
}

}  // namespace dtm::testing::sequence
