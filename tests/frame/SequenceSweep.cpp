/*
 * Converts sequences to and from their byte form and draws seeded ones. FromBytes is the one
 * decoder: Random builds bytes and hands them to it, so a drawn sequence and a fuzzer's bytes are
 * read the same way. ToBytes writes what FromBytes reads back. Random draws operations from a
 * weighted list per mix and, for most steps, redraws the first argument until Resolve's choice
 * falls in one block chosen per sequence. Describe puts each step into words through Words.
 */
#include "SequenceSweep.h"

#include <algorithm>
#include <iterator>
#include <random>

#include "SequenceElements.h"
#include "SequenceSteps.h"

namespace dtm::testing::sequence {

using Model = frame::SimulatedDevice::Model;

Switches Switches::All() {
    // The braces value-initialise the array to all false before the fill sets every operation on.
    Switches s{};
    std::fill(std::begin(s.on), std::end(s.on), true);
    return s;
}

// An empty input gives the default model and no steps. The first byte's lowest bit picks the
// model. Each following full group of three bytes is a step, its operation taken modulo kOpCount
// so that any byte names an operation. Bytes short of a full group are dropped: eight bytes give
// two steps and leave the eighth unused.
Sequence FromBytes(const uint8_t* data, size_t size) {
    Sequence sequence;
    if (size == 0) return sequence;
    sequence.model = (data[0] & 1) != 0 ? Model::RXD214 : Model::RXD218;
    for (size_t i = 1; i + 3 <= size; i += 3)
        sequence.steps.push_back({static_cast<Op>(data[i] % kOpCount), data[i + 1], data[i + 2]});
    return sequence;
}

// Model byte 1 for RXD214, else 0, then op, a and b per step. A sequence that came from FromBytes
// has every op below kOpCount, so it comes back unchanged.
std::vector<uint8_t> ToBytes(const Sequence& sequence) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(sequence.model == Model::RXD214 ? 1 : 0)};
    for (const Step& step : sequence.steps) bytes.insert(bytes.end(), {static_cast<uint8_t>(step.op), step.a, step.b});
    return bytes;
}

namespace {

// The operations of each mix, an operation as often as it stands there.
const std::vector<Op>& Drawn(Mix mix) {
    // Weights come from repetition. kUnits holds 26 entries, four of them OfflineUnit, so a Units
    // step is an offline unit change with chance 4/26.
    static const std::vector<Op> kUnits = {
        Op::Upload,          Op::Upload,          Op::PartialUpload, Op::PartialUpload,   Op::PartialUpload,
        Op::WindowRead,      Op::WindowRead,      Op::OfflineUnit,   Op::OfflineUnit,     Op::OfflineUnit,
        Op::OfflineUnit,     Op::OfflineEdit,     Op::Download,      Op::Download,        Op::PartialDownload,
        Op::PartialDownload, Op::PartialDownload, Op::PartialDownload, Op::DeviceUnit,    Op::DeviceUnit,
        Op::DeviceUnit,      Op::DeviceUnit,      Op::DeviceChannel, Op::DeviceChannel,   Op::DeviceValue,
        Op::SaveAndLoad,
    };
    static const std::vector<Op> kDocuments = {
        Op::Document,    Op::Document,       Op::Document,        Op::Document,    Op::Document,
        Op::DocumentInstance, Op::DocumentInstance, Op::SaveAndLoad, Op::Upload,   Op::Upload,
        Op::OfflineUnit, Op::OfflineUnit,    Op::DeviceUnit,      Op::DeviceUnit,  Op::DeviceChannel,
        Op::PartialDownload, Op::PartialDownload, Op::Download,   Op::OfflineEdit, Op::OfflineSelector,
        Op::DeviceSelector, Op::PartialUpload,
    };
    static const std::vector<Op> kFaults = {
        Op::DeviceFault,   Op::DeviceFault,    Op::DeviceFault,    Op::DeviceFault,     Op::DeviceRestart,
        Op::DeviceRestart, Op::Upload,         Op::Upload,         Op::PartialUpload,   Op::PartialUpload,
        Op::Download,      Op::Download,       Op::PartialDownload, Op::PartialDownload, Op::PartialDownload,
        Op::WindowRead,    Op::WindowRead,     Op::OfflineUnit,    Op::OfflineUnit,     Op::DeviceUnit,
        Op::DeviceUnit,    Op::DeviceSelector, Op::OfflineSelector,
    };
    static const std::vector<Op> kStates = {
        Op::WindowRead,  Op::WindowRead,  Op::WindowRead,    Op::WindowRead,  Op::SaveAndLoad,     Op::Save,
        Op::Upload,      Op::Upload,      Op::Upload,        Op::Download,    Op::Download,        Op::Download,
        Op::DeviceValue, Op::DeviceValue, Op::DeviceValue,   Op::OfflineEdit, Op::PartialUpload,   Op::PartialDownload,
        Op::DocumentInstance, Op::OfflineUnit, Op::DeviceUnit,
    };
    switch (mix) {
        case Mix::Units: return kUnits;
        case Mix::Documents: return kDocuments;
        case Mix::Faults: return kFaults;
        // States, and any value outside the four enumerators, ends in kStates.
        case Mix::States: break;
    }
    return kStates;
}

// The blocks a sequence may take as its own: each AI and totaliser block and the transducer.
std::vector<std::string> Blocks() {
    // The order is AI blocks, totalisers, then the transducer. Random indexes this list, so a new
    // order changes which block a given seed makes its own.
    std::vector<std::string> blocks;
    for (const int n : kAIBlocks) blocks.push_back(AI(n));
    for (const int n : kTotalisers) blocks.push_back(TOT(n));
    blocks.push_back(kTransducer);
    return blocks;
}

// Whether the step picks an element of the block: the element, unit, part
// or (a document) value it names; a step that names none picks every block's.
bool Picks(const Step& step, const std::string& block) {
    // Resolve maps the bytes to names from fixed tables, so this needs no device or instance.
    const Choice c = Resolve(step);
    if (c.path.empty()) return true;
    // A document step that gives a value is matched on that value rather than on its unit path.
    if (step.op == Op::Document && !c.value.empty()) return c.value.starts_with(block);
    return c.path.starts_with(block);
}

}  // namespace

Sequence Random(uint32_t seed, size_t steps, Mix mix) {
    std::mt19937 random(seed);
    const auto& drawn = Drawn(mix);
    const auto blocks = Blocks();
    // Drawn before any step, so the seed fixes the block as well as the steps.
    const std::string& own = blocks[random() % blocks.size()];
    // FromBytes reads an odd byte here as RXD214.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(random() & 1)};
    for (size_t i = 0; i < steps; ++i) {
        // The arguments take bits 8 to 15 of each draw. The three draws sit in a braced
        // initialiser, which the language evaluates left to right, so they keep the seed's order.
        Step step{drawn[random() % drawn.size()], static_cast<uint8_t>(random() >> 8), static_cast<uint8_t>(random() >> 8)};
        // Three steps in four pick an element of the sequence's block.
        if (random() % 4 != 0)
            for (int attempt = 0; attempt < 64 && !Picks(step, own); ++attempt)
                step.a = static_cast<uint8_t>(random() >> 8);
        bytes.insert(bytes.end(), {static_cast<uint8_t>(step.op), step.a, step.b});
    }
    // Passing through FromBytes applies the same modulo and model reading as a fuzzer's input.
    return FromBytes(bytes.data(), bytes.size());
}

std::string Describe(const Sequence& sequence) {
    std::string text = frame::SimulatedDevice::ModelName(sequence.model) + ":";
    for (size_t i = 0; i < sequence.steps.size(); ++i)
        text += "\n  " + std::to_string(i + 1) + ". " + Words(sequence.steps[i]);
    return text;
}

}  // namespace dtm::testing::sequence
