// The windows against a device that holds its values in other units than
// the user planned offline: what a window reads shows with its meaning in
// the unit the row shows, and what a window sends reaches the device as the
// user's value in the device's unit.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <tuple>

#include "frame/PageScriptInterpreter.h"
#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/app/MessageBox.h"
#include "platform/ui/Environment.h"

namespace dtm::frame {
namespace {

struct WindowCase {
    const char* name;
    const char* script;    // offline plan, the device's values, then the windows
    const char* expected;  // a line of the output
};

constexpr WindowCase kCases[] = {
    {"AlarmWindowReadsAnAILimit",
     "open 1 path=ctlOffline.TabStrip.3\n"
     "select @FUNC/1/AI/OUT_SCALE/Unit 1324\n"
     "tab ctlIOp.ctlIOpFuncAI.TabStrip 2\n"
     "type @FUNC/1/AI/HI_LIM \"450\"\n"
     "close\n"
     "device set FUNC/1/AI/HI_LIM 0.1666667\n"
     "connect\n"
     "open 4\n"
     "check ctlStatus.ctlCycle.chkCycle on\n"
     "tick 4000\n"
     "check ctlStatus.ctlCycle.chkCycle off\n"
     "close\n"
     "open 1 path=ctlOffline.TabStrip.3\n"
     "tab ctlIOp.ctlIOpFuncAI.TabStrip 2\n"
     "rows ctlIOp.ctlIOpFuncAI.picOutputLimits\n",
     "@FUNC/1/AI/HI_LIM \"Upper warning limit\" = \"600.00\" \"kg/h\""},
    {"AlarmWindowReadsATotaliserLimit",
     "open 1 path=ctlOffline.TabStrip.3\n"
     "tab ctlIOp.TabStrip 4\n"
     "select @FUNC/4/TOT/UNIT_TOT 1092\n"  // t; the device counts kg
     "close\n"
     "device set FUNC/4/TOT/HI_LIM 52596000\n"
     "connect\n"
     "open 4\n"
     "tab TabStrip 4\n"
     "tab ctlAlarmAI.TabStrip 2\n"
     "check ctlStatus.ctlCycle.chkCycle on\n"
     "tick 4000\n"
     "check ctlStatus.ctlCycle.chkCycle off\n"
     "rows ctlAlarmAI.frmUpperWarn\n",
     "@FUNC/4/TOT/HI_LIM \"Upper warning limit\" = \"52596.0000\" \"t\""},
    {"OutputsWindowReadsAnOutput",
     "open 1 path=ctlOffline.TabStrip.3\n"
     "select @FUNC/1/AI/OUT_SCALE/Unit 1324\n"
     "close\n"
     "device set FUNC/1/AI/TARGET_MODE 16\n"  // manual: the output holds what is set
     "tick 1000\n"
     "device set FUNC/1/AI/OUT/Value 0.25\n"
     "connect\n"
     "open 71\n"  // the overview: the outputs without their scales
     "check ctlStatus.ctlCycle.chkCycle on\n"
     "tick 4000\n"
     "check ctlStatus.ctlCycle.chkCycle off\n"
     "rows ctlMeasOutOView\n",
     "@FUNC/1/AI/OUT/Value \"Output value\" = \"900.00\" \"kg/h\""},
    {"SimulationSendsInTheDevicesUnit",
     // The simulated value is in the unit of the channel's measured value.
     "open 8\n"
     "tab TabStrip 2\n"
     "select @TRANS/1/FlowCori/MASS_FLOW_UNITS 1324\n"
     "close\n"
     "connect\n"
     "open 2\n"
     "check ctlStatus.ctlCycle.chkCycle off\n"
     "type ctlSimuCh.ctlParameter.2 \"360\"\n"
     "expect @FUNC/1/AI/SIMULATE/Value display = \"360\"\n"
     "device log\n"
     "click ctlSimuCh.cmdTransfer\n"
     "tick 500\n"
     "device log\n",
     // 360 kg/h as the device's 0.1 kg/s.
     "slot 1 index 50 w {00 3D CC CC CD 00} -> ok"},
};

class WindowsAgainstTheDevicesUnits
    : public ::testing::TestWithParam<std::tuple<WindowCase, const char*>> {
protected:
    WindowsAgainstTheDevicesUnits() { Reset(); }
    ~WindowsAgainstTheDevicesUnits() override { Reset(); }
    static void Reset() {
        platform::ui::Environment::Instance().Reset();
        platform::app::EventLoop::Instance().Reset();
        platform::app::MessageBoxHandler::Instance().Clear();
        platform::app::ErrorSink::Instance().Clear();
    }
};

TEST_P(WindowsAgainstTheDevicesUnits, ShowAndSendValuesWithTheirMeaning) {
    const auto& [c, device] = GetParam();
    std::ostringstream out;
    PageScriptOptions options;
    options.device = device;
    {
        PageScriptInterpreter script(out, options);
        std::istringstream lines(c.script);
        for (std::string line; std::getline(lines, line);) script.RunLine(line);
        script.End();
    }
    const std::string output = out.str();
    EXPECT_NE(output.find(c.expected), std::string::npos) << output;
    EXPECT_EQ(output.find("error"), std::string::npos) << output;
    EXPECT_EQ(output.find("expect FAILED"), std::string::npos) << output;
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

INSTANTIATE_TEST_SUITE_P(BothModels, WindowsAgainstTheDevicesUnits,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values("RXD 218", "RXD 214")),
                         [](const auto& info) {
                             const std::string model = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" + model.substr(4);
                         });

}  // namespace
}  // namespace dtm::frame
