/*
 * Drives one DTM object through the calls an FDT frame makes, holding the frame's container, its
 * communication channel and the created object in dtm_. Create must come first, since every other
 * step reaches the DTM through dtm_; StartNew and StartStored chain the steps in the frame's order
 * and stop at the first refusal. Saving and loading go through a property bag: SaveToFile checks
 * the target before the DTM stores, and puts back the DTM's saved state when the write fails.
 * Transfers and the release of communication advance the shared event loop while watching the
 * container's event log for the DTM's answer.
 */
#include "frame/FrameSession.h"

#include <algorithm>
#include <climits>

#include "core/dtm/DTMState.h"
#include "core/dtm/PageInterfaces.h"
#include "frame/FrameTime.h"
#include "platform/app/EventLoop.h"
#include "platform/app/Path.h"
#include "platform/archive/Archive.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Error.h"
#include "platform/com/IPersistPropertyBag.h"
#include "platform/fdt/Boundary.h"
#include "platform/fdt/DtmInterfaces.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmGuiRegistry.h"
#include "platform/rt/IPrivateDataElement.h"
#include "platform/rt/Parameters.h"
#include "platform/win/Guid.h"

namespace dtm::frame {

using platform::fdt::InvokeFromFrame;

namespace {
constexpr const char* kDtmProgId = "RG38N226_4_07.DTMMain";
}

// The two numbers are written in decimal into the DtmDeviceType element's attributes; the defaults
// use kManufacturerId and kRxd218.
std::string DeviceTypeDocument(int manufacturerId, int deviceTypeId) {
    return "<FDT xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:DtmDeviceType manufacturerId=\"" +
           std::to_string(manufacturerId) + "\" deviceTypeId=\"" + std::to_string(deviceTypeId) + "\"/></FDT>";
}

namespace {

// "N " and the words for one or for several, then the first three names.
std::string NamedElements(const std::vector<std::string>& names, const char* one, const char* several) {
    // With four names and the plural words the text is "4", the words, then "A", "B", "C" and an
    // ellipsis; one name gives "1", the singular words and that name alone.
    constexpr size_t kNamed = 3;
    // No names give "", which the callers pass on as nothing to report.
    if (names.empty()) return "";
    std::string text = std::to_string(names.size()) + (names.size() == 1 ? one : several);
    for (size_t i = 0; i < names.size() && i < kNamed; ++i) text += (i ? ", \"" : "\"") + names[i] + "\"";
    if (names.size() > kNamed) text += ", …";
    return text;
}

}  // namespace

std::string ElementsWithoutEntryText(const LoadReport& report) {
    return NamedElements(report.elementsWithoutEntry, " element had no entry in the file and holds its default: ",
                         " elements had no entry in the file and hold their defaults: ");
}

std::string ElementsChangedText(const LoadReport& report) {
    return NamedElements(report.elementsChanged, " element was changed to fit the others and differs from the file: ",
                         " elements were changed to fit the others and differ from the file: ");
}

FrameSession::FrameSession(std::string systemTag)
    : systemTag_(std::move(systemTag)),
      container_(std::make_shared<FrameContainer>()),
      communication_(std::make_shared<FrameCommunication>()) {}

bool FrameSession::Create(platform::com::ClassRegistry& factory) {
    dtm_ = InvokeFromFrame("frame-Create", [&] { return factory.CreateObject(kDtmProgId); }, nullptr);
    // An object of another kind is dropped, so dtm_ holds either a DTM or null.
    if (!std::dynamic_pointer_cast<platform::fdt::IDtm>(dtm_)) dtm_.reset();
    return dtm_ != nullptr;
}

platform::fdt::IDtm& FrameSession::IDtm() const {
    return platform::com::Deref(std::dynamic_pointer_cast<platform::fdt::IDtm>(dtm_));
}

std::shared_ptr<platform::rt::DTMContext> FrameSession::Context() const {
    // Null both without a DTM and for one that provides no context.
    auto provider = std::dynamic_pointer_cast<IDtmContextProvider>(dtm_);
    return provider ? provider->DTMContext() : nullptr;
}

bool FrameSession::Environment() { return IDtm().IDtm_Environment(systemTag_, container_); }
bool FrameSession::InitNew(const std::string& deviceTypeDocument) { return IDtm().IDtm_InitNew(deviceTypeDocument); }
bool FrameSession::Config(const std::string& userInfo) { return IDtm().IDtm_Config(userInfo); }
bool FrameSession::SetCommunication() { return IDtm().IDtm_SetCommunication(communication_); }

bool FrameSession::ReleaseCommunication() {
    // The log size is taken before the request, so only an OnPreparedToReleaseCommunication sent
    // after it counts.
    const size_t before = container_->Events().size();
    if (!IDtm().IDtm_PrepareToReleaseCommunication()) return false;
    auto& loop = platform::app::EventLoop::Instance();
    // When the loop runs out of pending work without that event, IDtm_ReleaseCommunication is
    // still called.
    while (!container_->HasEventSince(before, "OnPreparedToReleaseCommunication") && loop.PendingCount() > 0)
        loop.Advance(1);
    return IDtm().IDtm_ReleaseCommunication();
}

bool FrameSession::Release() {
    if (!IDtm().IDtm_PrepareToRelease()) return false;
    // The reference is kept when the DTM refuses to prepare, so the session can still reach it.
    dtm_.reset();
    return true;
}

bool FrameSession::Persist(const char* where, bool store, platform::com::PropertyBag& bag) {
    auto persist = std::dynamic_pointer_cast<platform::com::IPersistPropertyBag>(dtm_);
    if (!persist) return false;
    // The last argument, False, is what the session answers when the DTM's call fails at the frame
    // boundary.
    return InvokeFromFrame(where, [&] {
        if (store)
            persist->Class_WriteProperties(bag);
        else
            persist->Class_ReadProperties(bag);
        return true;
    }, false);
}

bool FrameSession::Save(platform::com::PropertyBag& bag) { return Persist("frame-Save", true, bag); }
bool FrameSession::Load(platform::com::PropertyBag& bag) { return Persist("frame-Load", false, bag); }

void FrameSession::KeepComponentFiles(platform::win::ComponentFiles files) {
    platform::win::KeepComponentFiles(files);
    // The files are registered with the platform first, then kept so that SaveToFile can add them
    // to its own check.
    componentFiles_ = std::move(files);
}

bool FrameSession::SaveToFile(const std::string& path, std::string* why) {
    platform::win::ComponentFiles kept = componentFiles_;
    // The application's own folder is guarded along with the component files.
    kept.folders.push_back(platform::app::Path());
    // The guard's own reason is said as it is; the system's after what failed.
    std::string refusal, reason;
    // Each answer of the guard is recorded in refusal, so refused() can tell a refusal by the
    // guard from a system failure reported in reason.
    const platform::win::ReplaceCheck check = [&refusal, guard = platform::win::ComponentFileCheck(path, kept)](
                                                  const auto& folder, const auto& name, const auto* file) {
        return refusal = guard(folder, name, file);
    };
    const auto refused = [&] {
        if (why) *why = refusal.empty() ? "the file cannot be written: " + reason : refusal;
        return false;
    };
    // Stored it could be, name by name, but not loaded again.
    if (path.size() >= PATH_MAX) {
        // A name of PATH_MAX bytes or more leaves no room for the terminating zero that the system
        // counts in that limit.
        reason = "its name is " + std::to_string(path.size()) + " bytes long; the system takes a file's name of at most " +
                 std::to_string(PATH_MAX - 1) + " bytes";
        return refused();
    }
    // Asked before the DTM stores anything, and again by the write itself.
    if (!platform::win::MayReplaceFile(path, &reason, check)) return refused();
    // The DTM counts itself saved once it has stored into the bag: when the
    // file is not written, its modified mark and data-set state come back.
    const auto ctx = Context();
    const auto parameters = ctx ? ctx->Parameters() : nullptr;
    // Taken before Save; without parameters or a DataStatus element, the matching restore below is
    // skipped.
    const bool modified = parameters && parameters->Modified();
    const auto status = parameters ? parameters->Find("~/DataStatus") : nullptr;
    const platform::Variant state = status ? status->TransientValue() : platform::Variant();
    platform::com::PropertyBag bag;
    if (!Save(bag)) {
        if (why) *why = "the DTM did not store its data set";
        return false;
    }
    if (bag.SaveToFile(path, &reason, check)) {
        // Stored, though perhaps not yet on the disk.
        if (why) *why = reason;
        return true;
    }
    // This fills why; the False answer is given only at the end, after the state is put back.
    refused();
    if (parameters) parameters->Modified(modified);
    if (status) {
        status->TransientValue(state);
        // The GUI is told of the restored status, so the data-set state it shows matches it again.
        platform::com::Deref(ctx->GuiRegistry()).NotifyParameterChanged(status, "");
    }
    return false;
}

LoadReport FrameSession::LoadFromFile(const std::string& path) {
    platform::com::PropertyBag bag;
    try {
        bag = platform::com::PropertyBag::LoadFromFile(path);
    } catch (const platform::com::ComError&) {
        // An unreadable file gives a default report: fileRead and loaded are both false, and no
        // entries are listed.
        return {};
    }
    return LoadFromBag(bag);
}

LoadReport FrameSession::LoadFromBag(platform::com::PropertyBag& bag) {
    LoadReport report;
    report.fileRead = true;
    // Each entry is checked on its own before the load, so damaged entries are reported even when
    // the DTM then refuses the bag.
    for (const auto& name : bag.Names()) {
        bool damaged = false;
        try {
            damaged = !platform::com::HoldsDataValue(bag.ReadProperty(name));
        } catch (const platform::com::ComError&) {
            damaged = true;
        }
        if (damaged) report.damagedEntries.push_back(name);
    }
    // The bag is loaded whatever the check above found.
    report.loaded = Load(bag);
    // An entry that reads well as such but that its element cannot read (an
    // octet string that is no hex text) leaves the element at its default too.
    if (report.loaded)
        for (const auto& name : Context()->EntriesNotTaken())
            if (std::find(report.damagedEntries.begin(), report.damagedEntries.end(), name) ==
                report.damagedEntries.end())
                report.damagedEntries.push_back(name);
    // A file cut short loads all the same: what it lacks holds its default.
    if (report.loaded)
        for (const auto& element : *Context()->Parameters())
            if (!bag.Contains(element->Name())) report.elementsWithoutEntry.push_back(element->Name());
    // Repeated entries are listed whether or not the load succeeded.
    report.repeatedEntries = bag.RepeatedNames();
    if (report.loaded) report.elementsChanged = Context()->EntriesChanged();
    // The archive drops the journal lines it cannot read; the entry as a whole read well.
    if (report.loaded)
        if (const auto state = std::dynamic_pointer_cast<dtm::DTMState>(Context()->StateObject()); state && state->Archive)
            if (const size_t lines = state->Archive->DamagedLines(); lines > 0)
                report.damagedEntries.push_back("Archive.Journal (" + std::to_string(lines) +
                                                (lines == 1 ? " line" : " lines") + " dropped)");
    return report;
}

bool FrameSession::StartNew(platform::com::ClassRegistry& factory, const std::string& deviceTypeDocument) {
    // The && chain stops at the first refusal and leaves the created DTM in dtm_; Config uses its
    // default user.
    return Create(factory) && Environment() && InitNew(deviceTypeDocument) && Config();
}

LoadReport FrameSession::StartStored(platform::com::ClassRegistry& factory, const std::string& path) {
    return StartStored(factory, [&] { return LoadFromFile(path); });
}

LoadReport FrameSession::StartStored(platform::com::ClassRegistry& factory, platform::com::PropertyBag& bag) {
    return StartStored(factory, [&] { return LoadFromBag(bag); });
}

LoadReport FrameSession::StartStored(platform::com::ClassRegistry& factory, const std::function<LoadReport()>& load) {
    LoadReport report;
    report.attempted = true;
    // A refused Create returns with attempted set, while fileRead and loaded stay false.
    if (!Create(factory)) return report;
    report = load();
    // load() returns a fresh report, so the flag has to be set again.
    report.attempted = true;
    // The data set is loaded before Environment and Config run; a refusal by either turns loaded
    // back to false.
    if (report.loaded) report.loaded = Environment() && Config();
    return report;
}

}  // namespace dtm::frame

namespace dtm::frame {

TransferOutcome FrameSession::Upload(const std::string& path, const ProgressView& progress) {
    return Transfer(true, path, progress);
}

TransferOutcome FrameSession::Download(const std::string& path, const ProgressView& progress) {
    return Transfer(false, path, progress);
}

TransferOutcome FrameSession::Transfer(bool upload, const std::string& path, const ProgressView& progress) {
    TransferOutcome outcome;
    auto online = std::dynamic_pointer_cast<platform::fdt::IDtmOnlineParameter>(dtm_);
    if (!online) return outcome;
    // A fresh GUID for each request, matched against the first argument of the finishing event.
    const std::string invokeId = platform::win::NewGuidString();
    outcome.invokeId = invokeId;
    const char* finished = upload ? "OnUploadFinished" : "OnDownloadFinished";
    const auto& events = container_->Events();
    // Taken before the request, so events the DTM posts while accepting it are still read.
    size_t seen = events.size();
    outcome.requested = upload ? online->IDtmOnlineParameter_UploadRequest(invokeId, path)
                               : online->IDtmOnlineParameter_DownloadRequest(invokeId, path);
    if (!outcome.requested) return outcome;
    auto& loop = platform::app::EventLoop::Instance();
    while (!outcome.finished) {
        {
            const FrameTime::Charge frameTime;  // the events read and the progress shown
            // Events the log let go meanwhile are passed over; the end is the newest.
            for (seen = std::max(seen, events.first()); seen < events.size(); ++seen) {
                const FrameEvent& e = events[seen];
                if (e.name == "OnProgress" && progress && e.args.size() == 3)
                    progress(std::stoi(e.args[1]), e.args[2] == "True");
                // Only the finishing event for this invokeId ends the wait, and ok needs a second
                // argument of exactly "True".
                if (e.name == finished && !e.args.empty() && e.args[0] == invokeId) {
                    outcome.finished = true;
                    outcome.ok = e.args.size() > 1 && e.args[1] == "True";
                }
            }
        }
        // The wait also stops when the loop has no pending work, returning with finished false.
        if (outcome.finished || loop.PendingCount() == 0) break;
        // Straight to the next piece of work, which is where anything can happen.
        loop.Advance(std::max<int64_t>(loop.NextDueIn(), 1));
    }
    return outcome;
}

}  // namespace dtm::frame
