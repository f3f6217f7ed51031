// Uploads and downloads of a DTM instance against the simulated device,
// through the frame's channel, as the frame requests them.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OnlineFixture.h"
#include "core/services/ProjectHelpers.h"
#include "platform/app/EventLoop.h"
#include "platform/rt/CommObj.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/IPrivateProcess.h"
#include "platform/rt/OnlineService.h"
#include "platform/rt/TransRequest.h"
#include "platform/rt/TransactionDocuments.h"

namespace {

using dtm::testing::OnlineFixture;
using platform::Variant;

// Bits 16 to 23 of an element's status flags. A test masks with this to read the transport and
// response status of the last transfer; 0 means that transfer left no error there. Elsewhere the
// mask 0xF0000 keeps only bits 16 to 19, the transport part, and the fault cases below expect
// values such as 0x300000, which lie in bits 20 to 23.
constexpr int32_t kTransportAndResponseBits = 0x00FF0000;

using OnlineTransferTest = OnlineFixture;

// The first upload only connects. The second upload is the one measured: it must read each upload
// address exactly once, with no writes, and must leave every upload element without status bits or
// command error text. Each element that is not a record header must hold the device's value, and
// that value must also be its transient value.
TEST_F(OnlineTransferTest, FullUploadReadsEveryAddressOnceAndGivesEveryElementItsDeviceValue) {
    ASSERT_TRUE(session.Upload().ok);  // connects, reads the device's identity
    auto comm = Ctx().CommService();
    EXPECT_EQ(platform::com::CLng(comm->CommObj()->ConnectedManufacturerId()), 173);
    EXPECT_EQ(comm->CommObj()->ConnectedDeviceName(), "RXD 218");

    // Everything before this mark is excluded, including the identity reads done while connecting.
    // Clearing the container's events means Events() sees only this upload.
    const size_t from = RequestCount();
    session.Container()->ClearEvents();
    const auto outcome = session.Upload();
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.ok);

    // Reads are counted per (slot, index). Equal sizes, a count of 1 for each address and
    // membership in UploadAddresses() together prove that the read addresses and the expected
    // addresses are one and the same set.
    std::map<std::pair<int, int>, int> reads;
    for (const auto& request : DeviceRequests(from)) {
        EXPECT_FALSE(request.write);
        ++reads[{request.slot, request.index}];
    }
    const auto expected = UploadAddresses();
    EXPECT_EQ(reads.size(), expected.size());
    for (const auto& [address, count] : reads) {
        EXPECT_EQ(count, 1) << "slot " << address.first << " index " << address.second;
        EXPECT_TRUE(expected.count(address)) << "slot " << address.first << " index " << address.second;
    }

    for (const auto& el : Params()) {
        if (!el->IsUploadParam(session.Context())) continue;
        auto& element = Element(el->Name());
        EXPECT_EQ(element.StatusFlags() & kTransportAndResponseBits, 0) << element.Name;
        EXPECT_EQ(element.CmdErr, "") << element.Name;
        if (element.Name.back() == '/') continue;  // a record header has no value of its own
        EXPECT_FALSE(element.DeviceValue.IsEmpty()) << element.Name;
        EXPECT_TRUE(dtm::IsSameValue(element.DeviceValue, element.TransientValue)) << element.Name;
    }

    // Each address is read once, so one progress event per address means one per read. Every event
    // except the last reports "True" in args[2]. The last one carries 100 in args[1] and "False"
    // in args[2].
    const auto progress = Events("OnProgress");
    ASSERT_EQ(progress.size(), reads.size());
    for (size_t i = 0; i + 1 < progress.size(); ++i) EXPECT_EQ(progress[i].args[2], "True");
    EXPECT_EQ(progress.back().args[1], "100");
    EXPECT_EQ(progress.back().args[2], "False");
    EXPECT_EQ(platform::com::CLng(Params().Item("~/DataStatus")->TransientValue()), 1);  // online
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

// A device answer is taken whole: the device's new output unit, in which a
// limit that the transfer did not read (it holds what was planned, in kg/s)
// cannot be expressed, stands as the device coded it, with no error; the
// limit keeps its number in that unit, flagged as a value to be entered
// again (&H8), and no program error is trapped.
TEST_F(OnlineTransferTest, AUnitALimitCannotFollowIsTakenAndTheLimitFlagged) {
    // A full upload first sets the limit's unit to the one asserted below. The error sink is then
    // cleared, so that the final check sees only what the partial upload traps.
    ASSERT_TRUE(session.Upload().ok);
    platform::app::ErrorSink::Instance().Clear();
    auto& limit = Element("FUNC/1/AI/HI_HI_LIM");
    ASSERT_EQ(limit.nTransientUnit, 1322);
    // This planned value is never read from the device. Only the record OUT_SCALE/ is transferred
    // below, so the limit keeps exactly these bits while its unit is changed under it.
    limit.TransientValue = Variant::Sng(3E+38f);
    constexpr int32_t kGramPerSecond = 1318;
    ASSERT_TRUE(device.SetValue("FUNC/1/AI/OUT_SCALE/Unit", std::to_string(kGramPerSecond)));

    // Only the record is uploaded; its Unit field now holds the new code kGramPerSecond, that is
    // 1318.
    session.Upload("FUNC/1/AI/OUT_SCALE/");

    const auto& unit = Element("FUNC/1/AI/OUT_SCALE/Unit");
    EXPECT_EQ(unit.StatusFlags() & kTransportAndResponseBits, 0);
    EXPECT_TRUE(dtm::IsSameValue(unit.DeviceValue, Variant::Lng(kGramPerSecond)));
    EXPECT_TRUE(dtm::IsSameValue(unit.TransientValue, Variant::Lng(kGramPerSecond)));
    // Identical compares exactly, not by numeric closeness. The Single 3E+38 must stay bit for
    // bit: no conversion into the new unit is applied to it.
    EXPECT_TRUE(platform::com::Identical(limit.TransientValue, Variant::Sng(3E+38f)));
    EXPECT_EQ(limit.nTransientUnit, kGramPerSecond);
    EXPECT_EQ(limit.StatusFlags() & 0x8, 0x8);
    // An element that has nothing to do with the record must be left free of transport and
    // response bits.
    EXPECT_EQ(Element("PHYS/TAG_DESC").StatusFlags() & kTransportAndResponseBits, 0);
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

TEST_F(OnlineTransferTest, EveryTransactionHasItsOwnGuidInvokeId) {
    // The communication log is made to keep up to 1024 requests, so that both uploads'
    // transactions stay visible for the checks below.
    session.Communication()->KeepLast(1024);  // the requests of both uploads
    ASSERT_TRUE(session.Upload().ok);
    ASSERT_TRUE(session.Upload().ok);
    std::set<std::string> ids;
    size_t transactions = 0;
    for (const auto& request : session.Communication()->Requests()) {
        if (request.kind != "Transaction") continue;
        ++transactions;
        const std::string& id = request.invokeId;
        // The invoke id must be a braced GUID of 38 characters, with dashes at positions 9, 14, 19
        // and 24.
        ASSERT_EQ(id.size(), 38u) << id;
        EXPECT_EQ(id.front(), '{');
        EXPECT_EQ(id.back(), '}');
        for (const size_t dash : {9u, 14u, 19u, 24u}) EXPECT_EQ(id[dash], '-') << id;
        std::string key = id;
        // Ids are lower-cased before they go into the set, so two ids that differ only in letter
        // case count as one. ids.size() == transactions therefore proves that no id repeats, even
        // when case is ignored.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ids.insert(key);
    }
    // Two uploads at one read per address give 2 × UploadAddresses() transactions. Strictly more
    // proves that the log also holds at least one other transaction, such as the identity read
    // made while connecting.
    EXPECT_GT(transactions, 2 * UploadAddresses().size());
    EXPECT_EQ(ids.size(), transactions);

    // One GUID per instance whose last twelve digits (upper case) count on by one.
    std::string last;
    // Characters 25 to 36 are the twelve hex digits after the last dash. They must hold no
    // lower-case letters. The first 25 characters must match the previous id, and the last twelve
    // digits must be one more, modulo 2^48. For example, …00000000000F is followed by
    // …000000000010, and FFFFFFFFFFFF wraps to 000000000000.
    for (const auto& request : session.Communication()->Requests()) {
        if (request.kind != "Transaction") continue;
        const std::string& id = request.invokeId;
        EXPECT_EQ(id.find_first_of("abcdef", 25), std::string::npos) << id;
        if (!last.empty()) {
            EXPECT_EQ(id.substr(0, 25), last.substr(0, 25));
            EXPECT_EQ(std::stoull(id.substr(25, 12), nullptr, 16),
                      (std::stoull(last.substr(25, 12), nullptr, 16) + 1) & 0xFFFFFFFFFFFFull)
                << last << " " << id;
        }
        last = id;
    }
}

TEST_F(OnlineTransferTest, DownloadOfAChangedValueWritesItAndReadsItBack) {
    ASSERT_TRUE(session.Upload().ok);
    // Setting the parameters from a tag document changes PHYS/TAG_DESC in the instance, which
    // moves DataStatus from 1 (online) to 2.
    ASSERT_TRUE(Parameter().IDtmParameter_SetParameters("", TagDocument("FT-101 LINE 2")));
    EXPECT_EQ(platform::com::CLng(Params().Item("~/DataStatus")->TransientValue()), 2);  // changed

    const size_t from = RequestCount();
    const auto outcome = session.Download("PHYS/TAG_DESC");
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.ok);
    const auto requests = DeviceRequests(from);
    // A download of one element is exactly two transactions: the write, then a read of the same
    // slot and index to confirm what the device now holds.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].write);
    EXPECT_FALSE(requests[1].write);
    EXPECT_EQ(std::make_pair(requests[0].slot, requests[0].index), std::make_pair(requests[1].slot, requests[1].index));

    const auto& tag = Element("PHYS/TAG_DESC");
    const auto bytes = device.Bytes(requests[0].slot, requests[0].index);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 13), "FT-101 LINE 2");
    EXPECT_EQ(platform::com::CStr(tag.DeviceValue), "FT-101 LINE 2");
    EXPECT_EQ(tag.StatusFlags() & kTransportAndResponseBits, 0);
    // After the read-back, the instance agrees with the device again, so DataStatus returns to 1.
    EXPECT_EQ(platform::com::CLng(Params().Item("~/DataStatus")->TransientValue()), 1);  // online again
    const auto finished = Events("OnDownloadFinished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].args[1], "True");
}

// A value an element holds is sent as its type codes it: the largest Single
// bit for bit; a value its type or length cannot hold (a data set may store
// one) is not coded at all: nothing is written, the element is marked and the download
// says that it failed.
TEST_F(OnlineTransferTest, ADownloadSendsNoOtherValueThanTheElementHolds) {
    // Each case puts a value straight into TransientValue and then downloads only that element.
    // When bytes are expected, the whole address must equal them. For example, FLT_MAX becomes 7F
    // 7F FF FF, and 3.402823E+38f, the nearest Single below it, becomes 7F 7F FF FD. The Double
    // 1e39 lies beyond the Single range. The two Long cases and the 33-character string are
    // refused as well.
    ASSERT_TRUE(session.Upload().ok);
    const struct {
        const char* path;
        Variant held;
        std::vector<uint8_t> written;  // empty: nothing is written
    } cases[] = {
        {"FUNC/1/AI/HI_HI_LIM", Variant::Sng(std::numeric_limits<float>::max()), {0x7F, 0x7F, 0xFF, 0xFF}},
        {"FUNC/1/AI/HI_LIM", Variant::Sng(3.402823E+38f), {0x7F, 0x7F, 0xFF, 0xFD}},
        {"FUNC/1/AI/LO_LIM", Variant::Dbl(1e39), {}},
        {"PHYS/WRITE_LOCKING", Variant::Lng(70000), {}},
        {"FUNC/1/AI/ALERT_KEY", Variant::Lng(300), {}},
        // Longer than the element: not cut to its length.
        {"PHYS/TAG_DESC", Variant(std::string(33, 'T')), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto& el = Element(c.path);
        // The address bytes are taken before the download, so a refused case can show that the
        // device was not touched at all.
        const auto before = device.Bytes(static_cast<uint8_t>(el.Slot), static_cast<uint8_t>(el.index));
        el.TransientValue = c.held;
        const size_t from = RequestCount();
        const auto outcome = session.Download(c.path);
        ASSERT_TRUE(outcome.finished);
        // The download succeeds exactly when a byte image is expected.
        EXPECT_EQ(outcome.ok, !c.written.empty());
        const auto after = device.Bytes(static_cast<uint8_t>(el.Slot), static_cast<uint8_t>(el.index));
        if (c.written.empty()) {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(DeviceRequests(from).empty());
            // Nothing reaches the wire. The element carries kTransportNotBuilt, and the held value
            // stays exactly as it was, with no clipping or truncation.
            EXPECT_EQ(el.StatusFlags() & kTransportAndResponseBits, platform::rt::kTransportNotBuilt);
            EXPECT_TRUE(platform::com::Identical(el.TransientValue, c.held));
        } else {
            EXPECT_EQ(after, c.written);
        }
    }
}

// A float the device answers as "no value" (7FFFFFFF or FFFFFFFF) leaves the
// element with no value on every read, whatever an earlier read gave it: a
// download then writes nothing over the device's "no value". A value of its
// own has nothing to write and passes; a record cannot be coded without it.
TEST_F(OnlineTransferTest, NoValueFromTheDeviceReplacesTheValueAnEarlierReadGave) {
    // HI_LIM is a plain float that is transferred on its own. PV_SCALE/Up_Val is a field inside
    // the record PV_SCALE/, so it is uploaded and downloaded through that record. Both no-value
    // patterns are tried on each.
    const struct {
        const char* path;
        const char* transferred;  // the part uploaded and downloaded
        bool downloaded;
    } floats[] = {
        {"FUNC/1/AI/HI_LIM", "FUNC/1/AI/HI_LIM", true},
        {"FUNC/1/AI/PV_SCALE/Up_Val", "FUNC/1/AI/PV_SCALE/", false},
    };
    const std::vector<uint8_t> noValues[] = {{0x7F, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}};
    for (const auto& f : floats) {
        for (const auto& noValue : noValues) {
            SCOPED_TRACE(std::string(f.path) + (noValue[0] == 0x7F ? " 7FFFFFFF" : " FFFFFFFF"));
            auto& el = Element(f.path);
            const auto slot = static_cast<uint8_t>(el.Slot), index = static_cast<uint8_t>(el.index);
            // The device is first given 5, and that value is uploaded. The later no-value read
            // must then replace a value the element really held, not an empty one.
            ASSERT_TRUE(device.SetValue(f.path, "5"));
            ASSERT_TRUE(session.Upload(f.transferred).ok);
            ASSERT_TRUE(platform::com::Identical(el.TransientValue, Variant::Sng(5.0f)));

            auto bytes = device.Bytes(slot, index);
            // Only the element's four bytes, at its DataPosition within the address, are
            // overwritten; any other fields of a record keep their bytes.
            std::copy(noValue.begin(), noValue.end(), bytes.begin() + el.DataPosition);
            ASSERT_TRUE(device.SetBytes(slot, index, bytes));
            EXPECT_TRUE(session.Upload(f.transferred).ok);
            EXPECT_TRUE(el.DeviceValue.IsEmpty());
            EXPECT_TRUE(el.TransientValue.IsEmpty());

            // The single float has nothing to write, and its download succeeds. The record cannot
            // be coded with an empty field, so its download fails.
            EXPECT_EQ(session.Download(f.transferred).ok, f.downloaded);
            // In both cases, the device still holds the patched bytes, including the no-value
            // pattern.
            EXPECT_EQ(device.Bytes(slot, index), bytes);
        }
    }
}

// A fault on the one transaction of an upload of PHYS/TAG_DESC.
struct FaultCase {
    const char* name;
    // Arms a fault on the simulated device before the measured upload; the lambdas in the
    // instantiation capture nothing.
    void (*schedule)(dtm::frame::SimulatedDevice&);
    int32_t bits;            // expected bits 16 to 23
    bool errorText;          // a command error text is expected
};

// Runs the test below once for each FaultCase in the instantiation, named by FaultCase::name.
class OnlineFaultTest : public OnlineFixture, public ::testing::WithParamInterface<FaultCase> {};

// A good upload first gives the tag a known value. The faulted upload must fail, set exactly the
// expected bits 16 to 23 and keep that value. A command error text must appear exactly when the
// case says so. The next good upload must clear both the bits and the text.
TEST_P(OnlineFaultTest, EndsInItsStatusBitsAndKeepsTheValue) {
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);
    auto& tag = Element("PHYS/TAG_DESC");
    const Variant before = tag.TransientValue;
    GetParam().schedule(device);
    const auto outcome = session.Upload("PHYS/TAG_DESC");
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(tag.StatusFlags() & kTransportAndResponseBits, GetParam().bits);
    EXPECT_EQ(!tag.CmdErr.empty(), GetParam().errorText) << tag.CmdErr;
    EXPECT_TRUE(dtm::IsSameValue(tag.TransientValue, before));
    // The next good answer clears them.
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);
    EXPECT_EQ(tag.StatusFlags() & kTransportAndResponseBits, 0);
    EXPECT_EQ(tag.CmdErr, "");
}

// Three device error codes each map to their own response bits. Seven busy answers are one more
// than the six repeats allowed, giving 0x200000. A dropped answer ends in kTransportTimeout with
// no command error text.
INSTANTIATE_TEST_SUITE_P(
    Faults, OnlineFaultTest,
    ::testing::Values(
        FaultCase{"AccessDenied", [](auto& d) { d.ScheduleFailure(0xB6); }, 0x300000, true},
        FaultCase{"InvalidIndex", [](auto& d) { d.ScheduleFailure(0xB0); }, 0x800000, true},
        FaultCase{"ModuleFailure", [](auto& d) { d.ScheduleFailure(0xA2); }, 0x900000, true},
        FaultCase{"BusyBeyondSixRepeats", [](auto& d) { d.ScheduleBusy(7); }, 0x200000, true},
        FaultCase{"NoAnswer", [](auto& d) { d.ScheduleDrop(); }, platform::rt::kTransportTimeout, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineTransferTest, BusyAnswersAreRepeatedAtMostSixTimes) {
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);
    // The number of device requests is min(busy, 6) + 1. With 3 busy answers, that is 3 repeats
    // plus the answered request, 4 in all, and the upload succeeds. With 6 it is 7, and the upload
    // still succeeds. With 9 the first request and its 6 repeats make 7, and the upload fails. The
    // loop after the check reads away the 2 busy answers left over from the 9, so the next run
    // starts clean.
    for (const int busy : {3, 6, 9}) {
        device.ScheduleBusy(busy);
        const size_t from = RequestCount();
        const auto outcome = session.Upload("PHYS/TAG_DESC");
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.ok, busy <= 6) << busy;
        EXPECT_EQ(DeviceRequests(from).size(), static_cast<size_t>(std::min(busy, 6) + 1)) << busy;
        while (device.ScheduledFaults() > 0) device.Read(0, 0);  // what is left of the run
    }
}

TEST_F(OnlineTransferTest, GarbageAnswersFailTheirTransactionAndKeepTheValue) {
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);
    auto& tag = Element("PHYS/TAG_DESC");
    tag.TransientValue = Variant("BEFORE");
    // DeviceValue is overwritten as well as TransientValue. An answer that is wrongly taken would
    // then show in TransientValue, not be hidden by a matching device value.
    tag.DeviceValue = Variant("BEFORE");
    // Each answer is unusable in its own way: empty, not closed, not XML, a slot that is not a
    // number, a read answer without data, a slot that is not the one asked for, a write answer to
    // a read, a communication error, or an unknown root element.
    for (const std::string garbage :
         {"", "<FDT>", "not xml", "<FDT><ReadResponse slot=\"x\" index=\"1\" errorCode=\"0\"/></FDT>",
          "<FDT><ReadResponse slot=\"1\" index=\"8\" errorCode=\"0\"/></FDT>",
          "<FDT><ReadResponse slot=\"999\" index=\"8\" errorCode=\"0\"><fdt:CommunicationData byteArray=\"41\"/></ReadResponse></FDT>",
          "<FDT><WriteResponse slot=\"1\" index=\"8\" errorCode=\"0\"/></FDT>",
          "<FDT><fdt:CommunicationError communicationError=\"abort\"/></FDT>", "<Other/>"}) {
        auto channelDevice = session.Communication();
        // The handler accepts the request and answers 20 ms later through the event loop. It
        // delivers the answer only if the weak sink can still be locked, so an answer meant for a
        // destroyed receiver is dropped.
        channelDevice->SetTransactionHandler([garbage](const std::string& id, const std::string&, auto sink) {
            platform::app::EventLoop::Instance().PostAfter(20, [sink, id, garbage] {
                if (auto target = sink.lock()) target->OnTransactionResponse(id, garbage);
            });
            return true;
        });
        const auto outcome = session.Upload("PHYS/TAG_DESC");
        ASSERT_TRUE(outcome.finished) << garbage;
        EXPECT_FALSE(outcome.ok) << garbage;
        // Only bits 16 to 19 are compared: every kind of bad answer is a transport error, whatever
        // the response bits hold.
        EXPECT_EQ(tag.StatusFlags() & 0xF0000, platform::rt::kTransportError) << garbage;
        EXPECT_EQ(platform::com::CStr(tag.TransientValue), "BEFORE") << garbage;
    }
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

// Before anything is pending, answers with an empty id or an unknown id are ignored, and so are
// connect and disconnect answers with unknown ids. Those stray answers neither activate the
// communication service nor spoil the next upload. Later, the replayed answer of an
// already-answered transaction leaves nothing pending and traps no error.
TEST_F(OnlineTransferTest, AnswersForUnknownIdsOrAtTheWrongTimeAreIgnored) {
    auto& events = dynamic_cast<platform::fdt::IFdtCommunicationEvents&>(*session.Dtm());
    const std::string answer =
        "<FDT><ReadResponse slot=\"1\" index=\"8\" errorCode=\"0\"><fdt:CommunicationData byteArray=\"41\"/></ReadResponse></FDT>";
    events.OnTransactionResponse("", answer);  // nothing pending at all
    events.OnTransactionResponse("{00000000-0000-0000-0000-000000000000}", answer);
    events.OnConnectResponse("unknown", "<FDT><ConnectResponse errorCode=\"0\"/></FDT>");
    events.OnDisconnectResponse("unknown", "garbage");
    EXPECT_FALSE(Ctx().CommService()->IsActive());
    ASSERT_TRUE(session.Upload().ok);
    // The answer of a transaction already answered comes again.
    const auto& requests = session.Communication()->Requests();
    events.OnTransactionResponse(requests.back().invokeId, answer);
    EXPECT_EQ(Ctx().CommService()->PendingTransactions(), 0u);
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

TEST_F(OnlineTransferTest, AnUnansweredTransactionFailsWhenTheTimeoutIsUpAndALateAnswerIsIgnored) {
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);
    auto& tag = Element("PHYS/TAG_DESC");
    const Variant before = tag.TransientValue;
    // The frame accepts each transaction but never answers it, so only the DTM's own answer
    // timeout can end it.
    session.Communication()->SetTransactionHandler([](auto&&...) { return true; });  // never answers
    ASSERT_TRUE(Online().IDtmOnlineParameter_UploadRequest("{LATE}", "PHYS/TAG_DESC"));
    auto& loop = platform::app::EventLoop::Instance();
    auto& comm = *Ctx().CommService();
    // To the moment the request is sent.
    while (comm.PendingTransactions() == 0 && loop.PendingCount() > 0) loop.Advance(loop.NextDueIn());
    ASSERT_EQ(comm.PendingTransactions(), 1u);
    const std::string invokeId = session.Communication()->Requests().back().invokeId;
    // The timeout is exact: one millisecond before kAnswerTimeoutMs the transaction is still
    // pending, and at kAnswerTimeoutMs it is dropped.
    loop.Advance(platform::rt::DtmCommService::kAnswerTimeoutMs - 1);
    EXPECT_EQ(comm.PendingTransactions(), 1u);
    loop.Advance(1);
    EXPECT_EQ(comm.PendingTransactions(), 0u);
    loop.RunUntilIdle();
    EXPECT_EQ(tag.StatusFlags() & 0xF0000, platform::rt::kTransportTimeout);
    // The transfer started with the id {LATE} reports its end under that id, and it reports
    // failure.
    ASSERT_EQ(Events("OnUploadFinished").back().args, (std::vector<std::string>{"{LATE}", "False"}));
    auto& events = dynamic_cast<platform::fdt::IFdtCommunicationEvents&>(*session.Dtm());
    // The answer arrives after the timeout, under the dropped invoke id. It must change neither
    // the value nor the timeout status.
    events.OnTransactionResponse(invokeId, "<FDT><ReadResponse slot=\"1\" index=\"8\" errorCode=\"0\">"
                                           "<fdt:CommunicationData byteArray=\"41\"/></ReadResponse></FDT>");
    EXPECT_TRUE(dtm::IsSameValue(tag.TransientValue, before));
    EXPECT_EQ(tag.StatusFlags() & 0xF0000, platform::rt::kTransportTimeout);
}

TEST_F(OnlineTransferTest, AFrameThatAnswersFromInsideTheRequestGetsEveryTransactionDone) {
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);  // connected

    // Every answer comes before the request returns: the transfer runs nested to its end.
    std::vector<std::string> ids;
    // The answer is built from the request XML by the simulated device. It is delivered before the
    // handler returns, so each next transaction starts from inside the previous one's call.
    session.Communication()->SetTransactionHandler([&](const std::string& id, const std::string& xml, auto sink) {
        ids.push_back(id);
        const std::string sent = id;
        const std::string sentXml = xml;
        dtm::frame::DeviceRequest request;
        EXPECT_TRUE(dtm::frame::DeviceChannel::ParseRequest(xml, request)) << xml;
        const auto answer = dtm::frame::DeviceChannel::AnswerDocument(request, device.Transact(request));
        if (auto target = sink.lock()) target->OnTransactionResponse(id, answer);
        // id and xml are references held by the frame. After the nested run they must still equal
        // the copies taken before it.
        EXPECT_EQ(id, sent);  // what the frame holds is left as it was
        EXPECT_EQ(xml, sentXml);
        return true;
    });
    const auto outcome = session.Upload();
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.ok);
    // The connection already exists, so there is exactly one transaction per upload address, each
    // under a distinct id.
    EXPECT_EQ(ids.size(), UploadAddresses().size());
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ(Ctx().CommService()->PendingTransactions(), 0u);
    // An empty event loop shows that each transaction's answer timer was removed when the answer
    // arrived inside the request.
    EXPECT_EQ(platform::app::EventLoop::Instance().PendingCount(), 0u);  // no timeout left behind
    for (const auto& el : Params()) {
        if (el->IsUploadParam(session.Context())) {
            EXPECT_EQ(el->StatusFlags() & kTransportAndResponseBits, 0) << el->Name();
        }
    }
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());

    // The whole transfer's events come at once: more than a small log keeps.
    session.Container()->KeepLast(16);
    const auto again = session.Upload();
    EXPECT_TRUE(again.finished);
    EXPECT_TRUE(again.ok);
}

TEST_F(OnlineTransferTest, CancelInTheMiddleStopsAfterTheTransactionOnTheBus) {
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);
    const size_t from = RequestCount();
    const std::string id = "{11111111-2222-3333-4444-555555555555}";
    // An empty path uploads every element, under the caller's id. That id is the one that both the
    // cancel call and the end event use.
    ASSERT_TRUE(Online().IDtmOnlineParameter_UploadRequest(id, ""));
    auto& loop = platform::app::EventLoop::Instance();
    while (DeviceRequests(from).size() < 10) loop.Advance(1);
    EXPECT_EQ(Ctx().OnlineService()->OperationMode(), 1);
    EXPECT_TRUE(Online().IDtmOnlineParameter_CancelAction(id));
    // Cancelling an id that belongs to no running transfer is refused.
    EXPECT_FALSE(Online().IDtmOnlineParameter_CancelAction("{unknown}"));
    loop.Advance(platform::rt::DtmCommService::kAnswerTimeoutMs);
    loop.RunUntilIdle();
    // After a full answer timeout, no request is added after the tenth: the transaction already on
    // the bus completes, and nothing further is sent.
    EXPECT_EQ(DeviceRequests(from).size(), 10u);
    const auto finished = Events("OnUploadFinished");
    ASSERT_FALSE(finished.empty());
    EXPECT_EQ(finished.back().args[0], id);
    EXPECT_EQ(finished.back().args[1], "False");
    EXPECT_EQ(Events("OnProgress").back().args[2], "False");
    // After cancelling, both the operation mode and the state of the online service are back at 0.
    EXPECT_EQ(Ctx().OnlineService()->OperationMode(), 0);
    EXPECT_EQ(Ctx().OnlineService()->State(), 0);
}

TEST_F(OnlineTransferTest, RefusedConnectFailsTheTransferAsNotConnected) {
    // A nonzero connect error code makes the frame refuse the connect. No upload has run yet, so
    // this upload is the one that tries to connect.
    session.Communication()->connectErrorCode = 1;
    const auto outcome = session.Upload("PHYS/TAG_DESC");
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(Element("PHYS/TAG_DESC").StatusFlags() & 0xF0000, platform::rt::kTransportNotConnected);
    EXPECT_FALSE(Ctx().CommService()->IsOnline());
}

using OnlineTransferWithoutChannelTest = dtm::testing::DtmFixture;

TEST_F(OnlineTransferWithoutChannelTest, RequestsAreRefused) {
    StartNew();
    // StartNew gives an instance with no communication channel, so both requests are refused at
    // once and nothing is sent.
    auto& online = dynamic_cast<platform::fdt::IDtmOnlineParameter&>(*session.Dtm());
    EXPECT_FALSE(online.IDtmOnlineParameter_UploadRequest("{1}", ""));
    EXPECT_FALSE(online.IDtmOnlineParameter_DownloadRequest("{2}", ""));
    EXPECT_TRUE(session.Communication()->Requests().empty());
}

}  // namespace

namespace {

// A process callback that records the ends it is told of.
class ProcessRecorder : public platform::rt::IPrivateProcess {
public:
    void OnProcessProgress(const std::string&, int16_t, const Variant&) override {}
    // An empty or missing extra value counts as failure; any other value is converted to a
    // boolean.
    void OnProcessFinished(const std::string& id, const Variant& extra) override {
        finished.emplace_back(id, extra.IsEmpty() || extra.IsMissing() ? false : platform::com::CBool(extra));
    }
    std::vector<std::pair<std::string, bool>> finished;
};

using OnlineProcessTest = OnlineFixture;

TEST_F(OnlineProcessTest, CommandWritesItsElementAndReportsItsEnd) {
    auto recorder = std::make_shared<ProcessRecorder>();
    auto online = Ctx().OnlineService();
    // A path that names no element is refused at the start.
    EXPECT_FALSE(online->StartCommand("{c0}", "PHYS/NO_SUCH", recorder));
    Element("PHYS/TAG_DESC").TransientValue = Variant("CMD");
    ASSERT_TRUE(online->StartCommand("{c1}", "PHYS/TAG_DESC", recorder));
    // While the command runs, OnlineState is 0x4, and the end is not reported from inside
    // StartCommand. It arrives only once the event loop runs.
    EXPECT_EQ(online->OnlineState(), 0x4);
    EXPECT_TRUE(recorder->finished.empty());  // never before the call returns
    platform::app::EventLoop::Instance().Advance(1000);
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_EQ(recorder->finished[0], std::make_pair(std::string("{c1}"), true));
    const auto requests = DeviceRequests();
    ASSERT_FALSE(requests.empty());
    // The last device request is taken as the command's write; the first three bytes at its
    // address must be "CMD".
    const auto bytes = device.Bytes(requests.back().slot, requests.back().index);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "CMD");
    EXPECT_EQ(online->OnlineState(), 0);
}

TEST_F(OnlineProcessTest, MarkedUploadReadsTheMarkedElementsAndClearsTheirMark) {
    // Bit 16 of the status flags serves as the mark, and that same value is passed to StartUpload
    // to select the marked elements.
    constexpr int32_t kMark = 16;
    auto recorder = std::make_shared<ProcessRecorder>();
    auto& tag = Element("PHYS/TAG_DESC");
    tag.StatusFlags(tag.StatusFlags() | kMark);
    const size_t from = RequestCount();
    ASSERT_TRUE(Ctx().OnlineService()->StartUpload("{u1}", "", 0, kMark, 0, 0, recorder));
    // StartUpload clears the mark synchronously, before any transaction has run.
    EXPECT_EQ(tag.StatusFlags() & kMark, 0);
    platform::app::EventLoop::Instance().Advance(1000);
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_EQ(recorder->finished[0], std::make_pair(std::string("{u1}"), true));
    const auto requests = DeviceRequests(from);
    // No upload has connected before, so the two identity requests come first. Only the third
    // request reads an element, the tag.
    ASSERT_EQ(requests.size(), 3u);  // the device's identity, then the one marked element
    EXPECT_EQ(requests[2].slot, tag.Slot);
    EXPECT_EQ(requests[2].index, tag.index);
}

TEST_F(OnlineProcessTest, GroupReadsOncePerAddressAndARecordHeaderCarriesItsFields) {
    // A record header with two fields at its address, and two plain elements sharing another address.
    platform::rt::El header, field1, field2, plain1, plain2;
    // Elements are grouped by their (slot, index), taking only addresses whose slot and index both
    // lie from 0 to 255. One address is chosen that has exactly one record header and at least two
    // fields. Another is chosen that has no header and at least two plain elements.
    std::map<Address, std::vector<platform::rt::El>> byAddress;
    for (const auto& el : Params())
        if (el->Slot() >= 0 && el->Slot() <= 255 && el->Index() >= 0 && el->Index() <= 255)
            byAddress[{el->Slot(), el->Index()}].push_back(el);
    for (const auto& [address, els] : byAddress) {
        std::vector<platform::rt::El> headers, others;
        for (const auto& el : els) (el->Name().back() == '/' ? headers : others).push_back(el);
        if (!header && headers.size() == 1 && others.size() >= 2) {
            header = headers[0];
            field1 = others[0];
            field2 = others[1];
        } else if (!plain1 && headers.empty() && others.size() >= 2) {
            plain1 = others[0];
            plain2 = others[1];
        }
    }
    ASSERT_TRUE(header) << "no header";
    ASSERT_TRUE(plain1) << "no plain";
    std::vector<platform::P<platform::rt::TransRequest>> requests;
    // Two fields of one record are split around their header, and plain1 is asked for twice.
    for (const auto& el : {field1, header, field2, plain1, plain2, plain1}) {
        requests.push_back(std::make_shared<platform::rt::TransRequest>());
        requests.back()->DataElement = el;
    }
    auto recorder = std::make_shared<ProcessRecorder>();
    // Connects first, so the identity reads fall before the mark.
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);
    const size_t from = RequestCount();
    ASSERT_TRUE(Ctx().OnlineService()->StartGroup("{g1}", requests, recorder));
    platform::app::EventLoop::Instance().Advance(1000);
    ASSERT_EQ(recorder->finished.size(), 1u);
    const auto reads = DeviceRequests(from);
    // Only one read is made per address. The header's address comes first, because field1, the
    // first request, is carried by the header.
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(Address(reads[0].slot, reads[0].index), Address(header->Slot(), header->Index()));
    EXPECT_EQ(Address(reads[1].slot, reads[1].index), Address(plain1->Slot(), plain1->Index()));
    std::vector<platform::rt::El> answered;
    for (const auto& result : Ctx().CommService()->GetTransactionResults("{g1}")) answered.push_back(result.DataElement);
    // The two fields give no results of their own: the header stands for them, once and in first
    // place. The plain elements keep one result per request, including the repeat of plain1,
    // although one read served all three.
    EXPECT_EQ(answered, (std::vector<platform::rt::El>{header, plain1, plain2, plain1}));
}

// The model reads a written value back in the same transfer; the results are
// the group's requests only, so a page never takes the read-back for a read
// of its own.
TEST_F(OnlineProcessTest, GroupResultsAreThoseOfItsRequestsWithoutTheReadBack) {
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);
    Element("PHYS/TAG_DESC").TransientValue = Variant("GROUP");
    std::vector<platform::P<platform::rt::TransRequest>> requests;
    // The group is a write of TAG_DESC, which has just been given a new value, followed by a read
    // of DIAGNOSIS.
    for (const auto& [path, write] : {std::pair{"PHYS/TAG_DESC", true}, std::pair{"PHYS/DIAGNOSIS", false}}) {
        requests.push_back(std::make_shared<platform::rt::TransRequest>());
        requests.back()->DataElement = Params().Item(path);
        requests.back()->IsWrite = write;
    }
    auto recorder = std::make_shared<ProcessRecorder>();
    const size_t from = RequestCount();
    ASSERT_TRUE(Ctx().OnlineService()->StartGroup("{g2}", requests, recorder));
    platform::app::EventLoop::Instance().Advance(1000);
    ASSERT_EQ(recorder->finished.size(), 1u);
    EXPECT_TRUE(recorder->finished[0].second);
    const auto wire = DeviceRequests(from);
    // The read-back is the third request, at the address of the write, after the group's own read.
    ASSERT_EQ(wire.size(), 3u);  // the write, the group's read, the write's read-back
    EXPECT_TRUE(wire[0].write);
    EXPECT_FALSE(wire[2].write);
    EXPECT_EQ(Address(wire[2].slot, wire[2].index), Address(wire[0].slot, wire[0].index));
    std::vector<std::pair<std::string, bool>> results;
    for (const auto& result : Ctx().CommService()->GetTransactionResults("{g2}"))
        results.emplace_back(result.DataElement->Name(), result.IsWrite);
    // The results hold exactly the group's two requests, each with its IsWrite flag. The read-back
    // appears nowhere among them.
    EXPECT_EQ(results, (std::vector<std::pair<std::string, bool>>{{"PHYS/TAG_DESC", true}, {"PHYS/DIAGNOSIS", false}}));
}

TEST_F(OnlineProcessTest, AnAbortFailsTheRunningTransfer) {
    ASSERT_TRUE(session.Upload("PHYS/TAG_DESC").ok);
    const size_t from = RequestCount();
    ASSERT_TRUE(Online().IDtmOnlineParameter_UploadRequest("{a1}", ""));
    auto& loop = platform::app::EventLoop::Instance();
    while (DeviceRequests(from).size() < 5) loop.Advance(1);
    dynamic_cast<platform::fdt::IFdtCommunicationEvents&>(*session.Dtm()).OnAbort("");
    loop.RunUntilIdle();
    const auto finished = Events("OnUploadFinished");
    ASSERT_FALSE(finished.empty());
    // The aborted upload reports its end under its own id, as a failure. Nothing stays pending,
    // the communication service is no longer active, and no program error is trapped.
    EXPECT_EQ(finished.back().args, (std::vector<std::string>{"{a1}", "False"}));
    EXPECT_EQ(Ctx().CommService()->PendingTransactions(), 0u);
    EXPECT_FALSE(Ctx().CommService()->IsActive());
    EXPECT_TRUE(platform::app::ErrorSink::Instance().Empty());
}

}  // namespace
