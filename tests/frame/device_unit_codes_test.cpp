// Unit codes as the device codes them, Unsigned16: whatever code from 0 to
// 65535 the unit elements of either model report, the upload takes it, the
// values that depend on it follow it, and the data set stores and loads it
// exactly; a page shows such a code and a data set holding it loads.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ModelInstances.h"
#include "WorkingFolder.h"
#include "core/services/ProjectHelpers.h"
#include "frame/DeviceChannel.h"
#include "frame/PageScriptInterpreter.h"
#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/app/MessageBox.h"
#include "platform/com/PropertyBag.h"
#include "platform/ui/Environment.h"

namespace {

using dtm::clsDataElement;
using platform::Variant;
using platform::com::PropertyBag;

// The elements that hold a unit code: the transducer block's units, the
// output unit of each AI block and the unit of each totaliser.
bool IsUnitElement(const clsDataElement& el) {
    if (el.ValueType != 3) return false;
    const std::string& name = el.Name;
    return name.ends_with("_UNITS") || name.ends_with("_UNIT") || name.ends_with("/OUT_SCALE/Unit") ||
           name.ends_with("/UNIT_TOT");
}

// The values expressed in a unit element's unit (those of them the model has).
std::vector<std::string> DependentsOf(const std::string& unitPath) {
    const auto cut = [&](const std::string& tail) { return unitPath.substr(0, unitPath.size() - tail.size()); };
    if (unitPath.ends_with("/OUT_SCALE/Unit")) {
        const std::string block = cut("OUT_SCALE/Unit");
        return {block + "OUT/Value", block + "OUT_SCALE/Up_Val", block + "OUT_SCALE/Lo_Val", block + "HI_HI_LIM",
                block + "HI_LIM", block + "LO_LIM", block + "LO_LO_LIM", block + "ALARM_HYS", block + "FSAFE_VALUE"};
    }
    if (unitPath.ends_with("/UNIT_TOT")) {
        const std::string block = cut("UNIT_TOT");
        return {block + "TOTAL/Value", block + "PRESET_TOT", block + "HI_HI_LIM", block + "HI_LIM", block + "LO_LIM",
                block + "LO_LO_LIM", block + "ALARM_HYS"};
    }
    if (unitPath.ends_with("_UNITS")) {
        const std::string quantity = cut("_UNITS");
        return {quantity + "/Value", quantity + "_LO_LIMIT", quantity + "_HI_LIMIT"};
    }
    return {};
}

struct CodeCase {
    const char* name;
    dtm::testing::ModelOfCase model;
    int32_t code;
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class DeviceUnitCodes : public dtm::testing::ModelInstanceFixture<CodeCase> {
protected:
    void SetUp() override {
        ModelInstanceFixture::SetUp();
        ASSERT_TRUE(session.SetCommunication());
    }

    dtm::frame::DeviceChannel channel{*session.Communication(), device};
};

TEST_P(DeviceUnitCodes, AreHeldFollowedStoredAndLoaded) {
    const int32_t code = GetParam().code;
    std::vector<std::string> units;
    for (const auto& item : Params()) {
        const auto& el = dynamic_cast<const clsDataElement&>(*item);
        if (!IsUnitElement(el)) continue;
        units.push_back(el.Name);
        ASSERT_TRUE(device.SetValue(el.Name, std::to_string(code))) << el.Name;
    }
    ASSERT_EQ(units.size(), 18u);  // 10 of the transducer block, 6 AI blocks, 2 totalisers

    const auto upload = UploadStoreAndLoad();
    const auto& stored = upload.stored;
    const auto& loaded = upload.loaded;
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());

    // The code's entry: an Integer as far as it reaches, a Long beyond.
    const auto unitEntryType = code <= 32767 ? platform::com::VarType::Integer : platform::com::VarType::Long;
    size_t dependents = 0;
    for (const std::string& unit : units) {
        for (const auto* s : {&session, loaded.get()}) {
            const clsDataElement& el = ElementOf(*s, unit);
            EXPECT_TRUE(dtm::IsSameValue(el.TransientValue, Variant::Lng(code))) << unit;
            EXPECT_EQ(el.StatusFlags() & 0xF000, 0) << unit;
        }
        for (const std::string& path : DependentsOf(unit)) {
            if (!session.Context()->Parameters()->Find(path)) continue;
            ++dependents;
            EXPECT_EQ(Element(path).nTransientUnit, code) << path;
            EXPECT_EQ(ElementOf(*loaded, path).nTransientUnit, code) << path;
            EXPECT_EQ(stored.ReadProperty(path + ".Unit").Type(), unitEntryType) << path;
        }
    }
    EXPECT_EQ(dependents, 92u);  // 8 measured values, 6 AI blocks, 2 totalisers
    EXPECT_EQ(dtm::testing::DataSetText(upload.storedAgain), dtm::testing::DataSetText(stored));
}

using dtm::testing::kRxd214Model;
using dtm::testing::kRxd218Model;
INSTANTIATE_TEST_SUITE_P(BothModels, DeviceUnitCodes,
                         ::testing::Values(CodeCase{"RXD214_0", kRxd214Model, 0},
                                           CodeCase{"RXD214_32767", kRxd214Model, 32767},
                                           CodeCase{"RXD214_32768", kRxd214Model, 32768},
                                           CodeCase{"RXD214_65535", kRxd214Model, 65535},
                                           CodeCase{"RXD218_0", kRxd218Model, 0},
                                           CodeCase{"RXD218_32767", kRxd218Model, 32767},
                                           CodeCase{"RXD218_32768", kRxd218Model, 32768},
                                           CodeCase{"RXD218_65535", kRxd218Model, 65535}),
                         dtm::testing::CaseName<CodeCase>);

// What a user of the command-line frame sees: the measured values window
// reads a unit code past 32767 and shows it with the values, and the data set
// stored then loads.
TEST(DeviceUnitCodePages, AreShownAndTheirDataSetLoads) {
    const auto reset = [] {
        platform::ui::Environment::Instance().Reset();
        platform::app::EventLoop::Instance().Reset();
        platform::app::MessageBoxHandler::Instance().Clear();
        platform::app::ErrorSink::Instance().Clear();
    };
    reset();
    WorkingFolder working;
    std::ostringstream out;
    {
        dtm::frame::PageScriptInterpreter script(out, dtm::frame::PageScriptOptions{});
        const auto say = [&](const std::string& line) {
            const size_t from = out.str().size();
            script.RunLine(line);
            return out.str().substr(from);
        };
        say("device set TRANS/1/FlowCori/MASS_FLOW_UNITS 40000");
        ASSERT_EQ(say("connect"), "connected\n");
        say("open 7");
        say("check ctlStatus.ctlCycle.chkCycle on");
        say("tick 1000");
        EXPECT_NE(say("rows ctlMeasOView").find("@TRANS/1/FlowCori/MASS_FLOW/Value \"Mass flow\" = \"0.001455\" "
                                                "\"#40000\""),
                  std::string::npos);
        say("check ctlStatus.ctlCycle.chkCycle off");
        say("close");
        ASSERT_EQ(say("save units.dtm"), "saved units.dtm\n");
        EXPECT_EQ(say("load units.dtm").rfind("loaded units.dtm into a new instance\n", 0), 0u);
        say("open 8");
        say("tab TabStrip 2");
        const std::string rows = say("rows");
        EXPECT_NE(rows.find("@TRANS/1/FlowCori/MASS_FLOW_UNITS \"22: Mass flow unit\" = \"40000\""),
                  std::string::npos);
        EXPECT_NE(rows.find("@TRANS/1/FlowCori/MASS_FLOW_HI_LIMIT \"24: Mass flow upper limit\" = \"0.3333333\" "
                            "\"#40000\""),
                  std::string::npos);
    }
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
    reset();
}

}  // namespace
