// The command language of the command-line frame, run in-process: the
// example script against its expected output, and single commands with good
// and bad input and the exit codes they lead to.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "WorkingFolder.h"
#include "frame/PageScript.h"
#include "frame/ScriptTokens.h"
#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/app/MessageBox.h"
#include "platform/ui/Environment.h"

namespace dtm::frame {
namespace {

// Folder of the example scripts, two levels above the test data folder: each example NAME has a
// NAME.pages script and a NAME.expected output next to it.
const std::string kExamples = std::string(DTM_TEST_DATA_DIR) + "/../../frame/examples/";

// Reads a whole file into a string. A file that cannot be opened gives an empty string, so a
// missing .expected file fails its example by mismatch rather than by an error of its own.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Base fixture for every script test here: the UI environment, event loop, message boxes and error
// sink are process-wide singletons, so they are reset before and after each test to keep posted
// work, queued boxes and trapped errors from leaking into the next one.
class PageScriptTest : public ::testing::Test {
protected:
    PageScriptTest() { Reset(); }
    ~PageScriptTest() override { Reset(); }
    // Static so a test body can also call it between the cases it runs in one go, as the
    // confirmed-command test does for each of its cases.
    static void Reset() {
        platform::ui::Environment::Instance().Reset();
        platform::app::EventLoop::Instance().Reset();
        platform::app::MessageBoxHandler::Instance().Clear();
        platform::app::ErrorSink::Instance().Clear();
    }
    // Runs `script`; answers the exit code, the output in `output`.
    int Run(const std::string& script, PageScriptOptions options = {}) {
        std::istringstream in(script);
        std::ostringstream out;
        // RunPageScript answers the exit code and fills badOption when an option is refused; both
        // output and badOption are members, so each Run replaces what the last one left.
        const int code = RunPageScript(in, out, options, badOption);
        output = out.str();
        return code;
    }
    // Hold only the last Run's text; a test that runs twice must check the first output before the
    // second Run.
    std::string output, badOption;
    // What a script saves by a relative name lands here.
    WorkingFolder working;
};

// One test per example script, named by the example.
class PageScriptExamples : public PageScriptTest, public ::testing::WithParamInterface<const char*> {};

// Runs one example script and compares its whole output with the recorded one.
TEST_P(PageScriptExamples, GiveTheirExpectedOutput) {
    const std::string name = GetParam();
    std::ifstream script(kExamples + name + ".pages");
    ASSERT_TRUE(script) << kExamples;
    std::ostringstream out;
    PageScriptOptions options;
    // Echo is on, so each command line appears in the output next to its result, as the recorded
    // output holds it.
    options.echo = true;
    std::string badOption;
    // The local badOption is unused here, since the default options cannot be refused.
    EXPECT_EQ(RunPageScript(script, out, options, badOption), kScriptOk);
    EXPECT_EQ(out.str(), ReadFile(kExamples + name + ".expected"));
    // The output alone is not enough: any error the run trapped fails the example, even when the
    // text matches.
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

// Each name must have both a .pages and a .expected file in kExamples.
INSTANTIATE_TEST_SUITE_P(Examples, PageScriptExamples,
                         ::testing::Values("ident", "channels", "alarms", "offline", "profile", "measure", "diagnosis",
                                           "online", "outputs", "archive", "address", "simulation", "method",
                                           "monitor", "persistence"),
                         [](const auto& info) { return std::string(info.param); });

// One command case: its script, a line it must print, and the exit code the whole run must answer.
struct CommandCase {
    const char* name;
    const char* script;    // run after opening the identification page
    const char* expected;  // a line of the output
    int exitCode;
};

class PageScriptCommands : public PageScriptTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(PageScriptCommands, WriteTheirOutcome) {
    const CommandCase& c = GetParam();
    // Every case starts on the identification page, so paths such as ctlParameter.0 are relative
    // to ctlIdent.
    EXPECT_EQ(Run(std::string("open RG38N226_4_07.ctlIdent\n") + c.script), c.exitCode) << output;
    // The newline appended to the expected text makes it match only where it ends a line, so
    // output that goes on after it on the same line does not pass.
    EXPECT_NE(output.find(std::string(c.expected) + "\n"), std::string::npos) << output;
}

// Wrong uses of the language (unknown command, bad path, bad number, value out of range, bad
// device argument) answer kScriptCommandError, even though the lines after them still run; a false
// expect answers kScriptExpectFailed; a command used rightly that the DTM refuses (read-only,
// locked, not offered) prints "refused" and keeps kScriptOk. A command with several bad arguments
// names each of them, joined by "; ", as DeviceErrorNamesEachBadArgument shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageScriptCommands,
    ::testing::Values(
        CommandCase{"UnknownCommandGoesOnButFailsTheRun", "frobnicate\nexpect . visible = true",
                    "error: unknown command \"frobnicate\"", kScriptCommandError},
        CommandCase{"BadPath", "rows nothere", "error: no control \"nothere\" on ctlIdent", kScriptCommandError},
        // A misused expect is a wrong use, not a failed expectation.
        CommandCase{"BadPathInExpect", "expect nothere visible = true", "error: no control \"nothere\" on ctlIdent",
                    kScriptCommandError},
        CommandCase{"ExpectWithoutItsValue", "expect ctlParameter.1 display =",
                    "error: usage: expect PATH|state PROP OP VALUE", kScriptCommandError},
        CommandCase{"ExpectWithNoPageOpen", "close\nexpect . visible = true", "error: no page open", kScriptCommandError},
        CommandCase{"UnterminatedQuote", "type ctlParameter.0 \"FT-101", "error: unterminated quote", kScriptCommandError},
        CommandCase{"MissingArgument", "type ctlParameter.0", "error: usage: type PATH TEXT", kScriptCommandError},
        CommandCase{"NotARow", "type frmDevice x", "error: \"frmDevice\" is no row", kScriptCommandError},
        CommandCase{"NotANumber", "tick soon", "error: not a number: \"soon\"", kScriptCommandError},
        CommandCase{"NegativeTime", "tick -5", "error: -5 is out of range (0 to 2147483647)", kScriptCommandError},
        // `level` takes the levels --user-level takes.
        CommandCase{"LevelBeyond32Bits", "level 99999999999", "error: 99999999999 is out of range (0 to 3)",
                    kScriptCommandError},
        CommandCase{"LevelAboveTheHighest", "level 4", "error: 4 is out of range (0 to 3)", kScriptCommandError},
        CommandCase{"LevelBelowTheLowest", "level -1", "error: -1 is out of range (0 to 3)", kScriptCommandError},
        CommandCase{"NumberBeyond64Bits", "select ctlParameter.10 99999999999999999999",
                    "error: 99999999999999999999 is out of range (-2147483648 to 2147483647)", kScriptCommandError},
        CommandCase{"TypeAndExpectByBoundPath", "type ctlParameter.0 \"FT-101\"\nexpect @phys/tag_desc display = FT-101",
                    "expect ok", kScriptOk},
        CommandCase{"QuotedEscapes", "type ctlParameter.0 \"A\\x42\\\"C\"\nexpect ctlParameter.0 display = \"AB\\\"C\"",
                    "expect ok", kScriptOk},
        CommandCase{"EditThenCancelKeepsTheValue",
                    "edit ctlParameter.1 \"NEW\"\nexpect ctlParameter.1 editing = true\ncancel ctlParameter.1\n"
                    "expect ctlParameter.1 display = \"RXD 218\"",
                    "expect ok", kScriptOk},
        CommandCase{"ExpectFails", "expect ctlParameter.1 display = \"other\"",
                    "expect FAILED: ctlParameter.1 display is \"RXD 218\", not = \"other\"", kScriptExpectFailed},
        CommandCase{"UnknownProperty", "expect ctlParameter.1 colour = red",
                    "error: \"ctlParameter.1\" has no property \"colour\"", kScriptCommandError},
        CommandCase{"UnknownOperator", "expect ctlParameter.1 display <> x", "error: unknown operator \"<>\" (= != ~ < > <= >=)",
                    kScriptCommandError},
        CommandCase{"ContainsAndNumbers", "expect ctlParameter.4 display ~ 218\nexpect ctlParameter.3 display > 100",
                    "expect ok", kScriptOk},
        CommandCase{"ReadOnlyRowRefusesTyping", "type ctlParameter.3 \"1\"", "type: refused (read-only)", kScriptOk},
        CommandCase{"LockedRowSaysSo", "lock on\ntype ctlParameter.0 x", "type: refused (locked: the data set is locked)",
                    kScriptOk},
        // Numbers beyond what the control has are wrong uses; a list names its entries.
        CommandCase{"CodeNotInTheList", "select ctlParameter.10 99",
                    "error: no code 99 in \"ctlParameter.10\"; the list has 0 \"Profile-specific (0x9742)\", "
                    "1 \"Manufacturer-specific (0xB3C6)\"",
                    kScriptCommandError},
        CommandCase{"ChoiceNotInTheList", "select ctlParameter.10 \"Other\"",
                    "error: no choice \"Other\" in \"ctlParameter.10\"; the list has 0 \"Profile-specific (0x9742)\", "
                    "1 \"Manufacturer-specific (0xB3C6)\"",
                    kScriptCommandError},
        CommandCase{"ChoiceInTheList", "select ctlParameter.10 \"Profile-specific (0x9742)\"", "select: ok", kScriptOk},
        CommandCase{"MenuItemBeyondTheRow", "menu ctlParameter.0 99", "error: no menu item 99; the row has 1",
                    kScriptCommandError},
        CommandCase{"TabBeyondTheStrip", "open 1\ntab TabStrip 9", "error: no tab 9; the strip has 3", kScriptCommandError},
        CommandCase{"TabOfTheStrip", "open 1\ntab TabStrip 3\nexpect TabStrip selected = 3", "expect ok", kScriptOk},
        // A text the row does not take, or takes in part, says so.
        CommandCase{"TypeBeyondTheRowsLength", "type ctlParameter.0 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\"",
                    "type: ok; cut to the row's 32 characters", kScriptOk},
        CommandCase{"TypeALetterInANumber", "open 1 path=ctlOffline.TabStrip.3\ntype @FUNC/1/AI/PV_FTIME \"1x\"",
                    "type: refused (the row shows InputErr: \"The value is not valid for this parameter\")", kScriptOk},
        CommandCase{"TypeANumberOutOfRange", "open 1 path=ctlOffline.TabStrip.3\ntype @FUNC/1/AI/PV_FTIME \"-5\"",
                    "type: refused (the row shows RangeErr: \"The value is outside its permitted range, 0..30\")",
                    kScriptOk},
        CommandCase{"EnterANumberOutOfRange",
                    "open 1 path=ctlOffline.TabStrip.3\nedit @FUNC/1/AI/PV_FTIME \"31\"\nenter @FUNC/1/AI/PV_FTIME",
                    "enter: refused (the row shows RangeErr: \"The value is outside its permitted range, 0..30\")",
                    kScriptOk},
        CommandCase{"TypeANumberInRange", "open 1 path=ctlOffline.TabStrip.3\ntype @FUNC/1/AI/PV_FTIME \"2\"", "type: ok",
                    kScriptOk},
        CommandCase{"WrongKindOfRow", "select ctlParameter.0 1", "select: refused (not a list row, a text row: use type)",
                    kScriptOk},
        // A choice the data set refuses is said with the reason the row shows.
        CommandCase{"AChoiceTheDataSetRefusesSaysWhy",
                    "open 8\ntab TabStrip 3\nselect @FUNC/1/AI/OUT_SCALE/Unit 1338\n"
                    "type @FUNC/1/AI/HI_HI_LIM \"3.4E+38\"\nselect @FUNC/1/AI/OUT_SCALE/Unit 1339",
                    "select: refused (the row shows InputErr: \"Overflow: FUNC/1/AI/HI_HI_LIM does not fit its type in "
                    "LTon/min\")",
                    kScriptOk},
        CommandCase{"NoEditToEnd", "enter ctlParameter.0", "enter: refused (no edit in progress)", kScriptOk},
        CommandCase{"LockMakesRowsReadOnly", "lock on\nexpect ctlParameter.0 ro = true\nlock off\nexpect ctlParameter.0 ro = false",
                    "data set unlocked", kScriptOk},
        CommandCase{"LevelLocksAndUnlocksOpenRows",
                    "level 0\nexpect ctlParameter.0 ro = true\ntype ctlParameter.0 \"X\"\n"
                    "expect @PHYS/TAG_DESC display != \"X\"\nlevel 3\nexpect ctlParameter.0 ro = false",
                    "type: refused (read-only: needs user level 2, the user has 0)", kScriptOk},
        CommandCase{"FocusByPath", "focus ctlParameter.1\nexpect ctlParameter.1 focus = true", "expect ok", kScriptOk},
        CommandCase{"OpenAFunctionAndList", "open 99\npages", "* ctlAbout (RG38N226_4_07.ctlAbout)", kScriptOk},
        CommandCase{"OpenUnknown", "open RG38N226_4_07.nothing",
                    "open \"RG38N226_4_07.nothing\": refused (page not built: no class RG38N226_4_07.nothing)", kScriptOk},
        CommandCase{"OpenAFunctionNotOffered", "open 12345",
                    "open \"12345\": refused (function 12345 is not in the function list)", kScriptOk},
        CommandCase{"AReopenedPageTakesAFreeName",
                    "open RG38N226_4_07.ctlIdent\nclose ctlIdent\nopen RG38N226_4_07.ctlIdent\npages",
                    "* ctlIdent (RG38N226_4_07.ctlIdent)", kScriptOk},
        CommandCase{"OpenWithAPendingControlPath", "open RG38N226_4_07.ctlIdent path=ctlParameter.7\nexpect ctlParameter.7 focus = true",
                    "expect ok", kScriptOk},
        CommandCase{"OpenWithAPendingPath", "open RG38N226_4_07.ctlIdent path=.ctlParameter.5\nexpect ctlParameter.5 focus = true",
                    "expect ok", kScriptOk},
        // The page's navigation judges the path: a last name that names no
        // control shows nothing and is no wrong use; a page without
        // navigation shows no path, which is, and stays open.
        CommandCase{"OpenWithAPathToNoControl", "open RG38N226_4_07.ctlIdent path=ctlParameter.99\npages",
                    "* ctlIdent#2 (RG38N226_4_07.ctlIdent)", kScriptOk},
        CommandCase{"OpenWithAPathThePageDoesNotTake", "open 99 path=ctlParameter.1\npages",
                    "error: path \"ctlParameter.1\" not shown: the navigation of ctlAbout answered False\n"
                    "  ctlIdent (RG38N226_4_07.ctlIdent)\n* ctlAbout (RG38N226_4_07.ctlAbout)",
                    kScriptCommandError},
        CommandCase{"CloseByName", "open 99\nclose ctlident\npages", "* ctlAbout (RG38N226_4_07.ctlAbout)", kScriptOk},
        CommandCase{"NoPageAfterClose", "close\nrows", "error: no page open", kScriptCommandError},
        CommandCase{"UnknownAnswer", "answer maybe", "error: unknown answer \"maybe\"", kScriptCommandError},
        CommandCase{"LanguageTheRegistryRefuses", "lang 70000",
                    "lang 70000: refused (the dictionary has no such language; the language stays 1033)", kScriptOk},
        CommandCase{"LanguageTheRegistryTakes", "lang 1033", "language 1033", kScriptOk},
        CommandCase{"TimeMoves", "tick 4000\ntick 500", "time 4500 ms", kScriptOk},
        CommandCase{"DeviceErrorUsage", "device error 1 20 x 0xB6", "error: r or w expected, not \"x\"",
                    kScriptCommandError},
        CommandCase{"DeviceErrorSlotBeyondAByte", "device error 300 20 r 0xB6", "error: 300 is out of range (0 to 255)",
                    kScriptCommandError},
        CommandCase{"DeviceErrorNamesEachBadArgument", "device error a b c d",
                    "error: not a number: \"a\"; not a number: \"b\"; r or w expected, not \"c\"; not a number: \"d\"",
                    kScriptCommandError},
        CommandCase{"DeviceErrorNumbersOutOfRange", "device error 1 256 w 0x100 0",
                    "error: 256 is out of range (0 to 255); 0x100 is out of range (1 to 255); 0 is out of range (1 to "
                    "2147483647)",
                    kScriptCommandError},
        CommandCase{"DeviceErrorScheduled", "device error 1 20 r 0xB6 2", "device error 0xB6 on slot 1 index 20 r #2",
                    kScriptOk},
        // A value the device does not take names the cause.
        CommandCase{"DeviceSetUnknownPath", "device set NO/SUCH 1",
                    "error: device set \"NO/SUCH\" \"1\": no device parameter has this element", kScriptCommandError},
        CommandCase{"DeviceSetShortOctets", "device set PHYS/DIAGNOSIS \"20 00\"",
                    "error: device set \"PHYS/DIAGNOSIS\" \"20 00\": the element takes 4 bytes, the value has 2",
                    kScriptCommandError},
        CommandCase{"DeviceSetLongOctets", "device set PHYS/DIAGNOSIS \"20 00 00 00 00\"",
                    "error: device set \"PHYS/DIAGNOSIS\" \"20 00 00 00 00\": the element takes 4 bytes, the value has 5",
                    kScriptCommandError},
        CommandCase{"DeviceSetOctetsNotHex", "device set PHYS/DIAGNOSIS zz",
                    "error: device set \"PHYS/DIAGNOSIS\" \"zz\": the element takes 4 bytes as hex digits",
                    kScriptCommandError},
        CommandCase{"DeviceSetBeyondTheType", "device set TRANS/1/FlowCori/MASS_FLOW_UNITS 70000",
                    "error: device set \"TRANS/1/FlowCori/MASS_FLOW_UNITS\" \"70000\": the value is out of the range of "
                    "the element's type",
                    kScriptCommandError},
        // A Single holds every number up to its largest, 3.4028235E+38 as written.
        CommandCase{"DeviceSetTheLargestSingle", "device set FUNC/1/AI/HI_HI_LIM 3.4028235E+38",
                    "device FUNC/1/AI/HI_HI_LIM = \"3.4028235E+38\"", kScriptOk},
        CommandCase{"DeviceSetBeyondTheLargestSingle", "device set FUNC/1/AI/HI_HI_LIM -3.403E+38",
                    "error: device set \"FUNC/1/AI/HI_HI_LIM\" \"-3.403E+38\": the value is out of the range of the "
                    "element's type",
                    kScriptCommandError},
        CommandCase{"DeviceSetNoNumber", "device set TRANS/1/FlowCori/MASS_FLOW_UNITS abc",
                    "error: device set \"TRANS/1/FlowCori/MASS_FLOW_UNITS\" \"abc\": the value is not of the element's kind",
                    kScriptCommandError},
        CommandCase{"DeviceSetLongText", "device set PHYS/TAG_DESC \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\"",
                    "error: device set \"PHYS/TAG_DESC\" \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\": the element takes at "
                    "most 32 characters, the value has 36",
                    kScriptCommandError},
        CommandCase{"DeviceSetShortText", "device set PHYS/TAG_DESC \"FT-1\"", "device PHYS/TAG_DESC = \"FT-1\"", kScriptOk},
        CommandCase{"ConnectAndDisconnect", "connect\ndisconnect", "~ OnPreparedToReleaseCommunication", kScriptOk},
        // Connected means online: the DTM has read the device's identity.
        CommandCase{"ConnectGoesOnline", "connect\ndevice log", "slot 0 index 26 r -> {00 AD}", kScriptOk},
        CommandCase{"ChannelsListsTheSixteen", "channels", "channel 16 TOT8_ST active bit=312", kScriptOk},
        CommandCase{"ChannelsTakesNoWords", "channels 1", "error: usage: channels", kScriptCommandError},
        // A function the DTM does not offer now is refused with the reason.
        CommandCase{"OnlineFunctionOffline", "open 4",
                    "open \"4\": refused (function 4 is not offered while the DTM is offline)", kScriptOk},
        CommandCase{"OfflineFunctionOnline", "connect\nopen 24",
                    "open \"24\": refused (function 24 is not offered while the DTM is online)", kScriptOk},
        CommandCase{"MonitorWithoutDeveloperFeatures", "open 97",
                    "open \"97\": refused (function 97 is offered only with the developer features (command developer))",
                    kScriptOk},
        CommandCase{"MonitorWithDeveloperFeatures", "developer\nopen 97", "opened ctl_TR_Monitor (RG38N226_4_07.ctl_TR_Monitor)",
                    kScriptOk},
        CommandCase{"PrintFunction", "open 501",
                    "function 501: the frame was asked to print \"<FDT><FunctionCall functionId=\\\"501\\\"/></FDT>\"",
                    kScriptOk},
        // A window that matches a pending path against its own class name.
        CommandCase{"OpenWithTheWindowsOwnPath", "open 1 path=ctlOffline.TabStrip.3\nexpect TabStrip selected = 3",
                    "expect ok", kScriptOk},
        CommandCase{"RunLeavesARunningRefreshToTick",
                    "connect\nopen 7\ncheck ctlStatus.ctlCycle.chkCycle on\nrun\nexpect ctlStatus.ctlCycle.chkCycle value = 1",
                    "expect ok", kScriptOk},
        CommandCase{"FileTheDtmDidNotWrite", "file Analysis.txt", "file \"Analysis.txt\": none in the component folder",
                    kScriptOk},
        CommandCase{"FileInTheComponentFolder", "file Resources\\DTM.ini", "  [Advanced]", kScriptOk},
        CommandCase{"FileOutsideTheComponentFolder", "file ../DTM.ini",
                    "error: file NAME names a file in the component folder, not \"../DTM.ini\"", kScriptCommandError},
        CommandCase{"FindListsTheRowsOfATag", "find PHYS/TAG_DESC", "  .ctlParameter.0", kScriptOk},
        CommandCase{"FindInAWindowWithItsOwnName", "open 8\nfind PHYS/TAG_DESC",
                    "  ctlProfilViewDyn.ctlScrollPane.PB.ctlParameter.12", kScriptOk},
        CommandCase{"KeysListsTheCaptionKeys", "keys", ".frmDevice \"ctlIdent_frmDevice\" key_Frame", kScriptOk},
        CommandCase{"ChannelMarkedInUse", "channel 3 used on\nchannels", "channel 3 AI2 active bit=40 in use", kScriptOk},
        CommandCase{"ChannelByIdNoLongerInUse", "channel AI2 used on\nchannel ai2 used off", "channel 3 not in use: ok",
                    kScriptOk},
        CommandCase{"ChannelUnknown", "channel 17 used on", "error: no channel \"17\"; the DTM has 16",
                    kScriptCommandError},
        CommandCase{"StateOfANewInstance", "state", "data set 3 \"Mixed\", modified, not locked, offline", kScriptOk},
        CommandCase{"SaveClearsTheModifiedMark", "save s.dtm\nexpect state modified = false\nexpect state data = 0",
                    "expect ok", kScriptOk},
        CommandCase{"StateFollowsTheLockAndTheConnection", "lock on\nconnect\nstate",
                    "data set 3 \"Mixed\", modified, locked, online", kScriptOk},
        CommandCase{"ExpectAnUnknownStateProperty", "expect state colour = red",
                    "error: the state has no property \"colour\"", kScriptCommandError},
        CommandCase{"LoadClosesThePagesAndKeepsAChannelInUse",
                    "channel 3 used on\nsave s.dtm\nload s.dtm\npages\nchannels", "channel 3 AI2 active bit=40 in use",
                    kScriptOk},
        // The channels as a frame gets them: the slot codes the loaded
        // instance brought applied, slot 2 free and the later slots moved up.
        CommandCase{"ChannelsAfterALoadFollowItsSlots",
                    "open 24\nselect ctlParameter.2 1\nclick StoreNewConfig\nsave s.dtm\nload s.dtm\nchannels",
                    "channel 3 AI2 inactive bit=0\nchannel 4 AI2_ST inactive bit=0\nchannel 5 AI3 active bit=40",
                    kScriptOk},
        CommandCase{"LoadKeepsATypedValue",
                    "type ctlParameter.0 \"FT-202\"\nsave s.dtm\nload s.dtm\nopen RG38N226_4_07.ctlIdent\n"
                    "expect @PHYS/TAG_DESC display = \"FT-202\"",
                    "expect ok", kScriptOk},
        CommandCase{"ArchiveCurveSwitchedOffIsAChangeToStore",
                    "connect\nopen 72\nsave s.dtm\ncheck ctlDTMArchive.1 off\nexpect ctlDTMArchive mask = 253\n"
                    "expect ctlDTMArchive curve1 = off\nexpect state modified = true",
                    "expect ok", kScriptOk},
        CommandCase{"ArchiveCurveUnknown", "connect\nopen 72\ncheck ctlDTMArchive.9 off",
                    "check: refused (no curve 9, or the curves are not set up)", kScriptOk},
        CommandCase{"ArchiveCurveWhileLocked", "connect\nopen 72\nlock on\ncheck ctlDTMArchive.1 off",
                    "check: refused (locked: the data set is locked)", kScriptOk},
        CommandCase{"LoadOfNoDataSet", "load none.dtm",
                    "load: refused (none.dtm is no data-set file: there is none; the instance stays)", kScriptOk}),
    [](const auto& info) { return std::string(info.param.name); });

// The box is posted before the script runs, so it shows on the tick; the queued `answer yes` is
// taken by it and the frame reports the box's code, text and answer.
TEST_F(PageScriptTest, ABoxIsAnsweredAsQueuedAndReported) {
    platform::app::EventLoop::Instance().Post([] { platform::app::MessageBoxHandler::Instance().Show("Go on?", 292); });
    EXPECT_EQ(Run("answer yes\ntick 1"), kScriptOk);
    EXPECT_NE(output.find("? [292] \"Go on?\" -> Yes\n"), std::string::npos) << output;
}

// A box with only OK keeps its OK and does not use up the queued answer, which goes to the next
// box; the second Run shows what happens when no later box comes.
TEST_F(PageScriptTest, ABoxWithOnlyOKKeepsItsOKAndLeavesTheAnswerForTheNext) {
    platform::app::EventLoop::Instance().Post([] {
        auto& boxes = platform::app::MessageBoxHandler::Instance();
        boxes.Show("Note", 48);
        boxes.Show("Go on?", 292);
    });
    EXPECT_EQ(Run("answer yes\ntick 1"), kScriptOk);
    EXPECT_NE(output.find("? [48] \"Note\" -> OK\n? [292] \"Go on?\" -> Yes\n"), std::string::npos) << output;
    // With no other box the answer is left over, and dropped as such.
    platform::app::EventLoop::Instance().Post([] { platform::app::MessageBoxHandler::Instance().Show("Note", 0); });
    // Here the only box is an OK box, so the queued Yes is left over and reported as dropped when
    // the next command, `state`, starts.
    EXPECT_EQ(Run("answer yes\ntick 1\nstate"), kScriptOk);
    EXPECT_NE(output.find("? [0] \"Note\" -> OK\nanswers dropped, no box took them: Yes\n"), std::string::npos)
        << output;
}

// The event loop stops a tick that never runs dry after a fixed number of pieces of work, and the
// frame says how far the clock got instead of the tick's full length.
TEST_F(PageScriptTest, AStoppedTickSaysTheTimeTheClockReached) {
    // Work that reposts itself for ever, 1 ms apart.
    std::function<void()> again = [&again] { platform::app::EventLoop::Instance().PostAfter(1, again); };
    platform::app::EventLoop::Instance().Post(again);
    EXPECT_EQ(Run("tick 86400000"), kScriptOk);
    // The first piece runs at time 0 and each next one 1 ms later, so the last of kMaxSteps pieces
    // runs at kMaxSteps - 1 ms; that is the time the stopped tick reports.
    const std::string reached = std::to_string(platform::app::EventLoop::kMaxSteps - 1);
    EXPECT_NE(output.find("time " + reached + " ms\n! error 51: Stopped after 100000 pieces of work"), std::string::npos)
        << output;
    // Drops the still-posted work before `again` goes out of scope, since each posted copy refers
    // back to this local.
    platform::app::EventLoop::Instance().Reset();
}

// An answer given on a click belongs to that click only: if the click shows no box, the answer is
// dropped there and later boxes get their own default buttons.
TEST_F(PageScriptTest, AClickAnswerIsForTheClickAlone) {
    // The click raises no box; the question comes on the tick after it and
    // gets its default button, not the click's --no.
    platform::app::EventLoop::Instance().Post([] {
        auto& boxes = platform::app::MessageBoxHandler::Instance();
        boxes.Show("Note", 0);
        boxes.Show("Go on?", 52);
    });
    // The boxes come on the tick, not on the click, so the --no finds no question and is said to
    // be dropped.
    EXPECT_EQ(Run("open RG38N226_4_07.ctlIdent\nclick frmDevice --no\ntick 1"), kScriptOk);
    EXPECT_NE(output.find("; no question came, the answer --no is dropped\n"), std::string::npos) << output;
    EXPECT_NE(output.find("? [0] \"Note\" -> OK\n"), std::string::npos) << output;
    // The question on the tick gets its default button, Yes here, not the --no given to the click.
    EXPECT_NE(output.find("? [52] \"Go on?\" -> Yes\n"), std::string::npos) << output;
}

// A click with --no after a click that raised no question (an OK box only)
// and was given --yes: the question is answered No and nothing is written.
struct DeclinedCase {
    // Test name of the case.
    const char* name;
    // Commands that open the page and bring the button into view.
    const char* page;        // opens the page and shows the button
    // Lines around a --yes click that raises no question; the last of them brings back the state
    // in which the --no click does ask.
    const char* noQuestion;  // a click with --yes that brings no question
    // Path of the button clicked with --no.
    const char* button;
};

class PageScriptDeclined : public PageScriptTest, public ::testing::WithParamInterface<DeclinedCase> {};

// The --yes is reported as dropped, the question after the --no click is answered No and never
// Yes, and the device log after that click has no write.
TEST_P(PageScriptDeclined, SendsNothing) {
    const DeclinedCase& c = GetParam();
    PageScriptOptions options;
    options.echo = true;
    // The device log before the --no click puts every write made so far in the output ahead of the
    // click, so the checks after the echoed click line see only what that click caused.
    const std::string script = std::string("connect\n") + c.page + "\n" + c.noQuestion + "\ndevice log\nclick " +
                               c.button + " --no\ntick 1000\ndevice log\n";
    EXPECT_EQ(Run(script, options), kScriptOk) << output;
    EXPECT_NE(output.find("no question came, the answer --yes is dropped\n"), std::string::npos) << output;
    // Searches start at the echoed click, so boxes and writes from the --yes click earlier do not
    // count.
    const size_t click = output.find("> click " + std::string(c.button) + " --no\n");
    ASSERT_NE(click, std::string::npos) << output;
    EXPECT_NE(output.find("\" -> No\n", click), std::string::npos) << output;
    EXPECT_EQ(output.find("\" -> Yes\n", click), std::string::npos) << output;
    // " w " with its spaces matches a write in the device log, as in "slot 0 index 34 w {00 00}".
    EXPECT_EQ(output.find(" w ", click), std::string::npos) << output;
}

// Most cases lower the user level to 1 for the --yes click and raise it to 3 again; the service
// code case types one code before its --yes click and another after it.
INSTANTIATE_TEST_SUITE_P(
    Commands, PageScriptDeclined,
    ::testing::Values(
        DeclinedCase{"WarmStart", "open 10\ntab TabStrip 2", "level 1\nclick ctlReset.cmdWarmStart --yes\nlevel 3",
                     "ctlReset.cmdWarmStart"},
        DeclinedCase{"TotaliserReset", "open 10\ntab TabStrip 2\ntab ctlReset.TabStrip 2",
                     "level 1\nclick ctlReset.cmdTotReset --yes\nlevel 3", "ctlReset.cmdTotReset"},
        DeclinedCase{"BusAddressReset", "open 9", "level 1\nclick cmdAddrReset --yes\nlevel 3", "cmdAddrReset"},
        DeclinedCase{"ServiceCode", "open 10\ntab TabStrip 3",
                     "type ctlProtect.ctlParameter.0 \"SERVICE4\"\nclick ctlProtect.cmdServiceCode --yes\n"
                     "type ctlProtect.ctlParameter.0 \"SERVICE42\"",
                     "ctlProtect.cmdServiceCode"},
        DeclinedCase{"AcknowledgeErrors", "open 5\ntab TabStrip 2", "level 1\nclick cmdQuitErr --yes\nlevel 3",
                     "cmdQuitErr"}),
    [](const auto& info) { return std::string(info.param.name); });

// The online window's commands as the frame shows them: the lock confirmed
// after the page's Read goes out as confirmed; the warm start whose window
// closed before it went out, and the second command clicked while the first
// runs, are each said not to have been sent, and neither reaches the device.
TEST_F(PageScriptTest, AConfirmedCommandGoesOutAsConfirmedOrTheFrameSaysItWasNotSent) {
    // Each case lists lines that must appear in the output and texts that must not.
    struct Case {
        const char* name;
        const char* commands;  // after the window opened with its cycle off
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    };
    const Case cases[] = {
        {"LockAfterTheRead",
         "tab TabStrip 3\nclick ctlProtect.cmdRead\nclick ctlProtect.cmdWriteLockActivate --yes\n",
         {"slot 0 index 34 w {00 00} -> ok\n"},
         {"w {09 99}"}},
        {"WarmStartClosed",
         "tab TabStrip 2\nclick ctlReset.cmdWarmStart --yes\nclose\n",
         {"closed ctlOnline\n? [48] \"The command \\\"Warm start\\\" was not sent: its window closed before it went "
          "out.\" -> OK\n"},
         {" w {"}},
        {"AddressResetWhileTheFactoryResetRuns",
         "tab TabStrip 2\nclick ctlReset.cmdFactoryReset --yes\nclick ctlReset.cmdAddrReset --yes\n",
         {"? [48] \"A transfer of this window is still running: the command \\\"Reset bus address to 126\\\" was not "
          "sent. Try again when it has ended.\" -> OK\n",
          "slot 0 index 35 w {00 01} -> ok\n"},
         {"w {0A 98}"}},
    };
    // The cases share one test, so the singletons are reset before each; otherwise posted work and
    // queued boxes of the last case would run in this one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // The window's cycle is switched off before the commands, and the device log is printed
        // before and after them so the writes they caused show in the output.
        const std::string script = std::string("connect\nopen 10\ncheck ctlStatus.ctlCycle.chkCycle off\ndevice log\n") +
                                   c.commands + "tick 2000\ndevice log\n";
        EXPECT_EQ(Run(script), kScriptOk) << output;
        for (const auto& line : c.shown) EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
        for (const auto& text : c.notShown) EXPECT_EQ(output.find(text), std::string::npos) << text << "\n" << output;
    }
}

// Answers queued with nothing to take them are dropped when `rows` starts, so the click after it
// does not use them.
TEST_F(PageScriptTest, AnswersNoBoxTookAreDroppedWhenTheNextCommandStarts) {
    EXPECT_EQ(Run("connect\nopen 9\nanswer yes no\nrows\ndevice log\nclick cmdAddrReset\ntick 1000\ndevice log"),
              kScriptOk);
    EXPECT_NE(output.find("answers dropped, no box took them: Yes No\n"), std::string::npos) << output;
    const size_t click = output.find("Reset bus address to 126");
    ASSERT_NE(click, std::string::npos) << output;
    // With no answer left, the address reset's question gets its default button, No, and nothing
    // is written after the click.
    EXPECT_NE(output.find("\" -> No\n", click), std::string::npos) << output;  // its default button
    EXPECT_EQ(output.find(" w ", click), std::string::npos) << output;
}

// Two `answer` lines in a row add up for the next command: the tick's two questions take one Yes
// each, and nothing is left to drop.
TEST_F(PageScriptTest, AnswersAreForTheCommandAfterThem) {
    // Two `answer` lines together wait for the same command.
    platform::app::EventLoop::Instance().Post([] {
        platform::app::MessageBoxHandler::Instance().Show("Go on?", 292);
        platform::app::MessageBoxHandler::Instance().Show("Sure?", 292);
    });
    EXPECT_EQ(Run("answer yes\nanswer yes\ntick 1"), kScriptOk);
    EXPECT_NE(output.find("? [292] \"Sure?\" -> Yes\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("answers dropped"), std::string::npos) << output;
}

// In strict mode, `run` with a timer still running neither ticks nor fails: it says how many
// timers run on and tells the user to tick.
TEST_F(PageScriptTest, RunWithARunningRefreshStopsAndStaysStrictClean) {
    PageScriptOptions strict;
    strict.strict = true;
    EXPECT_EQ(Run("connect\nopen 7\ncheck ctlStatus.ctlCycle.chkCycle on\nrun\nrun", strict), kScriptOk) << output;
    EXPECT_NE(output.find(" ms (1 timer runs on: use tick)\n"), std::string::npos) << output;
    // The clock stays below the 5000 ms one tick of the cycle would bring, so neither `run` moved
    // time forward.
    EXPECT_LT(platform::app::EventLoop::Instance().Now(), 5000);  // no ticks run
}

// Work that throws inside the event loop is trapped and reported as error 51 with its message;
// only strict mode turns that into an exit code of its own.
TEST_F(PageScriptTest, StrictAnswersTwoWhenAnErrorWasTrapped) {
    const auto postFailure = [] {
        platform::app::EventLoop::Instance().Post([] { throw std::runtime_error("boom"); });
    };
    postFailure();
    EXPECT_EQ(Run("tick 1"), kScriptOk);  // reported, but not strict
    EXPECT_NE(output.find("! error 51: boom ("), std::string::npos) << output;
    PageScriptOptions strict;
    strict.strict = true;
    postFailure();
    // The trapped error answers kScriptErrorTrapped ahead of the false expect that follows; the
    // same script without the thrown work answers kScriptExpectFailed.
    EXPECT_EQ(Run("open 99\ntick 1\nexpect . visible = false", strict), kScriptErrorTrapped) << output;
    EXPECT_EQ(Run("open 99\nexpect . visible = false", strict), kScriptExpectFailed) << output;
    // A misspelt command fails the run, strict or not, ahead of the other codes.
    EXPECT_EQ(Run("open 99\nexpcet . visible = false\nexpect . visible = false", strict), kScriptCommandError) << output;
    // The same holds outside strict mode: a misspelt command answers kScriptCommandError even with
    // no expect failing.
    EXPECT_EQ(Run("exepct . visible = true"), kScriptCommandError) << output;
}

// The options are applied before the first command runs: the header with device, level and
// language comes first, and --online connects before the script's own disconnect.
TEST_F(PageScriptTest, OnlineAndOptionsApplyBeforeTheFirstCommand) {
    PageScriptOptions options;
    options.online = true;
    options.userLevel = 2;
    options.lcid = 1033;
    options.device = "RXD 214";
    EXPECT_EQ(Run("disconnect", options), kScriptOk);
    // rfind with position 0 checks that the output starts with the header.
    EXPECT_EQ(output.rfind("frame RXD 214, user level 2, language 1033\n", 0), 0u) << output;
    EXPECT_NE(output.find("connected\n"), std::string::npos);
    EXPECT_NE(output.find("disconnected\n"), std::string::npos);
    // A language the DTM does not have is a bad option: nothing runs.
    for (const int32_t lcid : {1031, 70000}) {
        options.lcid = lcid;
        EXPECT_EQ(Run("disconnect", options), kScriptBadOption);
        EXPECT_EQ(output, "");
        EXPECT_EQ(badOption, "bad option --lcid " + std::to_string(lcid) +
                                 ": the dictionary has no such language; it has 1033");
    }
}

// Parses the frame's command-line options into PageScriptOptions and the script file name, or
// answers false with a message.
TEST(PageScriptArgs, OptionsAndBadOnes) {
    PageScriptOptions options;
    std::string file, error;
    // Every option at once; the device name in lower case is taken and kept as written.
    ASSERT_TRUE(ParsePageScriptArgs({"--device", "rxd 214", "--user-level", "2", "--lcid", "1031", "--online",
                                     "--script", "a.pages", "--echo", "--strict"},
                                    options, file, error));
    EXPECT_EQ(options.device, "rxd 214");
    EXPECT_EQ(options.userLevel, 2);
    EXPECT_EQ(options.lcid, 1031);
    EXPECT_TRUE(options.online && options.echo && options.strict);
    EXPECT_EQ(file, "a.pages");
    // Each refusal names the option, and the cause where there is more to say.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--device", "RXD 999"}, {"--user-level", "x"}, {"--user-level", "-5"},
          {"--user-level", "4"}, {"--lcid"}, {"--what"}}) {
        EXPECT_FALSE(ParsePageScriptArgs(bad, options, file, error)) << bad.front();
        EXPECT_EQ(error.rfind("bad option " + bad.front(), 0), 0u) << error;
    }
    // 0 is the lowest user level and is taken.
    EXPECT_TRUE(ParsePageScriptArgs({"--user-level", "0"}, options, file, error));
    EXPECT_EQ(options.userLevel, 0);
    // An option given last without its value says so.
    for (const auto& [option, value] : {std::pair{"--device", "NAME"}, std::pair{"--user-level", "N"},
                                        std::pair{"--lcid", "LCID"}, std::pair{"--script", "FILE"}}) {
        EXPECT_FALSE(ParsePageScriptArgs({"--online", option}, options, file, error)) << option;
        EXPECT_EQ(error, std::string("bad option ") + option + ": its value " + value + " is missing");
    }
}

// Words split on runs of spaces; inside quotes, backslash escapes and # stay part of the word,
// while a # outside quotes ends the line, so the unterminated quote after it is never read and the
// line has three tokens.
TEST(ScriptTokens, WordsQuotesEscapesAndComments) {
    const auto line = TokenizeScriptLine(R"(type  a.b "x y\t\"z\"\\" # comment "unterminated)");
    ASSERT_EQ(line.error, "");
    ASSERT_EQ(line.tokens.size(), 3u);
    EXPECT_EQ(line.tokens[1].text, "a.b");
    EXPECT_FALSE(line.tokens[1].quoted);
    EXPECT_EQ(line.tokens[2].text, "x y\t\"z\"\\");
    EXPECT_TRUE(line.tokens[2].quoted);
    // A line with only a comment gives no tokens and no error.
    EXPECT_TRUE(TokenizeScriptLine("  # only a comment").tokens.empty());
    EXPECT_EQ(TokenizeScriptLine(R"(x "a#b")").tokens[1].text, "a#b");
    // An empty quoted word is still a token, with empty text.
    EXPECT_EQ(TokenizeScriptLine(R"(x "")").tokens[1].text, "");
    EXPECT_EQ(TokenizeScriptLine(R"(x "\q")").error, "unknown escape \\q");
    // \x needs two hex digits, as "\x42" in the QuotedEscapes case has; one digit is an error.
    EXPECT_EQ(TokenizeScriptLine(R"(x "\x4")").error, "bad \\x escape");
    // A backslash just before the end leaves the quote open, which is reported as unterminated.
    EXPECT_EQ(TokenizeScriptLine(R"(x "abc\)").error, "unterminated quote");
}

}  // namespace
}  // namespace dtm::frame
