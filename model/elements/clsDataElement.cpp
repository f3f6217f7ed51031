#include "model/elements/clsDataElement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>

#include "core/services/ConvStr.h"
#include "core/services/ProjectHelpers.h"
#include "model/elements/UnitConversion.h"
#include "model/elements/clsDataModel.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"
#include "platform/com/Error.h"
#include "platform/com/FastCast.h"
#include "platform/com/VbText.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/TransactionData.h"
#include "platform/rt/UserInfo.h"

namespace dtm {

using platform::P;
using platform::Variant;
using platform::rt::TransactionData;
namespace com = platform::com;
namespace vb = platform::com::vb;

namespace {

// Whether the first entry of the "|"-separated list that begins with the key is
// the key & `text` already. `barKey` is the key behind a "|": the entry is found
// by one search of the list instead of entry by entry.
bool IndexEntryIs(std::string_view list, std::string_view barKey, std::string_view text) {
    const std::string_view key = barKey.substr(1);
    size_t start = 0;
    if (!list.starts_with(key)) {
        // Every entry begins behind a "|": a search that skips by the key's
        // length passes most of them without looking at each.
        const auto at = std::search(list.begin(), list.end(),
                                    std::boyer_moore_horspool_searcher(barKey.begin(), barKey.end()));
        if (at == list.end()) return false;
        start = static_cast<size_t>(at - list.begin()) + 1;
    }
    const size_t bar = list.find('|', start);
    const std::string_view entry = list.substr(start, bar == std::string_view::npos ? bar : bar - start);
    return entry.size() == key.size() + text.size() && entry.ends_with(text);
}

constexpr int32_t kErrNotValid = 0x2000;
constexpr int32_t kErrOutOfRange = 0x4000;
constexpr int32_t kErrTooLong = 0x5000;
constexpr int32_t kErrBadCharacter = 0x6000;


bool IsNumericType(int32_t valueType) {
    return (valueType >= 2 && valueType <= 9) || valueType == 15 || valueType == 16;
}

// The codings of whole numbers.
bool IsIntegerType(int32_t valueType) { return (valueType >= 2 && valueType <= 7) || valueType == 16; }

bool HasFraction(double number) { return std::isfinite(number) && number != std::trunc(number); }

// Limits of a numeric value type; false for types without limits. A Single
// and a Double reach to the largest value they hold.
bool TypeLimits(int32_t valueType, double& lo, double& hi) {
    switch (valueType) {
        case 2: lo = 0; hi = 255; return true;
        case 3: lo = 0; hi = 65535; return true;
        case 4: lo = 0; hi = 16777215; return true;
        case 5: lo = -32768; hi = 32767; return true;
        case 6: lo = -8388608; hi = 8388607; return true;
        case 7: lo = -2147483648.0; hi = 2147483647.0; return true;
        case 8: hi = std::numeric_limits<float>::max(); lo = -hi; return true;
        case 9: hi = std::numeric_limits<double>::max(); lo = -hi; return true;
        case 15: lo = -7.92281625142643E+28; hi = 7.92281625142643E+28; return true;
        case 16: lo = 0; hi = 4294967295.0; return true;
        default: return false;
    }
}

// A number as a Single: the nearest one, also for a number past the largest
// Single by less than half a step ("3.4028235E+38", the largest Single in
// eight digits); overflow (error 6) beyond.
float NearestSingle(const Variant& number) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    constexpr double kRoundsToLargest = 0x1.ffffffp127;  // the largest Single and half a step
    if (number.Type() != com::VarType::Single) {
        const double d = com::CDbl(number);
        if (std::fabs(d) > kLargest && std::fabs(d) < kRoundsToLargest)
            return static_cast<float>(std::copysign(kLargest, d));
    }
    return com::CSng(number);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The number of a unit text "#code": 13 when it is no number, 6 when it is no unit code.
int32_t UnitCodeNumber(const std::string& digits) {
    const int32_t code = com::CLng(Variant(digits));
    if (!IsUnitCode(code)) com::Raise(com::errOverflow);
    return code;
}

// One whole number written with "." as decimal point, whatever the locale:
// blanks, sign, digits with one ".", an exponent E or D, blanks. Anything
// else (a second point, trailing letters) is not a number.
bool ParseDotNumber(const std::string& text, double& out) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    std::string s;
    s.reserve(e - b);
    size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') s += '-';
        ++i;
    }
    size_t digits = 0;
    bool point = false;
    for (; i < e; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            s += c;
        } else if (c == '.' && !point) {
            point = true;
            s += c;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < e && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        s += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) s += text[i++];
        size_t expDigits = 0;
        for (; i < e && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) s += text[i];
        if (expDigits == 0) return false;
    }
    if (i != e) return false;
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(out);
}

// True when `value` lies within the bounds (an Empty bound is open; a Null
// comparison counts as outside).
bool InRange(const Variant& value, const Variant& minValue, const Variant& maxValue) {
    if (!minValue.IsEmpty()) {
        com::Cmp c = com::Compare(value, minValue);
        if (c == com::Cmp::Less || c == com::Cmp::Null) return false;
    }
    if (!maxValue.IsEmpty()) {
        com::Cmp c = com::Compare(value, maxValue);
        if (c == com::Cmp::Greater || c == com::Cmp::Null) return false;
    }
    return true;
}

// Key of a value-list entry: the number before its first ":", -1 when that is
// not a number.
int32_t EntryKey(const std::string& keyText) {
    Variant key(keyText);
    if (!com::IsNumeric(key)) return -1;
    try {
        return com::CLng(key);
    } catch (const com::ComError&) {
        return -1;
    }
}

}  // namespace

// ---- Ranges ----

bool clsDataElement::GetRange(int32_t rangeIndex, Variant& minValue, Variant& maxValue) const {
    if (rangeIndex < 0) return false;
    const size_t i = static_cast<size_t>(rangeIndex);
    if (i >= m_Ranges.size()) return false;
    minValue = m_Ranges[i].first;
    maxValue = m_Ranges[i].second;
    return !minValue.IsEmpty() || !maxValue.IsEmpty();
}

void clsDataElement::SetRange(int32_t rangeIndex, const Variant& minValue, const Variant& maxValue) {
    if (rangeIndex < 0) return;
    const size_t i = static_cast<size_t>(rangeIndex);
    if (!minValue.IsEmpty() || !maxValue.IsEmpty()) {
        if (m_Ranges.size() <= i) m_Ranges.resize(i + 1);
        m_Ranges[i] = {minValue, maxValue};
        return;
    }
    if (m_Ranges.size() <= i) return;
    for (size_t k = i; k + 1 < m_Ranges.size(); ++k) m_Ranges[k] = std::move(m_Ranges[k + 1]);
    m_Ranges.back() = {};
}

// ---- Values ----

Variant clsDataElement::GetTypedValue(const Variant& aValue) const {
    if (aValue.IsEmpty()) return Variant();
    const int32_t type = ValueType;
    if (type == 0) return Variant();
    try {
        switch (type) {
            case 1:
                if (aValue.IsByteArray()) return aValue;
                if (aValue.IsString()) return HexToBytes(aValue.StrRef());
                return Variant::Null();
            case 2: return Variant::Byte(com::CByte(aValue));
            case 3:
            case 4:
            case 6:
            case 7: return Variant::Lng(com::CLng(aValue));
            case 5: return Variant::Int(com::CInt(aValue));
            case 8:
            case 9: {
                Variant number = aValue;
                if (aValue.IsString() && aValue.StrRef().find('.') != std::string::npos) {
                    double d = 0;
                    if (!ParseDotNumber(aValue.StrRef(), d)) return Variant::Null();
                    number = Variant::Dbl(d);
                }
                if (type == 8) return Variant::Sng(NearestSingle(number));
                return Variant::Dbl(com::CDbl(number));
            }
            case 10: return Variant::Bool(com::CBool(aValue));
            case 11:
            case 12:
            case 13: return com::CDate(aValue);
            case 14: return Variant(com::CStr(aValue));
            case 15: return Variant::Dec(com::CDbl(aValue));
            // A whole number, rounded as the other integer types round (halves to even; -0 as 0).
            case 16: return Variant::Dbl(std::nearbyint(com::CDbl(aValue)) + 0.0);
            default: return Variant::Null();
        }
    } catch (const com::ComError&) {
        return Variant::Null();
    }
}

int32_t clsDataElement::CalcParamErrorFlags(const Ctx& DTMContext, const Variant& aValue) const {
    const int32_t type = ValueType;
    if (type == 0) return 0;
    if (aValue.IsNull()) return kErrNotValid;

    Variant minValue, maxValue;
    if (type == 14) {
        const std::string text = com::CStr(aValue);
        const int32_t length = vb::Len(text);
        if (ValueTypeLength > 0 && length > ValueTypeLength) return kErrTooLong;
        // A character the device's coding has no code for would reach it as another.
        if (TransactionData::FirstUncodedCharacter(text, StringCoding()) != std::string::npos)
            return kErrBadCharacter;
        if (!GetRange(0, minValue, maxValue)) return 0;
        for (int32_t pos = 1; pos <= length; ++pos) {
            const Variant code = Variant::Lng(vb::Asc(vb::Mid(text, pos, 1)));
            bool inside = false;
            for (int32_t r = 0; !inside && GetRange(r, minValue, maxValue); ++r)
                inside = InRange(code, minValue, maxValue);
            if (!inside) return kErrBadCharacter;
        }
        return 0;
    }
    // An octet string longer than the element (as a stored data set or a
    // parameter document may hold it) is too long; one with a check of its
    // own is of a variable length.
    if (type == 1) return !ValueCheck && ValueTypeLength > 0 && aValue.IsByteArray() && aValue.Count() > ValueTypeLength
                              ? kErrTooLong
                              : 0;
    // No value is nothing to check: what a new data set holds for every value
    // only the device fills, and what a float the device answered as "no
    // value" holds. A download does not code it.
    if (aValue.IsEmpty()) return 0;
    const bool numericType = IsNumericType(type);
    if (numericType && !com::IsNumeric(aValue)) return kErrNotValid;
    // A NaN and the infinities lie outside every range and every type's limits.
    if (IsNaN(aValue)) return kErrOutOfRange;
    // An integer type holds no fraction (a stored data set may hold one).
    if (IsIntegerType(type) && HasFraction(com::CDbl(aValue))) return kErrNotValid;

    if (GetRange(0, minValue, maxValue)) {
        // Ranges are stated in the initial unit; numbers are compared as
        // numbers even when they arrive as text.
        Variant checkValue = numericType ? Variant::Dbl(com::CDbl(aValue)) : aValue;
        if (nTransientUnit != kUnknownUnitCode && nInitUnit != kUnknownUnitCode && nTransientUnit != nInitUnit) {
            checkValue = Variant::Dbl(
                UnitsOf(DTMContext).CalculateUnitValue(com::CDbl(aValue), nTransientUnit, nInitUnit));
        }
        bool inside = false;
        for (int32_t r = 0; !inside && GetRange(r, minValue, maxValue); ++r)
            inside = InRange(checkValue, minValue, maxValue);
        if (!inside) return kErrOutOfRange;
    }

    return WithinTypeLimits(aValue) ? 0 : kErrOutOfRange;
}

int32_t clsDataElement::StringCoding() const {
    return bPackedCoding ? TransactionData::kPackedCoding : TransactionData::kVisibleCoding;
}

bool clsDataElement::WithinTypeLimits(const Variant& aValue) const {
    double lo = 0, hi = 0;
    if (!LimitsOfType(lo, hi)) return true;
    const double v = com::CDbl(aValue);
    return !(v < lo || v > hi);
}

bool clsDataElement::CodesWholeNumbers() const { return IsIntegerType(ValueType); }

bool clsDataElement::LimitsOfType(double& lo, double& hi) const {
    if (!TypeLimits(ValueType, lo, hi)) return false;
    // A field of a byte's bits holds as much as its bits do (a mask of 0x0C: 0 to 3).
    if (ValueType == 2 && AccessMask != 0xFF && AccessMask != 0) {
        uint8_t bits = AccessMask;
        while ((bits & 1) == 0) bits >>= 1;
        hi = bits;
    }
    return true;
}

bool clsDataElement::CanHold(const Variant& value) const {
    if (value.IsEmpty()) return true;  // no value, which a download does not code
    const int32_t type = ValueType;
    try {
        if (IsNumericType(type)) {
            if (!com::IsNumeric(value)) return false;
            if (!IsIntegerType(type)) return true;
            // Past its coding but within what a 32-bit integer holds, a
            // number is taken and flagged; beyond, it is no integer the
            // element can hold at all.
            const double number = com::CDbl(value);
            double lo = 0, hi = 0;
            TypeLimits(type, lo, hi);
            return number >= -2147483648.0 && number <= std::max(hi, 2147483647.0);
        }
        if (type == 10) com::CBool(value);
        if (type >= 11 && type <= 13) com::CDate(value);
    } catch (const com::ComError&) {
        return false;
    }
    return true;
}

namespace {

bool UnitCounts(int32_t unit) { return unit >= 1000 && unit <= 2000; }

}  // namespace

std::string DeviceString(std::string text) {
    text = vb::RTrim(text);
    std::erase(text, '\0');
    return text;
}

bool clsDataElement::HoldsTheDevicesValue(const Ctx& DTMContext, const Variant& value) const {
    if (DeviceValue.IsEmpty()) return DeviceNoValue && value.IsEmpty();
    // A text: as the device answers it (a text padded with blanks is the device's).
    if (ValueType == 14 && value.Type() == com::VarType::String && DeviceValue.Value().Type() == com::VarType::String)
        return DeviceString(value.StrRef()) == DeviceString(DeviceValue.Value().StrRef());
    const bool sameUnit = !UnitCounts(nDeviceUnit) || nDeviceUnit == nTransientUnit;
    if (value.IsEmpty() || ValueType != 8 || !com::IsNumeric(value)) return IsSameValue(value, DeviceValue) && sameUnit;
    // A float: the device holds what a download would write, the value as a
    // Single in the device's unit.
    const auto asCoded = [this](const Variant& v) { return v.Type() == com::VarType::Single ? v : GetTypedValue(v); };
    const Variant coded = asCoded(value);
    const Variant device = com::IsNumeric(DeviceValue) ? asCoded(DeviceValue) : DeviceValue.Value();
    if (coded.IsNull()) return false;
    if (sameUnit) return IsSameValue(coded, device);
    const Variant written = ValueInUnit(UnitsOf(DTMContext), *this, coded, nTransientUnit, nDeviceUnit);
    return !written.IsNull() && IsSameValue(written, device);
}

bool clsDataElement::MeansTheStoredValue(const Ctx& DTMContext, const Variant& value) const {
    if (IsSameValue(value, PersistentValue) &&
        (value.IsEmpty() || !UnitCounts(nPersistentUnit) || nPersistentUnit == nTransientUnit))
        return true;
    // Stored in another unit of its quantity: the same within the digits a
    // Single shows, whichever units it was converted through since.
    if (nPersistentUnit == nTransientUnit || !UnitCounts(nPersistentUnit) || !UnitCounts(nTransientUnit) ||
        !com::IsNumeric(value) || !com::IsNumeric(PersistentValue) || value.IsEmpty() || PersistentValue.IsEmpty())
        return false;
    const Variant stored = ValueInUnit(UnitsOf(DTMContext), *this, PersistentValue, nPersistentUnit, nTransientUnit);
    if (stored.IsNull()) return false;
    const double a = com::CDbl(stored), b = com::CDbl(value);
    return std::fabs(a - b) <= 2E-6 * std::max(std::fabs(a), std::fabs(b));
}

int32_t clsDataElement::CalcParamStatusFlags(const Ctx& DTMContext, const Variant& newValue) const {
    if (ValueType == 0) return 0;
    // A value the device produces, or one the DTM only reads, is its last
    // reading: the data set plans nothing there, and no download writes it.
    if (ChangesWhileRunning || IsReading()) return 0;
    if (!DeviceValueKnown() && PersistentValue.IsEmpty()) {
        if (StoredNoValue) return newValue.IsEmpty() ? 0 : 4;
        return IsSameValue(newValue, InitialValue) && (newValue.IsEmpty() || nTransientUnit == nInitUnit) ? 0 : 4;
    }
    if (!PersistentValue.IsEmpty()) return MeansTheStoredValue(DTMContext, newValue) ? 0 : 4;
    return HoldsTheDevicesValue(DTMContext, newValue) ? 0 : 4;
}

bool clsDataElement::KeptOnline(const Ctx& DTMContext) const {
    if (!DeviceValueKnown() || !HoldsTheDevicesValue(DTMContext, TransientValue)) return false;
    return PersistentValue.IsEmpty() || MeansTheStoredValue(DTMContext, TransientValue);
}

// ---- Value lists ----

std::string clsDataElement::GetBitListText(const std::string& list, int32_t value, bool bitMode) {
    std::string result;
    bool first = true;
    for (const std::string& entry : vb::Split(list, "|")) {
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        const int32_t key = EntryKey(entry.substr(0, colon));
        if (!bitMode) {
            if (key == value) return entry.substr(colon + 1);
            continue;
        }
        if (key < 0 || key > 31) continue;
        const uint32_t mask = uint32_t{1} << key;
        if (!first) result += ", ";
        first = false;
        result += (static_cast<uint32_t>(value) & mask) ? "[x] " : "[ ] ";
        result += entry.substr(colon + 1);
    }
    return result;
}

std::string clsDataElement::GetStrValueFromIdxList(int32_t aIndex) const {
    return GetBitListText(ValueList, aIndex, bBitEncoding);
}

void clsDataElement::SetStrValueFromIdxList(int32_t aIndex, const std::string& replaceString) {
    // Only an entry that begins with the key (at the start of the list or
    // behind "|") is the index's entry: index 1 never rewrites entry 11.
    char barKey[16] = {'|'};
    char* const end = std::to_chars(barKey + 1, barKey + sizeof barKey - 1, aIndex).ptr;
    *end = ':';
    const std::string_view barKeyView(barKey, static_cast<size_t>(end + 1 - barKey));
    if (IndexEntryIs(ValueList.str(), barKeyView, replaceString)) return;  // the list stays as it is
    const std::string key(barKeyView.substr(1));
    std::vector<std::string> entries = vb::Split(ValueList, "|");
    std::string oldEntry;
    bool found = false;
    for (const std::string& entry : entries) {
        if (entry.compare(0, key.size(), key) == 0) {
            oldEntry = entry;
            found = true;
            break;
        }
    }
    if (!found) return;
    for (std::string& entry : entries) {
        if (entry == oldEntry) entry = key + replaceString;
    }
    ValueList = vb::Join(entries, "|");
}

std::string clsDataElement::GetStrCommandErrorFromIndex(int32_t aIndex) const {
    return GetBitListText(CmdErrList, aIndex, false);
}

void clsDataElement::ReplaceValueListEntries() {
    // Most lists have no "none" at all: they are not split.
    if (ValueList.find("none") == std::string::npos) return;
    bool keyedNone = false;
    for (const std::string& entry : vb::Split(ValueList, "|")) {
        const size_t colon = entry.find(':');
        if (colon != std::string::npos && entry.compare(0, colon, "none") == 0) {
            keyedNone = true;
            break;
        }
    }
    if (!keyedNone) return;
    int64_t width = 0;  // 64-bit: eight times any length
    switch (ValueType) {
        case 1: width = int64_t{8} * ValueTypeLength; break;
        case 2: width = 8; break;
        case 3:
        case 5: width = 16; break;
        case 4:
        case 6:
        case 7: width = 32; break;
        default: return;
    }
    ValueList = vb::Replace(ValueList, "none", std::to_string(width));
}

std::string clsDataElement::GetValueLists(int32_t listIndex) const {
    // The parts between the ":{" marks, read in place: each part but the last
    // ends with a selector (behind the previous list's "}"), the next part
    // begins with that selector's list.
    const std::string_view text = ValueLists.str();
    constexpr std::string_view kOpen = ":{";
    size_t start = 0;
    for (size_t i = 0;; ++i) {
        const size_t open = text.find(kOpen, start);
        if (open == std::string_view::npos) return {};
        std::string_view selector = text.substr(start, open - start);
        if (i > 0) {
            const size_t brace = selector.find('}');
            if (brace != std::string_view::npos) selector = selector.substr(brace + 1);
        }
        start = open + kOpen.size();
        if (com::CLng(Variant(std::string(selector))) == listIndex) {
            const size_t nextOpen = text.find(kOpen, start);
            const std::string_view next =
                text.substr(start, nextOpen == std::string_view::npos ? nextOpen : nextOpen - start);
            return std::string(next.substr(0, next.find('}')));
        }
    }
}

P<clsDataElement> clsDataElement::GetParentParameter(const P<platform::rt::Parameters>& Parameters) const {
    if (!Parameters || Name.size() < 2) return nullptr;
    const size_t slash = Name.rfind('/', Name.size() - 2);
    if (slash == std::string::npos || slash == 0) return nullptr;
    return platform::com::FastPointerCast<clsDataElement>(Parameters->Find(std::string_view(Name).substr(0, slash + 1)));
}

// ---- Status flags ----

int32_t clsDataElement::StatusFlags() const { return m_StatusFlags & ~kPrivateFlagsMask; }

void clsDataElement::StatusFlags(int32_t value) {
    SetAllFlags((m_StatusFlags & kPrivateFlagsMask) | (value & ~kPrivateFlagsMask));
}

void clsDataElement::SetStatusFlag(int32_t StatusFlag) { SetAllFlags(m_StatusFlags | (StatusFlag & ~kPrivateFlagsMask)); }

void clsDataElement::ClearStatusFlag(int32_t StatusFlag) {
    SetAllFlags(m_StatusFlags & ~(StatusFlag & ~kPrivateFlagsMask));
}

void clsDataElement::SetAllFlags(int32_t flags) {
    if (flags == m_StatusFlags) return;
    m_StatusFlags = flags;
    Written();
}

bool clsDataElement::Validity() const { return (m_StatusFlags & kValidityFlag) != 0; }

void clsDataElement::Validity(bool value) {
    SetAllFlags(value ? (m_StatusFlags | kValidityFlag) : (m_StatusFlags & ~kValidityFlag));
}

bool clsDataElement::ParamOptional() const { return (m_StatusFlags & kParamOptionalFlag) != 0; }

void clsDataElement::ParamOptional(bool value) {
    SetAllFlags(value ? (m_StatusFlags | kParamOptionalFlag) : (m_StatusFlags & ~kParamOptionalFlag));
}

bool clsDataElement::ParamDynamic() const { return (m_StatusFlags & kParamDynamicFlag) != 0; }

void clsDataElement::ParamDynamic(bool value) {
    SetAllFlags(value ? (m_StatusFlags | kParamDynamicFlag) : (m_StatusFlags & ~kParamDynamicFlag));
}

void clsDataElement::ControlType(int32_t value) {
    if (m_ControlType != value) m_ControlType = value;
}

// ---- Unit text ----

std::string clsDataElement::UnitString(const Ctx& DTMContext) const {
    if (nTransientUnit == 0) return {};
    std::string text = UnitsOf(DTMContext).PROFIBUSProfil3UnitString(nTransientUnit);
    if (text.empty()) return "#" + std::to_string(nTransientUnit);
    return text;
}

void clsDataElement::UnitString(const Ctx& DTMContext, const std::string& New_UnitString) {
    nTransientUnit = UnitCodeOfText(DTMContext, New_UnitString);
}

int32_t clsDataElement::UnitCodeOfText(const Ctx& DTMContext, const std::string& text) const {
    if (vb::Left(text, 1) == "#") return UnitCodeNumber(vb::Mid(text, 2));
    // An empty text is "no unit", as the Get shows unit 0.
    if (vb::Trim(text).empty()) return 0;
    return UnitsOf(DTMContext).PROFIBUSProfil3UnitIndex(text);
}

// ---- IPrivateDataElement ----

bool clsDataElement::InitNew(P<platform::rt::DtmRuntimeGlobal>, Ctx) {
    TransientValue = InitialValue;
    PersistentValue = Variant();
    DeviceValue = Variant();
    DeviceNoValue = false;
    nTransientUnit = nInitUnit;
    return true;
}

bool clsDataElement::ExcludedByIdentNumber(const Ctx& DTMContext) const {
    if (Slot < 5 || (BlockType != pbfFunctionAIBlock && BlockType != pbfFunctionTOTBlock)) return false;
    const auto& parameters = com::Deref(com::Deref(DTMContext).Parameters());
    const auto owner = parameters.DataModel();
    const auto* model = dynamic_cast<const clsDataModel*>(owner.get());
    if (model && model->IdentNumberSelector())
        return com::CompareTo(model->IdentNumberSelector()->TransientValue, 0) == com::Cmp::Equal;
    platform::rt::El selector = parameters.Item(kIdentNumberSelectorPath);
    return com::CompareTo(selector->TransientValue(), 0) == com::Cmp::Equal;
}

bool clsDataElement::UserMayWrite(const Ctx& DTMContext) const {
    return com::Deref(com::Deref(DTMContext).UserInfo()).UserLevel() >= RequiredUserLevel;
}

bool clsDataElement::IsUploadParam(const Ctx& DTMContext) {
    return (ElementMode & kModeUpload) != 0 && !ExcludedByIdentNumber(DTMContext);
}

bool clsDataElement::IsSetting(const Ctx& DTMContext) const {
    return (ElementMode & kModeDownload) != 0 && (ElementMode & kModeCommand) == 0 &&
           RequiredUserLevel <= kHighestUserLevel && !ExcludedByIdentNumber(DTMContext);
}

bool clsDataElement::IsDownloadParam(const Ctx& DTMContext) {
    // A value that the device answered as having none and that the data set
    // holds as none: there is nothing to write.
    if (DeviceNoValue && DeviceValue.IsEmpty() && TransientValue.IsEmpty()) return false;
    return IsSetting(DTMContext) && UserMayWrite(DTMContext);
}

bool clsDataElement::IsDeviceCommand(Ctx DTMContext) {
    return (ElementMode & kModeCommand) != 0 && UserMayWrite(DTMContext);
}

}  // namespace dtm
