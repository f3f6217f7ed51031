// Seeded random sequences of offline edits and unit changes, stores and
// loads, uploads, window reads, documents, downloads and changes on the
// device, for both models: whatever the order, a value the DTM took from the
// device means what the device holds, and a download leaves on the device
// what the user saw (SequenceSweep.h says how it is judged).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SequenceSweep.h"

namespace {

using namespace dtm::testing::sequence;
using dtm::frame::SimulatedDevice;

constexpr uint32_t kSequencesPerModel = 120;
constexpr size_t kSteps = 8;

class DataSetSequenceSweep : public ::testing::TestWithParam<SimulatedDevice::Model> {};

TEST_P(DataSetSequenceSweep, AValueReadMeansWhatTheDeviceHoldsAndADownloadWritesWhatTheUserSaw) {
    size_t failed = 0;
    for (uint32_t seed = 1; seed <= kSequencesPerModel && failed < 3; ++seed) {
        Sequence sequence = Random(seed, kSteps);
        sequence.model = GetParam();
        const std::string failures = dtm::testing::sequence::Run(sequence, Switches::All());
        if (failures.empty()) continue;
        ++failed;
        ADD_FAILURE() << "seed " << seed << ", " << Describe(sequence) << "\nfailed:" << failures;
    }
}

INSTANTIATE_TEST_SUITE_P(BothModels, DataSetSequenceSweep,
                         ::testing::Values(SimulatedDevice::Model::RXD214, SimulatedDevice::Model::RXD218),
                         [](const ::testing::TestParamInfo<SimulatedDevice::Model>& info) {
                             return std::string(info.param == SimulatedDevice::Model::RXD214 ? "RXD214" : "RXD218");
                         });

}  // namespace
