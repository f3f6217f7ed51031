// The simulated device's commands: the zero point adjustment, the resets of
// the Physical Block and the converter, the write lock and the service code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/ModelInstance.h"
#include "frame/SimulatedDevice.h"
#include "model/elements/clsDataElement.h"
#include "platform/app/EventLoop.h"
#include "platform/rt/Parameters.h"

namespace {

using dtm::frame::DeviceAnswer;
using dtm::frame::SimulatedDevice;
using Bytes = std::vector<uint8_t>;
using Mode = SimulatedDevice::ZeroPointMode;

// An answered write without error returns 0, so each test compares successful writes against this.
constexpr uint8_t kOk = 0;

// The suite builds one device and one model instance for all its tests. Each test then copies that
// device into its own member, so writes, locks and running adjustments from one test never reach
// another.
class DeviceCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        factory = std::make_unique<SimulatedDevice>(SimulatedDevice::Model::RXD218);
        instance = std::make_unique<dtm::frame::ModelInstance>(dtm::frame::NewModelInstance("RXD 218"));
    }
    static void TearDownTestSuite() {
        factory.reset();
        instance.reset();
    }
    // The event loop is reset before and after each test so that a timer left by one test, such as
    // a warm start's pending restart, does not fire in the next.
    void SetUp() override { platform::app::EventLoop::Instance().Reset(); }
    void TearDown() override { platform::app::EventLoop::Instance().Reset(); }

    struct Address {
        uint8_t slot, index;
    };
    // Looks the path up in the suite's model instance and narrows its slot and index to bytes for
    // the device's addressing. Each path given must name a data element, since the cast result is
    // used without a check.
    static Address At(const std::string& path) {
        const auto el = std::dynamic_pointer_cast<dtm::clsDataElement>(instance->Parameters().Item(path));
        return {static_cast<uint8_t>(el->Slot), static_cast<uint8_t>(el->index)};
    }
    // 0 for an answered write, else its DP-V1 error code (0xFF: no answer).
    uint8_t Write(const std::string& path, Bytes data) {
        const auto a = At(path);
        const DeviceAnswer answer = device.Write(a.slot, a.index, std::move(data));
        // A dropped request has no error code, so it maps to 0xFF. This lets the warm start test
        // expect 0xFF while the device restarts.
        return answer.kind == DeviceAnswer::Kind::Dropped ? 0xFF : answer.errorCode1;
    }
    // Goes through the device's read request. The zero point tests show that such a read counts
    // toward a running adjustment's reads.
    Bytes Read(const std::string& path) {
        const auto a = At(path);
        return device.Read(a.slot, a.index).data;
    }
    // Takes the bytes the device holds directly, without sending a read request.
    Bytes Stored(const std::string& path) const {
        const auto a = At(path);
        return device.Bytes(a.slot, a.index);
    }
    bool ZeroBitSet() const {
        // Forms a 16-bit word from octet 2 as the high byte and the last octet as the low byte,
        // then tests the converter zero point bit in it. For example, octet 2 = 0x01 and last =
        // 0x00 give 0x0100. The status must hold at least three octets.
        return (Stored(kStatus).back() | (Stored(kStatus)[2] << 8)) & SimulatedDevice::kConverterZeroPointBit;
    }

    static constexpr const char* kZero = "TRANS/1/FlowCori/ZERO_POINT_ADJUST";
    static constexpr const char* kStatus = "TRANS/1/FlowCori/MANU/_converter_status";
    static constexpr const char* kReset = "PHYS/FACTORY_RESET";
    static constexpr const char* kLock = "PHYS/WRITE_LOCKING";
    static constexpr const char* kTag = "PHYS/TAG_DESC";
    static constexpr const char* kCode = "PHYS/MANU/SERVICE_PASSWORD";
    static constexpr const char* kRights = "PHYS/MANU/ACCESS_RIGHTS";
    static constexpr const char* kResets = "TRANS/1/FlowCori/MANU/_resets";

    // This is copied from the suite's device before each test body runs; SetUpTestSuite has
    // already created that device.
    SimulatedDevice device = *factory;
    static std::unique_ptr<SimulatedDevice> factory;
    static std::unique_ptr<dtm::frame::ModelInstance> instance;
};

std::unique_ptr<SimulatedDevice> DeviceCommands::factory;
std::unique_ptr<dtm::frame::ModelInstance> DeviceCommands::instance;

TEST_F(DeviceCommands, ZeroPointReadsOneForItsReadsThenZeroAndShowsInTheConverterStatus) {
    // With Runs and 2, the adjustment lasts for two reads. Both return 1, and the converter bit is
    // cleared after the second. Later reads return 0.
    device.SetZeroPoint(Mode::Runs, 2);
    EXPECT_EQ(Read(kZero), Bytes{0});
    ASSERT_EQ(Write(kZero, {1}), kOk);
    EXPECT_TRUE(device.ZeroPointRunning());
    EXPECT_TRUE(ZeroBitSet());
    EXPECT_EQ(Read(kZero), Bytes{1});
    EXPECT_EQ(Read(kZero), Bytes{1});
    EXPECT_FALSE(ZeroBitSet());
    EXPECT_EQ(Read(kZero), Bytes{0});
    EXPECT_EQ(Read(kZero), Bytes{0});
    // 0 cancels a running adjustment.
    ASSERT_EQ(Write(kZero, {1}), kOk);
    ASSERT_EQ(Write(kZero, {0}), kOk);
    EXPECT_EQ(Read(kZero), Bytes{0});
}

// The frame's look at what the device holds (device get) is no read: the
// adjustment shows as running and still runs for its reads.
TEST_F(DeviceCommands, ALookAtTheZeroPointIsNoReadOfIt) {
    device.SetZeroPoint(Mode::Runs, 2);
    ASSERT_EQ(Write(kZero, {1}), kOk);
    const auto a = At(kZero);
    // BytesAsRead shows 1 on all three calls without using up either of the two counted reads.
    // Only the two real reads below end the adjustment.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(device.BytesAsRead(a.slot, a.index), Bytes{1});
    EXPECT_TRUE(ZeroBitSet());
    EXPECT_EQ(Read(kZero), Bytes{1});
    EXPECT_EQ(Read(kZero), Bytes{1});
    EXPECT_EQ(device.BytesAsRead(a.slot, a.index), Bytes{0});
    EXPECT_FALSE(ZeroBitSet());
}

// Only the value 1 under Runs starts an adjustment. NeverStarts answers the write but never runs,
// the other modes give their error code, and the value 2 gives an invalid range even under Runs.
TEST_F(DeviceCommands, ZeroPointStartAsTheDeviceIsSet) {
    struct Case {
        Mode mode;
        Bytes value;
        uint8_t answer;
        bool runs;
    } cases[] = {
        {Mode::Runs, {1}, kOk, true},
        {Mode::NeverStarts, {1}, kOk, false},
        {Mode::Refuses, {1}, SimulatedDevice::kStateConflict, false},
        {Mode::Busy, {1}, SimulatedDevice::kResourceBusy, false},
        {Mode::Runs, {2}, SimulatedDevice::kInvalidRange, false},
    };
    for (const auto& c : cases) {
        // Each case starts from an unchanged copy, so a mode or running adjustment from the
        // previous case does not affect it.
        SimulatedDevice fresh = *factory;
        device = fresh;
        device.SetZeroPoint(c.mode);
        EXPECT_EQ(Write(kZero, c.value), c.answer) << static_cast<int>(c.mode);
        EXPECT_EQ(device.ZeroPointRunning(), c.runs) << static_cast<int>(c.mode);
        EXPECT_EQ(Read(kZero), Bytes{static_cast<uint8_t>(c.runs)}) << static_cast<int>(c.mode);
    }
}

TEST_F(DeviceCommands, FactoryResetPutsTheWritableParametersBack) {
    const Bytes factoryTag = Stored(kTag);
    // The tag is written as 32 'Z' bytes so that it surely differs from the factory tag before the
    // reset.
    ASSERT_EQ(Write(kTag, Bytes(32, 'Z')), kOk);
    ASSERT_EQ(Write(kReset, {0x00, 0x01}), kOk);
    EXPECT_EQ(Stored(kTag), factoryTag);
    EXPECT_EQ(device.BusAddress(), SimulatedDevice::kInitialBusAddress);
    EXPECT_EQ(Read("PHYS/DEVICE_MAN_ID"), (Bytes{0x00, 173}));  // the identity stays
}

TEST_F(DeviceCommands, WarmStartAnswersItsWriteThenNothingWhileItRestarts) {
    ASSERT_EQ(Write(kReset, {0x09, 0xCA}), kOk);
    EXPECT_TRUE(device.Restarting());
    EXPECT_EQ(Write(kTag, Bytes(32, 'Z')), 0xFF);
    // One millisecond short of kRestartMs the device still drops requests; the next millisecond
    // ends the restart and reads answer again.
    platform::app::EventLoop::Instance().Advance(SimulatedDevice::kRestartMs - 1);
    EXPECT_EQ(device.Read(0, 26).kind, DeviceAnswer::Kind::Dropped);
    platform::app::EventLoop::Instance().Advance(1);
    EXPECT_FALSE(device.Restarting());
    EXPECT_EQ(device.Read(0, 26).kind, DeviceAnswer::Kind::Data);
}

// A factory reset and a warm start show in DIAGNOSIS as a cold or warm start
// (octet 2: 0x10 restart, 0x08 new start-up), keeping what it held, and end
// a running zero point adjustment with its converter bit; an acknowledgement
// clears the restart bits again.
TEST_F(DeviceCommands, RestartsSetTheirDiagnosisBitAndEndTheZeroPointAdjustment) {
    struct Case {
        const char* name;
        Bytes command;
        Bytes diagnosis;  // DIAGNOSIS afterwards, from 20 00 00 00
    } cases[] = {
        {"AddressReset", {0x0A, 0x98}, {0x20, 0x00, 0x00, 0x00}},
        {"WarmStart", {0x09, 0xCA}, {0x20, 0x08, 0x00, 0x00}},
        {"FactoryReset", {0x00, 0x01}, {0x20, 0x10, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The adjustment is set to run for 5 reads, and no reads are made, so only the reset
        // command can end it.
        device = *factory;
        ASSERT_TRUE(device.SetValue("PHYS/DIAGNOSIS", "20 00 00 00"));
        device.SetZeroPoint(Mode::Runs, 5);
        ASSERT_EQ(Write(kZero, {1}), kOk);
        ASSERT_EQ(Write(kReset, c.command), kOk);
        platform::app::EventLoop::Instance().Advance(SimulatedDevice::kRestartMs);
        EXPECT_EQ(Stored("PHYS/DIAGNOSIS"), c.diagnosis);
        // Octet index 1 stays 0 only for the address reset. In that case the adjustment and its
        // converter bit must survive the command.
        const bool restarted = c.diagnosis[1] != 0;
        EXPECT_EQ(device.ZeroPointRunning(), !restarted);
        EXPECT_EQ(ZeroBitSet(), !restarted);
    }
    // After the loop, the device is the one from the factory reset case. Writing 2 to the
    // converter resets leaves DIAGNOSIS all zero, so the 0x20 from the preset is cleared too, not
    // only 0x10.
    ASSERT_EQ(Write(kResets, {2}), kOk);  // on the device of the factory reset
    EXPECT_EQ(Stored("PHYS/DIAGNOSIS"), (Bytes{0, 0, 0, 0}));
}

TEST_F(DeviceCommands, AddressResetMovesTheDeviceTo126AfterAnsweringTheWrite) {
    ASSERT_EQ(device.BusAddress(), SimulatedDevice::kInitialBusAddress);
    EXPECT_EQ(Write(kReset, {0x0A, 0x98}), kOk);
    // The write is answered first, and only then does the bus address become 126. A later value of
    // 0x0005 is rejected as out of range, while 0x0000 is accepted and does nothing.
    EXPECT_EQ(device.BusAddress(), 126);
    EXPECT_EQ(Write(kReset, {0x00, 0x05}), SimulatedDevice::kInvalidRange);
    EXPECT_EQ(Write(kReset, {0x00, 0x00}), kOk);  // no command
}

TEST_F(DeviceCommands, WriteLockRefusesOtherWritesUntilUnlocked) {
    struct Step {
        const char* path;
        Bytes data;
        uint8_t answer;
    } steps[] = {
        {kLock, {0x00, 0x01}, SimulatedDevice::kInvalidRange},
        {kLock, {0x00, 0x00}, kOk},
        {kTag, Bytes(32, 'Z'), SimulatedDevice::kStateConflict},
        {kCode, Bytes(9, 'A'), SimulatedDevice::kStateConflict},
        {kReset, {0x0A, 0x98}, SimulatedDevice::kStateConflict},
        {kLock, {0x09, 0x99}, kOk},
        {kTag, Bytes(32, 'Z'), kOk},
    };
    // The steps run in order on one device. 0x0001 is rejected, and 0x0000 locks the device, as
    // the refused tag, service code and reset writes show. 0x0999 unlocks it, after which the tag
    // write succeeds.
    for (const auto& s : steps) EXPECT_EQ(Write(s.path, s.data), s.answer) << s.path;
    EXPECT_FALSE(device.IsWriteLocked());
}

TEST_F(DeviceCommands, ServiceCodeIsJudgedAndKeptOnlyInTheLog) {
    const std::string code = SimulatedDevice::kServiceCode;
    const Bytes blanks(9, ' ');
    const uint8_t factoryRights = Stored(kRights).back();
    struct Case {
        std::string code;
        bool service;
    } cases[] = {{code, true}, {"WRONGCODE", false}, {code, true}, {"service42", false}};
    // A wrong code after a right one sets the access rights back to the factory value. Every write
    // is still answered, and the parameter always reads and stores nine blanks.
    for (const auto& c : cases) {
        ASSERT_EQ(Write(kCode, Bytes(c.code.begin(), c.code.end())), kOk);
        EXPECT_EQ(Read(kCode), blanks) << c.code;
        EXPECT_EQ(Stored(kCode), blanks) << c.code;
        EXPECT_EQ(Stored(kRights).back(), c.service ? (factoryRights | SimulatedDevice::kAccessService) : factoryRights)
            << c.code;
    }
    // The first log entry is the request of the first case, so the log keeps the real code that
    // the parameter never stores.
    EXPECT_EQ(device.Log()[device.Log().first()].request.data, Bytes(code.begin(), code.end()));
}

TEST_F(DeviceCommands, ConverterResets) {
    // Only 0, 1 and 2 are exercised as resets; 3 is out of range.
    EXPECT_EQ(Write(kResets, {3}), SimulatedDevice::kInvalidRange);
    // 0 restarts the converter: a running adjustment ends.
    device.SetZeroPoint(Mode::Runs, 5);
    ASSERT_EQ(Write(kZero, {1}), kOk);
    ASSERT_EQ(Write(kResets, {0}), kOk);
    EXPECT_FALSE(device.ZeroPointRunning());
    EXPECT_FALSE(ZeroBitSet());
    // 1 resets the totalisers.
    for (const char* total : {"FUNC/4/TOT/TOTAL/Value", "FUNC/8/TOT/TOTAL/Value"})
        ASSERT_TRUE(device.SetValue(total, "125.5")) << total;
    ASSERT_EQ(Write(kResets, {1}), kOk);
    for (const char* total : {"FUNC/4/TOT/TOTAL/", "FUNC/8/TOT/TOTAL/"}) {
        // The whole TOTAL record is read, and only its first four bytes are checked; they must be
        // zero after value 1 resets both totalisers.
        const Bytes bytes = Read(total);
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0, 0, 0, 0})) << total;
    }
}

}  // namespace
