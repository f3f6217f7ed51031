#pragma once
// The oracle of the sequence sweep: after each step it compares what the DTM
// holds with what the test put in and with what the user saw before the
// step, never with the DTM's own unit label or read-back.
//
// - Units: a unit element or channel of the data set holds what it held,
//   the code the test planned (offline or in a document), or what the device
//   answered to a read in the step (which it must take where the transfer
//   selected it); each value's row is labelled with the unit its unit
//   element holds.
// - Rows: a step changes only what it may. A unit changed offline, in a
//   document or by a read converts the values it does not give where the
//   two units measure one quantity (a hysteresis by the factor alone) and
//   keeps their numbers where they do not; a value read shows the device's
//   number in the device's unit (as the log's answer has it) or stays as it
//   was, and one the transfer selected that does not is named with a reason.
// - Device copies: a value read with its unit gives its copy exactly what
//   the device answered, in the unit the device held then; a copy is never
//   converted, and is emptied where the DTM learned (by a read or its own
//   write) that the device's unit changed since.
// - Transfers (SequenceJudgeTransfers.cpp): each element the DTM reports read
//   or written was read or written on the wire; each it names as not
//   transferred has a cause the test put in, a refusal named as one; an
//   upload reads or names every element it selected; `ok` says whether any
//   failed; a download leaves on the device what the user saw, writes a
//   unit before its values, and never writes a value across quantities.
// - State: online after a whole upload or download that succeeded; a window
//   that changed no setting leaves it as it was, but where it learned that
//   the device holds otherwise (changed) or what the data set holds (online).
// - A store, a load, the DTM's own document into a new instance and what the
//   device does change nothing the DTM holds.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SequenceElements.h"
#include "SequenceSteps.h"
#include "StepLog.h"
#include "frame/FrameSession.h"
#include "platform/com/Variant.h"
#include "platform/rt/TransactionResult.h"

namespace platform::rt {
class Parameters;
}

namespace dtm {
class clsDataElement;
}

namespace dtm::testing::sequence {

using Address = StepLog::Address;

// What the DTM held of one element.
struct Held {
    platform::Variant value, device;
    int32_t unit = 0, deviceUnit = 0;
    int32_t flags = 0;
    std::string error;  // the device's error on its row
};
// The DTM's elements by path, the device's parameters and the data-set state at one moment.
struct Snapshot {
    std::map<std::string, Held> elements;
    std::map<Address, std::vector<uint8_t>> device;
    int64_t state = -1;
};

// What a step did, as the test knows it.
struct StepFacts {
    Step step{};
    Choice choice;
    bool transfer = false;  // an upload or a download the frame requested
    bool upload = false;
    std::string part;       // the transfer's path; "" every element
    frame::TransferOutcome outcome;
    std::vector<platform::rt::TransactionResult> results;
    std::map<std::string, std::string> notTransferred;  // element → why, as the frame says it
    bool offline = false;        // the DTM could not be brought online for the step
    bool documentTaken = false;  // Document: SetParameters' answer
    bool replaced = false;       // the instance was replaced by a load
};

class Judge {
public:
    // The failures of the step, each on a line of its own; "" when every check held.
    std::string Judged(const StepFacts& facts, const Snapshot& before, const Snapshot& after, const StepLog& wire,
                       const platform::rt::Parameters& parameters);

private:
    struct Step {
        const StepFacts& facts;
        const Snapshot& before;
        const Snapshot& after;
        const StepLog& wire;
        const platform::rt::Parameters& parameters;
    };
    // The unit the device held a value in at a point of the step: its code
    // (-1 when the test does not know it: a channel that names no measured
    // value), the channel it came through (channel values) and the addresses
    // the DTM must have read to know it.
    struct DeviceUnit {
        int64_t unit = -1;     // the device's code
        int64_t carried = -1;  // the unit a row carries for it (RowUnits)
        int64_t channel = 0;
        std::vector<Address> chain;
    };

    void Fail(const std::string& what);
    std::shared_ptr<clsDataElement> Find(const Step& s, const std::string& path) const;
    Address AddressOf(const Step& s, const std::string& path) const;
    platform::Variant Decode(const Step& s, const std::string& path, const std::vector<uint8_t>& bytes) const;
    static int64_t CodeOf(const platform::Variant& value);
    bool IsRead(const Step& s) const;
    // Whether the transfer names the element's parameter (its record's
    // header, or the element) as not transferred.
    bool Named(const Step& s, const std::string& path) const;
    bool Selects(const Step& s, const std::string& path) const;

    // ---- Units and rows (SequenceJudge.cpp) ----
    int64_t DataSetUnit(const Value& v, const Snapshot& snapshot) const;
    // The unit of a value's row before and after the step: its unit
    // element's; `own` for a value of a block that the data set's selector
    // takes off the bus, or took off since its unit was last its unit
    // element's: the data set holds such a value in the unit it had (its
    // unit element's changes leave it alone), so its row's unit is its own.
    struct RowUnits {
        int64_t before = -1, after = -1;
        bool own = false;
    };
    RowUnits UnitsOfRow(const Step& s, const Value& v) const;
    DeviceUnit DeviceUnitAt(const Step& s, const Value& v, size_t position) const;
    // The device's unit of the value as its parameters say at the end of the step.
    DeviceUnit DeviceUnitNow(const Step& s, const Value& v) const;
    bool Learned(const Step& s, const DeviceUnit& unit, size_t position) const;
    void JudgeUnits(const Step& s);
    void JudgeRows(const Step& s);
    void JudgeRowOfRead(const Step& s, const Value& v);
    void JudgeDocumentRow(const Step& s, const Value& v);
    void JudgeCopies(const Step& s);
    void JudgeOthers(const Step& s);

    // ---- Transfers and state (SequenceJudgeTransfers.cpp) ----
    void JudgeOutcome(const Step& s);
    bool KnownCause(const Step& s, const platform::rt::TransactionResult& result) const;
    void JudgeCompleteness(const Step& s);
    void JudgeDownload(const Step& s);
    void JudgeState(const Step& s);

    std::string failures_;
    // The values that hold a unit of their own (RowUnits::own).
    std::set<std::string> ownUnit_;
    // The channel each value's device copy was read through (channel values).
    std::map<std::string, int64_t> copyChannel_;
};

// Whether two values are the same: numbers by their bits as a Double holds
// them (a Single that a Double replaced keeps its number or is not the
// same), other values of one type and equal.
bool SameValue(const platform::Variant& a, const platform::Variant& b);
// A value's number in a unit, as the physics judges it.
units::Amount AmountOf(const platform::Variant& value, int64_t unit, bool difference);

}  // namespace dtm::testing::sequence
