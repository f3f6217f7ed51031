#pragma once
// What the simulated device holds for an element, read as the DTM reads it:
// the element's bytes as a read would answer them now, and the value a fresh
// model instance decodes from them, in the unit the device holds it in (the
// unit elements read from the device first, as a transfer reads them ahead).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/SimulatedDevice.h"

namespace dtm::frame {

struct HeldValue {
    std::string element;          // the element's path, as the model names it
    std::vector<uint8_t> bytes;   // its own bytes (a record: the whole record)
    std::optional<std::string> value;  // decoded; none for a float without a value
    std::string unit;             // the unit the device holds the value in; "" for none
    bool record = false;          // a record header, which has no value of its own
};

// The element at `path` (ASCII case ignored), and for a record each of its
// fields after it; nothing, with the reason in `refusal`, when the path is no
// device parameter's element or the device has no parameter at its address.
std::optional<std::vector<HeldValue>> ReadHeldValue(SimulatedDevice& device, const std::string& path,
                                                    std::string* refusal = nullptr);

}  // namespace dtm::frame
