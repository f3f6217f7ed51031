// clsDataModel: coding and decoding of PROFIBUS read and write transactions.
//
// A single element, or every field of a record, is coded at its DataPosition
// into one TransactionData buffer; an answer is decoded the same way into the
// elements' device values, and its DP-V1 error code becomes the elements'
// response error bits and command error text.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/services/ConvStr.h"
#include "core/services/ProjectHelpers.h"
#include "model/elements/UnitConversion.h"
#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "platform/com/Error.h"
#include "platform/com/FastCast.h"
#include "platform/com/HexText.h"
#include "platform/com/TextCoding.h"
#include "platform/com/Variant.h"
#include "platform/com/VbText.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/OnlineService.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/Transaction.h"
#include "platform/rt/TransactionData.h"
#include "platform/rt/TransactionResult.h"

namespace dtm {

using platform::P;
using platform::Variant;
using platform::com::Raise;
using platform::rt::TransactionData;
using platform::rt::Transaction;

namespace {

constexpr int32_t kFlagStored = 0x8;
constexpr int32_t kFlagChanged = 0x4;
constexpr int32_t kFlagPendingEdit = 0x20;
constexpr int32_t kResponseErrorMask = 0x00F00000;
constexpr int32_t kErrDecoding = 0x500000;
constexpr int32_t kCodeResourceBusy = platform::rt::DtmCommService::kResourceBusy;
constexpr int32_t kMaxBusyRetries = platform::rt::DtmCommService::kMaxBusyRepeats;

// The answer's DP-V1 error code as the response error bits.
int32_t ResponseErrorBits(int32_t code) {
    switch (code) {
        case 0x00: return 0;
        case 0xA0: case 0xA1: case 0xA2: case 0xA8: case 0xA9: return 0x900000;
        case 0xB0: case 0xB2: return 0x800000;
        case 0xB1: case 0xB3: return 0x500000;
        case 0xB4: case 0xB7: case 0xB8: case 0xB9: return 0x400000;
        case 0xB5: case 0xC0: case 0xC1: return 0x600000;
        case 0xB6: return 0x300000;
        case 0xC2: return 0x200000;
        case 0xC3: return 0xA00000;
        default: return 0xF00000;
    }
}

P<clsDataElement> AsDataElement(const platform::rt::El& el) {
    auto element = platform::com::FastPointerCast<clsDataElement>(el);
    if (!element) Raise(platform::com::errObjectNotSet);
    return element;
}

Transaction& AsTransaction(const P<platform::com::Object>& commObj) {
    auto* trans = platform::com::FastCast<Transaction>(commObj.get());
    if (!trans) Raise(platform::com::errObjectNotSet);
    return *trans;
}

bool IsRecordHeader(const clsDataElement& el) {
    return !el.Name.empty() && el.Name.back() == '/';
}

// Calls `visit` with the element itself, or with every field of the record it
// heads (the members as they were when the visit began).
template <class Visit>
void ForEachTarget(const P<clsDataElement>& el, platform::rt::Parameters& params, Visit visit) {
    if (!IsRecordHeader(*el)) {
        visit(el);
        return;
    }
    const auto members = params.Members(el->Name);
    for (const auto& child : *members)
        if (auto field = platform::com::FastPointerCast<clsDataElement>(child)) visit(field);
}

// The slot and index of a transaction, read once per call.
struct TransAddress {
    explicit TransAddress(const Transaction& trans)
        : slot(platform::com::CLng(trans.TransSlot())), index(platform::com::CLng(trans.TransIndex())) {}
    bool Addresses(const clsDataElement& el) const { return el.Slot == slot && el.index == index; }
    int32_t slot;
    int32_t index;
};

// The octet string in reverse order, keeping the array's bounds; a value that
// is not a Byte array gives Empty.
Variant ReverseOctets(const Variant& value) {
    if (!value.IsByteArray()) return Variant();
    std::vector<uint8_t> bytes = value.ToBytes();
    std::reverse(bytes.begin(), bytes.end());
    return Variant::ByteArray(bytes, value.LBound());
}

// Byte length and coding argument of a visible string.
int32_t StringByteLength(const clsDataElement& el) {
    if (!el.bPackedCoding) return el.ValueTypeLength;
    // In double, exact for every length and free of integer overflow; halves to even.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(el.ValueTypeLength) * 3 / 4));
}

// The character at byte `at` of a text as a refusal names it: itself, or a
// byte that is no UTF-8 by its hex code.
std::string CharacterAt(const std::string& text, size_t at) {
    const platform::com::Utf8Char c = platform::com::DecodeUtf8At(text, at);
    if (c.valid) return "\"" + text.substr(at, c.size) + "\"";
    std::string byte = "the byte 0x";
    platform::com::AppendHexByte(byte, static_cast<uint8_t>(text[at]));
    return byte;
}

// A visible string, only when its coding has a code for every character:
// the device never gets another character in place of one it cannot hold.
void EncodeText(TransactionData& buf, const clsDataElement& el) {
    const std::string text = platform::com::CStr(el.TransientValue);
    const int32_t coding = el.StringCoding();
    if (const size_t at = TransactionData::FirstUncodedCharacter(text, coding); at != std::string::npos)
        Raise(platform::com::errInvalidArgument,
              el.Name + " is not written: its text holds " + CharacterAt(text, at) + ", which the device's " +
                  (coding == TransactionData::kPackedCoding ? "packed coding" : "coding (ISO 8859-1)") +
                  " has no code for");
    buf.WriteString(text, StringByteLength(el), coding);
}

// A bit field: the value is shifted to the mask's lowest bit and merged into
// the byte that earlier fields of the record may already have written.
void EncodeBitField(TransactionData& buf, const Variant& value, uint8_t mask) {
    uint8_t b = platform::com::CByte(value);
    if (mask == 0xFF) {
        buf.WriteByte(b);
        return;
    }
    for (uint8_t m = mask; m != 0 && (m & 1) == 0; m >>= 1) {
        if (b > 0x7F) Raise(platform::com::errOverflow);
        b = static_cast<uint8_t>(b * 2);
    }
    const int32_t at = buf.Position();
    if (at >= buf.Length()) {
        buf.WriteByte(static_cast<uint8_t>(b & mask));
    } else {
        const uint8_t old = buf.ReadByte();
        buf.Position(at);
        buf.WriteByte(static_cast<uint8_t>((old & ~mask) | (b & mask)));
    }
}

uint8_t DecodeBitField(uint8_t byte, uint8_t mask) {
    if (mask == 0xFF) return byte;
    if (mask == 0) return 0;
    uint8_t v = byte & mask;
    for (uint8_t m = mask; (m & 1) == 0; m >>= 1) v >>= 1;
    return v;
}

// ---- What a write codes ----

bool IsWrittenType(int32_t valueType) {
    return (valueType >= 1 && valueType <= 8) || valueType == 10 || valueType == 11 || valueType == 14 ||
           valueType == 16;
}

// A value as a refusal names it: a text in quotes, a number as the DTM shows it.
std::string ValueText(const Variant& value) {
    if (value.IsString()) return "\"" + value.StrRef() + "\"";
    try {
        return platform::com::CStr(value);
    } catch (const platform::com::ComError&) {
        return platform::com::TypeName(value);
    }
}

std::string LimitText(double limit) {
    if (std::fabs(limit) == std::numeric_limits<float>::max()) return limit < 0 ? "-3.4028235E+38" : "3.4028235E+38";
    return platform::com::CStr(Variant::Dbl(limit));
}

// The Single a float element's value is coded as: a Single as it is (a NaN
// with its payload), a NaN or an infinity of another type as such, any other
// number as the nearest Single, as the element types it (the largest Single
// for 3.4028235E+38).
float SingleToCode(const clsDataElement& el, const Variant& v) {
    if (v.Type() == platform::com::VarType::Single) return platform::com::CSng(v);
    const double d = platform::com::CDbl(v);
    if (!std::isfinite(d)) return static_cast<float>(d);
    return platform::com::CSng(el.GetTypedValue(v));
}

// Why the element's value cannot be coded for the device, "" when it can:
// no value (a float the device answered as "no value"), no number, a
// fraction or a number past its type's limits for a number, a text or octet
// string longer than the element. `number` gets the error's number.
std::string WhyNotCodable(const clsDataElement& el, int32_t& number) {
    namespace com = platform::com;
    const Variant& v = el.TransientValue;
    number = com::errTypeMismatch;
    if (v.IsEmpty()) return "holds no value";
    if (el.ValueType == 14) {
        const int32_t length = com::vb::Len(com::CStr(v));
        number = com::errInvalidArgument;
        if (el.ValueTypeLength >= 0 && length > el.ValueTypeLength)
            return "holds a text of " + std::to_string(length) + " characters, longer than its length of " +
                   std::to_string(el.ValueTypeLength);
        return "";
    }
    if (el.ValueType == 1) {
        number = com::errInvalidArgument;
        if (v.IsByteArray() && el.ValueTypeLength >= 0 && v.Count() > el.ValueTypeLength)
            return "holds " + std::to_string(v.Count()) + " octets, more than its length of " +
                   std::to_string(el.ValueTypeLength);
        return "";
    }
    double lo = 0, hi = 0;
    if (!el.LimitsOfType(lo, hi)) return "";  // a Boolean, a date: what converts is coded
    if (!com::IsNumeric(v)) return "holds " + ValueText(v) + ", which is no number";
    const double d = com::CDbl(v);
    const std::string range = "outside the range of its type (" + LimitText(lo) + " to " + LimitText(hi) + ")";
    if (el.CodesWholeNumbers()) {
        if (std::isnan(d)) return "holds " + ValueText(v) + ", which is no number";
        number = com::errOverflow;
        if (d < lo || d > hi) return "holds " + ValueText(v) + ", " + range;
        number = com::errTypeMismatch;
        if (d != std::trunc(d)) return "holds " + ValueText(v) + ", a fraction, which its type does not hold";
        return "";
    }
    // A float: the nearest Single, a NaN and the infinities as they are, but
    // for a NaN with the bits the device reads as "no value".
    if (std::isnan(d)) {
        const uint32_t bits = std::bit_cast<uint32_t>(SingleToCode(el, v));
        if ((bits & 0x7FFFFFFFu) != 0x7FFFFFFFu) return "";
        number = com::errInvalidArgument;
        return "holds a NaN whose bits (" + std::string(bits >> 31 ? "FFFFFFFF" : "7FFFFFFF") +
               ") the device reads as no value";
    }
    if (std::isinf(d) || !el.GetTypedValue(v).IsNull()) return "";
    number = com::errOverflow;
    if (std::fabs(d) > hi) return "holds " + ValueText(v) + ", " + range;
    number = com::errTypeMismatch;
    return "holds " + ValueText(v) + ", which is no number";
}

// Codes the element's value at its DataPosition. A value the element's type
// cannot hold is not coded: the error names the element, the value and why.
void EncodeElementValue(const TransAddress& address, TransactionData& buf, const clsDataElement& el,
                        bool bDownLoad) {
    using namespace platform::com;
    if (!bDownLoad || !address.Addresses(el) || el.DataPosition < 0 || !IsWrittenType(el.ValueType)) return;
    const std::string notWritten = "; it is not written to the device";
    int32_t number = 0;
    if (const std::string why = WhyNotCodable(el, number); !why.empty()) Raise(number, el.Name + " " + why + notWritten);
    const Variant& v = el.TransientValue;
    bool order = el.RawByteOrder;
    if (el.ValueType == 14) {  // a text names a character its coding lacks itself
        buf.Position(el.DataPosition);
        EncodeText(buf, el);
        return;
    }
    try {
        buf.Position(el.DataPosition);
        switch (el.ValueType) {
            case 1: buf.WriteBytes(order ? v : ReverseOctets(v), el.ValueTypeLength); break;
            case 2: EncodeBitField(buf, v, el.AccessMask); break;
            case 3: buf.WriteUnsigned16(CLng(v), order); break;
            case 4: buf.WriteUnsigned24(CLng(v), order); break;
            case 5: buf.WriteInteger16(CInt(v), order); break;
            case 6: buf.WriteInteger24(CLng(v)); break;
            case 7: buf.WriteInteger32(CLng(v), order); break;
            case 8: buf.WriteFloat(SingleToCode(el, v)); break;
            case 10: buf.WriteByte(v); break;
            case 11: buf.WriteDate(CDate(v).DateSerial(), TransactionData::kDateFormatProfibus); break;
            case 16: buf.WriteUnsigned32(CDbl(v), order); break;
            default: break;
        }
    } catch (const ComError& e) {
        Raise(e.number, el.Name + " holds " + ValueText(v) + ", which its coding cannot take (" + e.description + ")" +
                            notWritten);
    }
}

// Codes the values as the elements hold them, each in its element's unit,
// which the transaction keeps beside them.
void BuildElementRequest(Transaction& trans, const P<clsDataElement>& el, platform::rt::Parameters& params,
                         bool bDownLoad) {
    TransactionData buf;
    const TransAddress address(trans);
    std::vector<int32_t> units;
    ForEachTarget(el, params, [&](const P<clsDataElement>& target) {
        EncodeElementValue(address, buf, *target, bDownLoad);
        units.push_back(target->nTransientUnit);
    });
    trans.TransData(buf.Bytes());
    trans.CodedUnits(std::move(units));
}

// Whether the device answered a visible string with its stored text.
bool StoredTextAnswered(const clsDataElement& el) {
    const Variant& stored = el.PersistentValue.Value();
    const Variant& device = el.DeviceValue.Value();
    return el.ValueType == 14 && stored.Type() == platform::com::VarType::String &&
           device.Type() == platform::com::VarType::String &&
           DeviceString(stored.StrRef()) == DeviceString(device.StrRef());
}

bool IsFloatNoValue(const TransactionData& buf) {
    const auto& raw = buf.Raw();
    const auto at = static_cast<size_t>(buf.Position());
    if (raw.size() < at + 4) return false;  // the read itself reports the short answer
    const bool lowOnes = raw[at + 1] == 0xFF && raw[at + 2] == 0xFF && raw[at + 3] == 0xFF;
    return lowOnes && (raw[at] == 0x7F || raw[at] == 0xFF);
}

// Whether a value read replaces the one the element holds: never while a
// page's write of it waits in the queue (the element holds what goes out, and
// the write's answer is judged by it), nor by a read of a unit that a transfer
// made only to learn the device's unit; not while an edit waits to be
// written, unless the online service runs in operation mode 1.
bool TakesOverReadValue(const platform::rt::DTMContext& ctx, const clsDataElement& el) {
    const auto& online = ctx.OnlineService();
    if (online && (online->WriteWaits(el) || online->ReadsUnitOnly())) return false;
    if ((el.StatusFlags() & kFlagPendingEdit) == 0) return true;
    return online && online->OperationMode() == 1;
}

// What a read answer's value is taken with: the unit code the device holds
// it in, where the DTM has read that unit; whether the element takes it over,
// and why not where its unit on the device forbids it.
struct ReadUnits {
    std::optional<int32_t> device;
    bool takenOver = false;
    std::string notTaken;
};

// The unit code a unit element's value holds; nothing for a value that is no code.
std::optional<int32_t> UnitCodeOf(const Variant& code) {
    using platform::com::VarType;
    const VarType type = code.Type();
    if (type == VarType::Integer || type == VarType::Long || type == VarType::Byte) return platform::com::CLng(code);
    if (code.IsEmpty() || code.IsNull() || !platform::com::IsNumeric(code)) return std::nullopt;
    try {
        return platform::com::CLng(code);
    } catch (const platform::com::ComError&) {
        return std::nullopt;  // no unit code: the number keeps the unit it had
    }
}

// The text of a unit element's value as a message names the unit.
std::string UnitTextOf(const clsDataModel& model, const Variant& code) {
    const auto number = UnitCodeOf(code);
    return number ? platform::com::Deref(model.PROFIBUSProfil3Units()).UnitText(*number) : "no unit";
}

// The device's unit of the element's number, as the device's value of its
// unit element says it: where that is the code the data set's unit element
// holds, the unit of the element's row (an AI block's own unit text is
// shown under a code of its block), and for a value without a unit element
// its own unit; and whether a value read takes over the element's value: not
// where the row shows it in the unit of another quantity (an AI block whose
// channel the device holds other than the data set, or one that names no
// measured value there), whose number it cannot express.
ReadUnits UnitsOfRead(clsDataModel& model, const clsDataModel::Ctx& DTMContext, const clsDataElement& el) {
    ReadUnits units;
    const auto [device, shown] = model.UnitSidesOf(DTMContext, el);
    if (device) {
        units.device = UnitCodeOf(device->DeviceValue.Value());
        if (units.device && device == shown && UnitCodeOf(shown->TransientValue.Value()) == units.device)
            units.device = el.nTransientUnit;
    } else if (!shown) {
        units.device = el.nTransientUnit;  // a value without a unit element is in its own unit
    }
    units.takenOver = TakesOverReadValue(platform::com::Deref(DTMContext), el);
    if (units.takenOver && device && !units.device) {
        units.takenOver = false;
        units.notTaken = "its unit on the device is not known (" + device->Name + " was not read)";
    } else if (units.takenOver && shown && device != shown) {
        units.takenOver = false;
        units.notTaken = device ? "the device measures it in " + UnitTextOf(model, device->DeviceValue) +
                                      " on another channel than the data set's, in " +
                                      UnitTextOf(model, shown->TransientValue)
                                : "the device's channel names no measured value: the unit of its number is not known";
    }
    return units;
}

// The reason a number read is not taken into its element: the device's unit
// does not convert into the row's, or the number does not fit the element's
// type there.
std::string WhyNotTaken(const clsDataModel& model, const clsDataElement& el) {
    const auto& units = platform::com::Deref(model.PROFIBUSProfil3Units());
    if (!units.Convertible(el.nDeviceUnit, el.nTransientUnit))
        return "the device holds it in " + units.UnitText(el.nDeviceUnit) + ", which does not convert into " +
               units.UnitText(el.nTransientUnit) + ", the unit of its row";
    return "the device's " + ValueText(el.DeviceValue) + " " + units.UnitText(el.nDeviceUnit) +
           " does not fit its type in " + units.UnitText(el.nTransientUnit);
}

// Reads the element's value at its DataPosition into DeviceValue, in the unit
// the device holds (nDeviceUnit; Empty for a float the device answered as "no
// value"). False when the type has no coding or the answer cannot be read. A
// value taken over is expressed in the element's own unit (nTransientUnit),
// with its meaning; where it cannot be (a unit of another quantity), the
// element keeps its value and `notTaken` says why. `reported` gets the value
// copies that now hold the number the device coded (ReportedCopy bits).
bool DecodeElementValue(const clsDataModel& model, const ReadUnits& units, const TransAddress& address,
                        TransactionData& buf, clsDataElement& el, uint8_t& reported, std::string& notTaken) {
    reported = 0;
    bool noValue = false;  // a float the device answered as no value
    try {
        if (!address.Addresses(el) || el.DataPosition < 0) return true;
        buf.Position(el.DataPosition);
        const bool order = el.RawByteOrder;
        switch (el.ValueType) {
            case 1: {
                Variant octets = buf.ReadBytes(el.ValueTypeLength);
                if (order)
                    el.DeviceValue = std::move(octets);
                else
                    el.DeviceValue = ReverseOctets(octets);
                break;
            }
            case 2: el.DeviceValue = Variant::Byte(DecodeBitField(buf.ReadByte(), el.AccessMask)); break;
            case 3: el.DeviceValue = Variant::Lng(buf.ReadUnsigned16(order)); break;
            case 4: el.DeviceValue = Variant::Lng(buf.ReadUnsigned24(order)); break;
            case 5: el.DeviceValue = Variant::Int(buf.ReadInteger16(order)); break;
            case 6: el.DeviceValue = Variant::Lng(buf.ReadInteger24()); break;
            case 7: el.DeviceValue = Variant::Lng(buf.ReadInteger32(order)); break;
            case 8: {
                // "No value" empties the element, whatever it held before.
                noValue = IsFloatNoValue(buf);
                const float f = buf.ReadFloat();
                el.DeviceValue = noValue ? Variant() : Variant::Sng(f);
                break;
            }
            case 10: el.DeviceValue = Variant::Byte(buf.ReadByte()); break;
            case 11:
            case 12: el.DeviceValue = Variant::Date(buf.ReadDate(TransactionData::kDateFormatProfibus)); break;
            case 14:
                el.DeviceValue = DeviceString(buf.ReadString(StringByteLength(el), el.StringCoding()));
                break;
            case 16: el.DeviceValue = Variant::Dbl(buf.ReadUnsigned32(order)); break;
            default: return false;
        }
    } catch (const platform::com::ComError&) {
        return false;
    }

    el.DeviceNoValue = noValue;
    if (units.device) el.nDeviceUnit = *units.device;
    if (!noValue) reported = clsDataModel::kReportedDeviceValue;
    notTaken = units.notTaken;
    if (units.takenOver) {
        if (el.nDeviceUnit == el.nTransientUnit) {
            // In the row's own unit: the number as the device coded it; a
            // stored text the device answers as it was stored stays as stored
            // (padded with blanks, as a new instance's texts are).
            el.TransientValue = StoredTextAnswered(el) ? el.PersistentValue.Value() : el.DeviceValue.Value();
            if (!noValue) reported |= clsDataModel::kReportedTransientValue;
        } else if (const Variant taken = ExpressedIn(model, el, el.DeviceValue, el.nDeviceUnit, el.nTransientUnit);
                   taken.IsNull()) {
            notTaken = WhyNotTaken(model, el);
        } else {
            const bool converted = !IsSameValue(taken, el.DeviceValue);
            el.TransientValue = converted ? taken : el.DeviceValue.Value();
            if (!noValue && !converted) reported |= clsDataModel::kReportedTransientValue;
        }
        // A value read as it was stored leaves the stored value: nothing differs from it.
        if (notTaken.empty() && IsSameValue(el.PersistentValue, el.TransientValue) &&
            el.nPersistentUnit == el.nTransientUnit)
            return true;
    }
    // The device's value now stands beside the data set's: the stored one no longer decides.
    if (!el.PersistentValue.IsEmpty()) el.PersistentValue = Variant();
    el.StoredNoValue = false;
    return true;
}

struct CommandResponse {
    int32_t errorBits = 0;
    bool repeat = false;
    bool commandSuccess = false;
};

// Element 1 of the answer's error bytes; no error bytes, or an unreadable
// element, count as no error.
int32_t ErrorCodeOf(const Transaction& trans) {
    const Variant& info = trans.ErrorInfo();
    if (!info.IsArray() || info.LBound() > 1 || info.UBound() < 1) return 0;
    try {
        return platform::com::CLng(info.At(1));
    } catch (const platform::com::ComError&) {
        return 0;
    }
}

// Evaluates the answer's error code: the response error bits, the repeat of a
// busy answer, the command error text and whether a write succeeded.
CommandResponse HandleCommandResponse(platform::rt::Parameters& params, const Transaction& trans,
                                      bool bDownLoad, bool unitOnly, clsDataElement& el, int32_t& busyRetries) {
    CommandResponse r;
    const int32_t code = ErrorCodeOf(trans);
    r.errorBits = ResponseErrorBits(code);

    if (code == kCodeResourceBusy) {
        if (busyRetries < kMaxBusyRetries) {
            ++busyRetries;
            r.repeat = true;
        } else {
            busyRetries = 0;
        }
    } else {
        busyRetries = 0;  // any other answer ends a run of busy answers
    }

    if (unitOnly) {
        // A read made only to learn a unit leaves what the element says of its own transfers.
    } else if (r.errorBits != 0) {
        el.CmdErr = el.GetStrCommandErrorFromIndex(code);
        if (el.CmdErr.empty()) {
            if (auto tag = std::dynamic_pointer_cast<clsDataElement>(params.Find("~/Tag")))
                el.CmdErr = tag->GetStrCommandErrorFromIndex(code);
        }
    } else {
        el.CmdErr = SharedText();
    }

    if ((el.ElementMode & clsDataElement::kModeUpload) && bDownLoad) {
        // No error bytes, or at most three that are all zero.
        const std::string hex = BytesToHex(trans.ErrorInfo());
        r.commandSuccess = hex.size() <= 6 && hex.find_first_not_of('0') == std::string::npos;
    }
    return r;
}

// Reports a target's answer. A device value that the change handlers cannot
// take (a unit code outside the table, say) is outside input, not a program
// error: the field gets the decoding error bits, unless the answer carried an
// error code, and only the pages hear of it.
void ReportAnswer(platform::rt::Parameters& params, const P<clsDataElement>& target, bool bDownLoad,
                  int32_t errorBits) {
    if (bDownLoad) {
        params.NotifyChange(target, "");
        return;
    }
    try {
        params.NotifyChange(target, "");
    } catch (const platform::com::ComError&) {
        if (errorBits == 0) target->StatusFlags(target->StatusFlags() | kErrDecoding);
        params.NotifyChanged(target, "");
    }
}


// The fields an answer gives: the element alone, the fields of the record it
// heads, or, for a field read without an error, every field of its record,
// units first. Only the element's own fields (`asked`) are taken as the
// answer to its request; the others get their device copies. The fields are
// gone through as they come, without a list of their own.
class AnswerTargets {
public:
    struct Target {
        P<clsDataElement> element;
        bool asked;
    };

    AnswerTargets(clsDataModel& model, const clsDataModel::Ctx& DTMContext, const P<clsDataElement>& el,
                  platform::rt::Parameters& params, const TransAddress& address, bool givesRecord)
        : el_(el) {
        if (givesRecord && !IsRecordHeader(*el))
            record_ = el->GetParentParameter(platform::com::Deref(DTMContext).Parameters());
        if (record_ && !address.Addresses(*record_)) record_ = nullptr;
        const P<clsDataElement>& given = record_ ? record_ : el;
        if (!IsRecordHeader(*given)) return;
        members_ = params.Members(given->Name);
        units_ = &model.UnitElementsOf(DTMContext, given);  // its fields' units
        // Without a unit among the fields, they come in their own order at once.
        unitsFirst_ = std::any_of(members_->begin(), members_->end(),
                                  [&](const platform::rt::El& member) { return IsUnit(*member); });
    }

    // Position i of a record's fields goes through them twice: first those that
    // are a unit of another field, then the others.
    class Iterator {
    public:
        Iterator(const AnswerTargets& targets, size_t at) : targets_(targets), at_(at) { Skip(); }
        Target operator*() const {
            if (!targets_.members_) return {targets_.el_, true};
            const auto& member = (*targets_.members_)[at_ % targets_.members_->size()];
            const bool asked = !targets_.record_ || member == targets_.el_;
            return {platform::com::FastPointerCast<clsDataElement>(member), asked};
        }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        void Skip() {
            const auto& members = targets_.members_;
            if (!members) return;
            for (; at_ < 2 * members->size(); ++at_) {
                const auto& member = (*members)[at_ % members->size()];
                if (platform::com::FastCast<clsDataElement>(member.get()) &&
                    (!targets_.unitsFirst_ || targets_.IsUnit(*member) == (at_ < members->size())))
                    return;
            }
        }
        const AnswerTargets& targets_;
        size_t at_;
    };
    Iterator begin() const { return {*this, members_ && !unitsFirst_ ? members_->size() : 0}; }
    Iterator end() const { return {*this, members_ ? 2 * members_->size() : 1}; }

private:
    bool IsUnit(const platform::rt::IPrivateDataElement& field) const {
        return std::any_of(units_->begin(), units_->end(),
                           [&](const clsDataModel::El& unit) { return unit.get() == &field; });
    }

    const P<clsDataElement>& el_;
    P<clsDataElement> record_;
    std::shared_ptr<const std::vector<platform::rt::El>> members_;  // a record's fields, else null
    const std::vector<clsDataModel::El>* units_ = nullptr;
    bool unitsFirst_ = false;
};

// Decodes the device's copy of a field, in the unit the device holds, and
// nothing else: the data set's value and its stored value stay. False when
// the data cannot be read.
bool DecodeDeviceCopy(clsDataModel& model, const clsDataModel::Ctx& DTMContext, const TransAddress& address,
                      TransactionData& buf, clsDataElement& field, uint8_t& reported) {
    ReadUnits units = UnitsOfRead(model, DTMContext, field);
    units.takenOver = false;
    const Variant stored = field.PersistentValue;
    const bool storedNoValue = field.StoredNoValue;
    std::string notTaken;
    if (!DecodeElementValue(model, units, address, buf, field, reported, notTaken)) return false;
    field.PersistentValue = stored;
    field.StoredNoValue = storedNoValue;
    return true;
}

// A field the answer carries but the request did not ask for, or a unit read
// only to learn it: it gets the device's copy, and the change handlers hear
// of it (a unit's dependents follow it), of a field not asked for only when
// its copy changed. False when the answer cannot be read.
bool GiveDeviceCopy(clsDataModel& model, const clsDataModel::Ctx& DTMContext, platform::rt::Parameters& params,
                    const TransAddress& address, TransactionData& buf, const P<clsDataElement>& field, bool asked,
                    ReportedCopies& reportedInTransfer) {
    const Variant before = field->DeviceValue;
    const int32_t unitBefore = field->nDeviceUnit;
    uint8_t reported = 0;
    if (!DecodeDeviceCopy(model, DTMContext, address, buf, *field, reported)) return false;
    const bool newCopy = !IsSameValue(before, field->DeviceValue) || unitBefore != field->nDeviceUnit;
    if (newCopy && !before.IsEmpty()) reported |= clsDataModel::kReportedNewDeviceValue;
    if (reported) reportedInTransfer[field.get()] |= reported;
    if (asked || newCopy) ReportAnswer(params, field, false, 0);
    return true;
}

CommandResponse ReadElementResponse(clsDataModel& model, const clsDataModel::Ctx& DTMContext,
                                    platform::rt::Parameters& params, const Transaction& trans,
                                    const TransAddress& address, bool bDownLoad, const P<clsDataElement>& el,
                                    int32_t& busyRetries,
                                    ReportedCopies& reportedInTransfer) {
    // A read that the transfer made only to learn a unit its values are in
    // gives the device's copies and nothing else: what the element shows of
    // the transfer's own requests (a write the device refused) stays.
    const auto& online = platform::com::Deref(DTMContext).OnlineService();
    const bool unitOnly = !bDownLoad && online && online->ReadsUnitOnly();
    const CommandResponse r = HandleCommandResponse(params, trans, bDownLoad, unitOnly, *el, busyRetries);

    // A read's answer, or the data a write the device took carried: what the
    // device holds now.
    const bool writeTaken = bDownLoad && r.errorBits == 0 && !r.repeat && !(el->ElementMode & clsDataElement::kModeCommand);
    TransactionData buf;
    if (!bDownLoad || writeTaken) {
        try {
            buf.Bytes(trans.TransData());
        } catch (const platform::com::ComError&) {
            // Data that are not a Byte array read as no data: every field fails.
        }
    }

    // The collection leaves the mark to this judgement while it hands over a
    // device answer. An answer that clears the stored flag of a setting marks
    // the data set; a setting's value marks it while an answer leaves it
    // other than the stored project's, whatever a page put into the element
    // before it wrote. An answer that carried an error changed nothing the
    // data set keeps. A secret is never kept, whatever the device answers.
    // A reading's answers, and what the change handlers derive from them, never
    // mark the data set as modified.
    const bool kept = !el->IsReading() && !el->Secret;
    const bool good = !bDownLoad && r.errorBits == 0 && !r.repeat;
    std::string fieldNotTaken;  // the first field of a record read whose number was not taken
    for (const auto& [target, asked] : AnswerTargets(model, DTMContext, el, params, address, good)) {
        if (!asked || unitOnly) {
            // A unit whose answer cannot be read is not known: the transfer hears of it.
            if (good && !GiveDeviceCopy(model, DTMContext, params, address, buf, target, asked, reportedInTransfer) &&
                asked)
                target->StatusFlags((target->StatusFlags() & ~kResponseErrorMask) | kErrDecoding);
            continue;
        }
        if (bDownLoad && (target->StatusFlags() & kFlagPendingEdit)) target->ClearStatusFlag(kFlagPendingEdit);
        // A setting's write the device took: the device holds what the write
        // coded (in the device's unit), which its read back confirms; the
        // copies of the values in a unit written follow it.
        uint8_t written = 0;
        if (writeTaken) DecodeDeviceCopy(model, DTMContext, address, buf, *target, written);
        const Variant projectValue = kept ? params.ProjectValue(*target) : Variant();
        int32_t decodeBits = 0;
        uint8_t reported = 0;
        std::string notTaken;
        const ReadUnits units = bDownLoad ? ReadUnits{} : UnitsOfRead(model, DTMContext, *target);
        const Variant copyBefore = bDownLoad ? Variant() : target->DeviceValue.Value();
        if (!bDownLoad && !DecodeElementValue(model, units, address, buf, *target, reported, notTaken) &&
            r.errorBits == 0)
            decodeBits = kErrDecoding;
        if (!copyBefore.IsEmpty() && !IsSameValue(copyBefore, target->DeviceValue))
            reported |= clsDataModel::kReportedNewDeviceValue;
        // Before the notice: a unit that this field's handlers or a later
        // answer of the transfer bring leaves the field as the device coded it.
        if (reported) reportedInTransfer[target.get()] |= reported;
        if (!notTaken.empty() && r.errorBits == 0 && decodeBits == 0) {
            decodeBits = platform::rt::kResponseNotTaken;
            target->CmdErr = SharedText(notTaken);
            if (target != el && fieldNotTaken.empty()) fieldNotTaken = target->Name + ": " + notTaken;
        } else if (target != el) {
            target->CmdErr = el->CmdErr;
        }
        const int32_t flags = target->StatusFlags();
        if (kept && (flags & kFlagStored)) params.Modified(true);
        // The element holds what the data set keeps of the setting now: the
        // value written, or the value read unless an edit is pending. A read
        // that left a pending edit in place judges nothing: the element holds
        // the edit, which a write confirms or the page takes back. It records
        // what the project held all the same: it emptied the stored value,
        // and the write's answer is judged against that value.
        if (kept && r.errorBits == 0 && decodeBits == 0 && (bDownLoad || units.takenOver))
            params.AnswerJudged(*target, projectValue, !IsSameValue(target->TransientValue, projectValue));
        else if (kept)
            params.AnswerReached(*target, projectValue);
        // The mark of a value not yet written follows what the device now holds.
        const int32_t changed = target->CalcParamStatusFlags(DTMContext, target->TransientValue) & kFlagChanged;
        target->StatusFlags((flags & ~(kResponseErrorMask | kFlagStored | kFlagChanged)) | r.errorBits | decodeBits |
                            changed);
        ReportAnswer(params, target, bDownLoad, r.errorBits);
    }
    // The record's request answers for its fields: one not taken is named there.
    if (IsRecordHeader(*el) && !bDownLoad) {
        const int32_t notTaken = fieldNotTaken.empty() ? 0 : platform::rt::kResponseNotTaken;
        if (notTaken) el->CmdErr = SharedText(fieldNotTaken);
        el->StatusFlags((el->StatusFlags() & ~kResponseErrorMask) | notTaken);
    }
    return r;
}

}  // namespace

bool clsDataModel::BuildTransactionRequest(Ctx DTMContext, P<platform::com::Object> CommObj, bool bDownLoad,
                                           El pda) {
    auto el = AsDataElement(pda);
    Transaction& trans = AsTransaction(CommObj);
    if (el->Slot < 0 || el->Slot > 255 || el->index < 0 || el->index > 255) return false;
    trans.TransSlot(Variant::Byte(static_cast<uint8_t>(el->Slot)));
    trans.TransIndex(Variant::Byte(static_cast<uint8_t>(el->index)));
    if (bDownLoad) {
        auto& params = platform::com::Deref(platform::com::Deref(DTMContext).Parameters());
        BuildElementRequest(trans, el, params, bDownLoad);
    }
    return true;
}

bool clsDataModel::ReadTransactionResponse(Ctx DTMContext, P<platform::com::Object> CommObj, bool bDownLoad,
                                           El pda) {
    auto el = AsDataElement(pda);
    const Transaction& trans = AsTransaction(CommObj);
    const TransAddress address(trans);
    if (!address.Addresses(*el)) return false;

    auto& ctx = platform::com::Deref(DTMContext);
    auto& params = platform::com::Deref(ctx.Parameters());
    // An answer outside a transfer's notice batch is a transfer of its own.
    struct LoneAnswer {
        ReportedCopies& reported;
        const bool alone;
        ~LoneAnswer() {
            if (alone) reported.clear();
        }
    } loneAnswer{m_ReportedInTransfer, !params.NoticeBatchOpen()};
    const CommandResponse r = ReadElementResponse(*this, DTMContext, params, trans, address, bDownLoad, el,
                                                  m_BusyRetries, m_ReportedInTransfer);

    auto& comm = platform::com::Deref(ctx.CommService());
    if (r.repeat) {
        comm.RepeatTransaction();
    } else if ((el->ElementMode & clsDataElement::kModeUpload) && bDownLoad && r.commandSuccess) {
        int32_t result = 0;
        comm.AddUploadRequest(pda, 0, true, 0, result);
    }
    return true;
}

void clsDataModel::ExpressInDeviceUnits(Ctx DTMContext, P<platform::com::Object> CommObj, El pda) {
    using namespace platform::com;
    auto el = AsDataElement(pda);
    Transaction& trans = AsTransaction(CommObj);
    auto& params = Deref(Deref(DTMContext).Parameters());
    std::vector<P<clsDataElement>> targets;
    ForEachTarget(el, params, [&](const P<clsDataElement>& target) { targets.push_back(target); });
    const std::vector<int32_t>& units = trans.CodedUnits();
    if (units.size() != targets.size()) return;
    const TransAddress address(trans);
    TransactionData buf;
    buf.Bytes(trans.TransData());
    bool changed = false;
    for (size_t i = 0; i < targets.size(); ++i) {
        clsDataElement& target = *targets[i];
        if (!address.Addresses(target) || target.DataPosition < 0 || target.ValueType != 8) continue;
        const auto [device, shown] = UnitSidesOf(DTMContext, target);
        if (!device && shown)
            Raise(errInvalidArgument, target.Name + " is planned in " + shown->Name +
                                          ", the device's channel names no measured value; it is not written to the device");
        if (!device) continue;  // a value without a unit element
        if (!shown)
            Raise(errInvalidArgument, target.Name + " has no unit in the data set (its channel names no measured value), "
                                      "the device holds it in " + device->Name + "; it is not written to the device");
        // The device holds the value in a unit of another quantity (the block's
        // channel on the device is not the data set's): no number of it means there what the user saw.
        if (device != shown)
            Raise(errInvalidArgument, target.Name + " is planned in " + shown->Name + ", the device holds it in " +
                                          device->Name + "; it is not written to the device");
        // A unit written in the same record goes out with the value: the value is in it.
        const auto ownUnits = UnitElementsOf(DTMContext, targets[i]);
        if (std::any_of(ownUnits.begin(), ownUnits.end(), [&](const El& unit) {
                return std::find(targets.begin(), targets.end(), unit) != targets.end();
            }))
            continue;
        // The device's unit, where the transfer has read it; the unit the data
        // set's unit element holds is the unit of the value's row.
        const std::optional<int32_t> deviceUnit = UnitCodeOf(device->DeviceValue.Value());
        if (!deviceUnit || deviceUnit == UnitCodeOf(device->TransientValue.Value())) continue;
        buf.Position(target.DataPosition);
        if (IsFloatNoValue(buf)) continue;
        const Variant coded = Variant::Sng(buf.ReadFloat());
        const Variant inDeviceUnit = ExpressedIn(*this, target, coded, units[i], *deviceUnit);
        const clsPROFIBUSProfil3Units& table = Deref(m_Units);
        if (!table.Convertible(units[i], *deviceUnit))
            Raise(errInvalidArgument, target.Name + " holds " + ValueText(coded) + " " + table.UnitText(units[i]) +
                                          ", the device holds it in " + table.UnitText(*deviceUnit) +
                                          ", which does not convert into it; it is not written to the device");
        float number = 0;
        try {
            number = CSng(inDeviceUnit);
        } catch (const ComError&) {
            Raise(errOverflow, target.Name + " holds " + ValueText(coded) +
                                   ", which the device's unit cannot express; it is not written to the device");
        }
        if (std::bit_cast<uint32_t>(number) == std::bit_cast<uint32_t>(CSng(coded))) continue;
        buf.Position(target.DataPosition);
        buf.WriteFloat(number);
        changed = true;
    }
    if (changed) trans.TransData(buf.Bytes());
}

}  // namespace dtm
