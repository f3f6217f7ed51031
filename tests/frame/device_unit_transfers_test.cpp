// Transfers of parts of the data set whose units the data set and the device
// hold differently: a number the device reports is in the device's unit and
// keeps its meaning whichever part is read first, and a value sent is the
// user's value in the device's unit.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DeviceUnitsFixture.h"
#include "core/services/ProjectHelpers.h"
#include "frame/DeviceChannel.h"
#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/rt/IPrivateProcess.h"
#include "platform/rt/OnlineService.h"
#include "platform/rt/TransRequest.h"

namespace {

using dtm::clsDataElement;
using dtm::testing::DeviceUnitsFixture;
using dtm::testing::Finished;
using platform::Variant;

constexpr int32_t kKgPerSecond = 1322;
constexpr int32_t kKgPerHour = 1324;
constexpr const char* kMassFlowUnits = "TRANS/1/FlowCori/MASS_FLOW_UNITS";
constexpr const char* kScaleUp = "FUNC/1/AI/PV_SCALE/Up_Val";
constexpr const char* kScaleLo = "FUNC/1/AI/PV_SCALE/Lo_Val";

// One step of a sequence: a frame's upload of each path, or a window's read
// of the elements in one transaction group.
struct Step {
    enum Kind { Upload, WindowRead } kind;
    std::vector<const char*> paths;
};

struct PartsCase {
    const char* name;
    dtm::testing::ModelOfCase model;
    std::vector<Step> steps;
};

void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

class PartsOfTheDataSet : public DeviceUnitsFixture<PartsCase> {
protected:
    void Run(const Step& step) {
        if (step.kind == Step::Upload) {
            for (const char* path : step.paths) ASSERT_TRUE(session.Upload(path).ok) << path;
            return;
        }
        std::vector<platform::P<platform::rt::TransRequest>> requests;
        for (const char* path : step.paths) {
            requests.push_back(std::make_shared<platform::rt::TransRequest>());
            requests.back()->DataElement = Params().Item(path);
        }
        auto finished = std::make_shared<Finished>();
        ASSERT_TRUE(session.Context()->OnlineService()->StartGroup("{window}", requests, finished));
        platform::app::EventLoop::Instance().Advance(5000);
        ASSERT_EQ(finished->count, 1);
        EXPECT_TRUE(finished->good);
    }
};

// The device holds kg/s and a scale of 0.25 to -0.125; the user planned kg/h.
// Whatever part is read first, the scale ends as the device holds it, and a
// download of the scale writes the device's numbers back.
TEST_P(PartsOfTheDataSet, EndAsTheDeviceHoldsThemInEitherOrder) {
    ASSERT_TRUE(device.SetValue(kScaleUp, "0.25"));
    ASSERT_TRUE(device.SetValue(kScaleLo, "-0.125"));
    Plan(kMassFlowUnits, Variant::Lng(kKgPerHour));
    ASSERT_EQ(Element(kScaleUp).nTransientUnit, kKgPerHour);

    for (const Step& step : GetParam().steps) Run(step);

    EXPECT_TRUE(dtm::IsSameValue(Element(kMassFlowUnits).TransientValue, Variant::Lng(kKgPerSecond)));
    for (const auto& [path, number] : {std::pair{kScaleUp, 0.25f}, std::pair{kScaleLo, -0.125f}}) {
        SCOPED_TRACE(path);
        const clsDataElement& el = Element(path);
        EXPECT_TRUE(platform::com::Identical(el.DeviceValue, Variant::Sng(number)));
        EXPECT_TRUE(platform::com::Identical(el.TransientValue, Variant::Sng(number)))
            << platform::com::CDbl(el.TransientValue);
        EXPECT_EQ(el.nTransientUnit, kKgPerSecond);
        EXPECT_EQ(el.nDeviceUnit, kKgPerSecond);
    }
    // The device gets other numbers first, so that the download shows.
    ASSERT_TRUE(device.SetValue(kScaleUp, "7"));
    ASSERT_TRUE(session.Download("FUNC/1/AI/PV_SCALE/").ok);
    EXPECT_EQ(DeviceFloat(kScaleUp, 0), 0.25f);
    EXPECT_EQ(DeviceFloat(kScaleLo, 4), -0.125f);
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

// A value planned offline in a unit other than the device's goes to the
// device as the user's value in the device's unit; a download that writes
// the unit too writes it first, and the values in it.
struct PlannedWrite {
    const char* name;
    dtm::testing::ModelOfCase model;
    const char* unitPath;  // planned offline: this unit
    int32_t plannedUnit;
    const char* valuePath;  // then this value typed
    float typed;
    const char* downloaded;  // the part downloaded
    int32_t deviceUnit;      // what the device holds afterwards
    float deviceNumber;
};

void PrintTo(const PlannedWrite& c, std::ostream* os) { *os << c.name; }

class PlannedWrites : public DeviceUnitsFixture<PlannedWrite> {};

TEST_P(PlannedWrites, ReachTheDeviceInItsUnitOrWithTheirUnit) {
    const PlannedWrite& c = GetParam();
    Plan(c.unitPath, Variant::Lng(c.plannedUnit));
    ASSERT_EQ(Element(c.valuePath).nTransientUnit, c.plannedUnit);
    Plan(c.valuePath, Variant::Sng(c.typed));

    ASSERT_TRUE(session.Download(c.downloaded).ok);

    const clsDataElement& unit = Element(c.unitPath);
    const std::vector<uint8_t> unitBytes =
        device.Bytes(static_cast<uint8_t>(unit.Slot), static_cast<uint8_t>(unit.index));
    const size_t at = static_cast<size_t>(unit.DataPosition);
    EXPECT_EQ(unitBytes.at(at) << 8 | unitBytes.at(at + 1), c.deviceUnit);
    EXPECT_EQ(DeviceFloat(c.valuePath, static_cast<size_t>(Element(c.valuePath).DataPosition)), c.deviceNumber);
    // The data set keeps what the user planned.
    EXPECT_TRUE(dtm::IsSameValue(Element(c.unitPath).TransientValue, Variant::Lng(c.plannedUnit)));
    EXPECT_TRUE(platform::com::Identical(Element(c.valuePath).TransientValue, Variant::Sng(c.typed)));
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

using dtm::testing::kRxd214Model;
using dtm::testing::kRxd218Model;
INSTANTIATE_TEST_SUITE_P(
    Downloads, PlannedWrites,
    ::testing::Values(
        PlannedWrite{"OutputUnitNotWritten", kRxd218Model, "FUNC/1/AI/OUT_SCALE/Unit", kKgPerHour, "FUNC/1/AI/HI_LIM",
                     450.0f, "FUNC/1/AI/HI_LIM", kKgPerSecond, 0.125f},
        PlannedWrite{"OutputUnitWrittenFirst", kRxd218Model, "FUNC/1/AI/OUT_SCALE/Unit", kKgPerHour,
                     "FUNC/1/AI/HI_LIM", 450.0f, "FUNC/1/AI/", kKgPerHour, 450.0f},
        // Tonnes planned; the device counts kilograms.
        PlannedWrite{"TotaliserUnitNotWritten", kRxd218Model, "FUNC/4/TOT/UNIT_TOT", 1092, "FUNC/4/TOT/HI_LIM", 2.5f,
                     "FUNC/4/TOT/HI_LIM", 1088, 2500.0f},
        PlannedWrite{"MeasuredValueUnitNotWritten_RXD218", kRxd218Model, kMassFlowUnits, kKgPerHour, kScaleUp, 360.0f,
                     "FUNC/1/AI/PV_SCALE/", kKgPerSecond, 0.1f},
        PlannedWrite{"MeasuredValueUnitNotWritten_RXD214", kRxd214Model, kMassFlowUnits, kKgPerHour, kScaleUp, 360.0f,
                     "FUNC/1/AI/PV_SCALE/", kKgPerSecond, 0.1f}),
    dtm::testing::CaseName<PlannedWrite>);

struct ModelCase {
    const char* name;
    dtm::testing::ModelOfCase model;
};

class DeviceOfEitherModel : public DeviceUnitsFixture<ModelCase> {};

// The device's AI 1 measures another channel than the data set's: after the
// upload the scale and the simulated value are in the unit of the device's
// channel on both copies, and nothing the device reported counts as changed.
TEST_P(DeviceOfEitherModel, AChannelReadByAnUploadLeavesTheDataSetOnline) {
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/CHANNEL", "273"));  // volume flow
    ASSERT_TRUE(session.Upload().ok);

    const int32_t volumeUnit = platform::com::CLng(Element("TRANS/1/FlowCori/MANU/VOLUME_FLOW_UNITS").DeviceValue);
    for (const char* path : {kScaleUp, kScaleLo, "FUNC/1/AI/SIMULATE/Value"}) {
        SCOPED_TRACE(path);
        const clsDataElement& el = Element(path);
        EXPECT_EQ(el.nTransientUnit, volumeUnit);
        EXPECT_EQ(el.nDeviceUnit, volumeUnit);
        EXPECT_TRUE(platform::com::Identical(el.TransientValue, el.DeviceValue));
    }
    EXPECT_EQ(platform::com::CLng(Params().Item("~/DataStatus")->TransientValue()), 1);
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

// The device refuses the read of the output unit: the limit, whose unit is
// not known, is not written; the device keeps its value.
TEST_P(DeviceOfEitherModel, NoValueIsWrittenInAUnitTheDeviceDidNotTell) {
    Plan("FUNC/1/AI/OUT_SCALE/Unit", Variant::Lng(kKgPerHour));
    Plan("FUNC/1/AI/HI_LIM", Variant::Sng(450.0f));
    const clsDataElement& unit = Element("FUNC/1/AI/OUT_SCALE/Unit");
    device.ScheduleAddressFailure(static_cast<uint8_t>(unit.Slot), static_cast<uint8_t>(unit.index), false,
                                  dtm::frame::SimulatedDevice::kInvalidRange);
    const float before = DeviceFloat("FUNC/1/AI/HI_LIM", 0);

    EXPECT_FALSE(session.Download("FUNC/1/AI/HI_LIM").ok);

    EXPECT_EQ(DeviceFloat("FUNC/1/AI/HI_LIM", 0), before);
    EXPECT_TRUE(platform::com::Identical(Element("FUNC/1/AI/HI_LIM").TransientValue, Variant::Sng(450.0f)));
}

// The device refuses the read of the output unit: no number in that unit is
// read, by a part's upload, the whole upload or a window's group, and so
// none is taken in the unit planned (the device's 5 kg/s is no 5 kg/h). The
// values keep what the instance held, and the transfer fails naming why.
TEST_P(DeviceOfEitherModel, NoValueIsTakenInAUnitTheDeviceDidNotTell) {
    const struct {
        const char* name;
        const char* read;  // "" the whole upload; else a path
        bool window;
        const char* value;
    } reads[] = {
        {"part", "FUNC/1/AI/HI_LIM", false, "FUNC/1/AI/HI_LIM"},
        {"whole", "", false, "FUNC/1/AI/HI_LIM"},
        {"window", "FUNC/1/AI/HI_HI_ALM/", true, "FUNC/1/AI/HI_HI_ALM/Value"},
    };
    Plan("FUNC/1/AI/OUT_SCALE/Unit", Variant::Lng(kKgPerHour));
    const clsDataElement& unit = Element("FUNC/1/AI/OUT_SCALE/Unit");
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(device.SetValue(r.value, "5"));
        clsDataElement& el = Element(r.value);
        const Variant held = el.TransientValue.Value();
        device.ScheduleAddressFailure(static_cast<uint8_t>(unit.Slot), static_cast<uint8_t>(unit.index), false,
                                      dtm::frame::SimulatedDevice::kInvalidRange);
        if (r.window) {
            std::vector<platform::P<platform::rt::TransRequest>> requests{
                std::make_shared<platform::rt::TransRequest>()};
            requests[0]->DataElement = Params().Item(r.read);
            auto finished = std::make_shared<Finished>();
            ASSERT_TRUE(session.Context()->OnlineService()->StartGroup("{window}", requests, finished));
            platform::app::EventLoop::Instance().Advance(5000);
            ASSERT_EQ(finished->count, 1);
            EXPECT_FALSE(finished->good);
        } else {
            EXPECT_FALSE((*r.read ? session.Upload(r.read) : session.Upload()).ok);
        }
        EXPECT_TRUE(platform::com::Identical(el.TransientValue, held)) << platform::com::CStr(el.TransientValue);
        EXPECT_EQ(el.nTransientUnit, kKgPerHour);
        EXPECT_FALSE(platform::com::Identical(el.DeviceValue, Variant::Sng(5.0f)) && el.nDeviceUnit == kKgPerHour);
        platform::app::ErrorSink::Instance().Clear();
    }
}

// A window reads the output scale's upper value without the rest of its
// record: the unit of the number is read all the same, and the value shown
// in the planned kg/h means the device's 250 g/s.
TEST_P(DeviceOfEitherModel, AReadOfARecordsFieldReadsItsUnitToo) {
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/OUT_SCALE/Unit", "1318"));  // g/s
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/OUT_SCALE/Up_Val", "250"));
    Plan("FUNC/1/AI/OUT_SCALE/Unit", Variant::Lng(kKgPerHour));
    std::vector<platform::P<platform::rt::TransRequest>> requests{std::make_shared<platform::rt::TransRequest>()};
    requests[0]->DataElement = Params().Item("FUNC/1/AI/OUT_SCALE/Up_Val");
    auto finished = std::make_shared<Finished>();
    ASSERT_TRUE(session.Context()->OnlineService()->StartGroup("{window}", requests, finished));
    platform::app::EventLoop::Instance().Advance(5000);
    ASSERT_EQ(finished->count, 1);

    const clsDataElement& el = Element("FUNC/1/AI/OUT_SCALE/Up_Val");
    EXPECT_TRUE(platform::com::Identical(el.DeviceValue, Variant::Sng(250.0f)));
    EXPECT_EQ(el.nDeviceUnit, 1318);
    EXPECT_NEAR(platform::com::CDbl(el.TransientValue), 900.0, 1E-3);
    EXPECT_EQ(el.nTransientUnit, kKgPerHour);
}

INSTANTIATE_TEST_SUITE_P(BothModels, DeviceOfEitherModel,
                         ::testing::Values(ModelCase{"RXD218", kRxd218Model}, ModelCase{"RXD214", kRxd214Model}),
                         dtm::testing::CaseName<ModelCase>);

const Step kBlockUpload{Step::Upload, {"FUNC/1/AI/"}};
const Step kUnitUpload{Step::Upload, {kMassFlowUnits}};
const Step kScaleRead{Step::WindowRead, {"FUNC/1/AI/PV_SCALE/", "FUNC/1/AI/SIMULATE/"}};
INSTANTIATE_TEST_SUITE_P(
    Sequences, PartsOfTheDataSet,
    ::testing::Values(PartsCase{"BlockThenUnit_RXD218", kRxd218Model, {kBlockUpload, kUnitUpload}},
                      PartsCase{"UnitThenBlock_RXD218", kRxd218Model, {kUnitUpload, kBlockUpload}},
                      PartsCase{"BlockWindowUnit_RXD218", kRxd218Model, {kBlockUpload, kScaleRead, kUnitUpload}},
                      PartsCase{"WindowThenUnit_RXD218", kRxd218Model, {kScaleRead, kUnitUpload}},
                      PartsCase{"BlockThenUnit_RXD214", kRxd214Model, {kBlockUpload, kUnitUpload}},
                      PartsCase{"UnitWindowBlock_RXD214", kRxd214Model, {kUnitUpload, kScaleRead, kBlockUpload}}),
    dtm::testing::CaseName<PartsCase>);

}  // namespace
