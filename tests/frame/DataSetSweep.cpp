#include "DataSetSweep.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "blocks/DataModel_P3_FB_AI.h"
#include "core/services/ConvStr.h"
#include "core/services/ProjectHelpers.h"
#include "frame/DeviceChannel.h"
#include "model/elements/clsDataModel.h"
#include "model/elements/ProfibusBlockFlags.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"
#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/app/MessageBox.h"
#include "platform/com/PropertyBag.h"
#include "platform/com/TextCoding.h"
#include "platform/ctl/ctlParameter.h"
#include "platform/fdt/DtmInterfaces.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Input.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/UserControl.h"
#include "platform/xml/Dom.h"

namespace dtm::frame {
void PrintTo(SimulatedDevice::Model model, std::ostream* out) { *out << SimulatedDevice::ModelName(model); }
}  // namespace dtm::frame

namespace dtm::testing::sweep {

namespace {

using platform::Variant;
namespace com = platform::com;

constexpr int32_t kOctets = 1, kBits = 2, kU16 = 3, kU24 = 4, kI16 = 5, kI24 = 6, kI32 = 7, kFloat = 8, kU8 = 10,
                  kDate = 12, kText = 14, kU32 = 16;
constexpr int32_t kDateBytes = 8;
constexpr int32_t kValueListRow = 3, kBitListRow = 4;
constexpr double kProfileStartValue = 3.402823E+38;  // the profile's "no limit"

bool IsIntegerType(int32_t type) {
    return type == kBits || type == kU16 || type == kU24 || type == kI16 || type == kI24 || type == kI32 ||
           type == kU8 || type == kU32;
}
bool IsSignedType(int32_t type) { return type == kI16 || type == kI24 || type == kI32; }

// The width of an integer element's coding in bits (a bit field: its mask's).
int IntegerBits(const clsDataElement& el) {
    switch (el.ValueType) {
        case kBits: return std::popcount(el.AccessMask);
        case kU8: return 8;
        case kU16: case kI16: return 16;
        case kU24: case kI24: return 24;
        default: return 32;
    }
}
int64_t HighestInteger(const clsDataElement& el) {
    const int bits = IntegerBits(el);
    return IsSignedType(el.ValueType) ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
}
int64_t LowestInteger(const clsDataElement& el) {
    return IsSignedType(el.ValueType) ? -(int64_t{1} << (IntegerBits(el) - 1)) : 0;
}
// An integer as the element decodes it (Byte, Integer, Long; Double for an Unsigned32).
Variant Integer(const clsDataElement& el, int64_t value) {
    switch (el.ValueType) {
        case kBits: case kU8: return Variant::Byte(static_cast<uint8_t>(value));
        case kI16: return Variant::Int(static_cast<int16_t>(value));
        case kU32: return Variant::Dbl(static_cast<double>(value));
        default: return Variant::Lng(static_cast<int32_t>(value));
    }
}
bool Fits(const clsDataElement& el, int64_t value) { return value >= LowestInteger(el) && value <= HighestInteger(el); }

Variant Float(uint32_t bits) { return Variant::Sng(std::bit_cast<float>(bits)); }

Variant Date(int year, int month, int day, int hour, int minute, int millisecond) {
    return Variant::Date(com::DateSerial(year, month, day) + (hour * 3600000.0 + minute * 60000.0 + millisecond) / 86400000.0);
}

// A text of `length` characters, none of them ASCII letters only: Latin-1
// letters and signs, the XML specials among them, the last one no blank.
Variant FullLengthText(int32_t length) {
    static const std::vector<std::string> kChars = {"Z", "ä", "h", "l", "e", "r", " ", "µ", "°", "C", " ", "½", "Æ",
                                                    "Ø", "Å", "ß", "é", "ñ", "<", "&", ">", "\"", "'", "ÿ"};
    std::string text;
    for (int32_t i = 0; i < length; ++i) text += i + 1 == length ? std::string("ÿ") : kChars[i % kChars.size()];
    return Variant::Str(text);
}

std::vector<platform::ctl::ValueListEntry> ListOf(const clsDataElement& el) {
    return platform::ctl::ParseValueList(std::string(el.ValueList));
}
bool HasValueList(const clsDataElement& el) {
    return el.ControlType() == kValueListRow && IsIntegerType(el.ValueType) && !ListOf(el).empty();
}

template <class T>
const T& Cycle(const std::vector<T>& values, size_t ordinal) {
    return values[ordinal % values.size()];
}

// ---- The classes ----

Variant HighestOfCoding(const Target& s) {
    const clsDataElement& el = s.el;
    if (IsUnitElement(el)) return {};
    if (IsIntegerType(el.ValueType)) return Integer(el, HighestInteger(el));
    switch (el.ValueType) {
        case kFloat: return Float(0x7F7FFFFF);
        case kOctets: return Variant::ByteArray(std::vector<uint8_t>(static_cast<size_t>(el.ValueTypeLength), 0xFF));
        case kText: return FullLengthText(el.ValueTypeLength);
        case kDate: return Date(2049, 12, 31, 23, 59, 59999);
        default: return {};
    }
}

Variant LowestOfCoding(const Target& s) {
    const clsDataElement& el = s.el;
    // The selector's lowest code, 0, would take function blocks 5 to 8 off
    // the bus and out of the upload: it stays as the device has it, so that
    // their elements get their lowest values too (MidValuesOtherUnits sweeps
    // the selector at 0).
    if (IsUnitElement(el) || el.Name == dtm::kIdentNumberSelectorPath) return {};
    if (IsIntegerType(el.ValueType)) return Integer(el, LowestInteger(el));
    switch (el.ValueType) {
        case kFloat: return Float(0xFF7FFFFF);
        case kOctets: return Variant::ByteArray(std::vector<uint8_t>(static_cast<size_t>(el.ValueTypeLength), 0x00));
        case kText: return Variant::Str("");
        case kDate: return Date(1950, 1, 1, 0, 0, 0);
        default: return {};
    }
}

// The start value of the profile's limits, "no limit": ±3.402823E+38 as a
// float holds it (3.40282306E+38).
Variant ProfileStartValue(const Target& s) {
    if (s.el.ValueType != kFloat) return {};
    const auto start = static_cast<float>(kProfileStartValue);
    return Variant::Sng(s.ordinal % 2 == 0 ? start : -start);
}

// The two codings of a float the device has no value for.
Variant FloatWithoutValue(const Target& s) {
    if (s.el.ValueType != kFloat) return {};
    return Float(s.ordinal % 2 == 0 ? 0x7FFFFFFF : 0xFFFFFFFF);
}

// The infinities and a NaN, as a device may report them. The scales of the
// AI blocks hold the NaN: from infinite scales the device would compute its
// output as a NaN of its own making, not one of the class.
Variant InfinityOrNaN(const Target& s) {
    if (s.el.ValueType != kFloat) return {};
    static const std::vector<uint32_t> kBitsOf = {0x7F800000, 0xFF800000, 0x7FC00000};
    if (s.el.Name.find("_SCALE/") != std::string::npos) return Float(kBitsOf.back());
    return Float(Cycle(kBitsOf, s.ordinal));
}

Variant SmallestFloat(const Target& s) {
    if (s.el.ValueType != kFloat) return {};
    // The smallest denormal, minus zero, the smallest normal, a negative denormal.
    static const std::vector<uint32_t> kBitsOf = {0x00000001, 0x80000000, 0x00800000, 0x80000001};
    return Float(Cycle(kBitsOf, s.ordinal));
}

// NaNs of either sign, quiet and signalling, with and without a payload (not
// the codes 7FFFFFFF and FFFFFFFF, which a device answers for "no value").
Variant NaNWithPayload(const Target& s) {
    if (s.el.ValueType != kFloat) return {};
    static const std::vector<uint32_t> kBitsOf = {0x7FC00001, 0xFFC12345, 0x7FA00001, 0xFFC00000, 0x7FC00000};
    return Float(Cycle(kBitsOf, s.ordinal));
}

}  // namespace

std::optional<std::pair<double, double>> RangeOf(const clsDataElement& el) {
    Variant lo, hi;
    std::optional<std::pair<double, double>> bounds;
    for (int32_t r = 0; el.GetRange(r, lo, hi); ++r) {
        if (lo.IsEmpty() || hi.IsEmpty() || !lo.IsNumberType() || !hi.IsNumberType()) continue;
        const double min = com::CDbl(lo), max = com::CDbl(hi);
        bounds = bounds ? std::make_pair(std::min(bounds->first, min), std::max(bounds->second, max))
                        : std::make_pair(min, max);
    }
    return bounds;
}

std::optional<std::pair<double, double>> Bounds(const clsDataElement& el) {
    if (const auto range = RangeOf(el)) return range;
    if (el.ValueType == kFloat) return std::make_pair(-kProfileStartValue, kProfileStartValue);
    if (IsIntegerType(el.ValueType))
        return std::make_pair(static_cast<double>(LowestInteger(el)), static_cast<double>(HighestInteger(el)));
    return std::nullopt;
}

bool IsIntegerElement(const clsDataElement& el) { return IsIntegerType(el.ValueType); }

Variant FullLengthTextOf(int32_t length) { return FullLengthText(length); }

namespace {

// The nearest value past a bound the element's coding holds; Empty when none.
Variant JustPast(const clsDataElement& el, double bound, bool above) {
    if (el.ValueType == kFloat) {
        const float direction = above ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        float past = static_cast<float>(bound);
        if (above ? past <= bound : past >= bound) past = std::nextafter(past, direction);
        return std::isfinite(past) ? Variant::Sng(past) : Variant();
    }
    if (!IsIntegerType(el.ValueType)) return {};
    const auto past = static_cast<int64_t>(above ? std::floor(bound) + 1 : std::ceil(bound) - 1);
    return Fits(el, past) ? Integer(el, past) : Variant();
}

Variant JustAboveRange(const Target& s) {
    const auto range = RangeOf(s.el);
    return range && !IsUnitElement(s.el) ? JustPast(s.el, range->second, true) : Variant();
}
Variant JustBelowRange(const Target& s) {
    const auto range = RangeOf(s.el);
    return range && !IsUnitElement(s.el) ? JustPast(s.el, range->first, false) : Variant();
}

// A code the element's value list lacks: the next one above its entries, else
// the first free one from 0; for a list of bits, the bits it does not name.
Variant CodeTheListLacks(const Target& s) {
    const clsDataElement& el = s.el;
    if (IsUnitElement(el) || !IsIntegerType(el.ValueType)) return {};
    const auto list = ListOf(el);
    if (list.empty()) return {};
    if (el.ControlType() == kBitListRow) {
        int64_t bits = 0;
        for (int bit = 0; bit < IntegerBits(el); ++bit)
            if (std::none_of(list.begin(), list.end(), [&](const auto& e) { return e.code == bit; }))
                bits |= int64_t{1} << bit;
        return bits != 0 ? Integer(el, bits) : Variant();
    }
    if (el.ControlType() != kValueListRow) return {};
    const auto listed = [&](int64_t code) {
        return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.code == code; });
    };
    int64_t code = std::max_element(list.begin(), list.end(), [](const auto& a, const auto& b) {
                       return a.code < b.code;
                   })->code + 1;
    if (!Fits(el, code))
        for (code = LowestInteger(el); Fits(el, code) && listed(code); ++code) {
        }
    return Fits(el, code) ? Integer(el, code) : Variant();
}

// Ordinary values: floats with a fraction (inside the element's range), integers
// of the upper half (an Unsigned32 past 2^31), lists at their first entry,
// units spread over the other units of their list, a short text with XML
// specials and a leading blank.
Variant MidValue(const Target& s) {
    const clsDataElement& el = s.el;
    if (IsUnitElement(el)) {
        auto list = ListOf(el);
        std::erase_if(list, [&](const auto& e) { return e.code == el.nInitUnit || IsSameValue(Variant::Lng(static_cast<int32_t>(e.code)), el.InitialValue); });
        return list.empty() ? Variant() : Integer(el, Cycle(list, s.ordinal).code);
    }
    if (HasValueList(el)) return Integer(el, ListOf(el).front().code);
    if (IsIntegerType(el.ValueType)) {
        const int64_t highest = HighestInteger(el);
        return Integer(el, IsSignedType(el.ValueType) ? -(highest / 3) : highest - highest / 3);
    }
    switch (el.ValueType) {
        case kFloat: {
            const Variant mid = Float(s.ordinal % 2 == 0 ? 0x3E2AAAAA : 0xC2F6E979);  // 0.16666666, -123.456
            const auto range = RangeOf(el);
            if (!range || (com::CDbl(mid) >= range->first && com::CDbl(mid) <= range->second)) return mid;
            return Variant::Sng(static_cast<float>(range->first + (range->second - range->first) / 3));
        }
        case kOctets: {
            std::vector<uint8_t> octets(static_cast<size_t>(el.ValueTypeLength));
            for (size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<uint8_t>(0x10 * (i + 1) + i + 1);
            return Variant::ByteArray(octets);
        }
        case kText: return Variant::Str(std::string(" Mid <&>\"'").substr(0, static_cast<size_t>(el.ValueTypeLength)));
        case kDate: return Date(2024, 2, 29, 12, 34, 56789);
        default: return {};
    }
}

// Ordinary values with the selector as the device has it (1: every block on
// the bus).
Variant MidValueAtSelector1(const Target& s) {
    return s.el.Name == dtm::kIdentNumberSelectorPath ? Variant() : MidValue(s);
}

// The AI blocks' own unit text: the output unit at the text unit, the text
// full length with brackets in it (a document writes a value in it as
// 5.5[a[b…]), the values in it ordinary ones.
Variant TextUnit(const Target& s) {
    const clsDataElement& el = s.el;
    if (IsUnitElement(el)) {
        const auto list = ListOf(el);
        const bool offersText = std::any_of(list.begin(), list.end(), [](const auto& e) { return e.code == kTextUnitCode; });
        return offersText ? Integer(el, kTextUnitCode) : Variant();
    }
    if (el.ValueType == kText && el.Name.ends_with("/OUT_UNIT_TEXT")) {
        static const std::vector<std::string> kBracketed = {"a[b", "[x]", "]a["};
        return Variant::Str(Cycle(kBracketed, s.ordinal) + FullLengthText(el.ValueTypeLength - 3).StrRef());
    }
    return el.ValueType == kFloat ? MidValue(s) : Variant();
}

// Full-length texts of the bytes 7F to FF, each element starting at
// another: the delete, the C1 controls and the upper half of ISO 8859-1,
// every byte above ASCII that a device may report in a visible string.
Variant UpperHalfText(const Target& s) {
    if (s.el.ValueType != kText) return {};
    constexpr size_t kFirst = 0x7F, kCount = 0x100 - kFirst;
    std::string text;
    for (size_t i = 0; i < static_cast<size_t>(std::max(s.el.ValueTypeLength, 0)); ++i)
        com::AppendUtf8(text, static_cast<char32_t>(kFirst + (s.ordinal * 7 + i) % kCount));
    return Variant::Str(text);
}

Variant UnitCodeUpTo32767(const Target& s) {
    if (!IsUnitElement(s.el)) return {};
    // No unit, below the table, a constant unit, "Unknown", past the table, the highest signed 16-bit code.
    static const std::vector<int64_t> kCodes = {0, 1, 900, 999, 1998, 2000, 2001, 32767};
    return Integer(s.el, Cycle(kCodes, s.ordinal));
}
Variant UnitCodeFrom32768(const Target& s) {
    if (!IsUnitElement(s.el)) return {};
    static const std::vector<int64_t> kCodes = {32768, 40000, 65534, 65535};
    return Integer(s.el, Cycle(kCodes, s.ordinal));
}

// Unit codes the DTM's lists lack, as a device may report them: each unit
// element one of a code past the table, one of the table of another quantity
// (a linear density, kg/m) and the per cent, whose text "%" a constant unit
// of the DTM's has too, the first of them its list lacks; every other AI
// block's channel a code that names no measured value.
Variant UnitCodeOutsideTheList(const Target& s) {
    const clsDataElement& el = s.el;
    if (el.ValueType == kU16 && el.Name.ends_with("/AI/CHANNEL"))
        return el.BlockNumber % 2 == 1 ? Integer(el, 65535) : Variant();
    if (!IsUnitElement(el)) return {};
    static const std::vector<int64_t> kCodes = {65535, 1115, 1342};
    const auto list = ListOf(el);
    for (size_t i = 0; i < kCodes.size(); ++i) {
        const int64_t code = Cycle(kCodes, s.ordinal + i);
        if (std::none_of(list.begin(), list.end(), [&](const auto& e) { return e.code == code; }))
            return Integer(el, code);
    }
    return {};
}

}  // namespace

// ---- Coding ----

bool IsCoded(const clsDataElement& el) {
    const bool addressed = el.Slot >= 0 && el.Slot <= 255 && el.index >= 0 && el.index <= 255 && el.DataPosition >= 0;
    const bool typed = IsIntegerType(el.ValueType) || el.ValueType == kFloat || el.ValueType == kOctets ||
                       el.ValueType == kText || el.ValueType == kDate || el.ValueType == 11;
    return addressed && typed && !el.bPackedCoding;
}

ByteRange BytesOf(const clsDataElement& el) {
    ByteRange range;
    range.from = static_cast<size_t>(std::max<int16_t>(el.DataPosition, 0));
    size_t width = 0;
    switch (el.ValueType) {
        case kOctets: case kText: width = static_cast<size_t>(std::max(el.ValueTypeLength, 0)); break;
        case kDate: case 11: width = kDateBytes; break;
        case kFloat: width = 4; break;
        default: width = IsIntegerType(el.ValueType) ? static_cast<size_t>((IntegerBits(el) + 7) / 8) : 0;
    }
    if (el.ValueType == kBits) {
        width = 1;
        range.mask = el.AccessMask;
    }
    range.to = range.from + width;
    return range;
}

bool Encode(const clsDataElement& el, const Variant& value, std::vector<uint8_t>& bytes) {
    if (!IsCoded(el)) return false;
    const ByteRange range = BytesOf(el);
    if (bytes.size() < range.to) return false;
    const auto put = [&](uint64_t number, size_t width, bool littleEndian) {
        for (size_t i = 0; i < width; ++i)
            bytes[range.from + (littleEndian ? i : width - 1 - i)] = static_cast<uint8_t>(number >> (8 * i));
    };
    const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(range.from);
    const bool little = el.RawByteOrder;
    try {
        switch (el.ValueType) {
            case kOctets: {
                std::vector<uint8_t> octets = value.ToBytes();
                if (octets.size() != range.to - range.from) return false;
                if (!el.RawByteOrder) std::reverse(octets.begin(), octets.end());
                std::copy(octets.begin(), octets.end(), at);
                return true;
            }
            case kBits: {
                const auto shifted = static_cast<uint8_t>(com::CLng(value) << std::countr_zero(el.AccessMask));
                bytes[range.from] =
                    static_cast<uint8_t>((bytes[range.from] & ~el.AccessMask) | (shifted & el.AccessMask));
                return true;
            }
            case kU8: bytes[range.from] = static_cast<uint8_t>(com::CLng(value)); return true;
            case kU16: case kI16: put(static_cast<uint16_t>(com::CLng(value)), 2, little); return true;
            case kU24: put(static_cast<uint32_t>(com::CLng(value)), 3, little); return true;
            case kI24: put(static_cast<uint32_t>(com::CLng(value)), 3, false); return true;
            case kI32: put(static_cast<uint32_t>(com::CLng(value)), 4, little); return true;
            case kU32: put(static_cast<uint32_t>(static_cast<int64_t>(com::CDbl(value))), 4, little); return true;
            case kFloat: put(std::bit_cast<uint32_t>(com::CSng(value)), 4, false); return true;
            case kText: {
                std::string latin1 = com::Latin1FromUtf8(com::CStr(value));
                if (latin1.size() > range.to - range.from) return false;
                latin1.resize(range.to - range.from, ' ');
                std::copy(latin1.begin(), latin1.end(), at);
                return true;
            }
            case kDate: case 11: {
                const com::DateParts d = com::SplitDate(value.DateSerial());
                const int ms = d.second * 1000 + d.millisecond;
                const uint8_t date[kDateBytes] = {static_cast<uint8_t>(ms >> 8), static_cast<uint8_t>(ms),
                                                  static_cast<uint8_t>(d.minute), static_cast<uint8_t>(d.hour),
                                                  static_cast<uint8_t>(d.day), static_cast<uint8_t>(d.month),
                                                  static_cast<uint8_t>(d.year % 100), 0};
                std::copy(std::begin(date), std::end(date), at);
                return true;
            }
            default: return false;
        }
    } catch (const com::ComError&) {
        return false;  // a value the coding cannot take
    }
}

Variant Decode(const clsDataElement& el, const std::vector<uint8_t>& bytes) {
    if (!IsCoded(el)) return {};
    const ByteRange range = BytesOf(el);
    if (bytes.size() < range.to) return {};
    const auto number = [&](size_t width, bool littleEndian) {
        uint64_t n = 0;
        for (size_t i = 0; i < width; ++i)
            n |= uint64_t{bytes[range.from + (littleEndian ? i : width - 1 - i)]} << (8 * i);
        return n;
    };
    const auto signedOf = [](uint64_t n, int bits) {
        const int64_t sign = int64_t{1} << (bits - 1);
        return static_cast<int64_t>(n & ((uint64_t{1} << bits) - 1)) - ((static_cast<int64_t>(n) & sign) << 1);
    };
    const bool little = el.RawByteOrder;
    switch (el.ValueType) {
        case kOctets: {
            std::vector<uint8_t> octets(bytes.begin() + static_cast<std::ptrdiff_t>(range.from),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(range.to));
            if (!el.RawByteOrder) std::reverse(octets.begin(), octets.end());
            return Variant::ByteArray(octets);
        }
        case kBits: return Variant::Byte(static_cast<uint8_t>((bytes[range.from] & el.AccessMask) >> std::countr_zero(el.AccessMask)));
        case kU8: return Variant::Byte(bytes[range.from]);
        case kU16: return Variant::Lng(static_cast<int32_t>(number(2, little)));
        case kI16: return Variant::Int(static_cast<int16_t>(signedOf(number(2, little), 16)));
        case kU24: return Variant::Lng(static_cast<int32_t>(number(3, little)));
        case kI24: return Variant::Lng(static_cast<int32_t>(signedOf(number(3, false), 24)));
        case kI32: return Variant::Lng(static_cast<int32_t>(signedOf(number(4, little), 32)));
        case kU32: return Variant::Dbl(static_cast<double>(number(4, little)));
        case kFloat: {
            const auto bits = static_cast<uint32_t>(number(4, false));
            // The device's two codings of "no value".
            if (bits == 0x7FFFFFFF || bits == 0xFFFFFFFF) return {};
            return Float(bits);
        }
        case kText: {
            std::string latin1(bytes.begin() + static_cast<std::ptrdiff_t>(range.from),
                               bytes.begin() + static_cast<std::ptrdiff_t>(range.to));
            // A visible string is padded with blanks; a NUL is no character of it.
            while (!latin1.empty() && latin1.back() == ' ') latin1.pop_back();
            std::erase(latin1, '\0');
            return Variant::Str(com::Utf8FromLatin1(latin1));
        }
        case kDate: case 11: {
            const uint8_t* d = bytes.data() + range.from;
            // Milliseconds of the minute, minute, hour, day (the weekday in its
            // upper bits), month, year of the century (1950 to 2049).
            // Eight zero bytes: no time yet, the date 0 (1899-12-30).
            if (std::all_of(d, d + kDateBytes, [](uint8_t b) { return b == 0; })) return Variant::Date(0);
            const int ms = (d[0] << 8) | d[1], minute = d[2] & 0x3F, hour = d[3] & 0x1F, day = d[4] & 0x1F,
                      month = d[5] & 0x3F, yy = d[6] & 0x7F;
            if (month < 1 || month > 12 || day < 1) return {};
            return Date(yy < 50 ? 2000 + yy : 1900 + yy, month, day, hour, minute, ms);
        }
        default: return {};
    }
}

bool PutIntoDevice(frame::SimulatedDevice& device, const clsDataElement& el, const Variant& value) {
    const auto slot = static_cast<uint8_t>(el.Slot), index = static_cast<uint8_t>(el.index);
    std::vector<uint8_t> bytes = device.Bytes(slot, index);
    return Encode(el, value, bytes) && device.SetBytes(slot, index, bytes);
}

bool IsUnitElement(const clsDataElement& el) {
    if (el.ValueType != kU16 || el.ControlType() != kValueListRow) return false;
    const auto list = ListOf(el);
    return !list.empty() && std::all_of(list.begin(), list.end(), [](const auto& e) {
        return e.code >= pp3MinUnitIdx && e.code <= pp3MaxUnitIdx;
    });
}

bool KeptAsTheDeviceHasIt(const clsDataElement& el) {
    return el.Name == "PHYS/DEVICE_MAN_ID" || el.Name == "PHYS/DEVICE_ID" || el.Name == "PHYS/WRITE_LOCKING" ||
           el.Secret;
}

const std::vector<ValueClass>& DeviceValueClasses() {
    static const std::vector<ValueClass> kClasses = {
        {"HighestOfCoding", HighestOfCoding},
        {"LowestOfCoding", LowestOfCoding},
        {"ProfileStartValues", ProfileStartValue},
        {"SmallestFloats", SmallestFloat},
        {"NaNsWithPayload", NaNWithPayload},
        {"JustAboveRange", JustAboveRange},
        {"JustBelowRange", JustBelowRange},
        {"CodesListsLack", CodeTheListLacks},
        {"MidValuesOtherUnits", MidValue},
        {"TextUnits", TextUnit},
        {"TextsOfTheUpperHalf", UpperHalfText},
        {"UnitCodesUpTo32767", UnitCodeUpTo32767},
        {"UnitCodesFrom32768", UnitCodeFrom32768},
        {"UnitCodesListsLack", UnitCodeOutsideTheList},
        {"FloatsWithoutValue", FloatWithoutValue, true},
        {"InfinitiesAndNaN", InfinityOrNaN},
        {"MidValuesThenUnitsAtSelector0", MidValueAtSelector1, false, true},
    };
    return kClasses;
}

// ---- Comparison ----

std::string Shown(const Variant& value) {
    char text[64];
    switch (value.Type()) {
        case com::VarType::Empty: return "Empty";
        case com::VarType::Null: return "Null";
        case com::VarType::Single: {
            const float f = com::CSng(value);
            std::snprintf(text, sizeof text, "%.9g [%08X]", static_cast<double>(f), std::bit_cast<uint32_t>(f));
            return text;
        }
        case com::VarType::Double:
            std::snprintf(text, sizeof text, "%.17g (Double)", com::CDbl(value));
            return text;
        case com::VarType::String: return "\"" + value.StrRef() + "\"";
        case com::VarType::Date: {
            const com::DateParts d = com::SplitDate(value.DateSerial());
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year, d.month, d.day, d.hour,
                          d.minute, d.second, d.millisecond);
            return text;
        }
        default: break;
    }
    if (value.IsByteArray()) return BytesToHex(value);
    try {
        return com::CStr(value);
    } catch (const com::ComError&) {
        return com::TypeName(value);
    }
}

std::string Difference(const clsDataElement& el, const Variant& got, const Variant& want) {
    bool same = false;
    try {
        if (want.IsEmpty()) {
            same = got.IsEmpty();
        } else if (el.ValueType == kFloat && want.Type() == com::VarType::Double) {
            same = got.IsNumberType() && !got.IsString() && com::CDbl(got) == com::CDbl(want);
        } else if (el.ValueType == kFloat && got.Type() == com::VarType::Single) {
            // By its own bits: a signalling NaN taken through a Double would come back quiet.
            same = std::bit_cast<uint32_t>(com::CSng(got)) == std::bit_cast<uint32_t>(com::CSng(want));
        } else if (el.ValueType == kFloat) {
            if (got.IsNumberType() && !got.IsString()) {
                const double number = com::CDbl(got);
                const auto f = static_cast<float>(number);
                same = std::bit_cast<uint32_t>(f) == std::bit_cast<uint32_t>(com::CSng(want)) &&
                       (static_cast<double>(f) == number || std::isnan(number));
            }
        } else if (el.ValueType == kOctets) {
            same = got.IsByteArray() && got.ToBytes() == want.ToBytes();
        } else if (el.ValueType == kText) {
            same = got.IsString() && got.StrRef() == want.StrRef();
        } else if (el.ValueType == kDate || el.ValueType == 11) {
            same = got.Type() == com::VarType::Date && got.DateSerial() == want.DateSerial();
        } else {
            same = got.IsNumberType() && !got.IsString() && com::CDbl(got) == com::CDbl(want);
        }
    } catch (const com::ComError&) {
        same = false;
    }
    if (same) return "";
    std::string what = Shown(want) + " → " + Shown(got);
    if (!got.IsEmpty() && IsSameValue(got, el.InitialValue)) what += " (the initial value)";
    return what;
}

void Mismatches::Add(const std::string& element, const std::string& what) { entries_.emplace_back(element, what); }

std::string Mismatches::Report() const {
    if (Empty()) return "";
    std::string text = path_ + ":";
    for (const auto& failure : failures_) text += "\n  " + failure;
    for (const auto& note : notes_) text += "\n  (" + note + ")";
    if (entries_.empty()) return text;
    text += "\n  " + std::to_string(entries_.size()) + (entries_.size() == 1 ? " element differs" : " elements differ") +
            " (what it must hold → what it holds on this path):";
    // One line per pattern and difference, the block numbers collected.
    static const std::regex kBlock("^(FUNC|TRANS)/([0-9]+)/");
    struct Group {
        std::string pattern, what, blocks;
    };
    std::vector<Group> groups;
    for (const auto& entry : entries_) {
        const std::string& name = entry.first;
        const std::string& what = entry.second;
        std::smatch m;
        std::string pattern = name, block;
        if (std::regex_search(name, m, kBlock)) {
            block = m[2].str();
            pattern = m[1].str() + "/n/" + m.suffix().str();
        }
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.pattern == pattern && g.what == what; });
        if (it == groups.end()) groups.push_back({pattern, what, block});
        else it->blocks += "," + block;
    }
    for (const auto& g : groups) {
        const bool several = g.blocks.find(',') != std::string::npos;
        std::string name = g.pattern;
        if (!g.blocks.empty() && !several) name = std::regex_replace(g.pattern, std::regex("/n/"), "/" + g.blocks + "/");
        text += "\n    " + name + (several ? " (n = " + g.blocks + ")" : "") + ": " + g.what;
    }
    return text;
}

ElementValues ValuesOf(const platform::rt::Parameters& parameters) {
    ElementValues values;
    for (const auto& item : parameters)
        if (const auto el = std::dynamic_pointer_cast<clsDataElement>(item))
            values[el->Name] = {el->TransientValue, el->nTransientUnit};
    return values;
}

std::string ChangedBetween(const ElementValues& before, const ElementValues& after) {
    std::string changed;
    for (const auto& [name, value] : after) {
        const auto& old = before.at(name);
        if (!IsSameValue(old.first, value.first) || old.second != value.second)
            changed += (changed.empty() ? "" : ", ") + name + " " + Shown(old.first) + " → " + Shown(value.first);
    }
    return changed;
}

// ---- Rows ----

namespace {

void CollectRows(const platform::ui::UserControl& owner, std::vector<platform::P<platform::ctl::ctlParameter>>& rows,
                 std::vector<platform::P<platform::ui::TabStrip>>& strips) {
    for (const auto& child : owner.Controls()) {
        if (auto row = std::dynamic_pointer_cast<platform::ctl::ctlParameter>(child)) rows.push_back(row);
        else if (auto strip = std::dynamic_pointer_cast<platform::ui::TabStrip>(child)) strips.push_back(strip);
        else if (auto inner = std::dynamic_pointer_cast<platform::ui::UserControl>(child)) CollectRows(*inner, rows, strips);
    }
}

}  // namespace

void ShowEveryRow(platform::ui::UserControl& page, std::set<std::string>& strips,
                  const std::function<void(platform::ctl::ctlParameter&)>& visit) {
    std::vector<platform::P<platform::ctl::ctlParameter>> rows;
    std::vector<platform::P<platform::ui::TabStrip>> found;
    CollectRows(page, rows, found);
    for (const auto& row : rows) visit(*row);
    // Outer strips first: a tab of one may replace the page that holds another.
    const auto depth = [](const platform::ui::TabStrip& strip) {
        const std::string path = platform::ui::ControlPath(strip);
        return std::count(path.begin(), path.end(), '.');
    };
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return depth(*a) < depth(*b); });
    for (const auto& strip : found) {
        // A strip hidden now may be shown by a tab of another: it is marked
        // walked only once it is seen.
        if (!strip->EffectiveVisible() || !strips.insert(platform::ui::ControlPath(*strip)).second) continue;
        // A tab may show other contents in the same strips (a block's page in
        // place of another's): under each tab every strip is walked anew.
        for (int32_t tab = 1; tab <= strip->Tabs().Count(); ++tab) {
            if (!platform::ui::Input::ClickTab(*strip, tab)) continue;
            std::set<std::string> walked = strips;
            ShowEveryRow(page, walked, visit);
        }
    }
}

// ---- Paths ----

Expected ExpectedOf(const clsDataElement& el, const Variant& value, std::string* fault) {
    Expected expected{el.Name, value, std::nullopt};
    if (el.nInitUnit == 0) return expected;
    const int32_t unit = el.nTransientUnit;
    if (unit < 0 || unit > 0xFFFF) {
        if (fault) *fault = "unit " + std::to_string(unit) + " is no Unsigned16 code";
        return expected;
    }
    expected.unit = static_cast<uint16_t>(unit);
    return expected;
}

namespace {

clsDataElement* ElementOf(const platform::rt::Parameters& parameters, const std::string& name) {
    return dynamic_cast<clsDataElement*>(parameters.Find(name).get());
}

std::string Hex(const std::vector<uint8_t>& bytes, const ByteRange& range) {
    std::string text;
    char two[4];
    for (size_t i = range.from; i < range.to && i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i] & range.mask);
        text += two;
    }
    return text;
}

// The errors the frame's traps recorded since `from`, as "; error N: text (where)".
std::string ErrorsSince(size_t from) {
    std::string text;
    const auto& errors = platform::app::ErrorSink::Instance().Errors();
    for (size_t i = from; i < errors.size(); ++i)
        text += "; error " + std::to_string(errors[i].number) + ": " + errors[i].description + " (" + errors[i].where + ")";
    return text;
}

// Compares the instance's elements with what they must hold.
void CompareElements(Mismatches& report, const platform::rt::Parameters& parameters,
                     const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
        const clsDataElement* el = ElementOf(parameters, e.name);
        if (!el) {
            report.Add(e.name, "no such element");
            continue;
        }
        std::string what = Difference(*el, el->TransientValue, e.value);
        if (e.unit && el->nTransientUnit != *e.unit)
            what += (what.empty() ? "" : "; ") + std::string("unit ") + std::to_string(*e.unit) + " → " +
                    std::to_string(el->nTransientUnit);
        if (!what.empty()) report.Add(e.name, what);
    }
}

// The errors the context reported to the frame, as "; " and each.
std::string ErrorsReported(const platform::rt::DTMContext& ctx) {
    std::string text;
    for (const std::string& error : ctx.ReportedErrors()) text += "; " + error;
    return text;
}

// Compares the instance a document made with the instance a load of the same
// data set made, where `expected` does not say what an element must hold:
// every such element's value (a float as Difference compares it,
// any other by its value) and unit, but for the data-set state and the
// session's own variables, which a load starts afresh.
void CompareWithLoad(Mismatches& report, const platform::rt::Parameters& loaded,
                     const platform::rt::Parameters& documented, const std::vector<Expected>& expected) {
    std::set<std::string> compared(std::begin(kSessionVariablePaths), std::end(kSessionVariablePaths));
    for (const Expected& e : expected) compared.insert(e.name);
    for (const auto& item : loaded) {
        const auto& want = dynamic_cast<const clsDataElement&>(*item);
        if (want.ValueType == 0 || want.Name == "~/DataStatus" || compared.count(want.Name)) continue;
        const clsDataElement* got = ElementOf(documented, want.Name);
        if (!got) {
            report.Add(want.Name, "no such element");
            continue;
        }
        const Variant& held = got->TransientValue;
        std::string what = want.ValueType == kFloat || !IsSameValue(held, want.TransientValue)
                               ? Difference(want, held, want.TransientValue)
                               : "";
        if (got->nTransientUnit != want.nTransientUnit)
            what += (what.empty() ? "" : "; ") + std::string("unit ") + std::to_string(want.nTransientUnit) + " → " +
                    std::to_string(got->nTransientUnit);
        if (!what.empty()) report.Add(want.Name, "as the load took it: " + what);
    }
}

// The document with its variable nodes in the reverse order.
std::string Reversed(const std::string& document) {
    platform::xml::Document doc;
    if (!doc.LoadXML(document)) return document;
    const auto set = doc.SelectSingleNode("FDT/DtmParameter/ParameterSet");
    if (!set) return document;
    const auto nodes = set->SelectNodes("fdt:DtmVariable");
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) set->AppendChild(*it);
    return doc.Xml();
}

using Address = std::pair<uint8_t, uint8_t>;

// The refusals of a download that the DTM said since error `from`: the
// addresses of the elements named as holding no value.
std::set<Address> SaidHoldingNoValue(const platform::rt::Parameters& parameters, size_t from) {
    static const std::string kNoValue = " holds no value";
    std::set<Address> said;
    const auto& errors = platform::app::ErrorSink::Instance().Errors();
    for (size_t i = from; i < errors.size(); ++i) {
        const size_t at = errors[i].description.find(kNoValue);
        if (at == std::string::npos) continue;
        if (const clsDataElement* el = ElementOf(parameters, errors[i].description.substr(0, at)))
            said.insert({static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)});
    }
    return said;
}

// The writes a download may have refused by the device, each with its
// reason; null for any other element.
const char* KnownRefusal(const std::string& element) {
    static const std::vector<std::pair<std::regex, const char*>> kKnown = {
        {std::regex("/TARGET_MODE$"),
         "a block takes only a mode its MODE_BLK/Permitted names, and a class may choose another"},
    };
    for (const auto& [pattern, why] : kKnown)
        if (std::regex_search(element, pattern)) return why;
    return nullptr;
}

// Puts another pattern than what a download must write into the device: the
// bits of every writable element that must hold a value inverted, so that a
// write left out shows as the wrong bytes. The device's identity and write
// lock stay.
void FillWithAnotherPattern(frame::SimulatedDevice& device, const platform::rt::Parameters& parameters,
                            const std::vector<Expected>& expected) {
    std::map<Address, std::vector<uint8_t>> flips;
    for (const Expected& e : expected) {
        const clsDataElement* el = ElementOf(parameters, e.name);
        if (!el || e.value.IsEmpty() || !IsCoded(*el) || KeptAsTheDeviceHasIt(*el) ||
            (el->ElementMode & clsDataElement::kModeCommand) != 0)
            continue;
        const Address address{static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)};
        if (!device.IsWritable(address.first, address.second)) continue;
        auto& flip = flips[address];
        flip.resize(device.Bytes(address.first, address.second).size());
        const ByteRange range = BytesOf(*el);
        for (size_t i = range.from; i < range.to && i < flip.size(); ++i) flip[i] |= range.mask;
    }
    for (const auto& [address, flip] : flips) {
        std::vector<uint8_t> bytes = device.Bytes(address.first, address.second);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= flip[i];
        device.SetBytes(address.first, address.second, bytes);
    }
}

// Compares the bytes of every writable device parameter with the coding of
// what its elements must hold; commands are left out. An element that must
// hold a value and was never written (`written`, slot and index) fails, and
// so does one whose write the device refused (`refused`) unless the refusal
// is known. An element that
// must hold no value is not written: the device keeps the bytes it held
// `before` the download, and the download says why (`said`: the addresses of
// the refusals it named). Answers the elements left unwritten.
std::vector<std::string> CompareDevice(Mismatches& report, const frame::SimulatedDevice& device,
                                       const platform::rt::Parameters& parameters,
                                       const std::vector<Expected>& expected, const std::set<Address>& refused,
                                       const std::set<Address>& written, int32_t userLevel,
                                       const std::map<Address, std::vector<uint8_t>>& before,
                                       const std::set<Address>& said) {
    std::vector<std::string> unwritten;
    std::set<Address> noValueAt;
    for (const Expected& e : expected)
        if (const clsDataElement* el = ElementOf(parameters, e.name); el && e.value.IsEmpty() && IsCoded(*el))
            noValueAt.insert({static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)});
    // At selector 0 the AI and totaliser blocks from slot 5 on are off the bus.
    const bool blocksFrom5 = std::none_of(expected.begin(), expected.end(), [](const Expected& e) {
        return e.name == dtm::kIdentNumberSelectorPath && !e.value.IsEmpty() && com::CDbl(e.value) == 0;
    });
    for (const Expected& e : expected) {
        const clsDataElement* el = ElementOf(parameters, e.name);
        // A command is no value of the data set: the device's bytes say what it does.
        if (!el || !IsCoded(*el) || (el->ElementMode & clsDataElement::kModeCommand) != 0) continue;
        const auto slot = static_cast<uint8_t>(el->Slot), index = static_cast<uint8_t>(el->index);
        if (!device.IsWritable(slot, index)) continue;
        if (!blocksFrom5 && el->Slot >= 5 &&
            (el->BlockType == pbfFunctionAIBlock || el->BlockType == pbfFunctionTOTBlock)) {
            const auto was = before.find({slot, index});
            const ByteRange range = BytesOf(*el);
            if (was != before.end() && Hex(device.Bytes(slot, index), range) != Hex(was->second, range))
                report.Add(e.name, "written, though its block is off the bus at selector 0");
            continue;
        }
        if (refused.count({slot, index})) {
            if (const char* why = KnownRefusal(e.name)) report.Note(e.name + ": the device refused its write, " + why);
            else report.Add(e.name, "the device refused its write");
            continue;
        }
        const std::vector<uint8_t> held = device.Bytes(slot, index);
        const ByteRange range = BytesOf(*el);
        // Not written: an element the user may not write, and one of a
        // parameter that holds an element without value (a download does not
        // code it): the device keeps its bytes.
        if (el->RequiredUserLevel > userLevel || (!e.value.IsEmpty() && noValueAt.count({slot, index}))) {
            const auto was = before.find({slot, index});
            const ByteRange range = BytesOf(*el);
            if (was != before.end() && Hex(device.Bytes(slot, index), range) != Hex(was->second, range))
                report.Add(e.name, el->RequiredUserLevel > userLevel ? "written, though the user may not write it"
                                                                     : "written, though its parameter holds no value");
            continue;
        }
        if (!e.value.IsEmpty() && !written.count({slot, index}) && !KeptAsTheDeviceHasIt(*el)) {
            report.Add(e.name, "never written");
            continue;
        }
        if (e.value.IsEmpty()) {
            unwritten.push_back(e.name);
            const auto was = before.find({slot, index});
            if (was != before.end() && Hex(held, range) != Hex(was->second, range))
                report.Add(e.name, "holds no value, yet was written: device bytes " + Hex(was->second, range) +
                                       " → " + Hex(held, range));
            if (!said.count({slot, index})) report.Add(e.name, "not written, and the download did not say why");
            continue;
        }
        std::vector<uint8_t> coded = held;
        if (!Encode(*el, e.value, coded)) {
            report.Add(e.name, Shown(e.value) + " has no coding");
            continue;
        }
        if (Hex(held, range) != Hex(coded, range))
            report.Add(e.name, "device bytes " + Hex(coded, range) + " → " + Hex(held, range));
    }
    return unwritten;
}

}  // namespace

std::vector<Mismatches> CarryThroughEveryPath(platform::com::ClassRegistry& registry, frame::FrameSession& source,
                                              const std::string& typeDocument, frame::SimulatedDevice& device,
                                              const std::vector<Expected>& expected) {
    Mismatches saved("save and load (the DTM's property bag, through its text)");
    Mismatches document("GetParameters of the whole instance, SetParameters into a new instance");
    Mismatches reversedDocument("the same document, its nodes in reverse order, into a new instance");
    Mismatches download("a download from the loaded instance (the device's bytes)");
    const size_t errorsBefore = platform::app::ErrorSink::Instance().Errors().size();

    frame::FrameSession loaded("LOADED");
    frame::DeviceChannel channel(*loaded.Communication(), device);
    bool started = false;
    platform::com::PropertyBag bag;
    if (!source.Save(bag)) {
        saved.Fail("the instance did not store its data set" + ErrorsSince(errorsBefore));
    } else {
        auto text = platform::com::PropertyBag::FromText(bag.ToText());
        if (!loaded.Create(registry) || !loaded.Load(text))
            saved.Fail("the load failed" + ErrorsSince(errorsBefore));
        else if (!loaded.Environment() || !loaded.Config())
            saved.Fail("the loaded instance did not start" + ErrorsSince(errorsBefore));
        else
            started = true;
    }
    if (started) {
        CompareElements(saved, *loaded.Context()->Parameters(), expected);
        // A data set the DTM stored is consistent: its load changes no element
        // to fit the others, and the loaded instance holds what its file holds.
        for (const auto& name : loaded.Context()->EntriesChanged())
            saved.Add(name, "changed by the load to fit the others");
        if (loaded.Context()->Parameters()->Modified()) saved.Fail("the loaded instance counts as modified");
    }

    // The document in its own order and reversed: each node finds its
    // element as the whole document leaves it, whatever comes first; the new
    // instance holds what the test put in, and what a load of the same data
    // set holds.
    const std::string parameters =
        dynamic_cast<platform::fdt::IDtmParameter&>(*source.Dtm()).IDtmParameter_GetParameters("");
    for (const bool reversed : {false, true}) {
        Mismatches& report = reversed ? reversedDocument : document;
        frame::FrameSession documented("DOCUMENTED");
        if (!documented.StartNew(registry, typeDocument)) {
            report.Fail("the new instance did not start");
            continue;
        }
        auto& target = dynamic_cast<platform::fdt::IDtmParameter&>(*documented.Dtm());
        if (!target.IDtmParameter_SetParameters("", reversed ? Reversed(parameters) : parameters))
            report.Fail("SetParameters answered False" + ErrorsReported(*documented.Context()));
        CompareElements(report, *documented.Context()->Parameters(), expected);
        if (started)
            CompareWithLoad(report, *loaded.Context()->Parameters(), *documented.Context()->Parameters(), expected);
    }

    if (!started) {
        download.Fail("no loaded instance to download from");
    } else if (!loaded.SetCommunication()) {
        download.Fail("the loaded instance did not connect");
    } else {
        device.KeepLast(1 << 16);
        FillWithAnotherPattern(device, *loaded.Context()->Parameters(), expected);
        std::map<Address, std::vector<uint8_t>> before;
        for (const Address& address : device.Addresses()) before[address] = device.Bytes(address.first, address.second);
        const size_t firstTransaction = device.Log().size();
        const size_t errorsBeforeDownload = platform::app::ErrorSink::Instance().Errors().size();
        const frame::TransferOutcome outcome = loaded.Download();
        if (!outcome.finished) download.Fail("the download did not finish");
        // What the device itself refused (a mode its block does not permit) it does not hold.
        std::set<Address> refused, written;
        const auto& log = device.Log();
        for (size_t i = std::max(firstTransaction, log.first()); i < log.size(); ++i)
            if (log[i].request.write)
                (log[i].answer.Ok() ? written : refused).insert({log[i].request.slot, log[i].request.index});
        const auto& parameters = *loaded.Context()->Parameters();
        const std::vector<std::string> unwritten =
            CompareDevice(download, device, parameters, expected, refused, written,
                          loaded.Context()->UserLevel(), before,
                          SaidHoldingNoValue(parameters, errorsBeforeDownload));
        // A request the DTM could not code is no value the device refused;
        // one holding no value is named by CompareDevice.
        const auto& errors = platform::app::ErrorSink::Instance().Errors();
        const bool uncoded = std::any_of(errors.begin() + static_cast<std::ptrdiff_t>(errorsBeforeDownload),
                                         errors.end(), [](const auto& error) {
                                             return error.description.find(" holds no value") == std::string::npos;
                                         });
        if (uncoded)
            download.Fail("the download did not code every request" + ErrorsSince(errorsBeforeDownload));
        else if (!unwritten.empty() && outcome.ok)
            download.Fail("the DTM reported the download as ok, though it did not write " +
                          std::to_string(unwritten.size()) + " elements holding no value (" + unwritten.front() + ", …)");
        else if (!download.Empty() && !outcome.ok)
            download.Fail("the DTM reported the download as failed");
    }
    return {saved, document, reversedDocument, download};
}

const char* FaultKnownFor(const std::vector<KnownFault>& known, frame::SimulatedDevice::Model model,
                          const std::string& name) {
    for (const KnownFault& k : known)
        if (name == k.className && (!k.model || *k.model == model)) return k.fault;
    return nullptr;
}

void JudgeCase(const std::string& heading, const std::string& failures, const char* fault) {
    if (!fault) {
        if (!failures.empty()) ADD_FAILURE() << heading << failures;
    } else if (failures.empty()) {
        ADD_FAILURE() << heading << " passes now: take it off the known faults (" << fault << ")";
    } else {
        std::printf("[  KNOWN   ] %s: %s\n", heading.c_str(), fault);
    }
}

void SweepTest::Reset() {
    platform::ui::Environment::Instance().Reset();
    platform::app::EventLoop::Instance().Reset();
    platform::app::MessageBoxHandler::Instance().Clear();
    platform::app::ErrorSink::Instance().Clear();
}

std::string CaseName(frame::SimulatedDevice::Model model, const char* className) {
    return std::string(model == frame::SimulatedDevice::Model::RXD214 ? "RXD214_" : "RXD218_") + className;
}

std::string TypeDocument(frame::SimulatedDevice::Model model) {
    return frame::DeviceTypeDocument(frame::kManufacturerId,
                                     model == frame::SimulatedDevice::Model::RXD214 ? frame::kRxd214 : frame::kRxd218);
}

}  // namespace dtm::testing::sweep
