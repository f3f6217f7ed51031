// A replaced file reaches the disk before the call says that it was written:
// the new file is flushed before it is renamed over the old name, and the
// folder after the rename. This program's own fsync and renameat stand in for
// the system's (the platform library calls them through the loader, which
// finds a program's functions first) and note each call on a file of the
// folder watched.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/TempFolder.h"
#include "platform/win/FileReplace.h"

namespace {

// The folder whose calls are noted ("" notes none) and what was noted.
std::string g_watched;
std::vector<std::string> g_calls;

// The name a descriptor was opened by.
std::string NameOf(int fd) {
    char name[PATH_MAX];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
    return length < 0 ? std::string() : std::string(name, static_cast<size_t>(length));
}

void Note(const std::string& call, const std::string& name) {
    if (g_watched.empty() || name.rfind(g_watched, 0) != 0) return;
    g_calls.push_back(call + " " + (name == g_watched ? "." : name.substr(g_watched.size() + 1)));
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    Note("fsync", NameOf(fd));
    static const auto next = Next<int (*)(int)>("fsync");
    return next(fd);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    Note("rename", NameOf(fromFolder) + "/" + from);
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return next(fromFolder, from, toFolder, to);
}

namespace {

TEST(FileReplaceSync, TheFileAndItsFolderReachTheDiskBeforeTheWriteIsDone) {
    TempFolder folder;
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "a file replaced" : "a new file");
        if (exists) folder.Write("set.dtm", "old\n");
        else std::filesystem::remove(folder.Dir() / "set.dtm");
        g_calls.clear();
        g_watched = std::filesystem::canonical(folder.Dir()).string();
        std::string why;
        const bool written = platform::win::ReplaceFileContent(folder.Path("set.dtm"), "new\n", &why);
        g_watched.clear();
        ASSERT_TRUE(written) << why;
        // The new file, flushed while it has no name (where the file system
        // makes such files) or its temporary name, renamed by that name: the
        // file's name, ".saving." and six letters.
        ASSERT_EQ(g_calls.size(), 3u) << ::testing::PrintToString(g_calls);
        EXPECT_EQ(g_calls[1].rfind("rename set.dtm.saving.", 0), 0u) << g_calls[1];
        EXPECT_EQ(g_calls[1].size(), std::string("rename set.dtm.saving.").size() + 6) << g_calls[1];
        const bool unnamed = g_calls[0].rfind("fsync #", 0) == 0 && g_calls[0].ends_with(" (deleted)");
        EXPECT_TRUE(unnamed || g_calls[0] == "fsync " + g_calls[1].substr(7)) << g_calls[0];
        EXPECT_EQ(g_calls[2], "fsync .");
    }
}

}  // namespace
