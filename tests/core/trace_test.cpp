/*
 * Tests the trace service against a fixed clock and version name. TraceOut and ChannelTraceOut
 * append a line to TraceInfoFile.txt or ChannelTraceFile.txt in the component folder. They do so
 * only when the ini key Trace under [TimeCritical] or [ChannelAssignment] reads ExternalFile in
 * exactly that case. Each line holds the time, version, tag and system-tag fields, the first text
 * and the message, ending in CR LF. TraceLine builds the same text without the line end and writes
 * nothing. The tests also show that a read switch is kept, that a failed write is dropped without
 * an exception, and that a link or second name never carries a line into a component file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/services/ReadWriteIniFiles.h"
#include "core/services/Trace.h"
#include "core/ComponentFolder.h"
#include "model/elements/DataModelHelpers.h"
#include "platform/app/Path.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"

using dtm::testing::ComponentFolder;
using platform::Variant;

namespace {

// Switches on only the main trace; the channel trace has its own section and stays off with this
// text.
constexpr const char* kTraceOn = "[TimeCritical]\nTrace=ExternalFile\n";

class Trace : public ::testing::Test {
protected:
    void SetUp() override {
        // Every expected line starts with this one fixed time, so the clock must be fixed before
        // any trace is written.
        ComponentFolder::FixClock();
        dtm::SetTraceVersionName("V1.1.14");
    }

    // A context whose collection holds "~/Tag" with `tag`.
    platform::P<platform::rt::DTMContext> ContextWithTag(const Variant& tag, const std::string& systemTag) {
        auto ctx = platform::rt::DTMContext::Create();
        auto el = dtm::AddParam(*ctx->Parameters(), "~/Tag", Variant::Str(""), 14, -1);
        // The trace reads the element's transient value, not the empty initial value given to
        // AddParam, so the cases below can vary only this.
        el->TransientValue = tag;
        ctx->SystemTag(systemTag);
        return ctx;
    }

    // Holds the ini the trace reads its switches from and the trace files it writes.
    ComponentFolder folder_;
};

}  // namespace

TEST_F(Trace, LineHoldsDateVersionTagsFirstTextAndMessage) {
    folder_.WriteIni(kTraceOn);
    dtm::TraceOut("DTMMain-IDtm_InitNew", "RetValue = TRUE", ContextWithTag(Variant::Str("FT-101"), "Proj/Dev1"));
    // A null context yields both "not available" fields, and an empty message still leaves the ":
    // " before the line end.
    dtm::TraceOut("ctlIdent-InitControls", "", nullptr);
    EXPECT_EQ(folder_.Read("TraceInfoFile.txt"),
              "2024-03-05 14:07:09 V1.1.14: FT-101  : Proj/Dev1: DTMMain-IDtm_InitNew: RetValue = TRUE\r\n"
              "2024-03-05 14:07:09 V1.1.14: TAG N.A.: SYST. N.A.: ctlIdent-InitControls: \r\n");
}

TEST_F(Trace, TagAndSystemTagFields) {
    struct Case {
        const char* name;
        Variant tag;
        const char* systemTag;
        const char* fields;
    };
    // A tag shorter than eight characters is padded with blanks to eight. "abc" gets five blanks,
    // and the three two-byte UTF-8 letters also get five, because characters are counted, not
    // bytes. An empty string and an Empty variant both give EMPTYTAG, but Null gives TAG N.A.
    const Case cases[] = {
        {"three characters padded to eight", Variant::Str("abc"), "S", "abc     : S: "},
        {"eight characters unpadded", Variant::Str("12345678"), "S", "12345678: S: "},
        {"longer tag unpadded", Variant::Str("123456789"), "S", "123456789: S: "},
        {"padding counts characters", Variant::Str("\xC3\xA4\xC3\xB6\xC3\xBC"), "S",
         "\xC3\xA4\xC3\xB6\xC3\xBC     : S: "},
        {"empty tag", Variant::Str(""), "S", "EMPTYTAG: S: "},
        {"Empty tag value", Variant(), "S", "EMPTYTAG: S: "},
        {"tag that cannot be read", Variant::Null(), "S", "TAG N.A.: S: "},
        {"empty system tag", Variant::Str("abc"), "", "abc     : EMPTY SYSTAG: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dtm::TraceLine("X-Y", "m", ContextWithTag(c.tag, c.systemTag)),
                  std::string("2024-03-05 14:07:09 V1.1.14: ") + c.fields + "X-Y: m");
    }
}

TEST_F(Trace, TagNotAvailableBeforeTheModelOrWithoutTagElement) {
    auto ctx = platform::rt::DTMContext::Create();
    // A context without a ~/Tag element gives TAG N.A.; its unset system tag gives EMPTY SYSTAG,
    // not the SYST. N.A. of a null context.
    EXPECT_EQ(dtm::TraceLine("A", "B", ctx), "2024-03-05 14:07:09 V1.1.14: TAG N.A.: EMPTY SYSTAG: A: B");
    dtm::AddParam(*ctx->Parameters(), "~/Address", Variant::Int(126), 2, 1);
    ctx->SystemTag("S");
    EXPECT_EQ(dtm::TraceLine("A", "B", ctx), "2024-03-05 14:07:09 V1.1.14: TAG N.A.: S: A: B");
}

TEST_F(Trace, OnlyExternalFileInExactCaseSwitchesTracingOn) {
    for (const char* value : {"externalfile", "EXTERNALFILE", "Off", "ExternalFile2"}) {
        SCOPED_TRACE(value);
        // A mode once read is kept, so each value needs a reset to be read afresh.
        dtm::ResetTraceModes();
        folder_.WriteIni(std::string("[TimeCritical]\nTrace=") + value + "\n");
        dtm::TraceOut("A", "B", nullptr);
        EXPECT_FALSE(folder_.Exists("TraceInfoFile.txt"));
    }
}

TEST_F(Trace, SwitchIsReadAgainWhileEmptyAndKeptOnceItHoldsAValue) {
    // Without a Trace key the mode stays unread, and the next call reads the ini again; that is
    // why the ini written below takes effect.
    folder_.WriteIni("[TimeCritical]\nTraceFileSizeInMB=5\n");
    dtm::TraceOut("A", "1", nullptr);
    EXPECT_FALSE(folder_.Exists("TraceInfoFile.txt"));

    folder_.WriteIni(kTraceOn);
    dtm::TraceOut("A", "2", nullptr);
    EXPECT_TRUE(folder_.Exists("TraceInfoFile.txt"));

    // Once read, the mode stays for the thread: switching the file off has no effect.
    folder_.WriteIni("[TimeCritical]\nTrace=Off\n");
    dtm::TraceOut("A", "3", nullptr);
    EXPECT_EQ(folder_.Read("TraceInfoFile.txt"),
              "2024-03-05 14:07:09 V1.1.14: TAG N.A.: SYST. N.A.: A: 2\r\n"
              "2024-03-05 14:07:09 V1.1.14: TAG N.A.: SYST. N.A.: A: 3\r\n");
}

TEST_F(Trace, ChannelTraceHasItsOwnSwitchAndFile) {
    folder_.WriteIni(kTraceOn);
    dtm::ChannelTraceOut("DTMMain-IDtmChannel_GetChannels", "x", nullptr);
    EXPECT_FALSE(folder_.Exists("ChannelTraceFile.txt"));

    // A missing key is read again on the next call.
    folder_.WriteIni(std::string(kTraceOn) + "[ChannelAssignment]\nTrace=ExternalFile\n");
    dtm::ChannelTraceOut("DTMMain-IDtmChannel_GetChannels", "x", nullptr);
    // The main trace line goes only to its own file, never into the channel file.
    dtm::TraceOut("DTMMain-IDtm_InitNew", "", nullptr);
    EXPECT_EQ(folder_.Read("ChannelTraceFile.txt"),
              "2024-03-05 14:07:09 V1.1.14: TAG N.A.: SYST. N.A.: DTMMain-IDtmChannel_GetChannels: x\r\n");
    EXPECT_EQ(folder_.Read("TraceInfoFile.txt"),
              "2024-03-05 14:07:09 V1.1.14: TAG N.A.: SYST. N.A.: DTMMain-IDtm_InitNew: \r\n");
}

TEST_F(Trace, AFileThatCannotBeWrittenLosesTheLineQuietly) {
    folder_.WriteIni("[TimeCritical]\nTrace=ExternalFile\n[ChannelAssignment]\nTrace=ExternalFile\n");
    // A folder at each trace file's name makes the append fail: both Append calls answer false,
    // and the Out calls swallow the loss.
    std::filesystem::create_directories(folder_.Dir() / "TraceInfoFile.txt");
    std::filesystem::create_directories(folder_.Dir() / "ChannelTraceFile.txt");
    EXPECT_FALSE(dtm::AppendTraceFile("line"));
    EXPECT_FALSE(dtm::AppendChannelTraceFile("line"));
    EXPECT_NO_THROW(dtm::TraceOut("A", "B", nullptr));
    EXPECT_NO_THROW(dtm::ChannelTraceOut("A", "B", nullptr));
}

// What stands at a trace file's name when a line is traced: the file it
// leads to ("" for the trace file itself), what that file holds afterwards
// and whether the line went in.
struct TraceFileName {
    const char* name;
    // Creates the link or second name at the trace file's name before the line is traced.
    void (*place)(const ComponentFolder& folder, const std::string& traceFile);
    const char* target;
    bool written;
};

// Both trace files go through the guard of the files the component writes:
// never into one of the component's own files, by a link or a second name;
// a link elsewhere that nobody else could have placed is followed.
TEST_F(Trace, ALineNeverReachesAComponentFileByALinkOrASecondName) {
    folder_.WriteIni("[TimeCritical]\nTrace=ExternalFile\n[ChannelAssignment]\nTrace=ExternalFile\n");
    std::filesystem::create_directories(folder_.Dir() / "XMLData");
    // Symbolic links and hard links to the function list are refused, and so is a hard link to the
    // user's notes. Only the symbolic link to the notes is followed and written.
    const TraceFileName cases[] = {
        {"link to the function list",
         [](const ComponentFolder& f, const std::string& trace) {
             std::filesystem::create_symlink("XMLData/DTMFunctions.xml", f.Dir() / trace);
         },
         "XMLData/DTMFunctions.xml", false},
        {"second name of the function list",
         [](const ComponentFolder& f, const std::string& trace) {
             std::filesystem::create_hard_link(f.Dir() / "XMLData/DTMFunctions.xml", f.Dir() / trace);
         },
         "XMLData/DTMFunctions.xml", false},
        {"second name of a file of the user's",
         [](const ComponentFolder& f, const std::string& trace) {
             std::filesystem::create_hard_link(f.Dir() / "notes.txt", f.Dir() / trace);
         },
         "notes.txt", false},
        {"link to a file of the user's",
         [](const ComponentFolder& f, const std::string& trace) {
             std::filesystem::create_symlink("notes.txt", f.Dir() / trace);
         },
         "notes.txt", true},
    };
    const std::string line = "2024-03-05 14:07:09 V1.1.14: TAG N.A.: SYST. N.A.: A: B\r\n";
    for (const char* trace : {"TraceInfoFile.txt", "ChannelTraceFile.txt"}) {
        for (const TraceFileName& c : cases) {
            SCOPED_TRACE(std::string(trace) + ": " + c.name);
            // Both targets are rewritten for every case, so a line written in an earlier case
            // cannot show up in a later one.
            folder_.Write("XMLData/DTMFunctions.xml", "<functions/>\n");
            folder_.Write("notes.txt", "notes\n");
            c.place(folder_, trace);
            if (std::string(trace) == "TraceInfoFile.txt") EXPECT_NO_THROW(dtm::TraceOut("A", "B", nullptr));
            else EXPECT_NO_THROW(dtm::ChannelTraceOut("A", "B", nullptr));
            // The content the target had before the trace, which must stay unchanged when the line
            // is refused.
            const std::string before = std::string(c.target) == "notes.txt" ? "notes\n" : "<functions/>\n";
            EXPECT_EQ(folder_.Read(c.target), c.written ? before + line : before);
            // Removing the link or second name leaves its target, and frees the name for the next
            // case's place.
            std::filesystem::remove(folder_.Dir() / trace);
        }
    }
}

TEST(ShippedConfiguration, TracingIsOff) {
    platform::app::SetPath("");
    // The ini file as shipped must keep both switches Off.
    EXPECT_EQ(dtm::ReadIniString(Variant::Str(dtm::DtmIniFile()), "TimeCritical", "Trace"), "Off");
    EXPECT_EQ(dtm::ReadIniString(Variant::Str(dtm::DtmIniFile()), "ChannelAssignment", "Trace"), "Off");
}
