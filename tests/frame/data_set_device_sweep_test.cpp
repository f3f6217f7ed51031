// Every element an upload fills (the set pinned from the model, and its size
// for each class), for both models and each class of values a device may
// hold: what the device coded, by the test's own decoding of its answer,
// comes back unchanged from the upload, from a save and load, from the
// instance's parameter document in a new instance (its nodes in their order
// and reversed, the new instance holding what the load holds), and from a download of the
// loaded instance into a device holding another pattern, every write made and
// taken; a float the device coded as "no value" is no value on every path,
// which a download does not code as a number but refuses, saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DataSetSweep.h"
#include "frame/PageFrame.h"
#include "platform/rt/DTMContext.h"
#include "model/elements/ProfibusBlockFlags.h"
#include "platform/com/Error.h"
#include "platform/com/Variant.h"
#include "platform/ctl/ctlParameter.h"
#include "platform/rt/Parameters.h"

namespace {

using namespace dtm::testing::sweep;
using dtm::clsDataElement;
using dtm::frame::SimulatedDevice;
using platform::P;
using platform::Variant;
using Model = SimulatedDevice::Model;
using Address = std::pair<uint8_t, uint8_t>;

// The cases that fail today for a fault being mended elsewhere, each with
// the fault: such a case must fail, any other must pass (none at present).
const std::vector<KnownFault> kKnownFaults = {};

// What the sweep pins for each class, the same for either model: how many
// elements the upload fills (all but the secret service code at selector 1;
// at 0 blocks 5 to 8 stay off the bus), and how many of them hold the
// class's values.
enum class Pinned { Filled, SetByTheClass };
size_t PinnedCount(const std::string& className, Pinned what) {
    struct Counts {
        const char* name;
        size_t filled, set;
    };
    static const Counts kCounts[] = {
        {"HighestOfCoding", 683, 643},     {"LowestOfCoding", 683, 643},
        {"ProfileStartValues", 683, 140},  {"SmallestFloats", 683, 140},
        {"NaNsWithPayload", 683, 140},     {"JustAboveRange", 683, 19},
        {"JustBelowRange", 683, 19},       {"CodesListsLack", 683, 184},
        {"MidValuesOtherUnits", 405, 381}, {"TextUnits", 683, 152},
        {"TextsOfTheUpperHalf", 683, 23},  {"UnitCodesUpTo32767", 683, 18},
        {"UnitCodesFrom32768", 683, 18},   {"UnitCodesListsLack", 683, 22},
        {"FloatsWithoutValue", 683, 146},
        {"InfinitiesAndNaN", 683, 140},    {"MidValuesThenUnitsAtSelector0", 683, 655},
    };
    for (const Counts& c : kCounts)
        if (className == c.name) return what == Pinned::Filled ? c.filled : c.set;
    return 0;
}

class DeviceValueSweep : public SweepTest {
protected:
    // The elements an upload reads from the model: those marked for the
    // upload (or in a record marked so), coded in a parameter the device has,
    // not secret; the AI and
    // totaliser blocks from slot 5 on only while the selector the device
    // holds (by the test's decoding) is not 0.
    static std::vector<P<clsDataElement>> ElementsTheUploadFills(const platform::rt::Parameters& parameters,
                                                                 const SimulatedDevice& device) {
        const auto& selector = dynamic_cast<const clsDataElement&>(*parameters.Item("PHYS/IDENT_NUMBER_SELECTOR"));
        const Variant code = Decode(selector, device.Bytes(static_cast<uint8_t>(selector.Slot), static_cast<uint8_t>(selector.index)));
        const bool blocksFrom5 = platform::com::CDbl(code) != 0;
        std::vector<P<clsDataElement>> pinned;
        // An element is read on its own or with its record ("X/" of "X/Y").
        const auto uploaded = [&](const clsDataElement& el) {
            if ((el.ElementMode & clsDataElement::kModeUpload) != 0) return true;
            const size_t cut = el.Name.rfind('/');
            const auto record = cut == std::string::npos ? nullptr
                                : std::dynamic_pointer_cast<clsDataElement>(parameters.Find(el.Name.substr(0, cut + 1)));
            return record && record.get() != &el && (record->ElementMode & clsDataElement::kModeUpload) != 0;
        };
        for (const auto& item : parameters) {
            auto el = std::dynamic_pointer_cast<clsDataElement>(item);
            if (!el || !IsCoded(*el) || el->Secret || !uploaded(*el) || !device.HasParameter(el->Slot, el->index))
                continue;
            const bool switchable = el->BlockType == dtm::pbfFunctionAIBlock || el->BlockType == dtm::pbfFunctionTOTBlock;
            if (el->Slot >= 5 && switchable && !blocksFrom5) continue;
            pinned.push_back(std::move(el));
        }
        return pinned;
    }
    static std::map<Address, std::vector<uint8_t>> Memory(const SimulatedDevice& device) {
        std::map<Address, std::vector<uint8_t>> memory;
        for (const Address& address : device.Addresses()) memory[address] = device.Bytes(address.first, address.second);
        return memory;
    }
    static bool SameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, const ByteRange& range) {
        for (size_t i = range.from; i < range.to; ++i)
            if (i >= a.size() || i >= b.size() || ((a[i] ^ b[i]) & range.mask) != 0) return false;
        return true;
    }
    static bool Overlap(const ByteRange& a, const ByteRange& b) {
        return a.from < b.to && b.from < a.to && (a.mask & b.mask) != 0;
    }
    // An edit as a page makes it: the value written, then the notice; a
    // refusal is the report's.
    static void Edit(platform::rt::Parameters& parameters, clsDataElement& el, const Variant& value,
                     Mismatches& report) {
        try {
            el.TransientValue = value;
            parameters.NotifyChange(parameters.Item(el.Name), "");
        } catch (const platform::com::ComError& e) {
            report.Fail(el.Name + " = " + Shown(value) + " was refused offline: " + e.what());
        }
    }
    static Address AddressOf(const clsDataElement& el) {
        return {static_cast<uint8_t>(el.Slot), static_cast<uint8_t>(el.index)};
    }
};

TEST_P(DeviceValueSweep, WhatTheDeviceCodedComesBackOnEveryPath) {
    const auto [model, classIndex] = GetParam();
    const ValueClass& valueClass = DeviceValueClasses()[classIndex];
    dtm::frame::PageFrame frame(TypeDocument(model), model);
    ASSERT_TRUE(frame.Started());
    SimulatedDevice& device = frame.Device();
    device.KeepLast(1 << 16);
    platform::rt::Parameters& parameters = *frame.Ctx().Parameters();

    // The class's values into the device; bytes that two elements share get
    // the first one's value.
    std::map<std::string, Variant> put;
    std::map<Address, std::vector<ByteRange>> taken;
    size_t ordinal = 0;
    for (const auto& item : parameters) {
        const auto el = std::dynamic_pointer_cast<clsDataElement>(item);
        if (!el || !IsCoded(*el) || KeptAsTheDeviceHasIt(*el) || !device.HasParameter(el->Slot, el->index)) continue;
        const Variant value = valueClass.valueFor({*el, ordinal++});
        if (value.IsEmpty()) continue;
        auto& ranges = taken[AddressOf(*el)];
        const ByteRange range = BytesOf(*el);
        if (std::any_of(ranges.begin(), ranges.end(), [&](const ByteRange& r) { return Overlap(r, range); })) continue;
        ranges.push_back(range);
        ASSERT_TRUE(PutIntoDevice(device, *el, value)) << el->Name << " " << Shown(value);
        put[el->Name] = value;
    }
    const auto held = Memory(device);

    // The elements an upload must fill, pinned from the model before it: every
    // coded element of a device parameter but the secret, those of the blocks
    // the device's ident number selector takes off the bus left out.
    const std::vector<P<clsDataElement>> pinned = ElementsTheUploadFills(parameters, device);

    ASSERT_TRUE(frame.Connect());
    const size_t firstTransaction = device.Log().size();
    const auto uploaded = frame.Session().Upload();
    ASSERT_TRUE(uploaded.finished);
    // What the device answered to each read of the upload.
    std::map<Address, std::vector<uint8_t>> answered;
    const auto& log = device.Log();
    for (size_t i = std::max(firstTransaction, log.first()); i < log.size(); ++i)
        if (!log[i].request.write && log[i].answer.Ok())
            answered[{log[i].request.slot, log[i].request.index}] = log[i].answer.data;

    // Each element must hold what the device coded, by the test's own
    // decoding of the bytes the device answered: the class's value where it
    // set one (no value where the device coded it as none), else the device's
    // own (a factory value, or a live one).
    Mismatches upload("the upload");
    std::vector<Expected> expected;
    size_t setAndFilled = 0;
    for (const auto& el : pinned) {
        const auto answer = answered.find(AddressOf(*el));
        if (answer == answered.end()) {
            upload.Add(el->Name, "never read");
            continue;
        }
        const Variant want = Decode(*el, answer->second);
        const auto it = put.find(el->Name);
        if (it != put.end() && SameBytes(held.at(AddressOf(*el)), answer->second, BytesOf(*el))) {
            ++setAndFilled;
            if (const std::string what = Difference(*el, want, valueClass.noValue ? Variant() : it->second); !what.empty())
                upload.Add(el->Name, "the test's own coding and decoding differ: " + what);
        }
        if (const std::string what = Difference(*el, el->DeviceValue, want); !what.empty())
            upload.Add(el->Name, "read as " + what);
        if (const std::string what = Difference(*el, el->TransientValue, want); !what.empty())
            upload.Add(el->Name, what);
        std::string unitFault;
        expected.push_back(ExpectedOf(*el, want, &unitFault));
        if (!unitFault.empty()) upload.Add(el->Name, unitFault);
    }
    if (!upload.Empty() && !uploaded.ok) upload.Fail("the DTM reported the upload as failed");
    if (valueClass.thenUnitsAtSelector0) {
        // Each unit to the next of its list, then the selector to 0, which
        // takes blocks 5 to 8 off the bus with values converted offline; then
        // their units once more, which converts nothing of theirs: their
        // values stay in the units they had, as a load must keep them.
        const auto nextUnits = [&](bool offTheBusOnly) {
            for (const auto& el : pinned) {
                if (!IsUnitElement(*el) || (offTheBusOnly && (el->Slot < 5 || !el->Name.starts_with("FUNC/")))) continue;
                const auto list = platform::ctl::ParseValueList(std::string(el->ValueList));
                const auto at = std::find_if(list.begin(), list.end(), [&](const auto& e) {
                    return platform::com::CDbl(el->TransientValue) == e.code;
                });
                const int64_t code = at == list.end() || at + 1 == list.end() ? list.front().code : (at + 1)->code;
                Edit(parameters, *el, Variant::Int(static_cast<int16_t>(code)), upload);
            }
        };
        nextUnits(false);
        Edit(parameters, dynamic_cast<clsDataElement&>(*parameters.Item("PHYS/IDENT_NUMBER_SELECTOR")), Variant::Int(0), upload);
        nextUnits(true);
        expected.clear();
        for (const auto& el : pinned) expected.push_back(ExpectedOf(*el, el->TransientValue));
    }
    EXPECT_EQ(expected.size(), PinnedCount(valueClass.name, Pinned::Filled)) << "elements the upload fills";
    EXPECT_EQ(setAndFilled, PinnedCount(valueClass.name, Pinned::SetByTheClass))
        << "elements set to the class's values";

    std::vector<Mismatches> reports{upload};
    for (auto& report : CarryThroughEveryPath(frame.Registry(), frame.Session(), TypeDocument(model), device, expected))
        reports.push_back(std::move(report));
    std::string failures;
    for (const Mismatches& report : reports)
        if (!report.Empty()) failures += "\n" + report.Report();
    const std::string heading = SimulatedDevice::ModelName(model) + ", device values " + valueClass.name + " (" +
                                std::to_string(expected.size()) + " elements the upload filled, " +
                                std::to_string(setAndFilled) + " of them set to the class's values)";
    JudgeCase(heading, failures, FaultKnownFor(kKnownFaults, model, valueClass.name));
}

std::string NameOf(const ::testing::TestParamInfo<SweepTest::ParamType>& info) {
    return CaseName(std::get<0>(info.param), DeviceValueClasses()[std::get<1>(info.param)].name);
}

INSTANTIATE_TEST_SUITE_P(BothModels, DeviceValueSweep,
                         ::testing::Combine(::testing::Values(Model::RXD214, Model::RXD218),
                                            ::testing::Range<size_t>(0, DeviceValueClasses().size())),
                         NameOf);

}  // namespace
