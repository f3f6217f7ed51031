// A page script's `upload` and `download` through the command-line frame
// itself: the DTM's transfer as a frame requests it, with its progress, what
// it wrote or read, what the device refused and why, and what becomes of the
// script when a transfer is refused or fails. Each script runs in a folder of
// the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CliShellRun.h"

namespace {

using CliPageScriptTransfer = CliScriptFolder;

// A tag planned offline; the device holds blanks.
const std::string kPlan = "open RG38N226_4_07.ctlIdent\ntype ctlParameter.0 \"FT-204\"\nclose\nconnect\n";
// The device's answer to the read of the tag (slot 0 index 18), as the device log shows it.
const std::string kPlannedTagRead = "slot 0 index 18 r -> {46 54 2D 32 30 34 20 ";
const std::string kBlankTagRead = "slot 0 index 18 r -> {20 20 20 20 20 20 ";

// The plan reaches the device only through a download, of the whole instance
// or of a path; an upload reads what the device holds, which then replaces
// the plan. The progress of each is shown a line per tenth in a pipe.
TEST_F(CliPageScriptTransfer, ADownloadWritesThePlanAndAnUploadReadsWhatTheDeviceHolds) {
    struct Case {
        const char* transfers;
        std::vector<std::string> said;
        const std::string* tagRead;  // the upload's read of the tag
        const char* tagShown;        // then in the row
    };
    const Case cases[] = {
        {"download\nupload\n",
         {"\n  Download   0 %\n", "\n  Download 100 %\ndownload: ok (169 elements written)\n",
          "\n  Upload 100 %\nupload: ok (305 elements read)\n"},
         &kPlannedTagRead, "FT-204"},
        {"download PHYS/TAG_DESC\nupload PHYS/\n",
         {"\ndownload: ok (1 element written)\n", "\nupload: ok (28 elements read)\n"}, &kPlannedTagRead, "FT-204"},
        {"upload PHYS/TAG_DESC\n", {"\n  Upload 100 %\nupload: ok (1 element read)\n"}, &kBlankTagRead, ""},
    };
    for (const Case& c : cases) {
        const CliShellRun run = Pages(kPlan + c.transfers + "device log\nopen RG38N226_4_07.ctlIdent\nrows ctlParameter.0\n");
        EXPECT_EQ(run.exitCode, 0) << c.transfers << run.out << run.err;
        EXPECT_EQ(run.err, "") << c.transfers;
        for (const auto& said : c.said) EXPECT_NE(run.out.find(said), std::string::npos) << said << "\n" << run.out;
        EXPECT_NE(run.out.find(*c.tagRead), std::string::npos) << c.transfers << run.out;
        EXPECT_NE(run.out.find(std::string("@PHYS/TAG_DESC \"Tag description\" = \"") + c.tagShown + "\""),
                  std::string::npos)
            << c.transfers << run.out;
        // The frame's own transfers are not repeated as its events.
        EXPECT_EQ(run.out.find("~ OnProgress"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Finished"), std::string::npos) << run.out;
    }
}

// A transfer refused offline, and one the device did not carry out whole,
// naming the element and the device's error: said on standard error too
// after the script's line number, the elements below it there as well, they
// fail the script only with --strict.
TEST_F(CliPageScriptTransfer, ARefusedOrFailedTransferIsSaidAndFailsOnlyAStrictScript) {
    struct Case {
        const char* script;
        std::string said;
    };
    const Case cases[] = {
        {"download\n", "download: refused (the DTM is offline; connect first)"},
        {"upload PHYS/\n", "upload: refused (the DTM is offline; connect first)"},
        {"connect\ndevice error 0 18 w 0xB5\ndownload PHYS/\n",
         "download: failed (8 of 9 elements written; 1 not, below)\n"
         "  \"PHYS/TAG_DESC\": the device refused it (State conflict)"},
        {"connect\ndevice error 0 18 r 0xB0\nupload PHYS/\n",
         "upload: failed (27 of 28 elements read; 1 not, below)\n"
         "  \"PHYS/TAG_DESC\": the device refused it (Invalid index)"},
    };
    for (const Case& c : cases) {
        const std::string script = std::string(c.script) + "state\n";
        const size_t line = std::count(c.script, c.script + std::string(c.script).size(), '\n');
        for (const bool strict : {false, true}) {
            const CliShellRun run = Pages(script, strict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{});
            EXPECT_EQ(run.exitCode, strict ? 2 : 0) << c.script << run.out;
            EXPECT_NE(run.out.find("\n" + c.said + "\ndata set "), std::string::npos) << c.script << run.out;
            EXPECT_EQ(run.err, "dtm_frame_cli: line " + std::to_string(line) + ": " + c.said + "\n") << c.script;
        }
    }
}

// A value the device's coding cannot take (a fraction in an integer, as a
// data set may hold it) is not written: the download names its record, and
// the DTM's error names the value and why.
TEST_F(CliPageScriptTransfer, AValueTheCodingCannotTakeIsNamedAndNotWritten) {
    ASSERT_EQ(Pages("save plan.ds\n").exitCode, 0);
    std::string plan = folder_.Read("plan.ds");
    const std::string entry = "\nFUNC/1/AI/BATCH/RUP\t2\t0\n";
    ASSERT_NE(plan.find(entry), std::string::npos);
    plan.replace(plan.find(entry), entry.size(), "\nFUNC/1/AI/BATCH/RUP\t5\t7.5\n");
    folder_.Write("plan.ds", plan);
    const CliShellRun run = Pages("load plan.ds\nconnect\ndownload FUNC/1/AI/BATCH/\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\ndownload: failed (0 of 1 elements written; 1 not, below)\n"
                           "  \"FUNC/1/AI/BATCH/\": its value could not be coded for the device\n"
                           "! error 13: FUNC/1/AI/BATCH/RUP holds 7.5, a fraction, which its type does not hold; it is "
                           "not written to the device "),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "dtm_frame_cli: line 3: download: failed (0 of 1 elements written; 1 not, below)\n"
                       "  \"FUNC/1/AI/BATCH/\": its value could not be coded for the device\n");
}

// A record's field goes to and from the device only with its record: the
// frame asks the DTM for the record and says so on the transfer's line. A
// record the DTM would not transfer either is named in the wrong use.
TEST_F(CliPageScriptTransfer, ARecordsFieldIsTransferredWithItsRecord) {
    const std::string record = "the field \"FUNC/1/AI/OUT_SCALE/Unit\" is transferred with its record "
                               "\"FUNC/1/AI/OUT_SCALE/\"";
    struct Case {
        const char* script;  // after connect; the device holds another unit (kg/h)
        int exitCode;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"download FUNC/1/AI/OUT_SCALE/Unit\ndevice get FUNC/1/AI/OUT_SCALE/Unit\n",
         0,
         {"\ndownload: ok (1 element written; " + record + ")\n",
          "\nslot 1 index 28 w {3E 2A AA AA 00 00 00 00 05 2A 02} -> ok\n",
          "\ndevice FUNC/1/AI/OUT_SCALE/Unit {05 2A} = 1322\n"}},
        {"upload FUNC/1/AI/OUT_SCALE/Unit\nsave read.ds\n",
         0,
         {"\nupload: ok (1 element read; " + record + ")\n", "\nslot 1 index 28 r -> {3E 2A AA AA "}},
        {"level 1\ndownload FUNC/1/AI/OUT_SCALE/Unit\n",
         3,
         {"\nerror: no element to download under \"FUNC/1/AI/OUT_SCALE/Unit\": it is a field of the record "
          "\"FUNC/1/AI/OUT_SCALE/\", which is not downloaded either\n"}},
    };
    for (const Case& c : cases) {
        const CliShellRun run =
            Pages(std::string("connect\ndevice set FUNC/1/AI/OUT_SCALE/Unit 1324\n") + c.script + "device log\n");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.script << run.out << run.err;
        for (const auto& said : c.said) EXPECT_NE(run.out.find(said), std::string::npos) << said << "\n" << run.out;
    }
    // The upload took the device's unit into the instance.
    EXPECT_NE(folder_.Read("read.ds").find("\nFUNC/1/AI/OUT_SCALE/Unit\t3\t1324\n"), std::string::npos)
        << folder_.Read("read.ds");
}

// A script commissions against the faults of a device: one that drops off
// the bus in the middle of a download, without restarting, misses the rest
// of it until it is back; a float it answers as having no value is read as
// none. `device get` shows what the device holds.
TEST_F(CliPageScriptTransfer, AScriptCommissionsAgainstTheDevicesFaults) {
    const CliShellRun run = Pages(kPlan +
                                  "device drop 4\ndownload PHYS/\ndevice back\ndevice get PHYS/TAG_DESC\n"
                                  "download PHYS/\n"
                                  "device set FUNC/1/AI/HI_LIM 7FFFFFFF\ndevice get FUNC/1/AI/HI_LIM\n"
                                  "upload FUNC/1/AI/HI_LIM\nopen 4\nrows ctlAlarmAI.ctlParameter.8\n");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string missed = "download: failed (3 of 9 elements written; 6 not, below)\n"
                               "  \"PHYS/TARGET_MODE\": no answer came\n";
    const std::string said[] = {
        "\ndevice drops off the bus at its transaction #4 from now, until device back\n",
        "\n" + missed,
        // The tag went out before the device dropped off.
        "\ndevice back on the bus\ndevice PHYS/TAG_DESC {46 54 2D 32 30 34 20 ",
        "\ndownload: ok (9 elements written)\n",
        "\ndevice FUNC/1/AI/HI_LIM = \"7FFFFFFF\"\ndevice FUNC/1/AI/HI_LIM {7F FF FF FF} = no value\n",
        "\nupload: ok (1 element read)\n",
        "\nctlAlarmAI.ctlParameter.8 @FUNC/1/AI/HI_LIM \"Upper warning limit\" = \"\" ",
    };
    for (const auto& text : said) EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    EXPECT_EQ(run.err.rfind("dtm_frame_cli: line 6: " + missed, 0), 0u) << run.err;
}

// `device set` of a record is a wrong use that names the cause: its fields
// are set one by one, and what the device holds of them stays.
TEST_F(CliPageScriptTransfer, DeviceSetOfARecordSetsNothing) {
    const CliShellRun run = Pages("device set FUNC/1/AI/OUT_SCALE/Up_Val 42\ndevice set FUNC/1/AI/OUT_SCALE/ 1\n"
                                  "device get FUNC/1/AI/OUT_SCALE/Up_Val\n");
    EXPECT_EQ(run.exitCode, 3) << run.out;
    const std::string refused = "error: device set \"FUNC/1/AI/OUT_SCALE/\" \"1\": the element is a record: its "
                                "fields are set one by one\n";
    EXPECT_NE(run.out.find("\n" + refused + "device FUNC/1/AI/OUT_SCALE/Up_Val {42 28 00 00} = 42 \"kg/s\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "dtm_frame_cli: line 2: " + refused);
}

// An error code 0 is none: the device's answer would say that it took the
// write it did not take. `device error` takes the codes 1 to 255.
TEST_F(CliPageScriptTransfer, DeviceErrorTakesNoCodeZero) {
    const CliShellRun run = Pages("connect\ndevice error 0 18 w 0\ndownload PHYS/TAG_DESC\ndevice log\n");
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_EQ(run.err, "dtm_frame_cli: line 2: error: 0 is out of range (1 to 255)\n");
    EXPECT_EQ(run.out.find("-> error 0x00"), std::string::npos) << run.out;
}

// An upload whose read of the ident number selector (slot 0 index 40) gets no
// answer (the device restarts) or an error cannot tell which function blocks
// the device has on the bus: whatever the plan's selector, it reads nothing of
// blocks 5 to 8 and names each of their elements as not read.
TEST_F(CliPageScriptTransfer, AnUploadWhoseSelectorIsNotReadNamesBlocks5To8AsNotRead) {
    const std::string planOff = "open 1\nselect @PHYS/IDENT_NUMBER_SELECTOR 0\nclose\n";
    const std::string notRead = "\": the ident number selector could not be read from the device\n";
    struct Case {
        std::string script;
        const char* selectorSaid;
    };
    const Case cases[] = {
        {planOff + "connect\ndevice set PHYS/FACTORY_RESET 2506\n", "no answer came"},
        {"connect\ndevice error 0 40 r 0xB5\n", "the device refused it (State conflict)"},
    };
    for (const Case& c : cases) {
        const CliShellRun run = Pages(c.script + "upload\ndevice log\n");
        EXPECT_EQ(run.exitCode, 0) << c.script << run.out;
        EXPECT_NE(run.out.find("\nupload: failed (195 of 305 elements read; 110 not, below)\n"
                               "  \"PHYS/IDENT_NUMBER_SELECTOR\": " + std::string(c.selectorSaid) + "\n"
                               "  \"FUNC/5/AI/BLK_OBJ/" + notRead),
                  std::string::npos)
            << c.script << run.out;
        EXPECT_NE(run.out.find("\n  \"FUNC/8/TOT/LO_LO_ALM/" + notRead + "slot "), std::string::npos) << run.out;
        size_t named = 0;
        for (size_t at = run.out.find(notRead); at != std::string::npos; at = run.out.find(notRead, at + 1)) ++named;
        EXPECT_EQ(named, 109U) << c.script;
        for (const char* slot : {"\nslot 5 ", "\nslot 6 ", "\nslot 7 ", "\nslot 8 "})
            EXPECT_EQ(run.out.find(slot), std::string::npos) << slot << run.out;
    }
}

// A path that selects no element, and more than one path, are wrong uses:
// the DTM is asked for nothing.
TEST_F(CliPageScriptTransfer, APathThatSelectsNoElementIsAWrongUse) {
    const CliShellRun run = Pages("connect\ndownload NOSUCH/\nupload PHYS/TAG_DESC PHYS/\nupload NOSUCH\n");
    EXPECT_EQ(run.exitCode, 3) << run.out;
    EXPECT_NE(run.out.find("\nerror: no element to download under \"NOSUCH/\"\n"
                           "error: usage: upload [PATH]\n"
                           "error: no element to upload under \"NOSUCH\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find(" %\n"), std::string::npos) << run.out;
}

}  // namespace
