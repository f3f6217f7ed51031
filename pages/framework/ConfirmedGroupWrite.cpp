#include "pages/framework/ConfirmedGroupWrite.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/services/ProjectHelpers.h"
#include "model/elements/LanguageHelpers.h"
#include "model/elements/clsDataElement.h"
#include "platform/app/MessageBox.h"
#include "platform/com/Error.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/DtmGuiRegistry.h"
#include "platform/rt/OnlineService.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/TransactionResult.h"

namespace dtm {

namespace app = platform::app;
namespace com = platform::com;
namespace rt = platform::rt;

namespace {

// A value set for the device and not yet written: a read that lands before
// the write leaves it in the element (the write's answer clears the flag).
constexpr int32_t kFlagChangedOnline = 0x20;

void TraceIf(const PageBase& page, const std::string& member, const char* detail) {
    if (detail) page.Trace(member, detail);
}

clsDataElement& ElementOf(const rt::El& write) { return com::Deref(std::dynamic_pointer_cast<clsDataElement>(write)); }

// The commands on their way to one element (of open pages, or of pages closed
// after they went out), in the order of their clicks, and what the element
// gets back when none of them is carried out.
struct CommandsOnTheWay {
    // The value before the first of them, or the last one the device carried out.
    platform::Variant before;
    // The device's value at that point: another value there is a read since.
    platform::Variant deviceBefore;
    bool changedOnlineBefore = false;
    std::vector<std::pair<uint64_t, platform::Variant>> commands;  // serial, value sent
};

std::map<const clsDataElement*, CommandsOnTheWay>& OnTheWay() {
    static std::map<const clsDataElement*, CommandsOnTheWay> elements;
    return elements;
}

uint64_t NextSerial() {
    static uint64_t last = 0;
    return ++last;
}

// Takes the command off the element's list; the list, or none.
CommandsOnTheWay* TakeOff(uint64_t serial, const clsDataElement& element) {
    const auto it = OnTheWay().find(&element);
    if (it == OnTheWay().end()) return nullptr;
    std::erase_if(it->second.commands, [&](const auto& command) { return command.first == serial; });
    return &it->second;
}

// What became of the write in the process's own results: a transfer cut
// short before the write has no result for it.
rt::WriteEnd EndIn(const platform::P<rt::DTMContext>& ctx, const std::string& invokeId, const rt::El& write) {
    for (const auto& result : com::Deref(com::Deref(ctx).CommService()).GetTransactionResults(invokeId))
        if (result.IsWrite && result.DataElement == write) return rt::EndOf(&result);
    return {};
}

// The write as the DTM's messages name it: its element's label.
std::string LabelOf(const rt::El& write) {
    const clsDataElement& element = ElementOf(write);
    const std::string label = element.Label;
    return label.empty() ? element.Name : label;
}

bool Taken(const rt::WriteEnd& end) { return end.answer == rt::WriteAnswer::Taken; }

}  // namespace

GroupWriteResult ConfirmedGroupWriter::Write(PageBase& page, rt::TransGrp& group, const GroupWriteRequest& request) {
    const auto callback = std::dynamic_pointer_cast<rt::IPrivateProcess>(page.weak_from_this().lock());
    if (!callback) com::Raise(13, "The page takes no process callback", page.TypeName());
    const auto ctx = page.GetContext();
    auto& element = ElementOf(request.write);
    // Each write with the value its element held before the command.
    std::vector<std::pair<rt::El, platform::Variant>> writes{{request.write, request.previous}};
    for (const auto& more : request.moreWrites) writes.emplace_back(more, ElementOf(more).TransientValue);
    TraceIf(page, request.traceMember, request.traceAtEntry);
    for (const auto& write : writes) {
        if (com::Deref(ctx).UserLevel() >= ElementOf(write.first).RequiredUserLevel) continue;
        element.TransientValue = request.previous;
        ctx->MsgBox(GetLangText(ctx, "error_user_level_too_low"), app::kButtonsOKExclamation);
        return GroupWriteResult::NotAllowed;
    }
    // Nothing goes on the wire: the value goes back before any notice told
    // anyone of it. While the group is busy, the running transfer is not
    // joined: the click asks nothing and says why.
    if (group.IsBusy()) {
        element.TransientValue = request.previous;
        ctx->MsgBox(GetLangText(ctx, "error_command_running", platform::Variant::Str(request.arg1)),
                    app::kButtonsOKExclamation);
        return GroupWriteResult::Busy;
    }
    if (!request.promptKey.empty()) {
        const std::string prompt = GetLangText(ctx, request.promptKey, platform::Variant::Str(request.arg1));
        const bool confirmed = ctx->MsgBox(prompt, app::kButtonsYesNoQuestionDefaultNo) == app::kAnswerYes;
        if (!confirmed) {
            element.TransientValue = request.previous;
            return GroupWriteResult::Declined;
        }
        TraceIf(page, request.traceMember, request.traceConfirmed);
    }
    if (request.beforeWrite) request.beforeWrite();
    if (group.OpenConnection() == 0) {
        for (const auto& write : writes) group.AddRequest(write.first, true);
        for (const auto& read : request.reads) group.AddRequest(read, false);
        TraceIf(page, request.traceMember, request.traceOpened);
    }
    std::vector<bool> changedOnline;
    for (const auto& write : writes)
        changedOnline.push_back((ElementOf(write.first).StatusFlags() & kFlagChangedOnline) != 0);
    if (group.Execute(callback, true, true) == 0) {
        Running command{{},          group.GroupInvokeId(), request.arg1,        request.sayNotTaken,
                        request.whenTaken, request.traceMember, request.traceNotTaken};
        for (size_t i = 0; i < writes.size(); ++i) {
            auto& written = ElementOf(writes[i].first);
            // A cyclic read of the element may still be on its way: it must
            // not replace the command before the write takes it.
            written.SetStatusFlag(kFlagChangedOnline);
            auto& way = OnTheWay()[&written];
            if (way.commands.empty()) {
                way.before = writes[i].second;
                way.deviceBefore = written.DeviceValue;
                way.changedOnlineBefore = changedOnline[i];
            }
            const uint64_t serial = NextSerial();
            way.commands.emplace_back(serial, written.TransientValue);
            command.writes.push_back({writes[i].first, written.TransientValue, serial});
        }
        running_ = std::move(command);
        return GroupWriteResult::Started;
    }
    group.CloseConnection();
    element.TransientValue = request.previous;
    ctx->MsgBox(GetLangText(ctx, "error_at_write_status"), app::kButtonsOKOnly);
    TraceIf(page, request.traceMember, request.traceRefused);
    return GroupWriteResult::Refused;
}

GroupWriteEnd ConfirmedGroupWriter::Finished(PageBase& page, const rt::TransGrp& group, const std::string& invokeId) {
    if (!running_ || !group.OwnsInvokeId(invokeId)) return GroupWriteEnd::None;
    const Running command = std::move(*running_);
    running_.reset();
    const auto ctx = page.GetContext();
    std::vector<rt::WriteEnd> ends;
    for (const auto& write : command.writes) ends.push_back(EndIn(ctx, invokeId, write.write));
    Judge(ctx, command, ends, &page);
    return std::all_of(ends.begin(), ends.end(), Taken) ? GroupWriteEnd::Taken : GroupWriteEnd::NotTaken;
}

void ConfirmedGroupWriter::PageClosed(PageBase& page) {
    if (!running_) return;
    Running command = std::move(*running_);
    running_.reset();
    // Asked before the page releases its group, which drops writes none of which went out.
    const auto ctx = page.GetContext();
    command.letGo = ctx && ctx->GuiRegistry() && ctx->GuiRegistry()->ClosingAll();
    const auto online = ctx ? ctx->OnlineService() : nullptr;
    const bool waits = online && online->WriteWaits(*command.writes.front().write, command.invokeId);
    // A secret, which its page forgets as it closes, is not judged either.
    const bool secret = std::any_of(command.writes.begin(), command.writes.end(),
                                    [](const Sent& write) { return ElementOf(write.write).Secret; });
    if (!online || waits || secret) {
        for (const auto& write : command.writes) Ended(ctx, write, false);
        if (waits)
            ctx->MsgBox(GetLangText(ctx, "error_command_not_sent", platform::Variant::Str(command.command)),
                        app::kButtonsOKExclamation);
        return;
    }
    // A write has gone out, and the others go out after it: what became of
    // each judges the command, now or when it is known. A judge that goes
    // unheard (the instance released before the answer) takes the command
    // off its elements' lists all the same, so that no entry outlives its element.
    struct Unjudged {
        Running command;
        std::vector<rt::WriteEnd> ends;
        size_t unheard = 0;
        bool judged = false;
        ~Unjudged() {
            if (!judged) Forget(command);
        }
    };
    const auto pending = std::make_shared<Unjudged>();
    pending->command = command;
    pending->ends.resize(command.writes.size());
    pending->unheard = command.writes.size();
    const platform::W<rt::DTMContext> weak = ctx;
    const auto heard = [weak, pending](size_t i, rt::WriteEnd end) {
        pending->ends[i] = end;
        if (--pending->unheard > 0) return;
        const auto context = weak.lock();
        if (!context) return;
        pending->judged = true;
        Judge(context, pending->command, pending->ends, nullptr);
    };
    for (size_t i = 0; i < command.writes.size(); ++i) {
        const auto& write = command.writes[i].write;
        // Not followed: the transfer has ended and its end not yet reached the page.
        if (!online->FollowWrite(*write, command.invokeId, [heard, i](rt::WriteEnd end) { heard(i, end); }))
            heard(i, EndIn(ctx, command.invokeId, write));
    }
}

ConfirmedGroupWriter::~ConfirmedGroupWriter() {
    if (running_) Forget(*running_);
}

size_t ConfirmedGroupWriter::ElementsWithCommandsOnTheirWay() { return OnTheWay().size(); }

void ConfirmedGroupWriter::Forget(const Running& command) {
    for (const auto& write : command.writes) {
        const auto* element = dynamic_cast<const clsDataElement*>(write.write.get());
        if (const auto* way = element ? TakeOff(write.serial, *element) : nullptr; way && way->commands.empty())
            OnTheWay().erase(element);
    }
}

void ConfirmedGroupWriter::Judge(const platform::P<rt::DTMContext>& ctx, const Running& command,
                                 const std::vector<rt::WriteEnd>& ends, const PageBase* page) {
    for (size_t i = 0; i < command.writes.size(); ++i) Ended(ctx, command.writes[i], Taken(ends[i]));
    const bool taken = std::all_of(ends.begin(), ends.end(), Taken);
    if (taken && command.whenTaken) command.whenTaken();
    if (!taken && page) TraceIf(*page, command.traceMember, command.traceNotTaken);
    if (!ctx) return;
    // Let go with every page of the instance, a command is said in any case:
    // no page shows its end, nor will the data set the frame keeps.
    if (taken) {
        if (command.letGo)
            ctx->MsgBox(GetLangText(ctx, "txt_command_taken_window_closed", platform::Variant::Str(command.command)),
                        app::kButtonsOKExclamation);
        return;
    }
    // A command that a disconnect cut short is said whatever the request asks.
    const auto& comm = ctx->CommService();
    if (command.letGo || command.sayNotTaken || (comm && (!comm->IsOnline() || comm->DisconnectPending())))
        ctx->MsgBox(NotTakenText(ctx, command, ends), app::kButtonsOKExclamation);
}

std::string ConfirmedGroupWriter::NotTakenText(const platform::P<rt::DTMContext>& ctx, const Running& command,
                                               const std::vector<rt::WriteEnd>& ends) {
    using platform::Variant;
    const Variant name = Variant::Str(command.command);
    const auto heldBack = [](const rt::WriteEnd& end) { return end.heldBack != rt::TransactionResult::HeldBack::No; };
    if (std::any_of(ends.begin(), ends.end(), Taken)) {
        std::string parts;
        for (size_t i = 0; i < ends.size(); ++i) {
            if (Taken(ends[i])) continue;
            const Variant label = Variant::Str(LabelOf(command.writes[i].write));
            if (!parts.empty()) parts += "; ";
            if (heldBack(ends[i]))
                parts += GetLangText(ctx, "txt_part_held_back", label, Variant::Str(rt::HeldBackText(ends[i].heldBack)));
            else if (ends[i].answer == rt::WriteAnswer::Refused)
                parts += GetLangText(ctx, "txt_part_not_taken", label);
            else
                parts += GetLangText(ctx, "txt_part_answer_unknown", label);
        }
        return GetLangText(ctx, "error_command_taken_in_part", name, Variant::Str(parts));
    }
    // Nothing went out: the DTM held the first write back, and the others with it.
    if (std::all_of(ends.begin(), ends.end(), heldBack))
        return GetLangText(ctx, "error_command_held_back", name, Variant::Str(LabelOf(command.writes.front().write)),
                           Variant::Str(rt::HeldBackText(ends.front().heldBack)));
    const bool refused = std::any_of(ends.begin(), ends.end(),
                                     [](const rt::WriteEnd& end) { return end.answer == rt::WriteAnswer::Refused; });
    // With its page open, a command without an answer is said not carried out.
    return GetLangText(ctx, refused || !command.letGo ? "error_command_not_taken" : "error_command_answer_unknown", name);
}

void ConfirmedGroupWriter::Ended(const platform::P<rt::DTMContext>& ctx, const Sent& write, bool taken) {
    auto& element = ElementOf(write.write);
    CommandsOnTheWay* way = TakeOff(write.serial, element);
    if (!way) return;
    if (taken) {
        way->before = write.sent;
        way->deviceBefore = element.DeviceValue;
    }
    platform::Variant value;
    if (!way->commands.empty()) {
        // Another page's command is still on its way: the element holds the latest.
        value = way->commands.back().second;
    } else {
        const CommandsOnTheWay last = std::move(*way);
        OnTheWay().erase(&element);
        // The element holds what the device carried out, or read back since.
        if (taken) return;
        if (!last.changedOnlineBefore) element.ClearStatusFlag(kFlagChangedOnline);
        // A value read from the device since the first click is the device's: it takes the place.
        const bool read = !com::Identical(element.DeviceValue, last.deviceBefore);
        value = read ? platform::Variant(element.DeviceValue) : last.before;
    }
    if (com::Identical(element.TransientValue, value)) return;
    element.TransientValue = value;
    // The state of the data set is evaluated again and the rows redrawn; the
    // data set is as before, unless a save stored the command meanwhile.
    if (!ctx || !ctx->Parameters()) return;
    auto& params = *ctx->Parameters();
    params.NotifyRestored(write.write, "", !IsSameValue(value, params.ProjectValue(element)));
}

}  // namespace dtm
