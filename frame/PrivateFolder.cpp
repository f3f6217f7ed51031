#include "frame/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <system_error>
#include <vector>

#include "platform/win/Files.h"

namespace dtm::frame {

namespace fs = std::filesystem;
using platform::win::Descriptor;

namespace {

// The temporary folder as the standard library finds it: the first of these
// variables that is set, else /tmp.
fs::path TemporaryFolder() {
    for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return "/tmp";
}

// Whether the access control list of `folder` lets a user other than root
// and the caller, or a group, write it: an entry of a named user or group,
// or of the owning group, with the write permission that the list's mask
// lets through. `group` is set when only the owning group's entry does.
bool AccessListLetsOthersWrite(int folder, bool& group) {
    constexpr uint16_t kUser = 0x02, kGroupObject = 0x04, kGroup = 0x08, kMask = 0x10;
    constexpr uint16_t kWrite = 0x02;
    constexpr size_t kHeader = 4, kEntry = 8;
    unsigned char list[4096];
    const ssize_t length = ::fgetxattr(folder, "system.posix_acl_access", list, sizeof list);
    // A list longer than any read here is taken for one that lets others write.
    if (length < 0 && errno == ERANGE) return true;
    if (length < static_cast<ssize_t>(kHeader)) return false;
    const auto field16 = [&](size_t at) { return static_cast<uint16_t>(list[at] | list[at + 1] << 8); };
    const auto field32 = [&](size_t at) {
        return static_cast<uint32_t>(list[at]) | static_cast<uint32_t>(list[at + 1]) << 8 |
               static_cast<uint32_t>(list[at + 2]) << 16 | static_cast<uint32_t>(list[at + 3]) << 24;
    };
    bool masked = true, others = false, owningGroup = false;
    for (size_t at = kHeader; at + kEntry <= static_cast<size_t>(length); at += kEntry) {
        const uint16_t tag = field16(at), permissions = field16(at + 2);
        const uint32_t id = field32(at + 4);
        const bool writes = (permissions & kWrite) != 0;
        if (tag == kMask) masked = writes;
        else if (tag == kUser && writes && id != 0 && id != ::geteuid()) others = true;
        else if (tag == kGroup && writes) others = true;
        else if (tag == kGroupObject && writes) owningGroup = true;
    }
    group = masked && owningGroup && !others;
    return masked && (others || owningGroup);
}

// Who besides root and the caller may change the names in the temporary
// folder `folder`, so that a folder made there could be renamed and another
// put in its place; "" when nobody may. The owner may rename anything in
// it; in a sticky folder nobody else may rename what is not theirs.
std::string OthersWhoMayChange(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return std::strerror(errno);
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) return "it belongs to user " + std::to_string(st.st_uid);
    if ((st.st_mode & S_ISVTX) != 0) return "";
    if ((st.st_mode & S_IWOTH) != 0) return "others may write it and it is not sticky";
    bool group = false;
    if (AccessListLetsOthersWrite(folder, group))
        return group ? "its group may write it and it is not sticky"
                     : "its access control list lets others write it and it is not sticky";
    // Without a list of its own, the mode's group bits are the owning group's.
    if ((st.st_mode & S_IWGRP) != 0 && ::fgetxattr(folder, "system.posix_acl_access", nullptr, 0) < 0)
        return "its group may write it and it is not sticky";
    return "";
}

// A name of `prefix`, a dot and six random letters or digits.
std::string RandomName(const std::string& prefix) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string name = prefix + ".";
    for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
    return name;
}

// Removes everything in the folder `folder`, by descriptors: a link is
// removed, never followed.
void RemoveContent(int folder) {
    for (const std::string& name : platform::win::NamesIn(folder)) {
        if (::unlinkat(folder, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) continue;
        const Descriptor below(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (below) RemoveContent(below.get());
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
}

// Copies the folder `source` into `into` as `name`: "" or why not.
std::string CopyFolder(const fs::path& source, int into, const std::string& name) {
    if (::mkdirat(into, name.c_str(), 0700) != 0) return std::strerror(errno);
    const Descriptor folder(::openat(into, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return std::strerror(errno);
    std::error_code ec;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string child = it->path().filename().string();
        if (it->is_directory(ec)) {
            if (std::string why = CopyFolder(it->path(), folder.get(), child); !why.empty()) return why;
            continue;
        }
        std::string bytes, why;
        if (!platform::win::ReadFileBytes(it->path().string(), bytes, &why)) return it->path().string() + ": " + why;
        const Descriptor file(
            ::openat(folder.get(), child.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file) return std::strerror(errno);
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno != EINTR) return std::strerror(errno);
            if (n > 0) done += static_cast<size_t>(n);
        }
    }
    return ec ? ec.message() : "";
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& prefix) {
    const fs::path temporary = TemporaryFolder();
    const std::string unusable = "the temporary folder " + temporary.string() + " cannot be used: ";
    temporary_ = Descriptor(::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!temporary_) {
        error_ = unusable + std::strerror(errno);
        return;
    }
    if (const std::string others = OthersWhoMayChange(temporary_.get()); !others.empty()) {
        error_ = unusable + others;
        return;
    }
    // A new folder of mode 0700 in the very folder checked, whatever stood
    // under a name tried before.
    const std::string cannot = "no folder can be made in " + temporary.string() + ": ";
    for (int attempt = 0; name_.empty(); ++attempt) {
        const std::string name = RandomName(prefix);
        if (::mkdirat(temporary_.get(), name.c_str(), 0700) == 0) name_ = name;
        else if (errno != EEXIST || attempt == 100) {
            error_ = cannot + std::strerror(errno);
            return;
        }
    }
    folder_ = Descriptor(::openat(temporary_.get(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder_ || ::fstat(folder_.get(), &st) != 0 || ::fchmod(folder_.get(), 0700) != 0) {
        error_ = cannot + std::strerror(errno);
        return;
    }
    if (st.st_uid != ::geteuid()) {
        error_ = cannot + "the folder made there belongs to user " + std::to_string(st.st_uid);
        return;
    }
    path_ = (temporary / name_).string();
    platform::win::HoldFolder(path_, folder_.get());
}

PrivateFolder::~PrivateFolder() {
    if (!path_.empty()) platform::win::LetGoOfFolder(path_);
    if (!folder_) return;
    RemoveContent(folder_.get());
    // The folder itself, where its name still names it.
    struct stat named {}, held {};
    if (::fstatat(temporary_.get(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstat(folder_.get(), &held) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        ::unlinkat(temporary_.get(), name_.c_str(), AT_REMOVEDIR);
}

std::string PrivateFolder::CopyIn(const std::string& source, const std::string& name) const {
    if (!folder_) return "there is no folder";
    return CopyFolder(source, folder_.get(), name);
}

}  // namespace dtm::frame
