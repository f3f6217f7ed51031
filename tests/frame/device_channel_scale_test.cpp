// An AI block whose channel the device holds other than the data set: the
// device holds the block's scale and simulated value in the unit of its own
// channel's quantity, which the row's unit (of the data set's channel)
// cannot express. A read keeps the device's number with the device's unit
// and leaves the row as planned; a download does not write the planned
// number into the other quantity.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "ModelInstances.h"
#include "frame/DeviceChannel.h"
#include "frame/FrameSession.h"
#include "model/elements/clsDataElement.h"
#include "platform/com/Variant.h"
#include "platform/rt/Parameters.h"

namespace {

using dtm::clsDataElement;
using platform::Variant;

constexpr int32_t kKgPerSecond = 1322;
constexpr int32_t kFahrenheit = 1002;
constexpr const char* kUpper = "FUNC/1/AI/PV_SCALE/Up_Val";
constexpr const char* kSimulated = "FUNC/1/AI/SIMULATE/Value";

struct ScaleCase {
    const char* name;
    dtm::testing::ModelOfCase model;
    const char* path;  // the part transferred
    std::vector<const char*> values;  // those of its values that follow the channel
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ChannelOtherOnTheDevice : public dtm::testing::ModelInstanceFixture<ScaleCase> {
protected:
    void SetUp() override {
        ModelInstanceFixture::SetUp();
        ASSERT_TRUE(session.SetCommunication());
        // The data set measures mass flow in kg/s on AI 1; the device measures temperature in °F.
        ASSERT_EQ(platform::com::CLng(Element("FUNC/1/AI/CHANNEL").TransientValue), 277);
        ASSERT_EQ(Element(kUpper).nTransientUnit, kKgPerSecond);
        ASSERT_TRUE(device.SetValue("TRANS/1/FlowCori/TEMPERATURE_UNITS", std::to_string(kFahrenheit)));
        ASSERT_TRUE(device.SetValue("FUNC/1/AI/CHANNEL", "285"));
        ASSERT_TRUE(device.SetValue(kUpper, "250"));
        ASSERT_TRUE(device.SetValue(kSimulated, "42"));
        for (const char* path : GetParam().values) planned.push_back(Element(path).TransientValue.Value());
    }

    clsDataElement& Element(const std::string& path) const {
        return dynamic_cast<clsDataElement&>(*session.Context()->Parameters()->Item(path));
    }
    std::vector<uint8_t> OnDevice(const std::string& path) const {
        const clsDataElement& el = Element(path);
        return device.Bytes(static_cast<uint8_t>(el.Slot), static_cast<uint8_t>(el.index));
    }

    dtm::frame::DeviceChannel channel{*session.Communication(), device};
    std::vector<Variant> planned;
};

TEST_P(ChannelOtherOnTheDevice, AReadKeepsTheDevicesNumberInTheDevicesUnitAndTheRowAsPlanned) {
    const ScaleCase& c = GetParam();
    ASSERT_TRUE(session.Upload(c.path).finished);
    for (size_t i = 0; i < c.values.size(); ++i) {
        SCOPED_TRACE(c.values[i]);
        const clsDataElement& el = Element(c.values[i]);
        EXPECT_TRUE(platform::com::Identical(el.TransientValue, planned[i])) << platform::com::CDbl(el.TransientValue);
        EXPECT_EQ(el.nTransientUnit, kKgPerSecond);
        EXPECT_FALSE(el.DeviceValue.IsEmpty());
        EXPECT_EQ(el.nDeviceUnit, kFahrenheit);
    }
}

TEST_P(ChannelOtherOnTheDevice, ADownloadLeavesTheDevicesValuesInTheOtherQuantity) {
    const ScaleCase& c = GetParam();
    std::vector<std::vector<uint8_t>> before;
    for (const char* path : c.values) before.push_back(OnDevice(path));
    const auto outcome = session.Download(c.path);
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.ok);
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(OnDevice(c.values[i]), before[i]) << c.values[i];
}

// The data set's channel, read from the device, names no measured value (its
// scale and simulated value have no unit); the device's channel then names a
// temperature: no number of the data set means anything in the device's
// unit, and none is written.
TEST_P(ChannelOtherOnTheDevice, ADataSetChannelOfNoMeasuredValueWritesNothingIntoTheDevicesUnit) {
    const ScaleCase& c = GetParam();
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/CHANNEL", "65535"));
    ASSERT_TRUE(session.Upload("FUNC/1/AI/").finished);
    ASSERT_EQ(platform::com::CLng(Element("FUNC/1/AI/CHANNEL").TransientValue), 65535);
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/CHANNEL", "285"));
    ASSERT_TRUE(device.SetValue(kUpper, "300"));
    ASSERT_TRUE(device.SetValue(kSimulated, "21"));
    // The temperature in the unit the data set holds for it: the unit alone tells nothing.
    const clsDataElement& temperatureUnit = Element("TRANS/1/FlowCori/TEMPERATURE_UNITS");
    ASSERT_TRUE(device.SetValue(temperatureUnit.Name, std::to_string(platform::com::CLng(temperatureUnit.TransientValue))));
    std::vector<std::vector<uint8_t>> before;
    for (const char* path : c.values) before.push_back(OnDevice(path));
    const auto outcome = session.Download(c.path);
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.ok);
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(OnDevice(c.values[i]), before[i]) << c.values[i];
}

using dtm::testing::kRxd214Model;
using dtm::testing::kRxd218Model;
INSTANTIATE_TEST_SUITE_P(
    ScaleAndSimulation, ChannelOtherOnTheDevice,
    ::testing::Values(ScaleCase{"Scale_RXD218", kRxd218Model, "FUNC/1/AI/PV_SCALE/", {kUpper, "FUNC/1/AI/PV_SCALE/Lo_Val"}},
                      ScaleCase{"Scale_RXD214", kRxd214Model, "FUNC/1/AI/PV_SCALE/", {kUpper, "FUNC/1/AI/PV_SCALE/Lo_Val"}},
                      ScaleCase{"Simulation_RXD218", kRxd218Model, "FUNC/1/AI/SIMULATE/", {kSimulated}}),
    dtm::testing::CaseName<ScaleCase>);

}  // namespace

namespace {

// A download of the whole block writes the data set's channel first, and
// then the scale in its unit.
class BlockWithOtherChannelOnTheDevice : public ChannelOtherOnTheDevice {};

TEST_P(BlockWithOtherChannelOnTheDevice, ADownloadWritesTheChannelAndThenTheScale) {
    const auto outcome = session.Download("FUNC/1/AI/");
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(OnDevice("FUNC/1/AI/CHANNEL"), (std::vector<uint8_t>{0x01, 0x15}));
    const auto coded = std::bit_cast<uint32_t>(platform::com::CSng(Element(kUpper).TransientValue));
    const std::vector<uint8_t> scale = OnDevice(kUpper);
    ASSERT_GE(scale.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(scale.begin(), scale.begin() + 4),
              (std::vector<uint8_t>{static_cast<uint8_t>(coded >> 24), static_cast<uint8_t>(coded >> 16),
                                    static_cast<uint8_t>(coded >> 8), static_cast<uint8_t>(coded)}));
}

INSTANTIATE_TEST_SUITE_P(Block, BlockWithOtherChannelOnTheDevice,
                         ::testing::Values(ScaleCase{"Block_RXD218", dtm::testing::kRxd218Model, "FUNC/1/AI/", {kUpper}}),
                         dtm::testing::CaseName<ScaleCase>);

}  // namespace
