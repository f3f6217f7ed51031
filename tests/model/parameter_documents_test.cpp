// Parameter documents of a whole model instance: out, changed, in again, and
// hostile documents that must leave the model as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "core/channels/SlaveBusParamSet.h"
#include "core/services/ConvStr.h"
#include "core/services/ProjectHelpers.h"
#include "frame/ModelInstance.h"
#include "model/elements/clsDataElement.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"
#include "platform/app/ErrorSink.h"
#include "platform/ctl/ctlParameter.h"
#include "platform/rt/DocumentationBuilder.h"
#include "platform/rt/ParameterService.h"
#include "platform/rt/Parameters.h"
#include "platform/xml/Dom.h"

namespace {

using dtm::clsDataElement;
using dtm::frame::ModelInstance;
using platform::P;
using platform::Variant;
namespace xml = platform::xml;

constexpr int32_t kFlags = 64;

struct ElementState {
    Variant value;
    int32_t unit;
    bool validity;
    std::string description;

    bool operator==(const ElementState& o) const {
        return dtm::IsSameValue(value, o.value) && unit == o.unit && validity == o.validity &&
               description == o.description;
    }
};

// One instance for the suite; each test starts from a snapshot of its state.
class ParameterDocuments : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shared = std::make_unique<ModelInstance>(dtm::frame::NewModelInstance("RXD 218")); }
    static void TearDownTestSuite() { shared.reset(); }

    void SetUp() override {
        for (auto& el : Elements()) saved.push_back(StateOf(*el));
        params().Modified(false);
    }
    void TearDown() override {
        auto elements = Elements();
        for (size_t i = 0; i < elements.size(); ++i) {
            elements[i]->TransientValue = saved[i].value;
            elements[i]->nTransientUnit = saved[i].unit;
            elements[i]->Validity(saved[i].validity);
            elements[i]->Description = saved[i].description;
        }
    }

    // An element's value as it is held: a Double in a float element (as a new
    // data set holds some) too, which its own document must leave a Double.
    static ElementState StateOf(const clsDataElement& el) {
        return {el.TransientValue, el.nTransientUnit, el.Validity(), el.Description};
    }
    static std::vector<P<clsDataElement>> Elements() {
        std::vector<P<clsDataElement>> all;
        for (const auto& item : shared->Parameters()) all.push_back(std::dynamic_pointer_cast<clsDataElement>(item));
        return all;
    }
    // Paths of the elements whose state differs from the snapshot, but for the
    // data-set status that the model evaluates at the end of every document.
    std::vector<std::string> Changed() const {
        std::vector<std::string> changed;
        auto elements = Elements();
        for (size_t i = 0; i < elements.size(); ++i)
            if (!(StateOf(*elements[i]) == saved[i]) && elements[i]->Name != "~/DataStatus")
                changed.push_back(elements[i]->Name);
        return changed;
    }

    static platform::rt::Parameters& params() { return shared->Parameters(); }
    static P<clsDataElement> El(const std::string& path) {
        return std::dynamic_pointer_cast<clsDataElement>(params().Item(path));
    }
    static std::string Get(const std::string& path) {
        return shared->ctx->ParameterService()->GetParameters(shared->ctx, path, kFlags);
    }
    static bool Set(const std::string& doc, const std::string& path = "") {
        return shared->ctx->ParameterService()->SetParameters(doc, shared->ctx, path, kFlags);
    }

    // A document of one variable node, its value given as display text.
    static std::string OneNode(const std::string& name, const std::string& display, const std::string& extra = "") {
        return "<FDT xmlns:fdt=\"urn:fdt:types\"><DtmParameter><ParameterSet><fdt:DtmVariable name=\"" + name + "\" " +
               extra + "><fdt:Value><fdt:Display string=\"" + display +
               "\"/></fdt:Value></fdt:DtmVariable></ParameterSet></DtmParameter></FDT>";
    }

    std::vector<ElementState> saved;
    static std::unique_ptr<ModelInstance> shared;
};

std::unique_ptr<ModelInstance> ParameterDocuments::shared;

TEST_F(ParameterDocuments, TheDocumentNamesEveryElementInScopeButTheRecordHeaders) {
    xml::Document doc;
    ASSERT_TRUE(doc.LoadXML(Get("PHYS/")));
    EXPECT_EQ(doc.DocumentElement()->GetAttribute("xmlns:fdt").StrRef(), "urn:fdt:types");
    const auto nodes = doc.SelectNodes("FDT/DtmParameter/ParameterSet/fdt:DtmVariable");

    std::vector<std::string> expected;
    for (const auto& el : params().StartingWith("PHYS/"))
        if (el->Name().back() != '/') expected.push_back(el->Name());
    std::vector<std::string> names;
    for (const auto& node : nodes) names.push_back(node->GetAttribute("name").StrRef());
    EXPECT_EQ(names, expected);
    EXPECT_GT(names.size(), 40u);

    for (const auto& node : nodes) EXPECT_NE(node->SelectSingleNode("fdt:Value/fdt:Display"), nullptr);

    // "" is the whole instance; a path of one element gives that element.
    ASSERT_TRUE(doc.LoadXML(Get("")));
    size_t notHeaders = 0;
    for (const auto& el : params()) notHeaders += el->Name().back() != '/';
    EXPECT_EQ(doc.SelectNodes("FDT/DtmParameter/ParameterSet/fdt:DtmVariable").size(), notHeaders);
    ASSERT_TRUE(doc.LoadXML(Get("PHYS/TAG_DESC")));
    EXPECT_EQ(doc.SelectNodes("FDT/DtmParameter/ParameterSet/fdt:DtmVariable").size(), 1u);
}

TEST_F(ParameterDocuments, TheWholeInstanceGoesOutAndInAgainUnchanged) {
    const std::string doc = Get("");
    EXPECT_TRUE(Set(doc));
    EXPECT_EQ(Changed(), std::vector<std::string>{});
    EXPECT_FALSE(params().UpdateInProgress());
}

TEST_F(ParameterDocuments, ChangedValuesComeInAndTheDataSetStateFollows) {
    const auto status = El("~/DataStatus");
    ASSERT_FALSE(dtm::IsSameValue(status->TransientValue, Variant::Byte(2)));

    const std::map<std::string, std::string> edits = {{"PHYS/TAG_DESC", "NEW TAG"},
                                                      {"PHYS/WRITE_LOCKING", "0"},
                                                      {"FUNC/1/AI/OUT_SCALE/Up_Val", "12.5[kg/s]"}};
    xml::Document doc;
    ASSERT_TRUE(doc.LoadXML(Get("")));
    for (const auto& node : doc.SelectNodes("FDT/DtmParameter/ParameterSet/fdt:DtmVariable")) {
        auto edit = edits.find(node->GetAttribute("name").StrRef());
        if (edit != edits.end()) node->SelectSingleNode("fdt:Value/fdt:Display")->SetAttribute("string", edit->second);
    }
    EXPECT_TRUE(Set(doc.Xml()));

    EXPECT_EQ(platform::com::CStr(El("PHYS/TAG_DESC")->TransientValue), "NEW TAG");
    EXPECT_TRUE(dtm::IsSameValue(El("PHYS/WRITE_LOCKING")->TransientValue, Variant::Lng(0)));
    const auto upper = El("FUNC/1/AI/OUT_SCALE/Up_Val");
    EXPECT_TRUE(dtm::IsSameValue(upper->TransientValue, Variant::Sng(12.5f)));
    EXPECT_EQ(upper->nTransientUnit, 1322);  // kg/s
    // The DTM tag follows the block tag, as the model keeps them in step.
    EXPECT_EQ(Changed(),
              (std::vector<std::string>{"~/Tag", "PHYS/TAG_DESC", "PHYS/WRITE_LOCKING", "FUNC/1/AI/OUT_SCALE/Up_Val"}));
    // The model's data-set evaluation ran: the set is changed and still valid.
    EXPECT_TRUE(dtm::IsSameValue(status->TransientValue, Variant::Byte(2)));
    EXPECT_EQ(params().QueryDataSetState(), 1);
    EXPECT_FALSE(params().UpdateInProgress());
}

TEST_F(ParameterDocuments, ANodeReachesOnlyTheElementItNames) {
    // A short name is the end of one path in scope; a status flag goes with its node.
    EXPECT_TRUE(Set(OneNode("TAG_DESC", "SHORT", "statusFlag=\"invalid\""), "PHYS/"));
    EXPECT_EQ(Changed(), (std::vector<std::string>{"~/Tag", "PHYS/TAG_DESC"}));
    EXPECT_FALSE(El("PHYS/TAG_DESC")->Validity());
}

// A document whose values are not all taken answers False, though it took the others.
TEST_F(ParameterDocuments, ADocumentThatDropsAValueSaysSo) {
    const std::string tag = OneNode("PHYS/TAG_DESC", "NEW TAG");
    const std::string set = tag.substr(0, tag.find("</ParameterSet>"));
    const std::string tail = tag.substr(tag.find("</ParameterSet>"));
    for (const std::string& dropped : {OneNode("PHYS/WRITE_LOCKING", "4294967296"), OneNode("PHYS/NO_SUCH", "1"),
                                       OneNode("FUNC/1/AI/OUT_SCALE/Up_Val", "12.5[furlongs]")}) {
        const size_t from = dropped.find("<fdt:DtmVariable");
        const std::string node = dropped.substr(from, dropped.find("</ParameterSet>") - from);
        EXPECT_FALSE(Set(set + node + tail)) << node;
        EXPECT_EQ(Changed(), (std::vector<std::string>{"~/Tag", "PHYS/TAG_DESC"})) << node;
        TearDown();
    }
}

TEST_F(ParameterDocuments, HostileDocumentsLeaveTheModelAsItWas) {
    // Cfg_Data_Len 0x40 with only four bytes of configuration behind it.
    const std::string kShortSet = std::string(dtm::kDefaultSlaveBusParamSet).substr(0, 56) + "0040" + "42840805";
    const struct {
        const char* what;
        std::string doc;
        std::string path;
    } cases[] = {
        {"empty text", "", ""},
        {"not XML", "TAG_DESC=1", ""},
        {"unclosed", "<FDT><DtmParameter><ParameterSet>", ""},
        {"other root", "<Other>" + OneNode("PHYS/TAG_DESC", "X") + "</Other>", ""},
        {"doctype with entity",
         "<!DOCTYPE FDT [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + OneNode("PHYS/TAG_DESC", "&e;"), ""},
        {"unknown path", OneNode("PHYS/NO_SUCH_PARAMETER", "1", "statusFlag=\"invalid\""), ""},
        {"no name", OneNode("", "X", "statusFlag=\"invalid\""), ""},
        {"name of another element's part", OneNode("DESC", "X", "statusFlag=\"invalid\""), ""},
        {"short name of several elements", OneNode("TAG_DESC", "X", "statusFlag=\"invalid\""), ""},
        {"outside the scope", OneNode("FUNC/1/AI/TAG_DESC", "X", "statusFlag=\"invalid\""), "PHYS/"},
        {"record header", OneNode("PHYS/MODE_BLK/", "8", "statusFlag=\"invalid\""), ""},
        {"text for a number", OneNode("PHYS/WRITE_LOCKING", "unlocked"), ""},
        {"number past every 32-bit integer", OneNode("PHYS/WRITE_LOCKING", "4294967296"), ""},
        {"negative number past every 32-bit integer", OneNode("PHYS/WRITE_LOCKING", "-2147483649"), ""},
        {"float as text", OneNode("FUNC/1/AI/OUT_SCALE/Up_Val", "lots[kg/s]"), ""},
        {"unknown unit", OneNode("FUNC/1/AI/OUT_SCALE/Up_Val", "12.5[furlongs]"), ""},
        {"long octet string", OneNode("~/BusMasterConfigurationPart", std::string(1000, 'F')), ""},
        {"slot code above the table", OneNode("SlaveBusParamSet_FB6", "99"), ""},
        {"slot code 0", OneNode("SlaveBusParamSet_FB6", "0"), ""},
        {"slave set whose configuration runs past its end", OneNode("~/BusMasterConfigurationPart", kShortSet), ""},
        {"whole slave string whose configuration runs past its end",
         OneNode("SlaveBusParamSet_WholeString", kShortSet), ""},
        {"no value", "<FDT><DtmParameter><ParameterSet><fdt:DtmVariable name=\"PHYS/TAG_DESC\"/>"
                     "</ParameterSet></DtmParameter></FDT>", ""},
        {"nested too deep", [] {
             std::string open, close;
             for (int i = 0; i < 300; ++i) open += "<a>", close += "</a>";
             return "<FDT>" + open + OneNode("PHYS/TAG_DESC", "DEEP") + close + "</FDT>";
         }(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Set(c.doc, c.path)) << c.what;
        EXPECT_EQ(Changed(), std::vector<std::string>{}) << c.what;
        EXPECT_FALSE(params().UpdateInProgress()) << c.what;
    }
}

// A text or an octet string longer than its element, and an integer past
// its element's coding that a 32-bit integer holds, are taken as they are, as
// a load takes them from a stored data set: the value checks flag them, and a
// download does not code them.
TEST_F(ParameterDocuments, ValuesLongerThanTheirElementOrPastItsCodingAreTakenAndFlagged) {
    const std::string huge(200000, 'A');
    const struct {
        const char* path;
        std::string display;
        Variant held;
        int32_t errorFlags;
    } cases[] = {
        {"PHYS/TAG_DESC", std::string(33, 'T'), Variant(std::string(33, 'T')), 0x5000},
        {"PHYS/TAG_DESC", huge, Variant(huge), 0x5000},
        {"InvokeId_ctl_TR_Monitor", huge, Variant(huge), 0},  // of open length
        {"PHYS/DIAGNOSIS_MASK", "0102030405", Variant::ByteArray({1, 2, 3, 4, 5}), 0x5000},
        {"PHYS/WRITE_LOCKING", "70000", Variant::Lng(70000), 0x4000},
        {"PHYS/WRITE_LOCKING", "-1", Variant::Lng(-1), 0x4000},
        {"PHYS/WRITE_LOCKING", "2147483647", Variant::Lng(2147483647), 0x4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ", " + std::to_string(c.display.size()) + " characters");
        EXPECT_TRUE(Set(OneNode(c.path, c.display)));
        const auto el = El(c.path);
        EXPECT_TRUE(platform::com::Identical(el->TransientValue, c.held));
        EXPECT_EQ(el->CalcParamErrorFlags(shared->ctx, el->TransientValue), c.errorFlags);
        TearDown();
    }
}

TEST_F(ParameterDocuments, ASlotCodeFromADocumentRebuildsTheSlaveSet) {
    EXPECT_TRUE(Set(OneNode("SlaveBusParamSet_FB2", "1")));
    const std::string whole = platform::com::CStr(El(dtm::kSlaveBusParamSetWholeString)->TransientValue);
    EXPECT_EQ(whole.substr(56, 4), "001D");
    EXPECT_EQ(whole.substr(60, 10), "4284080500");
    EXPECT_EQ(dtm::BytesToHex(El(dtm::kBusMasterConfigurationPart)->TransientValue), whole);
}

// An element whose node handling fails.
class FailingElement : public clsDataElement {
public:
    bool ReadFromDtmVariable(P<xml::Element>, Ctx) override { platform::com::Raise(5); }
};

// The document's unit is taken over without converting, and the values that
// follow it keep their element's type: a float element holds a Single, also
// one that still held its Double initial value.
TEST(ParameterDocumentUnits, ValuesFollowingADocumentsUnitKeepTheirElementsType) {
    const ModelInstance instance = dtm::frame::NewModelInstance("RXD 218");
    auto el = [&](const std::string& path) {
        return std::dynamic_pointer_cast<clsDataElement>(instance.Parameters().Item("FUNC/1/AI/" + path));
    };
    ASSERT_EQ(el("OUT/Value")->TransientValue.Type(), platform::com::VarType::Double);

    const std::string doc = "<FDT xmlns:fdt=\"urn:fdt:types\"><DtmParameter><ParameterSet><fdt:DtmVariable "
                            "name=\"FUNC/1/AI/OUT_SCALE/Unit\"><fdt:Value><fdt:Display string=\"2034\"/></fdt:Value>"
                            "</fdt:DtmVariable></ParameterSet></DtmParameter></FDT>";
    EXPECT_TRUE(instance.ctx->ParameterService()->SetParameters(doc, instance.ctx, "", kFlags));

    ASSERT_TRUE(dtm::IsSameValue(el("OUT_SCALE/Unit")->TransientValue, Variant::Lng(2034)));
    for (const char* path : {"OUT/Value", "OUT_SCALE/Up_Val", "OUT_SCALE/Lo_Val", "ALARM_HYS", "HI_HI_LIM", "HI_LIM",
                             "LO_LIM", "LO_LO_LIM", "FSAFE_VALUE"}) {
        EXPECT_EQ(el(path)->nTransientUnit, 2034) << path;
        EXPECT_EQ(el(path)->TransientValue.Type(), platform::com::VarType::Single) << path;
    }
}

// An AI block whose output unit is its own text: the document names that
// text as the unit of the block's values, and defines it itself with the
// block's OUT_UNIT_TEXT. A new instance takes the values in that unit,
// whether the text comes before or after them, whatever the text holds:
// brackets, and bytes that are no UTF-8.
TEST(ParameterDocumentUnits, ValuesInAUnitTextTheDocumentDefinesAreTakenWhateverTheOrder) {
    using namespace std::string_literals;
    for (const std::string& unitText :
         {"m\xC2\xB3/Tag"s, "a[b"s, "["s, "x]"s, "[x]"s, "]a["s, "m\xB3/Tag"s, "t\x01g"s, "c\0d"s, "a\tb\r\nc"s}) {
        SCOPED_TRACE(unitText);
        const ModelInstance source = dtm::frame::NewModelInstance("RXD 218");
        auto edit = [&](const std::string& path, const Variant& value) {
            auto el = std::dynamic_pointer_cast<clsDataElement>(source.Parameters().Item(path));
            el->TransientValue = el->GetTypedValue(value);
            source.Parameters().NotifyChange(el, "");
        };
        edit("FUNC/1/AI/OUT_UNIT_TEXT", Variant(unitText));
        edit("FUNC/1/AI/OUT_SCALE/Unit", Variant::Lng(1995));
        edit("FUNC/1/AI/OUT_SCALE/Up_Val", Variant::Dbl(8));
        edit("FUNC/1/AI/HI_LIM", Variant::Dbl(5.5));
        edit("FUNC/1/AI/LO_LIM", Variant::Dbl(-2.25));
        const std::string out = source.ctx->ParameterService()->GetParameters(source.ctx, "FUNC/1/AI/", kFlags);
        ASSERT_NE(out.find("5.5["), std::string::npos);

        xml::Document reversed;
        ASSERT_TRUE(reversed.LoadXML(out));
        auto set = reversed.SelectSingleNode("FDT/DtmParameter/ParameterSet");
        const auto nodes = set->SelectNodes("fdt:DtmVariable");
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) set->AppendChild(*it);
        for (const std::string& doc : {out, reversed.Xml()}) {
            const ModelInstance target = dtm::frame::NewModelInstance("RXD 218");
            EXPECT_TRUE(target.ctx->ParameterService()->SetParameters(doc, target.ctx, "FUNC/1/AI/", kFlags));
            for (const auto& item : source.Parameters().StartingWith("FUNC/1/AI/")) {
                const auto& a = dynamic_cast<const clsDataElement&>(*item);
                const auto& b = dynamic_cast<const clsDataElement&>(*target.Parameters().Item(a.Name));
                // A float comes back bit for bit as it is held (a Double a new
                // data set holds too), a number as the same number.
                const Variant& held = a.TransientValue;
                if (a.ValueType == 8 && held.IsNumberType())
                    EXPECT_TRUE(platform::com::Identical(b.TransientValue, held)) << a.Name;
                else
                    EXPECT_TRUE(dtm::IsSameValue(b.TransientValue, held)) << a.Name;
                EXPECT_EQ(b.nTransientUnit, a.nTransientUnit) << a.Name;
            }
        }
    }
}

// A value whose unit text another code of the table shares (the constant
// "%" of a per cent; the two "pH") comes back with its own code through the
// DTM's own document, whatever unit the new instance's element holds first:
// in a block the ident number selector takes off the bus, its unit element's
// unit (the other code of the same text) does not decide it.
TEST(ParameterDocumentUnits, AUnitWhoseTextAnotherCodeSharesComesBackByItsCode) {
    const struct {
        int32_t held;       // the value's unit
        int32_t blockUnit;  // the block's output unit, of the same text
    } cases[] = {{903, 1342}, {1342, 903}, {1274, 1422}, {1422, 1274}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        const ModelInstance source = dtm::frame::NewModelInstance("RXD 218");
        const auto edit = [&](const std::string& path, const Variant& value) {
            auto el = std::dynamic_pointer_cast<clsDataElement>(source.Parameters().Item(path));
            el->TransientValue = el->GetTypedValue(value);
            source.Parameters().NotifyChange(el, "");
        };
        edit("PHYS/IDENT_NUMBER_SELECTOR", Variant::Lng(0));
        edit("FUNC/6/AI/OUT_SCALE/Unit", Variant::Lng(c.blockUnit));
        auto limit = std::dynamic_pointer_cast<clsDataElement>(source.Parameters().Item("FUNC/6/AI/HI_HI_LIM"));
        limit->TransientValue = Variant::Sng(3);
        limit->nTransientUnit = c.held;
        const std::string out = source.ctx->ParameterService()->GetParameters(source.ctx, "", kFlags);

        const ModelInstance target = dtm::frame::NewModelInstance("RXD 218");
        EXPECT_TRUE(target.ctx->ParameterService()->SetParameters(out, target.ctx, "", kFlags));
        const auto& taken = dynamic_cast<const clsDataElement&>(*target.Parameters().Item("FUNC/6/AI/HI_HI_LIM"));
        EXPECT_EQ(taken.nTransientUnit, c.held);
        EXPECT_TRUE(platform::com::Identical(taken.TransientValue, Variant::Sng(3)));
    }
}

// A document of the given variable nodes, their values given as display text.
std::string NodesDocument(const std::vector<std::pair<std::string, std::string>>& nodes) {
    std::string doc = "<FDT xmlns:fdt=\"urn:fdt:types\"><DtmParameter><ParameterSet>";
    for (const auto& [name, display] : nodes)
        doc += "<fdt:DtmVariable name=\"" + name + "\"><fdt:Value><fdt:Display string=\"" + display +
               "\"/></fdt:Value></fdt:DtmVariable>";
    return doc + "</ParameterSet></DtmParameter></FDT>";
}

// A float node in another unit than its element's (a frame copies values
// between instances in different units): the value keeps its meaning, in
// the element's unit where the two units convert, and is refused, naming
// the element, where they do not. A unit the same document gives the block
// is the element's unit, in whichever order the nodes come; "no limit" is
// no limit in every unit.
TEST(ParameterDocumentUnits, AValueInAnotherUnitKeepsItsMeaningOrIsRefused) {
    constexpr float kNoLimit = 3.402823E+38f;
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> nodes;
        bool taken;
        const char* path;  // of the element looked at
        float value;       // what it then holds, in the unit
        int32_t unit;      // 1322 kg/s, 1324 kg/h
    } cases[] = {
        {"kg/h into kg/s", {{"FUNC/1/AI/HI_LIM", "5.5[kg/h]"}}, true, "FUNC/1/AI/HI_LIM", 5.5f / 3600, 1322},
        {"a scale in kg/h", {{"FUNC/1/AI/PV_SCALE/Up_Val", "720[kg/h]"}}, true, "FUNC/1/AI/PV_SCALE/Up_Val", 0.2f, 1322},
        {"g/s into kg/s", {{"FUNC/1/AI/PV_SCALE/Lo_Val", "-250[g/s]"}}, true, "FUNC/1/AI/PV_SCALE/Lo_Val", -0.25f, 1322},
        {"no limit", {{"FUNC/1/AI/HI_LIM", "3.402823E+38[kg/h]"}}, true, "FUNC/1/AI/HI_LIM", kNoLimit, 1322},
        {"no lower limit", {{"FUNC/1/AI/LO_LIM", "-3.402823E+38[g/s]"}}, true, "FUNC/1/AI/LO_LIM", -kNoLimit, 1322},
        {"the element's own unit", {{"FUNC/1/AI/HI_LIM", "5.5[kg/s]"}}, true, "FUNC/1/AI/HI_LIM", 5.5f, 1322},
        {"no unit", {{"FUNC/1/AI/HI_LIM", "5.5"}}, true, "FUNC/1/AI/HI_LIM", 5.5f, 1322},
        {"the block's unit first",
         {{"FUNC/1/AI/OUT_SCALE/Unit", "1324"}, {"FUNC/1/AI/HI_LIM", "600[kg/h]"}}, true, "FUNC/1/AI/HI_LIM", 600, 1324},
        {"the block's unit after the value",
         {{"FUNC/1/AI/HI_LIM", "600[kg/h]"}, {"FUNC/1/AI/OUT_SCALE/Unit", "1324"}}, true, "FUNC/1/AI/HI_LIM", 600, 1324},
        {"a mass for a flow", {{"FUNC/1/AI/HI_LIM", "5.5[kg]"}}, false, "FUNC/1/AI/HI_LIM", 0, 1322},
        {"a temperature", {{"FUNC/1/AI/PV_SCALE/Up_Val", "5.5[°C]"}}, false, "FUNC/1/AI/PV_SCALE/Up_Val", 0, 1322},
        // Units of other quantities, whatever their factors.
        {"a volume flow for a mass flow", {{"FUNC/1/AI/HI_LIM", "10[m³/h]"}}, false, "FUNC/1/AI/HI_LIM", 0, 1322},
        {"a density for a mass flow", {{"FUNC/1/AI/HI_LIM", "1.5[kg/m³]"}}, false, "FUNC/1/AI/HI_LIM", 0, 1322},
        {"a per cent for a mass flow", {{"FUNC/1/AI/HI_LIM", "80[%]"}}, false, "FUNC/1/AI/HI_LIM", 0, 1322},
        {"a value too large for the element's unit", {{"FUNC/1/AI/HI_LIM", "3E+38[t/s]"}, {"FUNC/1/AI/LO_LIM", "1[kg/h]"}},
         false, "FUNC/1/AI/LO_LIM", 1.0f / 3600, 1322},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ModelInstance instance = dtm::frame::NewModelInstance("RXD 218");
        const auto el = std::dynamic_pointer_cast<clsDataElement>(instance.Parameters().Item(c.path));
        const Variant before = el->TransientValue;
        ASSERT_EQ(el->nTransientUnit, 1322);

        const bool answer =
            instance.ctx->ParameterService()->SetParameters(NodesDocument(c.nodes), instance.ctx, "", kFlags);

        EXPECT_EQ(answer, c.taken);
        EXPECT_EQ(el->nTransientUnit, c.unit);
        if (c.taken || c.nodes.size() > 1) {
            EXPECT_EQ(el->TransientValue.Type(), platform::com::VarType::Single);
            EXPECT_FLOAT_EQ(platform::com::CSng(el->TransientValue), c.value);
        } else {
            EXPECT_TRUE(platform::com::Identical(el->TransientValue, before));
        }
        // A refused node is named to the frame.
        const auto& reported = instance.ctx->ReportedErrors();
        if (c.taken) {
            EXPECT_EQ(reported, std::vector<std::string>{});
        } else {
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_EQ(reported[0], "Value refused at " + c.nodes[0].first);
        }
    }
}

// The element at `path` of an instance.
P<clsDataElement> ElementOf(const ModelInstance& instance, const std::string& path) {
    return std::dynamic_pointer_cast<clsDataElement>(instance.Parameters().Item(path));
}

// An edit as a page makes it: the value typed, then the notice.
void EditOffline(const ModelInstance& instance, const std::string& path, const Variant& value) {
    const auto element = ElementOf(instance, path);
    element->TransientValue = element->GetTypedValue(value);
    instance.Parameters().NotifyChange(element, "");
}

// The elements whose value (its type and bits) or unit differ between the two.
std::vector<std::string> Differing(const ModelInstance& a, const ModelInstance& b) {
    std::vector<std::string> differing;
    for (const auto& item : a.Parameters()) {
        const auto& x = dynamic_cast<const clsDataElement&>(*item);
        const auto y = ElementOf(b, x.Name);
        if (!platform::com::Identical(x.TransientValue, y->TransientValue) || x.nTransientUnit != y->nTransientUnit)
            differing.push_back(x.Name);
    }
    return differing;
}

// A unit element a document gives converts the values of its unit that the
// document does not give, as the same change made offline converts them; the
// values it gives are taken in their own units, whichever node comes first. A
// unit element given no value is refused. Each document goes into one
// instance and the offline changes into another: every element of the two
// must hold the same, and the values the test put in must mean what they
// meant (kg/s to kg/h: times 3600; kg to t: over 1000).
TEST(ParameterDocumentUnits, AUnitTheDocumentGivesConvertsTheValuesItDoesNotGiveAsAnOfflineChange) {
    using Nodes = std::vector<std::pair<std::string, std::string>>;
    // What the test puts in first: numbers in the model's initial units
    // (kg/s for AI 1's output and the mass flow, kg for totaliser 4).
    const std::vector<std::pair<std::string, double>> kPut = {
        {"FUNC/1/AI/HI_LIM", 0.25},          {"FUNC/1/AI/HI_HI_LIM", 0.5},
        {"FUNC/1/AI/OUT_SCALE/Up_Val", 2},   {"FUNC/1/AI/PV_SCALE/Up_Val", 1.5},
        {"TRANS/1/FlowCori/MASS_FLOW_HI_LIMIT", 3}, {"FUNC/4/TOT/HI_LIM", 52000},
        {"FUNC/4/TOT/LO_LIM", 250},
    };
    const struct {
        const char* what;
        Nodes nodes;
        bool taken;
        // The offline edits that make the same data set (empty: none).
        Nodes offline;
        // Values then held, in the unit the element then has.
        std::vector<std::pair<std::string, double>> held;
    } cases[] = {
        {"only the output unit",
         {{"FUNC/1/AI/OUT_SCALE/Unit", "1324"}},
         true,
         {{"FUNC/1/AI/OUT_SCALE/Unit", "1324"}},
         {{"FUNC/1/AI/HI_LIM", 900}, {"FUNC/1/AI/HI_HI_LIM", 1800}, {"FUNC/1/AI/OUT_SCALE/Up_Val", 7200},
          {"FUNC/1/AI/PV_SCALE/Up_Val", 1.5}}},
        {"only the mass flow unit",
         {{"TRANS/1/FlowCori/MASS_FLOW_UNITS", "1324"}},
         true,
         {{"TRANS/1/FlowCori/MASS_FLOW_UNITS", "1324"}},
         {{"TRANS/1/FlowCori/MASS_FLOW_HI_LIMIT", 10800}, {"FUNC/1/AI/PV_SCALE/Up_Val", 5400},
          {"FUNC/1/AI/HI_LIM", 0.25}}},
        {"only the totaliser unit",
         {{"FUNC/4/TOT/UNIT_TOT", "1092"}},
         true,
         {{"FUNC/4/TOT/UNIT_TOT", "1092"}},
         {{"FUNC/4/TOT/HI_LIM", 52}, {"FUNC/4/TOT/LO_LIM", 0.25}}},
        {"the unit, then a value in it",
         {{"FUNC/1/AI/OUT_SCALE/Unit", "1324"}, {"FUNC/1/AI/HI_LIM", "600[kg/h]"}},
         true,
         {{"FUNC/1/AI/OUT_SCALE/Unit", "1324"}, {"FUNC/1/AI/HI_LIM", "600"}},
         {{"FUNC/1/AI/HI_LIM", 600}, {"FUNC/1/AI/HI_HI_LIM", 1800}}},
        {"a value in the unit, then the unit",
         {{"FUNC/1/AI/HI_LIM", "600[kg/h]"}, {"FUNC/1/AI/OUT_SCALE/Unit", "1324"}},
         true,
         {{"FUNC/1/AI/OUT_SCALE/Unit", "1324"}, {"FUNC/1/AI/HI_LIM", "600"}},
         {{"FUNC/1/AI/HI_LIM", 600}, {"FUNC/1/AI/HI_HI_LIM", 1800}}},
        {"the unit given no value", {{"FUNC/1/AI/OUT_SCALE/Unit", ""}}, false, {},
         {{"FUNC/1/AI/HI_LIM", 0.25}, {"FUNC/1/AI/HI_HI_LIM", 0.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ModelInstance documented = dtm::frame::NewModelInstance("RXD 218");
        const ModelInstance edited = dtm::frame::NewModelInstance("RXD 218");
        for (const ModelInstance* instance : {&documented, &edited}) {
            ASSERT_EQ(ElementOf(*instance, "FUNC/1/AI/HI_LIM")->nTransientUnit, 1322);
            ASSERT_EQ(ElementOf(*instance, "FUNC/4/TOT/HI_LIM")->nTransientUnit, 1088);
            for (const auto& [path, number] : kPut) EditOffline(*instance, path, Variant::Dbl(number));
        }
        for (const auto& [path, text] : c.offline) EditOffline(edited, path, Variant(text));

        EXPECT_EQ(documented.ctx->ParameterService()->SetParameters(NodesDocument(c.nodes), documented.ctx, "", kFlags),
                  c.taken);

        for (const auto& [path, number] : c.held)
            EXPECT_NEAR(platform::com::CDbl(ElementOf(documented, path)->TransientValue), number, number * 1e-6)
                << path;
        EXPECT_EQ(Differing(edited, documented), std::vector<std::string>{});
        if (!c.taken) {
            EXPECT_EQ(documented.ctx->ReportedErrors(),
                      std::vector<std::string>{"Value refused at " + c.nodes[0].first});
        }
    }
}

// Every unit element of both models, given alone by a document with each
// other unit its list offers in turn, leaves the instance as the same choices
// made offline leave it, every element; a float element holds a number of
// its own first, so that a conversion shows.
TEST(ParameterDocumentUnits, EveryUnitAloneConvertsAsTheSameChoiceOffline) {
    for (const char* model : {"RXD 214", "RXD 218"}) {
        SCOPED_TRACE(model);
        const ModelInstance probe = dtm::frame::NewModelInstance(model);
        std::map<std::string, std::vector<int64_t>> choices;
        for (const auto& item : probe.Parameters()) {
            const auto& el = dynamic_cast<const clsDataElement&>(*item);
            const auto list = platform::ctl::ParseValueList(std::string(el.ValueList));
            const bool units = el.ValueType == 3 && !list.empty() && std::all_of(list.begin(), list.end(), [](auto& e) {
                return e.code >= dtm::pp3MinUnitIdx && e.code <= dtm::pp3MaxUnitIdx;
            });
            if (units && list.size() > 1)
                for (const auto& entry : list) choices[el.Name].push_back(entry.code);
        }
        size_t made = 0, converting = 0;
        for (const auto& [path, codes] : choices) {
            SCOPED_TRACE(path);
            const ModelInstance documented = dtm::frame::NewModelInstance(model);
            const ModelInstance edited = dtm::frame::NewModelInstance(model);
            for (const ModelInstance* instance : {&documented, &edited}) {
                float number = 0.25f;
                for (const auto& item : instance->Parameters()) {
                    auto& el = dynamic_cast<clsDataElement&>(*item);
                    if (el.ValueType == 8 && el.nTransientUnit != 0) el.TransientValue = Variant::Sng(number += 1.5f);
                }
            }
            for (const int64_t code : codes) {
                SCOPED_TRACE(code);
                if (dtm::IsSameValue(ElementOf(edited, path)->TransientValue, Variant::Lng(static_cast<int32_t>(code))))
                    continue;  // no choice
                ++made;
                std::vector<Variant> before;
                for (const auto& item : documented.Parameters()) before.push_back(item->TransientValue());
                EditOffline(edited, path, Variant::Lng(static_cast<int32_t>(code)));
                EXPECT_TRUE(documented.ctx->ParameterService()->SetParameters(
                    NodesDocument({{path, std::to_string(code)}}), documented.ctx, "", kFlags));
                EXPECT_EQ(Differing(edited, documented), std::vector<std::string>{});
                size_t changed = 0, i = 0;
                for (const auto& item : documented.Parameters())
                    changed += !platform::com::Identical(item->TransientValue(), before[i++]);
                converting += changed > 2;  // more than the unit element and the data-set state
            }
        }
        // 18 unit elements (10 of the transducer, 6 AI blocks, 2 totalisers);
        // a choice of a unit of another quantity than the one before (or of
        // none, as per cent) keeps the numbers.
        EXPECT_EQ(choices.size(), 18u);
        EXPECT_EQ(made, 613u);
        EXPECT_EQ(converting, 483u);
    }
}

// An element that cannot write its node.
class UnwritableElement : public clsDataElement {
public:
    bool WriteToDtmVariable(P<xml::Element>, Ctx) override { platform::com::Raise(13); }
    bool WriteToDocVariable(P<xml::Element>, Ctx) override { platform::com::Raise(13); }
};

TEST(ParameterDocumentsOut, AnElementThatCannotBeWrittenIsLeftOutAndTrapped) {
    auto instance = dtm::frame::NewModelInstance("RXD 218");
    auto unwritable = std::make_shared<UnwritableElement>();
    unwritable->Name = "PHYS/UNWRITABLE";
    unwritable->ValueType = 3;
    unwritable->ElementMode = 2;
    instance.Parameters().Add(unwritable);
    platform::app::ErrorSink::Instance().Clear();

    const struct {
        const char* where;
        std::function<std::string()> build;
    } documents[] = {
        {"ParameterService-GetParameters",
         [&] { return instance.ctx->ParameterService()->GetParameters(instance.ctx, "PHYS/", kFlags); }},
        {"DocumentationBuilder-BuildDocument",
         [&] { return platform::rt::DocumentationBuilder().BuildDocument(instance.ctx, "doc", 2, ""); }},
    };
    for (const auto& d : documents) {
        const std::string text = d.build();
        xml::Document doc;
        ASSERT_TRUE(doc.LoadXML(text)) << d.where;
        EXPECT_NE(text.find("name=\"PHYS/TAG_DESC\""), std::string::npos) << d.where;
        EXPECT_EQ(text.find("PHYS/UNWRITABLE"), std::string::npos) << d.where;
        const auto& errors = platform::app::ErrorSink::Instance().Errors();
        ASSERT_EQ(errors.size(), 1u) << d.where;
        EXPECT_EQ(errors[0].number, 13);
        EXPECT_EQ(errors[0].where, std::string(d.where) + " PHYS/UNWRITABLE");
        platform::app::ErrorSink::Instance().Clear();
    }
}

TEST(ParameterDocumentsBracket, TheDataSetUpdateEndsWhenAnElementFails) {
    auto instance = dtm::frame::NewModelInstance("RXD 218");
    auto failing = std::make_shared<FailingElement>();
    failing->Name = "PHYS/FAILING";
    failing->ValueType = 3;
    instance.Parameters().Add(failing);
    auto& params = instance.Parameters();
    params.Modified(false);

    const std::string doc = "<FDT><fdt:DtmVariable name=\"PHYS/FAILING\"/></FDT>";
    EXPECT_EQ(ErrorOf([&] { instance.ctx->ParameterService()->SetParameters(doc, instance.ctx, "", kFlags); }), 5);
    EXPECT_FALSE(params.UpdateInProgress());
    EXPECT_TRUE(params.Modified());

    // Inside an outer bracket the update ends with the outer one.
    params.BeginSetParameters();
    EXPECT_FALSE(instance.ctx->ParameterService()->SetParameters("<FDT/>", instance.ctx, "", kFlags));
    EXPECT_TRUE(params.UpdateInProgress());
    params.EndSetParameters();
    EXPECT_FALSE(params.UpdateInProgress());
}

}  // namespace
