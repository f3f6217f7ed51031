/*
 * Interprets a line-based script against a PageFrame. Each line is tokenized, echoed when asked,
 * looked up case-insensitively in a table of commands and run as a member function that drives the
 * DTM, its pages, the simulated device and the virtual clock of the event loop. After every line
 * the interpreter reports the new message boxes, sunk errors and container events, keeping a
 * seen-index for each. Misuse, refusals, failures and trapped errors are counted apart, and
 * ExitCode ranks them. RunPageScript builds the interpreter, feeds it the stream line by line,
 * then calls End to release the instance before the exit code is read.
 */
#include "frame/PageScript.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/channels/SlaveBusParamSet.h"
#include "core/channels/clsChannel.h"
#include "frame/DeviceChoice.h"
#include "frame/DeviceHeldValue.h"
#include "frame/EndingSignal.h"
#include "frame/FrameTransfer.h"
#include "frame/FunctionList.h"
#include "model/elements/LanguageHelpers.h"
#include "model/elements/clsDataElement.h"
#include "frame/PageScriptInterpreter.h"
#include "platform/app/ErrorSink.h"
#include "platform/app/Path.h"
#include "platform/app/EventLoop.h"
#include "platform/app/MessageBox.h"
#include "platform/com/Error.h"
#include "platform/com/TextCoding.h"
#include "platform/com/VbText.h"
#include "platform/rt/ChannelList.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/DtmCommService.h"
#include "platform/rt/DtmGuiRegistry.h"
#include "platform/rt/IPrivateFunctions.h"
#include "platform/rt/LanguageDictionary.h"
#include "platform/rt/Parameters.h"
#include "platform/rt/ProfibusChannelParameter.h"
#include "platform/rt/UserInfo.h"
#include "platform/ui/Description.h"
#include "platform/win/Files.h"
#include "platform/xml/Dom.h"

namespace dtm::frame {

namespace app = platform::app;
namespace vb = platform::com::vb;
using platform::ui::Quote;

namespace {

std::string AnswerName(int32_t answer) {
    static const char* const kNames[] = {"?", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    // Codes 1 to 7 index the table, so 6 gives "Yes" and 9 gives "9". Answer matches typed words
    // against these names, so this spelling is what a script writes.
    return answer >= 1 && answer <= 7 ? kNames[answer] : std::to_string(answer);
}

std::string Hex(uint8_t value) {
    static const char* const kDigits = "0123456789ABCDEF";
    // The high nibble comes first and the result always has two digits: 0xA5 gives "A5" and 7
    // gives "07".
    return std::string{kDigits[value >> 4], kDigits[value & 15]};
}

std::string LanguageRefusal(int32_t kept) {
    return "the dictionary has no such language; the language stays " + std::to_string(kept);
}

// "{01 A0}"; `masked` shows each byte as "**" (a secret's, as the traces mask it).
std::string Bytes(const std::vector<uint8_t>& bytes, bool masked = false) {
    std::string text = "{";
    // Bytes 0x01 and 0xA0 give "{01 A0}", and no bytes give "{}". Masking keeps the count, so
    // three secret bytes show as "{** ** **}".
    for (size_t i = 0; i < bytes.size(); ++i) text += (i ? " " : "") + (masked ? "**" : Hex(bytes[i]));
    return text + "}";
}

}  // namespace

namespace {
// The one function offered only with the developer features.
constexpr int32_t kTransactionMonitorFunction = 97;
// The user levels a frame gives: observer 0 to planning engineer 3.
constexpr int32_t kLowestLevel = 0, kHighestLevel = 3;
}  // namespace

PageScriptInterpreter::PageScriptInterpreter(std::ostream& out, const PageScriptOptions& options, std::ostream* err)
    : out_(out), err_(err), options_(options) {
    // A device name that FindDevice does not know falls back to the first entry of kDevices.
    const DeviceChoice* device = FindDevice(options.device);
    if (!device) device = &kDevices[0];
    // Without a folder of its own the DTM would write into the real one.
    if (!NotStarted().empty()) return;
    // Boxes and errors recorded before this run count as seen, so ReportMeanwhile says only the
    // run's own. errorsAtStart_ is also the baseline that --strict compares against in ExitCode.
    boxesSeen_ = app::MessageBoxHandler::Instance().Records().size();
    errorsAtStart_ = errorsSeen_ = app::ErrorSink::Instance().Errors().size();
    frame_ = std::make_unique<PageFrame>(DeviceTypeDocument(kManufacturerId, device->deviceTypeId), device->model);
    // The files the DTM reads from the real folder too, besides the script's
    // copy, nothing in the copy, which goes at the end of the run, and not
    // the script that is running.
    frame_->Session().KeepComponentFiles({{folder_.Original()}, options.moduleFile, folder_.Path(), options.scriptFile});
    if (!frame_->Started()) {
        Line("! the DTM did not start");
        ReportMeanwhile();
        return;
    }
    frame_->Ctx().UserInfo()->UserLevel(options.userLevel);
    // SetLanguage answers the language the registry holds after the set. A different value means
    // the dictionary lacks the requested lcid, and the run stops as a bad option that lists the
    // languages the dictionary has.
    const int32_t lcid = SetLanguage(options.lcid);
    if (lcid != options.lcid) {
        badOption_ = "bad option --lcid " + std::to_string(options.lcid) + ": the dictionary has no such language; " +
                     "it has " + DictionaryLanguages();
        return;
    }
    Line(std::string("frame ") + device->name + ", user level " + std::to_string(options.userLevel) + ", language " +
         std::to_string(lcid));
    // With --online the command is run as if the script began with `connect`; the empty argument
    // list passes its Need check.
    if (options.online) Connect({});
    ReportMeanwhile();
}

const std::map<std::string, PageScriptInterpreter::Command>& PageScriptInterpreter::Commands() {
    using I = PageScriptInterpreter;
    // The table is built once. Its keys are lower case and Run lower-cases the script's first
    // word, so "Open" and "OPEN" both find `open`. Every handler receives only the words after the
    // command.
    static const std::map<std::string, Command> commands = {
        {"connect", &I::Connect}, {"disconnect", &I::Disconnect}, {"level", &I::Level}, {"lang", &I::Lang},
        {"lock", &I::Lock},       {"functions", &I::Functions},   {"open", &I::Open},   {"pages", &I::Pages},
        {"use", &I::Use},         {"close", &I::Close},           {"show", &I::Show},   {"rows", &I::Rows},
        {"type", &I::Type},       {"edit", &I::Edit},             {"enter", &I::Enter}, {"cancel", &I::Cancel},
        {"select", &I::Select},   {"bits", &I::Bits},             {"key", &I::Key},     {"menu", &I::Menu},
        {"click", &I::Click},     {"check", &I::Check},           {"tab", &I::Tab},     {"focus", &I::Focus},
        {"answer", &I::Answer},   {"tick", &I::Tick},             {"run", &I::RunLoop}, {"device", &I::Device},
        {"expect", &I::Expect},   {"channels", &I::Channels},     {"developer", &I::Developer},
        {"channel", &I::Channel}, {"file", &I::File},             {"find", &I::Find},   {"keys", &I::Keys},
        {"state", &I::State},     {"save", &I::Save},             {"load", &I::Load},   {"trace", &I::Trace},
        {"upload", &I::Upload},   {"download", &I::Download},
    };
    return commands;
}

void PageScriptInterpreter::RunLine(const std::string& line) {
    // Every line is counted, blank ones too, so the line numbers written to the error stream match
    // the script file.
    ++lineNumber_;
    const ScriptLine parsed = TokenizeScriptLine(line);
    // A blank line returns before the queued answers are looked at, so blank lines between
    // `answer` and its command do not cost the answers.
    if (parsed.tokens.empty() && parsed.error.empty()) return;
    // Answers queued with `answer` are for the boxes of the command after
    // them; any left when the next one starts are dropped.
    const bool answering = !parsed.tokens.empty() && vb::LCase(parsed.tokens.front().text) == "answer";
    // Answer sets the flag; the next other command clears it without dropping and runs with the
    // answers. The command after that finds the flag false and drops any answers left. Consecutive
    // `answer` lines leave the flag set, so their answers add up for the same command.
    if (!answering && !std::exchange(answersAwaitCommand_, false)) DropUnusedAnswers();
    // The echo is the command as written: a CR before the line feed ends the line.
    if (options_.echo)
        out_ << "> " << EscapedControls(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line) << "\n";
    // A tokenizer error is counted as misuse, just like an unknown command or a bad argument.
    if (!parsed.error.empty()) WrongUse(parsed.error);
    else if (!frame_->Started()) WrongUse("no DTM");
    else Run(parsed.tokens);
    ReportMeanwhile();
}

void PageScriptInterpreter::Run(const Args& words) {
    const auto& commands = Commands();
    const auto it = commands.find(vb::LCase(words.front().text));
    if (it == commands.end()) {
        WrongUse("unknown command " + Quote(words.front().text));
        return;
    }
    // This is decided before the call, so an error the component raises inside `expect` counts
    // both as a trapped error and as a failed expectation.
    const bool isExpect = it->second == &PageScriptInterpreter::Expect;
    try {
        (this->*(it->second))(Args(words.begin() + 1, words.end()));
    } catch (const UsageError& e) {
        WrongUse(e.message);
    } catch (...) {
        // An error the component raised through the command: trapped here.
        const auto error = app::DescribeCurrentException(words.front().text);
        // Any exception other than UsageError is described by number and text and counted as
        // trapped, and the script goes on with its next line.
        Line("error: " + std::to_string(error.number) + ": " + error.description);
        ++errorsTrapped_;
        if (isExpect) ++expectFailures_;
    }
}

int PageScriptInterpreter::ExitCode() const {
    // The checks run in order of rank. Misuse beats failures, and failures beat the strict-mode
    // count of trapped errors, refusals and new sink errors. Failed expectations come last. For
    // example, a refused unlock plus a failed expect exits with kScriptExpectFailed, but with
    // --strict it exits with kScriptErrorTrapped.
    if (commandErrors_ > 0) return kScriptCommandError;
    if (failures_ > 0) return kScriptErrorTrapped;
    if (options_.strict &&
        (errorsTrapped_ > 0 || refusals_ > 0 || app::ErrorSink::Instance().Errors().size() > errorsAtStart_))
        return kScriptErrorTrapped;
    if (expectFailures_ > 0) return kScriptExpectFailed;
    return kScriptOk;
}

void PageScriptInterpreter::ReportMeanwhile(bool frameEvents) {
    const auto& boxes = app::MessageBoxHandler::Instance().Records();
    for (; boxesSeen_ < boxes.size(); ++boxesSeen_) {
        const auto& box = boxes[boxesSeen_];
        Line("? [" + std::to_string(box.buttons) + "] " + Quote(box.prompt) + " -> " + AnswerName(box.answer));
    }
    const auto& errors = app::ErrorSink::Instance().Errors();
    // After a clear, every error now in the list is reported as new, since counting restarts from
    // the first one.
    if (errors.size() < errorsSeen_) errorsSeen_ = 0;  // cleared meanwhile
    for (; errorsSeen_ < errors.size(); ++errorsSeen_) {
        const auto& error = errors[errorsSeen_];
        Line("! error " + std::to_string(error.number) + ": " + error.description + " (" + error.where + ")");
        ++errorsTrapped_;
    }
    // End passes false, so the events its release raises are not reported; boxes and errors still
    // are.
    if (!frameEvents || !frame_->Started()) return;
    const auto& events = frame_->Session().Container()->Events();
    // events.first() is the index of the oldest event still held. Events dropped before they were
    // seen are skipped, not indexed.
    for (eventsSeen_ = std::max(eventsSeen_, events.first()); eventsSeen_ < events.size(); ++eventsSeen_) {
        // The progress and the end of the frame's own transfers: `upload`
        // and `download` say them.
        const std::string& name = events[eventsSeen_].name;
        if (name == "OnProgress" || name == "OnUploadFinished" || name == "OnDownloadFinished") continue;
        std::string text = "~ " + name;
        for (const auto& arg : events[eventsSeen_].args) text += " " + Quote(arg);
        Line(text);
    }
}

void PageScriptInterpreter::Refused(const std::string& text, bool failure, const std::vector<std::string>& below) {
    Line(text);
    for (const auto& line : below) Line(line);
    // A failure and a refusal weigh differently in ExitCode: a failure always makes the run fail,
    // while a refusal matters only under --strict.
    ++(failure ? failures_ : refusals_);
    if (!err_) return;
    *err_ << "dtm_frame_cli: line " << lineNumber_ << ": " << EscapedControls(Mask(text)) << "\n";
    for (const auto& line : below) *err_ << EscapedControls(Mask(line)) << "\n";
}

void PageScriptInterpreter::WrongUse(const std::string& message) {
    Line("error: " + message);
    ++commandErrors_;
    if (err_) *err_ << "dtm_frame_cli: line " << lineNumber_ << ": error: " << EscapedControls(Mask(message)) << "\n";
}

std::string PageScriptInterpreter::Mask(std::string text) const {
    // Each invoke id of a page opened by this run is masked, since ids are new on every run.
    for (const auto& id : invokeIds_) text = MaskInvokeId(std::move(text), id);
    // The run's component folder differs on every run.
    if (!folder_.Path().empty())
        for (size_t at = text.find(folder_.Path()); at != std::string::npos; at = text.find(folder_.Path(), at))
            text.replace(at, folder_.Path().size(), "<folder>");
    return text;
}

PageSession& PageScriptInterpreter::Current() {
    // Pages that closed on their own request are forgotten first. When the current name is gone,
    // the page opened last becomes current.
    std::erase_if(pages_, [](const OpenPage& p) { return p.session->Dropped(); });
    for (const auto& page : pages_)
        if (page.name == current_) return *page.session;
    if (pages_.empty()) throw UsageError{"no page open"};
    current_ = pages_.back().name;
    return *pages_.back().session;
}

void PageScriptInterpreter::Need(const Args& args, size_t min, size_t max, const char* usage) {
    if (args.size() < min || args.size() > max) throw UsageError{std::string("usage: ") + usage};
}

int64_t PageScriptInterpreter::Number(const ScriptToken& word, int64_t min, int64_t max) {
    int64_t value = 0;
    const std::string& text = word.text;
    // Only text longer than "0x" counts as hex. "0x1F" gives 31, while "0x" alone is read as
    // decimal and fails at the 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.data() + (hex ? 2 : 0);
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value, hex ? 16 : 10);
    // Digits followed by other characters, such as "12ab", stop from_chars early and are rejected
    // as not a number.
    if (text.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range) ||
        end != text.data() + text.size())
        throw UsageError{"not a number: " + Quote(text)};
    // A value too big for int64, such as "99999999999999999999", is reported as out of range
    // rather than as not a number.
    if (ec == std::errc::result_out_of_range || value < min || value > max)
        throw UsageError{text + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")"};
    return value;
}

bool PageScriptInterpreter::OnOff(const ScriptToken& word) {
    const std::string text = vb::LCase(word.text);
    if (text == "on") return true;
    if (text == "off") return false;
    throw UsageError{"on or off expected, not " + Quote(word.text)};
}

// ---- Frame ----

namespace {

// The read of the identity that ended a connect: "the read of its manufacturer id (slot 0 index 26)".
std::string IdentityReadText(const platform::rt::DtmCommService::IdentityRead& read) {
    using Service = platform::rt::DtmCommService;
    // Any index other than the manufacturer-id index is named the device id read.
    const char* part = read.index == Service::kManufacturerIdIndex ? "manufacturer id " : "device id ";
    return std::string("the read of its ") + part + "(slot " + std::to_string(read.slot) + " index " +
           std::to_string(read.index) + ")";
}

// Why the DTM's connect did not bring it online; an error answer is named
// with its text from the instance's list of command errors.
std::string ConnectRefusal(const platform::rt::DtmCommService& service, const platform::rt::Parameters& params) {
    using Failure = platform::rt::DtmCommService::ConnectFailure;
    // The identity read is fetched before the switch; only the two identity cases use it.
    const auto read = service.LastIdentityRead();
    switch (service.LastConnectFailure()) {
        case Failure::NotSent: return "the DTM could not send the connect";
        case Failure::Refused: return "the connect was answered with an error";
        case Failure::NoAnswer: return "no answer from the device: its identity could not be read";
        case Failure::IdentityRefused: {
            std::string text = "the device answered " + IdentityReadText(read) + " with error 0x" + Hex(read.errorCode);
            const auto tag = std::dynamic_pointer_cast<clsDataElement>(params.Find("~/Tag"));
            // The error code is named only when the instance's "~/Tag" element is a clsDataElement
            // that has a text for that code.
            const std::string name = tag ? tag->GetStrCommandErrorFromIndex(read.errorCode) : std::string();
            return name.empty() ? text : text + " (" + name + ")";
        }
        case Failure::IdentityUnreadable:
            return "the device's answer to " + IdentityReadText(read) + " holds no identity";
        case Failure::WrongType: return "the device's type does not match the instance, and the connect was cancelled";
        case Failure::Dropped: return "the connection was dropped before it was online";
        case Failure::None: break;
    }
    // Failure::None reaches this line: the service is not online yet, but no failure has been
    // recorded.
    return "the connect did not end";
}

}  // namespace

// The frame hands the DTM its channel; the DTM connects on demand, so the
// command asks it to go online and waits (on the virtual clock) for the
// answer, and for a connection the DTM gives up to be released.
void PageScriptInterpreter::Connect(const Args& args) {
    Need(args, 0, 0, "connect");
    if (!frame_->Connect()) {
        Refused("connect: refused (the DTM did not take the communication channel)");
        return;
    }
    auto& service = platform::com::Deref(frame_->Ctx().CommService());
    // The result sits behind a shared pointer because the callback captures it by value and may
    // outlive this command if it is never called. An empty optional means no answer yet.
    auto online = std::make_shared<std::optional<bool>>();
    if (!service.IsOnline()) {
        service.WhenOnline([online](bool ok) { *online = ok; });
        auto& loop = app::EventLoop::Instance();
        // A refusal alone does not end the wait while the service is still active. The clock moves
        // 1 ms at a time and stops once nothing is pending, so a silent DTM cannot hold the
        // command for ever.
        const auto waiting = [&] { return !online->has_value() || (!**online && service.IsActive()); };
        while (waiting() && loop.PendingCount() > 0) loop.Advance(1);
    }
    if (service.IsOnline()) Line("connected");
    else Refused("connect: refused (" + ConnectRefusal(service, platform::com::Deref(frame_->Ctx().Parameters())) +
                 "; the DTM is offline)");
}

void PageScriptInterpreter::Disconnect(const Args& args) {
    Need(args, 0, 0, "disconnect");
    if (frame_->Disconnect()) Line("disconnected");
    else Refused("disconnect: refused (the DTM did not release the communication)");
}

void PageScriptInterpreter::Level(const Args& args) {
    Need(args, 1, 1, "level N");
    const auto level = static_cast<int32_t>(Number(args[0], kLowestLevel, kHighestLevel));
    frame_->Ctx().UserInfo()->UserLevel(level);
    // Kept in the options so that `load` can give the new instance the same user level.
    options_.userLevel = level;
    Line("user level " + std::to_string(level));
}

std::string PageScriptInterpreter::DictionaryLanguages() {
    std::string list;
    // Languages are read from the lcid attributes of the dictionary document and joined with ", ".
    // The answer is "none" when there is no document or it lists no language.
    const auto dictionary = frame_->Ctx().Dictionary()->DictionaryDocument();
    if (dictionary)
        for (const auto& language : dictionary->SelectNodes("Dictionary/Language"))
            list += (list.empty() ? "" : ", ") + platform::com::CStr(language->GetAttribute("lcid"));
    return list.empty() ? "none" : list;
}

int32_t PageScriptInterpreter::SetLanguage(int32_t lcid) {
    auto& registry = platform::com::Deref(frame_->Ctx().GuiRegistry());
    registry.LanguageId(lcid);
    return registry.LanguageId();
}

void PageScriptInterpreter::Lang(const Args& args) {
    Need(args, 1, 1, "lang LCID");
    const auto lcid = static_cast<int32_t>(Number(args[0]));
    const int32_t now = SetLanguage(lcid);
    // The options take the language the registry actually holds, even after a refusal. `load` then
    // restores that language, not the one that was refused.
    options_.lcid = now;
    if (now == lcid) Line("language " + std::to_string(lcid));
    else Refused("lang " + args[0].text + ": refused (" + LanguageRefusal(now) + ")");
}

void PageScriptInterpreter::Lock(const Args& args) {
    Need(args, 1, 1, "lock on|off");
    const std::string& tag = frame_->Session().SystemTag();
    // Locking is reported as done without any answer to check. Only unlocking can be refused.
    if (OnOff(args[0])) {
        frame_->Ctx().Parameters()->OnLockDataSet(tag);
        Line("data set locked");
    } else {
        if (frame_->Ctx().Parameters()->OnUnlockDataSet(tag)) Line("data set unlocked");
        else Refused("unlock: refused (the DTM keeps the data set locked)");
    }
}

void PageScriptInterpreter::Functions(const Args& args) {
    Need(args, 0, 0, "functions");
    for (const auto& [id, name] : OfferedFunctions(frame_->Session().IDtm().IDtm_GetFunctions("")))
        Line(id + " " + Quote(name));
}

void PageScriptInterpreter::Developer(const Args& args) {
    Need(args, 0, 0, "developer");
    // A configuration file that cannot be changed is script misuse, not a refusal, so it counts in
    // commandErrors_.
    if (!folder_.EnableDeveloperFeatures()) throw UsageError{"the configuration file cannot be changed"};
    Line("developer features on");
}

void PageScriptInterpreter::Trace(const Args& args) {
    Need(args, 1, 1, "trace on|off");
    const bool on = OnOff(args[0]);
    if (!folder_.SwitchTrace(on)) throw UsageError{"the configuration file cannot be changed"};
    // Both settings are switched; the channel trace, though, takes only the
    // parameter documents and channel lists a frame asks for, which no
    // command here does.
    Line(on ? "trace on: the DTM appends to TraceInfoFile.txt from its next trace"
            : "trace off: the DTM stops tracing from its next trace");
}

void PageScriptInterpreter::Open(const Args& args) {
    Need(args, 1, 2, "open ID|PROGID [path=CTLPATH]");
    std::string path;
    if (args.size() == 2) {
        // The second word must begin with "path=". For example, "path=Tab.Ctl" gives the control
        // path "Tab.Ctl".
        if (args[1].text.rfind("path=", 0) != 0) throw UsageError{"path=CTLPATH expected, not " + Quote(args[1].text)};
        path = args[1].text.substr(5);
        if (path.empty()) throw UsageError{"path= names no control: a control path expected after it"};
    }
    const std::string& what = args[0].text;
    // Only digits make a function id, so "12a" or "-3" is taken as a program id instead.
    const bool byId = !what.empty() && what.find_first_not_of("0123456789") == std::string::npos;
    const int32_t functionId = byId ? static_cast<int32_t>(Number(args[0])) : 0;
    if (byId) {
        // Whether the function is offered is checked before its page is looked up, so a function
        // that is not offered is refused with its reason and not opened.
        if (const std::string why = FunctionRefusal(functionId); !why.empty()) {
            Refused("open " + Quote(what) + ": refused (" + why + ")");
            return;
        }
    }
    const std::string progId = byId ? frame_->ProgIdFor(functionId) : what;
    if (byId && progId.empty()) {
        // An offered function without a page: the DTM carries it out itself,
        // and a path names nothing it could show.
        if (!path.empty())
            throw UsageError{"no control " + Quote(path) + ": function " + what +
                             " has no page; nothing is carried out"};
        InvokeFunction(functionId);
        return;
    }
    // The control path within the page: without the pending form's "." or
    // the window's own class name in front.
    const std::string className = progId.substr(progId.rfind('.') + 1);
    std::string within = path;
    if (!within.empty() && within.front() == '.') within.erase(0, 1);
    else if (const size_t dot = within.find('.'); within.substr(0, dot) == className) within.erase(0, dot).erase(0, 1);
    if (!path.empty() && within.empty()) throw UsageError{"path=" + path + " names no control: a control path expected"};
    // The page opens without a pending path; the path is handed over after the page is named,
    // through ShowControlPath.
    const std::shared_ptr<PageSession> session = byId ? frame_->Open(functionId) : frame_->OpenProgId(what);
    if (!session) {
        // The class registry tells apart a program id that no class is registered under from a
        // page that was built but failed to start.
        const std::string why = !frame_->Registry().IsRegistered(progId) ? "page not built: no class " + progId
                                                                         : "the page " + progId + " did not start";
        Refused("open " + Quote(what) + ": refused (" + why + ")");
        return;
    }
    // The page's invoke id is remembered so that Mask can hide it in the error stream.
    invokeIds_.push_back(session->InvokeId());
    // The first name free among the open pages: the type, else "type#2", "type#3", …
    std::erase_if(pages_, [](const OpenPage& p) { return p.session->Dropped(); });
    const std::string type = session->Page()->TypeName();
    std::string name = type;
    // For example, with "Trend" and "Trend#2" both open a new Trend page becomes "Trend#3". Once
    // Trend closes, the next one takes "Trend" again.
    for (int copy = 2; std::any_of(pages_.begin(), pages_.end(), [&](const OpenPage& p) { return p.name == name; });
         ++copy)
        name = type + "#" + std::to_string(copy);
    pages_.push_back({name, progId, session});
    current_ = name;
    Line("opened " + name + " (" + progId + ")");
    // The page's own navigation shows the path: it selects tabs, hands the
    // rest to its child pages and focuses the control; the page stays open as
    // the navigation left it, whatever it answered.
    if (!within.empty() && !frame_->ShowControlPath(*session, within))
        throw UsageError{"path " + Quote(path) + " not shown: the navigation of " + name + " answered False"};
}

std::string PageScriptInterpreter::FunctionRefusal(int32_t functionId) {
    // An empty answer means the DTM offers the function now. Any other answer explains why it does
    // not, checking the list first, then developer features, then the online state.
    for (const auto& [id, name] : OfferedFunctions(frame_->Session().IDtm().IDtm_GetFunctions("")))
        if (id == std::to_string(functionId)) return "";
    const std::string function = "function " + std::to_string(functionId);
    if (!ListedFunction(functionId)) return function + " is not in the function list";
    if (functionId == kTransactionMonitorFunction)
        return function + " is offered only with the developer features (command developer)";
    return frame_->Ctx().CommService()->IsOnline() ? function + " is not offered while the DTM is online"
                                                   : function + " is not offered while the DTM is offline";
}

void PageScriptInterpreter::InvokeFunction(int32_t functionId) {
    const auto& events = frame_->Session().Container()->Events();
    // Only events raised during this invoke are searched. The max with first() skips any events
    // dropped meanwhile.
    const size_t from = events.size();
    const bool ok = frame_->Invoke(functionId);
    std::string printed;
    for (size_t i = std::max(from, events.first()); i < events.size(); ++i)
        if (events[i].name == "OnPrint" && !events[i].args.empty()) printed = events[i].args.front();
    // The function call without its XML declaration.
    if (printed.rfind("<?xml", 0) == 0) printed.erase(0, printed.find("?>") + 2);
    while (!printed.empty() && (printed.front() == '\n' || printed.front() == '\r')) printed.erase(0, 1);
    if (!printed.empty()) Line("function " + std::to_string(functionId) + ": the frame was asked to print " + Quote(printed));
    else Outcome("function " + std::to_string(functionId), ok, "the DTM did not carry it out");
}

void PageScriptInterpreter::Pages(const Args& args) {
    Need(args, 0, 0, "pages");
    std::erase_if(pages_, [](const OpenPage& p) { return p.session->Dropped(); });
    if (pages_.empty()) Line("no page open");
    for (const auto& page : pages_)
        Line((page.name == current_ ? "* " : "  ") + page.name + " (" + page.progId + ")");
}

void PageScriptInterpreter::MakeCurrent(const std::string& name) {
    // Current drops closed pages and throws when none is open. The match ignores case, but
    // current_ takes the page's own spelling.
    Current();
    for (const auto& page : pages_) {
        if (vb::LCase(page.name) == vb::LCase(name)) {
            current_ = page.name;
            return;
        }
    }
    throw UsageError{"no page " + Quote(name)};
}

void PageScriptInterpreter::Use(const Args& args) {
    Need(args, 1, 1, "use NAME");
    MakeCurrent(args[0].text);
    Line("using " + current_);
}

void PageScriptInterpreter::Close(const Args& args) {
    Need(args, 0, 1, "close [NAME]");
    if (!args.empty()) MakeCurrent(args[0].text);
    Current();
    // Current has made sure a page of the current name is in the list, so `it` is never the end.
    const auto it = std::find_if(pages_.begin(), pages_.end(), [&](const OpenPage& p) { return p.name == current_; });
    const std::string name = it->name;
    if (!frame_->Close(*it->session)) {
        // A refused close keeps the page in the list and leaves it current.
        Refused("close " + name + ": refused (the page did not agree to close)");
        return;
    }
    pages_.erase(it);
    // After a close, the page opened last becomes current, or none when the list is empty.
    current_ = pages_.empty() ? std::string() : pages_.back().name;
    Line("closed " + name);
}

void PageScriptInterpreter::Answer(const Args& args) {
    if (args.empty()) throw UsageError{"usage: answer yes|no|ok|cancel|abort|retry|ignore ..."};
    std::vector<int32_t> answers;
    // Every word is checked before any is queued, so one unknown word queues nothing.
    for (const auto& word : args) {
        int32_t answer = 0;
        for (int32_t code = app::kAnswerOK; code <= app::kAnswerNo; ++code)
            if (vb::LCase(AnswerName(code)) == vb::LCase(word.text)) answer = code;
        if (answer == 0) throw UsageError{"unknown answer " + Quote(word.text)};
        answers.push_back(answer);
    }
    for (const int32_t answer : answers) app::MessageBoxHandler::Instance().QueueAnswer(answer);
    answersAwaitCommand_ = true;
    Line("answers queued: " + std::to_string(args.size()));
}

void PageScriptInterpreter::End() {
    if (!frame_->Started()) return;
    // Answers no box took are reported before the release, which may raise boxes of its own.
    DropUnusedAnswers();
    // The end of the script releases the instance as a frame closing its
    // project does, and what became of the commands still on their way is
    // said; the events the release raises in the frame are the frame's own.
    bool modified = false;
    // The reason and the modified flag from the release are not reported; only what
    // ReportMeanwhile finds afterwards is said.
    frame_->ReleaseInstance(modified);
    ReportMeanwhile(false);
}

void PageScriptInterpreter::DropUnusedAnswers() {
    const std::vector<int32_t> dropped = app::MessageBoxHandler::Instance().DropAnswers();
    if (dropped.empty()) return;
    std::string names;
    for (const int32_t answer : dropped) names += " " + AnswerName(answer);
    Line("answers dropped, no box took them:" + names);
}

void PageScriptInterpreter::Tick(const Args& args) {
    Need(args, 1, 1, "tick MS");
    auto& loop = app::EventLoop::Instance();
    // Advancing the clock runs whatever falls due meanwhile, timers included. Zero is allowed and
    // reports the current time.
    loop.Advance(Number(args[0], 0));
    Line("time " + std::to_string(loop.Now()) + " ms");
}

void PageScriptInterpreter::RunLoop(const Args& args) {
    Need(args, 0, 0, "run");
    auto& loop = app::EventLoop::Instance();
    // The ticks of a running refresh or poll would go on for ever: `run` does
    // the other work and leaves them to `tick`.
    const bool done = loop.RunUntilOnlyTicks();
    std::string text = (done ? "idle at " : "still busy at ") + std::to_string(loop.Now()) + " ms";
    // For example, "idle at 500 ms (2 timers run on: use tick)" means only recurring timers are
    // still pending.
    if (const size_t ticks = loop.PendingTicks(); done && ticks > 0)
        text += " (" + std::to_string(ticks) + (ticks == 1 ? " timer runs" : " timers run") + " on: use tick)";
    Line(text);
}

const platform::rt::ChannelList& PageScriptInterpreter::FrameChannels() {
    // The DTM applies the slot codes to the channels only when it hands them out.
    UpdateChannelSlots(frame_->Session().Context());
    return *frame_->Ctx().Parameters()->Channels();
}

void PageScriptInterpreter::Channels(const Args& args) {
    Need(args, 0, 0, "channels");
    const auto& list = FrameChannels();
    // Channels are numbered from 1, as the list's Item takes them, and `channel N` uses the same
    // numbers.
    for (int32_t i = 1; i <= list.Count(); ++i) {
        auto& channel = dynamic_cast<clsChannel&>(*list.Item(i));
        const auto& params = *channel.ProfibusChannelParameter();
        Line("channel " + std::to_string(i) + " " + channel.ChannelId() + (channel.Active() ? " active" : " inactive") +
             " bit=" + platform::com::CStr(params.BitOffset()) + (params.ChannelLocked() ? " in use" : ""));
    }
}

void PageScriptInterpreter::Channel(const Args& args) {
    Need(args, 3, 3, "channel N|ID used on|off");
    if (vb::LCase(args[1].text) != "used") throw UsageError{"usage: channel N|ID used on|off"};
    const bool used = OnOff(args[2]);
    const auto& list = FrameChannels();
    clsChannel* channel = nullptr;
    int32_t number = 0;
    for (int32_t i = 1; i <= list.Count() && !channel; ++i) {
        auto& candidate = dynamic_cast<clsChannel&>(*list.Item(i));
        // A channel matches by its number or by its id ignoring case, and the first match wins.
        if (args[0].text == std::to_string(i) || vb::LCase(args[0].text) == vb::LCase(candidate.ChannelId())) {
            channel = &candidate;
            number = i;
        }
    }
    if (!channel) throw UsageError{"no channel " + Quote(args[0].text) + "; the DTM has " + std::to_string(list.Count())};
    // As a frame does: the channel's parameters with the in-use flag changed, handed back.
    platform::rt::ProfibusChannelParameter params;
    // The channel's current parameters are read, only the in-use flag is changed, and the whole
    // set is written back, so the other settings stay as the DTM holds them.
    if (!params.Load(channel->GetChannelParameters("", ""), nullptr))
        throw UsageError{"channel " + args[0].text + " gives no channel parameters"};
    params.ChannelLocked(used);
    const bool ok = channel->SetChannelParameters("", kProfibusDPV1ProtocolId, params.Render(nullptr));
    Outcome("channel " + std::to_string(number) + (used ? " in use" : " not in use"), ok,
            "the DTM did not take the channel parameters");
}

void PageScriptInterpreter::File(const Args& args) {
    Need(args, 1, 1, "file NAME");
    const std::string& name = FileName(args[0]);
    const std::string path = PathInFolder(app::Path(), name);
    // An empty path from PathInFolder means the name does not lie within the component folder.
    if (path.empty()) throw UsageError{"file NAME names a file in the component folder, not " + Quote(name)};
    std::string bytes;
    // No link may lead out of the folder, nor one that appears after the name was checked.
    if (!platform::win::ReadFileBytes(path, bytes, nullptr, platform::win::Links::Refuse)) {
        Line("file " + Quote(name) + ": none in the component folder");
        return;
    }
    // The DTM writes its text files in Windows-1252 with CR LF.
    const std::string text = platform::com::IsValidUtf8(bytes) ? bytes : platform::com::Utf8FromCp1252(bytes);
    Line("file " + Quote(name) + ":");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Line("  " + line);
        // The text "a\r\nb\r\n" shows as "  a" and "  b". A final line feed adds no empty line,
        // and an empty file shows only the heading line.
        start = end + 1;
    }
}

std::map<std::string, std::string> PageScriptInterpreter::DataSetState() {
    auto& ctx = frame_->Ctx();
    const auto status = std::dynamic_pointer_cast<clsDataElement>(ctx.Parameters()->Item("~/DataStatus"));
    const auto flag = [](bool on) { return std::string(on ? "true" : "false"); };
    // Every value is kept as text so that State can test them by name. Flags are "true" or
    // "false".
    return {{"data", platform::com::CStr(status->TransientValue)},
            {"meaning", GetValueListText(*status)},
            {"modified", flag(ctx.Parameters()->Modified())},
            {"locked", flag(ctx.GuiRegistry()->LockState())},
            {"online", flag(ctx.CommService()->IsOnline())}};
}

void PageScriptInterpreter::State(const Args& args) {
    Need(args, 0, 0, "state");
    auto state = DataSetState();
    // For example: data set 0 "…", not modified, locked, offline.
    Line("data set " + state["data"] + " " + Quote(state["meaning"]) +
         (state["modified"] == "true" ? ", modified" : ", not modified") +
         (state["locked"] == "true" ? ", locked" : ", not locked") +
         (state["online"] == "true" ? ", online" : ", offline"));
}

const std::string& PageScriptInterpreter::FileName(const ScriptToken& word) {
    // The system reads a name up to its first NUL byte: it would take
    // another file than the one named.
    if (word.text.find('\0') != std::string::npos)
        throw UsageError{"a file name cannot hold a NUL byte: " + Quote(word.text)};
    return word.text;
}

std::string PageScriptInterpreter::DataSetFile(const ScriptToken& word) {
    // An empty name is refused here, before the file system is asked anything.
    if (FileName(word).empty()) throw UsageError{"a file name expected"};
    // The frame never changes its working directory: the system resolves a
    // relative name against the one it was started in.
    return word.text;
}

void PageScriptInterpreter::Save(const Args& args) {
    Need(args, 1, 1, "save FILE");
    const std::string file = DataSetFile(args[0]);
    std::string why;
    // A name is said with its controls escaped: it cannot make a line of its own.
    if (!frame_->Session().SaveToFile(file, &why))
        Refused("save: refused (" + EscapedControls(why) + "; the instance stays as it was)");
    else if (why.empty())
        Line("saved " + EscapedControls(file));
    else  // in the file, but perhaps not yet on the disk: said as a refusal is
        Refused("saved " + EscapedControls(file) + " but not flushed (" + EscapedControls(why) + ")");
}

void PageScriptInterpreter::Load(const Args& args) {
    Need(args, 1, 1, "load FILE");
    const std::string file = DataSetFile(args[0]);
    std::string refusal;
    const LoadReport report = frame_->LoadInstance(file, refusal);
    // Pages are dropped from the list even after a refusal, because a release that stopped partway
    // may already have closed them.
    std::erase_if(pages_, [](const OpenPage& p) { return p.session->Dropped(); });
    if (!refusal.empty()) {
        // Only a stored instance that was tried and did not start counts as a failure; every other
        // refusal counts as a refusal.
        Refused("load: refused (" + EscapedControls(refusal) + "; the instance stays)", report.attempted && !report.loaded);
        return;
    }
    // The new instance gets the frame's user and language again.
    frame_->Ctx().UserInfo()->UserLevel(options_.userLevel);
    // A new instance starts with its own user and language, so the run's user level and language
    // are applied to it again.
    SetLanguage(options_.lcid);
    Line("loaded " + EscapedControls(file) + " into a new instance");
    if (report.changesDropped) Line("  the unsaved changes of the released instance were dropped");
    for (const auto& entry : report.damagedEntries) Line("  damaged entry " + Quote(entry));
    for (const auto& entry : report.repeatedEntries)
        Line("  entry " + Quote(entry) + " is in the file more than once: the last one was taken");
    if (const std::string missing = ElementsWithoutEntryText(report); !missing.empty()) Line("  " + missing);
    if (const std::string changed = ElementsChangedText(report); !changed.empty()) Line("  " + changed);
}

void PageScriptInterpreter::Upload(const Args& args) { Transfer(true, args); }

void PageScriptInterpreter::Download(const Args& args) { Transfer(false, args); }

void PageScriptInterpreter::Transfer(bool upload, const Args& args) {
    const std::string command = upload ? "upload" : "download";
    Need(args, 0, 1, upload ? "upload [PATH]" : "download [PATH]");
    std::string path = args.empty() ? std::string() : args[0].text;
    // The transfer is refused outright when offline, so it never starts a connect of its own.
    if (!frame_->Ctx().CommService()->IsOnline()) {
        Refused(command + ": refused (the DTM is offline; connect first)");
        return;
    }
    // A path under which the DTM would choose no element asks it for nothing.
    const auto context = frame_->Session().Context();
    const auto chosen = [&](const auto& el) { return upload ? el->IsUploadParam(context) : el->IsDownloadParam(context); };
    const auto& params = frame_->Ctx().Parameters();
    const auto under = params->StartingWith(path);
    std::string note;
    // An empty path means every element, so only a named path is checked for elements the DTM
    // would choose.
    if (!path.empty() && std::none_of(under.begin(), under.end(), chosen)) {
        // A record's field goes to and from the device only with its record:
        // the frame asks for the record and says so.
        const auto field = std::dynamic_pointer_cast<clsDataElement>(params->Find(path));
        const auto record = field ? field->GetParentParameter(params) : nullptr;
        // A field shares its record's slot and index, while a parent with another address is no
        // record of it. The transfer is then redirected to the record, and the note says so in the
        // result line.
        const bool isField = record && record->Slot == field->Slot && record->index == field->index;
        const std::string none = "no element to " + command + " under " + Quote(path);
        if (!isField) throw UsageError{none};
        if (!chosen(record))
            throw UsageError{none + ": it is a field of the record " + Quote(record->Name) + ", which is not " +
                             command + "ed either"};
        note = "; the field " + Quote(field->Name) + " is transferred with its record " + Quote(record->Name);
        path = record->Name;
    }
    const TransferOutcome outcome =
        TransferShowingProgress(frame_->Session(), upload, path, out_, options_.terminal);
    // Outcomes are checked in order: a request the DTM did not take, then one whose end was never
    // reported. Only after both is there a tally.
    if (!outcome.requested) {
        Refused(command + ": refused (the DTM did not take the request)");
        return;
    }
    if (!outcome.finished) {
        Refused(command + ": failed (the DTM did not report the end of the transfer)");
        return;
    }
    const TransferTally tally = TallyTransfer(frame_->Session(), outcome);
    const std::string done = upload ? " read" : " written";
    // Elements read or written are the counted ones minus the failed. For example, 10 counted with
    // 2 failed reports "8 of 10 elements".
    const size_t count = tally.elements - tally.failed.size();
    const std::string elements = std::to_string(count) + (count == 1 ? " element" : " elements");
    if (outcome.ok && tally.failed.empty()) {
        Line(command + ": ok (" + elements + done + note + ")");
        return;
    }
    // The DTM reported the transfer as failed, but no element result failed, so there is no list
    // to show.
    if (tally.failed.empty()) {
        Refused(command + ": failed (" + elements + done + "; the DTM reported the transfer as failed" + note + ")");
        return;
    }
    std::vector<std::string> failed;
    for (const auto& element : tally.failed) failed.push_back("  " + Quote(element.element) + ": " + element.why);
    Refused(command + ": failed (" + std::to_string(count) + " of " + std::to_string(tally.elements) + " elements" +
                done + "; " + std::to_string(tally.failed.size()) + " not, below" + note + ")",
            false, failed);
}

void PageScriptInterpreter::Device(const Args& args) {
    constexpr const char* kUsage =
        "device set PATH VALUE | device get PATH | device error SLOT INDEX r|w CODE [N] | device drop N [MS] | "
        "device back | device zero N|never|refuse|busy | device address | device log";
    if (args.empty()) throw UsageError{std::string("usage: ") + kUsage};
    const std::string what = vb::LCase(args[0].text);
    SimulatedDevice& device = frame_->Device();
    if (what == "set") {
        Need(args, 3, 3, kUsage);
        std::string refusal;
        if (!device.SetValue(args[1].text, args[2].text, &refusal))
            throw UsageError{"device set " + Quote(args[1].text) + " " + Quote(args[2].text) + ": " + refusal};
        Line("device " + args[1].text + " = " + Quote(args[2].text));
    } else if (what == "get") {
        Need(args, 2, 2, kUsage);
        std::string refusal;
        const auto held = ReadHeldValue(device, args[1].text, &refusal);
        if (!held) throw UsageError{"device get " + Quote(args[1].text) + ": " + refusal};
        for (const HeldValue& value : *held) {
            std::string text = (&value == &held->front() ? "device " : "  ") + value.element + " " + Bytes(value.bytes);
            if (!value.record) text += " = " + value.value.value_or("no value");
            if (!value.unit.empty()) text += " " + Quote(value.unit);
            Line(text);
        }
    } else if (what == "drop") {
        Need(args, 2, 3, kUsage);
        // The drop takes effect at the Nth transaction from now, so 1 is the next one.
        const auto nth = static_cast<int>(Number(args[1], 1, INT32_MAX));
        // Without a duration the value is -1, which keeps the device off the bus until `device
        // back`.
        const int64_t forMs = args.size() == 3 ? Number(args[2], 1) : -1;
        device.DropOffBus(nth, forMs);
        Line("device drops off the bus at its transaction #" + args[1].text + " from now, " +
             (forMs < 0 ? std::string("until device back") : "for " + args[2].text + " ms"));
    } else if (what == "back") {
        Need(args, 1, 1, kUsage);
        device.BackOnBus();
        Line("device back on the bus");
    } else if (what == "error") {
        Need(args, 5, 6, kUsage);
        // Every bad argument is named, not only the first.
        std::string bad;
        const auto note = [&bad](const std::string& why) { bad += (bad.empty() ? "" : "; ") + why; };
        // A bad number is noted and stands in as 0. The zeros are never used, since any note
        // throws before the failure is scheduled.
        const auto number = [&note](const ScriptToken& word, int64_t min, int64_t max) -> int64_t {
            try {
                return Number(word, min, max);
            } catch (const UsageError& e) {
                note(e.message);
                return 0;
            }
        };
        const auto slot = static_cast<uint8_t>(number(args[1], 0, 255));
        const auto index = static_cast<uint8_t>(number(args[2], 0, 255));
        const std::string direction = vb::LCase(args[3].text);
        if (direction != "r" && direction != "w") note("r or w expected, not " + Quote(args[3].text));
        // The answer's code 0 says that there is no error.
        const auto code = static_cast<uint8_t>(number(args[4], 1, 255));
        const int nth = args.size() == 6 ? static_cast<int>(number(args[5], 1, INT32_MAX)) : 1;
        if (!bad.empty()) throw UsageError{bad};
        device.ScheduleAddressFailure(slot, index, direction == "w", code, nth);
        Line("device error 0x" + Hex(code) + " on slot " + std::to_string(slot) + " index " + std::to_string(index) +
             " " + direction + " #" + std::to_string(nth));
    } else if (what == "zero") {
        Need(args, 2, 2, kUsage);
        const std::string mode = vb::LCase(args[1].text);
        using Mode = SimulatedDevice::ZeroPointMode;
        // A mode that is none of the three words must be a read count from 0 to 1000; any other
        // word is reported as not a number.
        if (mode == "never") device.SetZeroPoint(Mode::NeverStarts);
        else if (mode == "refuse") device.SetZeroPoint(Mode::Refuses);
        else if (mode == "busy") device.SetZeroPoint(Mode::Busy);
        else device.SetZeroPoint(Mode::Runs, static_cast<int>(Number(args[1], 0, 1000)));
        Line("device zero point " + (mode == "never" || mode == "refuse" || mode == "busy"
                                         ? mode
                                         : "runs for " + args[1].text + " reads"));
    } else if (what == "address") {
        Need(args, 1, 1, kUsage);
        Line("device address " + std::to_string(device.BusAddress()));
    } else if (what == "log") {
        Need(args, 1, 1, kUsage);
        const auto& log = device.Log();
        // deviceLogSeen_ makes each log entry appear once across calls. Entries dropped from the
        // log before they were shown are skipped through first().
        for (deviceLogSeen_ = std::max(deviceLogSeen_, log.first()); deviceLogSeen_ < log.size(); ++deviceLogSeen_) {
            const auto& [request, answer] = log[deviceLogSeen_];
            // The service code written is never shown.
            const bool secret = std::pair{request.slot, request.index} == device.ServiceCodeAddress();
            std::string text = "slot " + std::to_string(request.slot) + " index " + std::to_string(request.index) +
                               (request.write ? " w " + Bytes(request.data, secret) : std::string(" r")) + " -> ";
            if (answer.kind == DeviceAnswer::Kind::Dropped) text += "dropped";
            else if (answer.kind == DeviceAnswer::Kind::Error) text += "error 0x" + Hex(answer.errorCode1);
            else text += request.write ? "ok" : Bytes(answer.data);
            Line(text);
        }
    } else {
        throw UsageError{std::string("usage: ") + kUsage};
    }
}

// ---- Running ----

int RunPageScript(std::istream& in, std::ostream& out, const PageScriptOptions& options, std::string& badOption,
                  std::ostream* err) {
    PageScriptInterpreter interpreter(out, options, err);
    // When the interpreter could not start, no line is read and the run ends with
    // kScriptNotStarted.
    if (!interpreter.NotStarted().empty()) {
        (err ? *err : out) << "dtm_frame_cli: " << EscapedControls(interpreter.NotStarted()) << "\n";
        return kScriptNotStarted;
    }
    badOption = interpreter.BadOption();
    // A bad option ends the run before any script line is read or End releases anything.
    if (!badOption.empty()) return kScriptBadOption;
    std::string line;
    // Output nobody can read is no reason to go on, nor a signal that ends the run.
    for (bool first = true; out && !EndingSignal() && std::getline(in, line) && !EndingSignal(); first = false) {
        // A UTF-8 byte order mark before the first line is no part of it.
        if (first) line = platform::com::WithoutByteOrderMark(line);
        interpreter.RunLine(line);
    }
    // End runs even after an early stop, so the instance is always released before the exit code
    // is read.
    interpreter.End();
    return interpreter.ExitCode();
}

std::string MissingOptionValue(const std::string& option, const std::string& value) {
    return "bad option " + option + ": its value " + value + " is missing";
}

bool ParsePageScriptArgs(const std::vector<std::string>& args, PageScriptOptions& options, std::string& scriptFile,
                         std::string& error) {
    // The value after the option at `i` (the loop has made sure there is one) as
    // a whole number; otherwise `error` says what it is to be.
    const auto number = [&](size_t& i, int32_t& value, const std::string& what) {
        const std::string& option = args[i];
        const std::string& text = args[++i];
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size()) return true;
        error = "bad option " + option + " " + Quote(text) + ": " + what;
        return false;
    };
    const std::string level =
        "a level from " + std::to_string(kLowestLevel) + " to " + std::to_string(kHighestLevel);
    bool scriptGiven = false;
    static const std::map<std::string, std::string> kValueOf = {
        {"--device", "NAME"}, {"--user-level", "N"}, {"--lcid", "LCID"}, {"--script", "FILE"}};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but comes last is refused here. So "--lcid" at the end
        // reports its value LCID as missing.
        if (const auto value = kValueOf.find(arg); value != kValueOf.end() && i + 1 == args.size()) {
            error = MissingOptionValue(arg, value->second);
            return false;
        }
        bool ok = true;
        if (arg == "--device" && i + 1 < args.size()) {
            options.device = args[++i];
            // Repeating --device is allowed and the last name wins, but every name must be known.
            if (!FindDevice(options.device)) {
                error = UnknownDevice(options.device);
                return false;
            }
        } else if (arg == "--user-level") {
            if (!number(i, options.userLevel, level)) return false;
            // For example, "--user-level 7" is refused with "a level from 0 to 3".
            if (options.userLevel < kLowestLevel || options.userLevel > kHighestLevel) {
                error = "bad option --user-level " + std::to_string(options.userLevel) + ": " + level;
                return false;
            }
        } else if (arg == "--lcid") {
            if (!number(i, options.lcid, "a language id is a number, such as 1033")) return false;
        } else if (arg == "--script" && i + 1 < args.size()) {
            // A second --script is refused and names both files, escaped so that neither can break
            // the message line.
            if (std::exchange(scriptGiven, true)) {
                error = "bad option --script " + EscapedControls(args[i + 1]) + ": a run reads one script, and " +
                        EscapedControls(scriptFile) + " was given before";
                return false;
            }
            scriptFile = args[++i];
        } else if (arg == "--online") {
            options.online = true;
        } else if (arg == "--echo") {
            options.echo = true;
        } else if (arg == "--strict") {
            options.strict = true;
        } else {
            // An unknown argument ends parsing with "bad option" followed by that argument.
            ok = false;
        }
        if (!ok) {
            error = "bad option " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace dtm::frame
