// Seeded random sequences of offline edits and unit changes, stores and
// loads, uploads, window reads, documents, downloads and changes on the
// device, for both models: whatever the order, a value the DTM took from the
// device means what the device holds, and a download leaves on the device
// what the user saw (SequenceSweep.h says how it is judged and which
// operations are held back).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SequenceSweep.h"

namespace {

using namespace dtm::testing::sequence;

constexpr uint32_t kSequences = 240;
constexpr size_t kSteps = 8;

TEST(DataSetSequenceSweep, AValueReadMeansWhatTheDeviceHoldsAndADownloadWritesWhatTheUserSaw) {
    size_t failed = 0;
    for (uint32_t seed = 1; seed <= kSequences && failed < 3; ++seed) {
        const Sequence sequence = Random(seed, kSteps);
        const std::string failures = dtm::testing::sequence::Run(sequence, Switches::Mended());
        if (failures.empty()) continue;
        ++failed;
        ADD_FAILURE() << "seed " << seed << ", " << Describe(sequence) << "\nfailed:" << failures;
    }
}

}  // namespace
