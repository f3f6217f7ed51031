#pragma once
// The argument and environment lists of a run of the command-line frame: the
// frame's program and `args`, and this process's environment with TMPDIR set
// to a temporary folder of the test's own and the `variables` ("NAME=value")
// added.
#include <string>
#include <vector>

extern char** environ;

class CliCommand {
public:
    CliCommand(const std::vector<std::string>& args, const std::string& temporary,
               const std::vector<std::string>& variables = {})
        : words_{DTM_FRAME_CLI}, variables_(variables) {
        words_.insert(words_.end(), args.begin(), args.end());
        variables_.push_back("TMPDIR=" + temporary);
        for (char** variable = environ; *variable; ++variable)
            if (std::string(*variable).rfind("TMPDIR=", 0) != 0) variables_.push_back(*variable);
        for (auto& word : words_) argv_.push_back(word.data());
        argv_.push_back(nullptr);
        for (auto& variable : variables_) envp_.push_back(variable.data());
        envp_.push_back(nullptr);
    }
    CliCommand(const CliCommand&) = delete;
    CliCommand& operator=(const CliCommand&) = delete;

    char* const* Argv() const { return argv_.data(); }
    char* const* Envp() const { return envp_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<std::string> variables_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};
