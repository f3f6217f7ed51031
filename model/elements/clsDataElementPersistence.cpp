// clsDataElement: the data set's property-bag entries and the FDT variable nodes.
//
// Each element stores three entries under its path: the value (an octet string
// as hex text), path + ".Unit" (the transient unit) and path + ".Flags" (the
// status bits kept with the data set). A parameter document carries the value
// as display text, floats followed by their unit in brackets. A secret element
// writes its initial value in place of its own everywhere and loads none: its
// stored value is always its initial value. A stored value is taken exactly as
// it is stored, also one outside the element's range or length, a float past
// the Single's or an integer with a fraction: the value checks flag it. Only
// an entry that cannot be read is not taken (the element holds its initial
// value and tells the context), and an element without entries holds its
// initial value, unit and flags, as in a new data set. A value that is no
// value of the element's kind at all (a text that is no number in a number
// element, a number past every 32-bit integer in an integer element) is an
// entry the element cannot read.
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/services/ConvStr.h"
#include "core/services/ProjectHelpers.h"
#include "model/elements/UnitConversion.h"
#include "model/elements/clsDataElement.h"
#include "model/elements/clsDataModel.h"
#include "model/elements/clsPROFIBUSProfil3Units.h"
#include "platform/com/Error.h"
#include "platform/com/HexText.h"
#include "platform/com/PropertyBag.h"
#include "platform/com/Variant.h"
#include "platform/com/VbText.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmPathInfo.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/TransactionDocuments.h"
#include "platform/xml/Dom.h"

namespace dtm {

using platform::P;
using platform::Variant;
namespace com = platform::com;
namespace vb = platform::com::vb;

namespace {

constexpr int32_t kStoredFlagsMask = 0x0F000008;  // &H8 and the private bits
constexpr int32_t kRunFlagsMask = 0x00FFF000;     // value errors, communication, response code
constexpr int32_t kDefaultStoredFlags = 0x01000000;

const std::string kUnitSuffix = ".Unit";
const std::string kFlagsSuffix = ".Flags";

bool IsFloatType(int32_t valueType) { return valueType == 8 || valueType == 9; }

// Types whose value can be shown by a value list.
bool IsListType(int32_t valueType) { return (valueType >= 2 && valueType <= 7) || valueType == 16; }

// The unit entry of a unit code: an Integer, as data sets have always held
// it; a code past the Integer's range (the device codes units as Unsigned16)
// as a Long. A version that held units as Integers loads such an entry as
// the element's initial unit, as any entry it cannot take.
Variant UnitEntry(int32_t code) {
    if (code >= std::numeric_limits<int16_t>::min() && code <= std::numeric_limits<int16_t>::max())
        return Variant::Int(static_cast<int16_t>(code));
    return Variant::Lng(code);
}

bool IsIntegralSubtype(const Variant& v) {
    const com::VarType t = v.Type();
    return t == com::VarType::Byte || t == com::VarType::Integer || t == com::VarType::Long;
}

// The stored unit entry as a unit code: an integral number that is a unit
// code (an Integer, or a Long for the codes above the Integer's range), or a
// unit text of the table; anything else gives the initial unit. An entry that
// cannot be read, or holds no value at all, sets `damaged` too.
int32_t ReadUnitEntry(const com::PropertyBag& bag, const std::string& key, int32_t initUnit,
                      const clsDataElement::Ctx& ctx, bool& damaged) {
    try {
        const Variant unit = bag.ReadProperty(key, UnitEntry(initUnit));
        damaged = !com::HoldsDataValue(unit);
        if (IsIntegralSubtype(unit)) {
            const int32_t code = com::CLng(unit);
            if (IsUnitCode(code)) return code;
        } else if (unit.IsString() && !unit.StrRef().empty()) {
            return UnitsOf(ctx).PROFIBUSProfil3UnitIndex(unit.StrRef());
        }
    } catch (const com::ComError&) {
        damaged = true;
    }
    return initUnit;
}

// The stored flags entry's bits of kStoredFlagsMask; a missing entry gives
// `own` (the element's bits as it was built), an unreadable or non-numeric
// one the default and sets `damaged`.
int32_t ReadFlagsEntry(const com::PropertyBag& bag, const std::string& key, int32_t own, bool& damaged) {
    try {
        return com::CLng(bag.ReadProperty(key, Variant::Lng(own))) & kStoredFlagsMask;
    } catch (const com::ComError&) {
        damaged = true;
        return kDefaultStoredFlags;
    }
}

// The stored value entry as the element's value. A record header has no
// value; an octet string is stored as hex text (a Byte array is taken too) and
// always has lower bound 0. Any other text or number is taken as it is stored,
// also one that the element's type cannot hold: the value checks report it,
// saving writes it back unchanged and a download does not code it. An
// unreadable entry, one holding Null, Missing or an object, an octet string
// that is no hex text, or an array where the element holds a single value,
// raises.
Variant ReadValueEntry(const com::PropertyBag& bag, const std::string& key, int32_t valueType) {
    if (valueType == 0) return Variant();
    Variant value = bag.ReadProperty(key);
    if (!com::HoldsDataValue(value)) com::Raise(com::errTypeMismatch);
    if (valueType != 1) {
        if (value.IsArray()) com::Raise(com::errTypeMismatch);
        return value;
    }
    if (value.IsEmpty()) return value;
    if (value.IsByteArray()) return value.LBound() == 0 ? value : Variant::ByteArray(value.ToBytes());
    // Two digits a byte: a lone last digit is no byte the data set held.
    if (!value.IsString() || value.StrRef().size() % 2 != 0) com::Raise(com::errTypeMismatch);
    return HexToBytes(value.StrRef());
}

// The words of a float node for the values that have no digits.
struct NonFiniteWord {
    const char* text;
    double value;
};
constexpr NonFiniteWord kNonFiniteWords[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"Infinity", std::numeric_limits<double>::infinity()},
    {"-Infinity", -std::numeric_limits<double>::infinity()},
};

// A NaN other than the plain quiet one is written "NaN:" and the hex digits
// of its bits (8 for a Single, 16 for a Double), so that its sign and payload
// come back.
const std::string kNaNBitsPrefix = "NaN:";

template <class Bits>
bool ReadHexBits(const std::string& hex, Bits& bits) {
    std::vector<uint8_t> bytes;
    if (hex.size() != sizeof(Bits) * 2 || !platform::rt::BytesFromHex(hex, bytes)) return false;
    bits = 0;
    for (const uint8_t byte : bytes) bits = static_cast<Bits>((bits << 8) | byte);
    return true;
}

// "NaN:" and the bits of a NaN as the element's type; Null for any other text.
Variant NaNOfBits(const std::string& text, int32_t valueType) {
    if (!text.starts_with(kNaNBitsPrefix)) return Variant::Null();
    const std::string hex = text.substr(kNaNBitsPrefix.size());
    uint32_t single = 0;
    uint64_t dbl = 0;
    if (ReadHexBits(hex, single) && std::isnan(std::bit_cast<float>(single))) {
        const float f = std::bit_cast<float>(single);
        return valueType == 8 ? Variant::Sng(f) : Variant::Dbl(static_cast<double>(f));
    }
    if (ReadHexBits(hex, dbl) && std::isnan(std::bit_cast<double>(dbl))) {
        // Sixteen digits are a Double's bits, kept as a Double (a stored data
        // set may hold one in a float element).
        return Variant::Dbl(std::bit_cast<double>(dbl));
    }
    return Variant::Null();
}

// A float node's word for a NaN or an infinity, as the element's type (Single
// for type 8, Double for type 9); Null for any other text.
Variant NonFiniteValue(const std::string& text, int32_t valueType) {
    for (const NonFiniteWord& word : kNonFiniteWords) {
        if (text == word.text)
            return valueType == 8 ? Variant::Sng(static_cast<float>(word.value)) : Variant::Dbl(word.value);
    }
    return NaNOfBits(text, valueType);
}

// The word of a NaN: "NaN" for the plain quiet one of its type, else "NaN:"
// and its bits.
template <class Float, class Bits>
std::string NaNText(Float value) {
    const auto bits = std::bit_cast<Bits>(value);
    if (bits == std::bit_cast<Bits>(std::numeric_limits<Float>::quiet_NaN())) return "NaN";
    std::vector<uint8_t> bytes;
    for (int shift = static_cast<int>(sizeof(Bits)) * 8 - 8; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(bits >> shift));
    return kNaNBitsPrefix + com::HexFromBytes(bytes);
}

// The number of a text that the element's coding does not take, as a stored
// data set may hold it in an integer element: one with a fraction (as a
// Double), or a whole number past the limits of the element's type (as a
// Long, or a Double past the Long's). The element's document carries it as
// it is, for the value checks to flag. Null for a number within the coding or
// a text that is no number.
Variant NumberPastCoding(const std::string& text, const clsDataElement& element) {
    const Variant value(text);
    if (!com::IsNumeric(value)) return Variant::Null();
    const double number = com::CDbl(value);
    if (!std::isfinite(number)) return Variant::Null();
    if (number != std::trunc(number)) return Variant::Dbl(number);
    if (element.WithinTypeLimits(Variant::Dbl(number))) return Variant::Null();
    const bool inLong = number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max();
    return inLong ? Variant::Lng(static_cast<int32_t>(number)) : Variant::Dbl(number);
}

// The shortest text of at least `digits` (7 for a Single, 15 for a Double, as
// CStr writes them) significant digits that reads back as the same number.
template <class Float>
std::string ExactNumberText(Float value, int digits) {
    std::string text;
    for (; digits <= std::numeric_limits<Float>::max_digits10; ++digits) {
        text = vb::NumberText(value, digits, '.');
        double back = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        if (ec == std::errc() && static_cast<Float>(back) == value) break;
    }
    return text;
}

// The value text of a DtmVariable: a number with "." and no leading blank that
// reads back as the same value; a NaN or an infinity as its word.
std::string NumberWithPoint(const Variant& value) {
    if (value.Type() == com::VarType::Single || value.Type() == com::VarType::Double) {
        const double d = com::CDbl(value);
        if (std::isnan(d))
            return value.Type() == com::VarType::Single ? NaNText<float, uint32_t>(com::CSng(value))
                                                        : NaNText<double, uint64_t>(d);
        for (const NonFiniteWord& word : kNonFiniteWords) {
            if (std::isnan(word.value) ? std::isnan(d) : d == word.value) return word.text;
        }
        // Minus zero keeps its sign: "0" would read back as plus zero.
        if (d == 0 && std::signbit(d)) return "-0";
    }
    if (value.Type() == com::VarType::Single) return ExactNumberText(com::CSng(value), 7);
    if (value.Type() == com::VarType::Double) return ExactNumberText(com::CDbl(value), 15);
    if (value.IsNumberType()) return vb::NumberText(com::CDbl(value), 15, '.');
    if (value.IsEmpty() || value.IsNull()) return {};
    return com::CStr(value);
}

// The value text of a float node. A finite Double in an element of Singles
// (a new data set holds some as their initial values) whose text a Single
// would also have ("2.4") is written with all 17 digits of a Double
// ("2.3999999999999999E+00", "-3.3333330000000000E-01"), more than a
// Single's text ever has, so that the text names that Double and no Single:
// the element's own document gives it back as the Double it is, and a
// Single's text is never taken for a Double.
std::string FloatNodeText(const Variant& value, int32_t valueType) {
    std::string text = NumberWithPoint(value);
    if (valueType != 8 || value.Type() != com::VarType::Double) return text;
    const double d = com::CDbl(value);
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return text;
    if (text != ExactNumberText(static_cast<float>(d), 7)) return text;
    std::array<char, 32> digits{};
    const auto written =
        std::to_chars(digits.data(), digits.data() + digits.size(), d, std::chars_format::scientific, 16);
    text.assign(digits.data(), written.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

std::string ValidityText(bool validity) { return validity ? "ok" : "invalid"; }

// The attribute of a node's fdt:Display that carries its text's bytes as hex
// digits, beside "string", where the XML cannot carry the text as it is (bytes
// that are no UTF-8, control characters XML does not allow).
const std::string kBytesAttribute = "bytes";

std::string HexOfText(const std::string& text) {
    return com::HexFromBytes(std::vector<uint8_t>(text.begin(), text.end()));
}

// The display's text: the text its bytes attribute carries, when there is
// one of whole hex bytes whose text the XML stores as the "string" it gives
// (a frame that changed the "string" is followed); else the "string".
std::string DisplayText(const platform::rt::DtmPathInfo& pathInfo, const P<platform::xml::Element>& display,
                        const std::string& shown) {
    const Variant hex = pathInfo.GetNodeAttribute(kBytesAttribute, display);
    std::vector<uint8_t> bytes;
    if (!hex.IsString() || !platform::rt::BytesFromHex(hex.StrRef(), bytes)) return shown;
    const std::string text(bytes.begin(), bytes.end());
    return platform::xml::TextAsStored(text) == shown ? text : shown;
}

P<platform::xml::Element> FirstChild(const P<platform::xml::Element>& node, const std::string& qname) {
    for (const auto& child : node->ChildElements())
        if (child->Name() == qname) return child;
    return nullptr;
}

// Whether a parameter node named `name` belongs to the element at `path`: the
// path ends with the name, as its last part or parts ("TAG_DESC" belongs to
// "PHYS/TAG_DESC", not to "PHYS/MY_TAG_DESC").
bool NodeBelongsTo(const std::string& path, std::string name) {
    if (name.empty()) return false;
    if (path.size() > name.size()) name.insert(name.begin(), '/');
    return path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
}

// The unit text of a float node: the text of the element's unit, or "#"
// and its code where that text names another code too (the per cent's "%"
// names a constant unit too, and a reader may take either), so that the node
// names the unit it holds.
std::string NodeUnitText(const clsDataElement& element, const clsDataElement::Ctx& ctx) {
    const std::string text = element.UnitString(ctx);
    try {
        if (element.UnitCodeOfText(ctx, text) == element.nTransientUnit &&
            !UnitsOf(ctx).TextNamesAnotherCode(element.nTransientUnit))
            return text;
    } catch (const com::ComError&) {
        // a text of the block's own that reads as "#" and no code
    }
    return "#" + std::to_string(element.nTransientUnit);
}

// Whether the element's unit follows unit elements none of which decides it
// as the data set now stands: an AI block's scale and simulated value whose
// channel names no measured value. Such an element holds its value in the
// unit it comes with, as a load takes it. An element without unit elements
// has a unit of its own, into which every value is converted.
bool UnitUndecided(const clsDataElement& element, const clsDataElement::Ctx& ctx) {
    auto& parameters = com::Deref(com::Deref(ctx).Parameters());
    auto* model = dynamic_cast<clsDataModel*>(parameters.DataModel().get());
    const platform::rt::El self = parameters.Find(element.Name);
    if (!model || !self || model->UnitElementsOf(ctx, self).empty()) return false;
    return !model->UnitSidesOf(ctx, element).second;
}

}  // namespace

// ---- Property bag ----

bool clsDataElement::WriteToPropBag(com::PropertyBag& PropBag, Ctx) {
    const Variant& stored = ExportedValue();
    const Variant value = ValueType == 1 ? Variant(BytesToHex(stored)) : stored;
    PropBag.WriteProperty(Name, value);
    PropBag.WriteProperty(Name + kUnitSuffix, UnitEntry(nTransientUnit));
    PropBag.WriteProperty(Name + kFlagsSuffix, Variant::Lng(m_StatusFlags & kStoredFlagsMask));
    // A secret typed stays in the element only: the stored value is what the bag holds.
    PersistentValue = ExportedValue();
    StoredNoValue = PersistentValue.IsEmpty();
    nPersistentUnit = nTransientUnit;
    return true;
}

bool clsDataElement::ReadFromPropBag(com::PropertyBag& PropBag, Ctx DTMContext) {
    // An entry the element cannot read is not what a save writes in its place.
    const auto notTaken = [&](const std::string& entry, bool damaged) {
        if (damaged && DTMContext) DTMContext->EntryNotTaken(entry);
    };
    bool unitDamaged = false;
    nTransientUnit = ReadUnitEntry(PropBag, Name + kUnitSuffix, nInitUnit, DTMContext, unitDamaged);

    if (Secret) {
        // Never taken from the data set: one stored by an older version may
        // hold it. The data set counts as holding the initial value.
        TransientValue = PersistentValue = InitialValue;
        nPersistentUnit = nTransientUnit;
    } else if (!PropBag.Contains(Name)) {
        // Nothing stored: the element starts as in a new data set.
        TransientValue = InitialValue;
        PersistentValue = Variant();
        StoredNoValue = false;
        nPersistentUnit = nTransientUnit;
    } else {
        try {
            Variant value = ReadValueEntry(PropBag, Name, ValueType);
            if (value.IsString() && value.StrRef().empty() && ValueType != 14) value = Variant();
            if (!CanHold(value)) com::Raise(com::errTypeMismatch);
            TransientValue = value;
            PersistentValue = TransientValue;
            StoredNoValue = value.IsEmpty();
            nPersistentUnit = nTransientUnit;
        } catch (const com::ComError&) {
            TransientValue = InitialValue;
            notTaken(Name, true);
        }
    }

    notTaken(Name + kUnitSuffix, unitDamaged);
    bool flagsDamaged = false;
    const int32_t stored =
        ReadFlagsEntry(PropBag, Name + kFlagsSuffix, m_StatusFlags & kStoredFlagsMask, flagsDamaged);
    notTaken(Name + kFlagsSuffix, flagsDamaged);
    SetAllFlags(((m_StatusFlags & ~kStoredFlagsMask) | stored) & ~kRunFlagsMask);
    return true;
}

// ---- FDT parameter document ----

bool clsDataElement::WriteToDtmVariable(P<platform::xml::Element> DOMNode, Ctx DTMContext) {
    const auto& pathInfo = com::Deref(com::Deref(DTMContext).PathInfo());
    pathInfo.SetNodeAttribute("descriptor", Variant(Description), DOMNode);

    const Variant access = Variant::Bool(RelIndex >= 0);
    auto valueNode = pathInfo.AddChildElement("fdt:Value", DOMNode);
    pathInfo.SetNodeAttribute("readAccess", access, valueNode);
    pathInfo.SetNodeAttribute("writeAccess", access, valueNode);

    auto display = pathInfo.AddChildElement("fdt:Display", valueNode);
    const Variant& value = ExportedValue();
    const Variant shown =
        IsFloatType(ValueType) ? Variant(FloatNodeText(value, ValueType) + "[" + NodeUnitText(*this, DTMContext) + "]")
                               : value;
    pathInfo.SetNodeAttribute("string", shown, display);
    if (shown.IsString() && platform::xml::TextAsStored(shown.StrRef()) != shown.StrRef())
        pathInfo.SetNodeAttribute(kBytesAttribute, Variant(HexOfText(shown.StrRef())), display);

    pathInfo.SetNodeAttribute("statusFlag", Variant(ValidityText(Validity())), DOMNode);
    return true;
}

bool clsDataElement::ReadFromDtmVariable(P<platform::xml::Element> DOMNode, Ctx DTMContext) {
    const auto& pathInfo = com::Deref(com::Deref(DTMContext).PathInfo());
    com::Deref(DOMNode);

    const Variant name = pathInfo.GetNodeAttribute("name", DOMNode);
    if (!name.IsString() || !NodeBelongsTo(Name, name.StrRef())) return false;

    const Variant descriptor = pathInfo.GetNodeAttribute("descriptor", DOMNode);
    if (descriptor.IsString()) Description = descriptor.StrRef();

    bool taken = false;
    auto valueNode = FirstChild(DOMNode, "fdt:Value");
    auto display = valueNode ? FirstChild(valueNode, "fdt:Display") : nullptr;
    const Variant text = display ? pathInfo.GetNodeAttribute("string", display) : Variant();
    if (text.IsString()) {
        std::string valueText = DisplayText(pathInfo, display, text.StrRef());
        const int32_t ownUnit = nTransientUnit;
        int32_t nodeUnit = ownUnit;
        bool unitGiven = false;
        bool unitOk = true;
        if (IsFloatType(ValueType) && vb::Right(valueText, 1) == "]") {
            // The unit opens at the first "[": a number has none, a unit
            // text may hold any ("a[b" is written 5.5[a[b]).
            const int32_t open = vb::InStr(valueText, "[");
            if (open > 0) {
                const std::string unit = vb::Mid(valueText, open + 1, vb::Len(valueText) - open - 1);
                valueText = vb::Left(valueText, open - 1);
                unitGiven = !vb::Trim(unit).empty();
                try {
                    // The text of the element's own unit names that unit,
                    // also where another code has the same text (a text of
                    // the block's own).
                    nodeUnit = unit == UnitString(DTMContext) ? ownUnit : UnitCodeOfText(DTMContext, unit);
                    // A unit text the table does not know would silently mean "no unit".
                    unitOk = nodeUnit != 0 || !unitGiven || vb::Left(unit, 1) == "#";
                } catch (const com::ComError&) {
                    unitOk = false;  // "#" and no unit code
                }
            }
        }
        // The value and its unit are taken together or not at all, and only
        // when the element can hold the value: the frame's document is not
        // trusted. No text (but for a text) is no value, as the DTM writes
        // an element that holds none (a float the device answered as "no
        // value"): the element takes it, and a download does not code it.
        Variant typed = Variant::Null();
        if (unitOk) {
            if (valueText.empty() && ValueType != 14) {
                typed = Variant();
            } else if (nodeUnit == ownUnit && IsFloatType(ValueType) &&
                       valueText == FloatNodeText(ExportedValue(), ValueType)) {
                // The element's own text of its value: the value stays as it
                // is held, bit for bit and of its type (a Double in an
                // element of Singles too).
                typed = ExportedValue();
            } else {
                if (IsFloatType(ValueType)) typed = NonFiniteValue(valueText, ValueType);
                if (CodesWholeNumbers()) typed = NumberPastCoding(valueText, *this);
                if (typed.IsNull()) typed = GetTypedValue(Variant(valueText));
                // The value held comes back as it is held, of its subtype (a
                // number the data set holds as an Integer or as a text).
                if (!typed.IsNull() && !IsFloatType(ValueType) && IsSameValue(typed, ExportedValue()))
                    typed = ExportedValue();
            }
        }
        // A value in another unit than the element's keeps its meaning: it
        // is taken in the element's unit where the two units convert into
        // each other, and refused where they do not; as the document may
        // give the block that unit, it waits until the rest of the document
        // was worked out. No unit text, the element's own, or any unit for
        // an element without one takes the value as it is, with the unit,
        // and so does a block the ident number selector takes off the bus,
        // whose values may lie in other units than its unit element's, and
        // an element whose unit no unit element decides, as a data set
        // holds them.
        if (unitGiven && nodeUnit != ownUnit && ownUnit != 0) {
            const bool workedOut = com::Deref(com::Deref(DTMContext).Parameters()).DocumentWorkedOut();
            if (!workedOut) {
                typed = Variant::Null();
                nodeUnit = ownUnit;
            } else if (!ExcludedByIdentNumber(DTMContext) && !UnitUndecided(*this, DTMContext)) {
                if (!typed.IsNull() && !typed.IsEmpty())
                    typed = ValueInUnit(UnitsOf(DTMContext), *this, typed, nodeUnit, ownUnit);
                nodeUnit = ownUnit;
            }
        }
        // An element with a check of its own (the slave parameter set, its
        // slot codes) is held to that check too.
        if (!typed.IsNull() && CanHold(typed) && (!ValueCheck || typed.IsEmpty() || ValueCheck(typed))) {
            nTransientUnit = nodeUnit;
            TransientValue = typed;
            taken = true;
        }
    }

    const Variant status = pathInfo.GetNodeAttribute("statusFlag", DOMNode);
    if (status.IsString()) {
        if (status.StrRef() == "ok") Validity(true);
        else if (status.StrRef() == "invalid") Validity(false);
    }
    return taken;
}

// ---- Documentation ----

bool clsDataElement::WriteToDocVariable(P<platform::xml::Element> DOMNode, Ctx DTMContext) {
    const auto& pathInfo = com::Deref(com::Deref(DTMContext).PathInfo());

    const Variant& value = ExportedValue();
    Variant display = value;
    const bool numeric = !value.IsEmpty() && com::IsNumeric(value);
    try {
        if (IsFloatType(ValueType) && numeric) {
            std::string text = vb::Format(com::CDbl(value), "0.0##");
            if (nTransientUnit != 0) text += " [" + UnitString(DTMContext) + "]";
            display = Variant(text);
        } else if (bBitEncoding && IsListType(ValueType) && !ValueList.empty() && numeric) {
            display = Variant(GetStrValueFromIdxList(LowLong(value)));  // bit 31 and above too
        } else if (ValueType >= 2 && ValueType <= 7 && !ValueList.empty() && numeric) {
            display = Variant(GetStrValueFromIdxList(com::CLng(value)));
        } else if (ValueType == 16 && !ValueList.empty() && numeric) {
            double key = com::CDbl(value);
            if (key > 2147483647.0) key -= 4294967296.0;  // bit 31 maps to a negative key
            display = Variant(GetStrValueFromIdxList(com::CLng(Variant::Dbl(key))));
        }
    } catch (const com::ComError&) {
        display = value;  // a value outside its type's range is shown as it is
    }

    pathInfo.SetDocAttribute("fdt:name", Variant(Label), DOMNode);
    pathInfo.SetNodeAttribute("fdt:descriptor", Variant(Description), DOMNode);
    pathInfo.SetNodeAttribute("fdt:display", display, DOMNode);
    pathInfo.SetNodeAttribute("fdt:statusFlag", Variant(ValidityText(Validity())), DOMNode);
    return true;
}

}  // namespace dtm
