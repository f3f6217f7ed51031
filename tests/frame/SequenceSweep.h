#pragma once
// Sequences of what a commissioning engineer and the device do to a data set,
// run against the simulated device and judged by physics: offline edits and
// unit changes, a store and load, whole and partial uploads, each online
// window's cyclic reads, the parameter document into a new instance,
// downloads, and units, channels and the selector changed on the device.
//
// The oracle knows which unit element gives each value its unit and what the
// units mean (its own factors, from the SI definitions), nothing of the DTM's
// unit handling:
// - every value the DTM took from the device (and the user has not edited
//   since) shows, in the unit its row shows, the physical value the device
//   holds in the device's unit;
// - after a download every value written holds, in the device's unit, the
//   physical value the user saw.
//
// A sequence is a string of bytes (so that a fuzzer can make one): the first
// byte picks the model, then three bytes per step, the operation and two
// arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/SimulatedDevice.h"

namespace dtm::testing::sequence {

enum class Op : uint8_t {
    OfflineEdit,        // a value typed offline
    OfflineUnit,        // a unit chosen offline (its values converted)
    SaveAndLoad,        // the data set stored into a file and the instance loaded from it
    Upload,             // the whole data set read
    PartialUpload,      // a block or one parameter read
    WindowRead,         // an online window opened, one cycle read, closed
    DocumentInstance,   // the parameter document into a new instance, which then takes over
    Download,           // the whole data set written
    PartialDownload,    // a block or one parameter written
    DeviceUnit,         // a unit changed on the device (the device converts what it converts)
    DeviceChannel,      // an AI block's channel changed on the device
    DeviceSelector,     // the ident number selector changed on the device
    OfflineSelector,    // the ident number selector planned offline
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
// left out. A whole upload must read every value of the blocks the device's
// selector puts on the bus.
struct Switches {
    bool on[kOpCount];
    static Switches All();
};

Sequence FromBytes(const uint8_t* data, size_t size);
std::vector<uint8_t> ToBytes(const Sequence& sequence);
// A sequence of `steps` steps from the seed; the same seed, the same sequence.
Sequence Random(uint32_t seed, size_t steps);
// The model and each step in words.
std::string Describe(const Sequence& sequence);

// Runs the sequence on a new instance of its model connected to a new
// simulated device; "" when every check held, else each failure with the
// step it followed.
std::string Run(const Sequence& sequence, const Switches& switches);

}  // namespace dtm::testing::sequence
