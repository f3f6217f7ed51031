#include "SequenceSweep.h"

#include <algorithm>
#include <iterator>
#include <random>

#include "SequenceSteps.h"

namespace dtm::testing::sequence {

using Model = frame::SimulatedDevice::Model;

Switches Switches::All() {
    Switches s{};
    std::fill(std::begin(s.on), std::end(s.on), true);
    return s;
}

Sequence FromBytes(const uint8_t* data, size_t size) {
    Sequence sequence;
    if (size == 0) return sequence;
    sequence.model = (data[0] & 1) != 0 ? Model::RXD214 : Model::RXD218;
    for (size_t i = 1; i + 3 <= size; i += 3)
        sequence.steps.push_back({static_cast<Op>(data[i] % kOpCount), data[i + 1], data[i + 2]});
    return sequence;
}

std::vector<uint8_t> ToBytes(const Sequence& sequence) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(sequence.model == Model::RXD214 ? 1 : 0)};
    for (const Step& step : sequence.steps) bytes.insert(bytes.end(), {static_cast<uint8_t>(step.op), step.a, step.b});
    return bytes;
}

Sequence Random(uint32_t seed, size_t steps) {
    // Reads, partial transfers and units changed on either side drawn more
    // often than the rest: the orders that matter are reads and writes
    // around a unit changed on one side. A whole upload, the dearest step,
    // is drawn as often as a partial one.
    static const Op kDrawn[] = {
        Op::Upload,          Op::Upload,         Op::PartialUpload,  Op::PartialUpload,   Op::PartialUpload,
        Op::WindowRead,      Op::WindowRead,     Op::OfflineUnit,    Op::OfflineUnit,     Op::OfflineUnit,
        Op::OfflineEdit,     Op::Document,       Op::Document,       Op::SaveAndLoad,     Op::DocumentInstance,
        Op::Download,        Op::PartialDownload, Op::PartialDownload, Op::PartialDownload, Op::DeviceUnit,
        Op::DeviceUnit,      Op::DeviceUnit,     Op::DeviceChannel,  Op::DeviceSelector,  Op::OfflineSelector,
        Op::DeviceValue,     Op::DeviceValue,    Op::DeviceFault,    Op::DeviceFault,     Op::DeviceRestart,
    };
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes{static_cast<uint8_t>(random() & 1)};
    for (size_t i = 0; i < steps; ++i) {
        bytes.push_back(static_cast<uint8_t>(kDrawn[random() % std::size(kDrawn)]));
        bytes.push_back(static_cast<uint8_t>(random() >> 8));
        bytes.push_back(static_cast<uint8_t>(random() >> 8));
    }
    return FromBytes(bytes.data(), bytes.size());
}

std::string Describe(const Sequence& sequence) {
    std::string text = frame::SimulatedDevice::ModelName(sequence.model) + ":";
    for (size_t i = 0; i < sequence.steps.size(); ++i)
        text += "\n  " + std::to_string(i + 1) + ". " + Words(sequence.steps[i]);
    return text;
}

}  // namespace dtm::testing::sequence
