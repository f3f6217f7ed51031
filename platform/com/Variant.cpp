/*
 * Implements the Variant value: a tag plus one payload that is a number union, a string, a shared
 * object pointer or an owned array, with copies that duplicate arrays element by element. It also
 * holds the VB-style conversions, comparisons, number and date parsing and formatting, and date
 * serial arithmetic. Conversions funnel through ConversionValue, which turns Empty, Boolean,
 * numbers and parsed strings into a double; each target then rounds and range-checks it. Date
 * serials count days from 1899-12-30, and before that day the time fraction counts away from zero.
 * The decimal separator is one process-wide value read by the parser and the formatters on every
 * call.
 */
#include "platform/com/Variant.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <utility>

#include "platform/com/VbText.h"

namespace platform::com {

namespace {

// Largest Decimal: 2^96 - 1, which as a double is 2^96.
constexpr double kMaxDecimal = 79228162514264337593543950335.0;
// Date serials from 0100-01-01 00:00:00 to 9999-12-31 23:59:59 lie strictly between these.
constexpr double kDateLow = -657435.0;
// 0100-01-01 is serial -657434, and a time on that day reads -657434.x, so -657435 itself is
// excluded. 9999-12-31 is 2958465, so the strict upper bound still admits every time on that day.
// NaN fails both comparisons.
constexpr double kDateHigh = 2958466.0;

// Set only through SetDecimalSeparator. ParseNumberText, FormatSingle and FormatDouble read it
// each time they run, so changing it changes how every later text is read and written.
char g_decimalSeparator = '.';

// Rounds half to even without depending on the floating-point environment.
template <class T>
T RoundHalfEven(T x) {
    // Exact ties go to the even neighbour. 2.5 gives below 2 and diff 0.5, and 2 is even, so 2.
    // 3.5 gives 4. -2.5 gives below -3, and fmod(-3, 2) is -1, so the result is -2.
    const T below = std::floor(x);
    const T diff = x - below;
    if (diff > T(0.5)) return below + 1;
    if (diff < T(0.5)) return below;
    return std::fmod(below, T(2)) == 0 ? below : below + 1;
}

// Rounds the quotient toward negative infinity, where / truncates toward zero. FloorDiv(-1, 12): q
// is 0, the remainder is -1 and the signs differ, so -1. DateSerial and TimeSerial rely on this to
// carry months and seconds below zero into the previous year or day.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counting the year from March puts February, and so the leap day, at the year's end. An era
    // is 400 Gregorian years, which is always 146097 days. The result is 0 for 1970-01-01.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct CivilDate {
    int64_t year;
    unsigned month, day;
};

// Inverse of DaysFromCivil: CivilFromDays(DaysFromCivil(y, m, d)) gives back y, m, d, and
// CivilFromDays(0) is 1970-01-01.
constexpr CivilDate CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Negative, because 1899-12-30 lies before 1970-01-01. A serial is DaysFromCivil(...) -
// kSerialZero, so serial 0 is 1899-12-30.
constexpr int64_t kSerialZero = DaysFromCivil(1899, 12, 30);

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1..12. ParseDateText checks the month before calling this.
unsigned DaysInMonth(int64_t y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The serial of day `day` plus a time fraction: before 1899-12-30 the fraction
// counts away from zero.
double MakeSerial(int64_t day, double fraction) {
    // MakeSerial(-1, 0.25) is -1.25, which is 06:00 on 1899-12-29. MakeSerial(0, 0.5) is 0.5.
    return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

bool IsDateSerial(double serial) { return serial > kDateLow && serial < kDateHigh; }

// Splits a serial, rounding the time to `ticksPerDay` (86400 or 86400000).
DateParts SplitSerial(double serial, int64_t ticksPerDay) {
    if (!IsDateSerial(serial)) Raise(errOverflow);
    const double dayPart = std::trunc(serial);
    auto day = static_cast<int64_t>(dayPart);
    int64_t ticks = std::llround(std::fabs(serial - dayPart) * static_cast<double>(ticksPerDay));
    // A fraction such as 0.999999 rounds to ticksPerDay. Because the magnitude always runs forward
    // within its day, ++day is the next calendar day for negative days too. For example, -1.999999
    // becomes day 0 at 00:00.
    if (ticks >= ticksPerDay) {  // rounded up to midnight: the next calendar day
        ticks -= ticksPerDay;
        ++day;
    }
    const int64_t ms = ticksPerDay == 86400 ? ticks * 1000 : ticks;
    const CivilDate c = CivilFromDays(day + kSerialZero);
    DateParts p{};
    p.year = static_cast<int>(c.year);
    p.month = static_cast<int>(c.month);
    p.day = static_cast<int>(c.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    // The +7 keeps a negative day % 7 from going below zero. Day 1 gives (1 + 13) % 7 + 1 = 1, a
    // Sunday.
    p.weekday = static_cast<int>((day % 7 + 7 + 6) % 7 + 1);  // day 0 was a Saturday (7)
    return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

enum class NumberParse { Ok, Invalid, Overflow };

// The one number parser: blanks, sign, digits with an optional decimal
// separator, exponent E or D, blanks. Too small a value reads as 0.
NumberParse ParseNumberText(const std::string& text, double& out) {
    const char sep = g_decimalSeparator;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    std::string number;  // normalised for from_chars: '.' and 'e', no '+'
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    size_t mantissaDigits = 0;
    long order = 0;  // decimal exponent of the first significant digit, plus one
    bool significant = false;
    for (; i < n && IsDigit(text[i]); ++i, ++mantissaDigits) {
        number += text[i];
        if (text[i] != '0') significant = true;
        // Leading zeros of the integer part do not count. "00120" ends with order 3.
        if (significant) ++order;
    }
    if (i < n && text[i] == sep) {
        number += '.';
        for (++i; i < n && IsDigit(text[i]); ++i, ++mantissaDigits) {
            number += text[i];
            // In the fraction, each zero before the first significant digit lowers the order.
            // "0.001" gives order -2, because 1e-3 has its first digit at exponent -3, plus one.
            if (!significant) {
                if (text[i] != '0') significant = true;
                else --order;
            }
        }
    }
    // A sign or a separator alone, such as "-" or ".", has no digits and is Invalid.
    if (mantissaDigits == 0) return NumberParse::Invalid;
    long exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        number += 'e';
        ++i;
        bool negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            number += text[i++];
        }
        size_t expDigits = 0;
        for (; i < n && IsDigit(text[i]); ++i, ++expDigits) {
            number += text[i];
            // The cap keeps the accumulation from overflowing a long. Any exponent this large
            // already decides overflow or underflow on its own.
            if (exponent < 1000000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (expDigits == 0) return NumberParse::Invalid;
        if (negative) exponent = -exponent;
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) return NumberParse::Invalid;

    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves `value` as it was on out_of_range, so the code decides the value. "1e400"
    // has order 1 plus exponent 400, which is greater than 0, so it overflows. "0.001e-400" has
    // -402, so it reads as zero and keeps the sign: "-1e-400" gives -0.0.
    if (result.ec == std::errc::result_out_of_range) {
        if (order + exponent > 0) return NumberParse::Overflow;
        value = number[0] == '-' ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
        return NumberParse::Invalid;
    }
    out = value;
    return NumberParse::Ok;
}

// Overflow raises errOverflow, and malformed text falls out of the switch to errTypeMismatch.
double ParseOrRaise(const std::string& text) {
    double value = 0;
    switch (ParseNumberText(text, value)) {
        case NumberParse::Ok: return value;
        case NumberParse::Overflow: Raise(errOverflow);
        case NumberParse::Invalid: break;
    }
    Raise(errTypeMismatch);
}

// Blanks-trimmed, ASCII case-insensitive equality with a lower-case word.
bool IsWord(const std::string& text, const char* lowerWord) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    size_t k = 0;
    for (; b < e; ++b, ++k) {
        const char c = text[b];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lowerWord[k] == '\0' || lower != lowerWord[k]) return false;
    }
    return lowerWord[k] == '\0';
}

// Reads up to `maxDigits` digits (at least one) from text[i].
bool ReadNumberField(const std::string& text, size_t& i, size_t minDigits, size_t maxDigits, int& out) {
    size_t count = 0;
    out = 0;
    while (i < text.size() && IsDigit(text[i]) && count < maxDigits) {
        out = out * 10 + (text[i++] - '0');
        ++count;
    }
    return count >= minDigits && !(i < text.size() && IsDigit(text[i]));
}

// "hh:nn[:ss]" from text[i]; seconds of the day.
bool ReadTime(const std::string& text, size_t& i, int& seconds) {
    int h = 0, n = 0, s = 0;
    if (!ReadNumberField(text, i, 1, 2, h) || i >= text.size() || text[i] != ':') return false;
    ++i;
    if (!ReadNumberField(text, i, 1, 2, n)) return false;
    if (i < text.size() && text[i] == ':') {
        ++i;
        if (!ReadNumberField(text, i, 1, 2, s)) return false;
    }
    if (h > 23 || n > 59 || s > 59) return false;
    seconds = h * 3600 + n * 60 + s;
    return true;
}

// "yyyy-mm-dd[ hh:nn[:ss]]", "yyyy-mm-ddThh:nn[:ss[.fff]]" or "hh:nn[:ss]",
// surrounded by blanks.
bool ParseDateText(const std::string& text, double& serial) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    int64_t day = 0;
    int seconds = 0;
    double fraction = 0;  // of the seconds
    int y = 0, m = 0, d = 0;
    if (ReadNumberField(text, i, 4, 4, y) && i < text.size() && text[i] == '-') {
        ++i;
        if (!ReadNumberField(text, i, 1, 2, m) || i >= text.size() || text[i] != '-') return false;
        ++i;
        if (!ReadNumberField(text, i, 1, 2, d)) return false;
        if (y < 100 || m < 1 || m > 12 || d < 1 || static_cast<unsigned>(d) > DaysInMonth(y, static_cast<unsigned>(m))) {
            return false;
        }
        day = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kSerialZero;
        // The time follows blanks, or the "T" of the XML form written into FDT
        // documents, whose seconds may carry a fraction.
        if (i < text.size() && text[i] == 'T') {
            const size_t time = ++i;
            if (!ReadTime(text, i, seconds)) return false;
            // Counts the colons between the 'T' and the end of the time to learn whether seconds
            // were given. Only then may a fraction follow: "T10:20:30.25" gives 37230 seconds plus
            // 0.25. "T10:20.5" leaves ".5" unread, and the text is rejected.
            const bool hasSeconds = std::count(text.begin() + static_cast<std::ptrdiff_t>(time),
                                               text.begin() + static_cast<std::ptrdiff_t>(i), ':') == 2;
            if (hasSeconds && i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
                // Each digit weighs a tenth of the one before: ".25" adds 0.2 + 0.05.
                for (double scale = 0.1; ++i < text.size() && IsDigit(text[i]); scale /= 10)
                    fraction += (text[i] - '0') * scale;
            }
        } else {
            size_t j = i;
            while (j < text.size() && text[j] == ' ') ++j;
            // Blanks are taken as the lead-in to a time only when something follows them. Trailing
            // blanks alone are left for the final skip, so "1899-12-30 " is a plain date.
            if (j > i && j < text.size()) {
                i = j;
                if (!ReadTime(text, i, seconds)) return false;
            }
        }
    } else {
        i = start;
        if (!ReadTime(text, i, seconds)) return false;
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (i != text.size()) return false;
    // "1899-12-29 06:00" gives day -1 and fraction 0.25, so serial -1.25.
    serial = MakeSerial(day, (seconds + fraction) / 86400.0);
    return true;
}

// The element types an Array may be built with. Empty, Null, Error and Array are not among them,
// so Variant::Array raises errInvalidArgument for those.
bool IsValidElementType(VarType t) {
    switch (t) {
        case VarType::Integer:
        case VarType::Long:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Date:
        case VarType::String:
        case VarType::Object:
        case VarType::Boolean:
        case VarType::Variant:
        case VarType::Decimal:
        case VarType::Byte:
            return true;
        default:
            return false;
    }
}

// The value of every new element, in Array and in ReDimPreserve. Variant elements start Empty,
// Object elements start as Nothing, and a type without a case also gets Empty.
Variant ZeroOf(VarType t) {
    switch (t) {
        case VarType::Integer: return Variant::Int(0);
        case VarType::Long: return Variant::Lng(0);
        case VarType::Single: return Variant::Sng(0);
        case VarType::Double: return Variant::Dbl(0);
        case VarType::Currency: return Variant::Cur(0);
        case VarType::Date: return Variant::Date(0);
        case VarType::String: return Variant::Str({});
        case VarType::Object: return Variant::Obj(nullptr);
        case VarType::Boolean: return Variant::Bool(false);
        case VarType::Decimal: return Variant::Dec(0);
        case VarType::Byte: return Variant::Byte(0);
        default: return Variant();
    }
}

const char* TypeNameOf(VarType t) {
    switch (t) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Integer: return "Integer";
        case VarType::Long: return "Long";
        case VarType::Single: return "Single";
        case VarType::Double: return "Double";
        case VarType::Currency: return "Currency";
        case VarType::Date: return "Date";
        case VarType::String: return "String";
        case VarType::Object: return "Object";
        case VarType::Error: return "Error";
        case VarType::Boolean: return "Boolean";
        case VarType::Variant: return "Variant";
        case VarType::Decimal: return "Decimal";
        case VarType::Byte: return "Byte";
        default: return "Unknown";
    }
}

constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();

// Number of elements of lbound..ubound; below zero or more than a Long counts → 9.
size_t ElementCount(int32_t lbound, int32_t ubound) {
    const int64_t count = static_cast<int64_t>(ubound) - lbound + 1;
    if (count < 0 || count > kMaxElements) Raise(errSubscript);
    return static_cast<size_t>(count);
}

// `count` elements from `lbound` must end at an upper bound that a Long holds
// (an empty array needs lbound - 1, which the lowest Long does not have) → 9.
void CheckBounds(int32_t lbound, size_t count) {
    // lbound INT32_MAX with 2 elements would need ubound INT32_MAX + 1, which also raises 9.
    if (count > static_cast<size_t>(kMaxElements)) Raise(errSubscript);
    const int64_t ubound = static_cast<int64_t>(lbound) + static_cast<int64_t>(count) - 1;
    if (ubound < std::numeric_limits<int32_t>::min() || ubound > std::numeric_limits<int32_t>::max()) {
        Raise(errSubscript);
    }
}

// -0.0 and 0.0 compare Equal here, unlike SameDouble.
Cmp CompareDoubles(double a, double b) {
    // NaN equals NaN and lies above every number, so arrays holding NaN still compare.
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB) return nanA == nanB ? Cmp::Equal : (nanA ? Cmp::Greater : Cmp::Less);
    if (a < b) return Cmp::Less;
    if (a > b) return Cmp::Greater;
    return Cmp::Equal;
}

Cmp CompareStrings(const std::string& a, const std::string& b) {
    const int c = a.compare(b);  // char_traits<char> compares bytes as unsigned char
    return c < 0 ? Cmp::Less : (c > 0 ? Cmp::Greater : Cmp::Equal);
}

// Stricter than CompareDoubles: it tells -0.0 from 0.0. Identical(Dbl(0), Dbl(-0.0)) is false,
// while Compare finds the two Equal.
bool SameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

// Payload access for this file. Each accessor expects the subtype that holds it.
struct VariantAccess {
    // The accessors use std::get. The wrong alternative throws std::bad_variant_access instead of
    // raising a VB error, so callers check the tag first.
    static const Variant::Num& NumOf(const Variant& v) { return std::get<Variant::Num>(v.payload_); }
    static const std::string& StrOf(const Variant& v) { return std::get<std::string>(v.payload_); }
    static const std::shared_ptr<Object>& ObjOf(const Variant& v) {
        return std::get<std::shared_ptr<Object>>(v.payload_);
    }
    static const SafeArray& ArrOf(const Variant& v) { return *std::get<std::unique_ptr<SafeArray>>(v.payload_); }
    // A number, a Date or a Boolean: a payload that reads as a number.
    static bool IsNumeric(const Variant& v) {
        // Narrower than the free IsNumeric: Empty and strings are not included here.
        return v.IsNumberType() || v.type_ == VarType::Date || v.type_ == VarType::Boolean;
    }
    // The exact value of a number, Date or Boolean (-1/0) subtype.
    static double Number(const Variant& v) {
        // Currency, Decimal, Date and Double all read the f64 member. A Single is widened to
        // double exactly.
        const Variant::Num& n = NumOf(v);
        switch (v.type_) {
            case VarType::Integer: return n.i16;
            case VarType::Long: return n.i32;
            case VarType::Byte: return n.u8;
            case VarType::Single: return n.f32;
            case VarType::Boolean: return n.b ? -1.0 : 0.0;
            default: return n.f64;
        }
    }
    static float SingleValue(const Variant& v) { return NumOf(v).f32; }
    static SafeArray& MutableArray(Variant& v) {
        if (v.type_ != VarType::Array) Raise(errTypeMismatch);
        return *std::get<std::unique_ptr<SafeArray>>(v.payload_);
    }
    // Expects a and b to have the same VarTypeCode, which Identical checks first. Objects compare
    // by pointer identity. Byte arrays compare their byte vectors, and other arrays compare their
    // elements recursively through Identical. Empty, Null and Error carry no compared payload, so
    // any two Errors are identical.
    static bool SamePayload(const Variant& a, const Variant& b) {
        switch (a.type_) {
            case VarType::Empty:
            case VarType::Null:
            case VarType::Error:
                return true;
            case VarType::Integer: return NumOf(a).i16 == NumOf(b).i16;
            case VarType::Long: return NumOf(a).i32 == NumOf(b).i32;
            case VarType::Byte: return NumOf(a).u8 == NumOf(b).u8;
            case VarType::Boolean: return NumOf(a).b == NumOf(b).b;
            case VarType::Single: return SameDouble(NumOf(a).f32, NumOf(b).f32);
            case VarType::String: return StrOf(a) == StrOf(b);
            case VarType::Object: return ObjOf(a) == ObjOf(b);
            case VarType::Array: {
                const SafeArray& x = ArrOf(a);
                const SafeArray& y = ArrOf(b);
                if (x.elementType != y.elementType || x.lbound != y.lbound || x.size() != y.size()) return false;
                if (x.elementType == VarType::Byte) return x.bytes == y.bytes;
                for (size_t i = 0; i < x.items.size(); ++i) {
                    if (!Identical(x.items[i], y.items[i])) return false;
                }
                return true;
            }
            default: return SameDouble(NumOf(a).f64, NumOf(b).f64);
        }
    }
};

namespace {

// A byte array keeps its data in `bytes` and every other array in `items`. The vector a kind does
// not use stays empty.
std::unique_ptr<SafeArray> MakeArray(VarType elementType, int32_t lbound, std::vector<Variant> items) {
    return std::make_unique<SafeArray>(SafeArray{elementType, lbound, std::move(items), {}});
}

std::unique_ptr<SafeArray> MakeByteArray(int32_t lbound, std::vector<uint8_t> bytes) {
    return std::make_unique<SafeArray>(SafeArray{VarType::Byte, lbound, {}, std::move(bytes)});
}

// The value of `v` for a numeric conversion: Empty 0, Boolean -1/0, a String parsed.
double ConversionValue(const Variant& v) {
    if (VariantAccess::IsNumeric(v)) return VariantAccess::Number(v);
    switch (v.Type()) {
        case VarType::Empty: return 0;
        case VarType::Null: Raise(errInvalidNull);
        case VarType::String: return ParseOrRaise(v.StrRef());
        default: Raise(errTypeMismatch);
    }
}

template <class T>
T ToIntegral(const Variant& v) {
    const double x = ConversionValue(v);
    if (std::isnan(x)) Raise(errOverflow);
    const double r = RoundHalfEven(x);
    if (!(r >= static_cast<double>(std::numeric_limits<T>::min()) &&
          r <= static_cast<double>(std::numeric_limits<T>::max()))) {
        Raise(errOverflow);
    }
    return static_cast<T>(r);
}

}  // namespace

// ---- Variant ----

// One tag, and the numeric value sharing storage with the string, object and array.
static_assert(sizeof(Variant) <= 48, "Variant is embedded in every parameter element: keep it small");
static_assert(std::is_nothrow_move_constructible_v<Variant> && std::is_nothrow_move_assignable_v<Variant>);

Variant::Variant() noexcept = default;

Variant::Variant(VarType type, Payload payload) noexcept : payload_(std::move(payload)), type_(type) {}

Variant::Variant(VarType type, Num num) noexcept : payload_(std::in_place_type<Num>, num), type_(type) {}

// An array is rebuilt from a copy of its SafeArray, which copies every element. A string is
// copied, and an object's shared_ptr is shared, so both Variants refer to the same object.
Variant::Variant(const Variant& o)
    : payload_(std::visit(
          [](const auto& p) -> Payload {
              if constexpr (std::is_same_v<std::decay_t<decltype(p)>, std::unique_ptr<SafeArray>>) {
                  return std::make_unique<SafeArray>(*p);  // arrays are copied, as VB does
              } else {
                  return p;
              }
          },
          o.payload_)),
      type_(o.type_) {}

// The source is left Empty with a zeroed number, so a moved-from Variant reads as Empty.
Variant::Variant(Variant&& o) noexcept : payload_(std::move(o.payload_)), type_(o.type_) {
    o.type_ = VarType::Empty;
    o.payload_ = Num{};
}

// The fallback builds the full copy first and only then moves it in. If copying throws, *this is
// unchanged, and an `o` that lives inside this Variant's array is copied before that array is
// destroyed.
Variant& Variant::operator=(const Variant& o) {
    if (this == &o) return *this;
    // A number over a number, a text over a text: in place, without a temporary.
    if (auto* num = std::get_if<Num>(&payload_)) {
        if (const auto* from = std::get_if<Num>(&o.payload_)) {
            *num = *from;
            type_ = o.type_;
            return *this;
        }
    } else if (auto* text = std::get_if<std::string>(&payload_)) {
        if (const auto* from = std::get_if<std::string>(&o.payload_)) {
            *text = *from;
            type_ = o.type_;
            return *this;
        }
    }
    *this = Variant(o);
    return *this;
}

// A string, object or array here might contain `o`, so `o` is moved into `taken` before anything
// is touched. The old payload is swapped into `taken` and destroyed at the closing brace, after
// the new value is in place.
Variant& Variant::operator=(Variant&& o) noexcept {
    if (this == &o) return *this;
    if (auto* num = std::get_if<Num>(&payload_)) {
        if (const auto* from = std::get_if<Num>(&o.payload_)) {
            *num = *from;
        } else {
            // A number owns nothing that `o` could live in: its payload moves in directly.
            payload_ = std::move(o.payload_);
        }
        type_ = o.type_;
        o.type_ = VarType::Empty;
        o.payload_ = Num{};
        return *this;
    }
    {
        // `o` may live inside this Variant's array: take it out before the old payload goes.
        Variant taken(std::move(o));
        std::swap(type_, taken.type_);
        payload_.swap(taken.payload_);
    }
    return *this;
}

Variant::~Variant() = default;

Variant::Variant(std::string s) : payload_(std::move(s)), type_(VarType::String) {}

// A null pointer gives an empty String, not a fault.
Variant::Variant(const char* s) : payload_(std::in_place_type<std::string>, s ? s : ""), type_(VarType::String) {}

Variant Variant::Null() { return Variant(VarType::Null, Num{}); }

// An Error subtype with a fixed code. SamePayload ignores Error codes, so Identical finds every
// Error Variant identical to Missing.
Variant Variant::Missing() { return Variant(VarType::Error, Num{.i32 = static_cast<int32_t>(0x80020004u)}); }

Variant Variant::Int(int16_t x) { return Variant(VarType::Integer, Num{.i16 = x}); }

Variant Variant::Lng(int32_t x) { return Variant(VarType::Long, Num{.i32 = x}); }

Variant Variant::Byte(uint8_t x) { return Variant(VarType::Byte, Num{.u8 = x}); }

Variant Variant::Sng(float x) { return Variant(VarType::Single, Num{.f32 = x}); }

Variant Variant::Dbl(double x) { return Variant(VarType::Double, Num{.f64 = x}); }

// 1.23456 scales to 12345.6, rounds to 12346 and gives 1.2346. -0.00005 rounds to 0, and the
// `scaled == 0` test stores +0.0, never -0.0.
Variant Variant::Cur(double x) {
    if (!std::isfinite(x)) Raise(errOverflow);
    // The product of a double and 10000 fits the 64-bit mantissa exactly, so
    // rounding is exact and applying Cur to its own result changes nothing.
    const long double scaled = RoundHalfEven(static_cast<long double>(x) * 10000.0L);
    if (scaled > 9223372036854775807.0L || scaled < -9223372036854775808.0L) Raise(errOverflow);
    return Variant(VarType::Currency, Num{.f64 = scaled == 0 ? 0.0 : static_cast<double>(scaled / 10000.0L)});
}

// NaN fails the `<=` test and raises errOverflow. The value is stored as given, without rounding.
Variant Variant::Dec(double x) {
    if (!(std::fabs(x) <= kMaxDecimal)) Raise(errOverflow);
    return Variant(VarType::Decimal, Num{.f64 = x});
}

Variant Variant::Date(double serial) {
    if (!IsDateSerial(serial)) Raise(errOverflow);
    return Variant(VarType::Date, Num{.f64 = serial});
}

Variant Variant::Bool(bool x) { return Variant(VarType::Boolean, Num{.b = x}); }

Variant Variant::Str(std::string s) { return Variant(std::move(s)); }

Variant Variant::Obj(std::shared_ptr<Object> p) { return Variant(VarType::Object, std::move(p)); }

// Array(Integer, 1, 3) holds three Integer zeros at indexes 1..3. An element type
// IsValidElementType rejects raises errInvalidArgument, and a ubound below lbound - 1 raises 9.
Variant Variant::Array(VarType elementType, int32_t lbound, int32_t ubound) {
    if (!IsValidElementType(elementType)) Raise(errInvalidArgument);
    const size_t count = ElementCount(lbound, ubound);
    if (elementType == VarType::Byte) {
        return Variant(VarType::Array, MakeByteArray(lbound, std::vector<uint8_t>(count, 0)));
    }
    return Variant(VarType::Array, MakeArray(elementType, lbound, std::vector<Variant>(count, ZeroOf(elementType))));
}

Variant Variant::ByteArray(std::vector<uint8_t> bytes, int32_t lbound) {
    CheckBounds(lbound, bytes.size());
    return Variant(VarType::Array, MakeByteArray(lbound, std::move(bytes)));
}

Variant Variant::VariantArray(std::vector<Variant> items, int32_t lbound) {
    CheckBounds(lbound, items.size());
    return Variant(VarType::Array, MakeArray(VarType::Variant, lbound, std::move(items)));
}

int32_t Variant::VarTypeCode() const noexcept {
    if (type_ == VarType::Array) {
        // The element type is ORed into the Array flag, so arrays of different element types have
        // different codes and Identical tells them apart.
        return static_cast<int32_t>(VarType::Array) | static_cast<int32_t>(VariantAccess::ArrOf(*this).elementType);
    }
    return static_cast<int32_t>(type_);
}

VarType Variant::ElementType() const { return ArrayRef().elementType; }

bool Variant::IsByteArray() const noexcept {
    return type_ == VarType::Array && VariantAccess::ArrOf(*this).elementType == VarType::Byte;
}

bool Variant::IsNothing() const noexcept { return type_ == VarType::Object && !VariantAccess::ObjOf(*this); }

bool Variant::IsNumberType() const noexcept {
    switch (type_) {
        case VarType::Integer:
        case VarType::Long:
        case VarType::Byte:
        case VarType::Single:
        case VarType::Double:
        case VarType::Currency:
        case VarType::Decimal:
            return true;
        default:
            return false;
    }
}

const std::string& Variant::StrRef() const {
    if (type_ != VarType::String) Raise(errTypeMismatch);
    return VariantAccess::StrOf(*this);
}

std::shared_ptr<Object> Variant::ObjRef() const {
    if (type_ != VarType::Object) Raise(errTypeMismatch);
    return VariantAccess::ObjOf(*this);
}

double Variant::DateSerial() const {
    if (type_ != VarType::Date) Raise(errTypeMismatch);
    return VariantAccess::NumOf(*this).f64;
}

const SafeArray& Variant::ArrayRef() const {
    if (type_ != VarType::Array) Raise(errTypeMismatch);
    return VariantAccess::ArrOf(*this);
}

int32_t Variant::LBound() const { return ArrayRef().lbound; }

// Every array's bounds fit a Long (ByteArray, VariantArray, ElementCount check them).
int32_t Variant::UBound() const {
    const SafeArray& a = ArrayRef();
    return static_cast<int32_t>(static_cast<int64_t>(a.lbound) + static_cast<int64_t>(a.size()) - 1);
}

// Fits an Int32 for the same reason UBound does.
int32_t Variant::Count() const { return static_cast<int32_t>(ArrayRef().size()); }

namespace {
// With lbound 1 and three elements, index 3 is slot 2. Index 0 or index 4 raises 9.
size_t SlotOf(const SafeArray& a, int32_t index) {
    const int64_t offset = static_cast<int64_t>(index) - a.lbound;
    if (offset < 0 || offset >= static_cast<int64_t>(a.size())) Raise(errSubscript);
    return static_cast<size_t>(offset);
}
}  // namespace

Variant Variant::At(int32_t index) const {
    const SafeArray& a = ArrayRef();
    const size_t slot = SlotOf(a, index);
    // A byte array returns a new Byte Variant. Any other array returns a copy of the element, so
    // changing the result does not change the array.
    return a.elementType == VarType::Byte ? Variant::Byte(a.bytes[slot]) : a.items[slot];
}

void Variant::Set(int32_t index, const Variant& v) {
    SafeArray& a = VariantAccess::MutableArray(*this);
    const size_t slot = SlotOf(a, index);
    if (a.elementType == VarType::Byte) {
        // The value is converted to the element type before it is stored. Setting "7" on an
        // Integer array stores Int 7. A conversion that raises leaves the element unchanged, and a
        // Variant array stores the value as it is.
        a.bytes[slot] = CByte(v);
    } else {
        a.items[slot] = ToVarType(v, a.elementType);
    }
}

// The lbound is kept. Growing fills with ZeroOf values, and shrinking drops the tail. A ubound of
// lbound - 1 empties the array.
void Variant::ReDimPreserve(int32_t ubound) {
    SafeArray& a = VariantAccess::MutableArray(*this);
    const size_t count = ElementCount(a.lbound, ubound);
    if (a.elementType == VarType::Byte) {
        a.bytes.resize(count, 0);
    } else {
        a.items.resize(count, ZeroOf(a.elementType));
    }
}

std::vector<uint8_t> Variant::ToBytes() const { return BytesRef(); }

const std::vector<uint8_t>& Variant::BytesRef() const {
    if (!IsByteArray()) Raise(errTypeMismatch);
    return VariantAccess::ArrOf(*this).bytes;
}

// ---- Conversions ----

uint8_t CByte(const Variant& v) { return ToIntegral<uint8_t>(v); }
int16_t CInt(const Variant& v) { return ToIntegral<int16_t>(v); }
// Boolean, Single, Double, Currency, Decimal, Date and String still go through rounding and the
// range check. True gives -1.
int32_t CLng(const Variant& v) {
    // The whole-number subtypes fit as they are: no rounding, no range to check.
    switch (v.Type()) {
        case VarType::Integer: return VariantAccess::NumOf(v).i16;
        case VarType::Long: return VariantAccess::NumOf(v).i32;
        case VarType::Byte: return VariantAccess::NumOf(v).u8;
        default: return ToIntegral<int32_t>(v);
    }
}

float CSng(const Variant& v) {
    if (v.Type() == VarType::Single) return VariantAccess::SingleValue(v);
    const double x = ConversionValue(v);
    // Narrowing rounds to the nearest float, so a double just above the largest float still gets
    // through this check.
    if (std::fabs(x) > static_cast<double>(FLT_MAX)) Raise(errOverflow);  // NaN passes
    return static_cast<float>(x);
}

double CDbl(const Variant& v) { return ConversionValue(v); }

// The words "True" and "False" are matched in any case and with blanks around them. Other strings
// must parse as numbers: "0" is false, "2" is true and "yes" raises 13.
bool CBool(const Variant& v) {
    if (v.IsString()) {
        if (IsWord(v.StrRef(), "true")) return true;
        if (IsWord(v.StrRef(), "false")) return false;
    }
    return ConversionValue(v) != 0;  // NaN is not 0
}

// Booleans become "True" or "False", and Dates go through FormatDate. Error, Object and Array
// values raise 13.
std::string CStr(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty: return {};
        case VarType::Null: Raise(errInvalidNull);
        case VarType::String: return v.StrRef();
        case VarType::Boolean: return VariantAccess::Number(v) != 0 ? "True" : "False";
        case VarType::Integer:
        case VarType::Long:
        case VarType::Byte:
            return std::to_string(static_cast<int32_t>(VariantAccess::Number(v)));
        case VarType::Single: return FormatSingle(VariantAccess::SingleValue(v));
        case VarType::Double:
        case VarType::Currency:
        case VarType::Decimal:
            return FormatDouble(VariantAccess::Number(v));
        case VarType::Date: return FormatDate(VariantAccess::Number(v));
        default: Raise(errTypeMismatch);
    }
}

// Numbers and Booleans are taken as serials and range-checked by Variant::Date. True is serial -1,
// which is 1899-12-29.
Variant CDate(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty: return Variant::Date(0);
        case VarType::Null: Raise(errInvalidNull);
        case VarType::Date: return v;
        case VarType::String: {
            double serial = 0;
            if (!ParseDateText(v.StrRef(), serial)) Raise(errTypeMismatch);
            return Variant::Date(serial);
        }
        default:
            if (!VariantAccess::IsNumeric(v)) Raise(errTypeMismatch);
            return Variant::Date(VariantAccess::Number(v));
    }
}

Variant CVar(const Variant& v) { return v; }

// Currency and Decimal take the raw ConversionValue, so a String is parsed and then scaled or
// range-checked. An Object target accepts any object, Nothing included, and returns it unchanged.
// An Empty, Null, Error or Array target raises errInvalidArgument.
Variant ToVarType(const Variant& v, VarType target) {
    switch (target) {
        case VarType::Variant: return v;
        case VarType::Integer: return Variant::Int(CInt(v));
        case VarType::Long: return Variant::Lng(CLng(v));
        case VarType::Byte: return Variant::Byte(CByte(v));
        case VarType::Single: return Variant::Sng(CSng(v));
        case VarType::Double: return Variant::Dbl(CDbl(v));
        case VarType::Currency: return Variant::Cur(ConversionValue(v));
        case VarType::Decimal: return Variant::Dec(ConversionValue(v));
        case VarType::Date: return CDate(v);
        case VarType::String: return Variant::Str(CStr(v));
        case VarType::Boolean: return Variant::Bool(CBool(v));
        case VarType::Object:
            if (!v.IsObject()) Raise(errTypeMismatch);
            return v;
        default: Raise(errInvalidArgument);
    }
}

// ---- Tests ----

bool IsNumeric(const Variant& v) {
    switch (v.Type()) {
        case VarType::Empty:
        case VarType::Boolean:
            return true;
        case VarType::String: {
            double value = 0;
            return ParseNumberText(v.StrRef(), value) == NumberParse::Ok;
        }
        default:
            return v.IsNumberType();
    }
}

// An Integer array gives "Integer()", an empty object reference gives "Nothing", and a set object
// gives "Object".
std::string TypeName(const Variant& v) {
    if (v.IsArray()) return std::string(TypeNameOf(v.ElementType())) + "()";
    if (v.IsNothing()) return "Nothing";
    return TypeNameOf(v.Type());
}

int32_t LBound(const Variant& v) { return v.LBound(); }
int32_t UBound(const Variant& v) { return v.UBound(); }

// ---- Comparison ----

Cmp Compare(const Variant& a, const Variant& b) {
    if (a.IsNull() || b.IsNull()) return Cmp::Null;
    const bool numA = VariantAccess::IsNumeric(a), numB = VariantAccess::IsNumeric(b);
    if ((!numA && !a.IsString() && !a.IsEmpty()) || (!numB && !b.IsString() && !b.IsEmpty())) {
        Raise(errTypeMismatch);
    }
    if (a.IsEmpty() && b.IsEmpty()) return Cmp::Equal;
    if (a.IsString() || b.IsString()) {
        if (numA) return Cmp::Less;
        if (numB) return Cmp::Greater;
        static const std::string empty;
        return CompareStrings(a.IsString() ? a.StrRef() : empty, b.IsString() ? b.StrRef() : empty);
    }
    return CompareDoubles(numA ? VariantAccess::Number(a) : 0.0, numB ? VariantAccess::Number(b) : 0.0);
}

// v is converted as a numeric conversion would: a string is parsed, and an object raises 13.
Cmp CompareTo(const Variant& v, double literal) {
    if (v.IsNull()) return Cmp::Null;
    return CompareDoubles(ConversionValue(v), literal);
}

// Int(1) and Lng(1) are not identical, and neither are Dbl(0) and Dbl(-0.0). Compare finds both
// pairs Equal.
bool Identical(const Variant& a, const Variant& b) {
    return a.VarTypeCode() == b.VarTypeCode() && VariantAccess::SamePayload(a, b);
}

// ---- Number text ----

bool ParseNumber(const std::string& text, double& out) {
    double value = 0;
    // `out` is written only on success, so it keeps its value when the text does not parse.
    if (ParseNumberText(text, value) != NumberParse::Ok) return false;
    out = value;
    return true;
}

void SetDecimalSeparator(char sep) { g_decimalSeparator = sep; }
char DecimalSeparator() { return g_decimalSeparator; }

// Both formatters pass the current decimal separator, so a text written under one separator parses
// back only under the same one.
std::string FormatSingle(float v) { return vb::NumberText(v, 7, g_decimalSeparator); }
std::string FormatDouble(double v) { return vb::NumberText(v, 15, g_decimalSeparator); }

// Times are rounded to whole seconds. Serial 0.5 gives "12:00:00", serial 1 gives "1899-12-31" and
// -1.25 gives "1899-12-29 06:00:00". Serial 0 gives "00:00:00", because the day check comes before
// the midnight check.
std::string FormatDate(double serial) {
    const DateParts p = SplitSerial(serial, 86400);
    char date[32];
    char time[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", p.year, p.month, p.day);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    if (p.year == 1899 && p.month == 12 && p.day == 30) return time;
    if (p.hour == 0 && p.minute == 0 && p.second == 0) return date;
    return std::string(date) + " " + time;
}

// ---- Dates ----

double DateSerial(int year, int month, int day) {
    int64_t y = year;
    // Two-digit years are windowed: 0..29 become 2000..2029 and 30..99 become 1930..1999. Other
    // years are used as they are.
    if (y >= 0 && y <= 29) {
        y += 2000;
    } else if (y >= 30 && y <= 99) {
        y += 1900;
    }
    // Months outside 1..12 carry into the year. Month 0 gives monthIndex -1 and yearShift -1, so
    // December of the year before; month 13 gives January of the next year. Day 0 is the last day
    // of the previous month. A result outside the date range raises errInvalidArgument.
    const int64_t monthIndex = static_cast<int64_t>(month) - 1;
    const int64_t yearShift = FloorDiv(monthIndex, 12);
    y += yearShift;
    const auto m = static_cast<unsigned>(monthIndex - yearShift * 12 + 1);
    const int64_t days = DaysFromCivil(y, m, 1) - kSerialZero + (static_cast<int64_t>(day) - 1);
    if (days <= kDateLow || days >= kDateHigh) Raise(errInvalidArgument);
    return static_cast<double>(days);
}

// TimeSerial(-6, 0, 0): total -21600 gives day -1 with 64800 seconds left, so fraction 0.75.
// MakeSerial then gives -1.75, which is 18:00 on 1899-12-29.
double TimeSerial(int hour, int minute, int second) {
    const int64_t total = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    const int64_t day = FloorDiv(total, 86400);
    const double serial = MakeSerial(day, static_cast<double>(total - day * 86400) / 86400.0);
    if (!IsDateSerial(serial)) Raise(errInvalidArgument);
    return serial;
}

// Like FormatDate's split, but rounded to the millisecond, so `millisecond` is filled.
DateParts SplitDate(double serial) { return SplitSerial(serial, 86400000); }

// Maps a serial onto a scale without the jump at zero. Serial -1.25 gives -1 + 0.25 = -0.75, which
// is 18 hours before 1899-12-30 00:00.
double DateMoment(double serial) {
    const double day = std::trunc(serial);
    return day + std::fabs(serial - day);
}

// Inverse of DateMoment: -0.75 floors to -1 with 0.25 left over, and MakeSerial gives -1.25. A
// moment outside the date range is returned unchanged.
double MomentDate(double moment) {
    if (!IsDateSerial(moment)) return moment;
    const double day = std::floor(moment);
    return MakeSerial(static_cast<int64_t>(day), moment - day);
}

}  // namespace platform::com
