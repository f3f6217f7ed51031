// Status pictures and tool tips of rows on the test form, one status each.
#include "param_link_fixture.h"

#include "model/elements/clsDataModel.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"

namespace dtm::testing {
namespace {

using platform::Variant;
namespace ctl = platform::ctl;

// Adds Update to the rows fixture. Each test changes an element and then calls it, because a row
// shows a changed status only after it is told.
class StatusTest : public RowsHostFixture {
protected:
    // Tells the page's site that the parameter at `path` changed. The row then works out its
    // status picture and tool tip again from the element's current state.
    void Update(const char* path) { page->site->SiteParameterChanged(Params().Item(path)); }
};

TEST_F(StatusTest, TheFirstMatchingRuleGivesPictureAndTip) {
    StartNew();
    Open({{"PHYS/TAG_DESC"}});
    auto& element = Element("PHYS/TAG_DESC");
    const int32_t base = element.StatusFlags();
    struct Case {
        const char* what;
        int32_t flags;
        bool device, stored, optional;
        int32_t level;
        const char* picture;
        std::string tip;
    };
    // Each case sets up one condition. "communication wins" also sets 0x8, which alone gives
    // Needed. Expecting CommErr there shows that the earlier rule takes precedence.
    const Case cases[] = {
        {"communication wins", 0xF0000 | 0x8, false, false, false, 1, "CommErr", Dict("paramicon_CommErr")},
        {"command error", 0x100000, false, false, false, 1, "AnyErr", Dict("paramicon_AnyErr")},
        {"needed", 0x8, false, false, false, 1, "Needed", Dict("paramicon_Needed")},
        {"optional", 0, false, false, true, 1, "OptionalParam", Dict("paramicon_Optional")},
        {"user level", 0, false, false, false, 99, "Locked", Dict("paramicon_Locked")},
        {"initial", 0, false, false, false, 1, "Initial", Dict("paramicon_Initial")},
        {"saved", 0, false, true, false, 1, "SavedValue", Dict("paramicon_Saved")},
        {"online", 0, true, false, false, 1, "OnlineValue", Dict("paramicon_OnlineValue")},
        // The device's value and the stored one are the value: online, as the data-set state says.
        {"both", 0, true, true, false, 1, "OnlineValue", Dict("paramicon_OnlineValue")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ~0xFFF00F clears bits 0–3 and 12–23 of base, where 0x8, 0xF0000 and 0x100000 lie. Then
        // only this case's flags remain, and none left over from the case before.
        element.StatusFlags((base & ~0xFFF00F) | c.flags);
        // An empty Variant stands for "no value"; the transient value stands for a value that is
        // present.
        element.DeviceValue = c.device ? element.TransientValue : Variant();
        element.PersistentValue = c.stored ? element.TransientValue : Variant();
        element.ParamOptional(c.optional);
        // Level 99 is expected to show Locked and level 1 is not, so the required level is
        // compared with the user's.
        element.RequiredUserLevel = c.level;
        Update("PHYS/TAG_DESC");
        EXPECT_EQ(Row(0).StatusIconKey(), c.picture);
        EXPECT_EQ(Row(0).IconToolTip(), c.tip);
    }
    element.StatusFlags(base);
    ExpectNoErrors();
}

// With flag 0x200000 the row shows the same AnyErr picture as 0x100000. A non-empty CmdErr
// replaces the dictionary tip with its own text.
TEST_F(StatusTest, ACommandErrorTextWinsOverTheDictionaryTip) {
    Open({{"PHYS/TAG_DESC"}});
    auto& element = Element("PHYS/TAG_DESC");
    element.CmdErr = "Device busy";
    element.SetStatusFlag(0x200000);
    Update("PHYS/TAG_DESC");
    EXPECT_EQ(Row(0).StatusIconKey(), "AnyErr");
    EXPECT_EQ(Row(0).IconToolTip(), "Device busy");
    ExpectNoErrors();
}

// Each Update switches the picture, so three updates give 1, 2, 1. The tip stays the single
// dynamic text.
TEST_F(StatusTest, DynamicElementsAlternateTheirTwoPictures) {
    Open({{"PHYS/TAG_DESC"}});
    Element("PHYS/TAG_DESC").ParamDynamic(true);
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        Update("PHYS/TAG_DESC");
        shown.push_back(Row(0).StatusIconKey());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Dynamic1", "Dynamic2", "Dynamic1"}));
    EXPECT_EQ(Row(0).IconToolTip(), Dict("paramicon_Dynamic"));
    ExpectNoErrors();
}

// SetRange(1, …) adds a second range beside range 0. The tip is the dictionary text followed by
// every range in index order, each as "min..max", joined by ", ". The value 150 lies outside
// 200..300.
TEST_F(StatusTest, RangeTipsListEveryRange) {
    StartNew();
    auto& element = Element("FUNC/1/AI/PV_FTIME");
    element.SetRange(1, Variant::Dbl(200), Variant::Dbl(300));
    element.TransientValue = Variant::Dbl(150);
    // Opened after the element is set up, so the row's first status already shows the range error
    // and no Update is needed.
    Open({{"FUNC/1/AI/PV_FTIME"}});
    EXPECT_EQ(Row(0).StatusIconKey(), "RangeErr");
    Variant min, max;
    ASSERT_TRUE(element.GetRange(0, min, max));
    EXPECT_EQ(Row(0).IconToolTip(), Dict("paramicon_RangeErr") + ", " + platform::com::CStr(min) + ".." +
                                        platform::com::CStr(max) + ", 200..300");

    ExpectNoErrors();
}

TEST_F(StatusTest, RangesAreShownInTheElementsCurrentUnit) {
    StartNew();
    auto& element = Element("FUNC/1/AI/PV_FTIME");
    // A value far above any range shows RangeErr, so the tip carries the ranges this test checks.
    element.TransientValue = Variant::Dbl(1e9);
    Open({{"FUNC/1/AI/PV_FTIME"}});
    Variant min, max;
    ASSERT_TRUE(element.GetRange(0, min, max));
    auto model = std::dynamic_pointer_cast<clsDataModel>(Params().DataModel());
    ASSERT_NE(model, nullptr);
    // Converts range 0's max from unit 1322 to 1323. The ASSERT_NE proves the two texts differ, so
    // a missing conversion would fail the second case.
    const double perMinute = model->PROFIBUSProfil3Units()->CalculateUnitValue(platform::com::CDbl(max), 1322, 1323);
    ASSERT_NE(perMinute, platform::com::CDbl(max));
    const struct {
        int16_t init, current;
        std::string maxText;
    } cases[] = {
        {1322, 1322, platform::com::CStr(max)},
        {1322, 1323, platform::com::CStr(Variant::Dbl(perMinute))},
        {1322, 1998, platform::com::CStr(max)},  // "Unknown" converts nothing
        {1998, 1323, platform::com::CStr(max)},
    };
    for (const auto& c : cases) {
        element.nInitUnit = c.init;
        element.nTransientUnit = c.current;
        Update("FUNC/1/AI/PV_FTIME");
        const std::string tip = Row(0).IconToolTip();
        // Compares the tip's tail, `..` plus the expected max text. For example, maxText "300"
        // checks the last 5 characters, "..300".
        EXPECT_EQ(tip.substr(tip.size() - c.maxText.size() - 2), ".." + c.maxText) << c.init << "->" << c.current;
    }
    ExpectNoErrors();
}

TEST_F(StatusTest, ACommandRowShowsTheBlankPictureUnlessAHigherRuleMatches) {
    Open({{"PHYS/FACTORY_RESET", ctl::kRowCommand}});
    EXPECT_EQ(Row(0).StatusIconKey(), "Blank");
    EXPECT_EQ(Row(0).IconToolTip(), "");
    Element("PHYS/FACTORY_RESET").ParamOptional(true);
    Update("PHYS/FACTORY_RESET");
    EXPECT_EQ(Row(0).StatusIconKey(), "OptionalParam");
    ExpectNoErrors();
}

TEST_F(StatusTest, PicturesComeFromTheSitesSet) {
    Open({{"PHYS/TAG_DESC"}});
    // The picture is the object the site's Pictures collection holds under the row's key.
    const auto expected = page->site->Pictures()->Item(Row(0).StatusIconKey()).ObjRef();
    EXPECT_EQ(Row(0).StatusIcon(), expected);
    ExpectNoErrors();
}

}  // namespace
}  // namespace dtm::testing
