// Conversion of a value element's three value copies when its unit element changes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ErrorOf.h"
#include "ModelTestSupport.h"
#include "model/elements/UnitConversion.h"
#include "model/elements/clsDataElement.h"

namespace dtm {
namespace {

using platform::Variant;
using platform::com::Identical;

constexpr int16_t kKgPerSecond = 1322;
constexpr int16_t kKgPerHour = 1324;
constexpr int16_t kUnknown = 1998;

class ModelForConversion : public testing::ModelWithUnits {
public:
    void TakingOverDataSet(bool value) { m_ProcessingCompleteValidation = value; }
    void TakingDeviceAnswer(bool value) { m_ChangeFromDevice = value; }
    void DeviceReported(const clsDataElement& element, uint8_t copies) { m_ReportedInTransfer[&element] = copies; }
};

class UnitConversion : public ::testing::Test {
protected:
    // Target and unit element with all three pairs in kg/s.
    UnitConversion() {
        target.ValueType = 8;
        target.nDeviceUnit = target.nTransientUnit = target.nPersistentUnit = kKgPerSecond;
        unit.ValueType = 3;
        unit.DeviceValue = unit.TransientValue = unit.PersistentValue = Variant::Int(kKgPerSecond);
    }

    ModelForConversion model;
    clsDataElement target;
    clsDataElement unit;
};

TEST_F(UnitConversion, EachPairFollowsItsOwnUnitValue) {
    target.DeviceValue = Variant::Sng(1.0f);
    target.TransientValue = Variant::Sng(2.0f);
    target.PersistentValue = Variant::Sng(7200.0f);
    target.nPersistentUnit = kKgPerHour;
    unit.DeviceValue = Variant::Int(kKgPerHour);  // device pair: kg/s → kg/h
    // transient pair: unit already kg/s, nothing to do
    unit.PersistentValue = Variant::Lng(kKgPerSecond);  // persistent pair: kg/h → kg/s

    ConvertUnitValues(model, target, unit);

    // The device's copy is what the device reported in kg/s: in kg/h it is not known.
    EXPECT_TRUE(target.DeviceValue.IsEmpty());
    EXPECT_EQ(target.nDeviceUnit, kKgPerHour);
    EXPECT_TRUE(Identical(target.TransientValue, Variant::Sng(2.0f)));
    EXPECT_EQ(target.nTransientUnit, kKgPerSecond);
    EXPECT_TRUE(Identical(target.PersistentValue, Variant::Sng(2.0f)));
    EXPECT_EQ(target.nPersistentUnit, kKgPerSecond);
}

TEST_F(UnitConversion, ConvertedValueIsASingleTakenThroughItsDecimalText) {
    target.TransientValue = Variant::Sng(2.1f);  // 2.1 * 3600 is 7560, not 7559.9995
    target.DeviceValue = Variant::Dbl(0.5);
    unit.TransientValue = unit.DeviceValue = Variant::Int(kKgPerHour);
    target.PersistentValue = Variant::Dbl(0.5);
    unit.PersistentValue = Variant::Int(kKgPerHour);
    ConvertUnitValues(model, target, unit);
    EXPECT_TRUE(Identical(target.TransientValue, Variant::Sng(7560.0f)));
    EXPECT_TRUE(Identical(target.PersistentValue, Variant::Sng(1800.0f)));
}

TEST_F(UnitConversion, ValuesThatCannotConvertKeepTheirNumberButTakeTheUnit) {
    struct {
        const char* what;
        Variant value;
        int32_t targetUnit;
        int32_t unitElementUnit;
        int32_t newUnit;
    } cases[] = {
        {"empty", Variant(), kKgPerSecond, 0, kKgPerHour},
        {"NaN", Variant::Sng(std::numeric_limits<float>::quiet_NaN()), kKgPerSecond, 0, kKgPerHour},
        {"text", Variant("fast"), kKgPerSecond, 0, kKgPerHour},
        {"target in Unknown", Variant::Sng(5.0f), kUnknown, 0, kKgPerHour},
        {"unit element in Unknown", Variant::Sng(5.0f), kKgPerSecond, kUnknown, kKgPerHour},
        {"new unit Unknown", Variant::Sng(5.0f), kKgPerSecond, 0, kUnknown},
        // Codes that the device may report, beyond the table.
        {"new unit past the Integer's range", Variant::Sng(5.0f), kKgPerSecond, 0, 32768},
        {"new unit the highest code", Variant::Sng(0.1f), kKgPerSecond, 0, 65535},
        {"target past the Integer's range", Variant::Sng(5.0f), 40000, 0, kKgPerHour},
    };
    for (const auto& c : cases) {
        target.TransientValue = c.value;
        target.nTransientUnit = c.targetUnit;
        unit.nTransientUnit = c.unitElementUnit;
        unit.TransientValue = Variant::Lng(c.newUnit);
        ConvertUnitValues(model, target, unit);
        EXPECT_TRUE(Identical(target.TransientValue, c.value) ||
                    (c.value.Type() == platform::com::VarType::Single &&
                     std::isnan(platform::com::CSng(target.TransientValue))))
            << c.what;
        EXPECT_EQ(target.nTransientUnit, c.newUnit) << c.what;
    }
}

TEST_F(UnitConversion, DataSetTakeOverKeepsValuesAndTakesUnits) {
    model.TakingOverDataSet(true);
    target.DeviceValue = target.TransientValue = target.PersistentValue = Variant::Sng(1.0f);
    unit.DeviceValue = unit.TransientValue = unit.PersistentValue = Variant::Int(kKgPerHour);
    ConvertUnitValues(model, target, unit);
    for (const auto* v : {&target.DeviceValue, &target.TransientValue, &target.PersistentValue})
        EXPECT_TRUE(Identical(*v, Variant::Sng(1.0f)));
    EXPECT_EQ(target.nDeviceUnit, kKgPerHour);
    EXPECT_EQ(target.nTransientUnit, kKgPerHour);
    EXPECT_EQ(target.nPersistentUnit, kKgPerHour);
}

// A Single whose seven-digit text reads back as another Single: a unit that
// does not convert it leaves its 32 bits as they were, in every pair.
TEST_F(UnitConversion, AUnitThatDoesNotConvertLeavesTheValueBitForBit) {
    const Variant sixth = Variant::Sng(std::bit_cast<float>(uint32_t{0x3E2AAAAA}));
    const struct {
        const char* what;
        Variant newUnit;
    } cases[] = {
        {"no unit (a stored value a device answer emptied)", Variant()},
        {"a code the table lacks", Variant::Lng(1380)},
        {"a unit of another kind", Variant::Lng(1001)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.DeviceValue = target.TransientValue = target.PersistentValue = sixth;
        target.nDeviceUnit = target.nTransientUnit = target.nPersistentUnit = kKgPerSecond;
        unit.DeviceValue = unit.TransientValue = unit.PersistentValue = c.newUnit;
        ConvertUnitValues(model, target, unit);
        for (const auto* value : {&target.TransientValue, &target.PersistentValue})
            EXPECT_TRUE(Identical(*value, sixth));
        // No unit is no unit change; a unit the device changed leaves its copy unknown.
        EXPECT_EQ(target.nPersistentUnit, c.newUnit.IsEmpty() ? kKgPerSecond : platform::com::CLng(c.newUnit));
        EXPECT_TRUE(c.newUnit.IsEmpty() ? Identical(target.DeviceValue, sixth) : target.DeviceValue.IsEmpty());
    }
}

// A unit the device reports: the transient copy of a value that the same
// transfer read is in that unit already; every other transient and stored
// copy, and every copy when the user changes the unit while a transfer runs,
// is converted. The device's copy is never converted: in a unit the device
// changed since it reported it, it is not known.
TEST_F(UnitConversion, InADeviceAnswerOnlyTheCopiesTheDeviceReportedKeepTheirNumber) {
    using Model = clsDataModel;
    const struct {
        const char* what;
        bool fromDevice;
        uint8_t reported;
        bool transientKept;
    } cases[] = {
        {"nothing of it read", true, 0, false},
        {"read, an edit pending", true, Model::kReportedDeviceValue, false},
        {"read", true, Model::kReportedDeviceValue | Model::kReportedTransientValue, true},
        {"a user's change", false, Model::kReportedDeviceValue | Model::kReportedTransientValue, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.nDeviceUnit = target.nTransientUnit = target.nPersistentUnit = kKgPerSecond;
        target.DeviceValue = target.TransientValue = target.PersistentValue = Variant::Sng(0.5f);
        unit.DeviceValue = unit.TransientValue = unit.PersistentValue = Variant::Lng(kKgPerHour);
        model.TakingDeviceAnswer(c.fromDevice);
        model.DeviceReported(target, c.reported);

        ConvertUnitValues(model, target, unit);

        const Variant converted = Variant::Sng(1800.0f);
        EXPECT_TRUE(target.DeviceValue.IsEmpty());
        EXPECT_TRUE(Identical(target.TransientValue, c.transientKept ? Variant::Sng(0.5f) : converted));
        EXPECT_TRUE(Identical(target.PersistentValue, converted));  // an answer never reports a stored value
        EXPECT_EQ(target.nDeviceUnit, kKgPerHour);
        EXPECT_EQ(target.nTransientUnit, kKgPerHour);
        EXPECT_EQ(target.nPersistentUnit, kKgPerHour);
    }
}

// A pair whose value the element cannot hold in the new unit refuses the
// conversion of the whole element: no pair changes, the error is 6. A value
// at or beyond the profile's start value ±3.402823E+38 means "no limit" in
// any unit: it keeps its number, as an infinite one does.
TEST_F(UnitConversion, AValueTheElementCannotHoldLeavesEveryPairAsItWas) {
    constexpr int16_t kGramPerSecond = 1318;
    constexpr int16_t kTonnePerSecond = 1326;
    const Variant kept;  // the persistent value keeps its number
    struct {
        const char* what;
        Variant persistent;
        int16_t newUnit;
        int32_t error;
        Variant persistentAfter;
    } cases[] = {
        {"a large Single into a smaller unit", Variant::Sng(3E+38f), kGramPerSecond, 6, kept},
        {"a stored Double that a smaller unit takes past the float range", Variant::Dbl(1E+36), kGramPerSecond, 6,
         kept},
        {"the same into a larger unit", Variant::Dbl(1E+36), kTonnePerSecond, 0, Variant::Sng(1E+33f)},
        {"the profile's start value", Variant::Sng(3.402823E+38f), kGramPerSecond, 0, kept},
        {"the lowest Single", Variant::Sng(-std::numeric_limits<float>::max()), kGramPerSecond, 0, kept},
        {"a stored value beyond the float range", Variant::Dbl(1E+39), kGramPerSecond, 0, kept},
        {"the same into a larger unit, still no limit", Variant::Dbl(-1E+39), kTonnePerSecond, 0, kept},
        {"an infinite value", Variant::Sng(std::numeric_limits<float>::infinity()), kGramPerSecond, 0, kept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.nDeviceUnit = target.nTransientUnit = target.nPersistentUnit = kKgPerSecond;
        target.DeviceValue = Variant::Sng(1.0f);
        target.TransientValue = Variant::Sng(2.0f);
        target.PersistentValue = c.persistent;
        unit.DeviceValue = unit.TransientValue = unit.PersistentValue = Variant::Int(c.newUnit);

        EXPECT_EQ(ErrorOf([&] { ConvertUnitValues(model, target, unit); }), c.error);

        const bool converted = c.error == 0;
        EXPECT_EQ(target.nDeviceUnit, converted ? c.newUnit : kKgPerSecond);
        EXPECT_EQ(target.nPersistentUnit, converted ? c.newUnit : kKgPerSecond);
        if (converted) {
            EXPECT_TRUE(target.DeviceValue.IsEmpty());
            EXPECT_TRUE(Identical(target.PersistentValue, c.persistentAfter.IsEmpty() ? c.persistent : c.persistentAfter))
                << platform::com::CDbl(target.PersistentValue);
        } else {
            EXPECT_TRUE(Identical(target.DeviceValue, Variant::Sng(1.0f)));
            EXPECT_TRUE(Identical(target.TransientValue, Variant::Sng(2.0f)));
            EXPECT_TRUE(Identical(target.PersistentValue, c.persistent));
        }
        EXPECT_EQ(target.StatusFlags(), 0);
    }
}

// A device answer is taken whole: a value the device did not report that
// the unit it reported cannot express keeps its number (no error), takes the
// unit and is flagged as one to be entered again (&H8); a value the device
// reported, one that converts and one that means "no limit" are not flagged.
TEST_F(UnitConversion, InADeviceAnswerAValueTheUnitCannotExpressKeepsItsNumberAndIsFlagged) {
    constexpr int16_t kGramPerSecond = 1318;
    constexpr uint8_t kReported = clsDataModel::kReportedDeviceValue | clsDataModel::kReportedTransientValue;
    const Variant large = Variant::Sng(1E+37f), noLimit = Variant::Sng(3.402823E+38f);
    const struct {
        const char* what;
        Variant value;
        uint8_t reported;
        Variant after;
        bool flagged;
    } cases[] = {
        {"not reported, cannot be expressed", large, 0, large, true},
        {"reported", large, kReported, large, false},
        {"not reported, converts", Variant::Sng(2.5f), 0, Variant::Sng(2500.0f), false},
        {"not reported, no limit", noLimit, 0, noLimit, false},
    };
    model.TakingDeviceAnswer(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.StatusFlags(0);
        target.nDeviceUnit = target.nTransientUnit = target.nPersistentUnit = kKgPerSecond;
        target.DeviceValue = target.TransientValue = c.value;
        // A device answer empties the stored value of what it reports.
        target.PersistentValue = c.reported ? Variant() : c.value;
        unit.DeviceValue = unit.TransientValue = unit.PersistentValue = Variant::Lng(kGramPerSecond);
        model.DeviceReported(target, c.reported);

        EXPECT_EQ(ErrorOf([&] { ConvertUnitValues(model, target, unit); }), 0);

        EXPECT_TRUE(target.DeviceValue.IsEmpty());
        EXPECT_TRUE(Identical(target.TransientValue, c.after));
        EXPECT_TRUE(Identical(target.PersistentValue, c.reported ? Variant() : c.after));
        EXPECT_EQ(target.nDeviceUnit, kGramPerSecond);
        EXPECT_EQ(target.nTransientUnit, kGramPerSecond);
        EXPECT_EQ(target.nPersistentUnit, kGramPerSecond);
        EXPECT_EQ(target.StatusFlags(), c.flagged ? 0x8 : 0);
    }
}

// A value whose unit follows the unit element ends in its element's type,
// whether it was converted or taken as it is.
TEST_F(UnitConversion, ValuesKeepTheirElementsType) {
    struct {
        const char* what;
        int32_t valueType;
        bool takenAsItIs;
        Variant expected;
    } cases[] = {
        {"Single element, converted", 8, false, Variant::Sng(1800.0f)},
        {"Single element, data set", 8, true, Variant::Sng(0.5f)},
        {"Double element, converted", 9, false, Variant::Dbl(1800.0)},
        {"Double element, data set", 9, true, Variant::Dbl(0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.ValueType = c.valueType;
        target.nTransientUnit = kKgPerSecond;
        target.TransientValue = Variant::Dbl(0.5);
        unit.TransientValue = Variant::Int(kKgPerHour);
        model.TakingOverDataSet(c.takenAsItIs);
        ConvertUnitValues(model, target, unit);
        EXPECT_TRUE(Identical(target.TransientValue, c.expected));
        EXPECT_EQ(target.nTransientUnit, kKgPerHour);
    }
}

TEST_F(UnitConversion, NullUnitValueChangesNothing) {
    target.TransientValue = Variant::Sng(1.0f);
    unit.TransientValue = Variant::Null();
    ConvertUnitValues(model, target, unit);
    EXPECT_TRUE(Identical(target.TransientValue, Variant::Sng(1.0f)));
    EXPECT_EQ(target.nTransientUnit, kKgPerSecond);
}

// A difference (a hysteresis) moves by the factor alone: 4.73 K are 4.73 °C
// and 8.514 °F, never -268.42 °C; an absolute value moves with the offset too.
TEST_F(UnitConversion, ADifferenceConvertsByTheFactorAlone) {
    constexpr int16_t kKelvin = 1000, kCelsius = 1001, kFahrenheit = 1002;
    const struct {
        const char* what;
        bool difference;
        int16_t from, to;
        float value, expected;
    } cases[] = {
        {"hysteresis K to °C", true, kKelvin, kCelsius, 4.73f, 4.73f},
        {"hysteresis °C to °F", true, kCelsius, kFahrenheit, 4.73f, 8.514f},
        {"hysteresis °F to K", true, kFahrenheit, kKelvin, 8.514f, 4.73f},
        {"limit K to °C", false, kKelvin, kCelsius, 4.73f, -268.42f},
        {"limit °C to °F", false, kCelsius, kFahrenheit, -25.0f, -13.0f},
        // The offset's subtraction leaves no residue below the digits shown.
        {"absolute zero °F to K", false, kFahrenheit, kKelvin, -459.67f, 0.0f},
        {"limit K to °C, exact in both", false, kKelvin, kCelsius, 248.15f, -25.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.Difference = c.difference;
        target.nDeviceUnit = target.nTransientUnit = target.nPersistentUnit = c.from;
        target.TransientValue = target.PersistentValue = Variant::Sng(c.value);
        unit.DeviceValue = unit.TransientValue = unit.PersistentValue = Variant::Int(c.to);
        ConvertUnitValues(model, target, unit);
        EXPECT_TRUE(Identical(target.TransientValue, Variant::Sng(c.expected))) << platform::com::CDbl(target.TransientValue);
        EXPECT_TRUE(Identical(target.PersistentValue, Variant::Sng(c.expected)));
        EXPECT_TRUE(Identical(ValueInUnit(*model.PROFIBUSProfil3Units(), target, Variant::Sng(c.value), c.from, c.to),
                              Variant::Sng(c.expected)));
    }
}

// Units of different quantities never convert into each other, whatever
// their factors: a user's change keeps the number (the row shows the new
// unit); a device answer keeps it too and flags the value as one to be
// entered or read again; a value in such a unit is not expressed in the other.
TEST_F(UnitConversion, UnitsOfDifferentQuantitiesKeepTheNumber) {
    const struct {
        const char* what;
        int16_t from, to;
    } cases[] = {
        {"mass flow to volume flow", kKgPerHour, 1349},
        {"mass flow to per cent", kKgPerSecond, 1342},
        {"per cent to mass flow", 1342, kKgPerSecond},
        {"linear density to density", 1115, 1103},
        {"mass flow to the user unit", kKgPerSecond, 1995},
        {"mass flow to temperature", kKgPerHour, 1000},
        {"mass to volume", 1088, 1034},
    };
    for (const bool fromDevice : {false, true}) {
        model.TakingDeviceAnswer(fromDevice);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromDevice ? ", device answer" : ", user's change"));
            target.StatusFlags(0);
            target.nDeviceUnit = target.nTransientUnit = target.nPersistentUnit = c.from;
            target.TransientValue = target.PersistentValue = Variant::Sng(900.0f);
            unit.DeviceValue = unit.TransientValue = unit.PersistentValue = Variant::Int(c.to);
            ConvertUnitValues(model, target, unit);
            EXPECT_TRUE(Identical(target.TransientValue, Variant::Sng(900.0f)));
            EXPECT_TRUE(Identical(target.PersistentValue, Variant::Sng(900.0f)));
            EXPECT_EQ(target.nTransientUnit, c.to);
            EXPECT_EQ(target.StatusFlags(), fromDevice ? 0x8 : 0);
            EXPECT_TRUE(ValueInUnit(*model.PROFIBUSProfil3Units(), target, Variant::Sng(900.0f), c.from, c.to).IsNull());
        }
    }
}

}  // namespace
}  // namespace dtm
