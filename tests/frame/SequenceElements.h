#pragma once
// The test's own table of the data set's values with a unit, their unit
// elements and the AI blocks' channels: which element gives each value its
// unit, on the device and in the data set. Nothing here asks the DTM which
// unit a value has.
#include <cstdint>
#include <string>
#include <vector>

#include "UnitMeanings.h"

namespace dtm::testing::sequence {

std::string AI(int n);   // "FUNC/n/AI/"
std::string TOT(int n);  // "FUNC/n/TOT/"
inline constexpr const char* kTransducer = "TRANS/1/FlowCori/";
inline constexpr int kAIBlocks[] = {1, 2, 3, 5, 6, 7};
inline constexpr int kTotalisers[] = {4, 8};

// A unit element, the families of codes its list offers (the one it holds
// at first ahead), and whether the user plans it (its row may be changed;
// the others are the device's alone).
struct UnitElement {
    std::string path;
    std::vector<units::Family> families;
    bool planned;
};
const std::vector<UnitElement>& UnitElements();
const UnitElement* UnitElementAt(const std::string& path);

// A value with a unit: its own unit element, or (aiBlock) the unit element of
// the transducer's measured value that its AI block's channel names.
// `difference`: a hysteresis. `live`: the device's measured value or output,
// which changes as the device runs and is read-only.
struct Value {
    std::string path;
    std::string unit;
    int aiBlock = 0;
    bool difference = false;
    bool live = false;
};
const std::vector<Value>& Values();
// The unit a value's row carries for `code` of its unit element: an AI
// block's output unit 1995 shows the block's own unit text, and its values
// carry the block's constant unit 950 + n, which is that unit.
int64_t CarriedUnit(int64_t code, const Value& v);
// The values the user plans: those of the function blocks that are not live
// (the transducer's limits are the device's alone), in a fixed order.
const std::vector<const Value*>& PlannedValues();

// The channel codes of the AI blocks, each with the transducer's unit
// element of its measured value.
struct Channel {
    int code;
    const char* unit;  // after kTransducer
};
const std::vector<Channel>& Channels();
// The transducer's unit element of a channel; "" for a code that is none.
std::string ChannelUnit(int64_t channel);

// The parts a partial upload or download may take, and the functions whose
// online windows read cyclically.
const std::vector<std::string>& PartialPaths();
inline constexpr int32_t kWindows[] = {2, 4, 5, 7, 10, 71};
// Whether `element` lies under a transfer's `path` ("" is every element).
bool Under(const std::string& element, const std::string& path);

// The elements a whole upload does not read: the device directory and three
// parameters of the Physical Block that no upload reads.
bool NotUploaded(const std::string& element);

}  // namespace dtm::testing::sequence
