// A sequence run: each step done on a new instance connected to a new
// simulated device, what the DTM and the device held taken before and after
// it, and the step judged (SequenceJudge.h).
#include <bit>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <regex>

#include "DataSetSweep.h"
#include "SequenceJudge.h"
#include "SequenceSweep.h"
#include "frame/FrameTransfer.h"
#include "frame/PageFrame.h"
#include "model/elements/clsDataElement.h"
#include "platform/app/ErrorSink.h"
#include "platform/app/EventLoop.h"
#include "platform/app/MessageBox.h"
#include "platform/com/Error.h"
#include "platform/fdt/DtmInterfaces.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/Parameters.h"
#include "platform/ui/Environment.h"

namespace dtm::testing::sequence {

namespace {

using frame::SimulatedDevice;
using platform::Variant;
using Model = SimulatedDevice::Model;
namespace com = platform::com;

// The "no value" a device answers for a float.
constexpr uint32_t kNoValueBits = 0x7FFFFFFF;

// One run's state: one frame instance with its simulated device, the snapshot of what they held
// before the next step, and the failures so far. Once a failure is recorded, no later step is
// done.
class Runner {
public:
    Runner(Model model, const Switches& switches) : model_(model), switches_(switches) {
        // Clears the shared singletons first, so nothing left by an earlier run reaches this one.
        ResetEnvironment();
        // The object's address plus a random number keeps folders of runners alive at the same
        // time apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("dtm_sequence_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
                   std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        frame_ = std::make_unique<frame::PageFrame>(sweep::TypeDocument(model), model);
        device_ = &frame_->Device();
        device_->KeepLast(1 << 16);
        // A start failure goes straight into failures_, which makes Do skip every step.
        if (!frame_->Started() || !Online()) failures_ += "\n  the instance did not start and go online";
        // Unit texts are read before the first snapshot, so a Document step can name any listed
        // unit.
        ReadUnitTexts();
        current_ = TakeSnapshot();
    }
    ~Runner() {
        // The instance goes before its folder is removed. The error_code overload keeps a failed
        // removal from throwing out of the destructor.
        frame_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        ResetEnvironment();
    }

    void Do(const Step& step, size_t number) {
        // A step whose op is switched off is skipped, as is any step after the first failure.
        if (!switches_.on[static_cast<size_t>(step.op)] || !failures_.empty()) return;
        // Steps are numbered from 1 for the reader: number 0 is shown as "1. ".
        const std::string words = std::to_string(number + 1) + ". " + Words(step);
        trace_ += "\n    " + words;
        StepFacts facts;
        facts.step = step;
        facts.choice = Resolve(step);
        // The log size before the step lets StepLog see only this step's traffic, read against the
        // device bytes of the snapshot before it.
        const size_t first = device_->Log().size();
        Perform(facts);
        Snapshot after = TakeSnapshot();
        const StepLog wire(*device_, first, current_.device);
        const std::string judged = judge_.Judged(facts, current_, after, wire, Params());
        // Setup problems from Fail and the judge's findings go under one heading. setup_ is then
        // emptied, and the after snapshot becomes the next step's before.
        if (!setup_.empty() || !judged.empty()) failures_ += "\n  after step " + words + ":" + setup_ + judged;
        setup_.clear();
        current_ = std::move(after);
    }
    // The failures, each with the step it followed, and what the steps did;
    // "" when every check held.
    std::string Failures() const { return failures_.empty() ? "" : failures_ + "\n  the steps done:" + trace_; }

private:
    // Clears the environment, event loop, message boxes and error sink, which all live on between
    // runners.
    static void ResetEnvironment() {
        platform::ui::Environment::Instance().Reset();
        platform::app::EventLoop::Instance().Reset();
        platform::app::MessageBoxHandler::Instance().Clear();
        platform::app::ErrorSink::Instance().Clear();
    }
    // A step that could not be done as the sequence says.
    void Fail(const std::string& what) { setup_ += "\n    " + what; }
    platform::rt::Parameters& Params() const { return *frame_->Ctx().Parameters(); }
    // Null when the path is absent or names something other than a data element.
    std::shared_ptr<clsDataElement> Find(const std::string& path) const {
        return std::dynamic_pointer_cast<clsDataElement>(Params().Find(path));
    }

    Snapshot TakeSnapshot() const {
        Snapshot snapshot;
        // Keyed by element name, so a later element with the same name overwrites an earlier one.
        for (const auto& item : Params())
            if (const auto el = std::dynamic_pointer_cast<clsDataElement>(item))
                snapshot.elements[el->Name] = {el->TransientValue, el->DeviceValue, el->nTransientUnit,
                                               el->nDeviceUnit, el->StatusFlags(), el->CmdErr.str()};
        for (const auto& address : device_->Addresses()) snapshot.device[address] = device_->Bytes(address.first, address.second);
        const auto status = Find("~/DataStatus");
        // -1 stands for a missing DataStatus or one that holds no number.
        snapshot.state = status && status->TransientValue.Value().IsNumberType() ? com::CLng(status->TransientValue) : -1;
        return snapshot;
    }

    // The texts of the unit codes, as the unit elements' lists name them (a
    // document gives a value's unit by its text).
    void ReadUnitTexts() {
        // Matches "digits:text" where the text stops at |, { or }. For example, "12:ab|34:cd" maps
        // 12 to "ab" and 34 to "cd".
        static const std::regex kEntry("(\\d+):([^|{}]+)");
        for (const UnitElement& u : UnitElements()) {
            const auto el = Find(u.path);
            if (!el) continue;
            // The bar between the two lists keeps the last entry of one from running into the
            // first entry of the other.
            const std::string lists = el->ValueList.str() + "|" + el->ValueLists.str();
            for (std::sregex_iterator it(lists.begin(), lists.end(), kEntry), end; it != end; ++it)
                unitTexts_.emplace(std::stoll((*it)[1]), (*it)[2]);
        }
    }

    void Perform(StepFacts& facts) {
        const Choice& c = facts.choice;
        switch (facts.step.op) {
            case Op::OfflineEdit: Edit(c.path, Variant::Sng(c.number)); break;
            // The unit and selector codes are turned into the element's own type before the edit.
            case Op::OfflineUnit: Edit(c.path, Find(c.path)->GetTypedValue(Variant::Lng(static_cast<int32_t>(c.code)))); break;
            case Op::OfflineSelector: Edit(c.path, Find(c.path)->GetTypedValue(Variant::Lng(static_cast<int32_t>(c.code)))); break;
            case Op::SaveAndLoad: SaveAndLoad(facts); break;
            case Op::Save: Save(); break;
            case Op::DocumentInstance: DocumentInstance(facts); break;
            case Op::Document: Document(facts); break;
            case Op::Upload: Transfer(facts, true, ""); break;
            case Op::PartialUpload: Transfer(facts, true, c.path); break;
            case Op::Download: Transfer(facts, false, ""); break;
            case Op::PartialDownload: Transfer(facts, false, c.path); break;
            case Op::WindowRead: WindowRead(facts, c.function); break;
            case Op::DeviceUnit:
            case Op::DeviceChannel:
            case Op::DeviceSelector: OnTheDevice(c.path, std::to_string(c.code)); break;
            case Op::DeviceValue: {
                // With no value, the float whose bits are kNoValueBits goes onto the device.
                const Variant value = Variant::Sng(c.noValue ? std::bit_cast<float>(kNoValueBits) : c.number);
                if (!sweep::PutIntoDevice(*device_, *Find(c.path), value)) Fail("the device did not take " + c.path);
                break;
            }
            case Op::DeviceFault: {
                const auto el = Find(c.path);
                // The slot and index are narrowed to the 8 bits the device's failure scheduling
                // takes.
                const auto slot = static_cast<uint8_t>(el->Slot), index = static_cast<uint8_t>(el->index);
                switch (c.fault) {
                    case DeviceFaultKind::RefuseRead: device_->ScheduleAddressFailure(slot, index, false, c.errorCode); break;
                    case DeviceFaultKind::RefuseWrite: device_->ScheduleAddressFailure(slot, index, true, c.errorCode); break;
                    case DeviceFaultKind::NoAnswer: device_->ScheduleDrop(); break;
                }
                break;
            }
            case Op::DeviceRestart:
                OnTheDevice("PHYS/FACTORY_RESET", std::to_string(SimulatedDevice::kWarmStart));
                break;
            case Op::kCount: break;
        }
    }

    void Edit(const std::string& path, const Variant& value) {
        try {
            // An edit the element refuses with a ComError is dropped here; the step is still
            // judged on what the after snapshot shows.
            Find(path)->TransientValue = value;
            Params().NotifyChange(Params().Item(path), "");
        } catch (const com::ComError&) {
        }
    }

    // Brings the DTM online, as a user connects again after the device
    // stopped answering (a second time once a restarting device is back).
    bool Online() {
        // Runs at most two attempts. The second first moves the loop past the device's restart
        // time.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt > 0) platform::app::EventLoop::Instance().Advance(SimulatedDevice::kRestartMs);
            if (!frame_->Connect()) continue;
            auto& service = com::Deref(frame_->Ctx().CommService());
            if (service.IsOnline()) return true;
            // Shared, so the flag stays alive whenever the callback runs.
            auto online = std::make_shared<std::optional<bool>>();
            service.WhenOnline([online](bool ok) { *online = ok; });
            auto& loop = platform::app::EventLoop::Instance();
            while ((!online->has_value() || (!**online && service.IsActive())) && loop.PendingCount() > 0) loop.Advance(1);
            if (service.IsOnline()) return true;
        }
        return false;
    }

    void Transfer(StepFacts& facts, bool upload, const std::string& part) {
        // The transfer is tried even when going online failed; offline records that for the judge.
        facts.offline = !Online();
        facts.transfer = true;
        facts.upload = upload;
        facts.part = part;
        facts.outcome = upload ? frame_->Session().Upload(part) : frame_->Session().Download(part);
        // Results are asked for only when a service exists and the transfer gave an invoke id.
        if (const auto service = frame_->Ctx().CommService(); service && !facts.outcome.invokeId.empty())
            facts.results = service->GetTransactionResults(facts.outcome.invokeId);
        for (const auto& failed : frame::TallyTransfer(frame_->Session(), facts.outcome).failed)
            facts.notTransferred.emplace(failed.element, failed.why);
    }

    void WindowRead(StepFacts& facts, int32_t function) {
        facts.offline = !Online();
        const auto window = frame_->Open(function);
        // Fail returns nothing, so this records the failure and ends the step.
        if (!window) return Fail("function " + std::to_string(function) + " opened no window");
        // Gives the window time to do its reads before it closes, then time to finish closing.
        platform::app::EventLoop::Instance().Advance(4000);
        if (!frame_->Close(*window)) Fail("function " + std::to_string(function) + "'s window did not close");
        platform::app::EventLoop::Instance().Advance(1000);
    }

    // A parameter document of the unit element and value the step names.
    void Document(StepFacts& facts) {
        const Choice& c = facts.choice;
        const auto node = [](const std::string& name, const std::string& display) {
            return "<fdt:DtmVariable name=\"" + name + "\"><fdt:Value><fdt:Display string=\"" + display +
                   "\"/></fdt:Value></fdt:DtmVariable>";
        };
        const auto text = unitTexts_.find(c.code);
        char number[32];
        // The unit node shows the code as decimal text. The value shows the number, then "[text]"
        // when a unit text is wanted, or "[]" for a code with no known text. For example, 0.25
        // with a code whose text is "ab" gives "0.25[ab]".
        std::snprintf(number, sizeof number, "%.9g", static_cast<double>(c.number));
        const std::string unit = node(c.path, std::to_string(c.code));
        const std::string unitText = !c.unitText ? "" : "[" + (text == unitTexts_.end() ? "" : text->second) + "]";
        const std::string value = node(c.value, number + unitText);
        std::string nodes;
        switch (c.document) {
            case DocumentKind::UnitAlone: nodes = unit; break;
            case DocumentKind::UnitThenValue: nodes = unit + value; break;
            case DocumentKind::ValueThenUnit: nodes = value + unit; break;
            case DocumentKind::ValueAlone: nodes = value; break;
            case DocumentKind::EmptyUnit: nodes = node(c.path, ""); break;
        }
        const std::string document = "<FDT xmlns:fdt=\"urn:fdt:types\"><DtmParameter><ParameterSet>" + nodes +
                                     "</ParameterSet></DtmParameter></FDT>";
        // The current instance takes the document; documentTaken holds its answer.
        facts.documentTaken = Parameter().IDtmParameter_SetParameters("", document);
        // Which documents the DTM must take: a unit of its list alone or with
        // a value in it; a value in a unit that converts into its row's.
        bool taken = c.document != DocumentKind::EmptyUnit;
        // A block the data set's selector takes off the bus takes a value in
        // the unit its node gives, as a data set holds it.
        const Variant& selector = current_.elements.at("PHYS/IDENT_NUMBER_SELECTOR").value;
        // Off the bus means the selector holds 0 and the number read from the value's path, from
        // its sixth character on, is 5 or more.
        const bool offTheBus = selector.IsNumberType() && com::CDbl(selector) == 0 && std::atoi(c.value.c_str() + 5) >= 5;
        if (c.document == DocumentKind::ValueAlone) {
            const Variant& rowUnit = current_.elements.at(c.path).value;
            // A value alone is expected to be taken only when it has no unit text, when it is off
            // the bus, or when its code converts into the unit its row holds now.
            taken = !c.unitText || offTheBus ||
                    (rowUnit.IsNumberType() && units::Convertible(c.code, static_cast<int64_t>(com::CDbl(rowUnit))));
        }
        if (facts.documentTaken != taken)
            Fail(std::string("SetParameters answered ") + (facts.documentTaken ? "True" : "False") + " for " +
                 document.substr(document.find("<fdt:DtmVariable")));
    }
    platform::fdt::IDtmParameter& Parameter() const {
        // A Dtm without this interface makes the reference cast throw std::bad_cast.
        return dynamic_cast<platform::fdt::IDtmParameter&>(*frame_->Session().Dtm());
    }

    // Replaces the instance by one loaded from `file`, given the channel again.
    void LoadFrom(const std::string& file) {
        std::string refusal;
        // The refusal and the channel are checked separately, so both can be reported for one
        // load.
        frame_->LoadInstance(file, refusal);
        if (!refusal.empty()) Fail("the load was refused: " + refusal);
        if (!frame_->Connect()) Fail("the loaded instance did not take the communication channel");
    }
    bool Save() {
        std::string why;
        // On failure, why becomes part of the step's failure text.
        if (frame_->Session().SaveToFile(SavedFile(), &why)) return true;
        Fail("the data set was not stored: " + why);
        return false;
    }
    std::string SavedFile() const { return (folder_ / "saved.dataset").string(); }
    void SaveAndLoad(StepFacts& facts) {
        // replaced is set even when saving fails; a load follows only a successful save.
        facts.replaced = true;
        if (Save()) LoadFrom(SavedFile());
    }
    // The DTM's own document of the whole instance into a new instance,
    // which must take it as a load takes the data set.
    void DocumentInstance(StepFacts& facts) {
        // The document comes from the current instance before any new one exists.
        facts.replaced = true;
        const std::string document = Parameter().IDtmParameter_GetParameters("");
        const std::string file = (folder_ / "documented.dataset").string();
        {
            // The scope destroys the second session before LoadFrom replaces the instance from its
            // file.
            frame::FrameSession documented("DOCUMENTED");
            if (!documented.StartNew(frame_->Registry(), sweep::TypeDocument(model_)))
                return Fail("the new instance did not start");
            if (!dynamic_cast<platform::fdt::IDtmParameter&>(*documented.Dtm()).IDtmParameter_SetParameters("", document))
                Fail("SetParameters answered False for the DTM's own document");
            std::string why;
            if (!documented.SaveToFile(file, &why)) return Fail("the new instance was not stored: " + why);
            // Reached only after a successful save. An early return leaves the old instance in
            // place, although replaced is already set.
            documented.Release();
        }
        LoadFrom(file);
    }

    void OnTheDevice(const std::string& path, const std::string& value) {
        std::string refusal;
        // The refusal text from the device is added to the failure.
        if (!device_->SetValue(path, value, &refusal)) Fail("the device refused " + path + " = " + value + ": " + refusal);
    }

    Model model_;
    Switches switches_;
    std::filesystem::path folder_;
    std::unique_ptr<frame::PageFrame> frame_;
    SimulatedDevice* device_ = nullptr;
    // Unit code to text, from the unit elements' lists; Document uses it for a value's unit text.
    std::map<int64_t, std::string> unitTexts_;
    Judge judge_;
    // What the DTM and device held after the last step, which is the before of the next.
    Snapshot current_;
    // failures_ holds every failure so far; setup_ holds the current step's problems; trace_ holds
    // every step done.
    std::string failures_, setup_, trace_;
};

}  // namespace

std::string Run(const Sequence& sequence, const Switches& switches) {
    // One runner for each sequence, so each sequence starts from a new instance and device.
    Runner runner(sequence.model, switches);
    // The index is passed on only for numbering in the trace and failures.
    for (size_t i = 0; i < sequence.steps.size(); ++i) runner.Do(sequence.steps[i], i);
    return runner.Failures();
}

}  // namespace dtm::testing::sequence
