#pragma once
// Conversion of a value element's three value copies into the unit that a
// unit element holds, as the blocks' change handlers need it.
#include <span>

#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"

namespace dtm {

// Which of an element's value pairs follow a unit element: all three, the
// data set's (transient and persistent) or the device's alone.
enum class UnitPairs : uint8_t { All, DataSet, Device };

// For the device, transient and persistent pairs in turn (those `which`
// names): when the unit element's value differs from the target's unit code,
// the unit code is taken over, and
// - the device's copy, which is what the device reported in the unit it held
//   then, is no longer known and empties (but while the model takes over a
//   whole data set, which brings its values with their units);
// - the transient and persistent values are converted into the new unit, so
//   that they keep their meaning, in the element's type (a Single, or a
//   Double for an element of Doubles); a difference (Difference) by the
//   factor alone. A value keeps its number (in the element's type where it
//   fits) when it is empty,
//   not numeric or NaN, at or beyond the profile's start value ±3.402823E+38
//   ("no limit", in any unit; the infinities too), when the unit element's
//   own unit is Unknown, while the model takes over a whole data set, when
//   the device reported it in the same transfer, and when the two units do
//   not convert into each other (another quantity; UnitQuantities.h).
// No value of the unit element (Empty) is no unit: a stored value emptied by
// a read changes nothing.
// A converted value that the element cannot hold raises 6 and leaves all
// three pairs as they were; in a device answer, which is taken whole, such a
// value keeps its number instead, as does one that the device's unit leaves
// in a unit of another quantity, and the element gets the status flag &H8
// (its value must be entered or read again).
void ConvertUnitValues(clsDataModel& model, clsDataElement& target, const clsDataElement& unitElement,
                       UnitPairs which = UnitPairs::All);

// A value of the element, a number in unit `from`, expressed in unit `to`
// with its meaning kept, in the element's type (a difference by the factor
// alone): ValueInUnit with the model's unit table.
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
// its meaning: converted in the target's type (a difference by the factor
// alone) where the two units convert into each other; in equal units, and no
// value, a value that is not numeric or NaN and a value meaning "no limit",
// as it is. Null when the two units do not convert into each other (units
// of different quantities, an Unknown or user unit, a code the table lacks)
// or the converted value does not fit the target's type: no number crosses
// into a unit of another quantity.
platform::Variant ValueInUnit(const clsPROFIBUSProfil3Units& units, const clsDataElement& target,
                              const platform::Variant& value, int32_t from, int32_t to);

}  // namespace dtm
