// The method analysis page: its states, the busy flag shared by the pages of
// one DTM, closing while it runs, the icon animation and the report
// "Analysis.txt" with the service code masked and the elements in error.
#include <filesystem>
#include <functional>

#include "ServicePageFixture.h"
#include "model/elements/clsDataModel.h"
#include "pages/service/ctlMethodAnalysis.h"
#include "pages/service/ctl_TR_Monitor.h"
#include "platform/com/PropertyBag.h"
#include "platform/rt/LanguageDictionary.h"
#include "platform/win/Files.h"

namespace dtm::testing {
namespace {

// Runs the method analysis page on the service page fixture. The report lands in the temporary
// folder, so each test starts without Analysis.txt.
class MethodAnalysisPage : public ServicePageFixture {
protected:
    platform::P<ctlMethodAnalysis> Open() { return OpenPage<ctlMethodAnalysis>(98); }
    bool Running() const { return platform::com::CBool(Element(ctlMethodAnalysis::kRunningPath).TransientValue); }
    // The result of the read is not checked; a test that needs the file checks the returned text.
    std::string Report() const {
        std::string bytes;
        platform::win::ReadFileBytes((folder / "Analysis.txt").string(), bytes);
        return bytes;
    }
    // Looks the key up in the context's dictionary, in the "keys" table and its "text" column, the
    // same texts the page shows.
    std::string Dict(const std::string& key) const {
        return platform::com::CStr(Ctx().Dictionary()->LookupText("keys", key, "text"));
    }
};

TEST_F(MethodAnalysisPage, OkWalksThroughTheStatesAndBackToIdle) {
    const auto page = Open();
    ASSERT_NE(page, nullptr);
    struct Step {
        int16_t state;
        const char* key;
        float progress;
        bool cancel;
        bool running;
    };
    // The model has no element in error: state 3 leads to 5.
    const Step steps[] = {
        {0, "txt_analysis_state_0", 0, false, false}, {1, "txt_analysis_state_1", 20, true, true},
        {2, "txt_analysis_state_2", 40, true, true},  {3, "txt_analysis_state_3", 60, false, true},
        {5, "txt_analysis_state_5", 90, false, true}, {0, "txt_analysis_state_0", 0, false, false},
    };
    // Step 0 checks the idle page before any click; each later step follows one Ok click.
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_TRUE(Click(page->cmdOk));
        }
        EXPECT_EQ(page->MethodState(), step.state);
        // rfind(text, 0) == 0 is a starts-with test. In state 3 the window goes on past the state
        // text with the report header.
        EXPECT_EQ(page->txt_window->Text().rfind(Dict(step.key), 0), 0u) << page->txt_window->Text();
        EXPECT_EQ(page->ProgBar->Value(), step.progress);
        EXPECT_TRUE(page->cmdOk->Enabled());
        EXPECT_EQ(page->cmdCancel->Enabled(), step.cancel);
        EXPECT_EQ(Running(), step.running);
        EXPECT_EQ(page->IconTimer->Enabled(), step.running);
    }
    // The last 9 characters are the icon file name. Back at idle the picture is Comm0.ico again.
    EXPECT_EQ(page->PictureBox->Picture()->Source.substr(page->PictureBox->Picture()->Source.size() - 9), "Comm0.ico");
    EXPECT_TRUE(Boxes().empty());
}

// At user level 1 an Ok click shows one box with buttons value 48 and the dictionary's level
// error. The state stays 0 and the flag clear until level 2 allows the start.
TEST_F(MethodAnalysisPage, BelowLevelTwoTheMethodDoesNotStart) {
    const auto page = Open();
    Level(1);
    EXPECT_TRUE(Click(page->cmdOk));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].buttons, 48);
    EXPECT_EQ(Boxes()[0].prompt, Dict("error_user_level_too_low"));
    EXPECT_EQ(page->MethodState(), 0);
    EXPECT_FALSE(Running());
    Level(2);
    EXPECT_TRUE(Click(page->cmdOk));
    EXPECT_EQ(page->MethodState(), 1);
}

// The second page's start is refused with one box while the first holds the flag, and its text
// stays the idle text.
TEST_F(MethodAnalysisPage, OnePageOfADtmRunsTheMethodAtATime) {
    const auto first = Open();
    const auto second = Open();
    EXPECT_TRUE(Click(first->cmdOk));
    EXPECT_TRUE(Click(second->cmdOk));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].prompt, Dict("unable_to_start_method"));
    EXPECT_EQ(second->MethodState(), 0);
    EXPECT_EQ(second->txt_window->Text(), Dict("txt_analysis_state_0"));
    // Cancel in state 2 gives the flag back without a report.
    EXPECT_TRUE(Click(first->cmdOk));
    // The first page's second Ok moved it to state 2. Cancel there resets it and writes no report,
    // and only then can the second page start.
    EXPECT_TRUE(Click(first->cmdCancel));
    EXPECT_EQ(first->MethodState(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "Analysis.txt"));
    EXPECT_TRUE(Click(second->cmdOk));
    EXPECT_EQ(second->MethodState(), 1);
}

TEST_F(MethodAnalysisPage, ARunningMethodKeepsItsPageOpenAndADestroyedPageGivesTheFlagBack) {
    auto page = Open();
    EXPECT_TRUE(Click(page->cmdOk));
    // Close returns false while the method runs. The box has buttons value 0, and the page stays
    // initialised in state 1.
    EXPECT_FALSE(frame->Close(*sessions.back()));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].buttons, 0);
    EXPECT_EQ(Boxes()[0].prompt, Dict("err_cant_terminate_method_in_process"));
    EXPECT_TRUE(page->Initialised());
    EXPECT_EQ(page->MethodState(), 1);

    // Terminating the page clears the shared flag and resets its state even though the close was
    // refused.
    page->Terminate();
    EXPECT_FALSE(Running());
    EXPECT_EQ(page->MethodState(), 0);
}

// Each interval shows the next of Comm1 to Comm4, then wraps to Comm1. Cancel shows Comm0 and
// stops the animation, so 2000 ms later it has not moved.
TEST_F(MethodAnalysisPage, TheIconCyclesEveryHalfSecondAndGoesOnWhereItStopped) {
    const auto page = Open();
    const auto shown = [&] {
        const std::string& source = page->PictureBox->Picture()->Source;
        return source.substr(source.size() - 9);
    };
    EXPECT_TRUE(Click(page->cmdOk));
    std::vector<std::string> frames;
    for (int i = 0; i < 5; ++i) {
        Advance(ctlMethodAnalysis::kIconIntervalMs);
        frames.push_back(shown());
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"Comm1.ico", "Comm2.ico", "Comm3.ico", "Comm4.ico", "Comm1.ico"}));
    EXPECT_TRUE(Click(page->cmdCancel));
    EXPECT_EQ(shown(), "Comm0.ico");
    Advance(2000);
    EXPECT_EQ(shown(), "Comm0.ico");
    // The last frame before the cancel was Comm1, so one interval after the restart shows Comm2,
    // not Comm1.
    EXPECT_TRUE(Click(page->cmdOk));
    Advance(ctlMethodAnalysis::kIconIntervalMs);
    EXPECT_EQ(shown(), "Comm2.ico");
}

TEST_F(MethodAnalysisPage, TheReportListsEveryElementWithTheServiceCodeMasked) {
    const auto page = Open();
    // A service code typed but never sent must not reach the report.
    auto& code = Element("PHYS/MANU/SERVICE_PASSWORD");
    code.TransientValue = platform::Variant::Str("SERVICE42");
    code.PersistentValue = platform::Variant::Str("SERVICE42");
    platform::win::WriteTextFile((folder / "Analysis.txt").string(), "an earlier report");
    // Three Ok clicks go 0→1→2→3, and state 3 writes the report.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Click(page->cmdOk));
    ASSERT_EQ(page->MethodState(), 3);
    const std::string report = Report();

    // The header ends with the data set's state number, read from the parameters at the time of
    // the check.
    const std::string header =
        "Device Name= RXD 218\r\nClassification ID = Flow\r\nDevice Date = 2024-01-15\r\n"
        "Device Descriptor = Coriolis mass-flow converter RXD 218, PROFIBUS PA Profile 3.0\r\n"
        "Device Type Id = 218\r\nDevice Vendor = TELVOR\r\nDevice Version= 1.1.14\r\nManufacturer Id= 173\r\n"
        "SubDeviceType= PA\r\nDataSetState= " +
        std::to_string(Params().DataSetState());
    // The report begins with the header, a blank line and the first element section's "[".
    EXPECT_EQ(report.rfind(header + "\r\n\r\n[", 0), 0u) << report.substr(0, 600);
    EXPECT_EQ(page->txt_window->Text(), Dict("txt_analysis_state_3") + "\r\n" + header);
    EXPECT_EQ(report.find("SERVICE42"), std::string::npos);
    // All four value lines of the service code element show the same asterisks, even those that
    // held no "SERVICE42".
    EXPECT_NE(report.find("[PHYS/MANU/SERVICE_PASSWORD]\r\nInitialValue = *********\r\nDeviceValue = *********\r\n"
                          "PersistentValue = *********\r\nTransientValue = *********\r\nStrUnit = \r\n"),
              std::string::npos);
    const auto& tag = Element("PHYS/TAG_DESC");
    // DeviceValue is empty because nothing was read from a device. Each section ends with
    // StatusFlags and two blank lines.
    EXPECT_NE(report.find("[PHYS/TAG_DESC]\r\nInitialValue = " + platform::com::CStr(tag.InitialValue) +
                          "\r\nDeviceValue = \r\nPersistentValue = " + platform::com::CStr(tag.PersistentValue) +
                          "\r\nTransientValue = " + platform::com::CStr(tag.TransientValue) +
                          "\r\nStrUnit = \r\nValidity = True\r\nCmdErr = \r\nDeviceStatus = 0\r\nStatusFlags = " +
                          std::to_string(tag.StatusFlags()) + "\r\n\r\n\r\n"),
              std::string::npos);
    // Every element once, in collection order.
    size_t at = 0;
    for (const auto& item : Params()) {
        // Each search starts past the previous match. The sections must therefore appear in
        // collection order, and a match is never found twice.
        const size_t next = report.find("[" + item->Name() + "]\r\n", at);
        ASSERT_NE(next, std::string::npos) << item->Name();
        at = next + 1;
    }
}

TEST_F(MethodAnalysisPage, ElementsFromStatusSixtyFourOnAreListedInRed) {
    const auto page = Open();
    struct Case {
        const char* path;
        int32_t flags;
        bool listed;
    };
    // 63 is not listed and 64 and 65536 are. 0x80000040 holds the 0x40 bit but is negative as
    // int32_t and is not listed, so the rule is a signed "at least 64", not a bit test.
    const Case cases[] = {
        {"PHYS/TAG_DESC", 63, false},
        {"PHYS/DESCRIPTOR", 64, true},
        {"PHYS/DEVICE_MESSAGE", 65536, true},
        {"PHYS/DEVICE_INSTAL_DATE", static_cast<int32_t>(0x80000040u), false},
    };
    std::string expected;
    for (const Case& c : cases) {
        auto& element = Element(c.path);
        // Clears every flag the element had, so only the case's flags decide whether it is listed.
        element.ClearStatusFlag(element.StatusFlags());
        element.SetStatusFlag(c.flags);
        if (!c.listed) continue;
        char hex[16];
        // Upper-case hex without a prefix. For example, 65536 gives "10000 (Hex)".
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(c.flags));
        expected += "Surface Label = " + element.Label.str() + "\r\nInternal Name = " + c.path +
                    "\r\nError Code = " + std::to_string(c.flags) + ", " + hex + " (Hex)\r\n\r\n";
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Click(page->cmdOk));
    EXPECT_EQ(page->MethodState(), 4);
    EXPECT_EQ(page->ProgBar->Value(), 80);
    EXPECT_EQ(page->txt_window->ForeColor(), 255);
    EXPECT_EQ(page->ErrorReport(), expected);
    EXPECT_EQ(page->txt_window->Text(), Dict("txt_analysis_state_4") + "\r\n\r\n" + expected);
    EXPECT_TRUE(Click(page->cmdOk));
    EXPECT_EQ(page->txt_window->ForeColor(), 0);
}

// The page says that the report was not written, and where, above the header.
TEST_F(MethodAnalysisPage, AReportThatCannotBeWrittenIsNamedAsNotWrittenAboveTheHeader) {
    const auto page = Open();
    // A folder named like the report makes writing the file fail.
    std::filesystem::create_directory(folder / "Analysis.txt");  // no file can take its place
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Click(page->cmdOk));
    EXPECT_EQ(page->MethodState(), 3);
    const std::string path = platform::app::File(ctlMethodAnalysis::kReportFile);
    EXPECT_EQ(page->txt_window->Text().rfind("The report could not be written to " + path + ". ", 0), 0u)
        << page->txt_window->Text();
    // The header still follows the message in the window.
    EXPECT_NE(page->txt_window->Text().find("\r\nDevice Name= RXD 218\r\n"), std::string::npos);
    EXPECT_TRUE(Click(page->cmdOk));
    EXPECT_EQ(page->MethodState(), 5);
}

// A report file that leads to the device description, by a link or as a
// second name of it, is not written: the description stays, and the page
// says that the report was not written.
TEST_F(MethodAnalysisPage, AReportNeverReplacesTheDeviceDescription) {
    namespace fs = std::filesystem;
    // Both cases make Analysis.txt lead to DTMInformation.xml, one by a symbolic link and one by a
    // hard link.
    const std::pair<const char*, void (*)(const fs::path&, const fs::path&)> cases[] = {
        {"link", [](const fs::path& target, const fs::path& name) { fs::create_symlink(target, name); }},
        {"second name", [](const fs::path& target, const fs::path& name) { fs::create_hard_link(target, name); }},
    };
    const fs::path information = folder / "XMLData" / "DTMInformation.xml";
    std::string before;
    ASSERT_TRUE(platform::win::ReadFileBytes(information.string(), before));
    const auto page = Open();
    for (const auto& [name, place] : cases) {
        SCOPED_TRACE(name);
        place(information, folder / "Analysis.txt");
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Click(page->cmdOk));
        EXPECT_EQ(page->MethodState(), 3);
        EXPECT_EQ(page->txt_window->Text().rfind("The report could not be written to ", 0), 0u)
            << page->txt_window->Text().substr(0, 200);
        std::string after;
        EXPECT_TRUE(platform::win::ReadFileBytes(information.string(), after));
        EXPECT_EQ(after, before);
        // With no element in error, two clicks go 3→5→0, so the next case starts idle.
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(Click(page->cmdOk));
        EXPECT_EQ(page->MethodState(), 0);
        // Removing the link or second name leaves the description itself in place, and the next
        // case can create its own.
        fs::remove(folder / "Analysis.txt");
    }
}

TEST_F(MethodAnalysisPage, APageWithoutDtmShowsTheIdleStateByItsKeys) {
    const auto page = Create<ctlMethodAnalysis>("ctlMethodAnalysis");
    // Init without a context returns false. The page then shows the state's keys themselves, since
    // no dictionary gives their texts.
    EXPECT_FALSE(page->Init("id", "", nullptr));
    EXPECT_EQ(page->MethodState(), 0);
    EXPECT_EQ(page->txt_window->Text(), "txt_analysis_state_0");
    EXPECT_EQ(page->PictureBox->ToolTipText(), "method_icon_tooltip_state_0");
}

}  // namespace
}  // namespace dtm::testing

namespace dtm::testing {
namespace {

// A data set saved while a method ran and a monitor was open: the loaded
// instance neither blocks the method nor passes responses to a page that is
// not there.
TEST_F(MethodAnalysisPage, ADataSetSavedDuringARunLoadsWithTheSessionVariablesReset) {
    const auto page = Open();
    ASSERT_NE(OpenPage<ctl_TR_Monitor>(97), nullptr);
    EXPECT_TRUE(Click(page->cmdOk));
    ASSERT_TRUE(Running());
    const auto path = (folder / "running.dataset").string();
    // Saved while the method runs and the monitor page is open, so both session elements hold
    // non-initial values in the file.
    ASSERT_TRUE(frame->Session().SaveToFile(path));

    // A second session loads the file apart from the running frame. Its running element is false
    // and its monitor element empty.
    frame::FrameSession stored;
    ASSERT_TRUE(stored.StartStored(frame->Registry(), path).loaded);
    const auto& params = *stored.Context()->Parameters();
    EXPECT_FALSE(platform::com::CBool(params.Item(ctlMethodAnalysis::kRunningPath)->TransientValue()));
    EXPECT_EQ(platform::com::CStr(params.Item(ctl_TR_Monitor::kMonitorPath)->TransientValue()), "");
    stored.Release();
}

// A running method and an open monitor are the session's, not the data set's:
// a saved data set stays "saved" and unmarked.
TEST_F(MethodAnalysisPage, TheSessionVariablesLeaveTheDataSetStateAlone) {
    struct Case {
        const char* path;
        std::function<void()> start;
    };
    const Case cases[] = {
        {ctlMethodAnalysis::kRunningPath, [&] { EXPECT_TRUE(Click(Open()->cmdOk)); }},
        {ctl_TR_Monitor::kMonitorPath, [&] { EXPECT_NE(OpenPage<ctl_TR_Monitor>(97), nullptr); }},
    };
    // Each case saves first and then starts its session variable, so only that start could mark
    // the data set.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        platform::com::PropertyBag bag;
        ASSERT_TRUE(frame->Session().Save(bag));
        c.start();
        const auto& session = Element(c.path);
        // Proves the start changed the element. Otherwise state 0 and "unmarked" would prove
        // nothing.
        ASSERT_FALSE(platform::com::Equals(session.TransientValue, session.InitialValue));
        // Evaluates the data set state again on purpose. With the session variable changed it must
        // stay 0.
        DataModelOf(Params()).EvaluateDataSetState(frame->Session().Context());
        EXPECT_EQ(platform::com::CLng(Element("~/DataStatus").TransientValue), 0);  // "saved"
        EXPECT_FALSE(Params().Modified());
    }
}

}  // namespace
}  // namespace dtm::testing
