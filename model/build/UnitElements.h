#pragma once
// The unit elements of a value: the elements whose values say in which unit
// the value's number is, as the blocks' change handlers convert it.
#include <memory>
#include <vector>

namespace platform::rt {
class Parameters;
}

namespace dtm {

class clsDataElement;

// The unit elements of the element's value, in the order they have to be
// known: a value of an AI block's output unit has "OUT_SCALE/Unit", a
// totaliser's value "UNIT_TOT", a transducer's measured value and its limits
// the block's unit parameter, an AI block's scale and simulated value its
// "CHANNEL" and then the transducer's unit parameter of that channel. Any
// other element has none.
std::vector<std::shared_ptr<clsDataElement>> UnitElementsOf(const clsDataElement& element,
                                                            const platform::rt::Parameters& parameters);

// The unit element whose device value is the unit of the element's number on
// the device, and the one whose value is the unit its row shows: the same
// element for a value with a unit element of its own; for an AI block's
// scale and simulated value the transducer's unit parameters of the channel
// the device reported and of the channel the data set holds, which measure
// different quantities when they differ. Null where there is none.
struct UnitSides {
    std::shared_ptr<clsDataElement> device, shown;
};
UnitSides UnitSidesOf(const clsDataElement& element, const platform::rt::Parameters& parameters);

}  // namespace dtm
