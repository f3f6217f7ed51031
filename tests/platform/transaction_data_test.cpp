/*
 * Checks a byte buffer with a read/write cursor that encodes fixed-width integers, floats,
 * eight-octet dates, raw octet strings and two string codings. Most tests write through a fresh
 * TransactionData, compare Raw() with the exact expected bytes, then set Position back and read
 * the value again, so each writer is checked against its reader and against where it leaves the
 * cursor. Buffers with given contents come from FromBytes, which loads them through the Bytes
 * setter. Failures are checked through ErrorOf, which yields the raised error number: 9 for reads
 * past the end, 6 for values or lengths out of range, 5 for bad arguments and 13 for wrong types
 * or malformed fields.
 */
#include "platform/rt/TransactionData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "platform/com/Error.h"

namespace {

using platform::Variant;
using platform::com::ComError;
using platform::rt::TransactionData;
using Bytes = std::vector<uint8_t>;

// Loading through the Bytes setter also rewinds the cursor to 0, as
// BytesLetCopiesAnyByteArrayAndRewinds shows, so the returned buffer reads from its first byte.
TransactionData FromBytes(const Bytes& bytes) {
    TransactionData td;
    td.Bytes(Variant::ByteArray(bytes));
    return td;
}

// ---- integer and float codings: exact bytes in both byte orders, and back ----

struct NumberCase {
    // name becomes the generated test's suffix through the name lambda of
    // INSTANTIATE_TEST_SUITE_P; write and read wrap one coding so a single test body covers every
    // width, sign and byte order.
    const char* name;
    std::function<void(TransactionData&)> write;
    std::function<double(TransactionData&)> read;
    // A double holds every reader's result exactly (16, 24 and 32 bit integers and singles all
    // fit), which lets EXPECT_EQ compare without tolerance.
    double value;
    Bytes bytes;
};

class TransactionDataNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(TransactionDataNumber, WritesTheBytesAndReadsTheValueBack) {
    const NumberCase& c = GetParam();
    TransactionData td;
    c.write(td);
    // The write must produce exactly these bytes and leave the cursor just past them, on a buffer
    // that started empty.
    EXPECT_EQ(td.Raw(), c.bytes);
    EXPECT_EQ(td.Position(), static_cast<int32_t>(c.bytes.size()));

    td.Position(0);
    EXPECT_EQ(c.read(td), c.value);
    EXPECT_EQ(td.Position(), static_cast<int32_t>(c.bytes.size()));

    // One byte short: the reader refuses (9) instead of reading zeros.
    Bytes shorter(c.bytes.begin(), c.bytes.end() - 1);
    TransactionData shortTd = FromBytes(shorter);
    EXPECT_EQ(ErrorOf([&] { c.read(shortTd); }), 9);
    // The failed read does not move the cursor.
    EXPECT_EQ(shortTd.Position(), 0);
}

// The false/true flag selects big- or little-endian order: 0x1234 big-endian is 12 34, 0xFFFE
// little-endian is FE FF. The Integer24 and Float writers take no flag and come out big-endian.
// WriteUnsigned32 rounds its double half to even before encoding, so 2.5 is stored as 2.
const NumberCase kNumberCases[] = {
    {"U16BigEndian", [](TransactionData& t) { t.WriteUnsigned16(0x1234, false); },
     [](TransactionData& t) { return double(t.ReadUnsigned16(false)); }, 0x1234, {0x12, 0x34}},
    {"U16LittleEndian", [](TransactionData& t) { t.WriteUnsigned16(0xFFFE, true); },
     [](TransactionData& t) { return double(t.ReadUnsigned16(true)); }, 0xFFFE, {0xFE, 0xFF}},
    {"U24BigEndian", [](TransactionData& t) { t.WriteUnsigned24(0xABCDEF, false); },
     [](TransactionData& t) { return double(t.ReadUnsigned24(false)); }, 0xABCDEF, {0xAB, 0xCD, 0xEF}},
    {"U24LittleEndian", [](TransactionData& t) { t.WriteUnsigned24(0x010203, true); },
     [](TransactionData& t) { return double(t.ReadUnsigned24(true)); }, 0x010203, {0x03, 0x02, 0x01}},
    {"U32Max", [](TransactionData& t) { t.WriteUnsigned32(4294967295.0, false); },
     [](TransactionData& t) { return t.ReadUnsigned32(false); }, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"U32LittleEndian", [](TransactionData& t) { t.WriteUnsigned32(0x80000001, true); },
     [](TransactionData& t) { return t.ReadUnsigned32(true); }, double(0x80000001u), {0x01, 0x00, 0x00, 0x80}},
    {"U32RoundsHalfToEven", [](TransactionData& t) { t.WriteUnsigned32(2.5, false); },
     [](TransactionData& t) { return t.ReadUnsigned32(false); }, 2.0, {0, 0, 0, 2}},
    {"I16Negative", [](TransactionData& t) { t.WriteInteger16(-2, false); },
     [](TransactionData& t) { return double(t.ReadInteger16(false)); }, -2, {0xFF, 0xFE}},
    {"I16LittleEndian", [](TransactionData& t) { t.WriteInteger16(-32768, true); },
     [](TransactionData& t) { return double(t.ReadInteger16(true)); }, -32768, {0x00, 0x80}},
    {"I24Negative", [](TransactionData& t) { t.WriteInteger24(-8388608); },
     [](TransactionData& t) { return double(t.ReadInteger24()); }, -8388608, {0x80, 0x00, 0x00}},
    {"I24Positive", [](TransactionData& t) { t.WriteInteger24(0x7FFFFF); },
     [](TransactionData& t) { return double(t.ReadInteger24()); }, 0x7FFFFF, {0x7F, 0xFF, 0xFF}},
    {"I32Min", [](TransactionData& t) { t.WriteInteger32(INT32_MIN, false); },
     [](TransactionData& t) { return double(t.ReadInteger32(false)); }, double(INT32_MIN), {0x80, 0, 0, 0}},
    {"I32LittleEndian", [](TransactionData& t) { t.WriteInteger32(-2, true); },
     [](TransactionData& t) { return double(t.ReadInteger32(true)); }, -2, {0xFE, 0xFF, 0xFF, 0xFF}},
    {"FloatBigEndian", [](TransactionData& t) { t.WriteFloat(12.5f); },
     [](TransactionData& t) { return double(t.ReadFloat()); }, 12.5, {0x41, 0x48, 0x00, 0x00}},
    {"FloatNegative", [](TransactionData& t) { t.WriteFloat(-1.0f); },
     [](TransactionData& t) { return double(t.ReadFloat()); }, -1.0, {0xBF, 0x80, 0x00, 0x00}},
};

INSTANTIATE_TEST_SUITE_P(Codings, TransactionDataNumber, testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransactionData, WritersRefuseValuesOutsideTheirRange) {
    // Each writer gets a value one step past its range: 65536 and -1 for 16 bits, 0x1000000 for
    // 24, -8388609 for signed 24, 256 for a byte. WriteUnsigned32 refuses -0.6, which rounds to
    // -1, and NaN. The last case writes a valid Boolean first and then fails writing at position
    // 70000, which these tests treat as past the largest length a write may reach.
    const std::function<void(TransactionData&)> cases[] = {
        [](TransactionData& t) { t.WriteUnsigned16(65536, false); },
        [](TransactionData& t) { t.WriteUnsigned16(-1, false); },
        [](TransactionData& t) { t.WriteUnsigned24(0x1000000, false); },
        [](TransactionData& t) { t.WriteUnsigned32(4294967295.5 + 1, false); },
        [](TransactionData& t) { t.WriteUnsigned32(-0.6, false); },
        [](TransactionData& t) { t.WriteUnsigned32(std::nan(""), false); },
        [](TransactionData& t) { t.WriteInteger16(32768, false); },
        [](TransactionData& t) { t.WriteInteger24(-8388609); },
        [](TransactionData& t) { t.WriteByte(Variant::Lng(256)); },
        [](TransactionData& t) { t.WriteByte(Variant::Bool(true)); t.Position(70000); t.WriteByte(1); },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        TransactionData td;
        // Each case gets a fresh buffer so bytes or a moved cursor left by one case cannot affect
        // the next; the index in the message names the failing case.
        EXPECT_EQ(ErrorOf([&] { cases[i](td); }), 6) << "case " << i;
    }
}

TEST(TransactionData, FloatNoValuePatternsAndNaNsReadAsNaN) {
    // Both all-ones patterns, sign bit clear and set, are NaN encodings in IEEE 754 single
    // precision.
    for (const Bytes& bytes : {Bytes{0x7F, 0xFF, 0xFF, 0xFF}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}}) {
        TransactionData td = FromBytes(bytes);
        EXPECT_TRUE(std::isnan(td.ReadFloat()));
    }
    TransactionData td;
    // Infinity is not refused: it is written as the IEEE 754 single pattern 7F 80 00 00.
    td.WriteFloat(std::numeric_limits<float>::infinity());
    EXPECT_EQ(td.Raw(), (Bytes{0x7F, 0x80, 0x00, 0x00}));
}

// ---- buffer behaviour ----

TEST(TransactionData, WritersZeroFillGapsOverwriteAndNeverShrink) {
    // Positioning past the end and writing fills the gap with zeros (four of them before 0x11);
    // writing inside the buffer overwrites in place, so the later 0x11 and the length 5 stay as
    // they were.
    TransactionData td;
    td.Position(4);
    td.WriteByte(0x11);
    EXPECT_EQ(td.Raw(), (Bytes{0, 0, 0, 0, 0x11}));
    td.Position(1);
    td.WriteUnsigned16(0xAABB, false);
    EXPECT_EQ(td.Raw(), (Bytes{0, 0xAA, 0xBB, 0, 0x11}));
    EXPECT_EQ(td.Position(), 3);
    EXPECT_EQ(td.Length(), 5);
}

TEST(TransactionData, BytesLetCopiesAnyByteArrayAndRewinds) {
    TransactionData td;
    td.WriteUnsigned16(1, false);
    // An array with lower bound 1 is copied from its first element; the earlier two bytes are
    // replaced, not kept, and the cursor goes back to 0.
    td.Bytes(Variant::ByteArray({7, 8, 9}, 1));  // lower bound 1
    EXPECT_EQ(td.Position(), 0);
    EXPECT_EQ(td.Length(), 3);
    EXPECT_EQ(td.ReadByte(), 7);
    // The getter hands back an array based at 0 whatever bound the input had.
    const Variant back = td.Bytes();
    EXPECT_EQ(back.LBound(), 0);
    EXPECT_EQ(back.ToBytes(), (Bytes{7, 8, 9}));

    td.Bytes(Variant());  // an error answer carries no data
    EXPECT_EQ(td.Length(), 0);
    // With nothing in the buffer any byte read raises 9.
    EXPECT_EQ(ErrorOf([&] { td.ReadByte(); }), 9);
    // A string Variant is refused with 13 rather than converted to bytes.
    EXPECT_EQ(ErrorOf([&] { td.Bytes(Variant("0102")); }), 13);
    // Negative positions raise 5; positions past the end are accepted and fail only when read
    // from.
    EXPECT_EQ(ErrorOf([&] { td.Position(-1); }), 5);
}

TEST(TransactionData, ReadingBeyondTheEndOrFromAPositionPastItRaises9) {
    TransactionData td = FromBytes({1, 2, 3});
    // Setting the cursor past the end succeeds and the read raises 9. At position 3 of three
    // bytes, reading one byte fails but reading zero bytes returns an empty array, and a negative
    // count raises 5, not 9.
    td.Position(10);
    EXPECT_EQ(ErrorOf([&] { td.ReadByte(); }), 9);
    td.Position(3);
    EXPECT_EQ(ErrorOf([&] { td.ReadBytes(1); }), 9);
    EXPECT_EQ(td.ReadBytes(0).Count(), 0);
    EXPECT_EQ(ErrorOf([&] { td.ReadBytes(-1); }), 5);
}

TEST(TransactionData, OctetStringsArePaddedAndNeverTruncated) {
    TransactionData td;
    // A two-byte array written into a 4-byte field is zero-padded at its end, and the reader
    // returns the padding as data.
    td.WriteBytes(Variant::ByteArray({0x0A, 0xFF}), 4);
    EXPECT_EQ(td.Raw(), (Bytes{0x0A, 0xFF, 0, 0}));
    td.Position(0);
    EXPECT_EQ(td.ReadBytes(4).ToBytes(), (Bytes{0x0A, 0xFF, 0, 0}));

    TransactionData empty;
    // An Empty Variant writes a field of zeros of the requested length.
    empty.WriteBytes(Variant(), 2);
    EXPECT_EQ(empty.Raw(), (Bytes{0, 0}));

    TransactionData refused;
    // A source longer than the field raises 5 and a non-array raises 13; neither writes a byte, so
    // the length stays 0.
    EXPECT_EQ(ErrorOf([&] { refused.WriteBytes(Variant::ByteArray({1, 2, 3}), 2); }), 5);
    EXPECT_EQ(ErrorOf([&] { refused.WriteBytes(Variant::Lng(1), 2); }), 13);
    EXPECT_EQ(refused.Length(), 0);
}

TEST(TransactionData, BooleanByteIsAllOnesOrZero) {
    TransactionData td;
    // True is written as 0xFF and False as 0x00, while an integer Variant in 0..255 is written as
    // its own value.
    td.WriteByte(Variant::Bool(true));
    td.WriteByte(Variant::Bool(false));
    td.WriteByte(Variant::Int(200));
    EXPECT_EQ(td.Raw(), (Bytes{0xFF, 0x00, 200}));
}

// ---- dates ----

TEST(TransactionData, DateIsSevenOctetsPaddedToEight) {
    using platform::com::DateSerial;
    // Tuesday 2003-01-21 12:34:56.789
    const double serial = DateSerial(2003, 1, 21) + (12 * 3600000.0 + 34 * 60000.0 + 56789) / 86400000.0;
    // The first two octets carry the milliseconds within the minute, 56789 = 0xDDD5, big-endian;
    // then minute 34, hour 12, day 21 with weekday 2 (Tuesday) in the top three bits, month 1,
    // year octet 3 and a zero pad octet that makes the field eight bytes.
    TransactionData td;
    td.WriteDate(serial, 1);
    EXPECT_EQ(td.Raw(), (Bytes{0xDD, 0xD5, 34, 12, 21 | (2 << 5), 1, 3, 0}));
    td.Position(0);
    // Compared with a tolerance because the milliseconds are stored as an integer while the serial
    // is a fraction of a day.
    EXPECT_NEAR(td.ReadDate(1), serial, 1e-9);
    EXPECT_EQ(td.Position(), 8);
}

TEST(TransactionData, DateYearWindowAndWeekday) {
    using platform::com::DateSerial;
    // Each case pairs a date with its year octet (year mod 100) and weekday, 1 for Monday up to 7
    // for Sunday: 1950-01-01 was a Sunday, so 7. Written years run from 1950 to 2049, so each
    // two-digit octet reads back as one year.
    struct {
        int year, month, day;
        uint8_t yearOctet, weekday;
    } cases[] = {{1950, 1, 1, 50, 7}, {1999, 12, 31, 99, 5}, {2000, 2, 29, 0, 2}, {2049, 12, 31, 49, 5}};
    for (const auto& c : cases) {
        TransactionData td;
        td.WriteDate(DateSerial(c.year, c.month, c.day), 1);
        EXPECT_EQ(td.Raw()[6], c.yearOctet) << c.year;
        EXPECT_EQ(td.Raw()[4] >> 5, c.weekday) << c.year;
        td.Position(0);
        EXPECT_EQ(td.ReadDate(1), DateSerial(c.year, c.month, c.day)) << c.year;
    }
    TransactionData td;
    // One day either side of the 1950 to 2049 window raises 6 and a second argument of 2 raises 5;
    // none of the failed writes adds bytes.
    EXPECT_EQ(ErrorOf([&] { td.WriteDate(DateSerial(1949, 12, 31), 1); }), 6);
    EXPECT_EQ(ErrorOf([&] { td.WriteDate(DateSerial(2050, 1, 1), 1); }), 6);
    EXPECT_EQ(ErrorOf([&] { td.WriteDate(0.0, 2); }), 5);
    EXPECT_EQ(td.Length(), 0);
}

TEST(TransactionData, DateReadingIgnoresFlagsAndRefusesBadFields) {
    // All zeros: no time stamp.
    EXPECT_EQ(FromBytes(Bytes(8, 0)).ReadDate(1), 0.0);
    // Invalid and summer-time flags and the weekday are ignored.
    TransactionData flagged = FromBytes({0, 0, 0x80 | 5, 0x80 | 6, 0xE0 | 7, 8, 9, 0xAA});
    // The minute, hour and day octets have their high bits set and the eighth octet is 0xAA; the
    // reader masks these off and returns 2009-08-07 06:05, without checking the weekday against
    // the date.
    EXPECT_NEAR(flagged.ReadDate(1),
                platform::com::DateSerial(2009, 8, 7) + (6 * 60 + 5) / 1440.0, 1e-9);

    // Each pattern has one field just out of range, and the reader raises 13 rather than rolling
    // it over as DateSerial does; 0xEA60 is 60000 milliseconds, one whole minute.
    const Bytes bad[] = {
        {0xEA, 0x60, 0, 0, 1, 1, 3, 0},  // 60000 ms
        {0, 0, 60, 0, 1, 1, 3, 0},       // minute 60
        {0, 0, 0, 24, 1, 1, 3, 0},       // hour 24
        {0, 0, 0, 0, 0, 1, 3, 0},        // day 0
        {0, 0, 0, 0, 30, 2, 3, 0},       // 30 February
        {0, 0, 0, 0, 1, 13, 3, 0},       // month 13
        {0, 0, 0, 0, 1, 1, 100, 0},      // year 100
    };
    for (const Bytes& b : bad) {
        TransactionData td = FromBytes(b);
        EXPECT_EQ(ErrorOf([&] { td.ReadDate(1); }), 13);
    }
    // Seven octets are one short of the padded eight, so the read raises 9 although every date
    // field is present.
    TransactionData seven = FromBytes({0, 0, 0, 0, 1, 1, 3});
    EXPECT_EQ(ErrorOf([&] { seven.ReadDate(1); }), 9);
}

TEST(TransactionData, DateZeroIsNoTimeStampBothWays) {
    // Starting from ten 0xFF bytes shows that a zero serial writes eight zero octets over the old
    // bytes and keeps the bytes on either side.
    TransactionData td = FromBytes(Bytes(10, 0xFF));
    td.Position(1);
    td.WriteDate(0.0, 1);  // overwrites what was there
    EXPECT_EQ(td.Raw(), (Bytes{0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF}));
    EXPECT_EQ(td.Position(), 9);
    td.Position(1);
    EXPECT_EQ(td.ReadDate(1), 0.0);
}

// ---- strings ----

TEST(TransactionData, VisibleStringIsLatin1PaddedWithBlanks) {
    TransactionData td;
    // The UTF-8 input is written one byte per character: é as E9, the uncodable character as '?',
    // and two blanks pad it to 5; the reader returns UTF-8 and keeps the blanks.
    td.WriteString("\xC3\xA9t\xE2\x82\xAC", 5, 1);  // "ét€": € has no Latin-1 code
    EXPECT_EQ(td.Raw(), (Bytes{0xE9, 't', '?', ' ', ' '}));
    td.Position(0);
    EXPECT_EQ(td.ReadString(5, 1), "\xC3\xA9t?  ");
}

TEST(TransactionData, VisibleStringTooLongIsRefusedAndNothingWritten) {
    TransactionData td;
    td.WriteUnsigned16(0x1234, false);
    td.Position(0);
    // Three characters for a two-byte field raise 5, and the check comes before any write, so the
    // earlier 12 34 stays intact.
    EXPECT_EQ(ErrorOf([&] { td.WriteString("abc", 2, 1); }), 5);
    EXPECT_EQ(td.Raw(), (Bytes{0x12, 0x34}));
    // Characters count, not UTF-8 bytes: two umlauts fit two bytes.
    td.WriteString("\xC3\xA4\xC3\xB6", 2, 1);
    EXPECT_EQ(td.Raw(), (Bytes{0xE4, 0xF6}));
}

TEST(TransactionData, VisibleStringOfOpenLengthUsesTheTextOrTheRest) {
    TransactionData td;
    td.WriteByte(1);
    // A length of -1 takes the text's own length on write (3 bytes after the leading one) and all
    // remaining bytes on read, which at the end is an empty string; from position 9, past the
    // 4-byte end, it raises 9.
    td.WriteString("abc", -1, 1);
    EXPECT_EQ(td.Length(), 4);
    td.Position(1);
    EXPECT_EQ(td.ReadString(-1, 1), "abc");
    EXPECT_EQ(td.ReadString(-1, 1), "");  // at the end: nothing left
    td.Position(9);
    EXPECT_EQ(ErrorOf([&] { td.ReadString(-1, 1); }), 9);
}

TEST(TransactionData, PackedStringHoldsFourCharactersInThreeBytes) {
    TransactionData td;
    // Each character takes six bits: "AB  " gives codes 1, 2, 32, 32, and 000001 000010 100000
    // 100000 regrouped into bytes is 04 28 20.
    td.WriteString("ab", 3, 0);  // upper-cased, padded with blanks
    EXPECT_EQ(td.Raw(), (Bytes{0x04, 0x28, 0x20}));
    td.Position(0);
    EXPECT_EQ(td.ReadString(3, 0), "AB  ");

    TransactionData full;
    // Twelve bytes hold 16 characters; '{' and '}' have no packed code and come back as '?'.
    full.WriteString("TAG_{0123456789}", 12, 0);
    EXPECT_EQ(full.Length(), 12);
    full.Position(0);
    EXPECT_EQ(full.ReadString(12, 0), "TAG_?0123456789?");

    TransactionData tooLong;
    EXPECT_EQ(ErrorOf([&] { tooLong.WriteString("ABCDE", 3, 0); }), 5);
    // A byte length that is not a multiple of three: 4 bytes hold 5 characters.
    TransactionData odd;
    // The reader returns only whole six-bit characters, so the two bits left over in 32 produce no
    // sixth character.
    odd.WriteString("HELLO", 4, 0);
    odd.Position(0);
    EXPECT_EQ(odd.ReadString(4, 0), "HELLO");
    // A coding value of 2, neither of the two used in these tests, raises 5.
    EXPECT_EQ(ErrorOf([&] { odd.WriteString("x", 1, 2); }), 5);
}

// The characters a coding has no code for are those WriteString writes as
// '?' in their place: the first one is found before anything is written.
TEST(TransactionData, FirstUncodedCharacterIsOneTheCodingWritesAsAQuestionMark) {
    // npos stands for text in which every character has a code.
    constexpr size_t kWhole = std::string::npos;
    constexpr int32_t kVisible = TransactionData::kVisibleCoding, kPacked = TransactionData::kPackedCoding;
    const struct {
        std::string text;
        int32_t coding;
        // at counts bytes of the UTF-8 input, not characters: in "ok " followed by a two-byte
        // character it is 3.
        size_t at;
    } cases[] = {
        {"", kVisible, kWhole},
        {"a?Z \x7F", kVisible, kWhole},
        {"\xC2\x80\xC2\x9F\xC3\xBF", kVisible, kWhole},  // C1 controls and "ÿ" are ISO 8859-1 too
        {"\xE2\x82\xAC euro", kVisible, 0},                // "€"
        {"ok \xC4\x80", kVisible, 3},                       // "Ā"
        {"a\xF0\x9F\x99\x82", kVisible, 1},                // a character beyond 16 bits
        {"x\x80", kVisible, 1},                              // no UTF-8: the Windows-1252 "€"
        {"x\xB3", kVisible, kWhole},                         // no UTF-8: the Windows-1252 "³"
        {"TAG_ 09?", kPacked, kWhole},
        {"tag", kPacked, kWhole},  // upper-cased, not replaced
        {"TAG{", kPacked, 3},
        {"\xC3\xA4", kPacked, 0},  // "ä"
        {"A\xE2\x82\xAC", kPacked, 1},
    };
    // A read-back with more '?' than the input shows that WriteString replaced a character, which
    // must happen exactly when FirstUncodedCharacter found one.
    const auto marks = [](const std::string& text) { return std::count(text.begin(), text.end(), '?'); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.coding == kPacked ? " (packed)" : ""));
        EXPECT_EQ(TransactionData::FirstUncodedCharacter(c.text, c.coding), c.at);
        TransactionData td;
        // Length -1 sizes the field to the text, so every character reaches the coding and none is
        // cut off.
        td.WriteString(c.text, -1, c.coding);
        td.Position(0);
        EXPECT_EQ(marks(td.ReadString(-1, c.coding)) > marks(c.text), c.at != kWhole);
    }
}

// Lengths far beyond the buffer are refused with an error, never computed
// with an overflow (the sanitizer build checks the arithmetic).
TEST(TransactionData, HugeLengthsAreRefused) {
    constexpr int32_t kHuge = 2147483647;
    // Each call asks for a field that cannot fit: the full int32 range, 400000000 packed bytes
    // (3.2e9 bits, past int32), one more than kMaxLength, or a four-byte write starting one below
    // the int32 maximum.
    const std::function<void(TransactionData&)> calls[] = {
        [](TransactionData& td) { td.WriteString("a", kHuge, TransactionData::kPackedCoding); },
        [](TransactionData& td) { td.WriteString("a", kHuge, TransactionData::kVisibleCoding); },
        [](TransactionData& td) { td.WriteString("a", 400000000, TransactionData::kPackedCoding); },
        [](TransactionData& td) { td.WriteString("a", TransactionData::kMaxLength + 1, TransactionData::kVisibleCoding); },
        [](TransactionData& td) { td.WriteBytes(Variant(), kHuge); },
        [](TransactionData& td) { td.Position(kHuge); td.WriteByte(uint8_t{1}); },
        [](TransactionData& td) { td.Position(kHuge - 1); td.WriteUnsigned32(1, false); },
    };
    for (const auto& call : calls) {
        TransactionData td;
        EXPECT_EQ(ErrorOf([&] { call(td); }), 6);
        // Every refusal must come before the buffer is touched.
        EXPECT_EQ(td.Length(), 0);  // nothing was written
    }
    TransactionData small;
    small.WriteString("AB", 3, TransactionData::kPackedCoding);
    for (int32_t coding : {TransactionData::kPackedCoding, TransactionData::kVisibleCoding}) {
        small.Position(0);
        // Reading a huge length from a 3-byte buffer raises 9, the past-the-end error, in both
        // codings, not the range error 6 of the writers.
        EXPECT_EQ(ErrorOf([&] { small.ReadString(kHuge, coding); }), 9);
    }
}

}  // namespace
