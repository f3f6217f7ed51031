#pragma once
// Conversion of a value element's three value copies into the unit that a
// unit element holds, as the blocks' change handlers need it.
#include <span>

#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"

namespace dtm {

// For the device, transient and persistent pairs in turn: when the unit
// element's value differs from the target's unit code, the target's value is
// converted into that unit and the unit code taken over. The value keeps its
// element's type (a Single, or a Double for an element of Doubles). Values
// that are empty, not numeric or NaN, values at or beyond the profile's
// start value ±3.402823E+38 ("no limit", in any unit; the infinities too),
// values whose unit on either side is Unknown, every value while the model
// takes over a whole data set, and, in a device answer, the values that the
// device reported in the same transfer keep their number; the unit code
// follows all the same. A value the device did not report is converted, so
// that it keeps its meaning.
// A converted value that the element cannot hold raises 6 and leaves all
// three pairs as they were; in a device answer, which is taken whole, such a
// value keeps its number instead, and the element gets the status flag &H8
// (its value must be entered or read again).
void ConvertUnitValues(clsDataModel& model, clsDataElement& target, const clsDataElement& unitElement);

// A value of the element, a number in unit `from`, expressed in unit `to`
// with its meaning kept, in the element's type. It keeps its number when it
// is no number or NaN, means "no limit", or the units do not convert into
// each other (an Unknown one, another kind, a code the table lacks); Null
// when the element's type cannot hold the converted number.
platform::Variant ExpressedIn(const clsDataModel& model, const clsDataElement& element, const platform::Variant& value,
                              int32_t from, int32_t to);

// A unit change converts all of its targets or none. Raises the error that
// ConvertUnitValues would raise for the first target that cannot hold its
// values in the unit element's units (only a user's change can raise); when values are converted (not taken
// as they are), it first puts the unit element's values back to that
// target's units and tells the open pages. Changes nothing when every target
// can.
void CheckUnitChange(platform::rt::Parameters& parameters, const clsDataModel& model,
                     std::span<const platform::P<clsDataElement>> targets,
                     const platform::P<clsDataElement>& unitElement);

// A value given in unit `from` as the target holds it in unit `to`, keeping
// its meaning: converted in the target's type where the two units convert
// into each other; in equal units, and no value, a value that is not numeric
// or NaN and a value meaning "no limit" in any unit, as it is. Null
// when the two units do not convert or the converted value does not fit the
// target's type.
platform::Variant ValueInUnit(const clsPROFIBUSProfil3Units& units, const clsDataElement& target,
                              const platform::Variant& value, int32_t from, int32_t to);

}  // namespace dtm
