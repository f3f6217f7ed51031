// Coding of PROFIBUS requests and decoding of answers into the elements.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <functional>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "ModelTestSupport.h"
#include "model/elements/DataModelHelpers.h"
#include "model/elements/clsDataElement.h"
#include "platform/com/Error.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/Transaction.h"

namespace dtm {
namespace {

using platform::P;
using platform::Variant;
using platform::com::ComError;
using platform::com::Identical;
using platform::rt::Transaction;
using Bytes = std::vector<uint8_t>;

// Mask over the status bits that hold an answer's outcome. Tests compare StatusFlags() &
// kResponseBits against values such as 0x900000 or 0xA00000 from the error table further down.
constexpr int32_t kResponseBits = 0x00F00000;
// The value the response bits take when an answer cannot be decoded into an element. Examples are
// a short answer, a type without coding, or data that is not a byte array. It equals the bits that
// codes 0xB1 and 0xB3 give in ErrorCodesGiveTheirStatusBitsAndCommandText.
constexpr int32_t kDecodingError = 0x500000;

// A model that records the change notices instead of dispatching them.
class RecordingModel : public testing::ModelWithUnits {
public:
    // Keeps each changed element in call order instead of dispatching it. Tests count the entries,
    // e.g. two for a record of two fields, and check which element came first.
    void DataChanged(const El& pda, const Ctx&) override { notified.push_back(pda); }
    // Lets tests watch the busy-repeat counter rise from 1 to 6 and fall back to 0.
    int32_t BusyRetries() const { return m_BusyRetries; }
    // Nothing clears this within a test. Each test gets a fresh model from the fixture, so counts
    // start at zero.
    std::vector<El> notified;
};

// Every test owns one context whose parameter set holds the recording model. Elements are added to
// that set, and requests and answers run through the model against it.
class TransactionCoding : public ::testing::Test {
protected:
    // Ties the model to the context's parameter set before any element exists. Add and both model
    // calls reach the elements through ctx->Parameters().
    TransactionCoding() { ctx->Parameters()->DataModel(model); }

    // Adds a parameter with no value at the given slot, index and byte offset, defaulting to slot
    // 1 and index 20. Record headers are added with type 0, length 0 and position -1. Their fields
    // share the header's slot and index.
    P<clsDataElement> Add(const std::string& name, int32_t type, int32_t length, int16_t position,
                          int16_t slot = 1, int16_t index = 20) {
        auto el = AddParam(*ctx->Parameters(), name, Variant(), type, length);
        el->Slot = slot;
        el->index = index;
        el->DataPosition = position;
        // Mode 0x3 is what the data-set-mark cases call a setting, next to 0x91 for a reading and
        // 0x97 for a command. A test changes it where it needs another kind, e.g. 0x2 for the
        // element named WRITE_ONLY.
        el->ElementMode = 0x3;
        return el;
    }

    // Codes a write of `el` and returns the data bytes.
    Bytes Write(const P<clsDataElement>& el) {
        // A fresh transaction per call, so no slot, index or data from an earlier request shows up
        // in the bytes compared.
        auto trans = std::make_shared<Transaction>();
        // true asks for a write, so data is coded. EXPECT_TRUE only records a failure, and the
        // helper still returns what was coded. Types without coding come back as an empty vector.
        EXPECT_TRUE(model->BuildTransactionRequest(ctx, trans, true, el));
        return trans->TransData().ToBytes();
    }

    // Decodes an answer for `el`: data bytes (or Empty) and the DP-V1 error code (0: none).
    bool Answer(const P<clsDataElement>& el, const Variant& data, int errorCode = 0, bool download = false) {
        auto trans = std::make_shared<Transaction>();
        // Slot and index come from the element so the answer addresses it. An answer for another
        // address is refused (AnswerForAnotherAddressIsRefused).
        trans->TransSlot(Variant::Byte(static_cast<uint8_t>(el->Slot)));
        trans->TransIndex(Variant::Byte(static_cast<uint8_t>(el->index)));
        trans->TransData(data);
        // A nonzero code is passed as a three-byte error info: 0x80, the code, then 0. The middle
        // byte is what selects the status bits and the command text in the error-code tests.
        if (errorCode != 0) trans->ErrorInfo(Variant::ByteArray({0x80, static_cast<uint8_t>(errorCode), 0}));
        // download true judges the answer as that of a write. false judges it as that of a read.
        return model->ReadTransactionResponse(ctx, trans, download, el);
    }
    // Shorthand for an error-free read answer carrying raw bytes.
    bool Answer(const P<clsDataElement>& el, const Bytes& data) { return Answer(el, Variant::ByteArray(data)); }

    P<platform::rt::DTMContext> ctx = platform::rt::DTMContext::Create();
    P<RecordingModel> model = std::make_shared<RecordingModel>();
};

// ---- every value type: encode, decode, and a truncated answer ----

struct TypeCase {
    // Used as the suffix of each instantiated test's name.
    const char* name;
    // The element's type code, as Add passes it to the model.
    int32_t type;
    // Length in bytes for numbers and octets, in characters for strings. A packed string of 16
    // characters takes 12 bytes.
    int32_t length;
    // Written from the transient value and expected back unchanged, including the variant subtype,
    // as checked by Identical.
    Variant value;
    // The exact bytes the write must produce. The same bytes are then fed back as the answer.
    Bytes wire;
    // Selects packed string coding. Only the PackedString case sets it.
    bool packed = false;
    // Keeps the bytes in the order held. OctetRaw writes {1,2,3} as {1,2,3}, while OctetReversed
    // writes {3,2,1}. Unsigned16LittleEndian writes 0x1234 as {0x34,0x12}, and the default
    // Unsigned16 writes big-endian.
    bool rawByteOrder = false;
};

// Runs the one round-trip test once per entry of kTypeCases.
class TransactionTypeRoundTrip : public TransactionCoding, public ::testing::WithParamInterface<TypeCase> {};

// For each type: code a write, feed the same bytes back as a read answer, then feed them again one
// byte short to a second element.
TEST_P(TransactionTypeRoundTrip, EncodesDecodesAndRefusesAShortAnswer) {
    const TypeCase& c = GetParam();
    auto el = Add("PHYS/VALUE", c.type, c.length, 0);
    el->bPackedCoding = c.packed;
    el->RawByteOrder = c.rawByteOrder;
    el->TransientValue = c.value;

    const Bytes wire = Write(el);
    EXPECT_EQ(wire, c.wire);

    // Emptied so any value seen after the answer must have come from the decoded bytes, not from
    // the write.
    el->TransientValue = Variant();
    // A stored value and flag 0x8 set up front let the test see a good answer empty the one and
    // clear the other.
    el->PersistentValue = Variant::Str("stored otherwise");
    el->StatusFlags(0x8);
    ASSERT_TRUE(Answer(el, wire));
    EXPECT_TRUE(Identical(el->DeviceValue, c.value)) << platform::com::TypeName(el->DeviceValue);
    EXPECT_TRUE(Identical(el->TransientValue, c.value));
    // A successful decode leaves no stored value here, where the stored string differs from what
    // the device sent.
    EXPECT_TRUE(el->PersistentValue.IsEmpty());
    EXPECT_EQ(el->StatusFlags(), 0);

    // One byte short: the element is marked, its device value stays.
    auto shortEl = Add("PHYS/SHORT", c.type, c.length, 0);
    shortEl->bPackedCoding = c.packed;
    shortEl->RawByteOrder = c.rawByteOrder;
    // The call still succeeds. The failure shows only in the element's response bits.
    ASSERT_TRUE(Answer(shortEl, Bytes(wire.begin(), wire.end() - 1)));
    EXPECT_EQ(shortEl->StatusFlags() & kResponseBits, kDecodingError);
    EXPECT_TRUE(shortEl->DeviceValue.IsEmpty());
}

// Integer16 -2 goes out as two's complement FF FE. Integer24 -8388608, the smallest 24-bit value,
// goes out as 80 00 00. VisibleString pads "ab" with blanks to its length of 4. Unsigned32 is held
// as a Double so that 4294967295 fits.
const TypeCase kTypeCases[] = {
    {"OctetRaw", 1, 3, Variant::ByteArray({1, 2, 3}), {1, 2, 3}, false, true},
    {"OctetReversed", 1, 3, Variant::ByteArray({1, 2, 3}), {3, 2, 1}},
    {"Unsigned8", 2, 1, Variant::Byte(200), {200}},
    {"Unsigned16", 3, 2, Variant::Lng(65535), {0xFF, 0xFF}},
    {"Unsigned16LittleEndian", 3, 2, Variant::Lng(0x1234), {0x34, 0x12}, false, true},
    {"Unsigned24", 4, 3, Variant::Lng(0xABCDEF), {0xAB, 0xCD, 0xEF}},
    {"Integer16", 5, 2, Variant::Int(-2), {0xFF, 0xFE}},
    {"Integer24", 6, 3, Variant::Lng(-8388608), {0x80, 0, 0}},
    {"Integer32", 7, 4, Variant::Lng(-2), {0xFF, 0xFF, 0xFF, 0xFE}},
    {"Float", 8, 4, Variant::Sng(12.5f), {0x41, 0x48, 0, 0}},
    {"BooleanByte", 10, 1, Variant::Byte(1), {1}},
    {"Date", 11, 8, Variant::Date(platform::com::DateSerial(2003, 1, 21) + 0.5), {0x00, 0x00, 0, 12, 21 | 2 << 5, 1, 3, 0}},
    {"NoTimeStamp", 11, 8, Variant::Date(0), Bytes(8, 0)},
    {"VisibleString", 14, 4, Variant("ab"), {'a', 'b', ' ', ' '}},
    {"PackedString", 14, 16, Variant("TAG"), {0x50, 0x11, 0xE0, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20}, true},
    {"Unsigned32", 16, 4, Variant::Dbl(4294967295.0), {0xFF, 0xFF, 0xFF, 0xFF}},
};

// Names each instance after its case, so a failure shows which type broke.
INSTANTIATE_TEST_SUITE_P(ValueTypes, TransactionTypeRoundTrip, ::testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Type codes 0, 9, 13, 15 and 17 have no coding. For each one, a write yields no bytes and a read
// answer is a decoding error.
TEST_F(TransactionCoding, TypesWithoutCodingWriteNothingAndFailToDecode) {
    for (int32_t type : {0, 9, 13, 15, 17}) {
        auto el = Add("PHYS/T" + std::to_string(type), type, 4, 0);
        el->TransientValue = Variant::Lng(1);
        EXPECT_TRUE(Write(el).empty()) << type;
        // Eight bytes, more than length 4, so the decoding error comes from the type and not from
        // a short answer.
        ASSERT_TRUE(Answer(el, Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(el->StatusFlags() & kResponseBits, kDecodingError) << type;
    }
}

// Type 12 is decoded from eight zero bytes into Date(0), like the NoTimeStamp case of type 11, but
// a write of it yields no bytes.
TEST_F(TransactionCoding, TimeStampIsReadButNeverWritten) {
    auto el = Add("PHYS/STAMP", 12, 8, 0);
    el->TransientValue = Variant::Date(40000);
    EXPECT_TRUE(Write(el).empty());
    ASSERT_TRUE(Answer(el, Bytes(8, 0)));
    EXPECT_TRUE(Identical(el->DeviceValue, Variant::Date(0)));
}

// Byte(1) in the BooleanByte case goes out as 1 and comes back as Byte(1). A true Bool instead
// goes out as 0xFF.
TEST_F(TransactionCoding, BooleanIsWrittenAsAllOnes) {
    auto el = Add("PHYS/FLAG", 10, 1, 0);
    el->TransientValue = Variant::Bool(true);
    EXPECT_EQ(Write(el), (Bytes{0xFF}));
}

// Packed bytes are length × 3 / 4, with halves rounded to even. 2→1.5→2, 5→3.75→4, 6→4.5→4,
// 10→7.5→8, 16→12. The size depends only on the length, not on the one-character text written.
TEST_F(TransactionCoding, PackedStringByteLengthRoundsHalvesToEven) {
    const struct {
        int32_t length;
        size_t bytes;
    } cases[] = {{2, 2}, {5, 4}, {6, 4}, {10, 8}, {16, 12}};
    for (const auto& c : cases) {
        auto el = Add("PHYS/PACKED" + std::to_string(c.length), 14, c.length, 0);
        el->bPackedCoding = true;
        el->TransientValue = Variant("A");
        EXPECT_EQ(Write(el).size(), c.bytes) << c.length;
    }
}

// A string length far beyond any buffer is refused in both directions
// without overflowing the byte-length arithmetic.
TEST_F(TransactionCoding, HugeStringLengthIsRefused) {
    // Both string codings with a length of 2147483647 characters.
    for (bool packed : {true, false}) {
        auto el = Add(std::string("PHYS/HUGE") + (packed ? "P" : "V"), 14, 2147483647, 0);
        el->bPackedCoding = packed;
        el->TransientValue = Variant("a");
        auto trans = std::make_shared<Transaction>();
        // The write is refused with error 6, the number also used for a value outside its type's
        // range.
        EXPECT_EQ(ErrorOf([&] { model->BuildTransactionRequest(ctx, trans, true, el); }), 6) << packed;
        // The refusal leaves no data in the transaction.
        EXPECT_TRUE(trans->TransData().IsEmpty()) << packed;
        // Three bytes cannot fill that length, so the read answer is a decoding error, not a
        // crash.
        ASSERT_TRUE(Answer(el, Bytes{'A', 'B', 'C'}));
        EXPECT_EQ(el->StatusFlags() & kResponseBits, kDecodingError) << packed;
    }
}

// The NUL between 'A' and 'B' is dropped as well as the trailing blanks, so A,0,B and three blanks
// give "AB".
TEST_F(TransactionCoding, DeviceStringLosesTrailingBlanksAndNuls) {
    auto el = Add("PHYS/TAG_DESC", 14, 6, 0);
    ASSERT_TRUE(Answer(el, Bytes{'A', 0, 'B', ' ', ' ', ' '}));
    EXPECT_TRUE(Identical(el->DeviceValue, Variant("AB")));
}

// "abc" is longer than length 2, giving error 5. 70000 is above 65535, the top of type 3, giving
// error 6. The same transaction is reused since neither call leaves data in it.
TEST_F(TransactionCoding, ValueThatDoesNotFitFailsTheRequest) {
    auto text = Add("PHYS/TAG_DESC", 14, 2, 0);
    text->TransientValue = Variant("abc");
    auto trans = std::make_shared<Transaction>();
    EXPECT_EQ(ErrorOf([&] { model->BuildTransactionRequest(ctx, trans, true, text); }), 5);

    auto number = Add("PHYS/NUMBER", 3, 2, 0);
    number->TransientValue = Variant::Lng(70000);
    EXPECT_EQ(ErrorOf([&] { model->BuildTransactionRequest(ctx, trans, true, number); }), 6);
}

// A text its coding has no code for is not written with another character
// in that one's place: the request fails and says which element and which
// character. A text the device itself could have sent (ISO 8859-1, C1
// controls included) is written byte for byte.
TEST_F(TransactionCoding, ATextWithACharacterItsCodingLacksIsNotWritten) {
    // Each case gives a text, its coding, and the fragment the refusal must contain: a quoted
    // character, or "the byte 0x80" for a byte that forms no character. A null fragment means the
    // text must be written.
    const struct {
        bool packed;
        const char* text;
        const char* named;  // in the refusal; nullptr: written
    } cases[] = {
        {false, "\xE2\x82\xAC euro", "\"\xE2\x82\xAC\""},
        {false, "ok\xC4\x80", "\"\xC4\x80\""},
        {false, "a\x80", "the byte 0x80"},
        {false, "\xC2\x85\xC3\xBF", nullptr},
        {true, "TAG{", "\"{\""},
        {true, "tag", nullptr},
    };
    // One element for all cases, and only its coding and value change. Its length of 8 gives 6
    // bytes packed and 8 plain when the write succeeds.
    auto el = Add("PHYS/TAG_DESC", 14, 8, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.packed ? " (packed)" : ""));
        el->bPackedCoding = c.packed;
        el->TransientValue = Variant(c.text);
        auto trans = std::make_shared<Transaction>();
        std::string why;
        // A refusal is caught so the loop can go on. Its number must be 5, and its text is kept
        // for the checks below.
        try {
            model->BuildTransactionRequest(ctx, trans, true, el);
        } catch (const ComError& e) {
            EXPECT_EQ(e.number, 5);
            why = e.description;
        }
        if (!c.named) {
            EXPECT_EQ(why, "");
            // A written text fills the element's whole length: 8 × 3 / 4 = 6 bytes packed, 8 bytes
            // plain.
            EXPECT_EQ(trans->TransData().ToBytes().size(), c.packed ? 6U : 8U);
            continue;
        }
        EXPECT_NE(why.find("PHYS/TAG_DESC"), std::string::npos) << why;
        EXPECT_NE(why.find(c.named), std::string::npos) << why;
        // A refused text leaves nothing in the transaction.
        EXPECT_TRUE(trans->TransData().IsEmpty());
    }
    // Each of the two characters becomes one byte, 0x85 and 0xFF. A blank then pads to length 3.
    auto written = Add("PHYS/DESCRIPTOR", 14, 3, 0);
    written->TransientValue = Variant("\xC2\x85\xC3\xBF");
    EXPECT_EQ(Write(written), (Bytes{0x85, 0xFF, ' '}));
}

// A value the element's type cannot hold is not coded: the refusal names the
// element, the value and why, and nothing goes out.
TEST_F(TransactionCoding, AValueItsTypeCannotHoldIsRefusedNamingTheElementTheValueAndWhy) {
    // Error 13 marks a missing value, a fraction or a text that is no number. Error 6 marks a
    // value outside the range. Error 5 marks a device no-value NaN or a value longer than its
    // length. 7.5 into type 3 is refused, not rounded. The Double NaN narrows to the Single
    // 7FFFFFFF and is refused like it.
    const struct {
        int32_t type;
        int32_t length;
        Variant value;
        int32_t error;
        const char* why;
    } cases[] = {
        {8, 4, Variant(), 13, "holds no value"},
        {3, 2, Variant(), 13, "holds no value"},
        {14, 8, Variant(), 13, "holds no value"},
        {1, 2, Variant(), 13, "holds no value"},
        {2, 1, Variant::Lng(300), 6, "holds 300, outside the range of its type (0 to 255)"},
        {3, 2, Variant::Lng(-1), 6, "holds -1, outside the range of its type (0 to 65535)"},
        {16, 4, Variant::Dbl(5e9), 6, "holds 5000000000, outside the range of its type (0 to 4294967295)"},
        {3, 2, Variant::Dbl(7.5), 13, "holds 7.5, a fraction, which its type does not hold"},
        {16, 4, Variant::Dbl(2147483647.5), 13, "holds 2147483647.5, a fraction, which its type does not hold"},
        {5, 2, Variant("1.5"), 13, "holds \"1.5\", a fraction, which its type does not hold"},
        {8, 4, Variant::Dbl(1e300), 6,
         "holds 1E+300, outside the range of its type (-3.4028235E+38 to 3.4028235E+38)"},
        {8, 4, Variant("abc"), 13, "holds \"abc\", which is no number"},
        // A NaN with the bits a device answers for "no value" would come back as none.
        {8, 4, Variant::Sng(std::bit_cast<float>(0x7FFFFFFFu)), 5,
         "holds a NaN whose bits (7FFFFFFF) the device reads as no value"},
        {8, 4, Variant::Sng(std::bit_cast<float>(0xFFFFFFFFu)), 5,
         "holds a NaN whose bits (FFFFFFFF) the device reads as no value"},
        {8, 4, Variant::Dbl(std::bit_cast<double>(0x7FFFFFFFE0000000ull)), 5,
         "holds a NaN whose bits (7FFFFFFF) the device reads as no value"},
        {14, 8, Variant("123456789"), 5, "holds a text of 9 characters, longer than its length of 8"},
        {1, 2, Variant::ByteArray({1, 2, 3}), 5, "holds 3 octets, more than its length of 2"},
        {11, 8, Variant::Date(platform::com::DateSerial(2050, 1, 1)), 6,
         "holds 2050-01-01, which its coding cannot take (Overflow)"},
    };
    // Numbers the elements so that each case gets its own name.
    int n = 0;
    for (const auto& c : cases) {
        auto el = Add("PHYS/V" + std::to_string(++n), c.type, c.length, 0);
        el->TransientValue = c.value;
        auto trans = std::make_shared<Transaction>();
        try {
            model->BuildTransactionRequest(ctx, trans, true, el);
            // Reached only when the bad value was coded without a refusal.
            ADD_FAILURE() << el->Name << " coded";
        } catch (const ComError& e) {
            EXPECT_EQ(e.number, c.error) << e.description;
            // Every refusal reads: the element's name, the reason, then "; it is not written to
            // the device".
            EXPECT_EQ(e.description, el->Name + " " + c.why + "; it is not written to the device");
        }
        // Whatever the reason, no data is left in the transaction.
        EXPECT_TRUE(trans->TransData().IsEmpty()) << el->Name;
    }

    // A record is written whole or not at all: its first field the type
    // cannot hold is named.
    auto header = Add("PHYS/REC/", 0, 0, -1);
    // A holds 1.0 and B holds nothing. The request on the header is refused naming B, and A's good
    // value does not go out either.
    Add("PHYS/REC/A", 8, 4, 0)->TransientValue = Variant::Sng(1.0f);
    Add("PHYS/REC/B", 8, 4, 4);
    auto trans = std::make_shared<Transaction>();
    try {
        model->BuildTransactionRequest(ctx, trans, true, header);
        ADD_FAILURE() << "the record was coded";
    } catch (const ComError& e) {
        EXPECT_EQ(e.description, "PHYS/REC/B holds no value; it is not written to the device");
    }
    EXPECT_TRUE(trans->TransData().IsEmpty());
}

// A float goes out as the Single it holds, a NaN with its payload, an
// infinity as such; a Double as the nearest Single, as the element types it:
// 3.4028235E+38, a little past the largest Single, as the largest.
TEST_F(TransactionCoding, AFloatGoesOutAsTheSingleItHoldsOrTheNearestOne) {
    // 3.4028235E+38 lies just past the largest finite Single, 0x7F7FFFFF, and goes out as it
    // instead of being refused, unlike 1E+300. The text form is parsed to the same value. 0.1
    // becomes its nearest Single. A NaN keeps its payload bits, and both infinities go out as
    // infinities.
    const struct {
        Variant value;
        Bytes wire;
    } cases[] = {
        {Variant::Dbl(3.4028235e38), {0x7F, 0x7F, 0xFF, 0xFF}},
        {Variant::Dbl(-3.4028235e38), {0xFF, 0x7F, 0xFF, 0xFF}},
        {Variant("3.4028235E+38"), {0x7F, 0x7F, 0xFF, 0xFF}},
        {Variant::Dbl(0.1), {0x3D, 0xCC, 0xCC, 0xCD}},
        {Variant::Sng(std::bit_cast<float>(0x7FC00001u)), {0x7F, 0xC0, 0x00, 0x01}},
        {Variant::Sng(-std::numeric_limits<float>::infinity()), {0xFF, 0x80, 0x00, 0x00}},
        {Variant::Dbl(std::numeric_limits<double>::infinity()), {0x7F, 0x80, 0x00, 0x00}},
    };
    auto el = Add("PHYS/FLOAT", 8, 4, 0);
    for (const auto& c : cases) {
        el->TransientValue = c.value;
        EXPECT_EQ(Write(el), c.wire) << platform::com::TypeName(c.value);
    }
}

// ---- records and bit fields ----

TEST_F(TransactionCoding, RecordFieldsAreCodedAtTheirOffsetsInOneBuffer) {
    auto header = Add("PHYS/REC/", 0, 0, -1);
    // Offsets give the layout: U at 0 → 01 02, F at 2 → 3F 80 00 00 for 1.0, S at 7 → 09. Byte 6
    // belongs to no field and stays 0. The buffer ends with the last field, eight bytes.
    auto f = Add("PHYS/REC/F", 8, 4, 2);  // collection order differs from offset order
    auto u = Add("PHYS/REC/U", 3, 2, 0);
    auto s = Add("PHYS/REC/S", 2, 1, 7);
    f->TransientValue = Variant::Sng(1.0f);
    u->TransientValue = Variant::Lng(0x0102);
    s->TransientValue = Variant::Byte(9);
    EXPECT_EQ(Write(header), (Bytes{0x01, 0x02, 0x3F, 0x80, 0, 0, 0, 9}));
}

TEST_F(TransactionCoding, FieldOfAnotherTransactionIsNotCoded) {
    auto header = Add("PHYS/REC/", 0, 0, -1);
    Add("PHYS/REC/A", 2, 1, 0)->TransientValue = Variant::Byte(1);
    // B sits at index 21, not the header's 20, so only A's byte is coded.
    Add("PHYS/REC/B", 2, 1, 1, 1, 21)->TransientValue = Variant::Byte(2);  // other index
    EXPECT_EQ(Write(header), (Bytes{1}));
}

// Both fields sit at offset 0 with masks 0x0F and 0xF0. Low 5 gives 0x05, high 3 shifted by four
// gives 0x30, and together they give 0x35. The answer splits the byte back the same way.
TEST_F(TransactionCoding, BitFieldsShareOneByte) {
    auto header = Add("PHYS/BITS/", 0, 0, -1);
    auto low = Add("PHYS/BITS/Low", 2, 1, 0);
    auto high = Add("PHYS/BITS/High", 2, 1, 0);
    low->AccessMask = 0x0F;
    high->AccessMask = 0xF0;
    low->TransientValue = Variant::Byte(5);
    high->TransientValue = Variant::Byte(3);
    EXPECT_EQ(Write(header), (Bytes{0x35}));

    ASSERT_TRUE(Answer(header, Bytes{0x35}));
    EXPECT_TRUE(Identical(low->DeviceValue, Variant::Byte(5)));
    EXPECT_TRUE(Identical(high->DeviceValue, Variant::Byte(3)));
}

// With mask 0x0C, value 2 is shifted left by 2 to 0x08. Reading 0x3C keeps 0x0C, which shifted
// back is 3.
TEST_F(TransactionCoding, BitFieldValueIsShiftedToItsMask) {
    auto el = Add("PHYS/BIT", 2, 1, 0);
    el->AccessMask = 0x0C;
    el->TransientValue = Variant::Byte(2);
    EXPECT_EQ(Write(el), (Bytes{0x08}));
    ASSERT_TRUE(Answer(el, Bytes{0x3C}));
    EXPECT_TRUE(Identical(el->DeviceValue, Variant::Byte(3)));

    // A value past what the field's bits hold is not written as another
    // (4 in two bits would go out as 0): the refusal names it.
    for (const uint8_t mask : {uint8_t{0x0C}, uint8_t{0x03}, uint8_t{0xC0}}) {
        el->AccessMask = mask;
        el->TransientValue = Variant::Byte(4);
        auto trans = std::make_shared<Transaction>();
        try {
            model->BuildTransactionRequest(ctx, trans, true, el);
            ADD_FAILURE() << "4 coded in the mask " << int(mask);
        } catch (const ComError& e) {
            EXPECT_EQ(e.number, 6);
            EXPECT_EQ(e.description,
                      "PHYS/BIT holds 4, outside the range of its type (0 to 3); it is not written to the device");
        }
        EXPECT_TRUE(trans->TransData().IsEmpty());
        el->TransientValue = Variant::Byte(3);
        EXPECT_EQ(Write(el), (Bytes{mask}));
    }

    // With mask 0, decoding 0xFF gives 0.
    el->AccessMask = 0;
    ASSERT_TRUE(Answer(el, Bytes{0xFF}));
    EXPECT_TRUE(Identical(el->DeviceValue, Variant::Byte(0)));
}

// ---- floats ----

// "No value" from the device leaves no value in the element, whatever an
// earlier answer gave it.
TEST_F(TransactionCoding, FloatNoValuePatternsEmptyTheElement) {
    // 7FFFFFFF and FFFFFFFF mean no value. Each loop first reads 40 A0 00 00, 5.0, so the element
    // holds a value. The pattern then empties both values without setting response bits.
    auto el = Add("PHYS/FLOAT", 8, 4, 0);
    for (const Bytes& noValue : {Bytes{0x7F, 0xFF, 0xFF, 0xFF}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}}) {
        ASSERT_TRUE(Answer(el, Bytes{0x40, 0xA0, 0x00, 0x00}));
        ASSERT_TRUE(Identical(el->TransientValue, Variant::Sng(5.0f)));
        ASSERT_TRUE(Answer(el, noValue));
        EXPECT_TRUE(el->DeviceValue.IsEmpty());
        EXPECT_TRUE(el->TransientValue.IsEmpty());
        EXPECT_EQ(el->StatusFlags() & kResponseBits, 0);
    }
    // 7FC00000 is a NaN outside those two patterns, so it is kept as a NaN value.
    ASSERT_TRUE(Answer(el, Bytes{0x7F, 0xC0, 0x00, 0x00}));  // any other NaN is a value
    EXPECT_TRUE(std::isnan(platform::com::CSng(el->DeviceValue)));
}

// ---- transfer selection of the answer ----

TEST_F(TransactionCoding, AddressOutsideAByteRefusesTheRequest) {
    // One transaction for all three addresses. Slot -1, index 256 and slot 256 each lie outside 0
    // to 255, so each request fails and no slot is set on it.
    auto trans = std::make_shared<Transaction>();
    for (auto [slot, index] : {std::pair{-1, 16}, std::pair{0, 256}, std::pair{256, 0}}) {
        auto el = Add("PHYS/A" + std::to_string(slot) + "_" + std::to_string(index), 2, 1, 0,
                      static_cast<int16_t>(slot), static_cast<int16_t>(index));
        EXPECT_FALSE(model->BuildTransactionRequest(ctx, trans, true, el));
        EXPECT_TRUE(trans->TransSlot().IsEmpty());
    }
    // 255 and 0, the two ends of the byte range, are accepted.
    auto el = Add("PHYS/OK", 2, 1, 0, 255, 0);
    // false asks for a read, which sets the address but codes no data.
    EXPECT_TRUE(model->BuildTransactionRequest(ctx, trans, false, el));
    EXPECT_TRUE(Identical(trans->TransSlot(), Variant::Byte(255)));
    EXPECT_TRUE(Identical(trans->TransIndex(), Variant::Byte(0)));
    EXPECT_TRUE(trans->TransData().IsEmpty());  // a read carries no data
}

// The element is at index 20 and the answer at index 21. The answer is refused, and neither a
// value nor a change notice follows.
TEST_F(TransactionCoding, AnswerForAnotherAddressIsRefused) {
    auto el = Add("PHYS/X", 2, 1, 0);
    auto trans = std::make_shared<Transaction>();
    trans->TransSlot(Variant::Byte(1));
    trans->TransIndex(Variant::Byte(21));
    trans->TransData(Variant::ByteArray({1}));
    EXPECT_FALSE(model->ReadTransactionResponse(ctx, trans, false, el));
    EXPECT_TRUE(el->DeviceValue.IsEmpty());
    EXPECT_TRUE(model->notified.empty());
}

// Flag 0x20 is the pending edit. A read answer of 9 becomes the device value, but the edit's 7
// stays in the transient value and 0x4 is added to the flags.
TEST_F(TransactionCoding, PendingEditSurvivesAnUploadAndIsClearedByAWriteAnswer) {
    auto el = Add("PHYS/EDIT", 3, 2, 0);
    el->TransientValue = Variant::Lng(7);
    el->SetStatusFlag(0x20);
    ASSERT_TRUE(Answer(el, Bytes{0, 9}));
    EXPECT_TRUE(Identical(el->DeviceValue, Variant::Lng(9)));
    EXPECT_TRUE(Identical(el->TransientValue, Variant::Lng(7)));
    EXPECT_EQ(el->StatusFlags(), 0x20 | 0x4);  // the edit waits, not yet written

    // The write the device took, with the data it carried: the device holds them.
    ASSERT_TRUE(Answer(el, Variant::ByteArray({0, 7}), 0, true));
    EXPECT_EQ(el->StatusFlags(), 0);
    EXPECT_TRUE(Identical(el->DeviceValue, Variant::Lng(7)));
}

TEST_F(TransactionCoding, AnAnswerMarksTheDataSetOnlyWhenItChangesWhatASettingKeeps) {
    // Settings are written to the device (or are commands); readings are only read.
    struct Case {
        const char* name;
        // The header's mode decides for a record. Its field is given mode 144 below.
        int32_t mode;  // of the element read, the record header for a record
        bool record;
        int32_t flags;
        Variant before;
        int errorCode;
        bool marks;
    };
    // Every answer reads 9 unless it carries an error code. Lng(9) and Int(9) both count as
    // unchanged. Flag 0x8 alone marks even when the value matches, and a pending edit 0x20 never
    // marks. A reading (0x91) or a record under header mode 0x1 never marks.
    const Case cases[] = {
        {"SettingUnchanged", 0x3, false, 0, Variant::Lng(9), 0, false},
        {"SettingUnchangedOtherSubtype", 0x3, false, 0, Variant::Int(9), 0, false},
        {"SettingChanged", 0x3, false, 0, Variant::Lng(7), 0, true},
        {"SettingLosesItsStoredFlag", 0x3, false, 0x8, Variant::Lng(9), 0, true},
        {"PendingEditKeepsItsValue", 0x3, false, 0x20, Variant::Lng(7), 0, false},
        {"SettingRefused", 0x3, false, 0, Variant::Lng(7), 0xB6, false},
        {"CommandChanged", 0x97, false, 0, Variant::Lng(7), 0, true},
        {"ReadingChanged", 0x91, false, 0, Variant::Lng(7), 0, false},
        {"FieldOfASettingChanged", 0x3, true, 0, Variant::Lng(7), 0, true},
        {"FieldOfAReadingChanged", 0x1, true, 0, Variant::Lng(7), 0, false},
    };
    auto& params = *ctx->Parameters();
    // Each case gets its own index from 31 upward, so no earlier element answers to it.
    int16_t index = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        const std::string name = std::string("PHYS/") + c.name;
        // For a record, a header named with a trailing slash plus one field "/Value" at the same
        // index. Otherwise the element is read on its own.
        auto read = Add(name + (c.record ? "/" : ""), c.record ? 0 : 3, 2, c.record ? -1 : 0, 1, index);
        auto value = c.record ? Add(name + "/Value", 3, 2, 0, 1, index) : read;
        read->ElementMode = c.mode;
        if (c.record) value->ElementMode = 144;
        value->TransientValue = c.before;
        value->StatusFlags(c.flags);
        // The mark is cleared before each answer, and Begin/EndDeviceAnswer bracket the answer, so
        // Modified shows only what that answer did.
        params.Modified(false);
        params.BeginDeviceAnswer();
        // An error answer carries no data.
        ASSERT_TRUE(Answer(read, c.errorCode ? Variant() : Variant::ByteArray({0, 9}), c.errorCode));
        params.EndDeviceAnswer();
        EXPECT_EQ(params.Modified(), c.marks);
    }
}

// A stored data set (the mark clear): the mark follows whether the answers
// leave the setting apart from the stored value, also when a page put its
// value into the element before the write.
TEST_F(TransactionCoding, TheMarkFollowsWhetherAnswersLeaveASettingApartFromTheStoredValue) {
    struct Step {
        const char* name;
        // The transient value the page put in before the answer. The stored value stays 9 for all
        // steps.
        int32_t held;  // put into the element before the answer
        bool write;    // the answer of a write of `held`, else a read of `device`
        uint8_t device;
        int errorCode;
        bool marked;
    };
    // Holding 7 and writing it marks, while writing 9 clears the mark. A refused write of 7
    // changes nothing. Holding a command 1 and reading 1 marks, because 1 is not the stored 9.
    // Reading 9 clears the mark again.
    const Step steps[] = {
        {"read as stored", 9, false, 9, 0, false},
        {"read apart", 9, false, 7, 0, true},
        {"read back as stored", 7, false, 9, 0, false},
        {"page writes another value", 7, true, 0, 0, true},
        {"its read-back", 7, false, 7, 0, true},
        {"page writes the stored value", 9, true, 0, 0, false},
        {"page's write refused", 7, true, 0, 0xB6, false},
        {"a command that ends as stored", 1, false, 1, 0, true},
        {"and reads the stored value", 1, false, 9, 0, false},
    };
    auto& params = *ctx->Parameters();
    auto el = Add("PHYS/SETTING", 3, 2, 0);
    el->PersistentValue = Variant::Lng(9);
    params.Modified(false);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        el->TransientValue = Variant::Lng(step.held);
        params.BeginDeviceAnswer();
        // A write step passes no data and sets download, so it is judged as a write of the held
        // value.
        ASSERT_TRUE(Answer(el, step.write ? Variant() : Variant::ByteArray({0, step.device}), step.errorCode,
                           step.write));
        params.EndDeviceAnswer();
        EXPECT_EQ(params.Modified(), step.marked);
    }
    // A save takes the data set as it is for the stored project.
    el->PersistentValue = el->TransientValue = Variant::Lng(7);
    params.Modified(false);
    params.BeginDeviceAnswer();
    ASSERT_TRUE(Answer(el, Variant::ByteArray({0, 7})));
    params.EndDeviceAnswer();
    EXPECT_FALSE(params.Modified());
}

// A page puts its command into the element before it writes it; a read that
// comes first (a status cycle) leaves the command in place and must not judge
// it against the stored project, or a write the device then refuses, taken
// back by the page, would leave the data set marked.
TEST_F(TransactionCoding, AReadThatLeavesAPendingEditInPlaceDoesNotMarkTheDataSet) {
    // Flag 0x20 is the pending edit the page sets with its command.
    constexpr int32_t kPendingEdit = 0x20;
    auto& params = *ctx->Parameters();
    auto el = Add("PHYS/SETTING", 3, 2, 0);
    el->PersistentValue = el->TransientValue = Variant::Lng(9);
    params.Modified(false);
    // Wraps each answer in its own device-answer bracket.
    const auto answer = [&](const Variant& data, int errorCode, bool write) {
        params.BeginDeviceAnswer();
        EXPECT_TRUE(Answer(el, data, errorCode, write));
        params.EndDeviceAnswer();
    };

    el->TransientValue = Variant::Lng(2506);
    el->StatusFlags(el->StatusFlags() | kPendingEdit);
    // The read of 9 leaves the command 2506 in place and does not mark the data set.
    answer(Variant::ByteArray({0, 9}), 0, false);
    EXPECT_TRUE(Identical(el->TransientValue, Variant::Lng(2506)));
    EXPECT_FALSE(params.Modified());

    // The write is refused with 0xB6. The page then puts 9 back and clears the edit flag, and
    // neither that nor the next read of 9 marks the data set.
    answer(Variant(), 0xB6, true);
    el->TransientValue = Variant::Lng(9);
    el->StatusFlags(el->StatusFlags() & ~kPendingEdit);
    EXPECT_FALSE(params.Modified());
    answer(Variant::ByteArray({0, 9}), 0, false);
    EXPECT_FALSE(params.Modified());
}

// The read that meets the pending command empties the stored value; the
// write's answer is judged against what the project held before that read,
// not against the command itself.
TEST_F(TransactionCoding, ACommandWrittenAfterAReadMetItIsJudgedAgainstTheStoredProject) {
    constexpr int32_t kPendingEdit = 0x20;
    struct Case {
        const char* name;
        int32_t command;
        bool marked;
    } cases[] = {{"another value", 0, true}, {"the stored value", 9, false}};
    auto& params = *ctx->Parameters();
    int16_t index = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto el = Add(std::string("PHYS/") + c.name, 3, 2, 0, 1, ++index);
        el->PersistentValue = el->TransientValue = Variant::Lng(9);
        params.Modified(false);
        el->TransientValue = Variant::Lng(c.command);
        el->StatusFlags(el->StatusFlags() | kPendingEdit);
        // Read and write share one device-answer bracket. The read of 9 leaves no mark, and the
        // write is judged against the stored 9 held before that read.
        params.BeginDeviceAnswer();
        ASSERT_TRUE(Answer(el, Variant::ByteArray({0, 9})));
        EXPECT_FALSE(params.Modified());
        ASSERT_TRUE(Answer(el, Variant(), 0, true));
        params.EndDeviceAnswer();
        EXPECT_TRUE(Identical(el->TransientValue, Variant::Lng(c.command)));
        EXPECT_EQ(params.Modified(), c.marked);
    }
}

// The header's answer is a string, not a byte array, so every field gets the decoding error.
TEST_F(TransactionCoding, AnswerWithoutByteArrayFailsEveryField) {
    auto header = Add("PHYS/REC/", 0, 0, -1);
    auto a = Add("PHYS/REC/A", 2, 1, 0);
    auto b = Add("PHYS/REC/B", 3, 2, 1);
    ASSERT_TRUE(Answer(header, Variant("0102")));
    EXPECT_EQ(a->StatusFlags() & kResponseBits, kDecodingError);
    EXPECT_EQ(b->StatusFlags() & kResponseBits, kDecodingError);
}

// A at offset 0 takes 7. B needs bytes 1 to 4 but only two remain, so it gets the decoding error
// and stays empty. Both fields are notified.
TEST_F(TransactionCoding, ShortRecordAnswerMarksOnlyTheFieldsItMisses) {
    auto header = Add("PHYS/REC/", 0, 0, -1);
    auto a = Add("PHYS/REC/A", 2, 1, 0);
    auto b = Add("PHYS/REC/B", 8, 4, 1);
    ASSERT_TRUE(Answer(header, Bytes{7, 0x3F, 0x80}));
    EXPECT_TRUE(Identical(a->DeviceValue, Variant::Byte(7)));
    EXPECT_EQ(a->StatusFlags(), 0);
    EXPECT_EQ(b->StatusFlags() & kResponseBits, kDecodingError);
    EXPECT_TRUE(b->DeviceValue.IsEmpty());
    EXPECT_EQ(model->notified.size(), 2u);
}

// ---- the answer's error code ----

struct ErrorCase {
    // The answer's error code byte.
    int code;
    // The response bits the code must leave in the element's status.
    int32_t bits;
};

TEST_F(TransactionCoding, ErrorCodesGiveTheirStatusBitsAndCommandText) {
    // Codes not in the table, such as 0x01 and 0xFF, give the full 0xF00000.
    const ErrorCase cases[] = {
        {0xA0, 0x900000}, {0xA1, 0x900000}, {0xA2, 0x900000}, {0xA8, 0x900000}, {0xA9, 0x900000},
        {0xB0, 0x800000}, {0xB2, 0x800000}, {0xB1, 0x500000}, {0xB3, 0x500000}, {0xB4, 0x400000},
        {0xB7, 0x400000}, {0xB8, 0x400000}, {0xB9, 0x400000}, {0xB5, 0x600000}, {0xC0, 0x600000},
        {0xC1, 0x600000}, {0xB6, 0x300000}, {0xC3, 0xA00000}, {0x01, 0xF00000}, {0xFF, 0xF00000},
    };
    auto el = Add("PHYS/ERR", 3, 2, 0);
    // Entries are decimal code and text, separated by |. 182 is 0xB6 and 160 is 0xA0, so only
    // those two codes get a text.
    el->CmdErrList = "182:access denied|160:read error";
    for (const ErrorCase& c : cases) {
        // Before each answer, flags 0x8, 0x20000 and all response bits are set. Afterwards 0x20000
        // stays, 0x8 and the old response bits are gone, and only the case's bits are added.
        el->StatusFlags(0x8 | 0x20000 | 0xF00000);
        ASSERT_TRUE(Answer(el, Variant(), c.code, true));
        EXPECT_EQ(el->StatusFlags(), 0x20000 | c.bits) << std::hex << c.code;
        const std::string expected = c.code == 0xB6 ? "access denied" : c.code == 0xA0 ? "read error" : "";
        EXPECT_EQ(el->CmdErr, expected) << std::hex << c.code;
    }
    // Code 0 leaves only 0x20000 and empties the command text.
    ASSERT_TRUE(Answer(el, Variant(), 0, true));
    EXPECT_EQ(el->StatusFlags(), 0x20000);
    EXPECT_EQ(el->CmdErr, "");
}

TEST_F(TransactionCoding, CommandTextFallsBackToTheTagsList) {
    // The element has no list of its own, so the text for 182 (0xB6) comes from the "~/Tag"
    // element's list.
    auto tag = AddParam(*ctx->Parameters(), "~/Tag", Variant(""), 14, -1);
    tag->CmdErrList = "182:denied by tag list";
    auto el = Add("PHYS/ERR", 3, 2, 0);
    ASSERT_TRUE(Answer(el, Variant(), 0xB6, true));
    EXPECT_EQ(el->StatusFlags(), 0x300000);
    EXPECT_EQ(el->CmdErr, "denied by tag list");
}

TEST_F(TransactionCoding, RecordReadGivesEveryFieldTheHeadersError) {
    auto header = Add("PHYS/MODE_BLK/", 0, 0, -1);
    // 176 is 0xB0, the code this answer carries.
    header->CmdErrList = "176:invalid index";
    header->StatusFlags(0x8);
    std::vector<P<clsDataElement>> fields = {Add("PHYS/MODE_BLK/Actual", 2, 1, 0),
                                             Add("PHYS/MODE_BLK/Permitted", 2, 1, 1),
                                             Add("PHYS/MODE_BLK/Normal", 2, 1, 2)};
    for (auto& f : fields) f->StatusFlags(0x8 | 0x400000);

    // The header keeps 0x8 and gets no response bits. Each field's 0x8 and 0x400000 give way to
    // 0x800000, and each field takes the header's text. Fields are notified in the order added.
    ASSERT_TRUE(Answer(header, Variant(), 0xB0));
    EXPECT_EQ(header->StatusFlags(), 0x8);
    EXPECT_EQ(header->CmdErr, "invalid index");
    for (auto& f : fields) {
        EXPECT_EQ(f->StatusFlags(), 0x800000) << f->Name;  // no decoding error on top
        EXPECT_EQ(f->CmdErr, "invalid index");
    }
    ASSERT_EQ(model->notified.size(), fields.size());
    EXPECT_EQ(model->notified[0], fields[0]);
}

// ---- busy answers ----

TEST_F(TransactionCoding, SevenBusyAnswersGiveSixRepeatsThenTheAnswerStands) {
    // Busy is code 0xC2. Each of the first six busy answers raises the counter and leaves one
    // repeat request, which TakeRepeatRequest consumes.
    auto el = Add("PHYS/BUSY", 3, 2, 0);
    auto& comm = *ctx->CommService();
    for (int32_t i = 1; i <= 6; ++i) {
        ASSERT_TRUE(Answer(el, Variant(), 0xC2));
        EXPECT_EQ(model->BusyRetries(), i);
        EXPECT_TRUE(comm.TakeRepeatRequest()) << i;
    }
    // The seventh busy answer resets the counter, asks for no repeat, and leaves 0x200000 in the
    // status.
    ASSERT_TRUE(Answer(el, Variant(), 0xC2));
    EXPECT_EQ(model->BusyRetries(), 0);
    EXPECT_FALSE(comm.TakeRepeatRequest());
    EXPECT_EQ(el->StatusFlags(), 0x200000);
}

TEST_F(TransactionCoding, ASuccessfulWriteOfAnUploadedElementQueuesOneReadBack) {
    auto& comm = *ctx->CommService();
    // A successful write answer for this readable element queues exactly one read-back of it.
    // TakeReadBackRequests empties the queue.
    auto uploaded = Add("PHYS/UPLOADED", 3, 2, 0);
    ASSERT_TRUE(Answer(uploaded, Variant(), 0, /*download=*/true));
    const auto readBacks = comm.TakeReadBackRequests();
    ASSERT_EQ(readBacks.size(), 1u);
    EXPECT_EQ(readBacks[0], uploaded);
    EXPECT_FALSE(comm.TakeRepeatRequest());

    // A write-only element, a refused write and a plain read each queue no read-back.
    auto writeOnly = Add("PHYS/WRITE_ONLY", 3, 2, 0);
    writeOnly->ElementMode = 0x2;
    ASSERT_TRUE(Answer(writeOnly, Variant(), 0, /*download=*/true));
    ASSERT_TRUE(Answer(uploaded, Variant(), 0xB6, /*download=*/true));  // refused write
    ASSERT_TRUE(Answer(uploaded, Variant::ByteArray({0, 1})));            // a plain read
    EXPECT_TRUE(comm.TakeReadBackRequests().empty());
}

// What an answer put into the element as the device coded it is noted for
// the transfer, which ends with the notice batch; an answer without a batch
// is a transfer of its own.
TEST_F(TransactionCoding, AnAnswerNotesTheCopiesItFilledUntilItsTransferEnds) {
    using Model = clsDataModel;
    // Four floats at indexes 20 to 23, so each answer addresses one of them.
    auto read = Add("PHYS/READ", 8, 4, 0, 1, 20);
    auto edited = Add("PHYS/EDITED", 8, 4, 0, 1, 21);
    edited->SetStatusFlag(0x20);
    auto noValue = Add("PHYS/NO_VALUE", 8, 4, 0, 1, 22);
    auto refused = Add("PHYS/REFUSED", 8, 4, 0, 1, 23);
    // The bytes of the Single 1.0.
    const Bytes one = {0x3F, 0x80, 0, 0};
    // Bit 1 means the device value was noted for the transfer, and bit 2 means the transient value
    // was.
    const auto noted = [&](const P<clsDataElement>& el) {
        return (model->ReportedInTransfer(*el, Model::kReportedDeviceValue) ? 1 : 0) |
               (model->ReportedInTransfer(*el, Model::kReportedTransientValue) ? 2 : 0);
    };

    auto& params = *ctx->Parameters();
    params.BeginNoticeBatch();
    ASSERT_TRUE(Answer(read, one));
    ASSERT_TRUE(Answer(edited, one));
    ASSERT_TRUE(Answer(noValue, Bytes{0x7F, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(Answer(refused, Variant(), 0xB0));
    // A plain read notes both copies. The pending edit keeps its transient value, so only the
    // device copy is noted. A no-value pattern and a refused answer note neither.
    EXPECT_EQ(noted(read), 3);
    EXPECT_EQ(noted(edited), 1);  // the edit stays, in its own unit
    EXPECT_EQ(noted(noValue), 0);
    EXPECT_EQ(noted(refused), 0);
    // Ending the batch ends the transfer and clears the notes.
    params.EndNoticeBatch();
    EXPECT_EQ(noted(read), 0);

    // With no open batch the answer is a transfer of its own, so nothing is still noted after it.
    ASSERT_TRUE(Answer(read, one));
    EXPECT_EQ(noted(read), 0);
}

TEST_F(TransactionCoding, AnyOtherAnswerEndsARunOfBusyAnswers) {
    auto el = Add("PHYS/BUSY", 3, 2, 0);
    // After three busy answers, each of 0xB6, 0xB5, 0xC3, 0x42 and 0 resets the counter to 0.
    for (int code : {0xB6, 0xB5, 0xC3, 0x42, 0}) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(Answer(el, Variant(), 0xC2));
        ASSERT_TRUE(Answer(el, Variant::ByteArray({0, 1}), code));
        EXPECT_EQ(model->BusyRetries(), 0) << std::hex << code;
    }
}

}  // namespace
}  // namespace dtm
