// Values an instance holds that lie at the ends of their type or outside the
// ranges the DTM gives its elements, as a device may hold them, and texts and
// octet strings longer than their elements, as a stored data set may hold
// them, also texts whose bytes are no UTF-8: every element of both models,
// stored and loaded into a new instance,
// and through the whole instance's parameter document into a new instance,
// comes back as it was held.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DtmFixture.h"
#include "core/services/ProjectHelpers.h"
#include "platform/com/PropertyBag.h"
#include "platform/fdt/DtmInterfaces.h"

namespace {

using dtm::clsDataElement;
using dtm::frame::FrameSession;
using platform::Variant;

// The value class an instance is filled with: the value an element holds in
// it, or Empty for an element the class leaves as it is.
struct ValueClass {
    const char* name;
    Variant (*valueOf)(const clsDataElement& el);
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

const ValueClass kValueClasses[] = {
    {"LargestSingle",
     [](const clsDataElement& el) { return IsFloat(el) ? Variant::Sng(std::numeric_limits<float>::max()) : Variant(); }},
    {"LowestSingle",
     [](const clsDataElement& el) { return IsFloat(el) ? Variant::Sng(-std::numeric_limits<float>::max()) : Variant(); }},
    // The profile's start value, 3.402823E+38, as a float holds it.
    {"ProfileStartValue", [](const clsDataElement& el) { return IsFloat(el) ? Variant::Sng(3.402823E+38f) : Variant(); }},
    {"OutsideTheRange", OutsideTheRange},
    {"LongerThanItsLength", LongerThanItsLength},
    {"TextsNotUtf8", NotUtf8Text},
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
            const Variant value = GetParam().values.valueOf(el);
            if (value.IsEmpty()) continue;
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
            const Variant expected =
                exact || a.TransientValue.IsEmpty() ? a.TransientValue : a.GetTypedValue(a.TransientValue);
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
}

TEST_P(HeldValuesRoundTrip, TheWholeDocumentTakesEveryValueBackIntoANewInstance) {
    auto& out = dynamic_cast<platform::fdt::IDtmParameter&>(*session.Dtm());
    FrameSession other("OTHER");
    ASSERT_TRUE(other.StartNew(registry, DeviceType()));
    auto& in = dynamic_cast<platform::fdt::IDtmParameter&>(*other.Dtm());
    EXPECT_TRUE(in.IDtmParameter_SetParameters("", out.IDtmParameter_GetParameters("")));
    EXPECT_EQ(Differing(other, false), std::vector<std::string>{});
}

std::vector<Case> EveryCase() {
    std::vector<Case> cases;
    for (const int model : {dtm::frame::kRxd214, dtm::frame::kRxd218})
        for (const ValueClass& values : kValueClasses) cases.push_back({model, values});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(BothModels, HeldValuesRoundTrip, ::testing::ValuesIn(EveryCase()), CaseName);

}  // namespace
