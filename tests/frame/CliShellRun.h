#pragma once
// A run of the command-line frame through the shell, in a folder of the
// test's own (its working directory; "tmp" in it is the frame's temporary
// folder): standard output and standard error apart, and the exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/TempFolder.h"

struct CliShellRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `word` as one word of a shell command line, whatever it holds.
inline std::string ShellWord(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs build/dtm_frame_cli with `args`; standard input is the file `input`
// of the folder ("" for none).
inline CliShellRun RunCliInFolder(const TempFolder& folder, const std::vector<std::string>& args,
                                  const std::string& input = "") {
    std::filesystem::create_directories(folder.Dir() / "tmp");
    std::string command = "cd " + ShellWord(folder.Dir().string()) + " && TMPDIR=" + ShellWord(folder.Path("tmp")) +
                          " exec " + ShellWord(DTM_FRAME_CLI);
    for (const auto& arg : args) command += " " + ShellWord(arg);
    command += " 2>" + ShellWord(folder.Path("stderr.txt")) + " <" +
               (input.empty() ? std::string("/dev/null") : ShellWord(folder.Path(input)));
    CliShellRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.err = folder.Read("stderr.txt");
    return run;
}

// A test with a folder of its own, in which it runs page scripts.
class CliScriptFolder : public ::testing::Test {
protected:
    // Runs `script`, written as it is into the folder, with --script and the
    // `options` of `pages`.
    CliShellRun Pages(const std::string& script, std::vector<std::string> options = {}) {
        folder_.Write("script.pages", script);
        options.insert(options.begin(), "pages");
        options.insert(options.end(), {"--script", "script.pages"});
        return RunCliInFolder(folder_, options);
    }

    TempFolder folder_;
};
