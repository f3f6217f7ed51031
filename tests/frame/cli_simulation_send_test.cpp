// The simulation page's "Send to device" through the command-line frame:
// what became of the Send is said as for every command page, also when its
// window closed on its own or with the end of the script (carried out, not
// carried out, or only in part, naming the part); a Send the DTM holds back
// says the DTM's reason in its message and in its rows and sends none of its
// writes; a download names the same reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliShellRun.h"

namespace {

// The simulated value typed and the simulation enabled on AI 1, the cycle off.
constexpr const char* kPrelude =
    "connect\nopen 2\ncheck ctlStatus.ctlCycle.chkCycle off\n"
    "type ctlSimuCh.ctlParameter.2 \"5\"\nselect ctlSimuCh.ctlParameter.0 1\n";

class CliSimulationSend : public CliScriptFolder {
protected:
    // Runs `script`, echoed, with standard input an empty file of the folder.
    CliShellRun Run(const std::string& script) {
        folder_.Write("script.pages", script);
        folder_.Write("empty.txt", "");
        return RunCliInFolder(folder_, {"pages", "--echo", "--script", "script.pages"}, "empty.txt");
    }
    static bool EndsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
};

TEST_F(CliSimulationSend, WhatBecameOfTheSendIsSaidAlsoWhenItsWindowClosed) {
    const std::string notTaken = "The device did not carry out the command \\\"Send to device\\\". Check the "
                                 "connection and the device's state and try again.";
    struct Case {
        const char* name;
        const char* before;  // the device's state and the mode chosen, before the click
        const char* after;   // after the click
        const char* said;    // the last line's message; "" for none
    };
    const Case cases[] = {
        // The case: the simulation taken, the manual mode refused,
        // and OUT with it, which the device takes only in manual mode.
        {"window closed, the mode refused", "select ctlSimuCh.ctlParameter.4 16\ndevice error 1 21 w 0xB5\n",
         "tick 60\nclose\ntick 2000\n",
         "The device carried out the command \\\"Send to device\\\" only in part: it did not carry out \\\"Target "
         "mode\\\"; it did not carry out \\\"Output\\\". Check the device's state and try again."},
        {"window closed, a write-locked device", "device set PHYS/WRITE_LOCKING 0\n", "tick 60\nclose\ntick 2000\n",
         notTaken.c_str()},
        // A window closed on its own says nothing of a command carried out.
        {"window closed, carried out", "", "tick 60\nclose\ntick 2000\n", ""},
        {"script ended, carried out", "", "tick 100\n",
         "The device carried out the command \\\"Send to device\\\" after its window was closed."},
        {"script ended, the mode refused", "device error 1 21 w 0xB5\n", "tick 100\n",
         "The device carried out the command \\\"Send to device\\\" only in part: it did not carry out \\\"Target "
         "mode\\\". Check the device's state and try again."},
        {"script ended, a write-locked device", "device set PHYS/WRITE_LOCKING 0\n", "tick 100\n", notTaken.c_str()},
        // Its first write answered, the rest still to go: the end of the
        // script waits for them.
        {"script ended while it went out", "", "tick 60\n",
         "The device carried out the command \\\"Send to device\\\" after its window was closed."},
        {"script ended before it went out", "", "tick 0\n",
         "The command \\\"Send to device\\\" was not sent: its window closed before it went out."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliShellRun run =
            Run(std::string(kPrelude) + c.before + "click ctlSimuCh.cmdTransfer\n" + c.after);
        EXPECT_EQ(run.exitCode, 0) << run.out;
        if (*c.said == '\0') {
            EXPECT_EQ(run.out.find("\n? "), std::string::npos) << run.out;
            continue;
        }
        EXPECT_TRUE(EndsWith(run.out, std::string("\n? [48] \"") + c.said + "\" -> OK\n")) << run.out;
    }
}

// A disconnect while the Send goes out: the writes of a command whose first
// write went out all go out before the communication ends, and what became
// of them is said as for a window closed on its own.
TEST_F(CliSimulationSend, ADisconnectWaitsForTheSendsWritesUnderWay) {
    const CliShellRun run =
        Run(std::string(kPrelude) + "select ctlSimuCh.ctlParameter.4 16\nclick ctlSimuCh.cmdTransfer\ntick 60\n"
                                    "close\ndisconnect\ndevice log\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const size_t log = run.out.find("> device log\n");
    ASSERT_NE(log, std::string::npos) << run.out;
    const std::string wire = run.out.substr(log);
    for (const char* write : {"slot 1 index 50 w ", "slot 1 index 21 w {10} -> ok", "slot 1 index 26 w "})
        EXPECT_NE(wire.find(write), std::string::npos) << write << "\n" << run.out;
    EXPECT_EQ(run.out.find("\n? "), std::string::npos) << run.out;
}

// An AI block whose channel the device holds other than the data set: its
// simulated value cannot be written in the unit its row shows. The DTM holds
// the Send back whole (the mode, manual here, does not go out without the
// simulation) and says why, in the Send's message and in the rows it held back.
TEST_F(CliSimulationSend, ASendTheDtmHoldsBackSaysTheDtmsReasonAndSendsNothing) {
    const std::string why = "its value cannot be expressed in the unit the device holds it in";
    const CliShellRun run = Run(std::string(kPrelude) +
                                "device set FUNC/1/AI/CHANNEL 285\nselect ctlSimuCh.ctlParameter.4 16\n"
                                "device log\nclick ctlSimuCh.cmdTransfer\ntick 500\n"
                                "show ctlSimuCh --tips\ndevice log\ndownload FUNC/1/AI/SIMULATE/\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\n? [48] \"The DTM did not send the command \\\"Send to device\\\": for "
                           "\\\"Simulation\\\", " +
                           why + ".\" -> OK\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("The device did not carry out"), std::string::npos) << run.out;
    const std::string held = "icon=CommErr tip=\"The DTM did not send the last request for this parameter: ";
    for (const char* row : {"@FUNC/1/AI/SIMULATE/Value \"Simulated value\"",
                            "@FUNC/1/AI/SIMULATE/Enabled \"Simulation enabled\""}) {
        const size_t at = run.out.find(row);
        ASSERT_NE(at, std::string::npos) << row << "\n" << run.out;
        const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
        EXPECT_NE(line.find(held + why + "\""), std::string::npos) << line;
    }
    EXPECT_NE(run.out.find("@FUNC/1/AI/TARGET_MODE \"Target mode\" = \"Manual (Man)\" " + held +
                           "another value of the command was held back\""),
              std::string::npos)
        << run.out;
    // Nothing written: after the first device log, the reads of the units only.
    const size_t log = run.out.find("> device log\n", run.out.find("> show ctlSimuCh"));
    ASSERT_NE(log, std::string::npos) << run.out;
    const std::string sent = run.out.substr(log, run.out.find("> download") - log);
    EXPECT_EQ(sent.find(" w "), std::string::npos) << sent;
    EXPECT_NE(run.out.find("\n  \"FUNC/1/AI/SIMULATE/\": " + why + "\n"), std::string::npos) << run.out;
}

}  // namespace
