// The parameter element: flags, ranges, value checks, value lists, units,
// typed values and transfer selection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "ModelTestSupport.h"
#include "model/elements/DataModelHelpers.h"
#include "model/elements/clsDataElement.h"
#include "platform/com/Error.h"
#include "platform/rt/UserInfo.h"

namespace dtm {
namespace {

using platform::P;
using platform::Variant;
using platform::com::ComError;
using platform::com::Identical;
using testing::ModelContext;

// Pins the values a freshly constructed element holds before any data set or description fills it.
// Slot, index, BlockNumber, RelIndex and DataPosition all start at -1. AccessMask 255 covers all
// eight bits of a byte, so the bit-field check below lets 255 pass with that mask. Validity is
// true while StatusFlags reads 0, because validity is kept outside the visible flag word.
TEST(DataElement, NewElementHasTheDocumentedDefaults) {
    clsDataElement el;
    EXPECT_EQ(el.Name, "");
    EXPECT_EQ(el.ValueType, 0);
    EXPECT_EQ(el.ValueTypeLength, -1);
    EXPECT_EQ(el.ElementMode, 0);
    EXPECT_EQ(el.RequiredUserLevel, 1);
    EXPECT_EQ(el.Slot, -1);
    EXPECT_EQ(el.index, -1);
    EXPECT_EQ(el.BlockType, pbfNoneBlock);
    EXPECT_EQ(el.BlockNumber, -1);
    EXPECT_EQ(el.RelIndex, -1);
    EXPECT_EQ(el.DataPosition, -1);
    EXPECT_EQ(el.AccessMask, 255);
    EXPECT_FALSE(el.RawByteOrder);
    EXPECT_TRUE(el.TransientValue.IsEmpty());
    EXPECT_TRUE(el.InitialValue.IsEmpty());
    EXPECT_EQ(el.nTransientUnit, 0);
    EXPECT_EQ(el.StatusFlags(), 0);
    EXPECT_TRUE(el.Validity());
    EXPECT_FALSE(el.ParamOptional());
    EXPECT_FALSE(el.ParamDynamic());
    EXPECT_EQ(el.ControlType(), 0);
}

// Writes go through the runtime face and are read back from the element's public fields. Slot and
// index are set on the fields and read through the face. Both views therefore share one state, and
// a change to either side must keep the forwarding in step.
TEST(DataElement, RuntimeFaceForwardsToTheFields) {
    auto el = std::make_shared<clsDataElement>();
    platform::rt::El face = el;
    face->Name("PHYS/TAG_DESC");
    face->ValueType(14);
    face->ValueTypeLength(32);
    face->ElementMode(3);
    face->TransientValue(Variant("a"));
    face->PersistentValue(Variant("b"));
    face->DeviceValue(Variant("c"));
    face->NestProcessLevel(2);
    el->Slot = 4;
    el->index = 17;
    EXPECT_EQ(el->Name, "PHYS/TAG_DESC");
    EXPECT_EQ(el->ValueType, 14);
    EXPECT_EQ(el->ValueTypeLength, 32);
    EXPECT_EQ(el->ElementMode, 3);
    EXPECT_EQ(el->TransientValue.StrRef(), "a");
    EXPECT_EQ(el->PersistentValue.StrRef(), "b");
    EXPECT_EQ(el->DeviceValue.StrRef(), "c");
    EXPECT_EQ(el->NestProcessLevel, 2);
    EXPECT_EQ(face->Slot(), 4);
    EXPECT_EQ(face->Index(), 17);
}

// ---- Status flags ----

TEST(DataElementFlags, PrivateBitsNeverShowOrChangeThroughStatusFlags) {
    // Setting every bit shows only 0xF0FFFFFF, because the four bits under 0x0F000000 are masked
    // out of both reading and writing. Validity and ParamOptional keep their values through these
    // whole-word calls, so StatusFlags cannot be used to set or clear them.
    clsDataElement el;
    el.ParamOptional(true);
    el.StatusFlags(static_cast<int32_t>(0xFFFFFFFF));
    EXPECT_EQ(static_cast<uint32_t>(el.StatusFlags()), 0xF0FFFFFFu);
    EXPECT_TRUE(el.Validity());
    EXPECT_TRUE(el.ParamOptional());

    // Writing 0 clears the visible bits only, and the two private states stay as they were.
    el.StatusFlags(0);
    EXPECT_EQ(el.StatusFlags(), 0);
    EXPECT_TRUE(el.Validity());
    EXPECT_TRUE(el.ParamOptional());

    // SetStatusFlag ORs in only the visible part: 0x0F000020 leaves 0x20 set and nothing else.
    el.SetStatusFlag(0x0F000020);
    EXPECT_EQ(el.StatusFlags(), 0x20);
    el.Validity(false);
    el.ParamOptional(false);
    // With Validity false, setting 0x01000000 through SetStatusFlag does not turn it back on.
    el.SetStatusFlag(0x01000000);
    EXPECT_FALSE(el.Validity());

    el.Validity(true);
    // Clearing every bit likewise touches only the visible word, so Validity stays true.
    el.ClearStatusFlag(static_cast<int32_t>(0xFFFFFFFF));
    EXPECT_EQ(el.StatusFlags(), 0);
    EXPECT_TRUE(el.Validity());
}

// ParamDynamic is held in visible bit 0x2, so a whole-word write of 0x8 drops it, unlike Validity
// and ParamOptional.
TEST(DataElementFlags, DynamicIsAnOrdinaryStatusBit) {
    clsDataElement el;
    el.ParamDynamic(true);
    EXPECT_EQ(el.StatusFlags(), 0x2);
    el.StatusFlags(0x8);
    EXPECT_FALSE(el.ParamDynamic());
}

// ---- Ranges ----

TEST(DataElementRanges, RemovingARangeMovesTheLaterOnesDown) {
    // Four ranges are set: 0..5, 10..15, 20..25 and 30..35 at indexes 0 to 3.
    clsDataElement el;
    for (int i = 0; i < 4; ++i) el.SetRange(i, Variant::Lng(i * 10), Variant::Lng(i * 10 + 5));
    // Two empty bounds together are a removal request, not an open range.
    el.SetRange(2, Variant(), Variant());

    Variant lo, hi;
    ASSERT_TRUE(el.GetRange(1, lo, hi));
    EXPECT_TRUE(Identical(lo, Variant::Lng(10)));
    // After the removal, index 2 holds what was index 3 (30..35) and index 3 is gone. Range
    // indexes are therefore positions in a compacted list, not fixed slots.
    ASSERT_TRUE(el.GetRange(2, lo, hi));
    EXPECT_TRUE(Identical(lo, Variant::Lng(30)));
    EXPECT_TRUE(Identical(hi, Variant::Lng(35)));
    EXPECT_FALSE(el.GetRange(3, lo, hi));
}

TEST(DataElementRanges, OpenBoundsMissingRangesAndNegativeIndexes) {
    clsDataElement el;
    // GetRange returns false for a missing range and leaves its output arguments unchanged, which
    // the "untouched" sentinel shows.
    Variant lo("untouched"), hi("untouched");
    EXPECT_FALSE(el.GetRange(0, lo, hi));
    EXPECT_EQ(lo.StrRef(), "untouched");

    // A negative index is ignored on set and reports no range on get.
    el.SetRange(-1, Variant::Lng(1), Variant::Lng(2));
    EXPECT_FALSE(el.GetRange(0, lo, hi));
    EXPECT_FALSE(el.GetRange(-1, lo, hi));

    // One empty bound with one set bound keeps the range, and only the set bound constrains the
    // value.
    el.SetRange(0, Variant(), Variant::Lng(90));
    ASSERT_TRUE(el.GetRange(0, lo, hi));
    EXPECT_TRUE(lo.IsEmpty());
    EXPECT_TRUE(Identical(hi, Variant::Lng(90)));

    // Removing a range that does not exist leaves the others.
    el.SetRange(5, Variant(), Variant());
    EXPECT_TRUE(el.GetRange(0, lo, hi));
}

// ---- CalcParamErrorFlags ----

struct ErrorCase {
    // One row of the error-flag table. It gives the type, length, ranges in list order and the
    // transient and initial unit codes of a fresh element, the value to check, and the flag word
    // expected back.
    const char* what;
    int32_t type;
    int32_t length;
    std::vector<std::pair<Variant, Variant>> ranges;
    int16_t transientUnit;
    int16_t initUnit;
    Variant value;
    int32_t expected;
};

class ErrorFlags : public ::testing::TestWithParam<ErrorCase> {};

// Each row builds its own context and element, so no state carries over between rows.
TEST_P(ErrorFlags, Table) {
    const ErrorCase& c = GetParam();
    ModelContext mc;
    clsDataElement el;
    el.ValueType = c.type;
    el.ValueTypeLength = c.length;
    // Ranges are set from index 0 upward, so the order of a row's pairs is the range index order.
    for (size_t i = 0; i < c.ranges.size(); ++i)
        el.SetRange(static_cast<int32_t>(i), c.ranges[i].first, c.ranges[i].second);
    // When the transient and initial units differ, the entered value is converted to the initial
    // unit before the range test. A unit code outside the table is left unconverted.
    el.nTransientUnit = c.transientUnit;
    el.nInitUnit = c.initUnit;
    EXPECT_EQ(el.CalcParamErrorFlags(mc.ctx, c.value), c.expected) << c.what;
}

const Variant E;  // an open bound
// L and D are short names for the Lng and Dbl factories, which keeps the table rows short.
const auto L = Variant::Lng;
const auto D = Variant::Dbl;

// Flag words in this table: 0x2000 for Null, non-numeric text or an integer type given a fraction.
// 0x4000 for a number past its type's limits or outside every range, NaN and the infinities
// included. 0x5000 for a text or octet string longer than its length, where a length of -1 is
// open. 0x6000 for a character outside every range or not codable. 0 otherwise. Type 0 (the record
// header) and type 10 are not tested as numbers.
INSTANTIATE_TEST_SUITE_P(
    DataElement, ErrorFlags,
    ::testing::Values(
        ErrorCase{"record header", 0, 0, {}, 0, 0, Variant::Null(), 0},
        ErrorCase{"Null", 3, 2, {}, 0, 0, Variant::Null(), 0x2000},
        // The first rule that applies decides.
        ErrorCase{"Null string before its length", 14, 8, {}, 0, 0, Variant::Null(), 0x2000},
        ErrorCase{"Null octet string", 1, 4, {}, 0, 0, Variant::Null(), 0x2000},
        ErrorCase{"length before characters", 14, 3, {{L(65), L(90)}}, 0, 0, Variant("abcd"), 0x5000},
        ErrorCase{"not a number before the ranges", 3, 2, {{L(0), L(100)}}, 0, 0, Variant("x"), 0x2000},
        ErrorCase{"string at its length", 14, 8, {}, 0, 0, Variant("ABCDEFGH"), 0},
        ErrorCase{"string too long", 14, 8, {}, 0, 0, Variant("ABCDEFGHI"), 0x5000},
        ErrorCase{"length counts characters", 14, 3, {}, 0, 0, Variant("ÄÖÜ"), 0},
        ErrorCase{"open length", 14, -1, {}, 0, 0, Variant(std::string(300, 'x')), 0},
        ErrorCase{"character outside the range", 14, 8, {{L(65), L(90)}}, 0, 0, Variant("ABcD"), 0x6000},
        ErrorCase{"characters inside", 14, 8, {{L(65), L(90)}}, 0, 0, Variant("ABCD"), 0},
        ErrorCase{"second range admits", 14, 8, {{L(65), L(90)}, {L(97), L(122)}}, 0, 0, Variant("ABcd"), 0},
        ErrorCase{"in neither range", 14, 8, {{L(65), L(90)}, {L(97), L(122)}}, 0, 0, Variant("Ab1"), 0x6000},
        ErrorCase{"open lower bound", 14, 8, {{E, L(90)}}, 0, 0, Variant("!"), 0},
        ErrorCase{"ANSI code of a Latin-1 letter", 14, 8, {{L(32), L(126)}}, 0, 0, Variant("Ä"), 0x6000},
        ErrorCase{"ANSI code inside", 14, 8, {{L(32), L(255)}}, 0, 0, Variant("Ä"), 0},
        // The device codes a text in ISO 8859-1: a character beyond it is
        // refused, whatever the ranges (the ANSI code of "€" is 128).
        ErrorCase{"character beyond ISO 8859-1", 14, 8, {}, 0, 0, Variant("a \xE2\x82\xAC"), 0x6000},
        ErrorCase{"beyond ISO 8859-1, its ANSI code inside", 14, 8, {{L(32), L(255)}}, 0, 0, Variant("\xE2\x82\xAC"), 0x6000},
        ErrorCase{"a byte that is no UTF-8, the ANSI euro", 14, 8, {}, 0, 0, Variant("a\x80"), 0x6000},
        ErrorCase{"C1 controls and the last ISO 8859-1 letter", 14, 8, {}, 0, 0, Variant("\xC2\x80\xC2\x9F\xC3\xBF"), 0},
        ErrorCase{"length before coding", 14, 2, {}, 0, 0, Variant("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"), 0x5000},
        ErrorCase{"octet string", 1, 4, {}, 0, 0, Variant("zz"), 0},
        ErrorCase{"octet string at its length", 1, 2, {}, 0, 0, Variant::ByteArray({1, 2}), 0},
        ErrorCase{"octet string too long", 1, 2, {}, 0, 0, Variant::ByteArray({1, 2, 3}), 0x5000},
        ErrorCase{"octet string of open length", 1, -1, {}, 0, 0, Variant::ByteArray({1, 2, 3}), 0},
        ErrorCase{"text with a letter", 3, 2, {}, 0, 0, Variant("12a"), 0x2000},
        ErrorCase{"unsigned 8 at limit", 2, 1, {}, 0, 0, L(255), 0},
        ErrorCase{"unsigned 8 past limit", 2, 1, {}, 0, 0, L(256), 0x4000},
        ErrorCase{"unsigned 16 at limit", 3, 2, {}, 0, 0, L(65535), 0},
        ErrorCase{"unsigned 16 past limit", 3, 2, {}, 0, 0, L(70000), 0x4000},
        ErrorCase{"unsigned 16 negative", 3, 2, {}, 0, 0, L(-1), 0x4000},
        ErrorCase{"unsigned 24 past limit", 4, 3, {}, 0, 0, L(16777216), 0x4000},
        ErrorCase{"integer 16 at limit", 5, 2, {}, 0, 0, L(-32768), 0},
        ErrorCase{"integer 16 past limit", 5, 2, {}, 0, 0, L(-32769), 0x4000},
        ErrorCase{"integer 24 past limit", 6, 3, {}, 0, 0, L(8388608), 0x4000},
        ErrorCase{"integer 32 at limit", 7, 4, {}, 0, 0, L(2147483647), 0},
        ErrorCase{"integer 32 past limit", 7, 4, {}, 0, 0, D(2147483648.0), 0x4000},
        ErrorCase{"unsigned 32 at limit", 16, 4, {}, 0, 0, D(4294967295.0), 0},
        ErrorCase{"unsigned 32 past limit", 16, 4, {}, 0, 0, D(4294967296.0), 0x4000},
        ErrorCase{"float past limit", 8, 4, {}, 0, 0, D(1e39), 0x4000},
        // Every value a Single or a Double holds is within its type.
        ErrorCase{"largest Single", 8, 4, {}, 0, 0, Variant::Sng(std::numeric_limits<float>::max()), 0},
        ErrorCase{"lowest Single", 8, 4, {}, 0, 0, Variant::Sng(std::numeric_limits<float>::lowest()), 0},
        ErrorCase{"the Single that 3.402823E+38 goes out as", 8, 4, {}, 0, 0, Variant::Sng(3.402823E+38f), 0},
        ErrorCase{"a Double past the largest Single", 8, 4, {}, 0, 0, D(3.4028236E+38), 0x4000},
        ErrorCase{"largest Double", 9, 8, {}, 0, 0, D(std::numeric_limits<double>::max()), 0},
        ErrorCase{"lowest Double", 9, 8, {}, 0, 0, D(std::numeric_limits<double>::lowest()), 0},
        // A NaN and the infinities lie outside every range and every type's limits.
        ErrorCase{"float NaN", 8, 4, {{L(0), L(1)}}, 0, 0, D(std::nan("")), 0x4000},
        ErrorCase{"Single NaN without a range", 8, 4, {}, 0, 0, Variant::Sng(std::nanf("")), 0x4000},
        ErrorCase{"Single infinity", 8, 4, {}, 0, 0, Variant::Sng(std::numeric_limits<float>::infinity()), 0x4000},
        ErrorCase{"Double minus infinity", 8, 4, {}, 0, 0, D(-std::numeric_limits<double>::infinity()), 0x4000},
        // An integer type holds no fraction, whatever its range.
        ErrorCase{"unsigned 8 with a fraction", 2, 1, {}, 0, 0, D(127.5), 0x2000},
        ErrorCase{"unsigned 16 with a fraction in its range", 3, 2, {{L(0), L(100)}}, 0, 0, D(7.5), 0x2000},
        ErrorCase{"integer 32 with a fraction", 7, 4, {}, 0, 0, D(-0.25), 0x2000},
        ErrorCase{"unsigned 32 with a fraction", 16, 4, {}, 0, 0, D(2147483647.5), 0x2000},
        ErrorCase{"a fraction as text", 5, 2, {}, 0, 0, Variant("1.5"), 0x2000},
        ErrorCase{"a float's fraction", 8, 4, {{L(0), L(100)}}, 0, 0, D(7.5), 0},
        // No value (what a float the device answered as "no value" holds) is not checked.
        ErrorCase{"no value outside the range", 8, 4, {{L(1), L(10)}}, 0, 0, Variant(), 0},
        ErrorCase{"no value of an integer", 3, 2, {{L(1), L(10)}}, 0, 0, Variant(), 0},
        ErrorCase{"numeric text inside", 3, 2, {{L(0), L(100)}}, 0, 0, Variant("50"), 0},
        ErrorCase{"between two ranges", 3, 2, {{L(0), L(10)}, {L(20), L(30)}}, 0, 0, L(15), 0x4000},
        ErrorCase{"in the second range", 3, 2, {{L(0), L(10)}, {L(20), L(30)}}, 0, 0, L(25), 0},
        // Range 0..100 K; the value is entered in °C.
        ErrorCase{"range in the initial unit, inside", 8, 4, {{L(0), L(100)}}, 1001, 1000, D(-200), 0},
        ErrorCase{"range in the initial unit, outside", 8, 4, {{L(0), L(100)}}, 1001, 1000, D(50), 0x4000},
        ErrorCase{"text converted too", 8, 4, {{L(0), L(100)}}, 1001, 1000, Variant("-200"), 0},
        ErrorCase{"unknown unit is not converted", 8, 4, {{L(0), L(100)}}, 1998, 1000, D(50), 0},
        // The range admits 73.15 K, the type's limits still apply to the entry.
        ErrorCase{"limits on the entered value", 3, 2, {{L(0), L(100000)}}, 1001, 1000, L(-200), 0x4000},
        ErrorCase{"Boolean is not tested as a number", 10, 1, {}, 0, 0, Variant("yes"), 0}));

// A field of a byte's bits holds what its bits do: a value past them (as a
// stored data set may hold one) is flagged, as a download would lose it.
TEST(DataElementBitField, AValuePastItsBitsIsFlagged) {
    ModelContext mc;
    clsDataElement el;
    // Type 2 with length 1 is the Unsigned8 of the table, so without a narrower mask 255 would
    // pass.
    el.ValueType = 2;
    el.ValueTypeLength = 1;
    // The limit comes from how many bits the mask has set, not where they sit. 0x03 and 0x0C each
    // have two bits, so 3 passes and 4 is flagged. 0xC0 also takes 3, while the single bit of 0x80
    // flags 2.
    const struct {
        uint8_t mask;
        int value;
        int32_t expected;
    } cases[] = {{0x03, 3, 0}, {0x03, 4, 0x4000}, {0x0C, 3, 0}, {0x0C, 4, 0x4000}, {0xC0, 3, 0},
                 {0x80, 2, 0x4000}, {0xFF, 255, 0}};
    for (const auto& c : cases) {
        el.AccessMask = c.mask;
        EXPECT_EQ(el.CalcParamErrorFlags(mc.ctx, Variant::Byte(static_cast<uint8_t>(c.value))), c.expected)
            << int(c.mask) << " " << c.value;
    }
}

// A packed text holds fewer characters than a visible one: the check asks
// the element's own coding.
TEST(ErrorFlagsOfAText, FollowTheElementsCoding) {
    // The same eight-character element gives different results depending on bPackedCoding. Text
    // that passes unpacked is flagged 0x6000 packed, and so is the brace. Lower-case "tag_1" still
    // passes packed.
    ModelContext mc;
    clsDataElement el;
    el.ValueType = 14;
    el.ValueTypeLength = 8;
    const struct {
        bool packed;
        const char* text;
        int32_t expected;
    } cases[] = {{false, "TAG_\xC3\x84", 0}, {true, "TAG_\xC3\x84", 0x6000}, {true, "tag_1", 0}, {true, "TAG{", 0x6000}};
    for (const auto& c : cases) {
        // The coding is switched on one element between cases, so each call reads the current
        // flag.
        el.bPackedCoding = c.packed;
        EXPECT_EQ(el.CalcParamErrorFlags(mc.ctx, Variant(c.text)), c.expected) << c.text << (c.packed ? " packed" : "");
    }
}

// ---- CalcParamStatusFlags ----

struct StatusCase {
    // One row of the status-flag table: the initial, persistent and device values, the four unit
    // codes in the same order plus the transient one, the value to compare, and the expected word.
    const char* what;
    Variant initial, persistent, device;
    int16_t transientUnit, initUnit, persistentUnit, deviceUnit;
    Variant value;
    int32_t expected;
};

class StatusFlagsAgainstReference : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusFlagsAgainstReference, Table) {
    const StatusCase& c = GetParam();
    clsDataElement el;
    // Every row uses type 8, so the equality rules below are those of a float element.
    el.ValueType = 8;
    el.InitialValue = c.initial;
    el.PersistentValue = c.persistent;
    el.DeviceValue = c.device;
    el.nTransientUnit = c.transientUnit;
    el.nInitUnit = c.initUnit;
    el.nPersistentUnit = c.persistentUnit;
    el.nDeviceUnit = c.deviceUnit;
    ModelContext mc;
    // The result is 4 when the value differs from its reference and 0 when it matches.
    EXPECT_EQ(el.CalcParamStatusFlags(mc.ctx, c.value), c.expected) << c.what;
}

// The reference is the persistent value if there is one, else the device value, else the initial
// value. Against the initial value, any differing unit code counts as a difference, even codes 5
// and 6. Against a stored value, the unit is compared only when the stored code is in the unit
// table; 0 and 950 are skipped. A device value in another unit of the same quantity is converted
// first, so 3600 under code 1324 equals 1.0 under code 1322. A unit of another quantity is always
// different. A Single 0.1 equals a Double 0.1.
INSTANTIATE_TEST_SUITE_P(
    DataElement, StatusFlagsAgainstReference,
    ::testing::Values(
        StatusCase{"initial, same", L(5), E, E, 0, 0, 0, 0, L(5), 0},
        StatusCase{"initial, other", L(5), E, E, 0, 0, 0, 0, L(6), 4},
        StatusCase{"initial, other unit", L(5), E, E, 1001, 1000, 0, 0, L(5), 4},
        StatusCase{"initial, any unit code counts", L(5), E, E, 5, 6, 0, 0, L(5), 4},
        StatusCase{"persistent, same unit", L(5), L(7), E, 1001, 1000, 1001, 0, L(7), 0},
        StatusCase{"persistent, other unit", L(5), L(7), E, 1000, 1000, 1001, 0, L(7), 4},
        StatusCase{"persistent, unit outside the table", L(5), L(7), E, 1000, 1000, 0, 0, L(7), 0},
        StatusCase{"persistent wins over device", L(5), L(7), L(9), 0, 0, 0, 0, L(9), 4},
        StatusCase{"single equals double that shows alike", E, Variant::Sng(0.1f), E, 0, 0, 0, 0, D(0.1), 0},
        StatusCase{"device, same", L(5), E, L(9), 1001, 1000, 0, 1001, L(9), 0},
        StatusCase{"device, other unit", L(5), E, L(9), 1002, 1000, 0, 1001, L(9), 4},
        StatusCase{"device, unit outside the table", L(5), E, L(9), 1002, 1000, 0, 950, L(9), 0},
        StatusCase{"device, other value", L(5), E, L(9), 0, 0, 0, 0, L(5), 4},
        StatusCase{"device +Inf, now -Inf", E, E, Variant::Sng(HUGE_VALF), 0, 0, 0, 0, Variant::Sng(-HUGE_VALF), 4},
        StatusCase{"device +Inf, still +Inf", E, E, Variant::Sng(HUGE_VALF), 0, 0, 0, 0, Variant::Sng(HUGE_VALF), 0},
        // The device holds the value in another unit of its quantity: the
        // same when it holds what a download would write there.
        StatusCase{"device in kg/h, the same flow", L(5), E, Variant::Sng(3600.0f), 1322, 1322, 0, 1324,
                   Variant::Sng(1.0f), 0},
        StatusCase{"device in kg/h, another flow", L(5), E, Variant::Sng(3600.0f), 1322, 1322, 0, 1324,
                   Variant::Sng(2.0f), 4},
        StatusCase{"device in a unit of another quantity", L(5), E, Variant::Sng(1.0f), 1322, 1322, 0, 1349,
                   Variant::Sng(1.0f), 4},
        // No value is no value in every unit.
        StatusCase{"no value, initially none, in another unit", E, E, E, 1322, 1342, 0, 0, E, 0}));

// With DeviceNoValue set and nothing persistent, "no value" becomes the reference. So an empty
// value matches, and 100 differs even though the initial value is 100. Clearing the flag returns
// to the initial value as the reference.
TEST(DataElement, TheDevicesNoValueIsTheReferenceOfAnElementWithoutAStoredValue) {
    ModelContext mc;
    clsDataElement el;
    el.ValueType = 8;
    el.InitialValue = Variant::Dbl(100.0);
    el.DeviceNoValue = true;
    EXPECT_EQ(el.CalcParamStatusFlags(mc.ctx, Variant()), 0);
    EXPECT_EQ(el.CalcParamStatusFlags(mc.ctx, Variant::Sng(100.0f)), 4);
    el.DeviceNoValue = false;  // nothing known of the device: the initial value is the reference
    EXPECT_EQ(el.CalcParamStatusFlags(mc.ctx, Variant()), 4);
}

// A default element is a record header (type 0) and returns 0 even without a context.
TEST(DataElement, RecordHeaderNeverDiffers) {
    clsDataElement el;
    EXPECT_EQ(el.CalcParamStatusFlags(nullptr, L(1)), 0);
}

// ---- Value lists ----

TEST(DataElementValueList, ValueModeFindsTheFirstEntryWithTheKey) {
    // Entries are split on "|" and keyed by the text before the first colon. The rest is kept
    // whole, so key 2 gives "a:b". The first entry with a key wins, so 1 gives "On", not "Second".
    // Entries without a colon are skipped. The entry keyed "x" answers index -1. An absent key
    // gives an empty string.
    clsDataElement el;
    el.ValueList = "0:Off|1:On|11:Eleven|no colon|x:Not a key|2:a:b|1:Second";
    EXPECT_EQ(el.GetStrValueFromIdxList(1), "On");
    EXPECT_EQ(el.GetStrValueFromIdxList(11), "Eleven");
    EXPECT_EQ(el.GetStrValueFromIdxList(2), "a:b");
    EXPECT_EQ(el.GetStrValueFromIdxList(-1), "Not a key");
    EXPECT_EQ(el.GetStrValueFromIdxList(5), "");
}

// In bit mode, each entry whose key names one of bits 0 to 31 is listed in list order, marked [x]
// when set. Key 32 is left out. 0x80000001 sets bits 0 and 31, giving Low and Sign.
TEST(DataElementValueList, BitModeListsEveryBitEntryInListOrder) {
    clsDataElement el;
    el.bBitEncoding = true;
    el.ValueList = "0:Low|1:High|32:Too high|31:Sign";
    EXPECT_EQ(el.GetStrValueFromIdxList(static_cast<int32_t>(0x80000001)), "[x] Low, [ ] High, [x] Sign");
    EXPECT_EQ(el.GetStrValueFromIdxList(2), "[ ] Low, [x] High, [ ] Sign");
}

// Command errors are looked up by key on CmdErrList even while bBitEncoding is set, and a missing
// key gives "".
TEST(DataElementValueList, CommandErrorsUseValueModeOnTheirOwnList) {
    clsDataElement el;
    el.bBitEncoding = true;
    el.ValueList = "0:Value";
    el.CmdErrList = "182:Access denied|194:Busy";
    EXPECT_EQ(el.GetStrCommandErrorFromIndex(182), "Access denied");
    EXPECT_EQ(el.GetStrCommandErrorFromIndex(0), "");
}

// One replacement case: the list before, the key, the new text, and the list expected after.
struct ReplaceCase {
    const char* list;
    int32_t index;
    const char* text;
    const char* expected;
};

// A key matches only as a whole key at an entry's start: 11 and 21 are not 1, and "x1" inside a
// text is not a key. Every entry with the key is replaced, as in the last case. A missing key
// leaves the list unchanged, and negative keys match as written.
TEST(DataElementValueList, SetStrValueReplacesOnlyTheEntryWithThatKey) {
    const ReplaceCase cases[] = {
        {"0:A|1:B|11:C", 1, "X", "0:A|1:X|11:C"},
        {"0:A|11:C|1:B", 1, "X", "0:A|11:C|1:X"},  // entry 11 is not entry 1
        {"0:A|21:C", 1, "X", "0:A|21:C"},          // nor is 21
        {"0:A|2:x1:B", 1, "X", "0:A|2:x1:B"},      // a key inside a text is no key
        {"0:A", 5, "X", "0:A"},
        {"-1:Minus|1:One", -1, "Neg", "-1:Neg|1:One"},
        {"1:B|2:C|1:B", 1, "Y", "1:Y|2:C|1:Y"},
    };
    for (const auto& c : cases) {
        clsDataElement el;
        el.ValueList = c.list;
        el.SetStrValueFromIdxList(c.index, c.text);
        EXPECT_EQ(el.ValueList, c.expected) << c.list << " / " << c.index;
    }
}

// The key "none" is replaced by the element's bit width, eight times its length: 2 bytes give 16,
// 1 gives 8, 4 gives 32. This happens for the integer and octet types shown, while the float (type
// 8) keeps it. An empty list stays empty.
TEST(DataElementValueList, NoneKeyBecomesTheBitWidth) {
    struct Case {
        int32_t type, length;
        const char* list;
        const char* expected;
    } cases[] = {
        {1, 2, "none:All|0:Off", "16:All|0:Off"},
        {2, 1, "none:All|1:none", "8:All|1:8"},
        {5, 2, "none:All", "16:All"},
        {7, 4, "none:All", "32:All"},
        {8, 4, "none:All", "none:All"},
        {2, 1, "0:none", "0:none"},
        {2, 1, "", ""},
    };
    for (const auto& c : cases) {
        clsDataElement el;
        el.ValueType = c.type;
        el.ValueTypeLength = c.length;
        el.ValueList = c.list;
        el.ReplaceValueListEntries();
        EXPECT_EQ(el.ValueList, c.expected) << c.type << " " << c.list;
    }
}

// ValueLists holds groups written "n:{...}", and the brace content of the matching number is
// returned. An unknown number, or no groups, gives "". A group number that is not a number raises
// error 13.
TEST(DataElementValueList, GetValueListsSelectsByNumber) {
    clsDataElement el;
    EXPECT_EQ(el.GetValueLists(1), "");
    el.ValueLists = "1:{0:a|1:b}2:{0:c|1:d}";
    EXPECT_EQ(el.GetValueLists(1), "0:a|1:b");
    EXPECT_EQ(el.GetValueLists(2), "0:c|1:d");
    EXPECT_EQ(el.GetValueLists(3), "");
    el.ValueLists = "x:{0:a}";
    EXPECT_EQ(ErrorOf([&] { el.GetValueLists(1); }), 13);
}

// ---- GetTypedValue ----

struct TypedCase {
    int32_t type;
    Variant input;
    Variant expected;
};

TEST(DataElementTypedValue, Table) {
    // GetTypedValue converts the input to the Variant type of ValueType, or returns Null when it
    // cannot. Empty input stays Empty, type 0 gives Empty, and unknown type 17 gives Null. Number
    // text must be numeric as a whole after trimming, so "12kg", "1.2.3" and "1.0E" are refused. A
    // Single text within half a step past the largest Single rounds to it, and "3.4028236E+38" is
    // refused. Octet strings come from hex text only.
    const TypedCase cases[] = {
        {3, Variant(), Variant()},
        {0, Variant("5"), Variant()},
        {1, Variant::ByteArray({1, 2}), Variant::ByteArray({1, 2})},
        {1, Variant("0aFF"), Variant::ByteArray({0x0A, 0xFF})},
        {1, Variant("zz"), Variant::Null()},
        {1, L(5), Variant::Null()},
        {2, Variant("200"), Variant::Byte(200)},
        {2, L(256), Variant::Null()},
        {3, Variant("70000"), L(70000)},
        {3, Variant("abc"), Variant::Null()},
        {3, Variant::Null(), Variant::Null()},
        {5, Variant("12"), Variant::Int(12)},
        {5, L(40000), Variant::Null()},
        {8, Variant("12.5"), Variant::Sng(12.5f)},
        {8, Variant(" -1.5E+3 "), Variant::Sng(-1500.f)},
        {8, Variant(".5"), Variant::Sng(0.5f)},
        {8, Variant("5."), Variant::Sng(5.f)},
        {8, Variant("12"), Variant::Sng(12.f)},
        {8, Variant("abc.d"), Variant::Null()},
        {8, Variant("1.2.3"), Variant::Null()},
        {8, Variant("12.5kg"), Variant::Null()},
        {8, Variant("12kg"), Variant::Null()},
        {8, Variant("."), Variant::Null()},
        {8, Variant("1.0E"), Variant::Null()},
        {8, Variant("1.0e40"), Variant::Null()},
        {8, D(2.5), Variant::Sng(2.5f)},
        {9, Variant("1.25"), D(1.25)},
        {9, Variant("+.5D-1"), D(0.05)},
        {9, Variant("1.2.3"), Variant::Null()},
        {10, Variant("True"), Variant::Bool(true)},
        {10, L(0), Variant::Bool(false)},
        {10, Variant("x"), Variant::Null()},
        {11, Variant("2003-01-21"), Variant::Date(platform::com::DateSerial(2003, 1, 21))},
        {14, L(5), Variant("5")},
        {15, L(5), Variant::Dec(5)},
        {8, Variant("3.402823E+38"), Variant::Sng(3.402823E+38f)},
        // The largest Single in eight digits lies past it by less than half a step.
        {8, Variant("3.4028235E+38"), Variant::Sng(std::numeric_limits<float>::max())},
        {8, Variant("-3.4028235E+38"), Variant::Sng(std::numeric_limits<float>::lowest())},
        {8, Variant("3.4028236E+38"), Variant::Null()},
        {8, Variant::Sng(std::numeric_limits<float>::max()), Variant::Sng(std::numeric_limits<float>::max())},
        {16, Variant("4294967295"), D(4294967295.0)},
        // Whole numbers, rounded as the other integer types round them: halves to even.
        {16, Variant("2147483647.5"), D(2147483648.0)},
        {16, Variant("2.5"), D(2.0)},
        {16, D(3.5), D(4.0)},
        {16, Variant("7.4"), D(7.0)},
        {16, Variant("-0.4"), D(0.0)},
        {16, Variant("4294967295.5"), D(4294967296.0)},
        {7, Variant("127.5"), L(128)},
        {17, L(1), Variant::Null()},
    };
    // Each case uses a fresh element, so no earlier value or type can affect the conversion.
    for (const auto& c : cases) {
        clsDataElement el;
        el.ValueType = c.type;
        const Variant got = el.GetTypedValue(c.input);
        EXPECT_TRUE(Identical(got, c.expected))
            << "type " << c.type << " input " << platform::com::TypeName(c.input) << " got "
            << platform::com::TypeName(got);
    }
}

// With ',' set as the separator, both "1.5" and "1,5" read as 1.5. "1.500,25" gives Null rather
// than being read with a thousands separator. The separator is set back to '.' before the checks,
// so later tests run with it.
TEST(DataElementTypedValue, PointTextIsReadTheSameWhateverTheDecimalSeparator) {
    clsDataElement el;
    el.ValueType = 9;
    platform::com::SetDecimalSeparator(',');
    const Variant withPoint = el.GetTypedValue(Variant("1.5"));
    const Variant withComma = el.GetTypedValue(Variant("1,5"));
    const Variant twoPoints = el.GetTypedValue(Variant("1.500,25"));
    platform::com::SetDecimalSeparator('.');
    EXPECT_TRUE(Identical(withPoint, D(1.5)));
    EXPECT_TRUE(Identical(withComma, D(1.5)));
    EXPECT_TRUE(twoPoints.IsNull());
}

// ---- Unit text ----

TEST(DataElementUnit, GetShowsTheTableTextOrTheCode) {
    // Unit 0 gives "" without needing a context. A code found in the table gives its text, and any
    // other code gives "#" followed by the code, up to 65535.
    ModelContext mc;
    clsDataElement el;
    EXPECT_EQ(el.UnitString(nullptr), "");  // unit 0 needs no table
    el.nTransientUnit = 1088;
    EXPECT_EQ(el.UnitString(mc.ctx), "kg");
    el.nTransientUnit = 1380;
    EXPECT_EQ(el.UnitString(mc.ctx), "#1380");
    el.nTransientUnit = 65535;
    EXPECT_EQ(el.UnitString(mc.ctx), "#65535");
}

TEST(DataElementUnit, LetIsTheInverseOfGet) {
    ModelContext mc;
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {{"#1380", 1380}, {"#32768", 32768}, {"#65535", 65535}, {"kg", 1088},
                 {" kg ", 1088},  {"", 0},           {"   ", 0},         {"no such unit", 0}};
    for (const auto& c : cases) {
        clsDataElement el;
        el.nTransientUnit = 1001;
        el.UnitString(mc.ctx, c.text);
        EXPECT_EQ(el.nTransientUnit, c.expected) << "'" << c.text << "'";
    }
    clsDataElement el;
    // Non-digits after "#" raise error 13, and a code past 65535 raises error 6.
    EXPECT_EQ(ErrorOf([&] { el.UnitString(mc.ctx, "#abc"); }), 13);
    EXPECT_EQ(ErrorOf([&] { el.UnitString(mc.ctx, "#65536"); }), 6);
    EXPECT_EQ(ErrorOf([&] { el.UnitString(mc.ctx, "#70000"); }), 6);
}

// A context created without a model raises error 91 even for a code the table knows.
TEST(DataElementUnit, NoModelIsAnError) {
    auto ctx = platform::rt::DTMContext::Create();
    clsDataElement el;
    el.nTransientUnit = 1088;
    EXPECT_EQ(ErrorOf([&] { el.UnitString(ctx); }), 91);
}

// ---- Parent record ----

TEST(DataElement, ParentParameterIsTheRecordHeader) {
    // The parent is the element named by the path up to the last "/" with the slash kept. So
    // "PHYS/MODE_BLK/Actual" finds "PHYS/MODE_BLK/".
    ModelContext mc;
    auto header = AddParam(mc.params(), "PHYS/MODE_BLK/", Variant(), 0, 0);
    auto field = AddParam(mc.params(), "PHYS/MODE_BLK/Actual", L(0), 2, -1);
    auto plain = AddParam(mc.params(), "TAG", Variant(""), 14, -1);
    auto rooted = AddParam(mc.params(), "/x", Variant(""), 14, -1);
    auto params = mc.ctx->Parameters();

    EXPECT_EQ(field->GetParentParameter(params), header);
    // A name without a parent path, or starting at the root, finds none, and a null collection
    // gives null.
    EXPECT_EQ(header->GetParentParameter(params), nullptr);  // "PHYS/" is no element
    EXPECT_EQ(plain->GetParentParameter(params), nullptr);
    EXPECT_EQ(rooted->GetParentParameter(params), nullptr);
    EXPECT_EQ(field->GetParentParameter(nullptr), nullptr);
}

// ---- InitNew ----

TEST(DataElement, InitNewStartsFromTheInitialValue) {
    // InitNew copies InitialValue into TransientValue and nInitUnit into nTransientUnit, and
    // empties the persistent and device values. It succeeds with null arguments.
    clsDataElement el;
    el.InitialValue = L(5);
    el.PersistentValue = L(6);
    el.DeviceValue = L(7);
    el.nInitUnit = 1088;
    el.nTransientUnit = 1089;
    EXPECT_TRUE(el.InitNew(nullptr, nullptr));
    EXPECT_TRUE(Identical(el.TransientValue, L(5)));
    EXPECT_TRUE(el.PersistentValue.IsEmpty());
    EXPECT_TRUE(el.DeviceValue.IsEmpty());
    EXPECT_EQ(el.nTransientUnit, 1088);
}

// ---- Transfer selection ----

struct TransferCase {
    // One selection case: mode bits, required and current user level, selector value, slot and
    // block, and the three expected answers.
    int32_t mode;
    int32_t requiredLevel;
    int32_t userLevel;
    Variant selector;
    int16_t slot;
    ProfibusBlockFlags block;
    bool upload, download, command;
};

TEST(DataElementTransfer, SelectionByModeUserLevelAndIdentNumber) {
    const Variant N = Variant::Null();
    // Mode 0x1 uploads and 0x3 also downloads. Download needs the user level, while upload does
    // not. Mode 0x4 makes a device command and excludes upload and download, even in 0x6. A
    // command also needs the level, and 0x90 selects nothing. With selector 0, the AI block in
    // slot 5 and the TOT block in slot 8 drop out. Slot 4, the physical block and the transducer
    // block stay. A Null selector keeps all of them.
    const TransferCase cases[] = {
        {0x1, 1, 1, L(1), 5, pbfFunctionAIBlock, true, false, false},
        {0x3, 1, 1, L(1), 5, pbfFunctionAIBlock, true, true, false},
        {0x3, 1, 1, L(0), 5, pbfFunctionAIBlock, false, false, false},
        {0x3, 1, 1, L(0), 8, pbfFunctionTOTBlock, false, false, false},
        {0x3, 1, 1, L(0), 4, pbfFunctionAIBlock, true, true, false},
        {0x3, 1, 1, L(0), 5, pbfPhysicalBlock, true, true, false},
        {0x3, 1, 1, L(0), 9, pbfTransducerBlock, true, true, false},
        {0x3, 1, 1, N, 5, pbfFunctionAIBlock, true, true, false},
        {0x3, 1, 1, E, 5, pbfFunctionAIBlock, false, false, false},  // Empty compares as 0
        {0x3, 2, 1, L(1), 0, pbfPhysicalBlock, true, false, false},
        {0x3, 1, 0, L(1), 0, pbfPhysicalBlock, true, false, false},
        {0x6, 1, 1, L(1), 0, pbfPhysicalBlock, false, false, true},
        {0x4, 1, 1, L(0), 5, pbfFunctionAIBlock, false, false, true},
        {0x4, 3, 2, L(1), 0, pbfPhysicalBlock, false, false, false},
        {0x90, 1, 5, L(1), 0, pbfPhysicalBlock, false, false, false},
    };
    for (const auto& c : cases) {
        ModelContext mc;
        // Every case creates the selector in a new context, so its value and the user level never
        // leak between rows.
        auto selector = AddParam(mc.params(), "PHYS/IDENT_NUMBER_SELECTOR", L(1), 2, -1);
        selector->TransientValue = c.selector;
        mc.ctx->UserInfo()->UserLevel(c.userLevel);
        clsDataElement el;
        el.ElementMode = c.mode;
        el.RequiredUserLevel = c.requiredLevel;
        el.Slot = c.slot;
        el.BlockType = c.block;
        const std::string row = "mode " + std::to_string(c.mode) + " slot " + std::to_string(c.slot) +
                                " block " + std::to_string(c.block) + " level " + std::to_string(c.userLevel);
        EXPECT_EQ(el.IsUploadParam(mc.ctx), c.upload) << row;
        EXPECT_EQ(el.IsDownloadParam(mc.ctx), c.download) << row;
        EXPECT_EQ(el.IsDeviceCommand(mc.ctx), c.command) << row;
    }
}

// ControlType returns what was last set through it.
TEST(DataElement, ControlTypeKeepsItsValue) {
    clsDataElement el;
    el.ControlType(3);
    EXPECT_EQ(el.ControlType(), 3);
}

}  // namespace
}  // namespace dtm
