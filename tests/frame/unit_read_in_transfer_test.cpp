// A unit read from the device in any transfer: the values the same transfer
// read keep the numbers the device coded, whether they came before or after
// the unit; the values it did not read are converted into the device's unit,
// so that a range planned offline keeps its meaning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ModelInstances.h"
#include "core/services/ProjectHelpers.h"
#include "frame/DeviceChannel.h"
#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/com/PropertyBag.h"
#include "platform/rt/IPrivateProcess.h"
#include "platform/rt/OnlineService.h"
#include "platform/rt/TransRequest.h"

namespace {

using dtm::clsDataElement;
using platform::Variant;

constexpr int32_t kKgPerSecond = 1322;
constexpr int32_t kKgPerHour = 1324;
constexpr const char* kMassFlowUnits = "TRANS/1/FlowCori/MASS_FLOW_UNITS";

// What the device holds, in kg/s, apart from the model's defaults.
const std::map<std::string, float> kDeviceValues = {
    {"TRANS/1/FlowCori/MASS_FLOW_HI_LIMIT", 0.5f},
    {"FUNC/1/AI/PV_SCALE/Up_Val", 0.25f},
    {"FUNC/1/AI/PV_SCALE/Lo_Val", -0.125f},
};

class Finished : public platform::rt::IPrivateProcess {
public:
    void OnProcessProgress(const std::string&, int16_t, const Variant&) override {}
    void OnProcessFinished(const std::string&, const Variant&) override { ++count; }
    int count = 0;
};

enum class Planned { InThisInstance, StoredAndLoaded };

struct ReadCase {
    const char* name;
    dtm::testing::ModelOfCase model;
    Planned planned;
    std::vector<const char*> reads;  // in this order, in one transfer
    std::vector<const char*> earlier = {};  // a transfer before the plan
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class UnitReadInTransfer : public dtm::testing::ModelInstanceFixture<ReadCase> {
protected:
    void SetUp() override {
        ModelInstanceFixture::SetUp();
        ASSERT_TRUE(session.SetCommunication());
        for (const auto& [path, value] : kDeviceValues) ASSERT_TRUE(device.SetValue(path, std::to_string(value)));
    }

    // The user plans kg/h offline: every value expressed in the mass-flow
    // unit is converted; those values, and what each held in kg/s before.
    std::map<std::string, double> PlanKilogramsPerHour() {
        std::map<std::string, double> before;
        for (const auto& item : Params()) {
            const auto& el = dynamic_cast<const clsDataElement&>(*item);
            if (el.nTransientUnit == kKgPerSecond && !el.TransientValue.IsEmpty())
                before[el.Name] = platform::com::CDbl(el.TransientValue);
        }
        Element(kMassFlowUnits).TransientValue = Variant::Lng(kKgPerHour);
        Params().NotifyChange(Params().Item(kMassFlowUnits), "");
        std::map<std::string, double> dependents;
        for (const auto& [path, value] : before)
            if (Element(path).nTransientUnit == kKgPerHour) dependents[path] = value;
        return dependents;
    }

    clsDataElement& Element(const std::string& path) const {
        return dynamic_cast<clsDataElement&>(*instance->Context()->Parameters()->Item(path));
    }
    platform::rt::Parameters& Params() const { return *instance->Context()->Parameters(); }

    // One transfer that reads the paths in their order.
    void Read(const std::vector<const char*>& paths) {
        std::vector<platform::P<platform::rt::TransRequest>> requests;
        for (const char* path : paths) {
            requests.push_back(std::make_shared<platform::rt::TransRequest>());
            requests.back()->DataElement = Params().Item(path);
        }
        auto finished = std::make_shared<Finished>();
        ASSERT_TRUE(instance->Context()->OnlineService()->StartGroup("{read}", requests, finished));
        platform::app::EventLoop::Instance().Advance(5000);
        ASSERT_EQ(finished->count, 1);
    }

    dtm::frame::DeviceChannel channel{*session.Communication(), device};
    dtm::frame::FrameSession* instance = &session;
    std::unique_ptr<dtm::frame::FrameSession> loaded;
    std::unique_ptr<dtm::frame::DeviceChannel> channelOfLoaded;
};

TEST_P(UnitReadInTransfer, ReadValuesStayAsCodedAndTheOthersKeepTheirMeaning) {
    const ReadCase& c = GetParam();
    if (!c.earlier.empty()) Read(c.earlier);
    const std::map<std::string, double> dependents = PlanKilogramsPerHour();
    // The measured value, its limits, and the scale and simulated value of
    // each AI block on the mass flow channel.
    ASSERT_GE(dependents.size(), 6u);
    ASSERT_TRUE(dependents.count("FUNC/1/AI/PV_SCALE/Up_Val"));
    ASSERT_NEAR(platform::com::CDbl(Element("FUNC/1/AI/PV_SCALE/Up_Val").TransientValue),
                dependents.at("FUNC/1/AI/PV_SCALE/Up_Val") * 3600, 0.001);

    if (c.planned == Planned::StoredAndLoaded) {
        platform::com::PropertyBag bag;
        ASSERT_TRUE(session.Save(bag));
        loaded = LoadInto(bag);
        ASSERT_TRUE(loaded->Environment());
        ASSERT_TRUE(loaded->Config());
        ASSERT_TRUE(loaded->SetCommunication());
        instance = loaded.get();
        channelOfLoaded = std::make_unique<dtm::frame::DeviceChannel>(*loaded->Communication(), device);
    }

    Read(c.reads);

    std::set<std::string> read;
    for (const char* path : c.reads)
        for (const auto& [dependent, before] : dependents)
            if (dependent.starts_with(path)) read.insert(dependent);
    EXPECT_EQ(read.size(), c.reads.size() == 1 ? 0u : kDeviceValues.size());
    EXPECT_TRUE(dtm::IsSameValue(Element(kMassFlowUnits).TransientValue, Variant::Lng(kKgPerSecond)));
    for (const auto& [path, before] : dependents) {
        SCOPED_TRACE(path);
        const clsDataElement& el = Element(path);
        EXPECT_EQ(el.nTransientUnit, kKgPerSecond);
        if (read.count(path)) {
            EXPECT_TRUE(platform::com::Identical(el.TransientValue, el.DeviceValue));
            EXPECT_TRUE(platform::com::Identical(el.TransientValue, Variant::Sng(kDeviceValues.at(path))));
            EXPECT_EQ(el.nDeviceUnit, kKgPerSecond);
        } else {
            // Back from kg/h: the number it held before the plan, to the Single's precision.
            EXPECT_NEAR(platform::com::CDbl(el.TransientValue), before, std::abs(before) * 1E-6);
        }
    }
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

// The device reports its unit, kg/h, for a data set planned in kg/s whose
// scale holds values that kg/h cannot express (1E+37 kg/s is past the
// largest Single in kg/h) or that mean "no limit" (the largest Single, the
// profile's start value): the answer is taken whole. The unit stands as the
// device coded it, every dependent is in it, the values the transfer read
// are as coded, "no limit" stays "no limit", and the value that cannot be
// expressed keeps its number, flagged as one to be entered again.
class UnitTakenWhole : public UnitReadInTransfer {};

TEST_P(UnitTakenWhole, AValueTheUnitCannotExpressNeitherStopsTheUnitNorIsLost) {
    const ReadCase& c = GetParam();
    constexpr const char* kHiLimit = "TRANS/1/FlowCori/MASS_FLOW_HI_LIMIT";
    const struct {
        const char* path;
        float planned;
        bool flagged;
    } scale[] = {
        {"FUNC/1/AI/PV_SCALE/Up_Val", 1E+37f, true},
        {"FUNC/1/AI/PV_SCALE/Lo_Val", -std::numeric_limits<float>::max(), false},
        {"FUNC/1/AI/SIMULATE/Value", 3.402823E+38f, false},
    };
    for (const auto& s : scale) Element(s.path).TransientValue = Variant::Sng(s.planned);
    ASSERT_TRUE(device.SetValue(kMassFlowUnits, std::to_string(kKgPerHour)));

    Read(c.reads);

    const clsDataElement& unit = Element(kMassFlowUnits);
    EXPECT_TRUE(dtm::IsSameValue(unit.TransientValue, Variant::Lng(kKgPerHour)));
    EXPECT_EQ(unit.StatusFlags() & 0xFFF000, 0) << "the unit is taken without an error";
    const bool limitRead = std::find(c.reads.begin(), c.reads.end(), std::string_view(kHiLimit)) != c.reads.end();
    if (limitRead) {
        // The device holds its limit in its unit: 0.5 kg/s as 1800 kg/h.
        EXPECT_TRUE(platform::com::Identical(Element(kHiLimit).TransientValue, Variant::Sng(1800.0f)))
            << platform::com::CDbl(Element(kHiLimit).TransientValue);
    }
    EXPECT_EQ(Element(kHiLimit).nTransientUnit, kKgPerHour);
    for (const auto& s : scale) {
        SCOPED_TRACE(s.path);
        const clsDataElement& el = Element(s.path);
        EXPECT_TRUE(platform::com::Identical(el.TransientValue, Variant::Sng(s.planned)));
        EXPECT_EQ(el.nTransientUnit, kKgPerHour);
        EXPECT_EQ(el.StatusFlags() & 0x8, s.flagged ? 0x8 : 0);
    }
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

const std::vector<const char*> kUnitOnly = {kMassFlowUnits};
const std::vector<const char*> kUnitFirst = {kMassFlowUnits, "TRANS/1/FlowCori/MASS_FLOW_HI_LIMIT",
                                             "FUNC/1/AI/PV_SCALE/"};
const std::vector<const char*> kUnitLast = {"TRANS/1/FlowCori/MASS_FLOW_HI_LIMIT", "FUNC/1/AI/PV_SCALE/",
                                            kMassFlowUnits};

using dtm::testing::kRxd214Model;
using dtm::testing::kRxd218Model;
constexpr Planned kHere = Planned::InThisInstance;
INSTANTIATE_TEST_SUITE_P(
    BothOrders, UnitReadInTransfer,
    ::testing::Values(ReadCase{"UnitOnly_RXD218", kRxd218Model, kHere, kUnitOnly},
                      ReadCase{"UnitFirst_RXD218", kRxd218Model, kHere, kUnitFirst},
                      ReadCase{"UnitLast_RXD218", kRxd218Model, kHere, kUnitLast},
                      ReadCase{"UnitOnly_RXD214", kRxd214Model, kHere, kUnitOnly},
                      ReadCase{"UnitFirst_RXD214", kRxd214Model, kHere, kUnitFirst},
                      ReadCase{"UnitLast_RXD214", kRxd214Model, kHere, kUnitLast},
                      // What an earlier transfer read is converted like any other value.
                      ReadCase{"UnitOnlyAfterAnEarlierRead_RXD218", kRxd218Model, kHere, kUnitOnly, kUnitLast},
                      ReadCase{"LoadedUnitOnly_RXD218", kRxd218Model, Planned::StoredAndLoaded, kUnitOnly},
                      ReadCase{"LoadedUnitLast_RXD218", kRxd218Model, Planned::StoredAndLoaded, kUnitLast}),
    dtm::testing::CaseName<ReadCase>);

const std::vector<const char*> kUnitThenLimit = {kMassFlowUnits, "TRANS/1/FlowCori/MASS_FLOW_HI_LIMIT"};
const std::vector<const char*> kLimitThenUnit = {"TRANS/1/FlowCori/MASS_FLOW_HI_LIMIT", kMassFlowUnits};
INSTANTIATE_TEST_SUITE_P(BothOrders, UnitTakenWhole,
                         ::testing::Values(ReadCase{"UnitOnly_RXD218", kRxd218Model, kHere, kUnitOnly},
                                           ReadCase{"UnitFirst_RXD218", kRxd218Model, kHere, kUnitThenLimit},
                                           ReadCase{"UnitLast_RXD218", kRxd218Model, kHere, kLimitThenUnit},
                                           ReadCase{"UnitOnly_RXD214", kRxd214Model, kHere, kUnitOnly},
                                           ReadCase{"UnitLast_RXD214", kRxd214Model, kHere, kLimitThenUnit}),
                         dtm::testing::CaseName<ReadCase>);

}  // namespace
