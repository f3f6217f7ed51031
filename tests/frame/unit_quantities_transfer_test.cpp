// Transfers where the device holds a value in a unit of another quantity than
// the data set's, or a difference in another unit of its quantity; what the
// device's copy holds when its unit changed; the data-set state those
// transfers leave; a refused unit write on its row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DeviceUnitsFixture.h"
#include "core/services/ProjectHelpers.h"
#include "frame/FrameTransfer.h"
#include "platform/app/ErrorSink.h"
#include "platform/com/PropertyBag.h"

namespace {

using dtm::clsDataElement;
using dtm::testing::DeviceUnitsFixture;
using platform::Variant;
using platform::com::Identical;

constexpr int32_t kKgPerSecond = 1322;
constexpr int32_t kKgPerMinute = 1323;
constexpr int32_t kKgPerHour = 1324;
constexpr int32_t kCubicMetrePerHour = 1349;
constexpr int32_t kPercent = 1342;
constexpr int32_t kKelvin = 1000, kCelsius = 1001, kFahrenheit = 1002;

struct ModelCase {
    const char* name;
    dtm::testing::ModelOfCase model;
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class UnitQuantities : public DeviceUnitsFixture<ModelCase> {
protected:
    void TearDown() override { platform::app::ErrorSink::Instance().Clear(); }

    // The reason the frame names for an element the transfer did not
    // transfer; "" when it did.
    std::string WhyNot(const dtm::frame::TransferOutcome& outcome, const std::string& path) const {
        for (const auto& failed : dtm::frame::TallyTransfer(session, outcome).failed)
            if (failed.element == path) return failed.why;
        return "";
    }
    int32_t DataStatus() const { return platform::com::CLng(Params().Item("~/DataStatus")->TransientValue()); }
    uint16_t DeviceUnsigned16(const std::string& path) const {
        const clsDataElement& el = Element(path);
        const auto bytes = device.Bytes(static_cast<uint8_t>(el.Slot), static_cast<uint8_t>(el.index));
        const auto at = static_cast<size_t>(el.DataPosition);
        return static_cast<uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1));
    }
};

// The device holds a limit in a unit of another quantity than the data set's
// (a per cent, a volume flow for a mass flow, a volume for a mass). A read
// of the value alone, a part's upload or a window's group, leaves the row as
// it was, gives the device's copy the device's pair, fails and names why; an
// upload that takes the unit too brings the value with its unit.
TEST_P(UnitQuantities, ANumberIsNotReadIntoARowOfAnotherQuantity) {
    const struct {
        const char* what;
        const char* unitPath;
        int32_t deviceUnit;
        const char* valuePath;
        const char* deviceNumber;
        bool window;
    } cases[] = {
        {"per cent, part", "FUNC/1/AI/OUT_SCALE/Unit", kPercent, "FUNC/1/AI/HI_LIM", "80", false},
        {"per cent, window", "FUNC/1/AI/OUT_SCALE/Unit", kPercent, "FUNC/1/AI/HI_LIM", "80", true},
        {"volume flow, part", "FUNC/1/AI/OUT_SCALE/Unit", kCubicMetrePerHour, "FUNC/1/AI/HI_LIM", "10", false},
        {"volume for a mass, window", "FUNC/4/TOT/UNIT_TOT", 1034, "FUNC/4/TOT/HI_LIM", "10", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(device.SetValue(c.unitPath, std::to_string(c.deviceUnit)));
        ASSERT_TRUE(device.SetValue(c.valuePath, c.deviceNumber));
        clsDataElement& el = Element(c.valuePath);
        const Variant held = el.TransientValue.Value();
        const int32_t heldUnit = el.nTransientUnit;
        ASSERT_NE(heldUnit, c.deviceUnit);

        if (c.window) {
            const auto end = WindowRead({c.valuePath});
            EXPECT_TRUE(end.finished);
            EXPECT_FALSE(end.good);
        } else {
            const auto outcome = session.Upload(c.valuePath);
            EXPECT_FALSE(outcome.ok);
            const std::string why = WhyNot(outcome, c.valuePath);
            EXPECT_TRUE(why.starts_with("the device's number was not taken (the device holds it in ")) << why;
            EXPECT_NE(why.find("which does not convert into"), std::string::npos) << why;
        }
        EXPECT_TRUE(Identical(el.TransientValue, held)) << platform::com::CStr(el.TransientValue);
        EXPECT_EQ(el.nTransientUnit, heldUnit);
        EXPECT_TRUE(dtm::IsSameValue(el.DeviceValue, Variant(c.deviceNumber)));
        EXPECT_EQ(el.nDeviceUnit, c.deviceUnit);
        EXPECT_EQ(el.StatusFlags() & 0x00F00000, platform::rt::kResponseNotTaken);
        EXPECT_NE(DataStatus(), 1) << "the data set holds a value the device does not";
    }
    // A whole upload takes the units too: the values come with them.
    ASSERT_TRUE(session.Upload().ok);
    EXPECT_TRUE(Identical(Element("FUNC/1/AI/HI_LIM").TransientValue, Variant::Sng(10.0f)));
    EXPECT_EQ(Element("FUNC/1/AI/HI_LIM").nTransientUnit, kCubicMetrePerHour);
    EXPECT_EQ(Element("FUNC/1/AI/HI_LIM").StatusFlags() & 0x00F00000, 0);
    EXPECT_TRUE(Identical(Element("FUNC/4/TOT/HI_LIM").TransientValue, Variant::Sng(10.0f)));
    EXPECT_EQ(Element("FUNC/4/TOT/HI_LIM").nTransientUnit, 1034);
    EXPECT_EQ(DataStatus(), 1);
}

// A value planned in a unit that does not convert into the device's goes
// nowhere: a download of it alone is refused with the reason and the device
// keeps its number (900 kg/h never becomes 900 m³/h, 900 K, 0.25 % or
// 0.00025 kg/L); so is a totaliser's mass into a device counting volume, and
// a plan in the block's own unit text into a device in kg/s.
TEST_P(UnitQuantities, AValueIsNotWrittenIntoAUnitOfAnotherQuantity) {
    const struct {
        const char* what;
        const char* unitPath;
        int32_t plannedUnit;
        const char* valuePath;
        float planned;
        int32_t deviceUnit;
    } cases[] = {
        {"volume flow", "FUNC/1/AI/OUT_SCALE/Unit", kKgPerHour, "FUNC/1/AI/HI_HI_LIM", 900.0f, kCubicMetrePerHour},
        {"temperature", "FUNC/1/AI/OUT_SCALE/Unit", kKgPerHour, "FUNC/1/AI/HI_HI_LIM", 900.0f, kKelvin},
        {"per cent", "FUNC/1/AI/OUT_SCALE/Unit", kKgPerHour, "FUNC/1/AI/HI_HI_LIM", 900.0f, kPercent},
        {"density", "FUNC/1/AI/OUT_SCALE/Unit", kKgPerHour, "FUNC/1/AI/HI_HI_LIM", 900.0f, 1103},
        {"the block's unit text", "FUNC/1/AI/OUT_SCALE/Unit", 1995, "FUNC/1/AI/HI_HI_LIM", 50.0f, kKgPerSecond},
        {"volume for a mass", "FUNC/4/TOT/UNIT_TOT", 1088, "FUNC/4/TOT/HI_LIM", 5.0f, 1034},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(device.SetValue(c.unitPath, std::to_string(c.deviceUnit)));
        Plan(c.unitPath, Variant::Lng(c.plannedUnit));
        Plan(c.valuePath, Variant::Sng(c.planned));
        const clsDataElement& el = Element(c.valuePath);
        const auto slot = static_cast<uint8_t>(el.Slot), index = static_cast<uint8_t>(el.index);
        const auto before = device.Bytes(slot, index);
        // A window's read before it leaves the row its reason for the read.
        EXPECT_FALSE(WindowRead({c.valuePath}).good);

        const auto outcome = session.Download(c.valuePath);

        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(WhyNot(outcome, c.valuePath), "its value cannot be expressed in the unit the device holds it in");
        EXPECT_EQ(device.Bytes(slot, index), before);
        EXPECT_FALSE(platform::app::ErrorSink::Instance().Empty()) << "the error names the value and the units";
        EXPECT_TRUE(Identical(el.TransientValue, Variant::Sng(c.planned)));
        platform::app::ErrorSink::Instance().Clear();
    }
}

// An alarm hysteresis is a difference: a unit chosen offline, a read and a
// write move it by the factor alone (4.73 K are 4.73 °C and 8.514 °F), while
// a limit moves with the offset.
TEST_P(UnitQuantities, AHysteresisMovesByTheFactorAlone) {
    const char* const hys = "FUNC/3/AI/ALARM_HYS";  // AI 3 measures the temperature, in K
    const char* const unit = "FUNC/3/AI/OUT_SCALE/Unit";
    ASSERT_TRUE(dtm::IsSameValue(Element(unit).TransientValue, Variant::Lng(kKelvin)));
    Plan(hys, Variant::Sng(4.73f));
    Plan("FUNC/3/AI/HI_LIM", Variant::Sng(300.0f));

    Plan(unit, Variant::Lng(kCelsius));
    EXPECT_TRUE(Identical(Element(hys).TransientValue, Variant::Sng(4.73f)));
    EXPECT_NEAR(platform::com::CDbl(Element("FUNC/3/AI/HI_LIM").TransientValue), 26.85, 1E-4);
    Plan(unit, Variant::Lng(kFahrenheit));
    EXPECT_TRUE(Identical(Element(hys).TransientValue, Variant::Sng(8.514f)));
    Plan(unit, Variant::Lng(kCelsius));

    // A hysteresis typed in °C reaches the device in K as the same difference.
    Plan(hys, Variant::Sng(2.0f));
    ASSERT_TRUE(session.Download(hys).ok);
    EXPECT_EQ(DeviceFloat(hys, 0), 2.0f);
    // The device's 3 K read into the row in °C.
    ASSERT_TRUE(device.SetValue(hys, "3"));
    ASSERT_TRUE(session.Upload(hys).ok);
    EXPECT_TRUE(Identical(Element(hys).TransientValue, Variant::Sng(3.0f)));
    EXPECT_EQ(Element(hys).nTransientUnit, kCelsius);
}

// The device's copy is only what the device reported: a unit the DTM wrote
// without the values in it leaves the copies of those values unknown, so the
// state is not online; a record read to learn its unit gives the other
// fields' copies as the device answered them.
TEST_P(UnitQuantities, TheDevicesCopyIsWhatTheDeviceReported) {
    ASSERT_TRUE(session.Upload().ok);
    ASSERT_EQ(DataStatus(), 1);
    const clsDataElement& scale = Element("FUNC/2/AI/PV_SCALE/Up_Val");  // AI 2 measures the density
    const Variant scaleNumber = scale.DeviceValue.Value();
    ASSERT_FALSE(scaleNumber.IsEmpty());

    // g/L planned and written with the transducer block; the device keeps the scale's number.
    Plan("TRANS/1/FlowCori/DENSITY_UNITS", Variant::Lng(1105));
    ASSERT_TRUE(session.Download("TRANS/1/FlowCori/").ok);
    EXPECT_TRUE(scale.DeviceValue.IsEmpty()) << platform::com::CStr(scale.DeviceValue);
    EXPECT_EQ(scale.nDeviceUnit, 1105);
    EXPECT_NE(DataStatus(), 1);

    // The device moves AI 1's output to kg/min and its scale to 1.5; a
    // window reads the output, and its unit ahead of it, in the scale's record.
    ASSERT_TRUE(session.Upload().ok);
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/OUT_SCALE/Unit", std::to_string(kKgPerMinute)));
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/OUT_SCALE/Up_Val", "1.5"));
    const Variant shown = Element("FUNC/1/AI/OUT_SCALE/Up_Val").TransientValue.Value();
    EXPECT_TRUE(WindowRead({"FUNC/1/AI/OUT/"}).finished);
    const clsDataElement& up = Element("FUNC/1/AI/OUT_SCALE/Up_Val");
    EXPECT_TRUE(Identical(up.DeviceValue, Variant::Sng(1.5f))) << platform::com::CStr(up.DeviceValue);
    EXPECT_EQ(up.nDeviceUnit, kKgPerMinute);
    EXPECT_TRUE(Identical(up.TransientValue, shown)) << "a unit read ahead takes nothing into the data set";
    EXPECT_NE(DataStatus(), 1);
}

// A scale whose channel differs on the device keeps the device's number in
// the device's unit: the unit of the data set's channel read anew does not
// touch it.
TEST_P(UnitQuantities, TheCopyOfAScaleOnAnotherChannelFollowsOnlyItsOwnUnit) {
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/CHANNEL", "273"));  // volume flow on the device
    ASSERT_TRUE(session.Upload().ok);
    Plan("FUNC/1/AI/CHANNEL", Variant::Int(277));  // mass flow in the data set
    const clsDataElement& scale = Element("FUNC/1/AI/PV_SCALE/Up_Val");
    const Variant copy = scale.DeviceValue.Value();
    const int32_t copyUnit = scale.nDeviceUnit;
    ASSERT_EQ(copyUnit, kCubicMetrePerHour);

    ASSERT_TRUE(device.SetValue("TRANS/1/FlowCori/MASS_FLOW_UNITS", std::to_string(kKgPerHour)));
    ASSERT_TRUE(session.Upload("TRANS/1/FlowCori/MASS_FLOW_UNITS").ok);

    EXPECT_TRUE(Identical(scale.DeviceValue, copy)) << platform::com::CStr(scale.DeviceValue);
    EXPECT_EQ(scale.nDeviceUnit, copyUnit);
}

// The data-set state says "changed" only where the data set holds a value the
// device does not: watching the totaliser's outputs after a store, a whole
// download of a stored plan, and a whole upload of a "no value" leave it
// unchanged, and a whole download after that upload succeeds.
TEST_P(UnitQuantities, TheStateIsChangedOnlyWhereTheDataSetDiffersFromTheDevice) {
    const std::vector<std::string> outputs = {"FUNC/4/TOT/TOTAL/", "FUNC/4/TOT/HI_LIM", "FUNC/4/TOT/ALARM_HYS"};
    ASSERT_TRUE(WindowRead(outputs).finished);
    platform::com::PropertyBag stored;
    ASSERT_TRUE(session.Save(stored));
    ASSERT_EQ(DataStatus(), 0);
    ASSERT_TRUE(WindowRead(outputs).finished);
    EXPECT_NE(DataStatus(), 2);

    // A plan in t, stored, loaded and written whole.
    Plan("FUNC/4/TOT/UNIT_TOT", Variant::Lng(1092));
    Plan("FUNC/1/AI/OUT_SCALE/Unit", Variant::Lng(kKgPerHour));
    platform::com::PropertyBag plan;
    ASSERT_TRUE(session.Save(plan));
    auto loaded = std::make_unique<dtm::frame::FrameSession>("TAG2");
    ASSERT_TRUE(loaded->Create(registry) && loaded->Environment() && loaded->Load(plan) && loaded->Config());
    dtm::frame::DeviceChannel loadedChannel{*loaded->Communication(), device};
    ASSERT_TRUE(loaded->SetCommunication());
    ASSERT_TRUE(loaded->Download().ok);
    EXPECT_EQ(platform::com::CLng(loaded->Context()->Parameters()->Item("~/DataStatus")->TransientValue()), 1);
    loaded.reset();

    // The device has no value for a limit: the upload is online, and a
    // download writes nothing there and succeeds.
    auto bytes = device.Bytes(static_cast<uint8_t>(Element("FUNC/1/AI/HI_LIM").Slot),
                              static_cast<uint8_t>(Element("FUNC/1/AI/HI_LIM").index));
    std::fill_n(bytes.begin(), 4, uint8_t{0xFF});
    bytes[0] = 0x7F;
    ASSERT_TRUE(device.SetBytes(static_cast<uint8_t>(Element("FUNC/1/AI/HI_LIM").Slot),
                                static_cast<uint8_t>(Element("FUNC/1/AI/HI_LIM").index), bytes));
    ASSERT_TRUE(session.Upload().ok);
    EXPECT_TRUE(Element("FUNC/1/AI/HI_LIM").TransientValue.IsEmpty());
    EXPECT_EQ(DataStatus(), 1);
    EXPECT_TRUE(session.Download().ok);
    EXPECT_EQ(device.Bytes(static_cast<uint8_t>(Element("FUNC/1/AI/HI_LIM").Slot),
                           static_cast<uint8_t>(Element("FUNC/1/AI/HI_LIM").index)),
              bytes);
}

// A unit write the device refuses keeps the device's error on its row, and
// the transfer names it; the values written in the device's unit show as
// written.
TEST_P(UnitQuantities, ARefusedUnitWriteKeepsItsReasonAndTheValuesShowAsWritten) {
    const struct {
        const char* unitPath;
        int32_t planned;
        const char* block;
        const char* value;
    } cases[] = {
        {"FUNC/4/TOT/UNIT_TOT", 1092, "FUNC/4/TOT/", "FUNC/4/TOT/HI_LIM"},
        {"FUNC/1/AI/OUT_SCALE/Unit", kKgPerMinute, "FUNC/1/AI/", "FUNC/1/AI/HI_LIM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitPath);
        Plan(c.unitPath, Variant::Lng(c.planned));
        const clsDataElement& unit = Element(c.unitPath);
        device.ScheduleAddressFailure(static_cast<uint8_t>(unit.Slot), static_cast<uint8_t>(unit.index), true,
                                      dtm::frame::SimulatedDevice::kStateConflict);
        const auto outcome = session.Download(c.block);
        EXPECT_FALSE(outcome.ok);
        const std::string unitRow = std::string(c.unitPath).ends_with("/Unit") ? "FUNC/1/AI/OUT_SCALE/" : c.unitPath;
        EXPECT_EQ(WhyNot(outcome, unitRow), "the device refused it (State conflict)");
        EXPECT_EQ(unit.CmdErr.str(), "State conflict");
        EXPECT_NE(unit.StatusFlags() & 0x00F00000, 0);
        EXPECT_EQ(WhyNot(outcome, c.value), "");
        const clsDataElement& value = Element(c.value);
        EXPECT_EQ(value.CalcParamStatusFlags(session.Context(), value.TransientValue) & 4, 0)
            << "the device holds the value written";
    }
}

// A unit write the device took makes the unit known: the values that follow
// go out in it, whatever becomes of a later read of the unit.
TEST_P(UnitQuantities, AUnitWrittenIsTheUnitTheValuesGoOutIn) {
    Plan("FUNC/1/AI/OUT_SCALE/Unit", Variant::Lng(kKgPerHour));
    const clsDataElement& unit = Element("FUNC/1/AI/OUT_SCALE/Unit");
    device.ScheduleAddressFailure(static_cast<uint8_t>(unit.Slot), static_cast<uint8_t>(unit.index), false,
                                  dtm::frame::SimulatedDevice::kStateConflict);
    const auto outcome = session.Download("FUNC/1/AI/");
    EXPECT_EQ(WhyNot(outcome, "FUNC/1/AI/HI_LIM"), "");
    EXPECT_EQ(WhyNot(outcome, "FUNC/1/AI/ALARM_HYS"), "");
    EXPECT_EQ(DeviceUnsigned16("FUNC/1/AI/OUT_SCALE/Unit"), kKgPerHour);
    // 0.1666667 kg/s planned: 600 kg/h on the device.
    EXPECT_NEAR(DeviceFloat("FUNC/1/AI/HI_LIM", 0), 600.0f, 0.001f);
}

INSTANTIATE_TEST_SUITE_P(BothModels, UnitQuantities,
                         ::testing::Values(ModelCase{"RXD218", dtm::testing::kRxd218Model},
                                           ModelCase{"RXD214", dtm::testing::kRxd214Model}),
                         dtm::testing::CaseName<ModelCase>);

}  // namespace
