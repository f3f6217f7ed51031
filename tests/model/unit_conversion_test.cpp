// Conversion of a value element's three value copies when its unit element changes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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

    EXPECT_TRUE(Identical(target.DeviceValue, Variant::Sng(3600.0f)));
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
    ConvertUnitValues(model, target, unit);
    EXPECT_TRUE(Identical(target.TransientValue, Variant::Sng(7560.0f)));
    EXPECT_TRUE(Identical(target.DeviceValue, Variant::Sng(1800.0f)));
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
        for (const auto* value : {&target.DeviceValue, &target.TransientValue, &target.PersistentValue})
            EXPECT_TRUE(Identical(*value, sixth));
        EXPECT_EQ(target.nPersistentUnit, c.newUnit.IsEmpty() ? 0 : platform::com::CLng(c.newUnit));
    }
}

// A unit the device reports: the copies of a value that the same transfer
// read are in that unit already; every other copy, and every copy when the
// user changes the unit while a transfer runs, is converted.
TEST_F(UnitConversion, InADeviceAnswerOnlyTheCopiesTheDeviceReportedKeepTheirNumber) {
    using Model = clsDataModel;
    const struct {
        const char* what;
        bool fromDevice;
        uint8_t reported;
        bool deviceKept, transientKept;
    } cases[] = {
        {"nothing of it read", true, 0, false, false},
        {"read, an edit pending", true, Model::kReportedDeviceValue, true, false},
        {"read", true, Model::kReportedDeviceValue | Model::kReportedTransientValue, true, true},
        {"a user's change", false, Model::kReportedDeviceValue | Model::kReportedTransientValue, false, false},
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
        EXPECT_TRUE(Identical(target.DeviceValue, c.deviceKept ? Variant::Sng(0.5f) : converted));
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
            EXPECT_TRUE(Identical(target.DeviceValue, Variant::Sng(c.newUnit == kGramPerSecond ? 1000.0f : 0.001f)));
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

        EXPECT_TRUE(Identical(target.DeviceValue, c.after));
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

}  // namespace
}  // namespace dtm
