#include "frame/DeviceFactoryImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <tuple>

#include "frame/ModelInstance.h"
#include "model/elements/clsDataElement.h"
#include "platform/com/Error.h"
#include "platform/com/VbText.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/Transaction.h"
#include "platform/rt/TransactionDocuments.h"

namespace dtm::frame {

namespace {

using platform::P;

bool IsDeviceAddress(const clsDataElement& el) {
    return el.RelIndex >= 0 && el.Slot >= 0 && el.Slot <= 255 && el.index >= 0 && el.index <= 255;
}

constexpr int32_t kVisibleStringValueType = 14;
constexpr int32_t kFloatValueType = 8;
constexpr double kLargestSingle = std::numeric_limits<float>::max();

bool IsBitField(const clsDataElement& el) {
    return el.ValueType == 2 && el.AccessMask != 255 && el.AccessMask != 0;
}

// The element's write coding: the bytes from its data position on (a record
// header: the whole record).
std::vector<uint8_t> WriteCoding(const ModelInstance& instance, const P<clsDataElement>& el) {
    auto trans = std::make_shared<platform::rt::Transaction>();
    if (!instance.model->BuildTransactionRequest(instance.ctx, trans, true, el)) return {};
    return trans->TransData().ToBytes();
}

// Lays an element's coding over the parameter's bytes; a bit field replaces
// only its mask's bits.
void Merge(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& coded, const clsDataElement& el) {
    if (bytes.size() < coded.size()) bytes.resize(coded.size(), 0);
    const size_t from = static_cast<size_t>(std::max<int16_t>(el.DataPosition, 0));
    for (size_t i = from; i < coded.size(); ++i) {
        if (IsBitField(el)) bytes[i] = static_cast<uint8_t>((bytes[i] & ~el.AccessMask) | (coded[i] & el.AccessMask));
        else bytes[i] = coded[i];
    }
}

// An octet string's value as hex digits ("00 20 00 00" or "00200000"), else
// a number when the whole text is one, else the text.
platform::Variant ValueOfText(const clsDataElement& el, const std::string& text) {
    if (el.InitialValue.IsByteArray()) {
        std::string hex;
        for (const char c : text)
            if (c != ' ') hex += c;
        std::vector<uint8_t> bytes;
        if (platform::rt::BytesFromHex(hex, bytes)) return platform::Variant::ByteArray(std::move(bytes));
    }
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size()) return platform::Variant::Str(text);
    // A float element holds the nearest Single: "3.4028235E+38" is the largest,
    // though written it lies a little above it. Past that the coding refuses it.
    if (el.ValueType == kFloatValueType && std::isfinite(number) && std::abs(number) >= kLargestSingle) {
        const float single = std::strtof(text.c_str(), nullptr);
        if (std::isfinite(single)) return platform::Variant::Sng(single);
    }
    return platform::Variant::Dbl(number);
}

// The bytes a device answers for a float that has no value, given as the
// hex digits of those bytes ("7FFFFFFF", "FF FF FF FF"); none when the text
// is no such pattern or the element no float.
std::optional<std::vector<uint8_t>> FloatNoValueBytes(const clsDataElement& el, const std::string& text) {
    if (el.ValueType != kFloatValueType) return std::nullopt;
    std::string hex;
    for (const char c : text)
        if (c != ' ') hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (hex != "7FFFFFFF" && hex != "FFFFFFFF") return std::nullopt;
    return std::vector<uint8_t>{static_cast<uint8_t>(hex[0] == '7' ? 0x7F : 0xFF), 0xFF, 0xFF, 0xFF};
}

// Why an octet string or a text does not fit the element; "" when it does
// (a shorter text is filled with blanks, as the element is coded).
std::string LengthRefusal(const clsDataElement& el, const std::string& text, const platform::Variant& typed) {
    const int32_t length = el.ValueTypeLength;
    if (el.InitialValue.IsByteArray() && length > 0) {
        if (!typed.IsByteArray()) return "the element takes " + std::to_string(length) + " bytes as hex digits";
        if (typed.Count() != length)
            return "the element takes " + std::to_string(length) + " bytes, the value has " +
                   std::to_string(typed.Count());
    }
    if (el.ValueType == kVisibleStringValueType && length > 0 && static_cast<int64_t>(text.size()) > length)
        return "the element takes at most " + std::to_string(length) + " characters, the value has " +
               std::to_string(text.size());
    return "";
}

// A new device holds zeros where the model has no initial value (the values
// only the device fills: block objects, alarms), which the DTM's coding does
// not code as a number.
void ZeroWhereNoValue(clsDataElement& el) {
    if (!el.TransientValue.IsEmpty()) return;
    if (el.ValueType == 1 && el.ValueTypeLength > 0) {
        el.TransientValue = platform::Variant::ByteArray(std::vector<uint8_t>(static_cast<size_t>(el.ValueTypeLength), 0));
    } else if (el.ValueType == 11 || el.ValueType == 12) {
        el.TransientValue = platform::Variant::Date(0);  // no time stamp: all zeros
    } else {
        const platform::Variant zero = el.GetTypedValue(platform::Variant::Lng(0));
        if (!zero.IsNull()) el.TransientValue = zero;
    }
}

}  // namespace

void ElementCoding::Apply(std::vector<uint8_t>& bytes) const {
    for (size_t i = from; i < to && i < coded.size() && i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((bytes[i] & ~mask) | (coded[i] & mask));
}

std::shared_ptr<clsDataElement> FindDeviceElement(const ModelInstance& instance, const std::string& path) {
    const std::string wanted = platform::com::vb::LCase(path);
    for (const auto& item : instance.Parameters()) {
        auto el = std::dynamic_pointer_cast<clsDataElement>(item);
        if (el && IsDeviceAddress(*el) && platform::com::vb::LCase(el->Name) == wanted) return el;
    }
    return nullptr;
}

std::pair<size_t, size_t> ElementBytesIn(const clsDataElement& el, size_t size) {
    const auto from = std::min(static_cast<size_t>(std::max<int16_t>(el.DataPosition, 0)), size);
    const size_t to = el.ValueTypeLength > 0 ? from + static_cast<size_t>(el.ValueTypeLength) : size;
    return {from, std::min(to, size)};
}

std::optional<ElementCoding> CodeElementValue(const std::string& deviceTypeName, const std::string& path,
                                              const std::string& value, std::string* refusal) {
    const auto refuse = [&](const std::string& why) {
        if (refusal) *refusal = why;
        return std::nullopt;
    };
    const ModelInstance instance = NewModelInstance(deviceTypeName, true);
    const auto el = FindDeviceElement(instance, path);
    if (!el) return refuse("no device parameter has this element");
    // A record's header codes the record from a new instance's fields.
    if (el->HeadsRecord()) return refuse("the element is a record: its fields are set one by one");
    // No value is coded as any float is, its bytes then put in place.
    const auto noValue = FloatNoValueBytes(*el, value);
    const platform::Variant typed = noValue ? platform::Variant::Sng(0) : ValueOfText(*el, value);
    if (const std::string why = LengthRefusal(*el, value, typed); !why.empty()) return refuse(why);
    el->clsDataElementFields::TransientValue = typed;
    ElementCoding coding;
    coding.address = {static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)};
    try {
        coding.coded = WriteCoding(instance, el);
    } catch (const platform::com::ComError& e) {
        namespace com = platform::com;
        if (e.number == com::errOverflow) return refuse("the value is out of the range of the element's type");
        if (e.number == com::errTypeMismatch) return refuse("the value is not of the element's kind");
        return refuse("the element does not take it: " + e.description);
    }
    if (coding.coded.empty()) return refuse("the element is not written to the device");
    std::tie(coding.from, coding.to) = ElementBytesIn(*el, coding.coded.size());
    if (IsBitField(*el)) coding.mask = static_cast<uint8_t>(el->AccessMask);
    if (noValue && coding.from + noValue->size() <= coding.coded.size())
        std::copy(noValue->begin(), noValue->end(), coding.coded.begin() + static_cast<std::ptrdiff_t>(coding.from));
    return coding;
}

FactoryImage BuildFactoryImage(const std::string& deviceTypeName) {
    const ModelInstance instance = NewModelInstance(deviceTypeName, true);
    for (const auto& item : instance.Parameters())
        if (auto el = std::dynamic_pointer_cast<clsDataElement>(item)) ZeroWhereNoValue(*el);
    FactoryImage image;
    for (const auto& item : instance.Parameters()) {
        auto el = std::dynamic_pointer_cast<clsDataElement>(item);
        if (!el || !IsDeviceAddress(*el)) continue;
        const DeviceAddress address(static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index));
        auto& parameter = image.parameters[address];
        parameter.writable = parameter.writable || (el->ElementMode & clsDataElement::kModeDownload) != 0;
        Merge(parameter.bytes, WriteCoding(instance, el), *el);
        image.addressOf.emplace(el->Name, address);
    }
    return image;
}

}  // namespace dtm::frame
