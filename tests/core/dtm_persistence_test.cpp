// A DTM instance stored through the property bag and loaded into a fresh
// instance, damaged data-set files, and the device-type check of a connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "DtmFixture.h"
#include "core/services/ConvStr.h"
#include "core/services/ProjectHelpers.h"
#include "core/channels/clsChannel.h"
#include "core/dtm/DTMMain.h"
#include "frame/DeviceChannel.h"
#include "frame/SimulatedDevice.h"
#include "platform/TempFolder.h"
#include "platform/app/ErrorSink.h"
#include "platform/rt/CommObj.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/DtmRuntimeGlobal.h"
#include "platform/rt/ProfibusChannelParameter.h"

namespace {

using dtm::testing::DtmFixture;
using platform::Variant;

// Tests that a DTM instance saved to a property bag or a data-set file loads into a fresh instance
// with the same elements, units, flags, channel parameters and device type. They also cover
// damaged, cut or incomplete files, and the check of the connected device's identity on connect.
// Most tests start an instance through the fixture, save it, rewrite the saved text or bag by
// hand, and load it into a second session made by LoadInto or StartStored, comparing element by
// element in collection order. The connect tests drive the communication service through the event
// loop against a simulated device, and read what it reports and which message boxes were recorded.
// kStoredFlags masks the status-flag bits compared after a round trip; for example, 0x08000008 set
// on ~/NewAddress lies wholly inside it.
constexpr int32_t kStoredFlags = 0x0F000008;

class DtmPersistence : public DtmFixture {
protected:
    // Loads a bag into a second instance and answers that session.
    std::unique_ptr<dtm::frame::FrameSession> LoadInto(platform::com::PropertyBag& bag) {
        // The second instance gets its own tag and is created from the same registry, so both hold
        // the same element collection in the same order.
        auto other = std::make_unique<dtm::frame::FrameSession>("TAG2");
        EXPECT_TRUE(other->Create(registry));
        EXPECT_TRUE(other->Load(bag));
        return other;
    }
    static dtm::clsDataElement& ElementOf(const dtm::frame::FrameSession& s, const std::string& path) {
        return dynamic_cast<dtm::clsDataElement&>(*s.Context()->Parameters()->Item(path));
    }
    std::string Text(const std::string& path) const { return platform::com::CStr(Element(path).TransientValue); }
};

TEST_F(DtmPersistence, EveryElementComesBackExactly) {
    StartNew();
    // The tag mixes non-ASCII letters and symbols to check that text survives saving to text and
    // reading back.
    Element("PHYS/TAG_DESC").TransientValue = Variant(std::string("Zähler µ ß – 東京"));
    // Notifying the change lets elements that depend on the tag update before the save.
    Params().NotifyChange(Params().Item("PHYS/TAG_DESC"), "");  // the tag follows
    Element("DEVICE_DIR/Composite_Diectory_Entries_continue").TransientValue =
        dtm::HexToBytes("00FF7F8001FE000000000000000000A5");
    Element("~/Address").TransientValue = Variant::Int(0);  // the lowest of its range 0..126
    Element("~/Address").nTransientUnit = 1342;
    // Sets bits inside kStoredFlags, so the flag comparison after loading has something to catch.
    Element("~/NewAddress").StatusFlags(Element("~/NewAddress").StatusFlags() | 0x08000008);
    // Slot 2's module takes more bytes than the default's: the slave set grows past its first length.
    Element("SlaveBusParamSet_FB2").TransientValue = Variant::Int(12);
    Params().NotifyChange(Params().Item("SlaveBusParamSet_FB2"), "");
    // Slot 2's module makes the configuration part longer than its declared length, so loading has
    // to accept values longer than ValueTypeLength.
    ASSERT_GT(Element("~/BusMasterConfigurationPart").TransientValue.Count(),
              Element("~/BusMasterConfigurationPart").ValueTypeLength);

    platform::com::PropertyBag bag;
    ASSERT_TRUE(session.Save(bag));
    // Saving sets the data status to 0; it is compared separately and skipped in the loop below.
    EXPECT_TRUE(platform::com::Equals(Element("~/DataStatus").TransientValue, Variant::Int(0)));
    // The bag goes through its text form and back, so the test covers the stored format, not just
    // the bag in memory.
    auto text = platform::com::PropertyBag::FromText(bag.ToText());
    auto other = LoadInto(text);

    // No saved entry may be left unused by the loading instance.
    EXPECT_EQ(other->Context()->EntriesNotTaken(), std::vector<std::string>{});
    const auto& mine = Params();
    const auto& theirs = *other->Context()->Parameters();
    ASSERT_EQ(mine.Count(), theirs.Count());
    // Collections are 1-based; elements are matched by position, and the name check makes sure
    // both orders agree.
    for (int32_t i = 1; i <= mine.Count(); ++i) {
        const auto& a = dynamic_cast<dtm::clsDataElement&>(*mine.Item(i));
        const auto& b = dynamic_cast<dtm::clsDataElement&>(*theirs.Item(i));
        ASSERT_EQ(a.Name, b.Name);
        if (a.Name == "~/DataStatus") continue;
        EXPECT_TRUE(dtm::IsSameValue(a.TransientValue, b.TransientValue)) << a.Name;
        // Value and Variant type must both match, so a number cannot come back as text or as
        // another integer width.
        EXPECT_EQ(a.TransientValue.Type(), b.TransientValue.Type()) << a.Name;
        EXPECT_EQ(a.nTransientUnit, b.nTransientUnit) << a.Name;
        EXPECT_EQ(a.StatusFlags() & kStoredFlags, b.StatusFlags() & kStoredFlags) << a.Name;
    }
    EXPECT_EQ(platform::com::CStr(ElementOf(*other, "PHYS/TAG_DESC").TransientValue), "Zähler µ ß – 東京");
    EXPECT_TRUE(platform::com::Equals(ElementOf(*other, "~/DataStatus").TransientValue, Variant::Int(0)));
    EXPECT_EQ(other->Context()->DeviceType()->DeviceIdText(), "RXD 218");
    EXPECT_EQ(other->Context()->Parameters()->QueryDataSetState(), 0);
}

// A running method and an open monitor's invoke id are saved, yet a loaded instance starts with
// neither.
TEST_F(DtmPersistence, ARunningMethodAndAnOpenMonitorDoNotSurviveTheDataSet) {
    StartNew();
    Element("IsMethodRunning").TransientValue = Variant::Bool(true);
    Element("InvokeId_ctl_TR_Monitor").TransientValue = Variant(std::string("MONITOR-ID"));
    platform::com::PropertyBag bag;
    ASSERT_TRUE(session.Save(bag));
    auto other = LoadInto(bag);
    EXPECT_TRUE(platform::com::Equals(ElementOf(*other, "IsMethodRunning").TransientValue, Variant::Bool(false)));
    EXPECT_EQ(platform::com::CStr(ElementOf(*other, "InvokeId_ctl_TR_Monitor").TransientValue), "");
}

// A bag with no device type name takes it from the icon file's base name, with or without a
// folder: "RXD218.ico" gives "RXD 218". A lower-case icon name gives no name, and a stored name
// always wins over the icon.
TEST_F(DtmPersistence, AStoredInstanceWithoutNameTakesItFromItsIcon) {
    struct Case {
        Variant name;
        std::string icon;
        std::string expected;
    };
    const Case cases[] = {{Variant(), "C:\\icons\\RXD218.ico", "RXD 218"},
                          {Variant(), "RXD214.ico", "RXD 214"},
                          {Variant(), "rxd214.ico", ""},
                          {Variant(std::string("Mine")), "RXD214.ico", "Mine"}};
    for (const auto& c : cases) {
        platform::com::PropertyBag bag;
        bag.WriteProperty("DeviceType.DeviceTypeName", c.name);
        bag.WriteProperty("DeviceType.IconFile", Variant(c.icon));
        auto other = LoadInto(bag);
        EXPECT_EQ(other->Context()->DeviceType()->DeviceIdText(), c.expected) << c.icon;
    }
}

TEST_F(DtmPersistence, ADamagedDataSetFileLoadsWhatItCan) {
    StartNew();
    Element("PHYS/TAG_DESC").TransientValue = Variant(std::string("KEPT"));
    TempFolder folder;
    // The saved file has one entry per line: path, type, then value, separated by tabs.
    const std::string file = (folder.Dir() / "set.dataset").string();
    ASSERT_TRUE(session.SaveToFile(file));

    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A wrong type for the address, an unknown entry and a truncated last line.
    const auto address = text.find("~/Address\t");
    ASSERT_NE(address, std::string::npos);
    const auto lineEnd = text.find('\n', address);
    // Rewrites the whole ~/Address line to type 2 with text that is no number, keeping its line
    // end.
    text.replace(address, lineEnd - address, "~/Address\t2\tnot a number");
    text += "NO/SUCH/ELEMENT\t8\tvalue\n";
    // Left without a newline and with an open quote, so the file ends in the middle of an entry.
    text += "PHYS/SOFTWARE_REVISION\t8\t\"unterminated";
    const std::string damaged = (folder.Dir() / "damaged.dataset").string();
    std::ofstream(damaged, std::ios::binary) << text;

    dtm::frame::FrameSession other("TAG2");
    const auto report = other.StartStored(registry, damaged);
    EXPECT_TRUE(report.fileRead);
    EXPECT_TRUE(report.loaded);
    // The address is reported as damaged and falls back to its initial value, while the intact tag
    // is still loaded.
    EXPECT_NE(std::find(report.damagedEntries.begin(), report.damagedEntries.end(), "~/Address"),
              report.damagedEntries.end());
    EXPECT_EQ(platform::com::CStr(ElementOf(other, "PHYS/TAG_DESC").TransientValue), "KEPT");
    EXPECT_TRUE(platform::com::Equals(ElementOf(other, "~/Address").TransientValue,
                                      ElementOf(other, "~/Address").InitialValue));

    // Files cut to nothing, a third or half still load; the cut may fall inside a line.
    for (size_t cut : {size_t{0}, text.size() / 3, text.size() / 2}) {
        std::ofstream(damaged, std::ios::binary | std::ios::trunc) << text.substr(0, cut);
        dtm::frame::FrameSession cutOff("TAG3");
        EXPECT_TRUE(cutOff.StartStored(registry, damaged).loaded) << cut;
    }
    dtm::frame::FrameSession missing("TAG4");
    // A missing file is reported as not read rather than failing.
    EXPECT_FALSE(missing.StartStored(registry, (folder.Dir() / "none").string()).fileRead);
}

// A data set that lacks the entries of elements (one holding only its device
// type, one without three elements) loads them as a new instance of its model
// holds them (value, unit and flags), and the instance counts as modified: it
// is not saved whole.
TEST_F(DtmPersistence, ElementsWithoutAnEntryHoldTheirInitialValuesAndTheSetIsModified) {
    // Runs for both models, since each has its own element set and initial values.
    for (const int model : {dtm::frame::kRxd214, dtm::frame::kRxd218}) {
        dtm::frame::FrameSession fresh("NEW");
        ASSERT_TRUE(fresh.StartNew(registry, dtm::frame::DeviceTypeDocument(dtm::frame::kManufacturerId, model)));
        platform::com::PropertyBag full;
        ASSERT_TRUE(fresh.Save(full));
        platform::com::PropertyBag deviceTypeOnly;
        platform::com::PropertyBag withoutSome = platform::com::PropertyBag::FromText(full.ToText());
        // Copies only the entries whose names begin with "DeviceType.", giving a bag that names
        // the model and holds no element values.
        for (const auto& name : full.Names())
            if (name.rfind("DeviceType.", 0) == 0) deviceTypeOnly.WriteProperty(name, full.ReadProperty(name));
        // withoutSome is a copy made through the full bag's text, so removing entries leaves the
        // full bag as it was.
        for (const char* path : {"~/Address", "PHYS/TARGET_MODE", "PHYS/DEVICE_ID"}) withoutSome.Remove(path);

        for (auto* bag : {&deviceTypeOnly, &withoutSome}) {
            SCOPED_TRACE(std::to_string(model) + (bag == &deviceTypeOnly ? " device type only" : " three entries missing"));
            auto other = LoadInto(*bag);
            // An instance missing stored entries counts as modified and reports a non-zero data
            // set state, unlike a complete load.
            EXPECT_TRUE(other->Context()->Parameters()->Modified());
            EXPECT_NE(other->Context()->Parameters()->QueryDataSetState(), 0);
            const auto& expected = *fresh.Context()->Parameters();
            const auto& loaded = *other->Context()->Parameters();
            ASSERT_EQ(expected.Count(), loaded.Count());
            std::vector<std::string> differing;
            for (int32_t i = 1; i <= expected.Count(); ++i) {
                const auto& a = dynamic_cast<dtm::clsDataElement&>(*expected.Item(i));
                const auto& b = dynamic_cast<dtm::clsDataElement&>(*loaded.Item(i));
                if (a.Name == "~/DataStatus") continue;
                // The elements must match the fresh instance in value, unit, flags, validity and
                // optionality, so missing entries behave as if the instance were new.
                if (!platform::com::Identical(a.TransientValue, b.TransientValue) ||
                    a.nTransientUnit != b.nTransientUnit || a.StatusFlags() != b.StatusFlags() ||
                    a.Validity() != b.Validity() || a.ParamOptional() != b.ParamOptional())
                    differing.push_back(a.Name);
            }
            EXPECT_EQ(differing, std::vector<std::string>{});
            // ~/Address, one of the removed entries, comes back as its own initial value.
            EXPECT_EQ(platform::com::CStr(ElementOf(*other, "~/Address").TransientValue),
                      platform::com::CStr(ElementOf(*other, "~/Address").InitialValue));
        }
    }
}

// An octet string is stored as two hex digits a byte: a text with a lone
// last digit holds no bytes the data set held. Every octet string of both
// models stored so (its digits and one more) is an entry its element cannot
// read: it is named, and the element holds its initial value.
TEST_F(DtmPersistence, AnOctetStringOfHalfAByteMoreIsADamagedEntry) {
    for (const int model : {dtm::frame::kRxd214, dtm::frame::kRxd218}) {
        SCOPED_TRACE(model);
        dtm::frame::FrameSession fresh("NEW");
        ASSERT_TRUE(fresh.StartNew(registry, dtm::frame::DeviceTypeDocument(dtm::frame::kManufacturerId, model)));
        platform::com::PropertyBag bag;
        ASSERT_TRUE(fresh.Save(bag));
        std::vector<std::string> octets;
        for (const auto& item : *fresh.Context()->Parameters()) {
            const auto& el = dynamic_cast<const dtm::clsDataElement&>(*item);
            // Only elements of value type 1 that have a saved entry are rewritten, each with its
            // own hex digits plus the lone digit "8".
            if (el.ValueType != 1 || !bag.Contains(el.Name)) continue;
            bag.WriteProperty(el.Name, Variant(dtm::BytesToHex(el.TransientValue) + "8"));
            octets.push_back(el.Name);
        }
        // More than five such entries show the check covers many octet strings, not one.
        ASSERT_GT(octets.size(), 5u);

        auto text = platform::com::PropertyBag::FromText(bag.ToText());
        auto other = LoadInto(text);
        // The rejected entries are reported in the same order as the collection's elements.
        EXPECT_EQ(other->Context()->EntriesNotTaken(), octets);
        for (const std::string& name : octets) {
            const auto& el = ElementOf(*other, name);
            EXPECT_TRUE(platform::com::Identical(el.TransientValue, el.InitialValue)) << name;
        }
    }
}

// Null, Missing or an object is no value of a data set: the entry is damaged,
// the element starts from its initial value and its documents come out whole.
TEST_F(DtmPersistence, AnEntryHoldingNoDataValueIsDamaged) {
    StartNew();
    TempFolder folder;
    const std::string file = (folder.Dir() / "set.dataset").string();
    ASSERT_TRUE(session.SaveToFile(file));
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const struct {
        std::string path;
        const char* varType;  // Nothing, Null, Missing
    } entries[] = {{"PHYS/TAG_DESC", "9"}, {"PHYS/DESCRIPTOR", "1"}, {"PHYS/WRITE_LOCKING", "10"}};
    for (const auto& entry : entries) {
        // Searching with a leading newline matches the path only at the start of a line, not as
        // the end of a longer path.
        const auto at = text.find("\n" + entry.path + "\t");
        ASSERT_NE(at, std::string::npos) << entry.path;
        const auto lineEnd = text.find('\n', at + 1);
        // Replacing from after the newline keeps it, leaving the line as path, the chosen type and
        // an empty value.
        text.replace(at + 1, lineEnd - at - 1, entry.path + "\t" + entry.varType + "\t");
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    dtm::frame::FrameSession other("TAG2");
    const auto report = other.StartStored(registry, file);
    ASSERT_TRUE(report.loaded);
    for (const auto& entry : entries) {
        EXPECT_NE(std::find(report.damagedEntries.begin(), report.damagedEntries.end(), entry.path),
                  report.damagedEntries.end())
            << entry.path;
        const auto& el = ElementOf(other, entry.path);
        EXPECT_TRUE(platform::com::Identical(el.TransientValue, el.InitialValue)) << entry.path;
    }
    auto dtm = std::dynamic_pointer_cast<dtm::DTMMain>(other.Dtm());
    // The parameter document for the Physical Block must still include the reset tag element.
    const std::string document = dtm->IDtmParameter_GetParameters("PHYS/");
    EXPECT_NE(document.find("name=\"PHYS/TAG_DESC\""), std::string::npos);
    // Damaged entries are reported in the load result, not as errors in the sink.
    EXPECT_EQ(platform::app::ErrorSink::Instance().Errors().size(), 0u);
}

class ChannelPersistence : public DtmPersistence {
protected:
    // Channels are reached through the DTM's channel interface; Item is 1-based, as the loops
    // below use it.
    static platform::P<platform::fdt::IFdtChannelCollection> ChannelsOf(const dtm::frame::FrameSession& s) {
        return dynamic_cast<platform::fdt::IDtmChannel&>(*s.Dtm()).IDtmChannel_GetChannels();
    }
    static std::string ParametersOf(const dtm::frame::FrameSession& s, int32_t channel) {
        return ChannelsOf(s)->Item(channel)->GetChannelParameters("", "");
    }
};

TEST_F(ChannelPersistence, ChannelParametersTheFrameSetComeBack) {
    StartNew();
    platform::rt::ProfibusChannelParameter wanted;
    // Starts from channel 1's current parameters and changes the lock, a text with angle brackets
    // that must be escaped, and a double.
    ASSERT_TRUE(wanted.Load(ParametersOf(session, 1), nullptr));
    wanted.ChannelLocked(true);
    wanted.Property(20, Variant(std::string("the frame's <own> text")));
    wanted.Property(23, Variant::Dbl(1.5));
    ASSERT_TRUE(ChannelsOf(session)->Item(1)->SetChannelParameters("", dtm::kProfibusDPV1ProtocolId,
                                                                  wanted.Render(nullptr)));
    platform::com::PropertyBag bag;
    ASSERT_TRUE(session.Save(bag));
    auto text = platform::com::PropertyBag::FromText(bag.ToText());
    auto other = LoadInto(text);
    // Every channel of the loaded instance must give back the same parameter document as the
    // original's.
    for (int32_t i = 1; i <= ChannelsOf(session)->Count(); ++i)
        EXPECT_EQ(ParametersOf(*other, i), ParametersOf(session, i)) << i;
    // Stored again, they stay.
    platform::com::PropertyBag again;
    ASSERT_TRUE(other->Save(again));
    // Loads the second save into a third instance, showing that loaded channel parameters are
    // saved again.
    EXPECT_EQ(ParametersOf(*LoadInto(again), 1), ParametersOf(session, 1));
}

TEST_F(ChannelPersistence, WithoutUsableChannelParametersTheModelsOwnStay) {
    StartNew();
    const std::string own = ParametersOf(session, 1);
    platform::com::PropertyBag plain;
    ASSERT_TRUE(session.Save(plain));
    // Channel parameters the frame never set are not saved, so a plain save has no "Channel."
    // entries.
    for (const auto& name : plain.Names()) EXPECT_FALSE(name.starts_with("Channel.")) << name;

    platform::rt::ProfibusChannelParameter ai2;
    ASSERT_TRUE(ai2.Load(ParametersOf(session, 3), nullptr));
    // Channel 3's parameters, rendered as locked, are used as a document that belongs to another
    // channel.
    ai2.ChannelLocked(true);
    const struct {
        const char* name;
        std::string line;  // appended to the stored data set
        Variant value;     // or written as the entry's value
    } cases[] = {
        {"no entry", "", Variant()},
        {"unreadable", "Channel.AI1\t2\tnot a number\n", Variant()},
        {"not a document", "", Variant(std::string("<FDT"))},
        {"a number", "", Variant::Lng(5)},
        {"another channel's", "", Variant(ai2.Render(nullptr))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bag is rebuilt from the plain save's text for each case, adding a line or
        // overwriting Channel.AI1 with a value.
        auto bag = platform::com::PropertyBag::FromText(plain.ToText() + c.line);
        if (!c.value.IsEmpty()) bag.WriteProperty("Channel.AI1", c.value);
        auto other = LoadInto(bag);
        // No case may replace channel 1's own parameters, and channel 3 must stay as the model set
        // it.
        EXPECT_EQ(ParametersOf(*other, 1), own);
        EXPECT_EQ(ParametersOf(*other, 3), ParametersOf(session, 3));
    }
}

class ConnectionCheck : public DtmFixture {
protected:
    // Sets the identity the connection reports and runs the validation; the result is the cancel
    // flag it leaves.
    bool Check(const Variant& manufacturer, const std::string& name) {
        auto dtm = std::dynamic_pointer_cast<dtm::DTMMain>(session.Dtm());
        auto& commObj = CommObjOf();
        commObj.ConnectedManufacturerId(manufacturer);
        commObj.ConnectedDeviceName(name);
        bool cancel = false;
        dtm->ConnectionIsValidated(cancel);
        return cancel;
    }
    platform::rt::CommObj& CommObjOf() const;
};

platform::rt::CommObj& ConnectionCheck::CommObjOf() const { return *Ctx().CommService()->CommObj(); }

TEST_F(ConnectionCheck, AMatchingDeviceAsksNothing) {
    StartNew();
    // Manufacturer id 173 matches as Int or Lng, and the name matches with blanks around it.
    EXPECT_FALSE(Check(Variant::Int(173), "RXD 218"));
    EXPECT_FALSE(Check(Variant::Lng(173), "  RXD 218   "));
    EXPECT_TRUE(platform::app::MessageBoxHandler::Instance().Records().empty());
}

TEST_F(ConnectionCheck, AnotherDeviceRaisesTheQuestion) {
    StartNew();
    auto& box = platform::app::MessageBoxHandler::Instance();
    struct Case {
        Variant manufacturer;
        std::string name;
        int32_t answer;
        bool cancel;
    };
    // A queued answer of 6 sets cancel and 7 leaves it clear; a wrong manufacturer id, a wrong
    // name, or no identity at all each raises the question.
    const Case cases[] = {{Variant::Int(12), "RXD 218", 7, false},
                          {Variant::Int(12), "RXD 218", 6, true},
                          {Variant::Int(173), "RXD 214", 6, true},
                          {Variant(), "", 7, false}};
    for (const auto& c : cases) {
        box.Clear();
        box.QueueAnswer(c.answer);
        EXPECT_EQ(Check(c.manufacturer, c.name), c.cancel) << c.name;
        ASSERT_EQ(box.Records().size(), 1u);
        // Each question is shown with button code 52, and its prompt names the expected identity.
        EXPECT_EQ(box.Records()[0].buttons, 52);
        EXPECT_NE(box.Records()[0].prompt.find("Expected: manufacturer id 173, device RXD 218"), std::string::npos);
    }
}

// A connect through the frame's channel to the simulated device: the type
// question is asked only of an identity that was read; a device that does not
// give its identity ends the connect without the question, said as no answer
// or as the error the device answered a read with. A busy answer to a read of
// the identity is repeated, up to six times in a row, as a transfer's are.
struct ConnectCase {
    const char* name;
    dtm::frame::SimulatedDevice::Model model;
    void (*prepare)(dtm::frame::SimulatedDevice& device);
    int32_t answer;  // to the type question, queued; 0: none
    bool asked;      // the type question came
    platform::rt::DtmCommService::ConnectFailure failure;  // None: online
    uint8_t readIndex = 0;  // the identity read that ended the connect, as the service says
    uint8_t errorCode = 0;  // its error answer
};

// Prints the case name when gtest reports a failing case.
void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }

class ConnectToDevice : public ConnectionCheck, public ::testing::WithParamInterface<ConnectCase> {
protected:
    void SetUp() override {
        StartNew();
        ASSERT_TRUE(session.SetCommunication());
    }
    // Each case builds its simulated device from the model given in its parameters.
    dtm::frame::SimulatedDevice device{GetParam().model};
    dtm::frame::DeviceChannel channel{*session.Communication(), device};
};

using Model = dtm::frame::SimulatedDevice::Model;
using Failure = platform::rt::DtmCommService::ConnectFailure;

TEST_P(ConnectToDevice, AsksOnlyOfAnIdentityThatWasRead) {
    const ConnectCase& c = GetParam();
    // Failures or busy answers are scheduled on the device before the event loop runs the connect.
    if (c.prepare) c.prepare(device);
    auto& box = platform::app::MessageBoxHandler::Instance();
    if (c.answer != 0) box.QueueAnswer(c.answer);
    auto& service = *Ctx().CommService();
    std::optional<bool> online;
    service.WhenOnline([&online](bool ok) { online = ok; });
    // The connect runs on the event loop; running it until idle lets the whole sequence, including
    // retries, finish.
    platform::app::EventLoop::Instance().RunUntilIdle();

    // The callback must have been called whether the connect succeeded or not.
    ASSERT_TRUE(online.has_value());
    EXPECT_EQ(*online, c.failure == Failure::None);
    EXPECT_EQ(service.IsOnline(), c.failure == Failure::None);
    EXPECT_EQ(service.LastConnectFailure(), c.failure);
    // A readIndex of 0 means the case does not check which identity read ended the connect.
    if (c.readIndex != 0) {
        EXPECT_EQ(service.LastIdentityRead().slot, 0);
        EXPECT_EQ(service.LastIdentityRead().index, c.readIndex);
        EXPECT_EQ(service.LastIdentityRead().errorCode, c.errorCode);
    }
    // A recorded prompt naming the simulated RXD 214 identity shows the question was asked only
    // after the identity was read.
    ASSERT_EQ(box.Records().size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_NE(box.Records()[0].prompt.find("(manufacturer id 173, device RXD 214)"), std::string::npos);
    }
    // A connection given up is released.
    const auto& requests = session.Communication()->Requests();
    // A successful connect ends on a transaction; a failed one sends a disconnect last.
    EXPECT_EQ(requests.back().kind, c.failure == Failure::None ? "Transaction" : "Disconnect");
    EXPECT_FALSE(service.IsActive() && !service.IsOnline());
}

// A device whose answer to the read of its manufacturer id holds one byte
// where two are due: the connect ends saying that the answer holds no identity.
TEST_F(ConnectionCheck, AnIdentityAnswerWithoutItsBytesIsSaidAsSuch) {
    StartNew();
    ASSERT_TRUE(session.SetCommunication());
    // Replaces the device with a handler that answers every transaction with a read response for
    // index 26 holding one byte.
    session.Communication()->SetTransactionHandler([](const std::string& id, const std::string&, auto sink) {
        platform::app::EventLoop::Instance().Post([sink, id] {
            // The weak sink is locked on delivery, so a response posted after its target is gone
            // is dropped.
            if (auto target = sink.lock())
                target->OnTransactionResponse(id, "<FDT><ReadResponse slot=\"0\" index=\"26\" errorCode=\"0\">"
                                                  "<fdt:CommunicationData byteArray=\"AD\"/></ReadResponse></FDT>");
        });
        return true;
    });
    auto& service = *Ctx().CommService();
    std::optional<bool> online;
    service.WhenOnline([&online](bool ok) { online = ok; });
    platform::app::EventLoop::Instance().RunUntilIdle();
    ASSERT_TRUE(online.has_value());
    EXPECT_FALSE(*online);
    EXPECT_EQ(service.LastConnectFailure(), platform::rt::DtmCommService::ConnectFailure::IdentityUnreadable);
    EXPECT_EQ(service.LastIdentityRead().index, 26);
    // An unreadable identity ends the connect without asking the type question.
    EXPECT_TRUE(platform::app::MessageBoxHandler::Instance().Records().empty());
}

constexpr uint8_t kManufacturerIdIndex = 26;  // DEVICE_MAN_ID of the device directory, slot 0
constexpr uint8_t kDeviceIdIndex = 27;        // DEVICE_ID

// Covers the type question's answers, a dropped and a refused identity read, and busy answers. Up
// to six busy answers per read are retried and the connect succeeds; a seventh ends it as refused
// with error code 0xC2 on the read that gave up.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectToDevice,
    ::testing::Values(
        ConnectCase{"SameType", Model::RXD218, nullptr, 0, false, Failure::None},
        ConnectCase{"AnotherTypeKeptAtTheQuestion", Model::RXD214, nullptr, 7, true, Failure::None},
        ConnectCase{"AnotherTypeCancelledAtTheQuestion", Model::RXD214, nullptr, 6, true, Failure::WrongType},
        ConnectCase{"ManufacturerIdUnanswered", Model::RXD214, [](auto& d) { d.ScheduleDrop(); }, 0, false,
                    Failure::NoAnswer},
        ConnectCase{"DeviceIdRefused", Model::RXD214,
                    [](auto& d) { d.ScheduleAddressFailure(0, kDeviceIdIndex, false, d.kInvalidIndex); }, 0, false,
                    Failure::IdentityRefused, kDeviceIdIndex, 0xB0},
        ConnectCase{"ManufacturerIdRefused", Model::RXD218,
                    [](auto& d) { d.ScheduleAddressFailure(0, kManufacturerIdIndex, false, d.kModuleFailure); }, 0,
                    false, Failure::IdentityRefused, kManufacturerIdIndex, 0xA2},
        ConnectCase{"BusyThenUnanswered", Model::RXD218,
                    [](auto& d) {
                        d.ScheduleBusy();
                        d.ScheduleDrop();
                    },
                    0, false, Failure::NoAnswer, kManufacturerIdIndex, 0},
        ConnectCase{"BusySixTimesForEachRead", Model::RXD218,
                    [](auto& d) {
                        for (int i = 0; i < 6; ++i) d.ScheduleAddressFailure(0, kManufacturerIdIndex, false, d.kResourceBusy);
                        for (int i = 0; i < 6; ++i) d.ScheduleAddressFailure(0, kDeviceIdIndex, false, d.kResourceBusy);
                    },
                    0, false, Failure::None},
        ConnectCase{"BusySevenTimes", Model::RXD218, [](auto& d) { d.ScheduleBusy(7); }, 0, false,
                    Failure::IdentityRefused, kManufacturerIdIndex, 0xC2},
        ConnectCase{"DeviceIdBusySevenTimes", Model::RXD218,
                    [](auto& d) {
                        for (int i = 0; i < 7; ++i) d.ScheduleAddressFailure(0, kDeviceIdIndex, false, d.kResourceBusy);
                    },
                    0, false, Failure::IdentityRefused, kDeviceIdIndex, 0xC2},
        ConnectCase{"BusyThenAnotherTypeAsked", Model::RXD214, [](auto& d) { d.ScheduleBusy(3); }, 7, true,
                    Failure::None}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
