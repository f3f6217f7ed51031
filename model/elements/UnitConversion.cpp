#include "model/elements/UnitConversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/services/ProjectHelpers.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"
#include "platform/com/Error.h"
#include "platform/com/VbText.h"
#include "platform/rt/Parameters.h"

namespace dtm {

using platform::Variant;
namespace com = platform::com;

namespace {

// The value type code of an element that holds Doubles; every other value
// element holds Singles.
constexpr int32_t kDoubleValueType = 9;

// The significant digits a value's type shows: 7 of a Single, 15 otherwise.
int DigitsShown(const Variant& value) { return value.Type() == com::VarType::Single ? 7 : 15; }

// The value as a Double taken through its decimal text, so that a Single
// converts as the number it shows (12.3, not 12.300000190734863).
double ThroughDecimalText(const Variant& value) {
    const com::VarType t = value.Type();
    if (t != com::VarType::Single && t != com::VarType::Double) return com::CDbl(value);
    const std::string text = com::vb::NumberText(com::CDbl(value), DigitsShown(value), '.');
    double d = 0;
    std::from_chars(text.data(), text.data() + text.size(), d);
    return d;
}

// The number in the element's floating type; Null when it does not fit.
Variant InElementType(const clsDataElement& target, double number) {
    if (target.ValueType == kDoubleValueType) return Variant::Dbl(number);
    try {
        return Variant::Sng(com::CSng(Variant::Dbl(number)));
    } catch (const com::ComError&) {
        return Variant::Null();
    }
}

// The profile's start value of a limit, ±3.402823E+38: a value at or beyond
// it (the largest Single and the infinities included) means "no limit",
// which it means in every unit.
constexpr double kNoLimit = 3.402823E+38;
bool MeansNoLimit(double number) { return std::fabs(number) >= kNoLimit; }

// The number of a numeric value in unit `from` converted into unit `to` (a
// difference by the factor alone), or nothing when it keeps its number: "no
// limit", or a conversion that changes nothing. The caller has made sure that
// the two units convert into each other.
std::optional<double> ConvertedNumber(const clsPROFIBUSProfil3Units& units, const clsDataElement& element,
                                      const Variant& value, int32_t from, int32_t to) {
    if (MeansNoLimit(com::CDbl(value))) return std::nullopt;
    const double shown = ThroughDecimalText(value);
    double converted = units.CalculateUnitValue(shown, from, to, element.Difference);
    // A conversion with an offset subtracts numbers of the size of the value
    // by the factor alone: the result holds no more digits than they do
    // (-459.67 °F are 0 K, not 5.7E-14).
    const double scale = std::max(std::fabs(converted), std::fabs(units.CalculateUnitValue(shown, from, to, true)));
    if (std::isfinite(converted) && std::isfinite(scale) && scale > 0) {
        const double quantum = std::pow(10.0, std::floor(std::log10(scale)) - DigitsShown(value) + 1);
        if (quantum > 0 && std::isfinite(quantum)) {
            const double rounded = std::round(converted / quantum) * quantum;
            if (std::isfinite(rounded)) converted = rounded == 0 ? 0.0 : rounded;  // no -0 from a residue
        }
    }
    if (converted == shown) return std::nullopt;
    return converted;
}

bool IsNumber(const Variant& value) { return !value.IsEmpty() && com::IsNumeric(value) && !IsNaN(value); }

// The status flag of a value that has to be entered (or read) again: a value
// the device did not report that cannot be expressed in the unit the device
// reported keeps its number, which no longer means what it meant.
constexpr int32_t kFlagNeeded = 0x8;

// The target's pairs, in the order they are converted.
enum PairIndex : size_t { kDevicePair, kTransientPair, kPersistentPair };

// Whether the data set's pair keeps its number when its unit follows: a
// whole data set brings its values in the units it brings along, and the
// device reports a value in the unit it holds, whether the transfer reads
// that unit before or after it. Every other value is converted, so that it
// keeps its meaning (a value planned offline, one the device did not report).
bool TakenAsItIs(const clsDataModel& model, const clsDataElement& target, size_t pair) {
    if (model.ProcessingCompleteValidation()) return true;
    if (!model.ChangeFromDevice()) return false;
    // A device answer empties the stored value: nothing is reported into it.
    return pair == kTransientPair && model.ReportedInTransfer(target, clsDataModel::kReportedTransientValue);
}

// One value copy and its unit code; `unconverted`: a value the new unit
// could not express, kept as its number.
struct Pair {
    Variant value;
    int32_t unit;
    bool unconverted = false;
};

// The pair after the unit element's value was taken over. The device's copy
// is what the device reported in the unit it held then: a unit changed since
// leaves its number unknown (but while a whole data set is taken over, which
// brings its values with their units). The other values are converted into
// the new unit, in the element's type, so that they keep their meaning; a
// value that cannot be (empty, not numeric, "no limit", taken as it is, or
// in a unit that does not convert into the new one, Unknown among them)
// keeps its number, in the element's type where it fits. A converted value that the element cannot
// hold raises 6, but in a device answer, which is taken whole: there the
// value keeps its number and is marked unconverted, as is one that a unit
// from the device leaves in a unit of another quantity.
Pair Converted(const clsDataModel& model, const clsDataElement& target, size_t index, const Pair& pair,
               const Variant& newUnitValue, int32_t unitElementUnit) {
    const int32_t newUnit = com::CLng(newUnitValue);
    const Variant& value = pair.value;
    Pair result{value, newUnit};
    if (index == kDevicePair && !model.ProcessingCompleteValidation()) {
        result.value = Variant();
        return result;
    }
    if (!IsNumber(value)) return result;
    const clsPROFIBUSProfil3Units& units = com::Deref(model.PROFIBUSProfil3Units());
    if (unitElementUnit != kUnknownUnitCode && !TakenAsItIs(model, target, index)) {
        if (!units.Convertible(pair.unit, newUnit)) {
            result.unconverted = model.ChangeFromDevice();
        } else if (const auto converted = ConvertedNumber(units, target, value, pair.unit, newUnit)) {
            result.value = InElementType(target, *converted);
            if (!result.value.IsNull()) return result;
            if (!model.ChangeFromDevice()) com::Raise(com::errOverflow);
            result.value = value;
            result.unconverted = true;
        }
    }
    const Variant typed = InElementType(target, com::CDbl(value));
    if (!typed.IsNull()) result.value = typed;
    return result;
}

// Whether the pair follows the unit element's value: when that value differs
// from the pair's unit code. No value (Empty) and a value that does not
// compare (Null) change nothing.
bool Follows(const Variant& newUnitValue, int32_t unit) {
    switch (newUnitValue.Type()) {
    case com::VarType::Integer:
    case com::VarType::Long:
    case com::VarType::Byte:
        return com::CLng(newUnitValue) != unit;  // a whole number compares by its value
    case com::VarType::Empty:
        return false;  // no unit: a stored value emptied by a read is no unit change
    default:
        break;
    }
    const com::Cmp differs = com::Compare(newUnitValue, Variant::Lng(unit));
    return differs != com::Cmp::Equal && differs != com::Cmp::Null;
}

// Whether any of the target's pairs follows the unit element: otherwise
// nothing is converted and nothing can fail.
bool AnyFollows(const clsDataElement& target, const clsDataElement& unitElement, UnitPairs pairs) {
    return (pairs != UnitPairs::DataSet && Follows(unitElement.DeviceValue, target.nDeviceUnit)) ||
           (pairs != UnitPairs::Device && (Follows(unitElement.TransientValue, target.nTransientUnit) ||
                                           Follows(unitElement.PersistentValue, target.nPersistentUnit)));
}

bool Includes(UnitPairs pairs, size_t index) {
    switch (pairs) {
    case UnitPairs::Device: return index == kDevicePair;
    case UnitPairs::DataSet: return index != kDevicePair;
    case UnitPairs::All: break;
    }
    return true;
}

// The target's three pairs in the unit element's units, device, transient and
// persistent in this order; a pair that does not follow is left as it is.
std::array<Pair, 3> ConvertedPairs(const clsDataModel& model, const clsDataElement& target,
                                   const clsDataElement& unitElement, UnitPairs pairs) {
    // In PairIndex order.
    std::array<Pair, 3> out{Pair{target.DeviceValue, target.nDeviceUnit},
                            Pair{target.TransientValue, target.nTransientUnit},
                            Pair{target.PersistentValue, target.nPersistentUnit}};
    const std::array<const Variant*, 3> newUnits{&unitElement.DeviceValue.Value(), &unitElement.TransientValue.Value(),
                                                 &unitElement.PersistentValue.Value()};
    const std::array<int32_t, 3> unitUnits{unitElement.nDeviceUnit, unitElement.nTransientUnit,
                                           unitElement.nPersistentUnit};
    for (size_t i = 0; i < out.size(); ++i)
        if (Includes(pairs, i) && Follows(*newUnits[i], out[i].unit))
            out[i] = Converted(model, target, i, out[i], *newUnits[i], unitUnits[i]);
    return out;
}

// The text of a unit code, "#" and the code for one the table lacks; "the
// new unit" for a value that is no code.
std::string UnitText(const clsDataModel& model, const Variant& code) {
    try {
        return com::Deref(model.PROFIBUSProfil3Units()).UnitText(com::CLng(code));
    } catch (const com::ComError&) {
        return "the new unit";
    }
}

}  // namespace

Variant ExpressedIn(const clsDataModel& model, const clsDataElement& element, const Variant& value, int32_t from,
                    int32_t to) {
    return ValueInUnit(com::Deref(model.PROFIBUSProfil3Units()), element, value, from, to);
}

void ConvertUnitValues(clsDataModel& model, clsDataElement& target, const clsDataElement& unitElement,
                       UnitPairs which) {
    if (!AnyFollows(target, unitElement, which)) return;
    // Every pair is worked out before any is written: a pair that cannot be
    // converted leaves the other two as they were.
    std::array<Pair, 3> pairs = ConvertedPairs(model, target, unitElement, which);
    if (pairs[0].unconverted || pairs[1].unconverted || pairs[2].unconverted) target.SetStatusFlag(kFlagNeeded);
    target.DeviceValue = std::move(pairs[0].value);
    target.nDeviceUnit = pairs[0].unit;
    target.TransientValue = std::move(pairs[1].value);
    target.nTransientUnit = pairs[1].unit;
    target.PersistentValue = std::move(pairs[2].value);
    target.nPersistentUnit = pairs[2].unit;
}

void CheckUnitChange(platform::rt::Parameters& parameters, const clsDataModel& model,
                     std::span<const platform::P<clsDataElement>> targets,
                     const platform::P<clsDataElement>& unitElement) {
    clsDataElement& unit = com::Deref(unitElement);
    for (const auto& target : targets) {
        try {
            if (!AnyFollows(com::Deref(target), unit, UnitPairs::All)) continue;
            ConvertedPairs(model, com::Deref(target), unit, UnitPairs::All);
        } catch (const com::ComError& e) {
            // Only a user's change raises: a whole data set converts nothing,
            // and a device answer keeps what it cannot convert.
            const std::string why = e.description + ": " + target->Name + " does not fit its type in " +
                                    UnitText(model, unit.TransientValue);
            // The change is refused: the unit element goes back to the units
            // that the values are in.
            const std::array<std::pair<WatchedValue*, int32_t>, 3> back{
                std::pair{&unit.DeviceValue, target->nDeviceUnit},
                std::pair{&unit.TransientValue, target->nTransientUnit},
                std::pair{&unit.PersistentValue, target->nPersistentUnit}};
            for (const auto& [value, code] : back)
                if (Follows(*value, code)) *value = unit.GetTypedValue(Variant::Lng(code));
            parameters.NotifyChanged(unitElement, "");
            com::Raise(e.number, why);
        }
    }
}

Variant ValueInUnit(const clsPROFIBUSProfil3Units& units, const clsDataElement& target, const Variant& value,
                    int32_t from, int32_t to) {
    if (!units.Convertible(from, to)) return Variant::Null();
    if (from == to || !IsNumber(value)) return value;
    try {
        const auto converted = ConvertedNumber(units, target, value, from, to);
        return converted ? InElementType(target, *converted) : value;
    } catch (const com::ComError&) {
        return Variant::Null();  // overflow
    }
}

}  // namespace dtm
