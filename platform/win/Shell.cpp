/*
 * Records every ShellExecute and ShowWindow call in process-wide lists that callers can read back
 * and clear. ShellExecute passes each call to an installable opener. When no opener is set, it
 * succeeds only if the named file exists, with a relative name resolved against the given
 * directory, and the result is stored in the record. ShowWindow records the call, notifies an
 * optional observer and always returns 0. The setters swap in a new hook and return the previous
 * one, so it can be restored.
 */
#include "platform/win/Shell.h"

#include <sys/stat.h>

#include <filesystem>
#include <utility>

#include "platform/win/PathWalk.h"

namespace platform::win {

namespace {

std::vector<ShellExecuteCall>& ExecuteRecord() {
    static std::vector<ShellExecuteCall> calls;
    return calls;
}

std::vector<ShowWindowCall>& ShowRecord() {
    static std::vector<ShowWindowCall> calls;
    return calls;
}

ShellOpener& Opener() {
    static ShellOpener opener;
    return opener;
}

int32_t OpenIfExists(const ShellExecuteCall& call) {
    if (call.file.empty()) return kShellErrorFileNotFound;
    std::filesystem::path p(call.file);
    if (p.is_relative() && !call.directory.empty()) p = std::filesystem::path(call.directory) / p;
    struct stat st {};
    // The result is kShellExecuteOk only when StatusOf succeeds on the resolved path; otherwise it
    // is the not-found code.
    return StatusOf(p.string(), st) ? kShellExecuteOk : kShellErrorFileNotFound;
}

}  // namespace

int32_t ShellExecute(const std::string& operation, const std::string& file, const std::string& parameters,
                     const std::string& directory, int32_t showCmd) {
    ShellExecuteCall call{operation, file, parameters, directory, showCmd, 0};
    // Calling a copy keeps the function object alive even if the opener calls SetShellOpener while
    // it runs.
    const ShellOpener opener = Opener();  // the opener may replace itself
    call.result = opener ? opener(call) : OpenIfExists(call);
    // The call is recorded only after the opener returns, so an opener that reads
    // ShellExecuteCalls does not see the call in progress.
    ExecuteRecord().push_back(call);
    return call.result;
}

ShellOpener SetShellOpener(ShellOpener opener) { return std::exchange(Opener(), std::move(opener)); }

const std::vector<ShellExecuteCall>& ShellExecuteCalls() { return ExecuteRecord(); }

static ShowWindowObserver& Observer() {
    static ShowWindowObserver observer;
    return observer;
}

int32_t ShowWindow(int64_t handle, int32_t cmd) {
    ShowRecord().push_back({handle, cmd});
    // Copied for the same reason as the opener: an observer may replace itself during the call.
    if (const auto observer = Observer()) observer(handle, cmd);
    return 0;
}

ShowWindowObserver SetShowWindowObserver(ShowWindowObserver observer) {
    return std::exchange(Observer(), std::move(observer));
}

const std::vector<ShowWindowCall>& ShowWindowCalls() { return ShowRecord(); }

void ClearShellRecords() {
    ExecuteRecord().clear();
    ShowRecord().clear();
}

}  // namespace platform::win
