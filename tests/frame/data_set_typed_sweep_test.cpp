// What a user types into every editable row of the offline parameterisation
// (function 1) and the profile block view (function 8), for both models, the
// rows of every tab reached (their number pinned) and the ident number
// selector typed last: each value inside what its element takes is taken, and
// its element then holds it as typed; it comes back from a save and load,
// from the instance's parameter document in a new instance and from a
// download of the loaded instance into a device holding another pattern; a
// value a row refuses, or takes without effect, changes nothing in the data
// set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DataSetSweep.h"
#include "core/services/ProjectHelpers.h"
#include "frame/PageFrame.h"
#include "platform/app/ErrorSink.h"
#include "platform/com/TextCoding.h"
#include "platform/ctl/RowInput.h"
#include "platform/ctl/ctlParameter.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"
#include "platform/ui/Input.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/UserControl.h"

namespace {

using namespace dtm::testing::sweep;
using dtm::clsDataElement;
using dtm::frame::SimulatedDevice;
using platform::P;
using platform::Variant;
using platform::ctl::ctlParameter;
using Model = SimulatedDevice::Model;
namespace com = platform::com;
namespace ctl = platform::ctl;
namespace ui = platform::ui;

// What a row is given: a text typed and entered, a list entry chosen, bits set.
struct Input {
    enum class Kind { Text, Select, Bits } kind = Kind::Text;
    std::string text;
    int32_t code = 0;
    std::vector<int32_t> bits;
};

// An integer row's number as a whole number or with its one fraction digit,
// any other as the exact double.
std::string NumberText(double value, bool integer) {
    char text[40];
    if (integer) std::snprintf(text, sizeof text, value == std::floor(value) ? "%.0f" : "%.1f", value);
    else std::snprintf(text, sizeof text, "%.17G", value);
    return text;
}

std::vector<ctl::ValueListEntry> ListOf(const ctlParameter& row) { return ctl::ParseValueList(row.ValueList()); }

// A class of inputs: for a row of each kind, what the user gives it.
struct TypedClass {
    const char* name;
    // A number of the element's bounds (its range, else its type's limits).
    double (*number)(double lo, double hi, bool integer);
    // The entry of a list.
    size_t (*entry)(size_t count);
    // The text of a text row.
    Variant (*text)(int32_t length);
    // Whether the units are changed once every row is typed.
    bool changeUnits;
    // Whether every value typed at or beyond the profile's "no limit" must
    // keep its number through the unit changes.
    bool noLimitsKept = false;
    // Whether a unit or channel change may be refused: the values typed lie
    // beyond what some units can hold.
    bool unitsMayBeRefused = false;
};

const TypedClass kTypedClasses[] = {
    {"LowerEnds", [](double lo, double, bool) { return lo; }, [](size_t) -> size_t { return 0; },
     [](int32_t length) { return FullLengthTextOf(length); }, false},
    {"UpperEnds", [](double, double hi, bool) { return hi; }, [](size_t count) { return count - 1; },
     [](int32_t length) { return FullLengthTextOf(length); }, false},
    // A fraction an integer row must round; a unit changed after the values were typed.
    {"MidValuesWithFraction",
     [](double lo, double hi, bool integer) {
         const double mid = lo / 2 + hi / 2;
         return integer ? std::floor(mid) + 0.5 : mid + std::min((hi - lo) / 7, 100.125);
     },
     [](size_t count) { return count / 2; }, [](int32_t) { return Variant::Str(" Mid <&>\"'"); }, true, false, true},
    // Values far beyond any process a unit or a channel changed afterwards
    // could convert: a change refused for them must leave everything as it was.
    {"LargeValuesThenUnits",
     [](double lo, double hi, bool integer) {
         const double mid = lo / 2 + hi / 2;
         return integer ? std::floor(mid) + 0.5 : hi - lo > 1E+30 ? 1.0125E+37 : mid;
     },
     [](size_t count) { return count / 2; }, [](int32_t) { return Variant::Str("x"); }, true, false, true},
    // The profile's "no limit" in every float without a range: it means "no
    // limit" in any unit, so the units changed afterwards leave it as it is.
    // A value in the middle of a wide range (a fail-safe value of 8.5E+37)
    // keeps its number through a change into a unit of another quantity, and
    // a later unit of that quantity may not hold it: such a change is refused.
    {"NoLimitsThenUnits",
     [](double lo, double hi, bool integer) {
         const double mid = lo / 2 + hi / 2;
         return integer ? std::floor(mid) : hi - lo > 1E+30 ? hi : mid;
     },
     [](size_t count) { return count / 2; }, [](int32_t) { return Variant::Str("x"); }, true, true, true},
};

// The functions walked, in this order: the offline parameterisation and the
// profile block view.
constexpr int32_t kWalkedFunctions[] = {1, 8};
// The elements with an editable row in each, of either model: every one must
// be reached, whichever tab strip shows it.
size_t EditableRowsOf(int32_t function) { return function == 1 ? 173 : 226; }
// Elements of the AI blocks 2 to 7 that only a tab of function 1 shows.
constexpr const char* kReachedOnlyInTabs[] = {"FSAFE_VALUE", "OUT_UNIT_TEXT"};

// The cases that fail today for a fault being mended elsewhere, each with
// the fault: such a case must fail, any other must pass (none at present).
const std::vector<KnownFault> kKnownFaults = {};

// Whether a new value of the element converts others into another unit: a
// unit, or an AI block's channel.
bool ChangesUnits(const clsDataElement& el) { return IsUnitElement(el) || el.Name.ends_with("/AI/CHANNEL"); }

// The profile's start value of a limit, "no limit".
constexpr double kNoLimit = 3.402823E+38;

class TypedValueSweep : public SweepTest {
protected:
    // The class's input for a row bound to `el`; none for a row it leaves alone.
    static std::optional<Input> InputFor(const TypedClass& c, const ctlParameter& row, const clsDataElement& el) {
        Input input;
        switch (row.ControlType()) {
            case ctl::kRowChosenForType10:
            case ctl::kRowValueList: {
                const auto list = ListOf(row);
                if (list.empty()) return std::nullopt;
                input.kind = Input::Kind::Select;
                input.code = static_cast<int32_t>(list[c.entry(list.size())].code);
                return input;
            }
            case ctl::kRowBitList: {
                // The listed bits before the class's entry: none, the first half, all.
                input.kind = Input::Kind::Bits;
                const auto list = ListOf(row);
                for (size_t i = 0; i < list.size(); ++i)
                    if (c.entry(list.size() + 1) > i) input.bits.push_back(static_cast<int32_t>(list[i].code));
                return input;
            }
            case ctl::kRowNotChosen:
            case ctl::kRowPlain: break;
            default: return std::nullopt;
        }
        if (el.ValueType == 14) {
            const int32_t length = row.ValueMaxLength() > 0 ? row.ValueMaxLength() : el.ValueTypeLength;
            input.text = com::CStr(c.text(length > 0 ? length : 32));
            return input;
        }
        const auto bounds = Bounds(el);
        if (!bounds) return std::nullopt;
        input.text = NumberText(c.number(bounds->first, bounds->second, IsIntegerElement(el)), IsIntegerElement(el));
        return input;
    }

    static std::string Given(const Input& input) {
        switch (input.kind) {
            case Input::Kind::Text: return "\"" + input.text + "\"";
            case Input::Kind::Select: return std::to_string(input.code);
            case Input::Kind::Bits: break;
        }
        std::string bits = "bits";
        for (const int32_t bit : input.bits) bits += " " + std::to_string(bit);
        return bits;
    }

    // Gives the row its input; True when the row took it (a choice the
    // data set refuses, such as a unit its values cannot be held in, shows
    // the row's input error as a typed text does).
    static bool Give(ctlParameter& row, const Input& input) {
        bool committed = false;
        switch (input.kind) {
            case Input::Kind::Select: committed = ctl::RowInput::Select(row, input.code); break;
            case Input::Kind::Bits: committed = ctl::RowInput::SetBits(row, input.bits); break;
            case Input::Kind::Text:
                committed = ctl::RowInput::Type(row, input.text) && ctl::RowInput::Commit(row);
                break;
        }
        const std::string icon = row.StatusIconKey();
        return committed && icon != "InputErr" && icon != "RangeErr";
    }

    // "" when `held` is what the user gave the row: the text as typed, the
    // number typed (an integer row's rounded), the code or bits chosen; else
    // what it is instead.
    static std::string HeldAsTyped(const clsDataElement& el, const Variant& held, const Input& input) {
        bool same = false;
        try {
            switch (input.kind) {
                case Input::Kind::Select: same = com::CDbl(held) == input.code; break;
                case Input::Kind::Bits: {
                    if (!IsIntegerElement(el)) return "";  // an octet string's bits: not compared
                    int64_t bits = 0;
                    for (const int32_t bit : input.bits) bits |= int64_t{1} << bit;
                    same = com::CDbl(held) == static_cast<double>(bits);
                    break;
                }
                case Input::Kind::Text: {
                    if (el.ValueType == 14) {
                        same = held.IsString() && held.StrRef() == input.text;
                        break;
                    }
                    double typed = 0;
                    if (!com::ParseNumber(input.text, typed) || !held.IsNumberType() || held.IsString()) break;
                    const double number = com::CDbl(held);
                    if (IsIntegerElement(el)) same = number == std::floor(number) && std::abs(number - typed) <= 0.5;
                    else same = number == typed || static_cast<float>(number) == static_cast<float>(typed);
                    break;
                }
            }
        } catch (const com::ComError&) {
            same = false;
        }
        return same ? "" : "given " + Given(input) + ", holds " + Shown(held);
    }

    // Whether the input lies inside what the element takes: a number inside
    // its range (else its type's limits), an integer row's after rounding; a
    // text no longer than its length; a code or bits of the row's list.
    static bool Inside(const clsDataElement& el, const ctlParameter& row, const Input& input) {
        const auto list = ListOf(row);
        const auto listed = [&](int64_t code) {
            return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.code == code; });
        };
        switch (input.kind) {
            case Input::Kind::Select: return listed(input.code);
            case Input::Kind::Bits: return std::all_of(input.bits.begin(), input.bits.end(), listed);
            case Input::Kind::Text: break;
        }
        if (el.ValueType == 14)
            return static_cast<int64_t>(com::Latin1FromUtf8(input.text).size()) <= el.ValueTypeLength;
        // The ranges are stated in the element's initial unit: a value in
        // another is not judged here.
        if (el.nTransientUnit != el.nInitUnit && RangeOf(el)) return false;
        double typed = 0;
        const auto bounds = Bounds(el);
        if (!bounds || !com::ParseNumber(input.text, typed)) return false;
        // The number as the element holds it: an integer's rounded, a float's Single.
        typed = IsIntegerElement(el) ? std::round(typed) : static_cast<double>(static_cast<float>(typed));
        return typed >= bounds->first && typed <= bounds->second;
    }

    // Gives the row bound to `el` its input and checks the outcome: an input
    // inside what the element takes is taken (unless `mayRefuse`, or the
    // refusal is on the known list), and the element then holds it as given;
    // an input that leaves the element as it was (refused, or its value
    // already) changes no other element either.
    void Enter(ctlParameter& row, clsDataElement& el, const Input& input, Mismatches& typing, bool mayRefuse = false) {
        const ElementValues before = ValuesOf(*frame->Ctx().Parameters());
        const size_t errorsBefore = platform::app::ErrorSink::Instance().Errors().size();
        const bool taken = Give(row, input);
        if (row.Editing()) ctl::RowInput::Cancel(row);
        const bool changed = !dtm::IsSameValue(before.at(el.Name).first, el.TransientValue) ||
                             before.at(el.Name).second != el.nTransientUnit;
        if (taken && changed) {
            ++accepted;
            heldAsTaken[el.Name] = el.TransientValue;
            if (const std::string what = HeldAsTyped(el, el.TransientValue, input); !what.empty())
                typing.Add(el.Name, what);
            return;
        }
        const std::string why = row.IconToolTip().empty() ? "" : ": " + row.IconToolTip();
        if (!taken) {
            refusals.push_back(el.Name + " " + Given(input) + why);
            if (!mayRefuse && Inside(el, row, input)) typing.Add(el.Name, "refused " + Given(input) + ", inside what it takes" + why);
        } else if (!HeldAsTyped(el, before.at(el.Name).first, input).empty()) {
            typing.Add(el.Name, "took " + Given(input) + " but still holds " + Shown(el.TransientValue));
        }
        const std::string what = ChangedBetween(before, ValuesOf(*frame->Ctx().Parameters()));
        if (what.empty()) return;
        std::string raised;
        const auto& errors = platform::app::ErrorSink::Instance().Errors();
        for (size_t i = errorsBefore; i < errors.size(); ++i)
            raised += "; error " + std::to_string(errors[i].number) + " " + errors[i].description;
        typing.Add(el.Name, (taken ? "took " + Given(input) + " without changing its element" : "refused " + Given(input)) +
                                ", yet changed " + what + raised);
    }

    std::unique_ptr<dtm::frame::PageFrame> frame;
    size_t accepted = 0;
    std::vector<std::string> refusals;
    std::map<std::string, Variant> heldAsTaken;  // what each element held when its row took the input
};

TEST_P(TypedValueSweep, WhatTheUserTypedComesBackOnEveryPath) {
    const auto [model, classIndex] = GetParam();
    const TypedClass& typedClass = kTypedClasses[classIndex];
    frame = std::make_unique<dtm::frame::PageFrame>(TypeDocument(model), model);
    ASSERT_TRUE(frame->Started());

    Mismatches typing("typing into the rows (each value inside what its element takes is taken and held as given, "
                      "each refused one changes nothing)");
    std::set<std::string> typed, unitsChanged;
    std::vector<std::string> rowElements;
    std::map<int32_t, std::set<std::string>> editableIn;  // the elements with an editable row, by function
    // The selector goes last of all: at 0 it hides the blocks from slot 5 on
    // in both functions.
    const auto isSelector = [](const clsDataElement& el) { return el.Name == "PHYS/IDENT_NUMBER_SELECTOR"; };
    for (const int32_t function : kWalkedFunctions) {
        const auto page = frame->Open(function);
        ASSERT_NE(page, nullptr) << "function " << function;
        auto& view = dynamic_cast<ui::UserControl&>(*page->Page());
        // The element of an editable row shown now, counted as reached; none
        // for one the sweep leaves as the device has it.
        const auto editable = [&](const ctlParameter& row) -> P<clsDataElement> {
            auto el = std::dynamic_pointer_cast<clsDataElement>(row.Bound());
            if (!el || row.ReadOnly() || !row.EffectiveVisible()) return nullptr;
            editableIn[function].insert(el->Name);
            return KeptAsTheDeviceHasIt(*el) ? nullptr : el;
        };
        const bool lastFunction = function == kWalkedFunctions[std::size(kWalkedFunctions) - 1];
        std::set<std::string> strips;
        ShowEveryRow(view, strips, [&](ctlParameter& row) {
            const auto el = editable(row);
            if (!el) return;
            if (isSelector(*el) || !typed.insert(el->Name).second) return;
            rowElements.push_back(el->Name);
            if (const auto input = InputFor(typedClass, row, *el))
                Enter(row, *el, *input, typing, typedClass.unitsMayBeRefused && ChangesUnits(*el));
        });
        strips.clear();
        ShowEveryRow(view, strips, [&](ctlParameter& row) {
            const auto el = editable(row);
            if (!el) return;
            if (lastFunction && isSelector(*el) && typed.insert(el->Name).second) {
                rowElements.push_back(el->Name);
                if (const auto input = InputFor(typedClass, row, *el)) Enter(row, *el, *input, typing);
            }
            // Once the values are typed, each unit is changed to the next one of its list.
            if (!typedClass.changeUnits || !IsUnitElement(*el) || !unitsChanged.insert(el->Name).second) return;
            const auto list = ListOf(row);
            const auto at = std::find_if(list.begin(), list.end(),
                                         [&](const auto& e) { return com::CDbl(el->TransientValue) == e.code; });
            Input input;
            input.kind = Input::Kind::Select;
            input.code = static_cast<int32_t>(at == list.end() || at + 1 == list.end() ? list.front().code : (at + 1)->code);
            Enter(row, *el, input, typing, typedClass.unitsMayBeRefused);
        });
    }
    ASSERT_FALSE(rowElements.empty());
    EXPECT_EQ(typed.count("PHYS/IDENT_NUMBER_SELECTOR"), 1U) << "the selector was never typed";
    for (const int32_t function : kWalkedFunctions)
        EXPECT_EQ(editableIn[function].size(), EditableRowsOf(function))
            << "elements with an editable row reached in function " << function;
    for (const char* name : kReachedOnlyInTabs)
        for (const int n : {2, 3, 5, 6, 7})
            EXPECT_EQ(typed.count("FUNC/" + std::to_string(n) + "/AI/" + name), 1U) << "AI " << n << " " << name;

    ASSERT_GT(accepted, 0U) << "no row took its input";
    if (typedClass.noLimitsKept) {
        size_t noLimits = 0;
        for (const auto& [name, taken] : heldAsTaken) {
            if (!taken.IsNumberType() || taken.IsString() || std::abs(com::CDbl(taken)) < kNoLimit) continue;
            ++noLimits;
            const auto& el = dynamic_cast<const clsDataElement&>(*frame->Ctx().Parameters()->Item(name));
            if (const std::string what = Difference(el, el.TransientValue, taken); !what.empty())
                typing.Add(name, "no limit through the unit changes: " + what);
        }
        EXPECT_GT(noLimits, 10U) << "rows typed at no limit";
    }
    for (const std::string& refusal : refusals) typing.Note("refused: " + refusal);
    std::vector<Expected> expected;
    for (const std::string& name : rowElements) {
        const auto& el = dynamic_cast<const clsDataElement&>(*frame->Ctx().Parameters()->Item(name));
        std::string unitFault;
        expected.push_back(ExpectedOf(el, el.TransientValue, &unitFault));
        if (!unitFault.empty()) typing.Add(name, unitFault);
    }
    std::vector<Mismatches> reports{typing};
    for (auto& report : CarryThroughEveryPath(frame->Registry(), frame->Session(), TypeDocument(model),
                                              frame->Device(), expected))
        reports.push_back(std::move(report));
    std::string failures;
    for (const Mismatches& report : reports)
        if (!report.Empty()) failures += "\n" + report.Report();
    const std::string heading = SimulatedDevice::ModelName(model) + ", typed " + typedClass.name + " (" +
                                std::to_string(expected.size()) + " elements with an editable row)";
    JudgeCase(heading, failures, FaultKnownFor(kKnownFaults, model, typedClass.name));
}

std::string NameOf(const ::testing::TestParamInfo<SweepTest::ParamType>& info) {
    return CaseName(std::get<0>(info.param), kTypedClasses[std::get<1>(info.param)].name);
}

INSTANTIATE_TEST_SUITE_P(BothModels, TypedValueSweep,
                         ::testing::Combine(::testing::Values(Model::RXD214, Model::RXD218),
                                            ::testing::Range<size_t>(0, std::size(kTypedClasses))),
                         NameOf);

}  // namespace
