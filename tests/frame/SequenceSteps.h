#pragma once
// What each step of a sequence does, as its two argument bytes pick it from
// the test's own tables: the element, the unit code, the value typed, the
// part transferred, the window, the document's nodes, the device's fault.
// The same bytes always pick the same, whatever the data set holds.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "SequenceSweep.h"

namespace dtm::testing::sequence {

// The parameter documents a step gives the instance.
enum class DocumentKind {
    UnitAlone,      // a unit element alone: its values not given are converted as an offline change converts them
    UnitThenValue,  // the unit, then one of its values in that unit
    ValueThenUnit,  // the same, the value first
    ValueAlone,     // one value in a unit of its list (refused where it does not convert)
    EmptyUnit,      // a unit element given "" (refused)
};
enum class DeviceFaultKind { RefuseRead, RefuseWrite, NoAnswer };

struct Choice {
    std::string path;          // the element, the unit element or the part
    int64_t code = 0;          // a unit or channel code, the selector
    float number = 0;          // a value typed, put on the device or given in a document
    bool noValue = false;      // DeviceValue: the device has no value for it
    int32_t function = 0;      // WindowRead
    DocumentKind document = DocumentKind::UnitAlone;
    std::string value;         // Document: the value given
    bool unitText = true;      // Document: the value given with the text of its unit (not for the user unit)
    DeviceFaultKind fault = DeviceFaultKind::RefuseRead;
    uint8_t errorCode = 0;     // DeviceFault: the DP-V1 error of a refusal
};

Choice Resolve(const Step& step);
// The first step of the operation whose choice `wanted` accepts; none when
// no bytes pick such a choice.
std::optional<Step> StepOf(Op op, const std::function<bool(const Choice&)>& wanted);
// The step's operation and choice in words: "offline unit FUNC/3/AI/OUT_SCALE/Unit = 1001".
std::string Words(const Step& step);

}  // namespace dtm::testing::sequence
