// Replacing a file's content through a new file renamed over it: the new file
// takes the old one's owner, group and mode; a symbolic link is followed but
// for one that another user may have placed where others may write; the
// name is walked as the system walks it, and the check is asked about the
// folder and file the walk reached. Only a privileged caller can give a file
// or a link to another user, so those cases run as root only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/TempFolder.h"
#include "platform/win/FileReplace.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOwner = 12345;
constexpr gid_t kGroup = 12346;

TEST(FileReplace, AnotherUsersFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    TempFolder folder;
    const std::string file = folder.Write("theirs.dtm", "old\n");
    ASSERT_EQ(::chown(file.c_str(), kOwner, kGroup), 0);
    // Group-executable with the set-group-id bit: a change of owner would clear it.
    ASSERT_EQ(::chmod(file.c_str(), 02750), 0);
    std::string why;
    ASSERT_TRUE(platform::win::ReplaceFileContent(file, "new\n", &why)) << why;
    EXPECT_EQ(folder.Read("theirs.dtm"), "new\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 02750u);
}

// A link in the folder "shared" on the way to the file "target.dtm" beside
// it: the folder's mode and owner, the link's owner, and whether the write
// follows it. Another user's link is not followed where others than the
// folder's owner may have placed it: in a sticky folder that others or its
// group may write, and in a folder that others may write. "Me" is the caller.
struct SharedLink {
    const char* name;
    mode_t folderMode;
    bool folderMine;
    bool linkMine;
    bool linkFolderOwners;
    const char* written;  // the name written, in the test's folder
    const char* refusedIn;  // how others may place a link in the folder, which refuses it ("" followed)
};

void PrintTo(const SharedLink& c, std::ostream* os) { *os << c.name; }

constexpr const char* kStickyOthers = "a sticky folder that others may write";

class FileReplaceSharedLink : public ::testing::TestWithParam<SharedLink> {};

TEST_P(FileReplaceSharedLink, IsFollowedOnlyWhereNobodyElseCouldHavePlacedIt) {
    const SharedLink& c = GetParam();
    if (::geteuid() != 0 && (!c.linkMine || !c.folderMine))
        GTEST_SKIP() << "a link or folder of another user needs root";
    TempFolder folder;
    folder.Write("target.dtm", "old\n");
    const fs::path shared = folder.Dir() / "shared";
    fs::create_directory(shared);
    fs::create_symlink("../target.dtm", shared / "link.dtm");  // the file through the link
    fs::create_directory_symlink("..", shared / "up");         // a folder on the way
    // A link of my own outside, to the shared folder's link.
    fs::create_symlink("shared/link.dtm", folder.Dir() / "mine.dtm");
    const uid_t folderOwner = c.folderMine ? ::geteuid() : kOwner;
    const uid_t linkOwner = c.linkMine ? ::geteuid() : c.linkFolderOwners ? folderOwner : kOwner + 1;
    for (const char* link : {"link.dtm", "up"})
        ASSERT_EQ(::lchown((shared / link).c_str(), linkOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chown(shared.c_str(), folderOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);

    const std::string written = folder.Path(c.written);
    std::string why;
    const bool followed = *c.refusedIn == 0;
    EXPECT_EQ(platform::win::ReplaceFileContent(written, "new\n", &why), followed) << why;
    EXPECT_EQ(folder.Read("target.dtm"), followed ? "new\n" : "old\n");
    if (!followed) {
        EXPECT_NE(why.find(" belongs to user " + std::to_string(linkOwner) + " and lies in " + c.refusedIn +
                           "; such a link is followed only when it belongs to you or to the folder's owner"),
                  std::string::npos)
            << why;
        EXPECT_EQ(why.rfind("the symbolic link " + fs::canonical(shared).string() + "/", 0), 0u) << why;
    }
    // The links stay links, and nothing else is left beside them.
    for (const char* link : {"shared/link.dtm", "shared/up", "mine.dtm"})
        EXPECT_TRUE(fs::is_symlink(folder.Path(link))) << link;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Dir()), fs::directory_iterator()), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Links, FileReplaceSharedLink,
    ::testing::Values(
        SharedLink{"AnotherUsersInAStickyFolderOthersMayWrite", 01777, true, false, false, "shared/link.dtm",
                   kStickyOthers},
        SharedLink{"AnotherUsersFolderOnTheWay", 01777, true, false, false, "shared/up/target.dtm", kStickyOthers},
        SharedLink{"AnotherUsersReachedThroughMyOwn", 01777, true, false, false, "mine.dtm", kStickyOthers},
        SharedLink{"AnotherUsersInAnotherUsersStickyFolder", 01777, false, false, false, "shared/link.dtm",
                   kStickyOthers},
        SharedLink{"MyOwnInAStickyFolderOthersMayWrite", 01777, false, true, false, "shared/link.dtm", ""},
        SharedLink{"TheFolderOwnersInItsStickyFolder", 01777, false, false, true, "shared/link.dtm", ""},
        SharedLink{"AnotherUsersInAFolderOthersMayWrite", 0777, true, false, false, "shared/link.dtm",
                   "a folder that others may write"},
        SharedLink{"AnotherUsersInAStickyFolderItsGroupMayWrite", 01775, true, false, false, "shared/up/target.dtm",
                   "a sticky folder that its group may write"},
        SharedLink{"TheFolderOwnersInAFolderOthersMayWrite", 0777, false, false, true, "shared/link.dtm", ""},
        // A member of the group may replace any name there: a link of theirs
        // would send the write where they chose.
        SharedLink{"AnotherUsersInAFolderItsGroupMayWrite", 0775, true, false, false, "shared/link.dtm",
                   "a folder that its group may write"},
        SharedLink{"AnotherUsersInAStickyFolderOnlyItsOwnerMayWrite", 01755, true, false, false,
                   "shared/up/target.dtm", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A name as the system walks it: ".." leads to the folder that holds the one
// a link led to, a name after a file is no name, and a name may be longer
// than the system takes whole. In the test's folder: the folders "a" and
// "a/b", the file "a/old.dtm", the link "lb" to "a/b" and the file "plain".
struct WalkedName {
    const char* name;
    std::string (*path)();  // the name written, in the test's folder
    const char* folder;     // where the file is written ("" none)
    const char* file;       // its name there
    bool exists;            // the check is told of a file it replaces
    const char* reason;     // why nothing is written ("" none)
};

void PrintTo(const WalkedName& c, std::ostream* os) { *os << c.name; }

class FileReplaceWalk : public ::testing::TestWithParam<WalkedName> {};

TEST_P(FileReplaceWalk, WritesWhereTheSystemWouldAndAsksTheCheckAboutIt) {
    const WalkedName& c = GetParam();
    TempFolder folder;
    fs::create_directories(folder.Dir() / "a" / "b");
    folder.Write("a/old.dtm", "old\n");
    folder.Write("plain", "plain\n");
    fs::create_directory_symlink("a/b", folder.Dir() / "lb");
    const auto identity = [&](const std::string& name) {
        struct stat st {};
        EXPECT_EQ(::stat(folder.Path(name).c_str(), &st), 0) << name;
        return platform::win::FileIdentity{st.st_dev, st.st_ino};
    };
    std::optional<platform::win::FileIdentity> askedFolder, askedFile;
    const platform::win::ReplaceCheck check = [&](const auto& folderReached, const auto&, const auto* file) {
        askedFolder = folderReached;
        if (file) askedFile = *file;
        return std::string();
    };
    const std::string path = folder.Path(c.path());
    std::string why;
    EXPECT_EQ(platform::win::MayReplaceFile(path, &why, check), *c.reason == 0) << why;
    EXPECT_EQ(why, c.reason);
    if (*c.reason != 0) {
        EXPECT_FALSE(askedFolder);
        return;
    }
    const std::string written = std::string(c.folder) + "/" + c.file;
    EXPECT_EQ(askedFolder, identity(c.folder));
    EXPECT_EQ(askedFile, c.exists ? std::optional(identity(written)) : std::nullopt);
    ASSERT_TRUE(platform::win::ReplaceFileContent(path, "new\n", &why, check)) << why;
    EXPECT_EQ(folder.Read(written), "new\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileReplaceWalk,
    ::testing::Values(
        WalkedName{"AFileThatExists", [] { return std::string("a/old.dtm"); }, "a", "old.dtm", true, ""},
        WalkedName{"DotDotAfterALink", [] { return std::string("lb/../new.dtm"); }, "a", "new.dtm", false, ""},
        WalkedName{"DotDotAfterALinkToAFileThatExists", [] { return std::string("lb/../old.dtm"); }, "a", "old.dtm",
                   true, ""},
        WalkedName{"LongerThanTheSystemTakesWhole",
                   [] {
                       std::string path = "lb";
                       while (path.size() <= 4200) path += "/.";
                       return path + "/../new.dtm";
                   },
                   "a", "new.dtm", false, ""},
        WalkedName{"DotDotAfterAFile", [] { return std::string("plain/../a/new.dtm"); }, "", "", false,
                   "Not a directory"},
        WalkedName{"ANameAfterAFile", [] { return std::string("a/old.dtm/new.dtm"); }, "", "", false,
                   "Not a directory"},
        WalkedName{"AFolderMissingOnTheWay", [] { return std::string("missing/../a/new.dtm"); }, "", "", false,
                   "No such file or directory"},
        WalkedName{"AFolderThroughALink", [] { return std::string("lb/"); }, "", "", false, "Is a directory"},
        WalkedName{"DotDot", [] { return std::string("a/b/.."); }, "", "", false, "Is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the check answers refuses the write, as it says it.
TEST(FileReplace, ARefusalOfTheCheckWritesNothing) {
    TempFolder folder;
    const std::string file = folder.Write("old.dtm", "old\n");
    std::string why;
    const auto refuse = [](const auto&, const auto&, const auto*) { return std::string("not here"); };
    EXPECT_FALSE(platform::win::ReplaceFileContent(file, "new\n", &why, refuse));
    EXPECT_EQ(why, "not here");
    EXPECT_EQ(folder.Read("old.dtm"), "old\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Dir()), fs::directory_iterator()), 1);
}

// What a write of a file ended on the way (SIGKILL) left beside it, a file of
// one of its temporary names with a write's mark, the next write of the file
// removes, and only that: one that is the caller's, of one name and with
// content (a write holds its file before it writes a byte), that no write
// holds. A user's own file of that form, without the mark, stays. A name that
// the folder would not take with the mark after it is cut for its temporary
// names.
TEST(FileReplace, TheNextWriteRemovesOnlyWhatAnEndedWriteLeft) {
    TempFolder folder;
    const std::string longName = std::string(255, 'n');
    const std::string longStem = std::string(255 - 14, 'n') + ".saving.";
    folder.Write("probe", "");
    if (::setxattr(folder.Path("probe").c_str(), "user.dtm.being_written", "1", 1, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    fs::remove(folder.Path("probe"));
    const auto left = [&](const std::string& name, const char* content) {
        folder.Write(name, content);
        ASSERT_EQ(::setxattr(folder.Path(name).c_str(), "user.dtm.being_written", "1", 1, 0), 0) << name;
    };
    folder.Write("set.dtm", "old\n");
    for (const char* name : {"set.dtm.saving.Ended1", "set.dtm.saving.Held22", "set.dtm.saving.abc",
                             "set.dtm.saving.Linked", "set.dtm.saving.Theirs", "other.dtm.saving.Ended1"})
        left(name, "left\n");
    left("set.dtm.saving.Empty0", "");
    left(longStem + "Ended2", "left\n");
    folder.Write("set.dtm.saving.backup", "the user's\n");
    fs::create_hard_link(folder.Path("set.dtm.saving.Linked"), folder.Path("second"));
    fs::create_symlink("set.dtm", folder.Path("set.dtm.saving.Symbol"));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(folder.Path("set.dtm.saving.Theirs").c_str(), kOwner, kGroup), 0);
    }
    // A write that still runs holds its file.
    const int held = ::open(folder.Path("set.dtm.saving.Held22").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &whole), 0);

    std::string why;
    ASSERT_TRUE(platform::win::ReplaceFileContent(folder.Path("set.dtm"), "new\n", &why)) << why;
    ASSERT_TRUE(platform::win::ReplaceFileContent(folder.Path(longName), "new\n", &why)) << why;
    ::close(held);
    EXPECT_EQ(folder.Read("set.dtm"), "new\n");
    EXPECT_EQ(folder.Read(longName), "new\n");
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Dir())) names.insert(entry.path().filename().string());
    std::set<std::string> kept = {"set.dtm", longName, "set.dtm.saving.Held22", "set.dtm.saving.abc",
                                  "set.dtm.saving.Linked", "second", "set.dtm.saving.Empty0",
                                  "set.dtm.saving.Symbol", "other.dtm.saving.Ended1", "set.dtm.saving.backup"};
    // The caller's own, where no other user can be given a file.
    if (root) kept.insert("set.dtm.saving.Theirs");
    EXPECT_EQ(names, kept);
    EXPECT_EQ(folder.Read("set.dtm.saving.backup"), "the user's\n");
    // The file written keeps no mark.
    EXPECT_LT(::getxattr(folder.Path("set.dtm").c_str(), "user.dtm.being_written", nullptr, 0), 0);
}

}  // namespace
