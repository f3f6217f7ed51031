// Units of the function blocks around device transfers: what an upload reads
// is taken as the device has it, and no transfer makes the model choose
// units of its own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "OnlineFixture.h"
#include "core/services/ProjectHelpers.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/OnlineService.h"
#include "platform/rt/TransactionDocuments.h"

namespace {

using dtm::testing::OnlineFixture;
using platform::Variant;

constexpr int16_t kGramPerSecond = 1318;
constexpr int16_t kKilogramPerSecond = 1322;
constexpr int16_t kGram = 1089;
constexpr int16_t kKilogram = 1088;

class OnlineUploadUnitsTest : public OnlineFixture {
protected:
    struct Expected {
        const char* path;
        const char* value;  // as the device holds it
        int16_t unit;       // the unit code the element shows it in; 0 for a unit element
    };

    std::map<Address, std::vector<uint8_t>> DeviceMemory() const {
        std::map<Address, std::vector<uint8_t>> memory;
        for (const auto& [slot, index] : device.Addresses()) memory[{slot, index}] = device.Bytes(slot, index);
        return memory;
    }
    // Function blocks 5 to 8, which the ident number selector takes off the bus
    // (the transducer block lies past slot 4 too).
    static bool OnFunctionBlock5To8(const dtm::clsDataElement& el) {
        return el.Slot >= 5 && (el.BlockType == dtm::pbfFunctionAIBlock || el.BlockType == dtm::pbfFunctionTOTBlock);
    }
    // "slot/index" of every parameter whose bytes differ from `before`.
    std::vector<std::string> ChangedSince(const std::map<Address, std::vector<uint8_t>>& before) const {
        std::vector<std::string> changed;
        for (const auto& [address, bytes] : DeviceMemory())
            if (before.at(address) != bytes)
                changed.push_back(std::to_string(address.first) + "/" + std::to_string(address.second));
        return changed;
    }
};

TEST_F(OnlineUploadUnitsTest, AnUploadTakesTheDevicesUnitsAndValuesAndADownloadWritesThemBackUnchanged) {
    // The device's blocks use units other than the model's defaults; block 8
    // sums mass in grams, where the model starts with volume in m³. The
    // transducer block stays in kg/s.
    const Expected deviceValues[] = {
        {"FUNC/1/AI/OUT_SCALE/Unit", "1318", 0},
        {"FUNC/1/AI/OUT_SCALE/Up_Val", "500", kGramPerSecond},
        {"FUNC/1/AI/HI_HI_LIM", "400", kGramPerSecond},
        {"FUNC/1/AI/LO_LIM", "20", kGramPerSecond},
        {"FUNC/4/TOT/UNIT_TOT", "1089", 0},
        {"FUNC/4/TOT/TOTAL/Value", "7", kGram},
        {"FUNC/4/TOT/HI_LIM", "2000", kGram},
        {"FUNC/8/TOT/UNIT_TOT", "1089", 0},
        {"FUNC/8/TOT/CHANNEL", "277", 0},
        {"FUNC/8/TOT/HI_LIM", "3000", kGram},
    };
    for (const Expected& e : deviceValues) ASSERT_TRUE(device.SetValue(e.path, e.value)) << e.path;
    ASSERT_TRUE(device.SetValue("TRANS/1/FlowCori/MASS_FLOW_UNITS", std::to_string(kKilogramPerSecond)));
    ASSERT_TRUE(dtm::IsSameValue(Element("FUNC/4/TOT/UNIT_TOT").TransientValue, Variant::Int(kKilogram)));

    ASSERT_TRUE(session.Upload().ok);

    for (const Expected& e : deviceValues) {
        const auto& el = Element(e.path);
        EXPECT_TRUE(dtm::IsSameValue(el.TransientValue, el.DeviceValue)) << e.path;
        EXPECT_EQ(platform::com::CStr(el.TransientValue), e.value) << e.path;
        if (e.unit == 0) continue;
        EXPECT_EQ(el.nTransientUnit, e.unit) << e.path;
        EXPECT_EQ(el.nDeviceUnit, e.unit) << e.path;
    }
    EXPECT_EQ(platform::com::CLng(Params().Item("~/DataStatus")->TransientValue()), 1);  // online, nothing changed
    // Block 8 remembers grams for its mass channel; its volume unit stays m³.
    const Variant& remembered = Element("FUNC/8/TOT/UNIT_TOT").TransientValues;
    EXPECT_TRUE(dtm::IsSameValue(remembered.At(0), Variant::Int(1034)));
    EXPECT_TRUE(dtm::IsSameValue(remembered.At(1), Variant::Int(kGram)));

    // Nothing was changed, so a download writes back exactly what the device has.
    const auto before = DeviceMemory();
    ASSERT_TRUE(session.Download().ok);
    EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());

    // A channel the user then chooses brings its unit: temperature in K.
    auto channel = Params().Item("FUNC/1/AI/CHANNEL");
    Element("FUNC/1/AI/CHANNEL").TransientValue = Variant::Lng(285);
    Params().NotifyChange(channel, "");
    EXPECT_TRUE(dtm::IsSameValue(Element("FUNC/1/AI/OUT_SCALE/Unit").TransientValue, Variant::Int(1000)));
    EXPECT_EQ(Element("FUNC/1/AI/HI_HI_LIM").nTransientUnit, 1000);
}

// A channel read from the device keeps the block's output unit (the device
// holds its own) and shows the scale and the simulated value in the unit of
// the channel's measured value, as a load of the same data set does.
TEST_F(OnlineUploadUnitsTest, AChannelReadFromTheDeviceGivesTheScaleTheUnitOfItsMeasuredValue) {
    constexpr int16_t kGramPerHour = 1320;
    ASSERT_TRUE(device.SetValue("TRANS/1/FlowCori/MASS_FLOW_UNITS", std::to_string(kGramPerHour)));
    ASSERT_TRUE(device.SetValue("FUNC/2/AI/CHANNEL", "277"));  // was density
    ASSERT_TRUE(device.SetValue("FUNC/2/AI/OUT_SCALE/Unit", "1097"));

    ASSERT_TRUE(session.Upload().ok);

    EXPECT_TRUE(dtm::IsSameValue(Element("FUNC/2/AI/OUT_SCALE/Unit").TransientValue, Variant::Lng(1097)));
    for (const char* path : {"FUNC/2/AI/PV_SCALE/Up_Val", "FUNC/2/AI/PV_SCALE/Lo_Val", "FUNC/2/AI/SIMULATE/Value"})
        EXPECT_EQ(Element(path).nTransientUnit, kGramPerHour) << path;
    EXPECT_EQ(Element("FUNC/2/AI/HI_LIM").nTransientUnit, 1097);
}

// The ident number selector at 0 takes function blocks 5 to 8 off the bus. An
// upload that reads it so reads none of their parameters, whatever the
// instance held when the upload began: their values and units stay as the data
// set had them, consistent with each other. With the selector at 1 the same
// upload reads them.
TEST_F(OnlineUploadUnitsTest, AnUploadReadsNoBlockTheSelectorItReadTakesOffTheBus) {
    const std::pair<const char*, const char*> deviceValues[] = {
        {"FUNC/5/AI/OUT_SCALE/Unit", "1318"}, {"FUNC/5/AI/HI_LIM", "400"}, {"FUNC/5/AI/CHANNEL", "285"},
        {"FUNC/8/TOT/UNIT_TOT", "1089"},      {"FUNC/8/TOT/HI_LIM", "3000"},
    };
    for (const auto& [path, value] : deviceValues) ASSERT_TRUE(device.SetValue(path, value)) << path;
    struct Held {
        Variant value;
        int32_t unit;
    };
    std::map<std::string, Held> before;
    for (const auto& item : Params())
        if (const auto& el = Element(item->Name()); OnFunctionBlock5To8(el))
            before[el.Name] = {el.TransientValue, el.nTransientUnit};
    ASSERT_FALSE(before.empty());

    for (const char* selector : {"0", "1"}) {
        SCOPED_TRACE(std::string("device selector ") + selector);
        ASSERT_TRUE(device.SetValue("PHYS/IDENT_NUMBER_SELECTOR", selector));
        auto selectorElement = Params().Item("PHYS/IDENT_NUMBER_SELECTOR");
        Element("PHYS/IDENT_NUMBER_SELECTOR").TransientValue = Variant::Int(1);
        Params().NotifyChange(selectorElement, "");
        const size_t from = RequestCount();

        ASSERT_TRUE(session.Upload().ok);

        size_t readOffTheBus = 0;
        for (const auto& request : DeviceRequests(from))
            readOffTheBus += request.slot >= 5 && request.slot <= 8 ? 1 : 0;
        if (std::string(selector) == "1") {
            EXPECT_GT(readOffTheBus, 0U);
            EXPECT_EQ(Element("FUNC/5/AI/HI_LIM").nTransientUnit, kGramPerSecond);
            EXPECT_EQ(platform::com::CStr(Element("FUNC/8/TOT/HI_LIM").TransientValue), "3000");
            continue;
        }
        EXPECT_EQ(readOffTheBus, 0U);
        for (const auto& [path, held] : before) {
            const auto& el = Element(path);
            EXPECT_TRUE(dtm::IsSameValue(el.TransientValue, held.value)) << path;
            EXPECT_EQ(el.nTransientUnit, held.unit) << path;
        }
        EXPECT_EQ(Element("FUNC/5/AI/HI_LIM").nTransientUnit,
                  platform::com::CLng(Element("FUNC/5/AI/OUT_SCALE/Unit").TransientValue));
    }
}

// The mirror case: planned at 0, the device runs at 1. The upload reads the
// selector before it chooses the rest, so it reads every block the selector
// it read puts on the bus, each address once, and a download then writes the
// device's own values back.
TEST_F(OnlineUploadUnitsTest, AnUploadReadsEveryBlockTheSelectorItReadPutsOnTheBus) {
    const std::pair<const char*, const char*> deviceValues[] = {
        {"FUNC/5/AI/PV_FTIME", "7.5"},
        {"FUNC/8/TOT/HI_LIM", "1234.5"},
    };
    for (const auto& [path, value] : deviceValues) ASSERT_TRUE(device.SetValue(path, value)) << path;
    ASSERT_TRUE(device.SetValue("PHYS/IDENT_NUMBER_SELECTOR", "1"));
    Element("PHYS/IDENT_NUMBER_SELECTOR").TransientValue = Variant::Int(0);
    Params().NotifyChange(Params().Item("PHYS/IDENT_NUMBER_SELECTOR"), "");
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);  // connected: the identity reads are done
    const size_t from = RequestCount();

    ASSERT_TRUE(session.Upload().ok);

    EXPECT_TRUE(dtm::IsSameValue(Element("PHYS/IDENT_NUMBER_SELECTOR").TransientValue, Variant::Int(1)));
    std::map<Address, int> reads;
    for (const auto& request : DeviceRequests(from)) ++reads[{request.slot, request.index}];
    for (const auto& address : UploadAddresses()) {
        EXPECT_EQ(reads[address], 1) << "slot " << address.first << " index " << address.second;
    }
    for (const auto& [path, value] : deviceValues) {
        const auto& el = Element(path);
        EXPECT_EQ(platform::com::CStr(el.DeviceValue), value) << path;
        EXPECT_EQ(platform::com::CStr(el.TransientValue), value) << path;
    }
    const auto before = DeviceMemory();
    ASSERT_TRUE(session.Download().ok);
    EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
}

// A selector that could not be read leaves unknown which blocks are on the
// bus, whatever the instance planned: the upload reads nothing of function
// blocks 5 to 8, names each of their elements it would have read as not read,
// and fails; they keep their values, units and flags. The other blocks are read.
TEST_F(OnlineUploadUnitsTest, AnUploadWhoseSelectorReadFailsReadsNoBlockTheSelectorDecides) {
    const auto resultsOf = [&](const std::string& invokeId) {
        return Ctx().CommService()->GetTransactionResults(invokeId);
    };
    // What a whole upload that reads every block reports of blocks 5 to 8.
    ASSERT_TRUE(device.SetValue("PHYS/IDENT_NUMBER_SELECTOR", "1"));
    const auto everyBlock = session.Upload();
    ASSERT_TRUE(everyBlock.ok);
    std::multiset<std::string> everyBlockResults;  // a read ahead of its values reorders them
    for (const auto& result : resultsOf(everyBlock.invokeId))
        if (OnFunctionBlock5To8(Element(result.DataElement->Name()))) everyBlockResults.insert(result.DataElement->Name());
    ASSERT_FALSE(everyBlockResults.empty());
    ASSERT_TRUE(device.SetValue("FUNC/5/AI/HI_LIM", "400"));
    ASSERT_TRUE(device.SetValue("FUNC/8/TOT/HI_LIM", "3000"));
    ASSERT_TRUE(device.SetValue("PHYS/TAG_DESC", "read"));

    const auto selector = Params().Item("PHYS/IDENT_NUMBER_SELECTOR");
    const auto selectorSlot = static_cast<uint8_t>(selector->Slot());
    const auto selectorIndex = static_cast<uint8_t>(selector->Index());
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"no answer", [&] { device.ScheduleDrop(); }},
        {"refused", [&] { device.ScheduleAddressFailure(selectorSlot, selectorIndex, false, 0xB5); }},
    };
    for (const auto& [failure, fail] : failures)
        for (const int planned : {0, 1}) {
            SCOPED_TRACE(std::string(failure) + ", planned selector " + std::to_string(planned));
            Element("PHYS/IDENT_NUMBER_SELECTOR").TransientValue = Variant::Int(planned);
            Params().NotifyChange(selector, "");
            struct Held {
                Variant value;
                int32_t unit;
                int32_t flags;
            };
            std::map<std::string, Held> before;
            for (const auto& item : Params())
                if (const auto& el = Element(item->Name()); OnFunctionBlock5To8(el))
                    before[el.Name] = {el.TransientValue, el.nTransientUnit, el.StatusFlags()};
            const size_t from = RequestCount();
            fail();

            const auto outcome = session.Upload();

            ASSERT_TRUE(outcome.finished);
            EXPECT_FALSE(outcome.ok);
            for (const auto& request : DeviceRequests(from))
                EXPECT_FALSE(request.slot >= 5 && request.slot <= 8) << int(request.slot) << "/" << int(request.index);
            std::multiset<std::string> notRead;
            for (const auto& result : resultsOf(outcome.invokeId)) {
                const std::string name = result.DataElement->Name();
                if (!OnFunctionBlock5To8(Element(name))) {
                    EXPECT_EQ(result.Failed, name == "PHYS/IDENT_NUMBER_SELECTOR") << name;
                    continue;
                }
                EXPECT_TRUE(result.Failed) << name;
                EXPECT_FALSE(result.Answered) << name;
                EXPECT_EQ(result.Held, platform::rt::TransactionResult::HeldBack::ChoiceUnknown) << name;
                notRead.insert(name);
            }
            EXPECT_EQ(notRead, everyBlockResults);
            for (const auto& [path, held] : before) {
                const auto& el = Element(path);
                EXPECT_TRUE(dtm::IsSameValue(el.TransientValue, held.value)) << path;
                EXPECT_EQ(el.nTransientUnit, held.unit) << path;
                EXPECT_EQ(el.StatusFlags(), held.flags) << path;
            }
            EXPECT_EQ(platform::com::CStr(Element("PHYS/TAG_DESC").TransientValue).substr(0, 4), "read");
            EXPECT_TRUE(dtm::IsSameValue(Element("PHYS/IDENT_NUMBER_SELECTOR").TransientValue, Variant::Int(planned)));
        }
}

// Unconnected, the upload reads no selector: whatever the instance planned,
// every element of function blocks 5 to 8 hears of the failed connection.
TEST_F(OnlineUploadUnitsTest, AnUploadThatCannotConnectFailsEveryBlockTheSelectorDecides) {
    session.Communication()->connectErrorCode = 1;
    std::map<int, std::multiset<std::string>> failedByPlan;
    for (const int planned : {1, 0}) {
        Element("PHYS/IDENT_NUMBER_SELECTOR").TransientValue = Variant::Int(planned);
        Params().NotifyChange(Params().Item("PHYS/IDENT_NUMBER_SELECTOR"), "");
        const auto outcome = session.Upload();
        ASSERT_TRUE(outcome.finished);
        ASSERT_FALSE(outcome.ok);
        for (const auto& result : Ctx().CommService()->GetTransactionResults(outcome.invokeId)) {
            const auto& el = Element(result.DataElement->Name());
            if (!OnFunctionBlock5To8(el)) continue;
            EXPECT_TRUE(result.Failed) << el.Name;
            EXPECT_EQ(el.StatusFlags() & 0xF0000, platform::rt::kTransportNotConnected) << el.Name;
            failedByPlan[planned].insert(el.Name);
        }
    }
    EXPECT_FALSE(failedByPlan[1].empty());
    EXPECT_EQ(failedByPlan[0], failedByPlan[1]);
}

TEST_F(OnlineUploadUnitsTest, AFailedTransferKeepsTheOutputUnitsTheUserChose) {
    // The user's own output unit of block 1 and totaliser unit of block 4.
    const std::pair<const char*, Variant> choices[] = {{"FUNC/1/AI/OUT_SCALE/Unit", Variant::Lng(kGramPerSecond)},
                                                       {"FUNC/4/TOT/UNIT_TOT", Variant::Lng(kGram)}};
    for (const auto& [path, unit] : choices) {
        auto el = Params().Item(path);
        Element(path).TransientValue = unit;
        Params().NotifyChange(el, "");
    }
    ASSERT_EQ(Element("FUNC/1/AI/HI_HI_LIM").nTransientUnit, kGramPerSecond);

    // Every element of the transfer hears of the failed connection.
    session.Communication()->connectErrorCode = 1;
    ASSERT_FALSE(session.Upload().ok);
    ASSERT_NE(Element("FUNC/1/AI/CHANNEL").StatusFlags() & 0xF0000, 0);

    for (const auto& [path, unit] : choices) EXPECT_TRUE(dtm::IsSameValue(Element(path).TransientValue, unit)) << path;
    EXPECT_EQ(Element("FUNC/1/AI/HI_HI_LIM").nTransientUnit, kGramPerSecond);
    EXPECT_EQ(Element("FUNC/4/TOT/HI_LIM").nTransientUnit, kGram);
}

}  // namespace
