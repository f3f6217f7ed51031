#pragma once
// Sequences of what a commissioning engineer and the device do to a data set,
// run against the simulated device and judged by physics: offline edits and
// unit changes, parameter documents, a store and load, whole and partial
// uploads, each online window's cyclic reads, the DTM's own document into a
// new instance, downloads, and on the device units of every quantity its
// lists offer, channels, the selector, values ("no value" among them),
// refused and unanswered transactions and a warm start.
//
// The oracle (SequenceJudge.h) knows which unit element gives each value its
// unit (SequenceElements.h) and what the units mean (UnitMeanings.h, its own
// factors from the SI definitions), nothing of the DTM's unit handling. It
// compares with what the test put in (the units it planned or put on the
// device, the values it typed) and with what the user saw before each step,
// counts the reads and writes from the device's log, and judges each
// transfer's outcome.
//
// A sequence is a string of bytes (so that a fuzzer can make one): the first
// byte picks the model, then three bytes per step, the operation and two
// arguments, which pick the step's element, unit or path from the test's own
// tables (so that Describe names them without running the sequence).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/SimulatedDevice.h"

namespace dtm::testing::sequence {

enum class Op : uint8_t {
    OfflineEdit,        // a value typed offline
    OfflineUnit,        // a unit chosen offline (its values converted where the units convert)
    SaveAndLoad,        // the data set stored into a file and the instance loaded from it
    Upload,             // the whole data set read
    PartialUpload,      // a block, a record or one parameter read
    WindowRead,         // an online window opened, a few cycles read, closed
    DocumentInstance,   // the DTM's own parameter document into a new instance, which then takes over
    Download,           // the whole data set written
    PartialDownload,    // a block, a record or one parameter written
    DeviceUnit,         // a unit changed on the device (the device converts what it converts)
    DeviceChannel,      // an AI block's channel changed on the device
    DeviceSelector,     // the ident number selector changed on the device
    OfflineSelector,    // the ident number selector planned offline
    Document,           // a parameter document into the instance: a unit alone, with a value, "" or a value alone
    DeviceValue,        // a value changed on the device, to a number or to "no value"
    DeviceFault,        // the device refuses the next read or write of an element, or answers the next transaction not
    DeviceRestart,      // the device warm-started (it answers nothing for a while)
    Save,               // the data set stored into a file, the instance kept
    kCount
};
constexpr size_t kOpCount = static_cast<size_t>(Op::kCount);

struct Step {
    Op op;
    uint8_t a = 0, b = 0;
};

struct Sequence {
    frame::SimulatedDevice::Model model = frame::SimulatedDevice::Model::RXD218;
    std::vector<Step> steps;
};

// Which operations a run performs; a step of an operation switched off is
// left out.
struct Switches {
    bool on[kOpCount];
    static Switches All();
};

Sequence FromBytes(const uint8_t* data, size_t size);
std::vector<uint8_t> ToBytes(const Sequence& sequence);

// The mixes a seeded sequence draws its operations from, each weighing one
// kind of fault more: units changed on either side around reads and writes;
// parameter documents and the paths of the data set; refused and unanswered
// transactions; the data-set state around windows, stores and transfers.
enum class Mix { Units, Documents, Faults, States };
// A sequence of `steps` steps from the seed; the same seed, the same
// sequence. Most steps pick their element in one block, the sequence's own,
// so that reads, writes and unit changes meet.
Sequence Random(uint32_t seed, size_t steps, Mix mix);
// The model and each step in words, with the element, unit or path it picks.
std::string Describe(const Sequence& sequence);

// Runs the sequence on a new instance of its model connected to a new
// simulated device; "" when every check held, else each failure with the
// step it followed.
std::string Run(const Sequence& sequence, const Switches& switches);

}  // namespace dtm::testing::sequence
