// The command-line frame itself with the data-set files a user may hand it:
// `save` and the main job's --data-set over what is no regular file, a link
// (another user's in a sticky folder among them), a read-only file, a name
// after a file or a file beside a "FILE.tmp"; the main job's own data set;
// `save` and `load` by a relative name and by names with control characters;
// `load` of a file cut short; a save into the script's copy of the component
// folder; the frame whose standard output is lost, whose temporary folder
// cannot be used or that a signal ends. Every such file lies in a folder of
// the test's own, which is the frame's working directory and holds its
// temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CliCommand.h"
#include "platform/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct CliRun {
    int exitCode = -1;
    int signal = 0;  // that ended the frame
    std::string out;
    std::string err;
};

class CliDataSetFiles : public ::testing::Test {
public:
    // Where the standard output of a run goes: a file, or a pipe whose
    // reader is gone, with SIGPIPE's default disposition or ignored.
    enum class Output { File, LostPipe, LostPipeSigpipeIgnored };
    // A file of the test's files folder.
    std::string File(const std::string& name) const { return run_.Path("files/" + name); }
    std::string Read(const std::string& name) const { return run_.Read("files/" + name); }
    void Write(const std::string& name, const std::string& text) const { run_.Write("files/" + name, text); }

protected:
    CliDataSetFiles() {
        for (const char* folder : {"files", "run", "tmp"}) fs::create_directory(run_.Dir() / folder);
    }
    ~CliDataSetFiles() override {
        // Whatever the frame made in its temporary folder, it removed.
        EXPECT_TRUE(fs::is_empty(run_.Dir() / "tmp"));
    }

    // Runs build/dtm_frame_cli with `args`, standard input empty, in the
    // files folder, with the test's own temporary folder.
    CliRun Cli(const std::vector<std::string>& args, Output output = Output::File) {
        return Wait(Start(args, output), output);
    }
    // A started run: its process and the name of its output files.
    struct Started {
        pid_t pid = 0;
        std::string name;
    };
    // Starts a run as Cli does; `name` names its output files, for runs at once.
    Started Start(const std::vector<std::string>& args, Output output = Output::File,
                  const std::string& name = "run") {
        const std::string out = run_.Path("run/" + name + ".out"), err = run_.Path("run/" + name + ".err");
        int pipe[2] = {-1, -1};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (output != Output::File && ::pipe2(pipe, O_CLOEXEC) == 0) {
            ::close(pipe[0]);
            posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addchdir_np(&actions, run_.Path("files").c_str());
        // The signals that end a run reach the frame as from a shell's
        // foreground, whatever the test's own process ignores.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t ending;
        sigemptyset(&ending);
        sigaddset(&ending, SIGINT);
        sigaddset(&ending, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &ending);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        const CliCommand command(args, temporary_, variables_);
        Started started{0, name};
        // An ignored signal stays ignored in the frame.
        const auto disposition = std::signal(SIGPIPE, output == Output::LostPipeSigpipeIgnored ? SIG_IGN : SIG_DFL);
        const auto fileSize = std::signal(SIGXFSZ, fileSizeSignalIgnored_ ? SIG_IGN : SIG_DFL);
        const int spawned =
            ::posix_spawn(&started.pid, DTM_FRAME_CLI, &actions, &attributes, command.Argv(), command.Envp());
        std::signal(SIGPIPE, disposition);
        std::signal(SIGXFSZ, fileSize);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (pipe[1] >= 0) ::close(pipe[1]);
        EXPECT_EQ(spawned, 0) << DTM_FRAME_CLI;
        if (spawned != 0) started.pid = 0;
        return started;
    }
    // Waits for the run's end; one that has not ended after `seconds` (0: no
    // limit) is killed and gives the exit code -1.
    CliRun Wait(const Started& started, Output output = Output::File, int seconds = 0) {
        CliRun run;
        int status = 0;
        bool ended = started.pid != 0 && seconds == 0 && ::waitpid(started.pid, &status, 0) == started.pid;
        for (int waited = 0; started.pid != 0 && seconds > 0 && !ended; waited += 10) {
            ended = ::waitpid(started.pid, &status, WNOHANG) == started.pid;
            if (!ended && waited == seconds * 1000) {
                ADD_FAILURE() << "the frame did not end within " << seconds << " s";
                ::kill(started.pid, SIGKILL);
            }
            if (!ended) ::usleep(10000);
        }
        if (ended) {
            if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
        }
        if (output == Output::File) run.out = run_.Read("run/" + started.name + ".out");
        run.err = run_.Read("run/" + started.name + ".err");
        return run;
    }
    // Runs `script` as a page script, with the `options` of `pages`.
    CliRun Pages(const std::string& script, std::vector<std::string> options = {},
                 Output output = Output::File) {
        run_.Write("run/script.pages", script);
        options.insert(options.begin(), "pages");
        options.insert(options.end(), {"--script", run_.Path("run/script.pages")});
        return Cli(options, output);
    }

    // What the files folder holds: each name with its kind, mode and content
    // (a link's target).
    std::map<std::string, std::string> Listing() const {
        std::map<std::string, std::string> listing;
        for (const auto& entry : fs::recursive_directory_iterator(run_.Dir() / "files")) {
            const fs::file_status status = fs::symlink_status(entry.path());
            std::string what = std::to_string(static_cast<int>(status.type())) + " " +
                               std::to_string(static_cast<unsigned>(status.permissions())) + " ";
            if (fs::is_symlink(status)) what += fs::read_symlink(entry.path()).string();
            else if (fs::is_regular_file(status)) what += run_.Read(fs::relative(entry.path(), run_.Dir()).string());
            listing[entry.path().filename().string()] = what;
        }
        return listing;
    }

    // A page script whose lines come through a FIFO that the test writes
    // (Feed): the run, its copy of the component folder in the temporary
    // folder, and the FIFO's writing end (-1, the run killed, when the frame
    // never opened it or made no copy).
    struct FedScript {
        Started started;
        fs::path copy;
        int fd = -1;
    };
    FedScript StartFed(const std::string& name = "run") {
        const std::string fifo = run_.Path("run/" + name + ".fifo");
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        FedScript fed;
        fed.started = Start({"pages", "--script", fifo}, Output::File, name);
        for (int tries = 0; fed.fd < 0 && tries < 3000; ++tries) {
            fed.fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
            if (fed.fd < 0) ::usleep(10000);
        }
        for (int tries = 0; fed.fd >= 0 && fed.copy.empty() && tries < 3000; ++tries) {
            for (const auto& entry : fs::directory_iterator(run_.Dir() / "tmp"))
                if (fs::exists(entry.path() / "Resources" / "DTM.ini")) fed.copy = entry.path();
            if (fed.copy.empty()) ::usleep(10000);
        }
        if (fed.fd < 0 || fed.copy.empty()) {
            ADD_FAILURE() << "the frame did not open its script or made no copy of the component folder";
            ::kill(fed.started.pid, SIGKILL);
            if (fed.fd >= 0) ::close(fed.fd);
            fed.fd = -1;
        }
        return fed;
    }
    static void Feed(const FedScript& fed, const std::string& lines) {
        EXPECT_EQ(::write(fed.fd, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    }

    // A good data set, saved by the frame as `name` in the files folder.
    std::string GoodDataSet(const std::string& name) {
        const CliRun run = Pages("save " + File(name) + "\n");
        EXPECT_NE(run.out.find("saved " + File(name) + "\n"), std::string::npos) << run.out;
        return Read(name);
    }

    TempFolder run_;
    // The frame's temporary folder (TMPDIR).
    std::string temporary_ = run_.Path("tmp");
    // More of the frame's environment ("NAME=value").
    std::vector<std::string> variables_;
    // The frame starts with SIGXFSZ ignored: a write past the file size limit
    // fails as one on a full disk does.
    bool fileSizeSignalIgnored_ = false;
};

// Types a change on the identification page, so that the instance is modified.
const std::string kTypeAChange = "open RG38N226_4_07.ctlIdent\ntype ctlParameter.0 \"FT-777\"\n";

// A file `save` refuses: what the test places into the files folder
// (answering the name saved to) and the reason the frame gives.
struct RefusedSave {
    const char* name;
    std::string (*place)(const CliDataSetFiles& test);
    const char* reason;
    bool asRoot = false;  // what it places needs root
};

void PrintTo(const RefusedSave& c, std::ostream* os) { *os << c.name; }

class CliRefusedSave : public CliDataSetFiles, public ::testing::WithParamInterface<RefusedSave> {};

TEST_P(CliRefusedSave, InAPageScriptWritesNothingAndKeepsTheChange) {
    const RefusedSave& c = GetParam();
    if (c.asRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    const std::string file = c.place(*this);
    const auto before = Listing();
    const CliRun run = Pages(kTypeAChange + "save " + file + "\nexpect state modified = true\n");
    const std::string refused =
        "save: refused (the file cannot be written: " + std::string(c.reason) + "; the instance stays as it was)\n";
    EXPECT_NE(run.out.find(refused + "expect ok\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "dtm_frame_cli: line 3: " + refused);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Listing(), before);
}

TEST_P(CliRefusedSave, InTheMainJobIsSaidAndExits4) {
    const RefusedSave& c = GetParam();
    if (c.asRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    const std::string file = c.place(*this);
    const auto before = Listing();
    const CliRun run = Cli({"--data-set", file});
    EXPECT_EQ(run.exitCode, 4) << run.out;
    EXPECT_EQ(run.err, "dtm_frame_cli: the data set was not stored to " + file +
                           ": the file cannot be written: " + c.reason +
                           "; the load into a second instance is skipped\n");
    EXPECT_NE(run.out.find("Stored the instance to " + file + ": False\n"), std::string::npos) << run.out;
    EXPECT_EQ(Listing(), before);
}

// A file, or a link to the file "kept.dtm", of user 12345 in the folder
// "shared" of mode `mode`; answers its name.
std::string PlacedFile(const CliDataSetFiles& t, mode_t mode) {
    fs::create_directory(t.File("shared"));
    fs::permissions(t.File("shared"), fs::perms(mode));
    t.Write("shared/theirs.dtm", "theirs\n");
    EXPECT_EQ(::chown(t.File("shared/theirs.dtm").c_str(), 12345, 12345), 0);
    fs::permissions(t.File("shared/theirs.dtm"), fs::perms(0666));
    return "shared/theirs.dtm";
}
std::string PlacedLink(const CliDataSetFiles& t, mode_t mode) {
    t.Write("kept.dtm", "kept\n");
    fs::create_directory(t.File("shared"));
    fs::permissions(t.File("shared"), fs::perms(mode));
    fs::create_symlink("../kept.dtm", t.File("shared/link.dtm"));
    EXPECT_EQ(::lchown(t.File("shared/link.dtm").c_str(), 12345, 12345), 0);
    return "shared/link.dtm";
}

// A file without any write bit is refused to a privileged user too, so the
// read-only cases hold when the tests run as root.
INSTANTIATE_TEST_SUITE_P(
    Files, CliRefusedSave,
    ::testing::Values(
        RefusedSave{"Fifo",
                    [](const CliDataSetFiles& t) {
                        EXPECT_EQ(::mkfifo(t.File("pipe.dtm").c_str(), 0600), 0);
                        return t.File("pipe.dtm");
                    },
                    "it is no regular file"},
        RefusedSave{"LinkToAFifo",
                    [](const CliDataSetFiles& t) {
                        EXPECT_EQ(::mkfifo(t.File("pipe.dtm").c_str(), 0600), 0);
                        fs::create_symlink("pipe.dtm", t.File("link.dtm"));
                        return t.File("link.dtm");
                    },
                    "it is no regular file"},
        RefusedSave{"Folder",
                    [](const CliDataSetFiles& t) {
                        fs::create_directory(t.File("sets"));
                        return t.File("sets");
                    },
                    "Is a directory"},
        RefusedSave{"ReadOnlyFile",
                    [](const CliDataSetFiles& t) {
                        t.Write("kept.dtm", "kept\n");
                        fs::permissions(t.File("kept.dtm"), fs::perms(0444));
                        return t.File("kept.dtm");
                    },
                    "Permission denied"},
        RefusedSave{"LinkToAReadOnlyFile",
                    [](const CliDataSetFiles& t) {
                        t.Write("kept.dtm", "kept\n");
                        fs::permissions(t.File("kept.dtm"), fs::perms(0444));
                        fs::create_symlink("kept.dtm", t.File("link.dtm"));
                        return t.File("link.dtm");
                    },
                    "Permission denied"},
        // A name after a file is no name the system takes, ".." after it or not.
        RefusedSave{"DotDotAfterAFileToALinkedFolder",
                    [](const CliDataSetFiles& t) {
                        t.Write("plain.txt", "plain\n");
                        fs::create_directory(t.File("sets"));
                        fs::create_directory_symlink("sets", t.File("linked"));
                        return std::string("plain.txt/../linked/set.dtm");
                    },
                    "Not a directory"},
        RefusedSave{"DotDotAfterAFileToANewFile",
                    [](const CliDataSetFiles& t) {
                        t.Write("plain.txt", "plain\n");
                        return std::string("plain.txt/../new.dtm");
                    },
                    "Not a directory"},
        // A second name of a file is the file too.
        RefusedSave{"AFileWithASecondName",
                    [](const CliDataSetFiles& t) {
                        t.Write("kept.dtm", "kept\n");
                        fs::create_hard_link(t.File("kept.dtm"), t.File("second.dtm"));
                        return t.File("second.dtm");
                    },
                    "it has 2 names (hard links); only a file of one name is written"},
        // Anyone may place a file in a sticky folder that others may write,
        // one that anyone may write too.
        RefusedSave{"AnotherUsersFileInAStickyFolder",
                    [](const CliDataSetFiles& t) {
                        fs::create_directory(t.File("shared"));
                        fs::permissions(t.File("shared"), fs::perms(01777));
                        t.Write("shared/theirs.dtm", "theirs\n");
                        EXPECT_EQ(::chown(t.File("shared/theirs.dtm").c_str(), 12345, 12345), 0);
                        fs::permissions(t.File("shared/theirs.dtm"), fs::perms(0666));
                        return std::string("shared/theirs.dtm");
                    },
                    "the file belongs to user 12345 and lies in a sticky folder that others may write; such a file "
                    "is written only when it belongs to you or to the folder's owner",
                    true},
        // Anyone may place a link in a sticky folder that others may write.
        RefusedSave{"AnotherUsersLinkInAStickyFolder",
                    [](const CliDataSetFiles& t) {
                        t.Write("kept.dtm", "kept\n");
                        fs::create_directory(t.File("shared"));
                        fs::permissions(t.File("shared"), fs::perms(01777));
                        fs::create_symlink("../kept.dtm", t.File("shared/link.dtm"));
                        EXPECT_EQ(::lchown(t.File("shared/link.dtm").c_str(), 12345, 12345), 0);
                        return std::string("shared/link.dtm");
                    },
                    "the symbolic link shared/link.dtm belongs to user 12345 and lies in a sticky folder that "
                    "others may write; such a link is followed only when it belongs to you or to the folder's owner",
                    true},
        // Another user may have placed a file or a link in a sticky folder
        // that its group may write, and in any folder that others may write.
        RefusedSave{"AnotherUsersFileInAStickyFolderItsGroupMayWrite",
                    [](const CliDataSetFiles& t) { return PlacedFile(t, 01770); },
                    "the file belongs to user 12345 and lies in a sticky folder that its group may write; such a "
                    "file is written only when it belongs to you or to the folder's owner",
                    true},
        RefusedSave{"AnotherUsersFileInAFolderOthersMayWrite",
                    [](const CliDataSetFiles& t) { return PlacedFile(t, 0777); },
                    "the file belongs to user 12345 and lies in a folder that others may write; such a file is "
                    "written only when it belongs to you or to the folder's owner",
                    true},
        RefusedSave{"AnotherUsersLinkInAStickyFolderItsGroupMayWrite",
                    [](const CliDataSetFiles& t) { return PlacedLink(t, 01770); },
                    "the symbolic link shared/link.dtm belongs to user 12345 and lies in a sticky folder that its "
                    "group may write; such a link is followed only when it belongs to you or to the folder's owner",
                    true},
        RefusedSave{"AnotherUsersLinkInAFolderOthersMayWrite",
                    [](const CliDataSetFiles& t) { return PlacedLink(t, 0777); },
                    "the symbolic link shared/link.dtm belongs to user 12345 and lies in a folder that others may "
                    "write; such a link is followed only when it belongs to you or to the folder's owner",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// The main job's data set without --data-set: a file of the run's own, in a
// new folder of the temporary folder that goes at the end (the fixture checks
// that the temporary folder is left empty). A link another user placed there
// by the name the file once had is not touched, nor the file it leads to, and
// two runs at once do not share a file.
TEST_F(CliDataSetFiles, TheDefaultDataSetIsAFileOfTheRunAloneThatGoesAtTheEnd) {
    Write("kept.dtm", "kept\n");
    const std::string tmp = run_.Path("tmp");
    const fs::path planted = tmp + "/RG38N226_4_07-PA_FT_101.dataset";
    fs::create_symlink(File("kept.dtm"), planted);
    if (::geteuid() == 0) {
        EXPECT_EQ(::lchown(planted.c_str(), 12345, 12345), 0);
    }
    const Started one = Start({}, Output::File, "one");
    const Started two = Start({}, Output::File, "two");
    std::set<std::string> stored;
    for (const Started& started : {one, two}) {
        const CliRun run = Wait(started);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::string said = "\nStored the instance to ";
        const size_t from = run.out.find(said);
        const size_t to = run.out.find(": True\nLoaded the data set into a second instance: True (0 damaged", from);
        ASSERT_NE(from, std::string::npos) << run.out;
        ASSERT_NE(to, std::string::npos) << run.out;
        const fs::path file = run.out.substr(from + said.size(), to - from - said.size());
        const std::string folder = file.parent_path().string();
        EXPECT_EQ(folder.rfind(tmp + "/dtm_frame_cli.", 0), 0u) << file;
        EXPECT_EQ(folder.size(), tmp.size() + 21) << file;  // six random letters end the name
        EXPECT_EQ(file.filename(), "RG38N226_4_07-PA_FT_101.dataset");
        stored.insert(folder);
    }
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(Read("kept.dtm"), "kept\n");
    EXPECT_TRUE(fs::is_symlink(planted));
    fs::remove(planted);
}

// A page script's copy of the component folder is a new folder of its own
// too: one that another user placed in the temporary folder by a name the
// frame's process could foresee is neither taken nor removed. The script
// comes through a FIFO, so that the folder is placed, by the frame's process
// number, before the frame makes its copy.
TEST_F(CliDataSetFiles, TheScriptsCopyOfTheComponentFolderIsAFolderOfItsOwn) {
    const std::string fifo = run_.Path("run/script.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Started started = Start({"pages", "--script", fifo});
    ASSERT_NE(started.pid, 0);
    std::vector<fs::path> placed;
    for (int n = 0; n < 3; ++n) {
        placed.push_back(run_.Dir() / "tmp" / ("dtm_pages_" + std::to_string(started.pid) + "_" + std::to_string(n)));
        fs::create_directories(placed.back() / "XMLData");
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(placed.back().c_str(), 12345, 12345), 0);
        }
    }
    // Once the frame opens its end; a frame that never does fails the test.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 3000; ++tries) {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) ::usleep(10000);
    }
    EXPECT_GE(fd, 0) << "the frame did not open its script";
    const std::string script = "file Resources/DTM.ini\n";
    if (fd >= 0) {
        EXPECT_EQ(::write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
        ::close(fd);
    } else {
        ::kill(started.pid, SIGKILL);
    }
    const CliRun run = Wait(started);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("file \"Resources/DTM.ini\":\n"), std::string::npos) << run.out;
    for (const fs::path& folder : placed) {
        EXPECT_TRUE(fs::is_directory(folder / "XMLData") && fs::is_empty(folder / "XMLData")) << folder;
        fs::remove_all(folder);
    }
}

TEST_F(CliDataSetFiles, SaveWritesALinksTargetKeepsTheModeAndLeavesTheTemporaryNameAlone) {
    fs::create_directory(File("sets"));
    Write("sets/target.dtm", "old\n");
    fs::permissions(File("sets/target.dtm"), fs::perms(0640));
    fs::create_symlink("sets/target.dtm", File("link.dtm"));
    Write("plain.dtm", "old\n");
    Write("plain.dtm.tmp", "someone else's\n");
    const CliRun run = Pages(kTypeAChange + "save " + File("link.dtm") + "\nsave " + File("plain.dtm") +
                             "\nexpect state modified = false\n");
    EXPECT_NE(run.out.find("saved " + File("link.dtm") + "\nsaved " + File("plain.dtm") + "\nexpect ok\n"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(fs::is_symlink(File("link.dtm")));
    for (const char* written : {"sets/target.dtm", "plain.dtm"})
        EXPECT_EQ(Read(written).rfind("DeviceType.ManufacturerId\t", 0), 0u) << written;
    EXPECT_EQ(fs::status(File("sets/target.dtm")).permissions(), fs::perms(0640));
    EXPECT_EQ(Read("plain.dtm.tmp"), "someone else's\n");
    EXPECT_EQ(Listing().size(), 5u);  // sets, its target, the link, plain.dtm and plain.dtm.tmp
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The `DeviceType.*` lines of a data set, without its elements' entries.
std::string DeviceTypeLines(const std::string& dataSet) {
    std::string lines;
    for (size_t at = 0; at < dataSet.size();) {
        const size_t end = dataSet.find('\n', at) + 1;
        if (dataSet.compare(at, 11, "DeviceType.") == 0) lines += dataSet.substr(at, end - at);
        at = end;
    }
    return lines;
}

// A data set's text without its data-set state, which every save and load sets.
std::string WithoutDataStatus(std::string text) {
    const size_t from = text.find("\n~/DataStatus\t") + 1;
    return text.erase(from, text.find('\n', from) + 1 - from);
}

TEST_F(CliDataSetFiles, LoadOfAFileCutShortSaysWhichElementsHoldTheirDefaults) {
    const std::string good = GoodDataSet("good.dtm");
    // Every element stores its flags: their count is the number of elements.
    const size_t elements = Occurrences(good, ".Flags\t");
    ASSERT_GT(elements, 3u);
    Write("device-type-only.dtm", DeviceTypeLines(good));
    // Cut right after the entries of the first element: all others have none.
    const size_t firstFlags = good.find(".Flags\t");
    Write("cut.dtm", good.substr(0, good.find('\n', firstFlags) + 1));

    const CliRun run = Pages("load " + File("good.dtm") + "\nload " + File("device-type-only.dtm") + "\nload " +
                             File("cut.dtm") + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("loaded " + File("good.dtm") + " into a new instance\n"), std::string::npos) << run.out;
    EXPECT_EQ(Occurrences(run.out, " had no entry in the file and hold their defaults:"), 2u) << run.out;
    EXPECT_NE(run.out.find("loaded " + File("device-type-only.dtm") + " into a new instance\n  " +
                           std::to_string(elements) +
                           " elements had no entry in the file and hold their defaults: \"~/Tag\", \"~/Address\", "
                           "\"~/NewAddress\", …\n"),
              std::string::npos)
        << run.out;
    // The instance released was not saved whole: it counts as modified.
    EXPECT_NE(run.out.find("loaded " + File("cut.dtm") + " into a new instance\n"
                           "  the unsaved changes of the released instance were dropped\n  " +
                           std::to_string(elements - 1) +
                           " elements had no entry in the file and hold their defaults: \"~/Address\", "
                           "\"~/NewAddress\", \"InvokeId_ctl_TR_Monitor\", …\n"),
              std::string::npos)
        << run.out;
}

// The elements a data set has no entry for hold their defaults, as the load
// says: the rows show them, the instance counts as modified, and a save
// writes the whole data set, as a new instance stores it.
TEST_F(CliDataSetFiles, ElementsWithoutAnEntryHoldTheirDefaultsAndASaveWritesThemAll) {
    const std::string good = GoodDataSet("good.dtm");
    Write("device-type-only.dtm", DeviceTypeLines(good));
    const CliRun run = Pages("load " + File("device-type-only.dtm") +
                             "\nstate\nexpect state modified = true\nopen 9\nexpect @~/Address display = \"126\"\n"
                             "close\nsave " + File("saved.dtm") + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("data set 0 \"Saved\", modified,"), std::string::npos) << run.out;
    EXPECT_EQ(Occurrences(run.out, "expect ok\n"), 2u) << run.out;
    EXPECT_EQ(WithoutDataStatus(Read("saved.dtm")), WithoutDataStatus(good));
}

// A data set as an editor may save it: with a byte order mark before it,
// CR LF line ends, or no line feed after its last entry. Each loads whole:
// every entry read, the last one too, and the change it holds.
TEST_F(CliDataSetFiles, ADataSetAnEditorSavedLoadsWhole) {
    ASSERT_EQ(Pages(kTypeAChange + "save " + File("good.dtm") + "\n").exitCode, 0);
    const std::string good = Read("good.dtm");
    ASSERT_EQ(good.back(), '\n');
    const std::string unended = good.substr(0, good.size() - 1);
    std::string crlf;
    for (char c : unended) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string mark = "\xEF\xBB\xBF";
    const std::pair<const char*, std::string> edited[] = {
        {"mark.dtm", mark + good}, {"unended.dtm", unended}, {"mark-crlf-unended.dtm", mark + crlf}};
    for (const auto& [name, text] : edited) {
        Write(name, text);
        const CliRun run = Pages("load " + std::string(name) +
                                 "\nopen RG38N226_4_07.ctlIdent\nexpect ctlParameter.0 display = \"FT-777\"\n");
        EXPECT_EQ(run.exitCode, 0) << name << "\n" << run.out;
        EXPECT_NE(run.out.find("loaded " + std::string(name) + " into a new instance\n"), std::string::npos)
            << name << "\n" << run.out;
        EXPECT_EQ(run.out.find("damaged entry"), std::string::npos) << name << "\n" << run.out;
        EXPECT_EQ(run.out.find("had no entry"), std::string::npos) << name << "\n" << run.out;
        EXPECT_NE(run.out.find("expect ok\n"), std::string::npos) << name << "\n" << run.out;
    }
}

// A file name with a NUL byte in it names no file the system can open: the
// system would take the name up to the byte. Every command that takes a file
// name refuses it as a wrong use, and no file is written or read.
TEST_F(CliDataSetFiles, AFileNameWithANulByteIsAWrongUseOfEveryCommand) {
    GoodDataSet("keep");
    const auto before = Listing();
    const std::pair<const char*, const char*> lines[] = {
        {"save \"zz\\x00b.ds\"", "a file name cannot hold a NUL byte: \"zz\\x00b.ds\""},
        {"save \"keep\\0.ds\"", "a file name cannot hold a NUL byte: \"keep\\x00.ds\""},
        {"load \"keep\\x00.ds\"", "a file name cannot hold a NUL byte: \"keep\\x00.ds\""},
        {"file \"Analysis.txt\\x00x\"", "a file name cannot hold a NUL byte: \"Analysis.txt\\x00x\""},
    };
    for (const auto& [line, error] : lines) {
        const CliRun run = Pages(kTypeAChange + line + "\nstate\n");
        EXPECT_EQ(run.exitCode, 3) << line << "\n" << run.out;
        EXPECT_NE(run.out.find(std::string("\nerror: ") + error + "\ndata set 2 \"Changed\", modified"),
                  std::string::npos)
            << line << "\n" << run.out;
        EXPECT_EQ(Listing(), before) << line;
    }
}

TEST_F(CliDataSetFiles, ARelativeNameIsAFileOfTheWorkingDirectoryThatOutlivesTheRun) {
    const CliRun saved = Pages(kTypeAChange + "save my.ds\nstate\n");
    EXPECT_EQ(saved.exitCode, 0) << saved.out;
    EXPECT_NE(saved.out.find("saved my.ds\ndata set 0 \"Saved\", not modified"), std::string::npos) << saved.out;
    EXPECT_EQ(Read("my.ds").rfind("DeviceType.ManufacturerId\t", 0), 0u);
    // A later run finds it by the same name.
    const CliRun loaded = Pages("load my.ds\nopen RG38N226_4_07.ctlIdent\nexpect ctlParameter.0 display = \"FT-777\"\n");
    EXPECT_EQ(loaded.exitCode, 0) << loaded.out;
    EXPECT_NE(loaded.out.find("loaded my.ds into a new instance\n"), std::string::npos) << loaded.out;
    EXPECT_NE(loaded.out.find("expect ok\n"), std::string::npos) << loaded.out;
}

// A load while a confirmed command of the instance it replaces is on its way
// (the write lock, from the online window): the load says what became of it,
// and that the released instance's changes were dropped only when it had
// some, a command the device took among them.
TEST_F(CliDataSetFiles, ALoadSaysWhatBecameOfACommandOnItsWay) {
    const struct {
        const char* name;
        const char* before;  // script lines before the click
        const char* after;   // and after it
        bool changes;
        const char* box;
    } cases[] = {
        {"Taken", "", "tick 1\n", true,
         "? [48] \"The device carried out the command \\\"Lock writing\\\" after its window was closed.\" -> OK\n"},
        {"Refused", "device error 0 34 w 0xB6\n", "tick 1\n", false,
         "? [48] \"The device did not carry out the command \\\"Lock writing\\\". Check the connection and the "
         "device's state and try again.\" -> OK\n"},
        {"NotSent", "", "", false,
         "? [48] \"The command \\\"Lock writing\\\" was not sent: its window closed before it went out.\" -> OK\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = Pages(std::string("save s.dtm\nconnect\nopen 10\ncheck ctlStatus.ctlCycle.chkCycle off\nrun\n"
                                             "tab TabStrip 3\n") +
                                 c.before + "click ctlProtect.cmdWriteLockActivate --yes\n" + c.after + "load s.dtm\n");
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.out;
        const std::string dropped = c.changes ? "  the unsaved changes of the released instance were dropped\n" : "";
        EXPECT_NE(run.out.find("loaded s.dtm into a new instance\n" + dropped + c.box), std::string::npos)
            << c.name << "\n" << run.out;
    }
}

// A refused save or load: the script line, whether the run is strict, and
// the reason it gives on both outputs.
struct RefusedCommand {
    const char* name;
    const char* line;
    bool strict;
    int exitCode;
    const char* refusal;
};

void PrintTo(const RefusedCommand& c, std::ostream* os) { *os << c.name; }

class CliRefusedCommand : public CliDataSetFiles, public ::testing::WithParamInterface<RefusedCommand> {};

TEST_P(CliRefusedCommand, IsSaidOnStandardErrorAndFailsAStrictRun) {
    const RefusedCommand& c = GetParam();
    fs::create_directory(File("sets"));
    const CliRun run = Pages(std::string("state\n") + c.line + "\n",
                             c.strict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.out;
    EXPECT_NE(run.out.find(std::string("\n") + c.refusal + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, std::string("dtm_frame_cli: line 2: ") + c.refusal + "\n");
}

constexpr const char* kSaveIntoAFolder = "save: refused (the file cannot be written: Is a directory; the instance stays as it was)";
constexpr const char* kLoadOfNone = "load: refused (none.dtm is no data-set file: there is none; the instance stays)";

INSTANTIATE_TEST_SUITE_P(
    Commands, CliRefusedCommand,
    ::testing::Values(RefusedCommand{"SaveIntoAFolder", "save sets", false, 0, kSaveIntoAFolder},
                      RefusedCommand{"SaveIntoAFolderStrict", "save sets", true, 2, kSaveIntoAFolder},
                      RefusedCommand{"LoadOfAMissingFile", "load none.dtm", false, 0, kLoadOfNone},
                      RefusedCommand{"LoadOfAMissingFileStrict", "load none.dtm", true, 2, kLoadOfNone}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard output whose reader is gone: the frame, ended by the signal or
// not, exits with its own code, says so on standard error and removes its
// folder from the temporary folder (checked after every run).
struct LostOutput {
    const char* name;
    bool pages;
    CliDataSetFiles::Output output;
};

void PrintTo(const LostOutput& c, std::ostream* os) { *os << c.name; }

class CliLostOutput : public CliDataSetFiles, public ::testing::WithParamInterface<LostOutput> {};

TEST_P(CliLostOutput, IsAnErrorExitSaidOnStandardError) {
    const LostOutput& c = GetParam();
    // More output than a pipe's buffer holds: the writes fail while the script runs.
    const CliRun run = c.pages ? Pages("open 8\nrows\nrows\n", {}, c.output)
                               : Cli({"--data-set", File("job.dtm")}, c.output);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.err, "dtm_frame_cli: standard output could not be written\n");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliLostOutput,
    ::testing::Values(LostOutput{"Pages", true, CliDataSetFiles::Output::LostPipe},
                      LostOutput{"PagesSigpipeIgnored", true, CliDataSetFiles::Output::LostPipeSigpipeIgnored},
                      LostOutput{"MainJob", false, CliDataSetFiles::Output::LostPipe},
                      LostOutput{"MainJobSigpipeIgnored", false, CliDataSetFiles::Output::LostPipeSigpipeIgnored}),
    [](const auto& info) { return std::string(info.param.name); });

// The data-set text with the value of entry `name` (type and value) replaced by `rest`.
std::string WithEntry(std::string text, const std::string& name, const std::string& rest) {
    const size_t from = text.find("\n" + name + "\t") + 1 + name.size() + 1;
    text.replace(from, text.find('\n', from) - from, rest);
    return text;
}

// Values out of their element's range, type or length load as they were
// stored, as a device may hold them: no entry is called damaged, the rows
// show them with their error icons, the bus address page does not take such
// an address over, and a save stores them again.
TEST_F(CliDataSetFiles, ValuesOutOfRangeOrLengthLoadAsStoredAndAreNotTakenOver) {
    std::string text = GoodDataSet("good.dtm");
    text = WithEntry(text, "~/Address", "2\t-5");
    text = WithEntry(text, "~/NewAddress", "2\t999");
    text = WithEntry(text, "PHYS/TAG_DESC", "8\t" + std::string(40, 'A'));
    // A decimal point past its byte: no format of that many places, and the project opens.
    text = WithEntry(text, "FUNC/2/AI/OUT_SCALE/DecPoint", "2\t300");
    Write("out-of-range.dtm", text);

    const CliRun run = Pages("load " + File("out-of-range.dtm") +
                             "\nopen 9\nexpect @~/Address icon = RangeErr\nexpect @~/NewAddress icon = RangeErr\n"
                             "click cmdChange\nexpect @~/Address display = \"-5\"\nexpect @~/NewAddress display = \"999\"\n"
                             "close\nopen RG38N226_4_07.ctlIdent\nexpect ctlParameter.0 display = \"" +
                             std::string(40, 'A') + "\"\nexpect ctlParameter.0 icon = RangeErr\nsave " + File("saved.dtm") +
                             "\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Occurrences(run.out, "damaged entry"), 0u) << run.out;
    EXPECT_EQ(Occurrences(run.out, "expect ok\n"), 6u) << run.out;
    EXPECT_NE(run.out.find("The new bus address 999 lies outside the bus addresses 0 to 126"), std::string::npos)
        << run.out;
    const std::string saved = Read("saved.dtm");
    EXPECT_NE(saved.find("\n~/Address\t2\t-5\n"), std::string::npos);
    EXPECT_NE(saved.find("\n~/NewAddress\t2\t999\n"), std::string::npos);
    EXPECT_NE(saved.find("\nPHYS/TAG_DESC\t8\t" + std::string(40, 'A') + "\n"), std::string::npos);
    EXPECT_NE(saved.find("\nFUNC/2/AI/OUT_SCALE/DecPoint\t2\t300\n"), std::string::npos);
}

// A value that is no value of its element's kind at all (a text that is no
// number in a number element, a number past every 32-bit integer in an
// integer element) is an entry its element cannot read: the project opens
// all the same, the load names each such entry, its element holds its
// default, and every page and row shows; a value of its element's kind
// outside its range, past the Single's limit or with a fraction is taken as
// stored and shown with its error icon.
TEST_F(CliDataSetFiles, AValueOfNoKindOfItsElementIsADamagedEntryAndTheProjectOpens) {
    const std::pair<const char*, const char*> unreadable[] = {
        {"FUNC/1/AI/HI_LIM", "8\tabc"},
        {"FUNC/2/AI/ALARM_HYS", "8\t "},
        {"FUNC/3/AI/OUT_SCALE/Up_Val", "8\tNaN"},
        {"FUNC/4/TOT/HI_LIM", "8\t1e400"},
        {"FUNC/1/AI/OUT_SCALE/DecPoint", "5\t1e10"},
        {"PHYS/IDENT_NUMBER_SELECTOR", "8\tx"},
        {"TRANS/1/FlowCori/MASS_FLOW_UNITS", "5\t2147483648"},
        {"FUNC/2/AI/OUT_SCALE/Unit", "8\tkg/h"},
        {"FUNC/3/AI/CHANNEL", "5\t2147483648"},
        {"FUNC/1/AI/FSAFE_TYPE", "5\t2147483648"},
    };
    std::string text = GoodDataSet("good.dtm");
    for (const auto& [name, entry] : unreadable) text = WithEntry(text, name, entry);
    text = WithEntry(text, "FUNC/1/AI/HI_HI_LIM", "5\t1e300");
    text = WithEntry(text, "FUNC/1/AI/BATCH/RUP", "5\t7.5");
    Write("foreign.dtm", text);

    const CliRun run = Pages("load " + File("foreign.dtm") +
                             "\nopen 1\nrows\n"
                             // The upper alarm limit, the recipe unit procedure, the upper warning limit of block 1.
                             "expect ctlIOp.ctlIOpFuncAI.ctlParameter.16 icon = RangeErr\n"
                             "expect ctlIOp.ctlIOpFuncAI.ctlParameter.1 icon = InputErr\n"
                             "expect ctlIOp.ctlIOpFuncAI.ctlParameter.21 display = \"0.17\"\n"
                             "close\nopen 8\nrows\nclose\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("loaded " + File("foreign.dtm") + " into a new instance\n"), std::string::npos) << run.out;
    for (const auto& [name, entry] : unreadable)
        EXPECT_EQ(Occurrences(run.out, "  damaged entry \"" + std::string(name) + "\"\n"), 1u) << name << "\n" << run.out;
    EXPECT_EQ(Occurrences(run.out, "damaged entry"), std::size(unreadable)) << run.out;
    EXPECT_EQ(run.out.find("\nerror"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\n! error"), std::string::npos) << run.out;
    EXPECT_EQ(Occurrences(run.out, "expect ok\n"), 3u) << run.out;
}

// A data set whose entries do not fit each other (an entry given twice, a
// value's unit that is not its unit element's, a slave parameter set that
// its ident number selector or its block lengths do not give) loads as the
// model makes it fit: the load names the entries given twice and the
// elements that now differ from the file, and the instance counts as
// modified, as a save writes it otherwise. The DTM's own file loads without
// a word and unmodified.
TEST_F(CliDataSetFiles, ALoadSaysWhatItChangedOfAFileWhoseEntriesDoNotFit) {
    const std::string good = GoodDataSet("good.dtm");
    const std::string tag = "PHYS/TAG_DESC\t8\tFT-999\n";
    const size_t limitAt = good.find("\nFUNC/1/AI/HI_LIM\t") + 1;
    const std::string limit = good.substr(limitAt, good.find('\n', limitAt) + 1 - limitAt);
    const std::string slaveSet = "\"~/BusMasterConfigurationPart\", \"SlaveBusParamSet_WholeString\"\n";
    const struct {
        const char* name;
        std::string text;
        std::string words;  // the load's lines
    } cases[] = {
        {"good.dtm", good, ""},
        {"same-twice.dtm", good + limit,
         "  entry \"FUNC/1/AI/HI_LIM\" is in the file more than once: the last one was taken\n"},
        {"tag-twice.dtm", good + tag,
         "  entry \"PHYS/TAG_DESC\" is in the file more than once: the last one was taken\n"
         "  1 element was changed to fit the others and differs from the file: \"~/Tag\"\n"},
        {"value-unit.dtm", WithEntry(good, "TRANS/1/FlowCori/MASS_FLOW_LO_LIMIT.Unit", "2\t1318"),
         "  1 element was changed to fit the others and differs from the file: "
         "\"TRANS/1/FlowCori/MASS_FLOW_LO_LIMIT\"\n"},
        {"unit-element.dtm", WithEntry(good, "TRANS/1/FlowCori/MASS_FLOW_UNITS", "2\t1318"),
         "  6 elements were changed to fit the others and differ from the file: "
         "\"TRANS/1/FlowCori/MASS_FLOW/Value\", \"TRANS/1/FlowCori/MASS_FLOW_LO_LIMIT\", "
         "\"TRANS/1/FlowCori/MASS_FLOW_HI_LIMIT\", …\n"},
        {"selector.dtm", WithEntry(good, "PHYS/IDENT_NUMBER_SELECTOR", "2\t0"),
         "  2 elements were changed to fit the others and differ from the file: " + slaveSet},
        {"block-length.dtm", WithEntry(good, "SlaveBusParamSet_FB1", "2\t7"),
         "  2 elements were changed to fit the others and differ from the file: " + slaveSet},
        // An entry its element cannot read holds the default, which a save writes.
        {"damaged.dtm", WithEntry(good, "FUNC/1/AI/HI_LIM", "8\tabc"), "  damaged entry \"FUNC/1/AI/HI_LIM\"\n"},
        {"damaged-unit.dtm", WithEntry(good, "FUNC/1/AI/HI_LIM.Unit", "2\tabc"),
         "  damaged entry \"FUNC/1/AI/HI_LIM.Unit\"\n"},
        {"damaged-flags.dtm", WithEntry(good, "FUNC/1/AI/HI_LIM.Flags", "1\t"),
         "  damaged entry \"FUNC/1/AI/HI_LIM.Flags\"\n"},
    };
    ASSERT_NE(good.find("\nPHYS/IDENT_NUMBER_SELECTOR\t2\t1\n"), std::string::npos);
    ASSERT_EQ(good.find("\tFT-999\n"), std::string::npos);
    for (const auto& c : cases) {
        Write(c.name, c.text);
        const bool fits = c.words.empty();
        const CliRun run = Pages("load " + File(c.name) + "\nstate\nexpect state modified = " +
                                 (fits ? "false" : "true") + "\nsave " + File("saved.dtm") + "\n");
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.out;
        const std::string loaded = "loaded " + File(c.name) + " into a new instance\n"
                                   "  the unsaved changes of the released instance were dropped\n";
        const size_t from = run.out.find(loaded), to = run.out.find("data set ");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << c.name << "\n" << run.out;
        std::string words = run.out.substr(from + loaded.size(), to - from - loaded.size());
        // The frame's event lines, which every load has, aside.
        for (size_t at = words.find("~ "); at != std::string::npos; at = words.find("~ "))
            words.erase(at, words.find('\n', at) + 1 - at);
        EXPECT_EQ(words, c.words) << c.name;
        EXPECT_NE(run.out.find("expect ok\n"), std::string::npos) << c.name << "\n" << run.out;
        // What the save writes differs from the file exactly when the load said so.
        EXPECT_EQ(WithoutDataStatus(Read("saved.dtm")) == WithoutDataStatus(c.text), fits) << c.name;
    }
}

// A save into the script's copy of the component folder would go with the
// copy at the end of the run: it is refused, and so is one that would replace
// a file the DTM wrote there (its analysis report). The copy's name comes
// with the run, so the script comes through a FIFO.
TEST_F(CliDataSetFiles, ASaveIntoTheScriptsCopyOfTheComponentFolderIsRefused) {
    const FedScript fed = StartFed();
    ASSERT_GE(fed.fd, 0);
    const std::string copy = fed.copy.string();
    Feed(fed, kTypeAChange + "save " + copy + "/x.ds\nsave " + copy + "/Analysis.txt\nsave " + copy +
                  "/Resources/x.ds\nexpect state modified = true\n");
    ::close(fed.fd);
    const CliRun run = Wait(fed.started);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::string removed = " lies in the script's copy of the component folder, which is removed at the end of "
                                "the run; the instance stays as it was)\n";
    EXPECT_NE(run.out.find("save: refused (<folder>/x.ds" + removed + "save: refused (<folder>/Analysis.txt" +
                           removed +
                           "save: refused (<folder>/Resources/x.ds lies in the component's folder Resources, whose "
                           "files the DTM reads; the instance stays as it was)\nexpect ok\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "dtm_frame_cli: line 3: save: refused (<folder>/x.ds" + removed +
                           "dtm_frame_cli: line 4: save: refused (<folder>/Analysis.txt" + removed +
                           "dtm_frame_cli: line 5: save: refused (<folder>/Resources/x.ds lies in the component's "
                           "folder Resources, whose files the DTM reads; the instance stays as it was)\n");
}

// SIGINT or SIGTERM while a page script runs: the run stops, removes its
// copy of the component folder, and the frame ends by the signal.
TEST_F(CliDataSetFiles, ASignalThatEndsAPageScriptLeavesNothingInTheTemporaryFolder) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const std::string name = signal == SIGINT ? "int" : "term";
        const FedScript fed = StartFed(name);
        ASSERT_GE(fed.fd, 0) << name;
        Feed(fed, "state\n");
        EXPECT_EQ(::kill(fed.started.pid, signal), 0);
        ::close(fed.fd);
        const CliRun run = Wait(fed.started);
        EXPECT_EQ(run.signal, signal) << name << " " << run.exitCode << "\n" << run.err;
        EXPECT_TRUE(fs::is_empty(run_.Dir() / "tmp")) << name;
        for (const auto& entry : fs::directory_iterator(run_.Dir() / "tmp")) fs::remove_all(entry.path());
    }
}

// SIGTERM once the main job has made its folder for the data set (the
// moment the folder appears in the temporary folder): the job ends, the
// folder goes and the frame ends by the signal. A run that ended before the
// signal came is tried again.
TEST_F(CliDataSetFiles, ASignalWhileTheMainJobHoldsItsDataSetLeavesNothingInTheTemporaryFolder) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, run_.Path("tmp").c_str(), IN_CREATE | IN_ONLYDIR), 0);
    bool caught = false;
    for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
        const Started started = Start({});
        pollfd made{watch, POLLIN, 0};
        ASSERT_EQ(::poll(&made, 1, 30000), 1) << "the main job made no folder";
        EXPECT_EQ(::kill(started.pid, SIGTERM), 0);
        alignas(inotify_event) char events[4096];
        EXPECT_GT(::read(watch, events, sizeof events), 0);
        const CliRun run = Wait(started);
        if (run.signal == 0 && run.exitCode == 0) continue;
        caught = true;
        EXPECT_EQ(run.signal, SIGTERM) << run.exitCode << "\n" << run.err;
        EXPECT_TRUE(fs::is_empty(run_.Dir() / "tmp"));
    }
    ::close(watch);
    if (!caught) GTEST_SKIP() << "every run ended before the signal came";
}

// An access control list as the system stores it: entries of a tag, the
// permission bits and an id (-1 where the tag has none), in order of tag.
std::string AccessList(const std::vector<std::tuple<uint16_t, uint16_t, uint32_t>>& entries) {
    std::string list = {2, 0, 0, 0};  // the format's version
    for (const auto& [tag, perm, id] : entries)
        for (const uint32_t value : {uint32_t{tag} | uint32_t{perm} << 16, id})
            for (int shift = 0; shift < 32; shift += 8) list += static_cast<char>((value >> shift) & 0xFF);
    return list;
}
constexpr uint16_t kOwnerEntry = 0x01, kUserEntry = 0x02, kGroupEntry = 0x04, kMaskEntry = 0x10, kOtherEntry = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF;

std::optional<std::string> AccessListOf(const std::string& file, const char* kind = "system.posix_acl_access") {
    char list[1024];
    const ssize_t length = ::getxattr(file.c_str(), kind, list, sizeof list);
    if (length < 0) return std::nullopt;
    return std::string(list, static_cast<size_t>(length));
}

// Temporary folders that cannot be used, each with the reason: none, a
// file, and one whose names others than root and the user may change (they
// could put a folder of their own in the place of the run's): others may
// write it without its sticky bit, and, as root can give them to another
// user, one that belongs to another user (sticky or not), one its group may
// write, one its access control list lets another user write. The user's
// own sticky folder that its group may write is used.
std::vector<std::pair<std::string, std::string>> UnusableTemporaryFolders(const CliDataSetFiles& t,
                                                                          const TempFolder& run) {
    t.Write("plain.txt", "plain\n");
    const auto made = [&](const char* name, mode_t mode, uid_t owner) {
        fs::create_directory(run.Path(name));
        EXPECT_EQ(::chown(run.Path(name).c_str(), owner, static_cast<gid_t>(-1)), 0);
        fs::permissions(run.Path(name), fs::perms(mode));
        return run.Path(name);
    };
    std::vector<std::pair<std::string, std::string>> folders = {
        {run.Path("missing"), "No such file or directory"},
        {t.File("plain.txt"), "Not a directory"},
        {made("open", 0777, ::geteuid()), "others may write it and it is not sticky"}};
    if (::geteuid() != 0) return folders;
    folders.insert(folders.end(), {{made("theirs", 0755, 12345), "it belongs to user 12345"},
                                   {made("theirs-sticky", 01777, 12345), "it belongs to user 12345"},
                                   {made("group", 0770, 0), "its group may write it and it is not sticky"}});
    const std::string listed = made("listed", 0755, 0);
    const std::string list = AccessList({{kOwnerEntry, 7, kNoId},
                                         {kUserEntry, 7, 12345},
                                         {kGroupEntry, 5, kNoId},
                                         {kMaskEntry, 7, kNoId},
                                         {kOtherEntry, 5, kNoId}});
    if (::setxattr(listed.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0)
        folders.emplace_back(listed, "its access control list lets others write it and it is not sticky");
    return folders;
}

// A temporary folder that cannot be used is named with the reason.
TEST_F(CliDataSetFiles, ATemporaryFolderThatCannotBeUsedIsNamed) {
    for (const auto& [folder, reason] : UnusableTemporaryFolders(*this, run_)) {
        temporary_ = folder;
        const CliRun run = Cli({});
        EXPECT_EQ(run.exitCode, 4) << run.out;
        EXPECT_EQ(run.err, "dtm_frame_cli: the data set was not stored to a new folder in the temporary folder: the "
                           "temporary folder " + folder + " cannot be used: " + reason +
                               "; the load into a second instance is skipped\n");
    }
    // The user's own sticky folder is theirs and root's alone, whoever else may write it.
    fs::create_directory(run_.Path("shared"));
    fs::permissions(run_.Path("shared"), fs::perms(01770));
    temporary_ = run_.Path("shared");
    const CliRun run = Cli({});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::is_empty(run_.Dir() / "shared"));
}

// A page script without a copy of the component folder of its own would run
// on the real one: it does not start, and says why.
TEST_F(CliDataSetFiles, APageScriptWhoseTemporaryFolderCannotBeUsedDoesNotStart) {
    for (const auto& [folder, reason] : UnusableTemporaryFolders(*this, run_)) {
        temporary_ = folder;
        const CliRun run = Pages("state\n");
        EXPECT_EQ(run.exitCode, 2) << run.out;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "dtm_frame_cli: the temporary folder " + folder + " cannot be used: " + reason + "\n");
        if (fs::is_directory(folder)) {
            EXPECT_TRUE(fs::is_empty(folder)) << folder;
        }
    }
}

// A page script's files are those of its own folder, held from the moment it
// is made: when root (or the user) renames it and puts another folder in its
// place, the script's settings, its traces, the files it prints and the
// guard of its copy are still those of its own folder, and nothing reaches
// the other one. The frame empties its own folder at the end, under the name
// it has then.
TEST_F(CliDataSetFiles, AScriptsFilesAreThoseOfItsOwnFolderWhateverItsNameLeadsTo) {
    const FedScript fed = StartFed();
    ASSERT_GE(fed.fd, 0);
    const fs::path moved = fed.copy.string() + ".moved";
    fs::rename(fed.copy, moved);
    fs::create_directories(fed.copy / "Resources");
    const std::string placed = "[TimeCritical]\r\nTrace=Off\r\n[ChannelAssignment]\r\nTrace=Off\r\n";
    run_.Write(fs::relative(fed.copy / "Resources" / "DTM.ini", run_.Dir()).string(), placed);
    Feed(fed, "trace on\nfunctions\nfile TraceInfoFile.txt\nsave " + fed.copy.string() + "/x.ds\n");
    ::close(fed.fd);
    const CliRun run = Wait(fed.started);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("trace on: the DTM appends to TraceInfoFile.txt from its next trace\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("file \"TraceInfoFile.txt\":\n  2024-01-01 00:00:00 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("save: refused (<folder>/x.ds lies in the script's copy of the component folder"),
              std::string::npos)
        << run.out;
    // The other folder is as it was placed.
    std::set<std::string> there;
    for (const auto& entry : fs::recursive_directory_iterator(fed.copy))
        there.insert(fs::relative(entry.path(), fed.copy).string());
    EXPECT_EQ(there, (std::set<std::string>{"Resources", "Resources/DTM.ini"}));
    EXPECT_EQ(run_.Read(fs::relative(fed.copy / "Resources" / "DTM.ini", run_.Dir()).string()), placed);
    EXPECT_TRUE(fs::is_directory(moved) && fs::is_empty(moved));
    fs::remove_all(fed.copy);
    fs::remove_all(moved);
}

// A file `save` replaces allows what it allowed, no more: its access control
// list comes with it (the group's own permission stays read-only, the mask
// alone lets the named user write), and a file without one gets none from
// its folder's list for new files.
TEST_F(CliDataSetFiles, ASaveKeepsTheAccessListOfTheFileItReplaces) {
    const std::string listed = AccessList({{kOwnerEntry, 6, kNoId},
                                           {kUserEntry, 6, 12345},
                                           {kGroupEntry, 4, kNoId},
                                           {kMaskEntry, 6, kNoId},
                                           {kOtherEntry, 0, kNoId}});
    Write("listed.dtm", "old\n");
    if (::setxattr(File("listed.dtm").c_str(), "system.posix_acl_access", listed.data(), listed.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no access control lists";
    fs::create_directory(File("inherits"));
    Write("inherits/plain.dtm", "old\n");
    fs::permissions(File("inherits/plain.dtm"), fs::perms(0640));
    const std::string handed = AccessList({{kOwnerEntry, 7, kNoId},
                                           {kUserEntry, 7, 12345},
                                           {kGroupEntry, 5, kNoId},
                                           {kMaskEntry, 7, kNoId},
                                           {kOtherEntry, 5, kNoId}});
    ASSERT_EQ(::setxattr(File("inherits").c_str(), "system.posix_acl_default", handed.data(), handed.size(), 0), 0);
    struct stat listedBefore {};
    ASSERT_EQ(::stat(File("listed.dtm").c_str(), &listedBefore), 0);

    const CliRun run = Pages("save " + File("listed.dtm") + "\nsave " + File("inherits/plain.dtm") + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Read("listed.dtm").rfind("DeviceType.ManufacturerId\t", 0), 0u);
    EXPECT_EQ(AccessListOf(File("listed.dtm")), listed);
    struct stat st {};
    ASSERT_EQ(::stat(File("listed.dtm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, listedBefore.st_mode & 07777);
    EXPECT_EQ(Read("inherits/plain.dtm").rfind("DeviceType.ManufacturerId\t", 0), 0u);
    EXPECT_EQ(AccessListOf(File("inherits/plain.dtm")), std::nullopt);
    ASSERT_EQ(::stat(File("inherits/plain.dtm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A data-set name longer than the system takes for a file's name could be
// stored, name by name, but not loaded again: it is refused before anything
// runs.
TEST_F(CliDataSetFiles, ADataSetNameLongerThanTheSystemTakesIsABadOption) {
    std::string name;
    while (name.size() < PATH_MAX) name += "./";
    name += "set.dtm";
    const auto before = Listing();
    const CliRun run = Cli({"--data-set", name});
    EXPECT_EQ(run.exitCode, 2) << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("bad option --data-set: its FILE is " + std::to_string(name.size()) +
                                " bytes long; the system takes a file's name of at most " +
                                std::to_string(PATH_MAX - 1) + " bytes\nusage: ",
                            0),
              0u)
        << run.err;
    EXPECT_EQ(Listing(), before);
}

// A file name with control characters in it is said as the script's escapes
// write it, on every line that names it: it cannot end a line and start one
// of its own, nor reach the terminal as a control.
TEST_F(CliDataSetFiles, AFileNameIsSaidWithItsControlsEscaped) {
    const CliRun pages = Pages("save \"a\\nexpect ok\\n.ds\"\nload \"a\\nexpect ok\\n.ds\"\nsave \"\\x1B[31mred.ds\"\n"
                               "load \"no\\r\\tne\\x9B.ds\"\n");
    EXPECT_EQ(pages.exitCode, 0) << pages.out;
    for (const char* line : {"saved a\\nexpect ok\\n.ds", "loaded a\\nexpect ok\\n.ds into a new instance",
                             "saved \\x1B[31mred.ds",
                             "load: refused (no\\r\\tne\\x9B.ds is no data-set file: there is none; the instance "
                             "stays)"})
        EXPECT_NE(pages.out.find(std::string("\n") + line + "\n"), std::string::npos) << line << "\n" << pages.out;
    EXPECT_EQ(pages.out.find("\nexpect ok\n"), std::string::npos) << pages.out;
    EXPECT_EQ(pages.err, "dtm_frame_cli: line 4: load: refused (no\\r\\tne\\x9B.ds is no data-set file: there is "
                         "none; the instance stays)\n");
    EXPECT_EQ(Read("a\nexpect ok\n.ds").rfind("DeviceType.ManufacturerId\t", 0), 0u);
    EXPECT_EQ(Read("\x1B[31mred.ds").rfind("DeviceType.ManufacturerId\t", 0), 0u);

    const CliRun stored = Cli({"--data-set", "job\x1B[2J.ds"});
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_NE(stored.out.find("\nStored the instance to job\\x1B[2J.ds: True\n"), std::string::npos) << stored.out;
    fs::create_directory(File("sets\n"));
    const CliRun refused = Cli({"--data-set", "sets\n"});
    EXPECT_EQ(refused.exitCode, 4) << refused.out;
    EXPECT_NE(refused.out.find("\nStored the instance to sets\\n: False\n"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.err, "dtm_frame_cli: the data set was not stored to sets\\n: the file cannot be written: Is a "
                           "directory; the load into a second instance is skipped\n");
}

// A folder whose flush to the disk fails after the new file has taken the
// old one's place (preloaded into the frame: every flush of the files
// folder fails): the file holds the data set, and the frame says that it was
// stored but not flushed, on both outputs; the main job loads it and exits
// with 4.
TEST_F(CliDataSetFiles, AFileStoredWhoseFolderCannotBeFlushedIsSaidSo) {
    variables_ = {std::string("LD_PRELOAD=") + DTM_FOLDER_SYNC_FAULT,
                  "DTM_FAILING_FOLDER_SYNC=" + fs::canonical(run_.Dir() / "files").string()};
    const std::string unflushed =
        "but not flushed (its folder could not be flushed to the disk: Input/output error)";
    const CliRun pages = Pages(kTypeAChange + "save " + File("set.dtm") + "\nstate\n");
    EXPECT_EQ(pages.exitCode, 0) << pages.out;
    EXPECT_NE(pages.out.find("\nsaved " + File("set.dtm") + " " + unflushed + "\ndata set 0 \"Saved\", not modified"),
              std::string::npos)
        << pages.out;
    EXPECT_EQ(pages.err, "dtm_frame_cli: line 3: saved " + File("set.dtm") + " " + unflushed + "\n");
    EXPECT_EQ(Read("set.dtm").rfind("DeviceType.ManufacturerId\t", 0), 0u);

    const CliRun job = Cli({"--data-set", File("job.dtm")});
    EXPECT_EQ(job.exitCode, 4) << job.out;
    EXPECT_NE(job.out.find("\nStored the instance to " + File("job.dtm") +
                           ": True\nLoaded the data set into a second instance: True"),
              std::string::npos)
        << job.out;
    EXPECT_EQ(job.err, "dtm_frame_cli: the data set was stored to " + File("job.dtm") +
                           " but not flushed: its folder could not be flushed to the disk: Input/output error\n");
}

// A file's name is saved when it can be loaded again: one of up to 255 bytes
// (the system's limit for a name, which the temporary name of the write
// keeps to too), but not a longer one, nor a whole path longer than the
// system takes (4095 bytes), which the main job refuses as a bad option.
TEST_F(CliDataSetFiles, ANameIsSavedWhenItCanBeLoadedAgain) {
    for (const size_t length : {249u, 255u}) {
        const std::string name = std::string(length - 3, 'n') + ".ds";
        const CliRun run = Pages(kTypeAChange + "save " + name + "\nload " + name + "\n");
        EXPECT_EQ(run.exitCode, 0) << length << "\n" << run.out;
        EXPECT_NE(run.out.find("\nsaved " + name + "\nloaded " + name + " into a new instance\n"), std::string::npos)
            << length << "\n" << run.out;
        EXPECT_EQ(Listing().size(), 1u) << length;
        fs::remove(File(name));
    }
    const CliRun job = Cli({"--data-set", std::string(252, 'j') + ".ds"});
    EXPECT_EQ(job.exitCode, 0) << job.err;

    std::string whole;
    while (whole.size() < PATH_MAX) whole += "./";
    whole += "set.dtm";
    const std::string tooLong = std::string(253, 'n') + ".ds";
    const CliRun run = Pages(kTypeAChange + "save " + tooLong + "\nsave " + whole + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\nsave: refused (the file cannot be written: File name too long; the instance stays as "
                           "it was)\nsave: refused (the file cannot be written: its name is " +
                           std::to_string(whole.size()) + " bytes long; the system takes a file's name of at most " +
                           std::to_string(PATH_MAX - 1) + " bytes; the instance stays as it was)\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Listing().size(), 1u);  // the main job's data set
}

// SIGKILL while a page script saves a file again and again, at moments
// spread over its saves: the next save of the file leaves nothing else
// beside it. (A write whose file system makes unnamed files leaves nothing
// but in the moment between their names; what a write ended on the way
// left, the next removes.)
TEST_F(CliDataSetFiles, TheNextSaveLeavesNothingBesideAFileWhoseSaveWasKilled) {
    std::string script = kTypeAChange;
    for (int i = 0; i < 300; ++i) script += "save set.dtm\n";
    run_.Write("run/saves.pages", script);
    for (int kill = 0; kill < 20; ++kill) {
        fs::remove(File("set.dtm"));
        const Started started = Start({"pages", "--script", run_.Path("run/saves.pages")});
        for (int tries = 0; !fs::exists(File("set.dtm")) && tries < 3000; ++tries) ::usleep(1000);
        ::usleep(static_cast<useconds_t>(1000 * (kill % 10)));
        ::kill(started.pid, SIGKILL);
        EXPECT_EQ(Wait(started).signal, SIGKILL);
        // What the frame ended on the way left in its temporary folder.
        for (const auto& entry : fs::directory_iterator(run_.Dir() / "tmp")) fs::remove_all(entry.path());
    }
    const CliRun run = Pages("save set.dtm\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const auto listing = Listing();
    EXPECT_EQ(listing.size(), 1u) << ::testing::PrintToString(listing);
    EXPECT_EQ(Read("set.dtm").rfind("DeviceType.ManufacturerId\t", 0), 0u);
}

// The user's own files beside FILE whose names have the form of its
// temporary names, which no save made, stay as they are.
TEST_F(CliDataSetFiles, ASaveLeavesTheUsersFilesOfATemporaryNamesForm) {
    Write("set.dtm.saving.backup", "notes of the user\n");
    Write("set.dtm.saving.Copy01", "another\n");
    const CliRun run = Pages("save set.dtm\nsave set.dtm\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Read("set.dtm.saving.backup"), "notes of the user\n");
    EXPECT_EQ(Read("set.dtm.saving.Copy01"), "another\n");
    EXPECT_EQ(Listing().size(), 3u);
}

// A name that another process turns, again and again, from a data set into
// a FIFO and back while a page script loads it, and the same with a file the
// script prints from its copy of the component folder: each command reads
// the file or says that it is no regular file, and the script ends (a FIFO
// opened for reading would wait for a writer for ever).
TEST_F(CliDataSetFiles, ANameTurnedIntoAFifoNeverHoldsUpALoadOrAFilePrinted) {
    const std::string good = GoodDataSet("good.dtm");
    const auto swapping = [](const fs::path& name, const fs::path& regular, std::atomic<bool>& going) {
        const fs::path next = name.string() + ".next";
        for (bool fifo = true; going; fifo = !fifo) {
            std::error_code ec;
            fs::remove(next, ec);
            if (fifo) ::mkfifo(next.c_str(), 0600);
            else fs::create_hard_link(regular, next, ec);
            fs::rename(next, name, ec);
            ::usleep(200);
        }
    };
    {
        std::atomic<bool> going{true};
        std::thread swapper(swapping, fs::path(File("swapped.dtm")), fs::path(File("good.dtm")), std::ref(going));
        std::string script;
        for (int i = 0; i < 300; ++i) script += "load swapped.dtm\n";
        run_.Write("run/loads.pages", script);
        const CliRun run = Wait(Start({"pages", "--script", run_.Path("run/loads.pages")}), Output::File, 120);
        going = false;
        swapper.join();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Occurrences(run.out, "loaded swapped.dtm into a new instance\n") +
                      Occurrences(run.out, "load: refused (swapped.dtm is no data-set file: it is no regular file; "
                                           "the instance stays)\n"),
                  300u)
            << run.out;
    }
    {
        const FedScript fed = StartFed();
        ASSERT_GE(fed.fd, 0);
        const fs::path text = fed.copy / "plain.txt";
        std::ofstream(text) << "plain\n";
        std::atomic<bool> going{true};
        std::thread swapper(swapping, fed.copy / "swapped.txt", text, std::ref(going));
        std::string script;
        for (int i = 0; i < 1000; ++i) script += "file swapped.txt\n";
        // The commands are done once the copy's settings have changed; the
        // copy goes with the run, so the swapping ends before.
        Feed(fed, script + "developer\n");
        const fs::path settings = fed.copy / "Resources" / "DTM.ini";
        for (int tries = 0; tries < 12000; ++tries) {
            if (run_.Read(fs::relative(settings, run_.Dir()).string()).find("DTMDeveloper") != std::string::npos) break;
            ::usleep(10000);
        }
        going = false;
        swapper.join();
        ::close(fed.fd);
        const CliRun run = Wait(fed.started, Output::File, 10);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Occurrences(run.out, "file \"swapped.txt\":\n  plain\n") +
                      Occurrences(run.out, "file \"swapped.txt\": none in the component folder\n"),
                  1000u)
            << run.out;
    }
}

// A trace line that the disk takes only a part of (here the file size
// limit, set on the running frame, with SIGXFSZ ignored, as a full disk
// fails a write): that part is taken back, and the next line, once there is
// room again, begins a line of its own. A change of the copy's settings
// (`developer`, `trace off`) says that the commands before it are done.
TEST_F(CliDataSetFiles, ATraceLineCutShortByAFullDiskIsTakenBack) {
    fileSizeSignalIgnored_ = true;
    const FedScript fed = StartFed();
    ASSERT_GE(fed.fd, 0);
    std::string filler;
    for (int i = 0; i < 1000; ++i) filler += "an earlier trace line " + std::to_string(i) + "\r\n";
    const std::string trace = fs::relative(fed.copy / "TraceInfoFile.txt", run_.Dir()).string();
    const std::string settings = fs::relative(fed.copy / "Resources" / "DTM.ini", run_.Dir()).string();
    run_.Write(trace, filler);
    const auto limit = [&](rlim_t bytes) {
        const rlimit to{bytes, RLIM_INFINITY};
        EXPECT_EQ(::prlimit(fed.started.pid, RLIMIT_FSIZE, &to, nullptr), 0) << std::strerror(errno);
    };
    const auto fedUntil = [&](const std::string& lines, const std::string& set) {
        Feed(fed, lines);
        for (int tries = 0; tries < 3000; ++tries) {
            if (run_.Read(settings).find(set) != std::string::npos) return;
            ::usleep(10000);
        }
        ADD_FAILURE() << "the frame did not change its settings to " << set;
    };
    // Room for a part of the next line.
    limit(filler.size() + 40);
    fedUntil("trace on\nfunctions\ndeveloper\n", "DTMFeatures=DTMDeveloper");
    EXPECT_EQ(run_.Read(trace), filler);
    limit(RLIM_INFINITY);
    fedUntil("functions\ntrace off\n", "Trace=Off");
    const std::string traced = run_.Read(trace);
    ::close(fed.fd);
    const CliRun run = Wait(fed.started);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(traced.rfind(filler, 0), 0u);
    const std::string added = traced.substr(filler.size());
    EXPECT_EQ(added.rfind("2024-01-01 00:00:00 ", 0), 0u) << added;
    EXPECT_TRUE(added.ends_with(": DTMMain-IDtm_GetFunctions: \r\n")) << added;
    EXPECT_EQ(Occurrences(added, "\r\n"), 1u) << added;
}

}  // namespace
