/*
 * Tests a simulated RXD 214/218 field device against the DTM model that encodes and decodes its
 * parameters. Each fixture test copies one factory device built once per suite, so writes stay in
 * that copy. The model codes a request through `WriteCoding`, the device answers through
 * `Read`/`Write`/`Transact`, and `Decode` feeds the answer back to the model to check decoded
 * values and status flags. Further tests cover the write lock, queued faults, bus timing, dropping
 * off the bus in virtual event-loop time, `SetValue`, and `ReadHeldValue`.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "core/services/ProjectHelpers.h"
#include "frame/DeviceHeldValue.h"
#include "frame/ModelInstance.h"
#include "frame/SimulatedDevice.h"
#include "model/elements/clsDataElement.h"
#include "pages/measurement/MeasuredVariables.h"
#include "platform/app/EventLoop.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/Transaction.h"

namespace {

using dtm::clsDataElement;
using dtm::frame::DeviceAnswer;
using dtm::frame::ModelInstance;
using dtm::frame::NewModelInstance;
using dtm::frame::SimulatedDevice;
using platform::P;
using platform::Variant;
using Bytes = std::vector<uint8_t>;

// Yields a null pointer when the path names no item or the item is not a `clsDataElement`; callers
// dereference the result without checking.
P<clsDataElement> ElementAt(const ModelInstance& instance, const std::string& path) {
    return std::dynamic_pointer_cast<clsDataElement>(instance.Parameters().Item(path));
}

// The model's write coding of an element's transient value.
Bytes WriteCoding(const ModelInstance& instance, const P<clsDataElement>& el) {
    // A fresh transaction per call keeps data from an earlier request out of the coded bytes.
    auto trans = std::make_shared<platform::rt::Transaction>();
    // EXPECT rather than ASSERT lets the test go on and compare whatever bytes were coded, so a
    // failed build shows up as a byte mismatch too.
    EXPECT_TRUE(instance.model->BuildTransactionRequest(instance.ctx, trans, true, el));
    return trans->TransData().ToBytes();
}

// Hands a device answer to the model as the answer to a read or write of `el`.
void Decode(const ModelInstance& instance, const P<clsDataElement>& el, const DeviceAnswer& answer, bool write) {
    auto trans = std::make_shared<platform::rt::Transaction>();
    // Slot and index are narrowed to one byte each, matching the `uint8_t` addresses the simulated
    // device takes.
    trans->TransSlot(Variant::Byte(static_cast<uint8_t>(el->Slot)));
    trans->TransIndex(Variant::Byte(static_cast<uint8_t>(el->index)));
    // An error answer carries its three error bytes in `ErrorInfo` and no data; every other kind,
    // including a dropped one with empty data, goes in as `TransData`.
    if (answer.kind == DeviceAnswer::Kind::Error)
        trans->ErrorInfo(Variant::ByteArray({answer.errorDecode, answer.errorCode1, answer.errorCode2}));
    else
        trans->TransData(Variant::ByteArray(answer.data));
    // Streams the element name so a failing decode in a loop over many elements names the culprit.
    EXPECT_TRUE(instance.model->ReadTransactionResponse(instance.ctx, trans, write, el)) << el->Name;
}

// A value as the model decodes it from the device: a visible string without
// its padding, a float as a Single.
Variant AsDecoded(const clsDataElement& el, const Variant& value) {
    // An empty initial value stays empty; the caller then skips the value comparison for that
    // element.
    if (value.IsEmpty()) return value;
    if (el.ValueType == 14) {
        std::string text = platform::com::CStr(value);
        // Trims trailing spaces only; for an all-space string `find_last_not_of` returns npos,
        // npos + 1 wraps to 0, and the whole text is erased to "".
        text.erase(text.find_last_not_of(' ') + 1);
        return Variant(text);
    }
    // Converting to a Single makes the expected value round as the device's four-byte float does,
    // so `IsSameValue` compares like with like.
    if (el.ValueType == 8) return Variant::Sng(platform::com::CSng(value));
    return value;
}

class SimulatedDeviceTest : public ::testing::Test {
protected:
    // Built once for the suite; tests never write to it directly, so it stays the factory image
    // every fixture copies and compares against.
    static void SetUpTestSuite() { device218 = std::make_unique<SimulatedDevice>(SimulatedDevice::Model::RXD218); }
    static void TearDownTestSuite() { device218.reset(); }

    // A fresh copy of the factory device for each test.
    SimulatedDevice device = *device218;
    // Each fixture gets its own model instance, so values decoded in one test don't carry into the
    // next.
    ModelInstance dtm = NewModelInstance("RXD 218");
    P<clsDataElement> tagDesc = ElementAt(dtm, "PHYS/TAG_DESC");
    P<clsDataElement> writeLocking = ElementAt(dtm, "PHYS/WRITE_LOCKING");

    // Static storage is defined out of class below; `TearDownTestSuite` releases it.
    static std::unique_ptr<SimulatedDevice> device218;
};

std::unique_ptr<SimulatedDevice> SimulatedDeviceTest::device218;

// Uses plain TEST, not the fixture, because it builds both models itself rather than copying the
// RXD218 image.
TEST(SimulatedDeviceIdentity, EachModelAnswersItsManufacturerAndDeviceId) {
    for (auto model : {SimulatedDevice::Model::RXD214, SimulatedDevice::Model::RXD218}) {
        SimulatedDevice device(model);
        const std::string name = SimulatedDevice::ModelName(model);
        // The manufacturer id is answered as two bytes high byte first, giving 0x00 then 173.
        EXPECT_EQ(device.Read(0, 26).data, (Bytes{0x00, 173})) << name;
        std::string id = name;
        // The device id is the model name padded with spaces to `kDeviceIdLength`, so "RXD 218" is
        // followed by blanks up to that length.
        id.resize(SimulatedDevice::kDeviceIdLength, ' ');
        EXPECT_EQ(device.Read(0, 27).data, Bytes(id.begin(), id.end())) << name;
    }
}

TEST_F(SimulatedDeviceTest, EveryUploadedElementDecodesToItsInitialValue) {
    // The DTM under test reads every address it uploads; its initial values
    // are what the factory image was coded from, except for the live values.
    const std::map<std::string, Variant> identity = {{"PHYS/DEVICE_MAN_ID", Variant::Lng(173)},
                                                     {"PHYS/DEVICE_ID", Variant("RXD 218")}};
    // Live elements change with the process or with running time, so their initial values cannot
    // be compared with what the device reads.
    std::set<std::string> live{"PHYS/MANU/OPERATION_HOUR/"};
    for (const auto& variable : dtm::kMeasuredVariables) live.insert(variable.record);
    for (const int n : {1, 2, 3, 5, 6, 7}) live.insert("FUNC/" + std::to_string(n) + "/AI/OUT/");  // the AI outputs follow the process
    // A value is read in the unit the device holds: the units first, as a transfer reads them.
    for (const auto& item : dtm.Parameters())
        for (const auto& unit : dtm.model->UnitElementsOf(dtm.ctx, item)) {
            auto el = std::dynamic_pointer_cast<clsDataElement>(unit);
            Decode(dtm, el, device.Read(static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)), false);
        }
    int checked = 0;
    for (const auto& item : dtm.Parameters()) {
        auto el = std::dynamic_pointer_cast<clsDataElement>(item);
        // Skips elements the DTM does not upload and live ones; a name in `live` must match
        // exactly, including a record's trailing '/'.
        if (!el->IsUploadParam(dtm.ctx) || live.count(el->Name)) continue;
        ASSERT_TRUE(device.HasParameter(static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)))
            << el->Name;
        // A record's name ends in '/'; its children carry the values, so the expected values are
        // gathered per child.
        const bool record = el->Name.back() == '/';
        std::vector<P<clsDataElement>> targets;
        if (record) {
            for (const auto& child : dtm.Parameters().Children(el->Name))
                targets.push_back(std::dynamic_pointer_cast<clsDataElement>(child));
        } else {
            targets.push_back(el);
        }
        std::vector<Variant> expected;
        for (const auto& t : targets) {
            auto it = identity.find(t->Name);
            // Identity fields take fixed values the device reports instead of the model's initial
            // value.
            expected.push_back(it != identity.end() ? it->second : AsDecoded(*t, t->TransientValue));
        }

        Decode(dtm, el, device.Read(static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)), false);
        for (size_t i = 0; i < targets.size(); ++i) {
            const auto& t = targets[i];
            // Only children that share the record's slot and index are decoded by this read, so
            // the rest are left for their own address.
            if (t->Slot != el->Slot || t->index != el->index) continue;
            // Any bit in 0x00F00000 means the model recorded a device refusal for this element, so
            // a clean read must leave that nibble zero.
            EXPECT_EQ(t->StatusFlags() & 0x00F00000, 0) << t->Name;
            // An element with no initial value has nothing to compare, but it still counts as
            // checked because its status passed.
            if (!expected[i].IsEmpty()) {
                EXPECT_TRUE(dtm::IsSameValue(t->DeviceValue, expected[i]))
                    << t->Name << ": " << platform::com::CStr(t->DeviceValue);
            }
            ++checked;
        }
    }
    // Guards against a model or filter change that silently leaves almost nothing to check.
    EXPECT_GT(checked, 100);
}

TEST_F(SimulatedDeviceTest, EveryDownloadedElementsWriteIsTaken) {
    int written = 0;
    for (const auto& item : dtm.Parameters()) {
        auto el = std::dynamic_pointer_cast<clsDataElement>(item);
        // Command elements are left out; only elements the model downloads as values must be
        // accepted with their model-coded bytes.
        if (!(el->ElementMode & clsDataElement::kModeDownload) || (el->ElementMode & clsDataElement::kModeCommand))
            continue;
        const DeviceAnswer answer =
            device.Write(static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index), WriteCoding(dtm, el));
        // The error code is printed as an int because `uint8_t` would be streamed as a character.
        EXPECT_TRUE(answer.Ok()) << el->Name << ": error " << static_cast<int>(answer.errorCode1);
        ++written;
    }
    EXPECT_GT(written, 50);
}

TEST_F(SimulatedDeviceTest, AWrittenValueIsReadBackAndKeptByTheDeviceAlone) {
    tagDesc->TransientValue = Variant("FLOW METER 7");
    // Coded before writing, so the read-back compares against exactly the bytes the model produced
    // for "FLOW METER 7".
    const Bytes coded = WriteCoding(dtm, tagDesc);
    const Bytes factory = device.Read(0, static_cast<uint8_t>(tagDesc->index)).data;
    const auto slot = static_cast<uint8_t>(tagDesc->Slot), index = static_cast<uint8_t>(tagDesc->index);

    EXPECT_TRUE(device.Write(slot, index, coded).Ok());
    const DeviceAnswer answer = device.Read(slot, index);
    EXPECT_EQ(answer.data, coded);

    // A second, unrelated model instance decodes the answer, showing that the value travels in the
    // device bytes and not in shared model state.
    ModelInstance other = NewModelInstance("RXD 218");
    auto otherTag = ElementAt(other, "PHYS/TAG_DESC");
    Decode(other, otherTag, answer, false);
    EXPECT_EQ(platform::com::CStr(otherTag->DeviceValue), "FLOW METER 7");
    // The factory device and its other copies never saw the write.
    EXPECT_EQ(device218->Read(slot, index).data, factory);
}

TEST_F(SimulatedDeviceTest, RefusalsCarryTheirErrorCodesAndTheModelDecodesThem) {
    const auto slot = static_cast<uint8_t>(tagDesc->Slot), index = static_cast<uint8_t>(tagDesc->index);
    const Bytes tag = WriteCoding(dtm, tagDesc);
    auto manId = ElementAt(dtm, "PHYS/DEVICE_MAN_ID");
    // Searches downward from 255 for an index slot 0 lacks and a slot that has no index 16, giving
    // addresses that must be refused.
    uint8_t freeIndex = 255;
    while (device.HasParameter(0, freeIndex)) --freeIndex;
    uint8_t freeSlot = 255;
    while (device.HasParameter(freeSlot, 16)) --freeSlot;

    struct Case {
        const char* what;
        dtm::frame::DeviceRequest request;
        uint8_t code;
        int32_t flags;  // what the model makes of the code
    } cases[] = {
        {"unknown slot", {false, freeSlot, 16, {}}, SimulatedDevice::kInvalidSlot, 0x800000},
        {"unknown index", {false, 0, freeIndex, {}}, SimulatedDevice::kInvalidIndex, 0x800000},
        {"short write", {true, slot, index, Bytes(tag.begin(), tag.end() - 1)}, SimulatedDevice::kWriteLengthError,
         0x500000},
        {"long write", {true, slot, index, [&] { Bytes b = tag; b.push_back(0); return b; }()},
         SimulatedDevice::kWriteLengthError, 0x500000},
        {"read-only", {true, 0, 26, {0x00, 0x01}}, SimulatedDevice::kAccessDenied, 0x300000},
    };
    for (const auto& c : cases) {
        // Snapshotted before each request to show that a refused request leaves the addressed
        // memory unchanged.
        const Bytes before = device.Bytes(c.request.slot, c.request.index);
        const DeviceAnswer answer = device.Transact(c.request);
        EXPECT_EQ(answer.kind, DeviceAnswer::Kind::Error) << c.what;
        EXPECT_EQ(answer.errorDecode, SimulatedDevice::kErrorDecodeDpv1) << c.what;
        EXPECT_EQ(answer.errorCode1, c.code) << c.what;
        EXPECT_EQ(device.Bytes(c.request.slot, c.request.index), before) << c.what;

        // Decoded against `manId` whatever the address, since only the error bytes and the
        // read/write direction shape the status flags.
        Decode(dtm, manId, answer, c.request.write);
        EXPECT_EQ(manId->StatusFlags() & 0x00F00000, c.flags) << c.what;
    }
}

TEST_F(SimulatedDeviceTest, TheWriteLockRefusesEveryWriteButItsOwn) {
    const auto lockSlot = static_cast<uint8_t>(writeLocking->Slot);
    const auto lockIndex = static_cast<uint8_t>(writeLocking->index);
    // The lock's address must be the one the model's `PHYS/WRITE_LOCKING` element codes to, or the
    // writes below would not reach it.
    EXPECT_EQ(device.WriteLockingAddress(), std::make_pair(lockSlot, lockIndex));
    EXPECT_FALSE(device.IsWriteLocked());
    const auto slot = static_cast<uint8_t>(tagDesc->Slot), index = static_cast<uint8_t>(tagDesc->index);
    tagDesc->TransientValue = Variant("LOCKED OUT");
    const Bytes tag = WriteCoding(dtm, tagDesc);
    const Bytes factoryTag = device.Bytes(slot, index);

    // Writing 0 to the lock engages it; writing 2457 further down releases it, as the lock state
    // checked after each write shows.
    writeLocking->TransientValue = Variant::Lng(0);
    ASSERT_TRUE(device.Write(lockSlot, lockIndex, WriteCoding(dtm, writeLocking)).Ok());
    EXPECT_TRUE(device.IsWriteLocked());
    const DeviceAnswer refused = device.Write(slot, index, tag);
    EXPECT_EQ(refused.errorCode1, SimulatedDevice::kStateConflict);
    // The refused write leaves the factory tag bytes in place.
    EXPECT_EQ(device.Bytes(slot, index), factoryTag);
    Decode(dtm, tagDesc, refused, true);
    EXPECT_EQ(tagDesc->StatusFlags() & 0x00F00000, 0x600000);
    EXPECT_TRUE(device.Read(slot, index).Ok());  // reads stay open

    writeLocking->TransientValue = Variant::Lng(2457);
    ASSERT_TRUE(device.Write(lockSlot, lockIndex, WriteCoding(dtm, writeLocking)).Ok());
    EXPECT_FALSE(device.IsWriteLocked());
    // After unlocking, the same coded bytes that were refused are now taken and stored.
    EXPECT_TRUE(device.Write(slot, index, tag).Ok());
    EXPECT_EQ(device.Bytes(slot, index), tag);
}

TEST_F(SimulatedDeviceTest, ScheduledFaultsTakeTheNextTransactionsInOrder) {
    const auto slot = static_cast<uint8_t>(tagDesc->Slot), index = static_cast<uint8_t>(tagDesc->index);
    const Bytes factoryTag = device.Bytes(slot, index);
    // Two busy answers count as two faults, so with one failure and one drop the queue holds 4.
    device.ScheduleBusy(2);
    device.ScheduleFailure(0xA1);
    device.ScheduleDrop();
    EXPECT_EQ(device.ScheduledFaults(), 4u);

    const Bytes other(factoryTag.size(), 'X');
    // Faults apply to the next transactions in queue order whatever their kind; the second busy
    // answer lands on a read.
    const DeviceAnswer busy1 = device.Write(slot, index, other);
    const DeviceAnswer busy2 = device.Read(slot, index);
    const DeviceAnswer failed = device.Write(slot, index, other);
    const DeviceAnswer dropped = device.Write(slot, index, other);
    EXPECT_EQ(busy1.errorCode1, SimulatedDevice::kResourceBusy);
    EXPECT_EQ(busy2.errorCode1, SimulatedDevice::kResourceBusy);
    EXPECT_EQ(failed.errorCode1, 0xA1);
    EXPECT_EQ(dropped.kind, DeviceAnswer::Kind::Dropped);
    EXPECT_TRUE(dropped.data.empty());
    EXPECT_EQ(device.Bytes(slot, index), factoryTag);  // no faulted write reached the memory
    EXPECT_EQ(device.ScheduledFaults(), 0u);
    // With the queue empty, the next read is answered normally again.
    EXPECT_EQ(device.Read(slot, index).data, factoryTag);

    Decode(dtm, tagDesc, busy2, false);
    EXPECT_EQ(tagDesc->StatusFlags() & 0x00F00000, 0x200000);
    Decode(dtm, tagDesc, failed, true);
    EXPECT_EQ(tagDesc->StatusFlags() & 0x00F00000, 0x900000);
}

TEST_F(SimulatedDeviceTest, BusTimeIsTheBaseTimePlusTheDataBytes) {
    // Bus time is 17000 µs plus 256 µs per data byte; four bytes give 17000 + 1024 = 18024.
    EXPECT_EQ(SimulatedDevice::BusTimeUs(0), 17000);
    EXPECT_EQ(SimulatedDevice::BusTimeUs(4), 17000 + 4 * 256);
    const auto slot = static_cast<uint8_t>(tagDesc->Slot), index = static_cast<uint8_t>(tagDesc->index);
    const size_t tagBytes = device.Bytes(slot, index).size();
    // The 32-byte tag makes the expected read time 17000 + 32 × 256 = 25192 µs.
    ASSERT_EQ(tagBytes, 32u);

    const int64_t countBefore = device.TransactionCount(), totalBefore = device.TotalBusTimeUs();
    const int64_t read = device.Read(slot, index).busTimeUs;
    const int64_t write = device.Write(slot, index, Bytes(tagBytes, ' ')).busTimeUs;
    // Slot 250, index 250 is expected to be refused here; a refusal carries no data bytes, so it
    // costs only the 17000 µs base.
    const int64_t refused = device.Read(250, 250).busTimeUs;
    device.ScheduleDrop();
    const int64_t dropped = device.Write(slot, index, Bytes(tagBytes, ' ')).busTimeUs;
    EXPECT_EQ(read, 17000 + 32 * 256);
    EXPECT_EQ(write, read);
    EXPECT_EQ(refused, 17000);
    // A dropped write is still counted and timed like the write that reached the device, so all
    // four transactions add to the totals.
    EXPECT_EQ(dropped, write);  // the request still went over the bus
    EXPECT_EQ(device.TransactionCount() - countBefore, 4);
    EXPECT_EQ(device.TotalBusTimeUs() - totalBefore, read + write + refused + dropped);
}

// A device that drops off the bus misses every transaction from the n-th on,
// without restarting: until it is back, or for a span of virtual time. The
// faults scheduled for it wait for the transactions it answers again.
TEST_F(SimulatedDeviceTest, ADeviceOffTheBusMissesEveryTransactionFromTheNthOn) {
    auto& loop = platform::app::EventLoop::Instance();
    // The event loop is a process-wide singleton; resetting its virtual clock here and at the end
    // keeps time from leaking between tests.
    loop.Reset();
    const auto slot = static_cast<uint8_t>(tagDesc->Slot), index = static_cast<uint8_t>(tagDesc->index);
    const Bytes factoryTag = device.Bytes(slot, index);
    const auto kinds = [&](int reads) {
        std::vector<DeviceAnswer::Kind> seen;
        for (int i = 0; i < reads; ++i) seen.push_back(device.Read(slot, index).kind);
        return seen;
    };
    using Kind = DeviceAnswer::Kind;

    // Counting from the next transaction, the third is the first one missed: the two reads answer
    // and the write after them is dropped.
    device.DropOffBus(3);
    EXPECT_EQ(kinds(2), (std::vector<Kind>{Kind::Data, Kind::Data}));
    EXPECT_FALSE(device.OffBus());
    EXPECT_EQ(device.Write(slot, index, Bytes(factoryTag.size(), 'X')).kind, Kind::Dropped);
    EXPECT_TRUE(device.OffBus());
    EXPECT_FALSE(device.Restarting());
    // A fault queued while off the bus waits; the two dropped reads below leave the count at 1.
    device.ScheduleBusy();
    // Advancing virtual time does not bring the device back when no span was given.
    loop.Advance(60000);
    EXPECT_EQ(kinds(2), (std::vector<Kind>{Kind::Dropped, Kind::Dropped}));
    EXPECT_EQ(device.ScheduledFaults(), 1u);
    EXPECT_EQ(device.Bytes(slot, index), factoryTag);  // the missed write never reached the memory

    device.BackOnBus();
    EXPECT_FALSE(device.OffBus());
    // The busy fault queued while the device was off the bus takes the first transaction after its
    // return.
    EXPECT_EQ(device.Read(slot, index).errorCode1, SimulatedDevice::kResourceBusy);
    EXPECT_EQ(device.Read(slot, index).data, factoryTag);

    // For a span: from the transaction it dropped off at.
    device.DropOffBus(1, 5000);
    // The span runs from the transaction that dropped, here at 1000, so the device is back only at
    // 1000 + 5000 = 6000; the read at 5999 still drops.
    loop.Advance(1000);
    EXPECT_EQ(kinds(1), std::vector<Kind>{Kind::Dropped});
    loop.Advance(4999);
    EXPECT_EQ(kinds(1), std::vector<Kind>{Kind::Dropped});
    loop.Advance(1);
    EXPECT_EQ(kinds(2), (std::vector<Kind>{Kind::Data, Kind::Data}));
    // A drop still to come is called off by its return.
    device.DropOffBus(1);
    // Calling `BackOnBus` before the pending drop has been reached cancels it, so the next read
    // answers with data.
    device.BackOnBus();
    EXPECT_EQ(kinds(1), std::vector<Kind>{Kind::Data});
    loop.Reset();
}

// A float's "no value" is set as the bytes the device answers for it, in
// the element's place of its record; the model reads it as no value. Any
// other hex text is no value of a float.
TEST_F(SimulatedDeviceTest, SetValueTakesAFloatsNoValueAsTheDevicesBytes) {
    struct Case {
        const char* path;
        const char* value;
        Bytes bytes;         // the element's four bytes afterwards
        const char* parameter;  // the element read at its address
    };
    const Case cases[] = {
        {"FUNC/1/AI/HI_LIM", "7FFFFFFF", {0x7F, 0xFF, 0xFF, 0xFF}, "FUNC/1/AI/HI_LIM"},
        {"FUNC/1/AI/HI_LIM", "ff ff ff ff", {0xFF, 0xFF, 0xFF, 0xFF}, "FUNC/1/AI/HI_LIM"},
        {"FUNC/1/AI/OUT_SCALE/Lo_Val", "7F FF FF FF", {0x7F, 0xFF, 0xFF, 0xFF}, "FUNC/1/AI/OUT_SCALE/"},
    };
    for (const Case& c : cases) {
        SimulatedDevice fresh = *device218;
        const auto el = ElementAt(dtm, c.path);
        const auto slot = static_cast<uint8_t>(el->Slot), index = static_cast<uint8_t>(el->index);
        // A negative `DataPosition` is clamped to 0, the start of the parameter; a record field
        // sits at its own offset.
        const auto at = static_cast<size_t>(std::max<int16_t>(el->DataPosition, 0));
        Bytes expected = fresh.Bytes(slot, index);
        // Builds the expected memory by overlaying the four given bytes on the factory parameter
        // at the element's position, leaving the other bytes unchanged.
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
        std::string refusal;
        ASSERT_TRUE(fresh.SetValue(c.path, c.value, &refusal)) << c.path << " " << c.value << ": " << refusal;
        EXPECT_EQ(fresh.Bytes(slot, index), expected) << c.path << " " << c.value;
        // Decodes the parameter that actually holds the address; for `Lo_Val` that is the whole
        // `OUT_SCALE` record, so its field is decoded in place.
        Decode(dtm, ElementAt(dtm, c.parameter), fresh.Read(slot, index), false);
        EXPECT_TRUE(el->DeviceValue.Value().IsEmpty()) << c.path << ": " << platform::com::CStr(el->DeviceValue);
    }
    // Refused: 7FFFFFFE is hex but not taken as a float's no value, ten hex digits do not fit four
    // bytes, and `WRITE_LOCKING` is not a float.
    for (const auto& [path, value] : {std::pair{"FUNC/1/AI/HI_LIM", "7FFFFFFE"}, {"FUNC/1/AI/HI_LIM", "7FFFFFFFFF"},
                                      {"PHYS/WRITE_LOCKING", "FFFFFFFF"}}) {
        std::string refusal;
        EXPECT_FALSE(device.SetValue(path, value, &refusal)) << path << " " << value;
        EXPECT_EQ(refusal, "the value is not of the element's kind") << path << " " << value;
    }
}

// What the device holds for an element: its bytes as a read answers them and
// the value decoded in the unit the device holds, read from the device too;
// a record with each of its fields.
TEST_F(SimulatedDeviceTest, AHeldValueIsDecodedInTheDevicesUnit) {
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/OUT_SCALE/Unit", "1324"));  // kg/h; the DTM plans kg/s
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/HI_LIM", "0.5"));
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/LO_LIM", "FFFFFFFF"));
    ASSERT_TRUE(device.SetValue("PHYS/TAG_DESC", "FT-204"));
    // Renders a held value as "element bytes = value unit"; a record line carries no value, and an
    // empty unit adds no suffix.
    const auto line = [](const dtm::frame::HeldValue& v) {
        std::string text = v.element + " " + std::to_string(v.bytes.size()) + " bytes";
        if (!v.record) text += " = " + v.value.value_or("no value");
        return v.unit.empty() ? text : text + " " + v.unit;
    };
    const struct {
        const char* path;
        std::vector<std::string> lines;
    } cases[] = {
        {"FUNC/1/AI/HI_LIM", {"FUNC/1/AI/HI_LIM 4 bytes = 0.5 kg/h"}},
        {"func/1/ai/lo_lim", {"FUNC/1/AI/LO_LIM 4 bytes = no value"}},
        {"PHYS/TAG_DESC", {"PHYS/TAG_DESC 32 bytes = \"FT-204\""}},
        {"FUNC/1/AI/OUT_SCALE/",
         {"FUNC/1/AI/OUT_SCALE/ 11 bytes", "FUNC/1/AI/OUT_SCALE/Unit 2 bytes = 1324",
          "FUNC/1/AI/OUT_SCALE/Up_Val 4 bytes = 0.1666667 kg/h", "FUNC/1/AI/OUT_SCALE/Lo_Val 4 bytes = 0 kg/h",
          "FUNC/1/AI/OUT_SCALE/DecPoint 1 bytes = 2"}},
    };
    for (const auto& c : cases) {
        std::string refusal;
        const auto held = dtm::frame::ReadHeldValue(device, c.path, &refusal);
        ASSERT_TRUE(held) << c.path << ": " << refusal;
        std::vector<std::string> lines;
        for (const auto& value : *held) lines.push_back(line(value));
        EXPECT_EQ(lines, c.lines) << c.path;
    }
    // 0.5 as an IEEE-754 single, most significant byte first, is 3F 00 00 00.
    EXPECT_EQ((*dtm::frame::ReadHeldValue(device, "FUNC/1/AI/HI_LIM")).front().bytes, (Bytes{0x3F, 0x00, 0x00, 0x00}));
    std::string refusal;
    // Without the optional refusal argument, as above, the lookup still works; with it, an unknown
    // element gets a reason.
    EXPECT_FALSE(dtm::frame::ReadHeldValue(device, "FUNC/1/AI/NOSUCH", &refusal));
    EXPECT_EQ(refusal, "no device parameter has this element");
    // Holds only if `SetValue` and `ReadHeldValue` count no transactions, because this copy
    // started with the factory device's count.
    EXPECT_EQ(device.TransactionCount(), device218->TransactionCount());  // nothing went over the bus
}

}  // namespace
