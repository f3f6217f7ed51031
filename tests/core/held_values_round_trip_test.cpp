// Values an instance holds that lie at the ends of their type or outside the
// ranges the DTM gives its elements, floats with no value, infinite or NaN,
// as a device may hold them, and texts and octet strings longer than their
// elements, texts whose bytes are no UTF-8 and integers with a fraction, as a
// stored data set may hold them: every element of both models, stored and
// loaded into a new instance, and through the whole instance's parameter
// document into a new instance, comes back as it was held; the value checks
// flag what no value of its type is, and a download codes what its type
// holds and refuses the rest, naming the element and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DtmFixture.h"
#include "core/services/ProjectHelpers.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"
#include "platform/com/PropertyBag.h"
#include "platform/ctl/ctlParameter.h"
#include "platform/fdt/DtmInterfaces.h"
#include "platform/rt/IPrivateDataModel.h"
#include "platform/rt/Transaction.h"

namespace {

using dtm::clsDataElement;
using dtm::frame::FrameSession;
using platform::Variant;

constexpr int32_t kNotChecked = -1;

// The value class an instance is filled with: the value an element holds in
// it, or Empty for an element the class leaves as it is (`noValue`: the
// class's elements hold Empty); the error flags the value checks give each of
// them; what a download makes of them: coded ("") or refused with a reason
// saying this (nullptr: not looked at).
struct ValueClass {
    const char* name;
    Variant (*valueOf)(const clsDataElement& el);
    bool noValue = false;
    int32_t errorFlags = kNotChecked;
    const char* refusal = nullptr;
};

bool IsFloat(const clsDataElement& el) { return el.ValueType == 8; }

// A value just outside the element's first range that its type holds. Not
// for an element with a check of its own: the slot codes are forms of the
// slave parameter set that the DTM derives, never values of the device.
Variant OutsideTheRange(const clsDataElement& el) {
    Variant lowest, highest;
    if (el.ValueType < 2 || el.ValueType > 8 || el.ValueCheck || !el.GetRange(0, lowest, highest)) return Variant();
    const double step = IsFloat(el) ? 0.5 : 1;
    const struct {
        Variant bound;
        double by;
    } beyond[] = {{highest, step}, {lowest, -step}};
    for (const auto& b : beyond) {
        if (b.bound.IsEmpty()) continue;
        const Variant typed = el.GetTypedValue(Variant::Dbl(platform::com::CDbl(b.bound) + b.by));
        if (!typed.IsNull() && el.WithinTypeLimits(typed)) return typed;
    }
    return Variant();
}

// A text one character, an octet string one byte longer than the element,
// as a stored data set may hold them. Not for an element with a check of its
// own (the slave parameter set is of a variable length) nor for a record
// header (no document carries it). What the model derives follows: the DTM's
// tag, of open length, mirrors the block's; the two parts of the diagnosis
// extension are cut from it at their lengths.
Variant LongerThanItsLength(const clsDataElement& el) {
    constexpr size_t kTagLength = 32;
    constexpr uint8_t kOctet = 0xA5;
    if (el.Name == "~/Tag") return Variant(std::string(kTagLength + 1, 'L'));
    if (el.ValueTypeLength <= 0 || el.ValueCheck || el.Name.back() == '/') return Variant();
    const auto length = static_cast<size_t>(el.ValueTypeLength);
    if (el.Name.starts_with("PHYS/MANU/DIAGNOSIS_EXTENSION/"))
        return Variant::ByteArray(std::vector<uint8_t>(length, kOctet));
    if (el.ValueType == 14) return Variant(std::string(length + 1, 'L'));
    if (el.ValueType == 1) return Variant::ByteArray(std::vector<uint8_t>(length + 1, kOctet));
    return Variant();
}

// A text whose bytes are no UTF-8 and hold control characters, as a stored
// data set may hold it, cut to the element's length. Not for a text of open
// length, which the DTM derives or keeps for the session, but for the DTM's
// tag, which mirrors the block's.
Variant NotUtf8Text(const clsDataElement& el) {
    if (el.ValueType != 14 || el.ValueCheck || (el.ValueTypeLength <= 0 && el.Name != "~/Tag")) return Variant();
    std::string text = "m\xB3/T\x01g\xFF\x7F\xC3(\x1F";
    if (el.ValueTypeLength > 0 && text.size() > static_cast<size_t>(el.ValueTypeLength))
        text.resize(static_cast<size_t>(el.ValueTypeLength));
    return Variant(text);
}

// Whether the element's value is a unit code: its list offers units only.
bool IsUnitElement(const clsDataElement& el) {
    const auto list = platform::ctl::ParseValueList(std::string(el.ValueList));
    return el.ValueType == 3 && !list.empty() && std::all_of(list.begin(), list.end(), [](const auto& entry) {
        return entry.code >= dtm::pp3MinUnitIdx && entry.code <= dtm::pp3MaxUnitIdx;
    });
}

// A number with a fraction in the middle of an integer element's coding, as
// a stored data set may hold one. Not for an element with a check of its own,
// nor for a unit element, whose code the values of its block follow, nor for
// what the model derives another value from: the operation hours (a text of
// them) and the zero point adjustment (the DTM's variable of it, which a load
// resets).
Variant IntegerWithFraction(const clsDataElement& el) {
    double lowest = 0, highest = 0;
    if (!el.CodesWholeNumbers() || el.ValueCheck || IsUnitElement(el) || !el.LimitsOfType(lowest, highest) ||
        el.Name.starts_with("PHYS/MANU/OPERATION_HOUR/") || el.Name.ends_with("ZERO_POINT_ADJUST"))
        return Variant();
    return Variant::Dbl(std::floor(lowest / 2 + highest / 2) + 0.5);
}

// A whole number just past the limits of an integer element's coding that a
// 32-bit integer holds, as a stored data set may hold one: one above the
// highest, or one below the lowest where that is too high. Not for the
// elements IntegerWithFraction leaves out, nor for an AI block's decimal
// point, whose handler refuses one past a byte.
Variant IntegerPastItsCoding(const clsDataElement& el) {
    double lowest = 0, highest = 0;
    if (IntegerWithFraction(el).IsEmpty() || !el.LimitsOfType(lowest, highest) || el.Name.ends_with("/DecPoint"))
        return Variant();
    if (highest + 1 <= std::numeric_limits<int32_t>::max()) return Variant::Lng(static_cast<int32_t>(highest + 1));
    if (lowest - 1 >= std::numeric_limits<int32_t>::min()) return Variant::Lng(static_cast<int32_t>(lowest - 1));
    return Variant();
}

// The infinities and a NaN, spread over the floats by their names' lengths.
Variant InfinityOrNaN(const clsDataElement& el) {
    if (!IsFloat(el)) return Variant();
    const float values[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    return Variant::Sng(values[el.Name.size() % std::size(values)]);
}

// A marker for the elements a class leaves with no value.
Variant NoValueOfAFloat(const clsDataElement& el) { return IsFloat(el) ? Variant::Bool(true) : Variant(); }

const ValueClass kValueClasses[] = {
    {"LargestSingle",
     [](const clsDataElement& el) { return IsFloat(el) ? Variant::Sng(std::numeric_limits<float>::max()) : Variant(); },
     false, kNotChecked, ""},
    {"LowestSingle",
     [](const clsDataElement& el) { return IsFloat(el) ? Variant::Sng(-std::numeric_limits<float>::max()) : Variant(); },
     false, kNotChecked, ""},
    // The profile's start value, 3.402823E+38, as a float holds it.
    {"ProfileStartValue", [](const clsDataElement& el) { return IsFloat(el) ? Variant::Sng(3.402823E+38f) : Variant(); },
     false, kNotChecked, ""},
    {"OutsideTheRange", OutsideTheRange},
    {"LongerThanItsLength", LongerThanItsLength},
    {"TextsNotUtf8", NotUtf8Text},
    {"IntegerFractions", IntegerWithFraction, false, 0x2000, ", a fraction, which its type does not hold"},
    {"IntegersPastTheirCoding", IntegerPastItsCoding, false, 0x4000, ", outside the range of its type ("},
    // Floats the device answered as "no value", never read before.
    {"FloatsWithoutValue", NoValueOfAFloat, true, 0, " holds no value"},
    // Kept bit for bit, outside every range.
    {"InfinitiesAndNaN", InfinityOrNaN, false, 0x4000, ""},
};

struct Case {
    int model;
    ValueClass values;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return "RXD" + std::to_string(info.param.model) + info.param.values.name;
}

void PrintTo(const Case& c, std::ostream* os) { *os << "RXD " << c.model << ", " << c.values.name; }

class HeldValuesRoundTrip : public dtm::testing::DtmFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.StartNew(registry, DeviceType()));
        for (const auto& item : Params()) {
            auto& el = dynamic_cast<clsDataElement&>(*item);
            if (el.ValueType == 0 || el.Secret || el.Name == "~/DataStatus") continue;
            Variant value = GetParam().values.valueOf(el);
            if (value.IsEmpty()) continue;
            if (GetParam().values.noValue) value = Variant();
            // As a device's answer leaves it.
            el.TransientValue = value;
            el.DeviceValue = value;
            el.PersistentValue = Variant();
            held.push_back(el.Name);
        }
        ASSERT_GT(held.size(), 10u);
    }

    std::string DeviceType() const {
        return dtm::frame::DeviceTypeDocument(dtm::frame::kManufacturerId, GetParam().model);
    }

    // The elements of `other` whose value or unit is not the one this
    // instance holds; `exact`: the same subtype and bits, else the same value
    // as the element types it (a document carries numbers as text).
    std::vector<std::string> Differing(const FrameSession& other, bool exact) const {
        std::vector<std::string> differing;
        for (const auto& item : Params()) {
            const auto& a = dynamic_cast<const clsDataElement&>(*item);
            if (a.ValueType == 0 || a.Name == "~/DataStatus") continue;
            const auto& b = dynamic_cast<const clsDataElement&>(*other.Context()->Parameters()->Item(a.Name));
            // A float's document text gives it back bit for bit (a Double that a
            // new data set holds too); an integer's carries its fraction.
            const Variant expected = exact || a.TransientValue.IsEmpty() || a.CodesWholeNumbers() || IsFloat(a)
                                         ? a.TransientValue
                                         : a.GetTypedValue(a.TransientValue);
            const bool same = exact || IsFloat(a) ? platform::com::Identical(b.TransientValue, expected)
                                                  : dtm::IsSameValue(b.TransientValue, expected);
            if (!same || a.nTransientUnit != b.nTransientUnit) differing.push_back(a.Name);
        }
        return differing;
    }

    std::vector<std::string> held;
};

TEST_P(HeldValuesRoundTrip, ASaveLoadsBackEveryValueAsItWasHeld) {
    platform::com::PropertyBag bag;
    ASSERT_TRUE(session.Save(bag));
    auto text = platform::com::PropertyBag::FromText(bag.ToText());
    FrameSession loaded("LOADED");
    ASSERT_TRUE(loaded.Create(registry));
    ASSERT_TRUE(loaded.Load(text));
    EXPECT_EQ(Differing(loaded, true), std::vector<std::string>{});
    EXPECT_EQ(loaded.Context()->EntriesNotTaken(), std::vector<std::string>{});
    // Nothing was changed to fit the others: the loaded instance holds what was saved.
    EXPECT_EQ(loaded.Context()->EntriesChanged(), std::vector<std::string>{});
    EXPECT_FALSE(loaded.Context()->Parameters()->Modified());
}

TEST_P(HeldValuesRoundTrip, TheWholeDocumentTakesEveryValueBackIntoANewInstance) {
    auto& out = dynamic_cast<platform::fdt::IDtmParameter&>(*session.Dtm());
    FrameSession other("OTHER");
    ASSERT_TRUE(other.StartNew(registry, DeviceType()));
    auto& in = dynamic_cast<platform::fdt::IDtmParameter&>(*other.Dtm());
    EXPECT_TRUE(in.IDtmParameter_SetParameters("", out.IDtmParameter_GetParameters("")));
    EXPECT_EQ(Differing(other, false), std::vector<std::string>{});
}

// The instance's own document, handed back to the stored project it came
// from, changes nothing of it: no value's bits or type (the Doubles a new
// data set holds in some float elements among them), no unit, no status.
TEST_P(HeldValuesRoundTrip, ItsOwnDocumentChangesNothingOfTheStoredProject) {
    platform::com::PropertyBag bag;
    ASSERT_TRUE(session.Save(bag));
    FrameSession loaded("LOADED");
    ASSERT_TRUE(loaded.Create(registry));
    auto text = platform::com::PropertyBag::FromText(bag.ToText());
    ASSERT_TRUE(loaded.Load(text));
    auto& params = *loaded.Context()->Parameters();
    // The state as the data set's own evaluation gives it, which every
    // document ends with.
    params.BeginSetParameters();
    params.EndSetParameters();
    const Variant status = params.Item("~/DataStatus")->TransientValue();
    std::vector<int32_t> flags;
    for (const auto& item : params) flags.push_back(item->StatusFlags());

    auto& own = dynamic_cast<platform::fdt::IDtmParameter&>(*loaded.Dtm());
    EXPECT_TRUE(own.IDtmParameter_SetParameters("", own.IDtmParameter_GetParameters("")));

    EXPECT_EQ(Differing(loaded, true), std::vector<std::string>{});
    EXPECT_TRUE(platform::com::Identical(params.Item("~/DataStatus")->TransientValue(), status));
    std::vector<std::string> flagged;
    size_t i = 0;
    for (const auto& item : params)
        if (item->StatusFlags() != flags[i++]) flagged.push_back(item->Name());
    EXPECT_EQ(flagged, std::vector<std::string>{});
}

// The classes whose flags, and whose coding, are the same for each of their elements.
using HeldValueChecks = HeldValuesRoundTrip;
using HeldValueCoding = HeldValuesRoundTrip;

TEST_P(HeldValueChecks, FlagWhatNoValueOfItsTypeIs) {
    const int32_t expected = GetParam().values.errorFlags;
    std::vector<std::string> otherwise;
    for (const std::string& name : held) {
        const clsDataElement& el = Element(name);
        if (el.CalcParamErrorFlags(session.Context(), el.TransientValue) != expected) otherwise.push_back(name);
    }
    EXPECT_EQ(otherwise, std::vector<std::string>{});
}

// Each element is coded on its own, as a write of it or of its record codes it.
TEST_P(HeldValueCoding, CodesWhatTheTypeHoldsAndRefusesTheRestSayingWhy) {
    const char* refusal = GetParam().values.refusal;
    auto model = Params().DataModel();
    std::vector<std::string> otherwise;
    size_t coded = 0;
    for (const std::string& name : held) {
        auto el = std::dynamic_pointer_cast<clsDataElement>(Params().Item(name));
        if (el->Slot < 0 || el->Slot > 255 || el->index < 0 || el->index > 255 || el->DataPosition < 0) continue;
        ++coded;
        auto trans = std::make_shared<platform::rt::Transaction>();
        std::string said;
        try {
            model->BuildTransactionRequest(session.Context(), trans, true, el);
        } catch (const platform::com::ComError& e) {
            said = e.description;
        }
        if (*refusal == '\0') {
            // A float goes out as the Single it holds, bit for bit.
            bool same = said.empty();
            if (same && IsFloat(*el)) {
                const std::vector<uint8_t> bytes = trans->TransData().ToBytes();
                const auto at = static_cast<size_t>(el->DataPosition);
                const auto bits = std::bit_cast<uint32_t>(platform::com::CSng(el->TransientValue));
                same = bytes.size() >= at + 4 &&
                       (uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
                        bytes[at + 3]) == bits;
            }
            if (!same) otherwise.push_back(name + ": " + (said.empty() ? "coded other bits" : said));
        } else if (!said.starts_with(name + " holds") || said.find(refusal) == std::string::npos ||
                   !said.ends_with("; it is not written to the device")) {
            otherwise.push_back(name + ": " + (said.empty() ? "coded" : said));
        }
    }
    EXPECT_GT(coded, 10u);
    EXPECT_EQ(otherwise, std::vector<std::string>{});
}

std::vector<Case> EveryCase(bool (*wanted)(const ValueClass&) = nullptr) {
    std::vector<Case> cases;
    for (const int model : {dtm::frame::kRxd214, dtm::frame::kRxd218})
        for (const ValueClass& values : kValueClasses)
            if (!wanted || wanted(values)) cases.push_back({model, values});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothModels, HeldValuesRoundTrip, ::testing::ValuesIn(EveryCase()), CaseName);
INSTANTIATE_TEST_SUITE_P(BothModels, HeldValueChecks,
                         ::testing::ValuesIn(EveryCase([](const ValueClass& c) { return c.errorFlags != kNotChecked; })),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(BothModels, HeldValueCoding,
                         ::testing::ValuesIn(EveryCase([](const ValueClass& c) { return c.refusal != nullptr; })),
                         CaseName);

}  // namespace
