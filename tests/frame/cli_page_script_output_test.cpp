// The command-line frame's output for a page script, through the binary
// itself: JSON that a JSON reader takes whatever bytes a text holds, the
// service code's write masked in the device log, a script that starts with a
// UTF-8 byte order mark, the reason a connect was given up, limits at the
// ends of the Single's range read back, a path handed to the page's own
// navigation, what became of a command at the end of a script, a refused
// service code, `show` of a control its text form leaves out. Each script
// lies in a folder of the test's own.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "CliShellRun.h"

namespace {

// A strict reader of JSON text (RFC 8259), written apart from the frame's own
// coding: Whole() is True when the text is one value and nothing else, its
// strings well-formed UTF-8 without raw control characters.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}
    bool Whole() {
        Blanks();
        if (!Value()) return false;
        Blanks();
        return at_ == text_.size();
    }

private:
    bool Value() {
        if (at_ >= text_.size()) return false;
        switch (text_[at_]) {
            case '{': return Items('}', true);
            case '[': return Items(']', false);
            case '"': return String();
            case 't': return Word("true");
            case 'f': return Word("false");
            case 'n': return Word("null");
            default: return Number();
        }
    }
    bool Items(char close, bool object) {
        ++at_;
        Blanks();
        if (Take(close)) return true;
        do {
            Blanks();
            if (object) {
                if (!String()) return false;
                Blanks();
                if (!Take(':')) return false;
                Blanks();
            }
            if (!Value()) return false;
            Blanks();
        } while (Take(','));
        return Take(close);
    }
    bool String() {
        if (!Take('"')) return false;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++at_ >= text_.size()) return false;
                const char escape = text_[at_++];
                if (escape == 'u') {
                    for (int i = 0; i < 4; ++i)
                        if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_++]))) return false;
                } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos) {
                    return false;
                }
                continue;
            }
            const size_t size = Utf8Size();
            if (size == 0) return false;
            at_ += size;
        }
        return false;
    }
    // The bytes of the well-formed UTF-8 character at `at_`; 0 when there is none.
    size_t Utf8Size() const {
        const auto lead = static_cast<unsigned char>(text_[at_]);
        if (lead < 0x80) return 1;
        // Its size, the bits of the lead byte and the least code point of that size.
        struct Form {
            unsigned char first, last;
            size_t size;
            unsigned char bits;
            char32_t least;
        };
        static constexpr Form kForms[] = {{0xC2, 0xDF, 2, 0x1F, 0x80}, {0xE0, 0xEF, 3, 0x0F, 0x800},
                                          {0xF0, 0xF4, 4, 0x07, 0x10000}};
        const Form* form = nullptr;
        for (const Form& f : kForms)
            if (lead >= f.first && lead <= f.last) form = &f;
        if (!form) return 0;
        const size_t size = form->size;
        char32_t code = lead & form->bits;
        if (at_ + size > text_.size()) return 0;
        for (size_t i = 1; i < size; ++i) {
            const auto next = static_cast<unsigned char>(text_[at_ + i]);
            if ((next & 0xC0) != 0x80) return 0;
            code = code << 6 | (next & 0x3F);
        }
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        return code < form->least || surrogate || code > 0x10FFFF ? 0 : size;
    }
    bool Number() {
        const size_t start = at_;
        Take('-');
        if (!Take('0') && !Digits()) return false;
        if (Take('.') && !Digits()) return false;
        if (Take('e') || Take('E')) {
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        return at_ > start;
    }
    bool Digits() {
        const size_t start = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
        return at_ > start;
    }
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    bool Take(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }
    void Blanks() {
        while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) ++at_;
    }

    std::string_view text_;
    size_t at_ = 0;
};

TEST(JsonReader, TakesJsonAndNothingElse) {
    for (const char* good : {"{}", "[1, -0.5e+3, true, null]", R"({"a": "\u00FF\"", "b": ["\u00e9"]})",
                             "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""})
        EXPECT_TRUE(JsonReader(good).Whole()) << good;
    for (const char* bad : {"", "{", "{} x", "[1,]", "\"\xFF\"", "\"\xC3(\"", "\"\x01\"", "\"\xED\xA0\x80\"",
                            "\"\xC0\xAF\"", "\"\\x41\"", "01", "{a: 1}"})
        EXPECT_FALSE(JsonReader(bad).Whole()) << bad;
}

class CliPageScript : public CliScriptFolder {
protected:
    // Runs the frame on `script`, with one option of `pages` or none.
    CliShellRun Run(const std::string& script, const std::string& option = "") {
        return Pages(script, option.empty() ? std::vector<std::string>{} : std::vector<std::string>{option});
    }
};

TEST_F(CliPageScript, ShowJsonIsJsonWhateverBytesATextHolds) {
    const CliShellRun run = Run("open RG38N226_4_07.ctlIdent\n"
                           "type ctlParameter.0 \"\\xc3\\x28\\xff\\x01x\"\n"
                           "show --json\n"
                           "show ctlParameter.0 --json\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    int objects = 0;
    for (size_t start = 0, end; start < run.out.size(); start = end + 1) {
        end = run.out.find('\n', start);
        if (end == std::string::npos) end = run.out.size();
        const std::string line = run.out.substr(start, end - start);
        if (line.empty() || line.front() != '{') continue;
        ++objects;
        EXPECT_TRUE(JsonReader(line).Whole()) << line;
        EXPECT_NE(line.find(R"("display": "\u00C3(\u00FF\u0001x")"), std::string::npos) << line;
    }
    EXPECT_EQ(objects, 2) << run.out;
}

// The bidirectional formatting characters turn the text around them, so
// that a name or a row's text would read otherwise than it is: every line
// writes them escaped, as the controls are (a script's \x escapes of their
// bytes; JSON's \uXXXX), the echoed script line, a file's name, a row's text
// and the main job's line of the data set.
TEST_F(CliPageScript, BidirectionalFormattingCharactersAreWrittenEscaped) {
    // U+202E, U+2066, U+061C, U+200F and U+2069, as they are in the script.
    const std::string turning = "\xE2\x80\xAE\xE2\x81\xA6\xD8\x9C\xE2\x80\x8F\xE2\x81\xA9";
    const std::string escaped = "\\xE2\\x80\\xAE\\xE2\\x81\\xA6\\xD8\\x9C\\xE2\\x80\\x8F\\xE2\\x81\\xA9";
    const CliShellRun run = Run("save a" + turning + "b.ds\nopen RG38N226_4_07.ctlIdent\n"
                                "type ctlParameter.0 \"x" + turning + "y\"\nrows\nshow ctlParameter.0\n"
                                "show ctlParameter.0 --json\n",
                                "--echo");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    for (const char* raw : {"\xE2\x80\xAE", "\xE2\x81\xA6", "\xD8\x9C", "\xE2\x80\x8F", "\xE2\x81\xA9"})
        EXPECT_EQ(run.out.find(raw), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n> save a" + escaped + "b.ds\nsaved a" + escaped + "b.ds\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"x" + escaped + "y\""), std::string::npos) << run.out;
    const size_t json = run.out.find("\n{");
    ASSERT_NE(json, std::string::npos) << run.out;
    const std::string line = run.out.substr(json + 1, run.out.find('\n', json + 1) - json - 1);
    EXPECT_TRUE(JsonReader(line).Whole()) << line;
    EXPECT_NE(line.find(R"("display": "x\u202E\u2066\u061C\u200F\u2069y")"), std::string::npos) << line;

    const CliShellRun job = RunCliInFolder(folder_, {"--data-set", "set\xE2\x80\xAE.ds"});
    EXPECT_EQ(job.exitCode, 0) << job.err;
    EXPECT_NE(job.out.find("\nStored the instance to set\\xE2\\x80\\xAE.ds: True\n"), std::string::npos) << job.out;
    EXPECT_EQ(job.out.find("\xE2\x80\xAE"), std::string::npos) << job.out;
}

TEST_F(CliPageScript, DeviceLogMasksTheServiceCodeWritten) {
    const CliShellRun run = Run("open 10\ntab TabStrip 3\n"
                           "type ctlProtect.ctlParameter.0 \"SERVICE42\"\n"
                           "click ctlProtect.cmdServiceCode --yes\nrun\ndevice log\n",
                           "--online");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find(" w {** ** ** ** ** ** ** ** **} -> ok\n"), std::string::npos) << run.out;
    // "SERVICE42" in hex, in any part of the output.
    EXPECT_EQ(run.out.find("53 45 52 56 49 43 45 34 32"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("SERVICE42"), std::string::npos) << run.out;
}

// The connect's reads of the device's identity: busy answers are repeated as
// every transaction's are, six times in a row at most; a connect given up
// says which read the device answered with which error.
TEST_F(CliPageScript, ConnectRepeatsBusyIdentityReadsAndSaysTheErrorItGaveUpOn) {
    const auto errors = [](const char* index, const char* code, int times) {
        std::string lines;
        for (int i = 0; i < times; ++i) lines += std::string("device error 0 ") + index + " r " + code + "\n";
        return lines;
    };
    struct Case {
        std::string script;
        std::string line;
    };
    const Case cases[] = {
        {errors("26", "0xC2", 6) + errors("27", "0xC2", 6), "connected\n"},
        {errors("26", "0xC2", 7),
         "connect: refused (the device answered the read of its manufacturer id (slot 0 index 26) with error 0xC2 "
         "(Resource busy); the DTM is offline)\n"},
        {errors("27", "0xB0", 1),
         "connect: refused (the device answered the read of its device id (slot 0 index 27) with error 0xB0 "
         "(Invalid index); the DTM is offline)\n"},
    };
    for (const Case& c : cases) {
        const CliShellRun run = Run(c.script + "connect\nstate\n");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
        const bool online = c.line == "connected\n";
        EXPECT_NE(run.out.find(online ? ", online\n" : ", offline\n"), std::string::npos) << run.out;
    }
}

// Alarm limits at the ends of the Single's range, as the device holds them
// after 3.402823E+38 was typed and sent (the nearest Single, 3.40282306E+38):
// read back by the alarm window's cycle, they are values of their type.
TEST_F(CliPageScript, LimitsAtTheEndsOfTheSinglesRangeReadBackAsValuesOfTheirType) {
    const CliShellRun run = Run("device set FUNC/1/AI/HI_HI_LIM 3.402823E+38\n"
                           "device set FUNC/1/AI/LO_LO_LIM -3.402823E+38\n"
                           "connect\nopen 4\n"
                           "check ctlStatus.ctlCycle.chkCycle on\ntick 4000\ncheck ctlStatus.ctlCycle.chkCycle off\n"
                           "rows ctlAlarmAI\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    for (const char* row : {"@FUNC/1/AI/HI_HI_LIM \"Upper alarm limit\" = \"3.40E+38\" \"kg/s\" icon=OnlineValue",
                            "@FUNC/1/AI/LO_LO_LIM \"Lower alarm limit\" = \"-3.40E+38\" \"kg/s\" icon=OnlineValue"})
        EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
}

// `show` of a control the text form leaves out says so, rather than
// printing nothing: one on a tab that is not selected, and one shown only with
// --all, which shows both.
TEST_F(CliPageScript, ShowOfAControlLeftOutSaysWhy) {
    const std::string kLimit = "ctlInput.ctlInpMeasLimits.ctlParameter.9";
    const CliShellRun run = Run("open 1\nshow " + kLimit + "\nshow " + kLimit + " --all\n" +
                                "tab TabStrip 2\ntab ctlInput.TabStrip 2\nshow " + kLimit + "\n" +
                                "open RG38N226_4_07.ctlIdent\nshow ctlParamSite1\nshow ctlParamSite1 --all\n");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string said[] = {
        "\nshow: \"" + kLimit + "\" is hidden: it lies in \"ctlInput.ctlInpMeasLimits\", which is hidden (show "
        "--all shows it)\nrow ctlParameter.9 @TRANS/1/FlowCori/TEMPERATURE_UNITS ",
        "\ntab: ok\nrow ctlParameter.9 @TRANS/1/FlowCori/TEMPERATURE_UNITS ",
        "\nshow: \"ctlParamSite1\" is shown only with --all\nctlParamSite ctlParamSite1 links=",
    };
    for (const auto& text : said) EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    EXPECT_EQ(run.err, "");
}

TEST_F(CliPageScript, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
    const CliShellRun run = Run("\xEF\xBB\xBFpages\n", "--echo");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\n> pages\nno page open\n"), std::string::npos) << run.out;
}

// `open … path=` opens the page and hands it the path; the page's own
// navigation selects the tabs its heads name, passes the rest to its child
// and focuses the control at the end. When the navigation answers False (a
// tab it does not have, a name that is no child page, a page without
// navigation) the frame says so as a wrong use and the page stays open as the
// navigation left it. A path given after the window's class name, the pending
// form's "." or neither reaches the page in the form it matches.
TEST_F(CliPageScript, OpenHandsThePathToThePagesOwnNavigation) {
    struct Case {
        const char* open;  // function id or program id
        const char* path;
        const char* options;
        bool shown;
        const char* expects;  // each must hold afterwards
    };
    const Case cases[] = {
        // The offline window: "ctlInput" and "TabStrip" select its tabs; a
        // head into ctlIdent or ctlIOp selects none, and the child page's
        // navigation, which selects no tab of its own, focuses the control.
        {"1", "TabStrip.3", "", true, "expect TabStrip selected = 3"},
        {"1", "ctlOffline.TabStrip.2", "", true, "expect TabStrip selected = 2"},
        {"1", "ctlInput", "", true, "expect TabStrip selected = 2"},
        {"1", "ctlInput.TabStrip.3", "", true,
         "expect TabStrip selected = 2\nexpect ctlInput.TabStrip selected = 1\nexpect ctlInput.TabStrip focus = true"},
        {"1", "ctlIOp.TabStrip.2", "", true, "expect TabStrip selected = 1\nexpect ctlIOp.TabStrip selected = 1"},
        {"1", "ctlIdent.ctlParameter.2", "", true, "expect ctlIdent.ctlParameter.2 focus = true"},
        {"1", "TabStrip.9", "", false, "expect TabStrip selected = 1"},
        {"1", "TabStrip", "--strict", false, "expect TabStrip selected = 1"},
        {"1", "ctlInput..TabStrip.1", "", false, "expect TabStrip selected = 2"},
        // The simulation window: its two pages' names and its tabs.
        {"2", "ctlSimulationTemp", "--online", true, "expect TabStrip selected = 2"},
        {"2", "ctlSimulationPress", "--online", true, "expect TabStrip selected = 1"},
        {"2", "TabStrip.4", "--online", true, "expect TabStrip selected = 4"},
        // Windows whose navigation selects no tab: the strip takes the focus.
        {"5", ".TabStrip.3", "--online", true, "expect TabStrip selected = 1\nexpect TabStrip focus = true"},
        {"8", ".TabStrip.7", "", true, "expect TabStrip selected = 1\nexpect TabStrip focus = true"},
        {"4", "ctlAlarm.TabStrip.3", "--online", true, "expect TabStrip selected = 1"},
        {"71", ".TabStrip.3", "--online", true, "expect TabStrip selected = 1"},
        // The measured values and online windows select a tab they have.
        {"7", ".TabStrip.2", "--online", true, "expect TabStrip selected = 2"},
        {"7", ".TabStrip.4", "--online", false, "expect TabStrip selected = 1"},
        {"7", ".TabStrip.x", "--online", false, "expect TabStrip selected = 1"},
        {"10", "ctlOnline.TabStrip.3", "--online", true, "expect TabStrip selected = 3"},
        {"10", "TabStrip.4", "--online", false, "expect TabStrip selected = 1"},
        // No other head selects a tab: a row on a hidden tab takes no focus.
        {"10", ".ctlProtect.ctlParameter.0", "--online", true,
         "expect TabStrip selected = 1\nexpect ctlProtect.ctlParameter.0 focus = false"},
        // A page's last name focuses the control, or none when it has no such control.
        {"RG38N226_4_07.ctlIdent", ".ctlParameter.5", "", true, "expect ctlParameter.5 focus = true"},
        {"RG38N226_4_07.ctlIdent", ".ctlParameter.12", "", true, "expect . focus = true"},
        {"RG38N226_4_07.ctlIdent", ".frmDevice.ctlParameter.5", "", false, "expect . focus = true"},
        {"9", "ctlParameter2", "--online", true, "expect ctlParameter2 focus = true"},
        {"8", "ctlProfilViewDyn.ctlScrollPane.PB.ctlParameter.12", "", true,
         "expect ctlScrollPane.PB.ctlParameter.12 focus = true"},
        // Pages without navigation show no path.
        {"72", ".HelpButton", "--online", false, "expect HelpButton focus = false"},
        {"98", "cmdOk", "", false, ""},
    };
    for (const Case& c : cases) {
        const std::string script = std::string("open ") + c.open + " path=" + c.path + "\n" + c.expects + "\npages\n";
        const CliShellRun run = Run(script, c.options);
        EXPECT_EQ(run.exitCode, c.shown ? 0 : 3) << script << "\n" << run.out;
        EXPECT_NE(run.out.find("\nopened "), std::string::npos) << script << "\n" << run.out;
        const std::string refusal = std::string("\nerror: path \"") + c.path + "\" not shown: the navigation of ";
        EXPECT_EQ(run.out.find(refusal) != std::string::npos, !c.shown) << script << "\n" << run.out;
        EXPECT_EQ(run.out.find("expect FAILED"), std::string::npos) << script << "\n" << run.out;
        EXPECT_NE(run.out.find("\n* "), std::string::npos) << script << "\n" << run.out;  // still open
    }
    // A function without a page shows no control: with a path it is not carried out.
    const CliShellRun run = Run("open 501 path=nosuch\npages\n");
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.out.find("\nerror: no control \"nosuch\": function 501 has no page; nothing is carried out\n"
                           "no page open\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("OnPrint"), std::string::npos) << run.out;
}

// The end of a script releases the instance as a frame closing its project
// does: a confirmed command still waiting, or on the wire, is said as the
// windows close all at once, as the script's last lines.
TEST_F(CliPageScript, TheEndOfAScriptSaysWhatBecameOfACommandOnItsWay) {
    struct Case {
        const char* device;  // how the device answers the lock's write
        const char* tick;    // after the click: the write waits (0) or is on the wire (170)
        const char* said;
    };
    const Case cases[] = {
        {"", "0", "The command \\\"Lock writing\\\" was not sent: its window closed before it went out."},
        {"", "170", "The device carried out the command \\\"Lock writing\\\" after its window was closed."},
        {"device error 0 34 w 0xB5\n", "170",
         "The device did not carry out the command \\\"Lock writing\\\". Check the connection and the device's "
         "state and try again."},
    };
    for (const Case& c : cases) {
        const CliShellRun run = Run(std::string(c.device) +
                                   "open 10\ncheck ctlStatus.ctlCycle.chkCycle off\ntab TabStrip 3\n"
                                   "click ctlProtect.cmdWriteLockActivate --yes\ntick " +
                                   c.tick + "\n",
                               "--online");
        EXPECT_EQ(run.exitCode, 0) << run.out;
        const std::string last = std::string("\n? [48] \"") + c.said + "\" -> OK\n";
        ASSERT_GE(run.out.size(), last.size()) << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last) << c.tick << "\n" << run.out;
    }
}

// A service code that a write-locked device refuses is said as the device's
// other refused commands are, naming the code's row and never the code.
TEST_F(CliPageScript, AServiceCodeTheDeviceRefusesIsSaidWithoutTheCode) {
    const CliShellRun run = Run("open 10\ntab TabStrip 3\nclick ctlProtect.cmdWriteLockActivate --yes\nrun\n"
                           "type ctlProtect.ctlParameter.0 \"SERVICE42\"\n"
                           "click ctlProtect.cmdServiceCode --yes\ntick 1000\ndevice log\n",
                           "--online");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find(" w {** ** ** ** ** ** ** ** **} -> error 0xB5"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n? [48] \"The device did not carry out the command \\\"Service password\\\". Check "
                           "the connection and the device's state and try again.\" -> OK\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("SERVICE42"), std::string::npos) << run.out;
}

}  // namespace
