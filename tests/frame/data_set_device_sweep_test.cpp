// Every element an upload fills, for both models and each class of values a
// device may hold: what the device coded comes back unchanged from the
// upload, from a save and load, from the instance's parameter document in a
// new instance, and from a download of the loaded instance into the device;
// a float the device coded as "no value" is no value on every path, which a
// download does not code as a number but refuses, saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DataSetSweep.h"
#include "frame/PageFrame.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/Parameters.h"

namespace {

using namespace dtm::testing::sweep;
using dtm::clsDataElement;
using dtm::frame::SimulatedDevice;
using platform::Variant;
using Model = SimulatedDevice::Model;
using Address = std::pair<uint8_t, uint8_t>;

class DeviceValueSweep : public SweepTest {
protected:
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
    const platform::rt::Parameters& parameters = *frame.Ctx().Parameters();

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

    ASSERT_TRUE(frame.Connect());
    const size_t firstTransaction = device.Log().size();
    const auto uploaded = frame.Session().Upload();
    ASSERT_TRUE(uploaded.finished);
    std::set<Address> read;
    const auto& log = device.Log();
    for (size_t i = std::max(firstTransaction, log.first()); i < log.size(); ++i)
        if (!log[i].request.write && log[i].answer.Ok()) read.insert({log[i].request.slot, log[i].request.index});

    // Each element the upload filled must hold what the device coded: the
    // class's value (no value where the device coded it as none), or what
    // the device answered where it has no value of the class or answers a
    // live one.
    Mismatches upload("the upload");
    std::vector<Expected> expected;
    for (const auto& item : parameters) {
        const auto el = std::dynamic_pointer_cast<clsDataElement>(item);
        if (!el || !IsCoded(*el) || el->Secret || !read.count(AddressOf(*el))) continue;
        const Address address = AddressOf(*el);
        const bool live = !SameBytes(held.at(address), device.Bytes(address.first, address.second), BytesOf(*el));
        const auto it = put.find(el->Name);
        const bool ours = it != put.end() && !live;
        const Variant want = ours ? (valueClass.noValue ? Variant() : it->second) : Variant(el->DeviceValue);
        if (ours) {
            if (const std::string what = Difference(*el, el->DeviceValue, want); !what.empty())
                upload.Add(el->Name, "read as " + what);
        }
        if (const std::string what = Difference(*el, el->TransientValue, want); !what.empty())
            upload.Add(el->Name, what);
        std::string unitFault;
        expected.push_back(ExpectedOf(*el, want, &unitFault));
        if (!unitFault.empty()) upload.Add(el->Name, unitFault);
    }
    if (!upload.Empty() && !uploaded.ok) upload.Fail("the DTM reported the upload as failed");

    const auto setAndFilled = std::count_if(expected.begin(), expected.end(), [&](const Expected& e) {
        return put.count(e.name) != 0;
    });
    std::vector<Mismatches> reports{upload};
    for (auto& report : CarryThroughEveryPath(frame.Registry(), frame.Session(), TypeDocument(model), device, expected))
        reports.push_back(std::move(report));
    for (const Mismatches& report : reports)
        if (!report.Empty())
            ADD_FAILURE() << SimulatedDevice::ModelName(model) << ", device values " << valueClass.name << " ("
                          << expected.size() << " elements the upload filled, " << setAndFilled
                          << " of them set to the class's values), " << report.Report();
}

std::string NameOf(const ::testing::TestParamInfo<SweepTest::ParamType>& info) {
    return CaseName(std::get<0>(info.param), DeviceValueClasses()[std::get<1>(info.param)].name);
}

INSTANTIATE_TEST_SUITE_P(BothModels, DeviceValueSweep,
                         ::testing::Combine(::testing::Values(Model::RXD214, Model::RXD218),
                                            ::testing::Range<size_t>(0, DeviceValueClasses().size())),
                         NameOf);

}  // namespace
