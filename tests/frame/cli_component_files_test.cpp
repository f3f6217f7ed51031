// The command-line frame asked to write over the component's own files: the
// main job's --data-set and a page script's `save`, through the frame itself.
// Each run gets a mount namespace of its own in which copies, in a folder of
// the test's own, stand in the places of the component folder's XMLData and
// Resources and of the build folder (the frame's program, the module and the
// platform library): a write that got through would change a copy. The frame
// runs in the component folder, as `scripts/run.sh` in a clone does. The
// names the frame is given reach those files by a link, by a second mount of
// their folder, by a path longer than the system takes whole, and by a name
// that changes between a link and a harmless file while the frame saves; and
// the DTM's own trace files, which lead to one of them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CliCommand.h"
#include "platform/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The exit code of a run whose namespace could not be made.
constexpr int kNoNamespace = 125;

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Writes `text` to `fd` in full; what a child may do between fork and exec.
void WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

class CliComponentFiles : public ::testing::Test {
public:
    TempFolder folder_;
    const fs::path copy_ = folder_.Dir() / "copy";
    // The checkout is the component folder; its build folder holds the frame.
    const fs::path component_ = fs::path(DTM_TEST_DATA_DIR).parent_path().parent_path();
    const fs::path build_ = fs::path(DTM_FRAME_CLI).parent_path();

    // A second name of `folder` (a component folder or the build folder, as
    // the namespace shows them) at `name` in the test's folder: a mount.
    std::string MountedAgain(const fs::path& folder, const std::string& name) {
        fs::create_directory(folder_.Dir() / name);
        mountsAgain_.emplace_back(folder.string(), folder_.Path(name));
        return folder_.Path(name);
    }

protected:
    CliComponentFiles() {
        fs::create_directory(copy_);
        for (const char* data : {"XMLData", "Resources"})
            fs::copy(component_ / data, copy_ / data, fs::copy_options::recursive);
        fs::create_directory(copy_ / "build");
        for (const auto& entry : fs::directory_iterator(build_)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && (entry.path() == DTM_FRAME_CLI || name.find(".so") != std::string::npos))
                fs::copy_file(entry.path(), copy_ / "build" / name);
        }
        fs::create_directory(folder_.Dir() / "tmp");
    }
    ~CliComponentFiles() override {
        // Whatever the frame made in its temporary folder, it removed.
        EXPECT_TRUE(fs::is_empty(folder_.Dir() / "tmp"));
    }

    // Runs the frame with `args` in the component folder, in a namespace of
    // its own that shows the copies; its temporary folder is the test's own.
    // With `wholeFolder` the copy stands in for the whole component folder,
    // so that the DTM's own files in it are the copy's too.
    CliRun Cli(const std::vector<std::string>& args, bool wholeFolder = false) {
        std::vector<std::pair<std::string, std::string>> binds = {
            {(copy_ / "XMLData").string(), (component_ / "XMLData").string()},
            {(copy_ / "Resources").string(), (component_ / "Resources").string()},
            {(copy_ / "build").string(), build_.string()}};
        if (wholeFolder) {
            // The build folder, where it lies in the component folder, needs a place in the copy.
            const fs::path inner = build_.lexically_relative(component_);
            if (!inner.empty() && *inner.begin() != "..") fs::create_directories(copy_ / inner);
            binds = {{copy_.string(), component_.string()}, binds.back()};
        }
        binds.insert(binds.end(), mountsAgain_.begin(), mountsAgain_.end());
        const std::string out = folder_.Path("out"), err = folder_.Path("err");
        const CliCommand command(args, folder_.Path("tmp"));
        // A user other than root maps itself into a user namespace of its own,
        // where it may mount.
        const bool root = ::geteuid() == 0;
        const std::string uidMap = std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1";
        const std::string gidMap = std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1";
        const std::string component = component_.string();

        const pid_t pid = ::fork();
        if (pid == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(127);
            const auto map = [](const char* file, const std::string& text) {
                const int fd = ::open(file, O_WRONLY);
                if (fd < 0) return false;
                WriteAll(fd, text);
                return ::close(fd) == 0;
            };
            const bool spaced = root ? ::unshare(CLONE_NEWNS) == 0
                                     : ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                                           map("/proc/self/setgroups", "deny") && map("/proc/self/uid_map", uidMap) &&
                                           map("/proc/self/gid_map", gidMap);
            if (!spaced || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kNoNamespace);
            for (const auto& [from, to] : binds)
                if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0) ::_exit(kNoNamespace);
            if (::chdir(component.c_str()) != 0) ::_exit(127);
            ::execve(DTM_FRAME_CLI, command.Argv(), command.Envp());
            ::_exit(127);
        }
        CliRun run;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
        run.out = folder_.Read("out");
        run.err = folder_.Read("err");
        return run;
    }

    // What the copies hold: each file's or link's identity, size and time of
    // change, which a file written in its place changes.
    std::map<std::string, std::tuple<ino_t, off_t, long long>> Listing() const {
        std::map<std::string, std::tuple<ino_t, off_t, long long>> listing;
        for (const auto& entry : fs::recursive_directory_iterator(copy_)) {
            struct stat st {};
            ::lstat(entry.path().c_str(), &st);
            const long long changed = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            listing[entry.path().string()] = {st.st_ino, st.st_size, changed};
        }
        return listing;
    }

private:
    std::vector<std::pair<std::string, std::string>> mountsAgain_;
};

// A file of the component: its name as the user gives it (relative to the
// component folder, or absolute), and the reason the frame refuses it.
struct ComponentFile {
    const char* name;
    std::string (*file)(CliComponentFiles& test);
    const char* why;
};

void PrintTo(const ComponentFile& c, std::ostream* os) { *os << c.name; }

class CliComponentFile : public CliComponentFiles, public ::testing::WithParamInterface<ComponentFile> {
protected:
    // Places what the case needs, once; answers the name.
    std::string File() { return GetParam().file(*this); }
    std::string Why(const std::string& file) const { return file + " " + GetParam().why; }
};

TEST_P(CliComponentFile, TheMainJobRefusesItSaysWhyAndSkipsTheLoad) {
    const std::string file = File();
    const auto before = Listing();
    const CliRun run = Cli({"--data-set", file});
    if (run.exitCode == kNoNamespace) GTEST_SKIP() << "no mount namespace of the test's own can be made";
    EXPECT_EQ(Listing(), before);
    if (file.size() >= PATH_MAX) {
        // A name longer than the system takes is refused before the job runs.
        EXPECT_EQ(run.exitCode, 2) << run.out;
        EXPECT_EQ(run.err.rfind("bad option --data-set: its FILE is ", 0), 0u) << run.err;
        return;
    }
    EXPECT_EQ(run.exitCode, 4) << run.out;
    EXPECT_EQ(run.err, "dtm_frame_cli: the data set was not stored to " + file + ": " + Why(file) +
                           "; the load into a second instance is skipped\n");
    EXPECT_NE(run.out.find("Stored the instance to " + file + ": False\nLoad into a second instance: skipped"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nSummary:\n"), std::string::npos) << run.out;
    EXPECT_EQ(Listing(), before);
}

TEST_P(CliComponentFile, SaveInAPageScriptRefusesItAndKeepsTheChange) {
    const std::string file = File();
    const auto before = Listing();
    const std::string script = folder_.Write("script.pages", "open RG38N226_4_07.ctlIdent\ntype ctlParameter.0 "
                                                             "\"FT-777\"\nsave " + file +
                                                                 "\nexpect state modified = true\n");
    const CliRun run = Cli({"pages", "--script", script});
    if (run.exitCode == kNoNamespace) GTEST_SKIP() << "no mount namespace of the test's own can be made";
    // A name longer than the system takes could not be loaded again: refused before it is walked.
    const std::string why = file.size() < PATH_MAX ? Why(file)
                                                    : "the file cannot be written: its name is " +
                                                          std::to_string(file.size()) +
                                                          " bytes long; the system takes a file's name of at most " +
                                                          std::to_string(PATH_MAX - 1) + " bytes";
    const std::string refused = "save: refused (" + why + "; the instance stays as it was)\n";
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find(refused + "expect ok\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "dtm_frame_cli: line 3: " + refused);
    EXPECT_EQ(Listing(), before);
}

constexpr const char* kInXmlData = "lies in the component's folder XMLData, whose files the DTM reads";
constexpr const char* kInResources = "lies in the component's folder Resources, whose files the DTM reads";

// `link`, a link in the test's folder to `folder`, followed by `/.` so often
// that the whole name is longer than the system takes, and `file`.
std::string LongPathThrough(const CliComponentFiles& t, const std::string& link, const fs::path& folder,
                            const std::string& file) {
    fs::create_symlink(folder, t.folder_.Dir() / link);
    std::string path = t.folder_.Path(link);
    while (path.size() <= 4200) path += "/.";
    return path + "/" + file;
}

const std::string kModuleName = fs::path(DTM_MODULE_FILE).filename().string();
constexpr const char* kLoaderName =
    "is named as a library the process loads, which a later run would load from beside the component's module";
constexpr const char* kLibraryName =
    "is named as a library in a folder where the loader looks for libraries beside the component's module";

INSTANTIATE_TEST_SUITE_P(
    Files, CliComponentFile,
    ::testing::Values(
        ComponentFile{"Settings", [](CliComponentFiles&) { return std::string("Resources/DTM.ini"); }, kInResources},
        ComponentFile{"Dictionary", [](CliComponentFiles&) { return std::string("XMLData/DTMDictionary.xml"); },
                      kInXmlData},
        ComponentFile{"NewFileInXMLData", [](CliComponentFiles&) { return std::string("XMLData/new.dtm"); },
                      kInXmlData},
        ComponentFile{"LinkToTheSettings",
                      [](CliComponentFiles& t) {
                          const std::string link = t.folder_.Path("settings.dtm");
                          fs::create_symlink(t.component_ / "Resources" / "DTM.ini", link);
                          return link;
                      },
                      kInResources},
        ComponentFile{"LongPathThroughALinkToResources",
                      [](CliComponentFiles& t) {
                          return LongPathThrough(t, "l_res", t.component_ / "Resources", "DTM.ini");
                      },
                      kInResources},
        ComponentFile{"LongPathThroughALinkToTheBuildFolder",
                      [](CliComponentFiles& t) { return LongPathThrough(t, "l_build", t.build_, kModuleName); },
                      "is the component's module"},
        ComponentFile{"SettingsInResourcesMountedAgain",
                      [](CliComponentFiles& t) {
                          return t.MountedAgain(t.component_ / "Resources", "alias") + "/DTM.ini";
                      },
                      kInResources},
        ComponentFile{"NewFileInAFolderOfXMLDataMountedAgain",
                      [](CliComponentFiles& t) {
                          fs::create_directory(t.copy_ / "XMLData" / "inner");
                          return t.MountedAgain(t.component_ / "XMLData" / "inner", "alias") + "/new.dtm";
                      },
                      kInXmlData},
        ComponentFile{"ModuleInTheBuildFolderMountedAgain",
                      [](CliComponentFiles& t) { return t.MountedAgain(t.build_, "alias") + "/" + kModuleName; },
                      "is the component's module"},
        ComponentFile{"ProgramInTheBuildFolderMountedAgain",
                      [](CliComponentFiles& t) { return t.MountedAgain(t.build_, "alias") + "/dtm_frame_cli"; },
                      "is the frame's program"},
        ComponentFile{"Module", [](CliComponentFiles&) { return std::string(DTM_MODULE_FILE); },
                      "is the component's module"},
        ComponentFile{"PlatformLibrary",
                      [](CliComponentFiles& t) { return (t.build_ / "libdtm_platform.so").string(); },
                      "is a library loaded beside the component's module"},
        ComponentFile{"Program", [](CliComponentFiles&) { return std::string(DTM_FRAME_CLI); },
                      "is the frame's program"},
        // New files by the names of libraries the process loads, where the
        // loader would find them first in a later run.
        ComponentFile{"NewFileNamedAsTheCppLibraryBesideTheModule",
                      [](CliComponentFiles& t) { return (t.build_ / "libstdc++.so.6").string(); }, kLoaderName},
        ComponentFile{"NewFileNamedAsTheCLibraryInAFolderTheLoaderSearchesFirst",
                      [](CliComponentFiles& t) {
                          fs::create_directories(t.copy_ / "build" / "glibc-hwcaps" / "x86-64-v3");
                          return (t.build_ / "glibc-hwcaps" / "x86-64-v3" / "libc.so.6").string();
                      },
                      kLoaderName},
        ComponentFile{"NewFileNamedAsTheGccLibraryInTheLoadersTlsFolder",
                      [](CliComponentFiles& t) {
                          fs::create_directories(t.copy_ / "build" / "tls");
                          return (t.build_ / "tls" / "libgcc_s.so.1").string();
                      },
                      kLoaderName},
        // Other programs beside the module load other libraries.
        ComponentFile{"NewFileNamedAsALibraryOfAnotherProgramBesideTheModule",
                      [](CliComponentFiles& t) { return (t.build_ / "libbenchmark.so.1debian").string(); },
                      kLibraryName},
        ComponentFile{"NewLibraryInAFolderOfThePlatformsNamesBelowTls",
                      [](CliComponentFiles& t) {
                          fs::create_directories(t.copy_ / "build" / "tls" / "haswell" / "x86_64");
                          return (t.build_ / "tls" / "haswell" / "x86_64" / "libnew.so.2").string();
                      },
                      kLibraryName},
        ComponentFile{"NewLibraryInAFolderOfTheMachinesName",
                      [](CliComponentFiles& t) {
                          utsname system {};
                          EXPECT_EQ(::uname(&system), 0);
                          fs::create_directories(t.copy_ / "build" / system.machine);
                          return (t.build_ / system.machine / "libnew.so.3").string();
                      },
                      kLibraryName},
        ComponentFile{"NewLibraryInAGlibcHwcapsFolder",
                      [](CliComponentFiles& t) {
                          fs::create_directories(t.copy_ / "build" / "glibc-hwcaps" / "x86-64-v2");
                          return (t.build_ / "glibc-hwcaps" / "x86-64-v2" / "libnew.so").string();
                      },
                      kLibraryName},
        ComponentFile{"LinkToANewFileNamedAsTheGccLibraryBesideTheModule",
                      [](CliComponentFiles& t) {
                          const std::string link = t.folder_.Path("gcc.dtm");
                          fs::create_symlink(t.build_ / "libgcc_s.so.1", link);
                          return link;
                      },
                      kLoaderName}),
    [](const auto& info) { return std::string(info.param.name); });

// The DTM's trace files in the component folder, switched on, that lead to
// its function list by a link or are a second name of it: the main job runs
// as ever, and no trace line reaches the function list.
TEST_F(CliComponentFiles, TheDTMsTracesNeverReachTheComponentsFiles) {
    std::string ini = folder_.Read("copy/Resources/DTM.ini");
    for (size_t at = ini.find("Trace=Off"); at != std::string::npos; at = ini.find("Trace=Off"))
        ini.replace(at, 9, "Trace=ExternalFile");
    folder_.Write("copy/Resources/DTM.ini", ini);
    const fs::path functions = copy_ / "XMLData" / "DTMFunctions.xml";
    fs::create_symlink("XMLData/DTMFunctions.xml", copy_ / "TraceInfoFile.txt");
    fs::create_hard_link(functions, copy_ / "ChannelTraceFile.txt");
    const std::string before = folder_.Read("copy/XMLData/DTMFunctions.xml");
    const CliRun run = Cli({"--data-set", folder_.Path("set.dtm")}, true);
    if (run.exitCode == kNoNamespace) GTEST_SKIP() << "no mount namespace of the test's own can be made";
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(folder_.Read("copy/XMLData/DTMFunctions.xml"), before);
    EXPECT_TRUE(fs::is_symlink(copy_ / "TraceInfoFile.txt"));
    EXPECT_EQ(fs::hard_link_count(functions), 2u);
}

// A name that another process turns, again and again, from a harmless file
// into a link to the settings and back while a page script saves to it: each
// save writes the harmless file's folder or is refused, and the settings stay.
TEST_F(CliComponentFiles, ANameTurnedIntoALinkWhileTheFrameSavesLeadsNowhereElse) {
    constexpr int kSaves = 1000;
    const fs::path name = folder_.Dir() / "race.dtm", next = folder_.Dir() / "next.dtm";
    std::string script;
    for (int i = 0; i < kSaves; ++i) script += "save " + name.string() + "\n";
    const std::string file = folder_.Write("script.pages", script);
    const auto before = Listing();
    std::atomic<bool> saving{true};
    std::thread swapping([&] {
        for (bool link = true; saving; link = !link) {
            std::error_code ec;
            fs::remove(next, ec);
            if (link) fs::create_symlink(component_ / "Resources" / "DTM.ini", next, ec);
            else std::ofstream(next) << "harmless\n";
            fs::rename(next, name, ec);
        }
    });
    const CliRun run = Cli({"pages", "--script", file});
    saving = false;
    swapping.join();
    if (run.exitCode == kNoNamespace) GTEST_SKIP() << "no mount namespace of the test's own can be made";
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Listing(), before);
}

}  // namespace
