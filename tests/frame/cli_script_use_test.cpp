// What the command-line frame says of a wrong use and of what it cannot run,
// through the binary itself: wrong uses on standard error with their line,
// control characters of every text escaped as file names are, a second
// --data-set, a script that cannot be opened, and a save onto the script
// that is running. Every file lies in a folder of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CliShellRun.h"

namespace {

namespace fs = std::filesystem;

using CliScriptUse = CliScriptFolder;

// Each wrong use is said on standard output and, after the script's line
// number, on standard error, as a refused save is.
TEST_F(CliScriptUse, WrongUsesAreSaidOnStandardErrorAfterTheirLineNumber) {
    struct Case {
        const char* line;
        const char* said;  // after "error: "
    };
    const Case cases[] = {
        {"opne 1", "unknown command \"opne\""},
        {"level", "usage: level N"},
        {"level 7", "7 is out of range (0 to 3)"},
        {"type ctlParameter.0 \"FT", "unterminated quote"},
        {"use nosuch", "no page open"},
        {"expect state modified =", "usage: expect PATH|state PROP OP VALUE"},
    };
    for (const Case& c : cases) {
        const CliShellRun run = Pages(std::string("pages\n") + c.line + "\npages\n");
        EXPECT_EQ(run.exitCode, 3) << c.line << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(std::string("\nerror: ") + c.said + "\nno page open\n"), std::string::npos)
            << c.line << "\n" << run.out;
        EXPECT_EQ(run.err, std::string("dtm_frame_cli: line 2: error: ") + c.said + "\n") << c.line;
    }
}

// C1 controls (U+0080 to U+009F, here NEL and CSI) and bytes that are no part
// of a UTF-8 character (a lone 0x9B, an 8-bit terminal's CSI) reach no line
// of output raw, whichever command prints the text: the echo, a row's value,
// the echo of an unknown command, a control's tree, its JSON and the
// answer to a wrong use on standard error.
TEST_F(CliScriptUse, ControlCharactersOfEveryTextAreEscapedAsInFileNames) {
    const std::string kTyped = "A\\xc2\\x85B\\xc2\\x9bC\\x9bD";  // the script's escapes
    const std::string kShown = "A\\xC2\\x85B\\xC2\\x9BC\\x9BD";  // as the frame writes them
    const CliShellRun run = Pages("open RG38N226_4_07.ctlIdent\n"
                                  "type ctlParameter.0 \"" + kTyped + "\"\n"
                                  "rows ctlParameter.0\n"
                                  "show ctlParameter.0\n"
                                  "show ctlParameter.0 --json\n"
                                  "x\xc2\x85y\x9b\n"
                                  "pages\r\n",
                                  {"--echo"});
    EXPECT_EQ(run.exitCode, 3) << run.out;
    const struct {
        const char* name;
        std::string line;
    } expected[] = {
        {"rows", " @PHYS/TAG_DESC \"Tag description\" = \"" + kShown},
        {"show", " = \"" + kShown + "\" icon="},
        {"show --json", "\"display\": \"A\\u0085B\\u009BC\\u009BD\""},
        {"echo", "\n> x\\xC2\\x85y\\x9B\n"},
        {"unknown command", "\nerror: unknown command \"x\\xC2\\x85y\\x9B\"\n"},
        // The CR of a CR LF line end is no part of the command echoed.
        {"echo of a CR LF line", "\n> pages\n* ctlIdent "},
    };
    for (const auto& e : expected) EXPECT_NE(run.out.find(e.line), std::string::npos) << e.name << "\n" << run.out;
    EXPECT_EQ(run.err, "dtm_frame_cli: line 2: type: refused (the row shows RangeErr: \"The value is outside its "
                       "permitted range\")\n"
                       "dtm_frame_cli: line 6: error: unknown command \"x\\xC2\\x85y\\x9B\"\n");
    for (const std::string* text : {&run.out, &run.err})
        for (const char byte : *text)
            EXPECT_FALSE(static_cast<unsigned char>(byte) >= 0x80 && static_cast<unsigned char>(byte) <= 0x9F)
                << "a raw byte " << static_cast<int>(static_cast<unsigned char>(byte)) << " in\n" << *text;
}

// A command that was not taken (an input a row refused, a connect, a
// function not offered) is said on standard error too, after the script's
// line number, and fails the script with --strict: a plan that passes was
// taken whole.
TEST_F(CliScriptUse, ARefusedCommandIsSaidOnStandardErrorAndFailsAStrictScript) {
    struct Case {
        const char* script;
        const char* said;  // on its last line
    };
    const Case cases[] = {
        {"open 1\nselect ctlInput.ctlInpMeasLimits.ctlParameter.9 \"°C\"\n", "select: refused (hidden)"},
        {"open 1 path=ctlOffline.TabStrip.3\ntype @FUNC/1/AI/PV_FTIME \"1x\"\n",
         "type: refused (the row shows InputErr: \"The value is not valid for this parameter\")"},
        {"device error 0 27 r 0xB0\nconnect\n",
         "connect: refused (the device answered the read of its device id (slot 0 index 27) with error 0xB0 "
         "(Invalid index); the DTM is offline)"},
        {"open 4\n", "open \"4\": refused (function 4 is not offered while the DTM is offline)"},
    };
    for (const Case& c : cases) {
        const std::string script = c.script;
        const size_t line = std::count(script.begin(), script.end(), '\n');
        for (const bool strict : {false, true}) {
            const CliShellRun run = Pages(script + "pages\n", strict ? std::vector<std::string>{"--strict"}
                                                                      : std::vector<std::string>{});
            EXPECT_EQ(run.exitCode, strict ? 2 : 0) << c.script << run.out;
            EXPECT_NE(run.out.find(std::string("\n") + c.said + "\n"), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "dtm_frame_cli: line " + std::to_string(line) + ": " + c.said + "\n") << c.script;
        }
    }
}

// A bad option is said with its controls escaped, in every subcommand.
TEST_F(CliScriptUse, ABadOptionIsSaidWithItsControlsEscaped) {
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--x\xc2\x85"}, "bad option --x\\xC2\\x85\n"},
        {{"model", "--y\x1b[2J"}, "bad option --y\\x1B[2J\n"},
        {{"model", "--device", "R\x9b"}, "bad option --device \"R\\x9B\": the frame offers "},
        {{"pages", "--z\x85"}, "bad option --z\\x85\n"},
        {{"pages", "--user-level", "1\xc2\x9b"}, "bad option --user-level \"1\\xC2\\x9B\": a level from 0 to 3\n"},
    };
    for (const auto& c : cases) {
        const CliShellRun run = RunCliInFolder(folder_, c.args);
        EXPECT_EQ(run.exitCode, 2) << c.said;
        EXPECT_EQ(run.out, "") << c.said;
        EXPECT_EQ(run.err.rfind(c.said, 0), 0u) << run.err;
    }
}

// The main job stores one data set: a second --data-set is a bad option, as a
// second --script is, and nothing runs.
TEST_F(CliScriptUse, ASecondDataSetIsABadOption) {
    const CliShellRun run = RunCliInFolder(folder_, {"--data-set", "a.ds", "--data-set", "b\x1b.ds"});
    EXPECT_EQ(run.exitCode, 2) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("bad option --data-set b\\x1B.ds: a run stores one data set, and a.ds was given before\n"
                            "usage: ",
                            0),
              0u)
        << run.err;
    EXPECT_FALSE(fs::exists(folder_.Path("a.ds")));
    EXPECT_FALSE(fs::exists(folder_.Path("b\x1b.ds")));
}

// A script that cannot be opened is said with the system's reason.
TEST_F(CliScriptUse, AScriptThatCannotBeOpenedIsSaidWithTheSystemsReason) {
    folder_.Write("plain", "pages\n");
    const struct {
        const char* script;
        const char* reason;
    } cases[] = {
        {"nosuch.pages", "No such file or directory"},
        {"plain/x.pages", "Not a directory"},
    };
    for (const auto& c : cases) {
        const CliShellRun run = RunCliInFolder(folder_, {"pages", "--script", c.script});
        EXPECT_EQ(run.exitCode, 2) << c.script;
        EXPECT_EQ(run.out, "") << c.script;
        EXPECT_EQ(run.err, std::string("Cannot read the script ") + c.script + ": " + c.reason + "\n");
    }
}

// `save` does not overwrite the script that is running, by whatever name it
// reaches it (a link, a second hard link), nor the file standard input reads
// the script from; the script stays as it was.
TEST_F(CliScriptUse, SaveRefusesTheScriptThatIsRunning) {
    const struct {
        const char* name;
        bool fromInput;  // the script is standard input, not --script
    } cases[] = {
        {"script.pages", false},
        {"link.pages", false},
        {"hard.pages", false},
        {"script.pages", true},
    };
    for (const auto& c : cases) {
        const std::string script = std::string("save ") + c.name + "\n";
        folder_.Write("script.pages", script);
        fs::remove(folder_.Path("link.pages"));
        fs::remove(folder_.Path("hard.pages"));
        fs::create_symlink("script.pages", folder_.Path("link.pages"));
        fs::create_hard_link(folder_.Path("script.pages"), folder_.Path("hard.pages"));
        const CliShellRun run = c.fromInput ? RunCliInFolder(folder_, {"pages", "--strict"}, "script.pages")
                                            : RunCliInFolder(folder_, {"pages", "--strict", "--script", "script.pages"});
        const std::string refusal =
            std::string("save: refused (") + c.name + " is the script that is running; the instance stays as it was)";
        EXPECT_EQ(run.exitCode, 2) << c.name << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("\n" + refusal + "\n"), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_EQ(run.err, "dtm_frame_cli: line 1: " + refusal + "\n") << c.name;
        EXPECT_EQ(folder_.Read("script.pages"), script) << c.name;
    }
}

}  // namespace
