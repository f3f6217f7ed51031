// Seeded random sequences of offline edits and unit changes, documents,
// stores and loads, uploads, window reads, downloads and what the device
// does (units of every quantity, channels, values, refusals, a warm start),
// for both models and each mix of operations: whatever the order, the data
// set keeps what the device reported and what the user planned, with its
// meaning (SequenceSweep.h and SequenceJudge.h say how it is judged). Then
// the sequences of the faults met in the field, each a case of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "SequenceSteps.h"
#include "SequenceSweep.h"

namespace {

using namespace dtm::testing::sequence;
using Model = dtm::frame::SimulatedDevice::Model;

// The sanitizer build checks the memory of each path rather than the
// oracle, at many times the cost: it runs the first sequences of each case.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Either check sets the flag: GCC defines __SANITIZE_ADDRESS__, while Clang answers through
// __has_feature; a compiler offering neither counts as unsanitized.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
// With two models and four mixes this makes 960 random sequences in a normal build and 200 under
// the address sanitizer.
constexpr uint32_t kSequencesPerCase = kSanitized ? 25 : 120;
constexpr size_t kSteps = 10;
// A case stops after this many failing seeds, so a fault that breaks most sequences reports three
// of them, not every one.
constexpr size_t kFailuresShown = 3;
// The models draw different sequences: the RXD 214's seeds start here.
constexpr uint32_t kRxd214FirstSeed = 500001;

// Any model other than RXD214 is named RXD218; the name only feeds the test names.
std::string ModelName(Model model) { return model == Model::RXD214 ? "RXD214" : "RXD218"; }

const char* MixName(Mix mix) {
    switch (mix) {
        case Mix::Units: return "Units";
        case Mix::Documents: return "Documents";
        case Mix::Faults: return "Faults";
        case Mix::States: return "States";
    }
    // Reached only by a value outside the four named in the switch.
    return "";
}

class DataSetSequenceSweep : public ::testing::TestWithParam<std::tuple<Model, Mix>> {};

TEST_P(DataSetSequenceSweep, TheDataSetKeepsWhatTheDeviceReportedAndTheUserPlanned) {
    const auto [model, mix] = GetParam();
    size_t failed = 0;
    const uint32_t first = model == Model::RXD214 ? kRxd214FirstSeed : 1;
    // The loop ends at the seed count or at the third failure, whichever comes first; RXD214 runs
    // seeds 500001 to 500120 and RXD218 seeds 1 to 120, so the two models never share a seed.
    for (uint32_t seed = first; seed < first + kSequencesPerCase && failed < kFailuresShown; ++seed) {
        Sequence sequence = Random(seed, kSteps, mix);
        // The model is set on the sequence after Random has drawn its steps.
        sequence.model = model;
        // An empty string means the judge found nothing; any other text lists the failures, which
        // are reported with the seed so the sequence can be drawn again.
        const std::string failures = dtm::testing::sequence::Run(sequence, Switches::All());
        if (failures.empty()) continue;
        ++failed;
        ADD_FAILURE() << "seed " << seed << ", " << Describe(sequence) << "\nfailed:" << failures;
    }
}

// Eight cases, one per model and mix, named mix first, such as "Units_RXD214".
INSTANTIATE_TEST_SUITE_P(BothModels, DataSetSequenceSweep,
                         ::testing::Combine(::testing::Values(Model::RXD214, Model::RXD218),
                                            ::testing::Values(Mix::Units, Mix::Documents, Mix::Faults, Mix::States)),
                         [](const ::testing::TestParamInfo<std::tuple<Model, Mix>>& info) {
                             return std::string(MixName(std::get<1>(info.param))) + "_" +
                                    ModelName(std::get<0>(info.param));
                         });

// ---- The sequences of the faults met in the field ----

// A step whose choice `wanted` accepts; a step that picks nothing (which
// fails the case) when no bytes pick it.
Step Picked(Op op, const std::function<bool(const Choice&)>& wanted) {
    const auto step = StepOf(op, wanted);
    EXPECT_TRUE(step.has_value()) << "no step of the kind picks the choice";
    // Falling back to an Op::kCount step lets the sequence still be built, so each missing step in
    // a known sequence gets its own failure instead of stopping at the first.
    return step.value_or(Step{Op::kCount, 0, 0});
}
// For operations that need no choice; both numbers are left at zero.
Step Do(Op op) { return {op, 0, 0}; }
// Matches on the path alone, whatever code, number or value the choice carries.
Step Part(Op op, const std::string& path) {
    return Picked(op, [&](const Choice& c) { return c.path == path; });
}
Step Set(Op op, const std::string& path, int64_t code) {
    return Picked(op, [&](const Choice& c) { return c.path == path && c.code == code; });
}
// The float comparison is exact, and a choice marked as having no value never matches; the numbers
// the known sequences give (60, 450, 3) are whole and exact in float.
Step Typed(Op op, const std::string& path, float number) {
    return Picked(op, [&](const Choice& c) { return c.path == path && !c.noValue && c.number == number; });
}
Step NoValue(const std::string& path) {
    return Picked(Op::DeviceValue, [&](const Choice& c) { return c.path == path && c.noValue; });
}
Step Window(int32_t function) {
    return Picked(Op::WindowRead, [&](const Choice& c) { return c.function == function; });
}
// For EmptyUnit the code is not compared, so any code given is ignored; an empty value accepts any
// value.
Step UnitDocument(DocumentKind kind, const std::string& unit, int64_t code, const std::string& value = "") {
    return Picked(Op::Document, [&](const Choice& c) {
        return c.document == kind && c.path == unit && (kind == DocumentKind::EmptyUnit || c.code == code) &&
               (value.empty() || c.value == value);
    });
}
// The fault kind, the path and the error code must all match.
Step Refused(DeviceFaultKind kind, const std::string& path, uint8_t errorCode) {
    return Picked(Op::DeviceFault,
                  [&](const Choice& c) { return c.fault == kind && c.path == path && c.errorCode == errorCode; });
}

struct KnownSequence {
    const char* name;
    // A function rather than a list, so the Picked lookups run when a test calls it; built at
    // static initialization, a failed lookup would run outside any test.
    std::function<std::vector<Step>()> steps;
};

// Block prefixes: a step either appends an element name or passes the prefix itself to a partial
// transfer, as Part(Op::PartialDownload, kTB) does.
const std::string kAI1 = "FUNC/1/AI/", kAI2 = "FUNC/2/AI/", kAI3 = "FUNC/3/AI/", kTOT4 = "FUNC/4/TOT/";
const std::string kTB = "TRANS/1/FlowCori/";

const KnownSequence kKnown[] = {
    {"PerCentReadIntoAMassFlow",
     [] {
         return std::vector<Step>{Set(Op::DeviceUnit, kAI1 + "OUT_SCALE/Unit", 1342), Typed(Op::DeviceValue, kAI1 + "HI_LIM", 60),
                                  Part(Op::PartialUpload, kAI1 + "HI_LIM"), Window(4), Do(Op::SaveAndLoad)};
     }},
    {"PerCentReadThenTheWholeDataSetWritten",
     [] {
         return std::vector<Step>{Set(Op::DeviceUnit, kAI1 + "OUT_SCALE/Unit", 1342), Part(Op::PartialUpload, kAI1 + "HI_LIM"),
                                  Window(4), Do(Op::Download)};
     }},
    {"MassFlowWrittenIntoAVolumeFlow",
     [] {
         // The device unit and the offline unit differ before the value is edited offline and
         // downloaded on its own.
         return std::vector<Step>{Set(Op::DeviceUnit, kAI1 + "OUT_SCALE/Unit", 1349), Set(Op::OfflineUnit, kAI1 + "OUT_SCALE/Unit", 1324),
                                  Typed(Op::OfflineEdit, kAI1 + "HI_LIM", 450), Part(Op::PartialDownload, kAI1 + "HI_LIM")};
     }},
    {"HysteresisInCelsiusAndFahrenheit",
     [] {
         // Two offline unit changes come before the edit, and the value then goes through a
         // partial download, a partial upload and a full download.
         return std::vector<Step>{Set(Op::OfflineUnit, kAI3 + "OUT_SCALE/Unit", 1001), Set(Op::OfflineUnit, kAI3 + "OUT_SCALE/Unit", 1002),
                                  Typed(Op::OfflineEdit, kAI3 + "ALARM_HYS", 3), Part(Op::PartialDownload, kAI3 + "ALARM_HYS"),
                                  Part(Op::PartialUpload, kAI3 + "ALARM_HYS"), Do(Op::Download)};
     }},
    {"DocumentsThatGiveAUnitAlone",
     [] {
         // The last document uses EmptyUnit, so its code of 0 is not compared.
         return std::vector<Step>{UnitDocument(DocumentKind::UnitAlone, kAI1 + "OUT_SCALE/Unit", 1324),
                                  UnitDocument(DocumentKind::UnitAlone, kTB + "MASS_FLOW_UNITS", 1324),
                                  UnitDocument(DocumentKind::UnitAlone, kTOT4 + "UNIT_TOT", 1092),
                                  UnitDocument(DocumentKind::EmptyUnit, kAI1 + "OUT_SCALE/Unit", 0)};
     }},
    {"DensityPlannedInGramsPerLitreAndDownloaded",
     [] {
         return std::vector<Step>{Do(Op::Upload), Set(Op::OfflineUnit, kTB + "DENSITY_UNITS", 1105), Part(Op::PartialDownload, kTB),
                                  Window(7)};
     }},
    {"OutputUnitChangedOnTheDevice",
     [] { return std::vector<Step>{Do(Op::Upload), Set(Op::DeviceUnit, kAI1 + "OUT_SCALE/Unit", 1323), Window(4)}; }},
    {"ScaleChangedOnTheDevice",
     [] { return std::vector<Step>{Do(Op::Upload), Typed(Op::DeviceValue, kAI1 + "OUT_SCALE/Up_Val", 3), Window(4)}; }},
    {"UnitDownloadedWithoutItsValues",
     [] {
         return std::vector<Step>{Do(Op::Upload), Set(Op::OfflineUnit, kAI2 + "OUT_SCALE/Unit", 1105),
                                  Part(Op::PartialDownload, kAI2 + "OUT_SCALE/")};
     }},
    {"ScaleDownloadedAfterAnOfflineUnit",
     [] {
         return std::vector<Step>{Do(Op::Upload), Set(Op::OfflineUnit, kAI1 + "OUT_SCALE/Unit", 1324),
                                  Part(Op::PartialDownload, kAI1 + "OUT_SCALE/"), Do(Op::Upload)};
     }},
    {"CopyOfAChannelTheDeviceChanged",
     [] {
         return std::vector<Step>{Set(Op::DeviceChannel, kAI1 + "CHANNEL", 313), Set(Op::DeviceChannel, kAI2 + "CHANNEL", 277),
                                  Part(Op::PartialUpload, "FUNC/7/AI/PV_SCALE/"), Window(71)};
     }},
    {"WatchingTheOutputsAfterASave",
     [] { return std::vector<Step>{Window(71), Do(Op::Save), Window(71), Do(Op::SaveAndLoad), Window(71), Window(4)}; }},
    {"PlanStoredLoadedAndDownloaded",
     [] {
         return std::vector<Step>{Set(Op::OfflineUnit, kAI1 + "OUT_SCALE/Unit", 1324), Do(Op::SaveAndLoad), Do(Op::Download)};
     }},
    {"NoValueUploadedAndDownloaded",
     [] { return std::vector<Step>{NoValue(kAI1 + "HI_LIM"), Do(Op::Upload), Do(Op::Download)}; }},
    {"RefusedUnitWrites",
     [] {
         // Both refusals are set up before the download, which writes the units changed offline.
         return std::vector<Step>{Set(Op::OfflineUnit, kTOT4 + "UNIT_TOT", 1092),
                                  Refused(DeviceFaultKind::RefuseWrite, kTOT4 + "UNIT_TOT", 0xB5),
                                  Set(Op::OfflineUnit, kAI1 + "OUT_SCALE/Unit", 1323),
                                  Refused(DeviceFaultKind::RefuseWrite, kAI1 + "HI_LIM", 0xB5), Do(Op::Download)};
     }},
    {"DocumentOfADeviceWithForeignCodes",
     [] {
         return std::vector<Step>{Set(Op::DeviceUnit, kTB + "MASS_FLOW_UNITS", 65535), Set(Op::DeviceUnit, kTB + "DENSITY_UNITS", 1115),
                                  Set(Op::DeviceChannel, kAI1 + "CHANNEL", 65535), Do(Op::Upload), Do(Op::DocumentInstance)};
     }},
    {"UploadAfterAWarmStart",
     [] {
         // The selector is changed offline before the restart, and two uploads follow it.
         return std::vector<Step>{Set(Op::OfflineSelector, "PHYS/IDENT_NUMBER_SELECTOR", 0), Do(Op::DeviceRestart),
                                  Do(Op::Upload), Do(Op::Upload)};
     }},
    {"UnitReadRefusedAheadOfItsValues",
     [] {
         // A read refusal is set up ahead of each upload.
         return std::vector<Step>{Refused(DeviceFaultKind::RefuseRead, kTB + "MASS_FLOW_UNITS", 0xA2), Do(Op::Upload),
                                  Refused(DeviceFaultKind::RefuseRead, kAI1 + "CHANNEL", 0xB5), Part(Op::PartialUpload, kAI1)};
     }},
};

class KnownSequences : public ::testing::TestWithParam<std::tuple<Model, size_t>> {};

TEST_P(KnownSequences, KeepWhatTheDeviceReportedAndTheUserPlanned) {
    const auto [model, index] = GetParam();
    // steps() runs here, inside the test, so a lookup that finds no choice fails this case.
    Sequence sequence{model, kKnown[index].steps()};
    const std::string failures = dtm::testing::sequence::Run(sequence, Switches::All());
    // Describe prints the sequence, so a failure shows the steps that led to it.
    EXPECT_EQ(failures, "") << Describe(sequence);
}

// 18 known sequences on two models give 36 cases; std::size extends the range when an entry is
// added to kKnown.
INSTANTIATE_TEST_SUITE_P(BothModels, KnownSequences,
                         ::testing::Combine(::testing::Values(Model::RXD214, Model::RXD218),
                                            ::testing::Range<size_t>(0, std::size(kKnown))),
                         [](const ::testing::TestParamInfo<std::tuple<Model, size_t>>& info) {
                             // The sequence's name then the model, such as
                             // "RefusedUnitWrites_RXD218".
                             return std::string(kKnown[std::get<1>(info.param)].name) + "_" +
                                    ModelName(std::get<0>(info.param));
                         });

}  // namespace
