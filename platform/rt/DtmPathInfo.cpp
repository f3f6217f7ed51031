/*
 * Reads and writes attributes of XML elements and appends child elements, with the data folder
 * fixed at construction as XMLData under the application path. Values are written in a text form
 * chosen by their variant type that does not depend on the process locale.
 */
#include "platform/rt/DtmPathInfo.h"

#include <cstdio>

#include "platform/app/Path.h"
#include "platform/com/Error.h"
#include "platform/com/HexText.h"
#include "platform/com/VbText.h"
#include "platform/xml/Dom.h"

namespace platform::rt {

namespace {

// The XML form "yyyy-mm-ddThh:mm:ss", with ".mmm" when the time has milliseconds.
std::string DateText(double serial) {
    const auto d = com::SplitDate(serial);
    char text[40];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", d.year, d.month, d.day,
                                     d.hour, d.minute, d.second);
    // The millisecond part goes after the seconds only when it is non-zero; for example, 250 ms
    // adds ".250".
    if (d.millisecond != 0 && length > 0)
        std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ".%03d", d.millisecond);
    return text;
}

// The attribute form of a value: numbers with ".", whatever the process's
// decimal separator; anything that has no attribute form raises 13.
std::string AttributeText(const Variant& v) {
    using com::VarType;
    switch (v.Type()) {
        case VarType::Empty:
        case VarType::Null: return "";
        case VarType::Boolean: return com::CBool(v) ? "true" : "false";
        case VarType::Integer:
        case VarType::Long:
        // All integer kinds go through CLng, so they print as plain decimal with no grouping.
        case VarType::Byte: return std::to_string(com::CLng(v));
        // Single gets a precision argument of 7 and the wider kinds 15; the separator is always
        // '.'.
        case VarType::Single: return com::vb::NumberText(com::CSng(v), 7, '.');
        case VarType::Double:
        case VarType::Currency:
        case VarType::Decimal: return com::vb::NumberText(com::CDbl(v), 15, '.');
        case VarType::Date: return DateText(v.DateSerial());
        case VarType::String: return v.StrRef();
        case VarType::Array:
            // Only byte arrays have a text form, as hex. Any other array falls through to the
            // type-mismatch raise.
            if (v.IsByteArray()) return com::HexFromBytes(v.BytesRef());
            break;
        default: break;
    }
    com::Raise(com::errTypeMismatch);
}

}  // namespace

DtmPathInfo::DtmPathInfo() : xmlDataPath_(app::Path() + "/XMLData/") {}

Variant DtmPathInfo::GetNodeAttribute(const std::string& name, const P<xml::Element>& node) const {
    Variant value = com::Deref(node).GetAttribute(name);
    // A missing attribute reads as an Empty variant instead of Null.
    return value.IsNull() ? Variant() : value;
}

P<xml::Element> DtmPathInfo::AddChildElement(const std::string& qname,
                                             const P<xml::Element>& parent) const {
    // The element is created by the parent's owner document; Deref raises when the parent or its
    // document is null.
    auto child = com::Deref(com::Deref(parent).OwnerDocument()).CreateElement(qname);
    parent->AppendChild(child);
    return child;
}

void DtmPathInfo::SetNodeAttribute(const std::string& name, const Variant& value,
                                   const P<xml::Element>& node) const {
    com::Deref(node).SetAttribute(name, AttributeText(value));
}

void DtmPathInfo::SetDocAttribute(const std::string& name, const Variant& value,
                                  const P<xml::Element>& node) const {
    // Uses exactly the same text form as SetNodeAttribute.
    SetNodeAttribute(name, value, node);
}

}  // namespace platform::rt
