// The oracle's judgement of each transfer's outcome, of what a download
// leaves on the device and of the data-set state.
#include <algorithm>
#include <set>

#include "DataSetSweep.h"
#include "SequenceJudge.h"
#include "model/elements/clsDataElement.h"
#include "platform/rt/Parameters.h"

namespace dtm::testing::sequence {

using platform::Variant;
using units::Amount;

namespace {

constexpr int32_t kStatusChanged = 0x4;       // the row's "changed, not yet written"
constexpr int32_t kValidityFlags = 0xF008;    // an input or range error on the row
constexpr uint8_t kFirstBlockOffTheBus = 5;   // the selector 0 takes function blocks 5 to 8 off the bus
constexpr uint8_t kLastBlockOffTheBus = 8;
const char* const kSelector = "PHYS/IDENT_NUMBER_SELECTOR";
constexpr int64_t kStateOnline = 1;
constexpr int64_t kStateChanged = 2;

std::string AddressText(const Address& a) {
    return "slot " + std::to_string(a.first) + " index " + std::to_string(a.second);
}

}  // namespace

// A transfer's results: what it reports read or written went over the wire,
// what it names as not transferred has a cause the test put in (a refusal
// named as one), and `ok` says whether any element failed.
void Judge::JudgeOutcome(const Step& s) {
    const auto& outcome = s.facts.outcome;
    const std::string transfer = s.facts.upload ? "the upload" : "the download";
    if (!outcome.finished) return Fail(transfer + " did not finish");
    for (const auto& result : s.facts.results) {
        if (!result.DataElement) continue;
        const std::string name = result.DataElement->Name();
        const Address address{static_cast<uint8_t>(result.DataElement->Slot()),
                              static_cast<uint8_t>(result.DataElement->Index())};
        if (!result.Failed) {
            if (!s.wire.LastAnswered(address, result.IsWrite))
                Fail(transfer + " reports " + name + (result.IsWrite ? " written" : " read") + ", but no " +
                     (result.IsWrite ? "write" : "read") + " of " + AddressText(address) + " was answered");
            continue;
        }
        const auto it = s.facts.notTransferred.find(name);
        const std::string why = it == s.facts.notTransferred.end() ? "" : it->second;
        if (!KnownCause(s, result)) Fail(transfer + " did not transfer " + name + " (" + why + "), though the test put no cause");
        if (s.wire.Refused(address, result.IsWrite) && !why.starts_with("the device refused it"))
            Fail(transfer + " names " + name + ", which the device refused, as \"" + why + "\"");
    }
    const bool anyFailed = !s.facts.notTransferred.empty();
    if (outcome.ok && anyFailed)
        Fail(transfer + " reported ok, though it did not transfer " + s.facts.notTransferred.begin()->first);
    bool anyRefused = false;
    for (size_t i = 0; i < s.wire.Size(); ++i) anyRefused = anyRefused || !s.wire.At(i).answer.Ok();
    // A failure with no element named is one where a transaction failed
    // (a unit read ahead of values that the transfer then did not need).
    if (!outcome.ok && !anyFailed && !anyRefused)
        Fail(transfer + " reported a failure and named no element (of its " + std::to_string(s.facts.results.size()) +
             " results)");
}

bool Judge::KnownCause(const Step& s, const platform::rt::TransactionResult& result) const {
    const auto el = std::dynamic_pointer_cast<clsDataElement>(result.DataElement);
    if (!el) return false;
    const Address address{static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)};
    if (s.facts.offline || s.wire.Failed(address) || s.wire.AnyDropped()) return true;
    // The selector's read failed: the blocks it may take off the bus are not known to be on it.
    if (s.wire.Failed(AddressOf(s, kSelector)) && el->Slot >= kFirstBlockOffTheBus && el->Slot <= kLastBlockOffTheBus)
        return true;
    const sequence::Held& was = s.before.elements.at(el->Name);
    if (result.IsWrite && ((was.flags & kValidityFlags) != 0 || was.value.IsEmpty())) return true;
    // A value of the parameter (a record's field among them) whose unit the
    // device did not answer, or whose unit on the device measures another
    // quantity than its row's.
    for (const Value& v : Values()) {
        if (AddressOf(s, v.path) != address) continue;
        const DeviceUnit start = DeviceUnitAt(s, v, 0);
        for (const Address& a : start.chain)
            if (s.wire.Failed(a)) return true;
        const int64_t shown = UnitsOfRow(s, v).before;
        if (start.unit < 0 || shown < 0 || !units::Convertible(start.carried, shown)) return true;
        // An AI block's scale on another channel on the device measures another variable there.
        if (v.aiBlock != 0 && CodeOf(s.before.elements.at(AI(v.aiBlock) + "CHANNEL").value) != start.channel) return true;
    }
    return false;
}

// An upload reads every element it selected or names it: a whole one every
// element of the blocks the device's selector puts on the bus, counted from
// the wire.
void Judge::JudgeCompleteness(const Step& s) {
    const auto selector = s.after.device.find(AddressOf(s, kSelector));
    const Variant onDevice = Decode(s, kSelector, selector->second);
    const bool offTheBus = !s.wire.Failed(AddressOf(s, kSelector)) && !onDevice.IsEmpty() && CodeOf(onDevice) == 0;
    const bool plannedOff = CodeOf(s.before.elements.at(kSelector).value) == 0;
    std::set<Address> named;
    for (const auto& result : s.facts.results)
        if (result.DataElement && result.Failed)
            named.insert({static_cast<uint8_t>(result.DataElement->Slot()), static_cast<uint8_t>(result.DataElement->Index())});
    std::map<Address, std::string> missing;
    for (const auto& item : s.parameters) {
        const auto el = std::dynamic_pointer_cast<clsDataElement>(item);
        if (!el || !sweep::IsCoded(*el) || NotUploaded(el->Name) || !Under(el->Name, s.facts.part)) continue;
        const bool mayBeOff = el->Slot >= kFirstBlockOffTheBus && el->Slot <= kLastBlockOffTheBus;
        // A part of a block off the bus is read where the data set plans it on.
        if (mayBeOff && (offTheBus || (!s.facts.part.empty() && plannedOff))) continue;
        const Address address{static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)};
        if (s.wire.LastAnswered(address, false) || named.count(address)) continue;
        std::string& names = missing[address];
        if (names.size() < 80) names += (names.empty() ? "" : ", ") + el->Name;
    }
    constexpr size_t kShown = 3;
    size_t shown = 0;
    for (const auto& [address, names] : missing)
        if (++shown <= kShown) Fail("the upload neither read nor named " + AddressText(address) + " (" + names + ")");
    if (missing.size() > kShown)
        Fail("and " + std::to_string(missing.size() - kShown) + " parameters more, the last " +
             AddressText(missing.rbegin()->first));
}

// A download leaves on the device what the user saw before it, writes a
// unit before the values in it, never writes a value into a unit of another
// quantity, writes what it knew to differ, and shows a value written as
// written and a refusal as its row's error.
void Judge::JudgeDownload(const Step& s) {
    for (const Value& v : Values()) {
        if (v.live) continue;
        const sequence::Held& was = s.before.elements.at(v.path);
        const sequence::Held& now = s.after.elements.at(v.path);
        const Address address = AddressOf(s, v.path);
        const Amount saw = AmountOf(was.value, UnitsOfRow(s, v).before, v.difference);
        if (s.wire.Refused(address, true) && now.error.empty())
            Fail(v.path + " was refused by the device, and its row shows no error");
        const auto written = s.wire.LastAnswered(address, true);
        if (!written) {
            const Amount copy = AmountOf(was.device, CarriedUnit(was.deviceUnit, v), v.difference);
            // The values the user plans, of a block on the bus (a block the
            // data set's selector takes off it is not downloaded).
            const bool planned = std::find(PlannedValues().begin(), PlannedValues().end(), &v) != PlannedValues().end() &&
                                 !UnitsOfRow(s, v).own;
            if (planned && Selects(s, v.path) && !was.device.IsEmpty() && !units::SameMeaning(copy, saw) &&
                !Named(s, v.path))
                Fail(v.path + " was shown as " + units::Text(saw) + ", the DTM's copy of the device was " +
                     units::Text(copy) + ", and the download neither wrote nor named it");
            continue;
        }
        const DeviceUnit unit = DeviceUnitNow(s, v);
        const Amount left = AmountOf(Decode(s, v.path, s.after.device.at(address)), unit.carried, v.difference);
        if (!units::SameMeaning(left, saw))
            Fail(v.path + " was shown as " + units::Text(saw) + ", the download left " + units::Text(left) + " on the device");
        for (const Address& a : unit.chain)
            if (const auto unitWritten = s.wire.LastAnswered(a, true); a != address && unitWritten && *unitWritten > *written)
                Fail(v.path + " was written before its unit (" + AddressText(a) + ")");
        if ((now.flags & kStatusChanged) != 0 && SameValue(now.value, was.value))
            Fail(v.path + " was written, and its row still shows it as not yet written");
    }
    for (const UnitElement& u : UnitElements()) {
        const Address address = AddressOf(s, u.path);
        if (!s.wire.LastAnswered(address, true)) continue;
        const int64_t saw = CodeOf(s.before.elements.at(u.path).value);
        const int64_t left = CodeOf(Decode(s, u.path, s.after.device.at(address)));
        if (left != saw) Fail(u.path + " was shown as " + std::to_string(saw) + ", the download left " + std::to_string(left));
        if (s.wire.Refused(address, true) && s.after.elements.at(u.path).error.empty())
            Fail(u.path + " was refused by the device, and its row shows no error");
    }
}

// The data-set state: online after a whole upload or download that
// succeeded; a window that changed no value leaves it as it was.
void Judge::JudgeState(const Step& s) {
    const Op op = s.facts.step.op;
    if ((op == Op::Upload || op == Op::Download) && s.facts.outcome.ok && s.after.state != 1)
        Fail("the data-set state is " + std::to_string(s.after.state) + " after a whole " +
             (op == Op::Upload ? "upload" : "download") + " that succeeded, not 1 (online)");
    // A window that changed no value changes the state only where it learned
    // that the device holds otherwise (or that it holds what the data set
    // does: online, or no longer changed).
    if (op != Op::WindowRead || s.after.state == s.before.state || s.after.state == kStateOnline ||
        s.before.state == kStateChanged)
        return;
    // The settings the sequences change: the values of the test's table
    // (not the readings, which a window refreshes), their units, the
    // channels and the selector.
    std::vector<std::string> settings = {kSelector};
    for (const Value& v : Values())
        if (!v.live) settings.push_back(v.path);
    for (const UnitElement& u : UnitElements()) settings.push_back(u.path);
    for (const int n : kAIBlocks) settings.push_back(AI(n) + "CHANNEL");
    for (const std::string& path : settings) {
        const auto& was = s.before.elements.at(path);
        const auto& now = s.after.elements.at(path);
        if (!SameValue(now.value, was.value) || now.unit != was.unit) return;
    }
    // A text the device holds otherwise (a tag the device pads with blanks,
    // which a read takes without them) is a value changed too.
    for (const auto& [path, now] : s.after.elements) {
        const auto& was = s.before.elements.at(path);
        if (now.value.IsString() && was.value.IsString() && now.value.StrRef() != was.value.StrRef()) return;
    }
    // Nothing changed in the data set: "changed" says that it holds a value
    // the device does not.
    for (const UnitElement& u : UnitElements())
        if (CodeOf(s.after.elements.at(u.path).value) != CodeOf(Decode(s, u.path, s.after.device.at(AddressOf(s, u.path)))))
            return;
    for (const int n : kAIBlocks) {
        const std::string channel = AI(n) + "CHANNEL";
        if (CodeOf(s.after.elements.at(channel).value) != CodeOf(Decode(s, channel, s.after.device.at(AddressOf(s, channel)))))
            return;
    }
    for (const Value& v : Values()) {
        if (v.live) continue;
        const auto row = UnitsOfRow(s, v);
        const DeviceUnit unit = DeviceUnitNow(s, v);
        const Variant held = Decode(s, v.path, s.after.device.at(AddressOf(s, v.path)));
        if (!units::SameMeaning(AmountOf(s.after.elements.at(v.path).value, row.after, v.difference),
                                AmountOf(held, unit.carried, v.difference)))
            return;
    }
    Fail("the data-set state went from " + std::to_string(s.before.state) + " to " + std::to_string(s.after.state) +
         " while a window read, changed no value and every value means what the device holds");
}

}  // namespace dtm::testing::sequence
