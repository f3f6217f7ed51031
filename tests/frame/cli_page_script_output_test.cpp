// The command-line frame's output for a page script, through the binary
// itself: JSON that a JSON reader takes whatever bytes a text holds, the
// service code's write masked in the device log, a script that starts with a
// UTF-8 byte order mark, the reason a connect was given up, limits at the
// ends of the Single's range read back. Each script lies in a folder of the
// test's own.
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

TEST_F(CliPageScript, AByteOrderMarkBeforeTheFirstCommandIsSkipped) {
    const CliShellRun run = Run("\xEF\xBB\xBFpages\n", "--echo");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\n> pages\nno page open\n"), std::string::npos) << run.out;
}

// `open … path=`, the same for every function: a path that names no control
// or tab of the page is a wrong use and opens nothing (whatever the window's
// navigation would make of it); one that names a control or tab shows it,
// given after the window's class name, the pending form's "." or neither.
TEST_F(CliPageScript, OpenWithAPathShowsItsControlOrTabOrOpensNothing) {
    struct Case {
        const char* script;
        const char* options;
        int exitCode;
        const char* expected;  // in the output
    };
    const char* const kNothingOpened = "; nothing is opened\nno page open\n";
    const Case cases[] = {
        {"open 1 path=ctlOffline.TabStrip.9\npages", "", 3, "\nerror: no control \"ctlOffline.TabStrip.9\" on ctlOffline"},
        {"open 1 path=ctlOffline.TabStrip.9\npages", "--strict", 3, "\nerror: no control \"ctlOffline.TabStrip.9\" on ctlOffline"},
        {"open 8 path=ctlProfilViewDyn.TabStrip.17\npages", "", 3,
         "\nerror: no control \"ctlProfilViewDyn.TabStrip.17\" on ctlProfilViewDyn"},
        {"open 10 path=TabStrip.4\npages", "--online", 3, "\nerror: no control \"TabStrip.4\" on ctlOnline"},
        {"open 98 path=cmdOk\npages", "", 3, "\nerror: ctlMethodAnalysis takes no control path"},
        // A strip is shown at one of its tabs: the strip alone names none.
        {"open 1 path=TabStrip\npages", "", 3,
         "\nerror: no tab \"TabStrip\" on ctlOffline: a path to the strip names one of its tabs, TabStrip.1 to "
         "TabStrip.3"},
        {"open 1 path=ctlInput.TabStrip\npages", "", 3,
         "\nerror: no tab \"ctlInput.TabStrip\" on ctlOffline: a path to the strip names one of its tabs, "
         "ctlInput.TabStrip.1 to ctlInput.TabStrip.3"},
        {"open 8 path=ctlProfilViewDyn.TabStrip\npages", "", 3,
         "\nerror: no tab \"ctlProfilViewDyn.TabStrip\" on ctlProfilViewDyn: a path to the strip names one of its "
         "tabs, ctlProfilViewDyn.TabStrip.1 to ctlProfilViewDyn.TabStrip.10"},
        {"open 2 path=TabStrip\npages", "--online", 3,
         "\nerror: no tab \"TabStrip\" on ctlSimulation: a path to the strip names one of its tabs, TabStrip.1 to "
         "TabStrip.6"},
        // Every name of a path names something.
        {"open 1 path=TabStrip.\npages", "", 3, "\nerror: no control \"TabStrip.\" on ctlOffline"},
        {"open 5 path=TabStrip.\npages", "--online", 3, "\nerror: no control \"TabStrip.\" on ctlDiagnosis"},
        {"open 1 path=ctlInput..TabStrip.1\npages", "", 3, "\nerror: no control \"ctlInput..TabStrip.1\" on ctlOffline"},
        {"open 8 path=ctlProfilViewDyn.TabStrip.7\nexpect TabStrip selected = 7", "", 0, "\nexpect ok\n"},
        {"open 8 path=.TabStrip.7\nexpect TabStrip selected = 7", "", 0, "\nexpect ok\n"},
        {"open 1 path=TabStrip.3\nexpect TabStrip selected = 3", "", 0, "\nexpect ok\n"},
        {"open 1 path=ctlInput\nexpect TabStrip selected = 2", "", 0, "\nexpect ok\n"},
        {"open 1 path=ctlInput.TabStrip.3\nexpect ctlInput.TabStrip selected = 3", "", 0, "\nexpect ok\n"},
        {"open 1 path=ctlIdent.ctlParameter.2\nexpect ctlIdent.ctlParameter.2 focus = true", "", 0, "\nexpect ok\n"},
        {"open 4 path=ctlAlarm.TabStrip.3\nexpect TabStrip selected = 3", "--online", 0, "\nexpect ok\n"},
        {"open 5 path=TabStrip.4\nexpect TabStrip selected = 4", "--online", 0, "\nexpect ok\n"},
        {"open 10 path=ctlOnline.TabStrip.3\nexpect TabStrip selected = 3", "--online", 0, "\nexpect ok\n"},
    };
    for (const Case& c : cases) {
        const CliShellRun run = Run(std::string(c.script) + "\n", c.options);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.script << "\n" << run.out;
        const std::string expected = c.expected + std::string(c.exitCode == 3 ? kNothingOpened : "");
        EXPECT_NE(run.out.find(expected), std::string::npos) << c.script << "\n" << run.out;
        EXPECT_EQ(run.out.find("\nopened ") == std::string::npos, c.exitCode == 3) << c.script << "\n" << run.out;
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

}  // namespace
