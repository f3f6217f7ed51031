// Fuzz target: a sequence of what a user and the device do to a data set
// (SequenceSweep.h: the first byte the model, then three bytes a step), run
// with the operations whose faults are mended; any check that fails prints
// the sequence and aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SequenceSweep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dtm::testing::sequence;
    constexpr size_t kMostSteps = 12;  // a sequence runs in a few milliseconds per step
    if (size == 0 || size > 1 + 3 * kMostSteps) return 0;
    const Sequence sequence = FromBytes(data, size);
    const std::string failures = Run(sequence, Switches::All());
    if (failures.empty()) return 0;
    std::fprintf(stderr, "%s\nfailed:%s\n", Describe(sequence).c_str(), failures.c_str());
    std::abort();
}
