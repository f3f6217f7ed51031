// Texts with a character the device's visible strings cannot hold (one beyond
// ISO 8859-1), for both models: every text row of functions 1 and 8 refuses
// such a text at entry and changes nothing; a data set that holds one in
// every text element keeps it on every path (load, save and load, the
// parameter document), its rows show it with their error icon, and a
// download writes none of them with another character in that one's place:
// each write is refused naming its element, and the device keeps its text.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DataSetSweep.h"
#include "platform/TempFolder.h"
#include "frame/PageFrame.h"
#include "platform/app/ErrorSink.h"
#include "platform/com/PropertyBag.h"
#include "platform/com/VbText.h"
#include "platform/ctl/RowInput.h"
#include "platform/ctl/ctlParameter.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"
#include "platform/ui/UserControl.h"

namespace {

using namespace dtm::testing::sweep;
using dtm::clsDataElement;
using dtm::frame::SimulatedDevice;
using platform::Variant;
using platform::ctl::ctlParameter;
using Model = SimulatedDevice::Model;
namespace ctl = platform::ctl;
namespace vb = platform::com::vb;

// Each text starts with the character the device cannot hold, so that a text
// cut to a short element's length still holds it.
const struct UncodedText {
    const char* name;
    const char* text;
} kUncodedTexts[] = {
    {"Euro", "\xE2\x82\xAC euro"},
    {"LatinExtended", "\xC4\x80" "bcd"},  // "Ā"
    {"BeyondSixteenBits", "\xF0\x9F\x99\x82 ok"},
};

// A text the device holds ("¤", the currency sign of ISO 8859-1).
const std::string kCodedText = "\xC2\xA4 ok";

bool IsErrorIcon(const std::string& icon) { return icon == "RangeErr" || icon == "InputErr"; }

class VisibleTextCoding : public SweepTest {
protected:
    // Every text row of functions 1 and 8 that a user can edit, each while it is shown.
    void ForEveryTextRow(dtm::frame::PageFrame& frame, const std::function<void(ctlParameter&, clsDataElement&)>& visit) {
        std::set<std::string> seen;
        for (const int32_t function : {1, 8}) {
            const auto page = frame.Open(function);
            ASSERT_NE(page, nullptr) << "function " << function;
            std::set<std::string> strips;
            ShowEveryRow(dynamic_cast<platform::ui::UserControl&>(*page->Page()), strips, [&](ctlParameter& row) {
                const auto el = std::dynamic_pointer_cast<clsDataElement>(row.Bound());
                if (!el || el->ValueType != 14 || row.ReadOnly() || !row.EffectiveVisible()) return;
                if (seen.insert(el->Name).second) visit(row, *el);
            });
            ASSERT_TRUE(frame.Close(*page));
        }
        EXPECT_TRUE(seen.count("PHYS/TAG_DESC") && seen.count("FUNC/1/AI/TAG_DESC")) << seen.size() << " text rows";
    }

    static std::string TextFor(const clsDataElement& el, const std::string& text) {
        return el.ValueTypeLength > 0 ? vb::Left(text, el.ValueTypeLength) : text;
    }
};

TEST_P(VisibleTextCoding, EveryTextRowRefusesItAtEntry) {
    const auto [model, textIndex] = GetParam();
    const std::string uncoded = kUncodedTexts[textIndex].text;
    dtm::frame::PageFrame frame(TypeDocument(model), model);
    ASSERT_TRUE(frame.Started());
    const auto& parameters = *frame.Ctx().Parameters();

    Mismatches typing("typing into the text rows");
    ForEveryTextRow(frame, [&](ctlParameter& row, clsDataElement& el) {
        const ElementValues before = ValuesOf(parameters);
        ctl::RowInput::Type(row, uncoded);
        ctl::RowInput::Commit(row);
        const std::string icon = row.StatusIconKey();
        if (row.Editing()) ctl::RowInput::Cancel(row);
        if (!IsErrorIcon(icon))
            typing.Add(el.Name, "took \"" + uncoded + "\" with the icon " + icon);
        else if (const std::string what = ChangedBetween(before, ValuesOf(parameters)); !what.empty())
            typing.Add(el.Name, "refusing \"" + uncoded + "\" changed " + what);
        // A text the device holds is taken all the same.
        const std::string coded = TextFor(el, kCodedText);
        if (!ctl::RowInput::Type(row, coded) || !ctl::RowInput::Commit(row) ||
            Difference(el, el.TransientValue, Variant(coded)) != "")
            typing.Add(el.Name, "did not take \"" + coded + "\": holds " + Shown(el.TransientValue));
    });
    EXPECT_TRUE(typing.Empty()) << SimulatedDevice::ModelName(model) << ", " << typing.Report();
}

TEST_P(VisibleTextCoding, AStoredOneIsKeptShownAsAnErrorAndNeverWritten) {
    const auto [model, textIndex] = GetParam();
    TempFolder folder;
    dtm::frame::PageFrame frame(TypeDocument(model), model);
    ASSERT_TRUE(frame.Started());
    SimulatedDevice& device = frame.Device();

    // The data set stores the text in every text element the device codes.
    const std::string file = folder.Path("stored.dtm");
    ASSERT_TRUE(frame.Session().SaveToFile(file));
    auto bag = platform::com::PropertyBag::LoadFromFile(file);
    std::map<std::string, std::string> stored;
    std::vector<Expected> expected;
    for (const auto& item : *frame.Ctx().Parameters()) {
        const auto el = std::dynamic_pointer_cast<clsDataElement>(item);
        if (!el || el->ValueType != 14 || !IsCoded(*el) || el->Secret) continue;
        stored[el->Name] = TextFor(*el, kUncodedTexts[textIndex].text);
        bag.WriteProperty(el->Name, Variant(stored[el->Name]));
        expected.push_back({el->Name, Variant(stored[el->Name]), std::nullopt});
    }
    ASSERT_TRUE(bag.SaveToFile(file));
    std::string refusal;
    const auto report = frame.LoadInstance(file, refusal);
    ASSERT_EQ(refusal, "");
    EXPECT_TRUE(report.damagedEntries.empty());
    const auto& parameters = *frame.Ctx().Parameters();

    Mismatches loaded("the load, and the rows that show what it loaded");
    const auto compare = [&](const std::string& when) {
        for (const auto& [name, text] : stored) {
            const auto& el = dynamic_cast<const clsDataElement&>(*parameters.Item(name));
            if (const std::string what = Difference(el, el.TransientValue, Variant(text)); !what.empty())
                loaded.Add(name, when + ": " + what);
        }
    };
    compare("loaded");
    size_t shown = 0;
    ForEveryTextRow(frame, [&](ctlParameter& row, clsDataElement& el) {
        if (!stored.count(el.Name)) return;
        ++shown;
        if (!IsErrorIcon(row.StatusIconKey())) loaded.Add(el.Name, "its row shows the icon " + row.StatusIconKey());
    });
    EXPECT_GT(shown, 0U);
    compare("after the rows showed it");

    // A download codes none of them: each write is refused naming its
    // element, the device keeps what it held, the instance what it loaded.
    Mismatches download("a download of the loaded instance");
    ASSERT_TRUE(frame.Connect());
    std::map<std::string, std::vector<uint8_t>> held;
    for (const auto& [name, text] : stored) {
        const auto& el = dynamic_cast<const clsDataElement&>(*parameters.Item(name));
        held[name] = device.Bytes(static_cast<uint8_t>(el.Slot), static_cast<uint8_t>(el.index));
    }
    const size_t errorsBefore = platform::app::ErrorSink::Instance().Errors().size();
    EXPECT_TRUE(frame.Session().Download().finished);
    const auto& errors = platform::app::ErrorSink::Instance().Errors();
    for (const auto& [name, text] : stored) {
        auto& el = dynamic_cast<clsDataElement&>(*parameters.Item(name));
        if (!el.IsDownloadParam(frame.Session().Context())) continue;
        if (device.Bytes(static_cast<uint8_t>(el.Slot), static_cast<uint8_t>(el.index)) != held[name])
            download.Add(name, "the device's bytes changed");
        bool named = false;
        for (size_t i = errorsBefore; i < errors.size(); ++i)
            named = named || errors[i].description.find(name + " is not written") != std::string::npos;
        if (!named) download.Add(name, "no refusal names it");
    }
    compare("after the download");

    // Save and load, and the parameter document, keep the texts as they are.
    auto paths = CarryThroughEveryPath(frame.Registry(), frame.Session(), TypeDocument(model), device, expected);
    paths.pop_back();  // its download is the one above, whose writes are to be refused
    std::vector<Mismatches> reports{loaded, download};
    reports.insert(reports.end(), paths.begin(), paths.end());
    for (const Mismatches& path : reports)
        EXPECT_TRUE(path.Empty()) << SimulatedDevice::ModelName(model) << ", " << stored.size() << " text elements, "
                                  << path.Report();
    platform::app::ErrorSink::Instance().Clear();  // the refusals above
}

std::string NameOf(const ::testing::TestParamInfo<SweepTest::ParamType>& info) {
    return CaseName(std::get<0>(info.param), kUncodedTexts[std::get<1>(info.param)].name);
}

INSTANTIATE_TEST_SUITE_P(BothModels, VisibleTextCoding,
                         ::testing::Combine(::testing::Values(Model::RXD214, Model::RXD218),
                                            ::testing::Range<size_t>(0, std::size(kUncodedTexts))),
                         NameOf);

}  // namespace
