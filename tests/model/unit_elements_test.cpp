// The unit elements the data model names for a value (UnitElementsOf,
// UnitSidesOf), which it works out once per element: what they are for each
// kind of value and record, and that an answer follows what it depends on, an
// AI block's CHANNEL as the device and the data set hold it, and the
// collection itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/ModelInstance.h"
#include "model/elements/DataModelHelpers.h"
#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "platform/rt/Parameters.h"

namespace dtm {
namespace {

using platform::Variant;

constexpr int16_t kChannelDensity = 281;
constexpr int16_t kChannelTemperature = 285;

struct Instance {
    frame::ModelInstance instance = frame::NewModelInstance();

    platform::rt::Parameters& Params() const { return instance.Parameters(); }
    platform::P<clsDataElement> At(const std::string& path) const { return ElementAt(Params(), path); }
    // The paths of the unit elements the model names for the element at `path`.
    std::vector<std::string> UnitsOf(const std::string& path) const {
        std::vector<std::string> paths;
        for (const auto& unit : instance.model->UnitElementsOf(instance.ctx, At(path))) paths.push_back(unit->Name());
        return paths;
    }
    // The paths of the element's unit sides (device's, shown), "" for none.
    std::pair<std::string, std::string> SidesOf(const std::string& path) const {
        const auto [device, shown] = instance.model->UnitSidesOf(instance.ctx, *At(path));
        return {device ? device->Name : "", shown ? shown->Name : ""};
    }
};

TEST(UnitElements, OfEachKindOfValueAndRecord) {
    const Instance model;
    const struct {
        const char* path;
        std::vector<std::string> units;
    } cases[] = {
        {"FUNC/1/AI/HI_LIM", {"FUNC/1/AI/OUT_SCALE/Unit"}},
        {"FUNC/1/AI/OUT_SCALE/", {"FUNC/1/AI/OUT_SCALE/Unit"}},
        {"FUNC/4/TOT/TOTAL/Value", {"FUNC/4/TOT/UNIT_TOT"}},
        {"FUNC/4/TOT/TOTAL/", {"FUNC/4/TOT/UNIT_TOT"}},
        {"TRANS/1/FlowCori/MASS_FLOW_LO_LIMIT", {"TRANS/1/FlowCori/MASS_FLOW_UNITS"}},
        {"FUNC/1/AI/PV_SCALE/Up_Val", {"FUNC/1/AI/CHANNEL", "TRANS/1/FlowCori/MASS_FLOW_UNITS"}},
        {"FUNC/1/AI/PV_SCALE/", {"FUNC/1/AI/CHANNEL", "TRANS/1/FlowCori/MASS_FLOW_UNITS"}},
        {"FUNC/1/AI/SIMULATE/", {"FUNC/1/AI/CHANNEL", "TRANS/1/FlowCori/MASS_FLOW_UNITS"}},
        {"FUNC/1/AI/CHANNEL", {}},
        {"PHYS/TAG_DESC", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Asked twice: the second answer is the one worked out before.
        EXPECT_EQ(model.UnitsOf(c.path), c.units);
        EXPECT_EQ(model.UnitsOf(c.path), c.units);
    }
    EXPECT_EQ(model.SidesOf("FUNC/1/AI/HI_LIM"),
              std::make_pair(std::string("FUNC/1/AI/OUT_SCALE/Unit"), std::string("FUNC/1/AI/OUT_SCALE/Unit")));
    EXPECT_EQ(model.SidesOf("FUNC/1/AI/PV_SCALE/"), std::make_pair(std::string(), std::string()));
}

TEST(UnitElements, AScaleFollowsItsBlocksChannelOnTheDeviceAndInTheDataSet) {
    const Instance model;
    const std::string scale = "FUNC/1/AI/PV_SCALE/Up_Val";
    const auto channel = model.At("FUNC/1/AI/CHANNEL");
    const auto& first = model.instance.model->UnitElementsOf(model.instance.ctx, model.At(scale));
    const std::vector<platform::rt::El> firstUnits = first;

    // The device's channel decides the unit the values are read in.
    channel->DeviceValue = Variant::Lng(kChannelDensity);
    EXPECT_EQ(model.UnitsOf(scale), (std::vector<std::string>{"FUNC/1/AI/CHANNEL", "TRANS/1/FlowCori/DENSITY_UNITS"}));
    EXPECT_EQ(model.UnitsOf("FUNC/1/AI/PV_SCALE/"),
              (std::vector<std::string>{"FUNC/1/AI/CHANNEL", "TRANS/1/FlowCori/DENSITY_UNITS"}));
    EXPECT_EQ(model.SidesOf(scale), std::make_pair(std::string("TRANS/1/FlowCori/DENSITY_UNITS"),
                                                   std::string("TRANS/1/FlowCori/MASS_FLOW_UNITS")));

    // Until the device has reported its channel, the data set's is taken for it.
    channel->DeviceValue = Variant();
    channel->TransientValue = Variant::Int(kChannelTemperature);
    EXPECT_EQ(model.UnitsOf(scale),
              (std::vector<std::string>{"FUNC/1/AI/CHANNEL", "TRANS/1/FlowCori/TEMPERATURE_UNITS"}));
    EXPECT_EQ(model.SidesOf(scale), std::make_pair(std::string("TRANS/1/FlowCori/TEMPERATURE_UNITS"),
                                                   std::string("TRANS/1/FlowCori/TEMPERATURE_UNITS")));

    // A channel that names no measured value leaves the CHANNEL alone.
    channel->TransientValue = Variant::Int(1);
    EXPECT_EQ(model.UnitsOf(scale), (std::vector<std::string>{"FUNC/1/AI/CHANNEL"}));

    // The list handed out first still holds what it held.
    EXPECT_EQ(first, firstUnits);
}

TEST(UnitElements, AreThoseOfTheCollectionAsItIsNow) {
    Instance model;
    const auto before = model.At("FUNC/1/AI/OUT_SCALE/Unit");
    EXPECT_EQ(model.instance.model->UnitElementsOf(model.instance.ctx, model.At("FUNC/1/AI/HI_LIM")).front(), before);

    // A new collection has new elements, and the units are among them.
    model.instance.model->CreateModel(model.instance.ctx);
    const auto after = model.At("FUNC/1/AI/OUT_SCALE/Unit");
    ASSERT_NE(after, before);
    const auto& units = model.instance.model->UnitElementsOf(model.instance.ctx, model.At("FUNC/1/AI/HI_LIM"));
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units.front(), after);

    // A value asked for before its unit element came into the collection has one once it is there.
    const auto limit = model.At("FUNC/1/AI/HI_LIM");
    model.Params().Reset();
    model.Params().Add(limit);
    EXPECT_EQ(model.UnitsOf("FUNC/1/AI/HI_LIM"), std::vector<std::string>{});
    model.Params().Add(after);
    EXPECT_EQ(model.UnitsOf("FUNC/1/AI/HI_LIM"), std::vector<std::string>{"FUNC/1/AI/OUT_SCALE/Unit"});
}

}  // namespace
}  // namespace dtm
