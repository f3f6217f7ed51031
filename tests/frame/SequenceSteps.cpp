/*
 * Turns a step, an op with two bytes a and b, into a Choice without any state: the bytes pick, by
 * remainders, shifts and single bits, the element, number, unit code, document layout or device
 * fault the step works on. Resolve is the one place that mapping lives. Words describes a step for
 * the run's trace from Resolve's choice, so the trace names exactly what was done. StepOf searches
 * every byte pair of an op for a step whose choice a test wants. The element tables are built
 * once, in function-local statics, on first use.
 */
#include "SequenceSteps.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "SequenceElements.h"
#include "frame/SimulatedDevice.h"

namespace dtm::testing::sequence {

namespace {

using units::Family;

// Values a step types, puts on the device or gives in a document.
constexpr float kNumbers[] = {0.25f, -12.5f, 450.0f, 3.0f, 1234.5f, 0.001f, 60.0f, 7.5f};

// Put in place of a listed channel when the channel pick falls on the one slot past the list.
constexpr int64_t kForeignChannel = 65535;

// The pick wraps around the table, so any byte is usable; for example, 9 gives kNumbers[9 % 8],
// which is -12.5.
float NumberOf(unsigned pick) { return kNumbers[pick % std::size(kNumbers)]; }

// The unit elements the user plans.
const std::vector<const UnitElement*>& PlannedUnits() {
    // Built on first call and kept; it holds pointers into UnitElements(), so that list must
    // outlive it.
    static const std::vector<const UnitElement*> kPlanned = [] {
        std::vector<const UnitElement*> planned;
        for (const UnitElement& u : UnitElements())
            if (u.planned) planned.push_back(&u);
        return planned;
    }();
    return kPlanned;
}

// A code of the unit element's lists: half of the picks a unit of the family
// it holds at first (which converts its values, the temperatures' offset
// among them), the rest a unit of any family its list offers; on the device
// also a user unit or a code outside every list. A totaliser's list offers
// the family of its channel only, and a planned user unit is 1995, the one
// the list offers.
int64_t CodeFor(const UnitElement& unit, uint8_t pick, unsigned index, bool device) {
    // families.front() needs at least one family per unit element. The two low bits of pick choose
    // the case: 0 and 1 keep the first family, 2 and 3 may change it. Bit 2 chooses the family or,
    // on the device, User against Foreign. The bits from 3 up move the code index. For example,
    // pick 7 on the device is case 3 with bit 2 set, so Foreign; pick 3 gives User.
    const auto& families = unit.families;
    const bool totaliser = unit.path.find("/TOT/") != std::string::npos;
    Family family = families.front();
    switch (pick & 3) {
        // Offline, a totaliser keeps its first family here and, with no branch for it in case 3,
        // there too.
        case 2: family = totaliser && !device ? families.front() : families[(pick >> 2) % families.size()]; break;
        case 3:
            if (device) family = (pick >> 2) & 1 ? Family::Foreign : Family::User;
            else if (!totaliser) family = families[(pick >> 2) % families.size()];
            break;
        default: break;
    }
    // Offline, a user unit never looks up the family's codes.
    if (family == Family::User && !device) return 1995;
    const auto& codes = units::CodesOf(family);
    // For example, index 2 and pick 9 with four codes give codes[(2 + 1) % 4], which is codes[3].
    return codes[(index + (pick >> 3)) % codes.size()];
}

// The values whose own unit element is `unit`.
std::vector<const Value*> ValuesOf(const std::string& unit) {
    // Kept in PlannedValues' order, which Resolve's value pick indexes into.
    std::vector<const Value*> values;
    for (const Value* v : PlannedValues())
        if (v->unit == unit) values.push_back(v);
    return values;
}

// The elements a device fault may hit: the units, channels and selector, or a value.
const std::vector<std::string>& FaultUnits() {
    // One entry for each unit element, one CHANNEL for each AI block, then the selector. Resolve
    // adds the values itself, on odd picks.
    static const std::vector<std::string> kTargets = [] {
        std::vector<std::string> targets;
        for (const UnitElement& u : UnitElements()) targets.push_back(u.path);
        for (const int n : kAIBlocks) targets.push_back(AI(n) + "CHANNEL");
        targets.push_back("PHYS/IDENT_NUMBER_SELECTOR");
        return targets;
    }();
    return kTargets;
}

const char* NameOf(Op op) {
    // Indexed by the Op's number, so the order must follow the enumerators. The static_assert
    // checks only the count.
    static const char* const kNames[] = {"offline edit", "offline unit", "save and load", "upload", "partial upload",
                                         "window read", "document into a new instance", "download",
                                         "partial download", "device unit", "device channel", "device selector",
                                         "offline selector", "document", "device value", "device fault",
                                         "device warm start", "save"};
    static_assert(std::size(kNames) == kOpCount);
    return kNames[static_cast<size_t>(op)];
}

std::string Number(float number) {
    char text[32];
    // Nine significant digits, so two different floats never print alike.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(number));
    return text;
}

}  // namespace

Choice Resolve(const Step& step) {
    Choice c;
    // Ops not named below leave the Choice as default-built.
    switch (step.op) {
        case Op::OfflineEdit: {
            c.path = PlannedValues()[step.a % PlannedValues().size()]->path;
            c.number = NumberOf(step.b);
            break;
        }
        case Op::OfflineUnit: {
            const UnitElement& unit = *PlannedUnits()[step.a % PlannedUnits().size()];
            c.path = unit.path;
            c.code = CodeFor(unit, step.b, step.a >> 4, false);
            break;
        }
        case Op::Document: {
            const UnitElement& unit = *PlannedUnits()[step.a % PlannedUnits().size()];
            // ValueAlone appears twice, so b % 6 picks it for two of the six remainders. The
            // quotient b / 6 becomes CodeFor's pick. For example, b = 20 gives kind 2,
            // ValueThenUnit, with pick 3.
            static constexpr DocumentKind kKinds[] = {DocumentKind::UnitAlone,     DocumentKind::UnitThenValue,
                                                      DocumentKind::ValueThenUnit, DocumentKind::ValueAlone,
                                                      DocumentKind::ValueAlone,    DocumentKind::EmptyUnit};
            c.document = kKinds[step.b % std::size(kKinds)];
            c.path = unit.path;
            c.code = CodeFor(unit, static_cast<uint8_t>(step.b / std::size(kKinds)), step.a >> 4, false);
            // The transducer's values are the device's alone: a document
            // gives its units alone.
            const auto values = ValuesOf(unit.path);
            // A unit element with no planned values can only be documented alone or as empty.
            if (values.empty() && c.document != DocumentKind::EmptyUnit) c.document = DocumentKind::UnitAlone;
            // The value pick uses a divided by the unit count, so it varies separately from the
            // unit pick a % count.
            if (!values.empty()) c.value = values[(step.a / PlannedUnits().size()) % values.size()]->path;
            // The user unit's text is the block's own: a value in it is given
            // without a unit text, after the unit.
            if (c.code == 1995 && c.document != DocumentKind::UnitAlone && c.document != DocumentKind::EmptyUnit) {
                c.unitText = false;
                if (c.document == DocumentKind::ValueThenUnit) c.document = DocumentKind::UnitThenValue;
            }
            // a + b is summed as int, so it can pass 255; NumberOf wraps it anyway.
            c.number = NumberOf(step.a + step.b);
            break;
        }
        case Op::PartialUpload:
        case Op::PartialDownload: c.path = PartialPaths()[step.a % PartialPaths().size()]; break;
        case Op::WindowRead: c.function = kWindows[step.a % std::size(kWindows)]; break;
        case Op::DeviceUnit: {
            const UnitElement& unit = UnitElements()[step.a % UnitElements().size()];
            c.path = unit.path;
            c.code = CodeFor(unit, step.b, step.a >> 4, true);
            break;
        }
        case Op::DeviceChannel:
            // A channel code of the lists, or one that names no measured value.
            c.path = AI(kAIBlocks[step.a % std::size(kAIBlocks)]) + "CHANNEL";
            // The remainder runs to one past the channel list, and that last slot gives the
            // foreign channel. For example, with 3 channels and b = 7, 7 % 4 = 3 picks
            // kForeignChannel.
            c.code = step.b % (Channels().size() + 1) < Channels().size() ? Channels()[step.b % (Channels().size() + 1)].code
                                                                          : kForeignChannel;
            break;
        case Op::DeviceSelector:
        case Op::OfflineSelector:
            c.path = "PHYS/IDENT_NUMBER_SELECTOR";
            // Even a sets the selector to 0, odd a sets it to 1.
            c.code = step.a % 2;
            break;
        case Op::DeviceValue: {
            std::vector<const Value*> values;
            // Only values that are not live may be placed on the device.
            for (const Value& v : Values())
                if (!v.live) values.push_back(&v);
            c.path = values[step.a % values.size()]->path;
            // One b in four asks for no value; the bits above those two choose the number.
            c.noValue = step.b % 4 == 0;
            c.number = NumberOf(step.b >> 2);
            break;
        }
        case Op::DeviceFault: {
            // Even a takes a unit, channel or selector, and odd a takes a planned value. Both are
            // indexed by a >> 1.
            if (step.a % 2 == 0) c.path = FaultUnits()[(step.a >> 1) % FaultUnits().size()];
            else c.path = PlannedValues()[(step.a >> 1) % PlannedValues().size()]->path;
            static constexpr DeviceFaultKind kKinds[] = {DeviceFaultKind::RefuseRead, DeviceFaultKind::RefuseWrite,
                                                         DeviceFaultKind::NoAnswer};
            // For example, b = 5 gives kKinds[5 % 3], which is NoAnswer, and bit 2 of 5 is set, so
            // kStateConflict.
            c.fault = kKinds[step.b % std::size(kKinds)];
            c.errorCode = (step.b >> 2) & 1 ? frame::SimulatedDevice::kStateConflict
                                            : frame::SimulatedDevice::kModuleFailure;
            break;
        }
        default: break;
    }
    return c;
}

std::optional<Step> StepOf(Op op, const std::function<bool(const Choice&)>& wanted) {
    // Tries a from 0 up and, for each a, b from 0 up, so it returns the first match in that order.
    // It gives nullopt when none of the 65536 pairs fits.
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned b = 0; b < 256; ++b) {
            const Step step{op, static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
            if (wanted(Resolve(step))) return step;
        }
    return std::nullopt;
}

std::string Words(const Step& step) {
    const Choice c = Resolve(step);
    std::string text = NameOf(step.op);
    switch (step.op) {
        case Op::OfflineEdit: text += " " + c.path + " = " + Number(c.number); break;
        case Op::OfflineUnit:
        case Op::DeviceUnit:
        case Op::DeviceChannel:
        case Op::DeviceSelector:
        case Op::OfflineSelector: text += " " + c.path + " = " + std::to_string(c.code); break;
        case Op::PartialUpload:
        case Op::PartialDownload: text += " " + c.path; break;
        case Op::WindowRead: text += " of function " + std::to_string(c.function); break;
        case Op::Document: {
            const std::string unit = c.path + " = " + std::to_string(c.code);
            const std::string value =
                c.value + " = " + Number(c.number) + (c.unitText ? " in " + std::to_string(c.code) : " without a unit");
            switch (c.document) {
                case DocumentKind::UnitAlone: text += " of " + unit + " alone"; break;
                case DocumentKind::UnitThenValue: text += " of " + unit + ", then " + value; break;
                case DocumentKind::ValueThenUnit: text += " of " + value + ", then " + unit; break;
                case DocumentKind::ValueAlone: text += " of " + value + " alone"; break;
                case DocumentKind::EmptyUnit: text += " of " + c.path + " = \"\""; break;
            }
            break;
        }
        case Op::DeviceValue: text += " " + c.path + " = " + (c.noValue ? "no value" : Number(c.number)); break;
        case Op::DeviceFault: {
            char code[8];
            // Two hex digits at least, with the prefix, inside an 8-byte buffer.
            std::snprintf(code, sizeof code, "0x%02X", c.errorCode);
            switch (c.fault) {
                case DeviceFaultKind::RefuseRead: text += ": the next read of " + c.path + " refused " + code; break;
                case DeviceFaultKind::RefuseWrite: text += ": the next write of " + c.path + " refused " + code; break;
                case DeviceFaultKind::NoAnswer: text += ": the next transaction not answered"; break;
            }
            break;
        }
        default: break;
    }
    return text;
}

}  // namespace dtm::testing::sequence
