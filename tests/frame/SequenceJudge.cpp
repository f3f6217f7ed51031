// The oracle's judgement of the data set's units, rows and device copies
// after each step (the transfers' outcomes: SequenceJudgeTransfers.cpp).
#include "SequenceJudge.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <set>

#include "DataSetSweep.h"
#include "core/services/ProjectHelpers.h"
#include "model/elements/clsDataElement.h"
#include "platform/com/Error.h"
#include "platform/rt/Parameters.h"

namespace dtm::testing::sequence {

using platform::Variant;
using units::Amount;
namespace com = platform::com;

bool SameValue(const Variant& a, const Variant& b) {
    const bool aNumber = a.IsNumberType(), bNumber = b.IsNumberType();
    if (aNumber && bNumber) return std::bit_cast<uint64_t>(com::CDbl(a)) == std::bit_cast<uint64_t>(com::CDbl(b));
    return aNumber == bNumber && a.Type() == b.Type() && IsSameValue(a, b);
}

Amount AmountOf(const Variant& value, int64_t unit, bool difference) {
    Amount amount;
    amount.unit = unit;
    amount.difference = difference;
    if (value.IsEmpty() || value.IsNull()) {
        amount.empty = true;
        return amount;
    }
    try {
        amount.number = com::CDbl(value);
    } catch (const com::ComError&) {
        amount.number = std::nan("");
    }
    return amount;
}

namespace {

std::string InUnit(const Variant& value, int64_t unit) { return sweep::Shown(value) + " [" + std::to_string(unit) + "]"; }

// The row as an offline change of its unit from `from` to `to` leaves it:
// the same value where the unit stays; converted where the two measure one
// quantity; the same number where they do not.
bool Converted(const Variant& before, const Variant& after, int64_t from, int64_t to, bool difference) {
    if (from == to) return SameValue(before, after);
    const Amount was = AmountOf(before, from, difference), now = AmountOf(after, to, difference);
    if (was.empty || now.empty) return was.empty == now.empty;
    if (units::Convertible(from, to)) return units::SameMeaning(was, now);
    return units::SameMeaning({false, was.number, to, difference}, now);
}

}  // namespace

void Judge::Fail(const std::string& what) { failures_ += "\n    " + what; }

std::shared_ptr<clsDataElement> Judge::Find(const Step& s, const std::string& path) const {
    return std::dynamic_pointer_cast<clsDataElement>(s.parameters.Find(path));
}

Address Judge::AddressOf(const Step& s, const std::string& path) const {
    const auto el = Find(s, path);
    return {static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)};
}

Variant Judge::Decode(const Step& s, const std::string& path, const std::vector<uint8_t>& bytes) const {
    return sweep::Decode(*Find(s, path), bytes);
}

int64_t Judge::CodeOf(const Variant& value) {
    if (value.IsEmpty() || !value.IsNumberType()) return -1;
    return static_cast<int64_t>(com::CDbl(value));
}

bool Judge::IsRead(const Step& s) const {
    const Op op = s.facts.step.op;
    return op == Op::Upload || op == Op::PartialUpload || op == Op::WindowRead;
}

bool Judge::Named(const Step& s, const std::string& path) const {
    const Address address = AddressOf(s, path);
    for (const auto& result : s.facts.results)
        if (result.Failed && result.DataElement &&
            Address{static_cast<uint8_t>(result.DataElement->Slot()), static_cast<uint8_t>(result.DataElement->Index())} ==
                address)
            return true;
    return false;
}

bool Judge::Selects(const Step& s, const std::string& path) const {
    return s.facts.transfer && Under(path, s.facts.part);
}

std::string Judge::Judged(const StepFacts& facts, const Snapshot& before, const Snapshot& after, const StepLog& wire,
                          const platform::rt::Parameters& parameters) {
    failures_.clear();
    const Step s{facts, before, after, wire, parameters};
    JudgeUnits(s);
    JudgeRows(s);
    JudgeCopies(s);
    JudgeOthers(s);
    if (facts.transfer) {
        JudgeOutcome(s);
        if (facts.upload) JudgeCompleteness(s);
        else JudgeDownload(s);
    }
    JudgeState(s);
    return failures_;
}

// ---- Units ----

int64_t Judge::DataSetUnit(const Value& v, const Snapshot& snapshot) const {
    std::string unit = v.unit;
    if (v.aiBlock != 0) unit = ChannelUnit(CodeOf(snapshot.elements.at(AI(v.aiBlock) + "CHANNEL").value));
    if (unit.empty()) return -1;
    return CarriedUnit(CodeOf(snapshot.elements.at(unit).value), v);
}

Judge::DeviceUnit Judge::DeviceUnitAt(const Step& s, const Value& v, size_t position) const {
    DeviceUnit du;
    std::string unit = v.unit;
    if (v.aiBlock != 0) {
        const std::string channel = AI(v.aiBlock) + "CHANNEL";
        du.chain.push_back(AddressOf(s, channel));
        du.channel = CodeOf(Decode(s, channel, s.wire.BytesBefore(du.chain.back(), position)));
        unit = ChannelUnit(du.channel);
        if (unit.empty()) return du;
    }
    du.chain.push_back(AddressOf(s, unit));
    du.unit = CodeOf(Decode(s, unit, s.wire.BytesBefore(du.chain.back(), position)));
    du.carried = CarriedUnit(du.unit, v);
    return du;
}

Judge::DeviceUnit Judge::DeviceUnitNow(const Step& s, const Value& v) const {
    return DeviceUnitAt(s, v, s.wire.Size());
}

bool Judge::Learned(const Step& s, const DeviceUnit& unit, size_t position) const {
    if (unit.unit < 0) return false;
    for (const Address& a : unit.chain)
        if (!s.wire.KnownAt(a, position)) return false;
    return true;
}

// A unit element or channel of the data set holds what it held, what the
// test planned, or what the device answered to a read of the step.
void Judge::JudgeUnits(const Step& s) {
    std::vector<std::string> paths;
    for (const UnitElement& u : UnitElements()) paths.push_back(u.path);
    for (const int n : kAIBlocks) paths.push_back(AI(n) + "CHANNEL");
    const Choice& c = s.facts.choice;
    const Op op = s.facts.step.op;
    for (const std::string& path : paths) {
        const int64_t was = CodeOf(s.before.elements.at(path).value), now = CodeOf(s.after.elements.at(path).value);
        std::set<int64_t> allowed{was};
        std::string why = "it held " + std::to_string(was);
        if ((op == Op::OfflineUnit || (op == Op::Document && c.document != DocumentKind::EmptyUnit && c.document != DocumentKind::ValueAlone)) && c.path == path) {
            allowed.insert(c.code);
            why += ", " + std::to_string(c.code) + " was planned";
            const bool unitGiven = op == Op::Document && c.document != DocumentKind::ValueAlone &&
                                   c.document != DocumentKind::EmptyUnit;
            if (unitGiven && s.facts.documentTaken && now != c.code)
                Fail(path + " holds " + std::to_string(now) + " although the document that gave it " +
                     std::to_string(c.code) + " was taken");
        }
        if (IsRead(s)) {
            if (const auto position = s.wire.LastAnswered(AddressOf(s, path), false)) {
                const int64_t answered = CodeOf(Decode(s, path, s.wire.DataAt(*position)));
                allowed.insert(answered);
                why += ", the device answered " + std::to_string(answered);
                if (Selects(s, path) && now != answered && !Named(s, path))
                    Fail(path + " holds " + std::to_string(now) + " after the upload that selected it read " +
                         std::to_string(answered) + " and did not name it");
            }
        }
        if (!allowed.count(now)) Fail(path + " holds " + std::to_string(now) + " (" + why + ")");
    }
}

// ---- Rows ----

namespace {

// The function block of an element's path; 0 for the other blocks.
int BlockOf(const std::string& path) { return path.starts_with("FUNC/") ? std::atoi(path.c_str() + 5) : 0; }
constexpr int kFirstBlockOffTheBus = 5;

bool OffTheBus(const Snapshot& snapshot) {
    const Variant& selector = snapshot.elements.at("PHYS/IDENT_NUMBER_SELECTOR").value;
    return selector.IsNumberType() && com::CDbl(selector) == 0;
}

}  // namespace

Judge::RowUnits Judge::UnitsOfRow(const Step& s, const Value& v) const {
    const bool own = BlockOf(v.path) >= kFirstBlockOffTheBus &&
                     (OffTheBus(s.before) || OffTheBus(s.after) || ownUnit_.count(v.path));
    if (own) return {s.before.elements.at(v.path).unit, s.after.elements.at(v.path).unit, true};
    return {DataSetUnit(v, s.before), DataSetUnit(v, s.after), false};
}

void Judge::JudgeRows(const Step& s) {
    const Op op = s.facts.step.op;
    const Choice& c = s.facts.choice;
    for (const Value& v : Values()) {
        const sequence::Held& was = s.before.elements.at(v.path);
        const sequence::Held& now = s.after.elements.at(v.path);
        const auto [from, to, own] = UnitsOfRow(s, v);
        const int64_t unitElement = DataSetUnit(v, s.after);
        if (!own && unitElement >= 0 && now.unit != unitElement)
            Fail(v.path + " is labelled [" + std::to_string(now.unit) + "], its unit element holds " +
                 std::to_string(unitElement));
        if (BlockOf(v.path) >= kFirstBlockOffTheBus && OffTheBus(s.after)) ownUnit_.insert(v.path);
        else if (now.unit == unitElement) ownUnit_.erase(v.path);
        if (IsRead(s)) {
            JudgeRowOfRead(s, v);
            continue;
        }
        const std::string shown = " shows " + InUnit(now.value, to) + ", it showed " + InUnit(was.value, from);
        switch (op) {
            case Op::OfflineEdit:
                if (v.path == c.path ? !SameValue(now.value, Variant::Sng(c.number)) : !SameValue(now.value, was.value))
                    Fail(v.path + shown + (v.path == c.path ? " and the user typed it" : ""));
                break;
            case Op::OfflineUnit:
            case Op::OfflineSelector:
                // A block the selector puts back on the bus gives its values
                // their unit element's unit, as an offline change gives it.
                if (!Converted(was.value, now.value, from, to, v.difference))
                    Fail(v.path + shown + " before " + (op == Op::OfflineUnit ? "its unit changed offline" : "the selector changed offline"));
                break;
            case Op::Document: JudgeDocumentRow(s, v); break;
            case Op::Download:
            case Op::PartialDownload:
                if (from != to || !units::SameMeaning(AmountOf(was.value, from, v.difference),
                                                      AmountOf(now.value, to, v.difference)))
                    Fail(v.path + shown + " before the download");
                break;
            default:
                if (!SameValue(now.value, was.value) || now.unit != was.unit) Fail(v.path + shown + ", yet nothing changed it");
                break;
        }
    }
}

// A value read shows the device's answer in its row's unit, or stays as it
// was (converted where its unit element took the device's unit); a value the
// transfer selected that does not mean what the device answered is named.
void Judge::JudgeRowOfRead(const Step& s, const Value& v) {
    const sequence::Held& was = s.before.elements.at(v.path);
    const sequence::Held& now = s.after.elements.at(v.path);
    const auto [from, to, own] = UnitsOfRow(s, v);
    const bool kept = Converted(was.value, now.value, from, to, v.difference);
    const Amount row = AmountOf(now.value, to, v.difference);
    const auto position = s.wire.LastAnswered(AddressOf(s, v.path), false);
    if (!position) {
        if (!kept) Fail(v.path + " shows " + units::Text(row) + " though it was not read; it showed " + InUnit(was.value, from));
        return;
    }
    const DeviceUnit unit = DeviceUnitAt(s, v, *position);
    const Variant number = Decode(s, v.path, s.wire.DataAt(*position));
    const Amount answer = AmountOf(number, unit.carried, v.difference);
    const bool learned = Learned(s, unit, *position);
    // A channel that names no measured value, taken with the value, brings
    // the device's number in a unit the test does not know.
    const bool unknownTaken = unit.unit < 0 && to <= 0 && SameValue(now.value, number);
    const bool taken = (learned && units::SameMeaning(row, answer)) || unknownTaken;
    if (!taken && !kept) {
        Fail(v.path + " shows " + units::Text(row) + "; the device answered " + units::Text(answer) +
             (learned ? "" : " (its unit not read in the transfer)") + ", and it showed " + InUnit(was.value, from));
        return;
    }
    if (Selects(s, v.path) && !taken && !Named(s, v.path))
        Fail(v.path + " shows " + units::Text(row) + " after the upload that selected it read " + units::Text(answer) +
             " and did not name it");
}

// A document's value is taken in its own unit; the values of a unit it
// changes that it does not give are converted as an offline change converts
// them; a node that does not convert, or a unit given "", is refused.
void Judge::JudgeDocumentRow(const Step& s, const Value& v) {
    const Choice& c = s.facts.choice;
    const sequence::Held& was = s.before.elements.at(v.path);
    const sequence::Held& now = s.after.elements.at(v.path);
    const auto [from, to, own] = UnitsOfRow(s, v);
    const std::string shown = " shows " + InUnit(now.value, to) + ", it showed " + InUnit(was.value, from);
    if (v.path != c.value || c.document == DocumentKind::UnitAlone || c.document == DocumentKind::EmptyUnit) {
        if (!Converted(was.value, now.value, from, to, v.difference))
            Fail(v.path + shown + " before a document " + (from == to ? "that did not change its unit" : "changed its unit"));
        return;
    }
    // A value given without a unit text is taken in the unit its row then has.
    const int64_t givenUnit = !c.unitText ? (c.document == DocumentKind::ValueAlone ? from : to) : CarriedUnit(c.code, v);
    const Amount given{false, static_cast<double>(c.number), givenUnit, v.difference};
    const Amount row = AmountOf(now.value, to, v.difference);
    if (s.facts.documentTaken && !units::SameMeaning(row, given))
        Fail(v.path + shown + "; the document gave " + units::Text(given) + " and was taken");
    if (!s.facts.documentTaken && !units::SameMeaning(row, given) && !SameValue(now.value, was.value))
        Fail(v.path + shown + "; the document that gave " + units::Text(given) + " was refused");
}

// ---- Device copies ----

void Judge::JudgeCopies(const Step& s) {
    for (const Value& v : Values()) {
        const sequence::Held& was = s.before.elements.at(v.path);
        const sequence::Held& now = s.after.elements.at(v.path);
        const Address address = AddressOf(s, v.path);
        // The device's user unit 1995 and the block's text unit carried for it are one unit.
        const bool same = SameValue(now.device, was.device) &&
                          CarriedUnit(now.deviceUnit, v) == CarriedUnit(was.deviceUnit, v);
        const std::string copy = v.path + "'s device copy is " + InUnit(now.device, now.deviceUnit);
        const auto read = s.wire.LastAnswered(address, false), written = s.wire.LastAnswered(address, true);
        if (read && (!written || *read > *written)) {
            const DeviceUnit unit = DeviceUnitAt(s, v, *read);
            // A channel that names no measured value gives the test no unit
            // to judge the copy's by.
            if (unit.unit < 0 && !unit.chain.empty() && s.wire.KnownAt(unit.chain.front(), *read)) {
                copyChannel_[v.path] = unit.channel;
                continue;
            }
            if (!Learned(s, unit, *read)) {
                if (!same && !now.device.IsEmpty()) Fail(copy + ", from a read whose unit the transfer did not read");
                continue;
            }
            const Variant answer = Decode(s, v.path, s.wire.DataAt(*read));
            // The device's user unit 1995 may be carried as the block's text unit, which is that unit.
            if (!SameValue(now.device, answer) || CarriedUnit(now.deviceUnit, v) != unit.carried)
                Fail(copy + "; the device answered " + InUnit(answer, unit.unit));
            copyChannel_[v.path] = unit.channel;
            continue;
        }
        if (written) {
            // The DTM wrote it: the copy is the device's number now, or not known.
            const DeviceUnit unit = DeviceUnitNow(s, v);
            const Variant held = Decode(s, v.path, s.after.device.at(address));
            if (!now.device.IsEmpty() && (!SameValue(now.device, held) || CarriedUnit(now.deviceUnit, v) != unit.carried))
                Fail(copy + " after the DTM wrote it; the device holds " + InUnit(held, unit.unit));
            copyChannel_[v.path] = unit.channel;
            continue;
        }
        if (was.device.IsEmpty() && now.device.IsEmpty()) continue;
        // A unit change the DTM learned of in the step: a read or a write of
        // the value's unit (or channel) with another code than the copy's.
        bool unitChanged = false;
        std::string unitPath = v.unit;
        if (v.aiBlock != 0) {
            const std::string channel = AI(v.aiBlock) + "CHANNEL";
            const auto it = copyChannel_.find(v.path);
            for (const bool write : {false, true})
                for (const size_t p : s.wire.Answered(AddressOf(s, channel), write))
                    if (it != copyChannel_.end() && CodeOf(Decode(s, channel, s.wire.DataAt(p))) != it->second)
                        unitChanged = true;
            unitPath = it == copyChannel_.end() ? "" : ChannelUnit(it->second);
        }
        if (!unitPath.empty())
            for (const bool write : {false, true})
                for (const size_t p : s.wire.Answered(AddressOf(s, unitPath), write))
                    if (CarriedUnit(CodeOf(Decode(s, unitPath, s.wire.DataAt(p))), v) != CarriedUnit(was.deviceUnit, v))
                        unitChanged = true;
        if (unitChanged) {
            if (!now.device.IsEmpty())
                Fail(copy + ", although the device's unit of it changed from " + std::to_string(was.deviceUnit) +
                     " since it was read (the copy was " + InUnit(was.device, was.deviceUnit) + ")");
            continue;
        }
        const bool mayEmpty = s.facts.replaced || s.wire.Failed(address) || s.wire.AnyDropped();
        if (!same && !(mayEmpty && now.device.IsEmpty()))
            Fail(copy + ", it was " + InUnit(was.device, was.deviceUnit) + " and the device did not report it since");
    }
}

// ---- What no step of the kind changes ----

void Judge::JudgeOthers(const Step& s) {
    switch (s.facts.step.op) {
        case Op::Save:
        case Op::SaveAndLoad:
        case Op::DocumentInstance:
        case Op::DeviceUnit:
        case Op::DeviceChannel:
        case Op::DeviceSelector:
        case Op::DeviceValue:
        case Op::DeviceFault:
        case Op::DeviceRestart: break;
        default: return;
    }
    size_t reported = 0;
    for (const auto& [path, was] : s.before.elements) {
        // The session's variables and a secret (which the data set never
        // keeps: a load gives it its initial value) are no part of the data set.
        if (path.starts_with("~/") || Find(s, path)->Secret) continue;
        const auto it = s.after.elements.find(path);
        if (it == s.after.elements.end()) {
            Fail(path + " is gone");
            continue;
        }
        if (SameValue(it->second.value, was.value) && it->second.unit == was.unit) continue;
        if (++reported > 5) continue;
        Fail(path + " holds " + InUnit(it->second.value, it->second.unit) + ", it held " + InUnit(was.value, was.unit));
    }
    if (reported > 5) Fail("and " + std::to_string(reported - 5) + " elements more");
}

}  // namespace dtm::testing::sequence
