#include "platform/win/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace platform::win {

namespace {

constexpr int kMostLinks = 40;  // as many as the system follows in a path

bool Refused(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

bool RefusedBy(std::string* why, int error) { return Refused(why, std::strerror(error)); }

// A file descriptor, closed with the object.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// A folder or link reached by the walk, held as such, not opened for reading.
Descriptor OpenPath(int folder, const char* name, int flags = 0) {
    return Descriptor(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC | flags));
}

FileIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// Whether what `st` describes in `folder` may have been placed there by
// anyone: in a sticky folder that others may write, anyone may place a link
// or a file, and only one of the caller's own or of the folder's owner is
// known not to be such. -1 (errno set) when the folder cannot be asked.
int PlantedByAnyone(const struct stat& st, int folder) {
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    struct stat dir {};
    if (::fstat(folder, &dir) != 0) return -1;
    return (dir.st_mode & kShared) == kShared && st.st_uid != ::geteuid() && st.st_uid != dir.st_uid ? 1 : 0;
}

// Whether a write may follow the symbolic link `link` (`st`, its own status)
// in `folder`: a write through a planted link goes wherever its maker chose.
// Such a link is not followed, as the system does not follow one for an open
// that guards against them.
bool MayFollow(const std::string& link, const struct stat& st, int folder, std::string* why) {
    const int planted = PlantedByAnyone(st, folder);
    if (planted < 0) return RefusedBy(why, errno);
    if (planted == 0) return true;
    return Refused(why, "the symbolic link " + link + " belongs to user " + std::to_string(st.st_uid) +
                            " and lies in a sticky folder that others may write; such a link is followed only "
                            "when it belongs to you or to the folder's owner");
}

// `folder` joined with the name `part` ("" is the working directory).
std::string Joined(const std::string& folder, const std::string& part) {
    if (folder.empty()) return part;
    return folder.back() == '/' ? folder + part : folder + "/" + part;
}

// The name of the folder that holds `folder`, whose name holds no link.
std::string Parent(const std::string& folder) {
    if (folder == "/") return folder;
    const size_t slash = folder.rfind('/');
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (folder.empty() || last == "..") return Joined(folder, "..");
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : folder.substr(0, slash);
}

// Pushes the names of `path`, from its last to its first, onto `names`.
void PushNames(const std::string& path, std::vector<std::string>& names) {
    for (size_t end = path.size();;) {
        const size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
        const size_t begin = slash == std::string::npos ? 0 : slash + 1;
        names.push_back(path.substr(begin, end - begin));
        if (slash == std::string::npos) return;
        end = slash;
    }
}

// What the walk of a name reached: the folder that is to hold the file, the
// file's name in it, and the file that has that name now, if any.
struct Destination {
    Descriptor folder;
    std::string name;
    bool exists = false;
    struct stat file {};
};

// Walks `path` name by name as the system does, following the symbolic links
// on the way and at its end (each judged by MayFollow in the folder it lies
// in), to the folder that is to hold the file and the file's last name. What
// does not exist yet may only be that last name. False, with the reason in
// `why`, when the walk cannot reach such a folder: a name on the way that is
// missing or no folder, a link that cannot be read or may not be followed, a
// path that names a folder.
bool Walk(const std::string& path, Destination& to, std::string* why) {
    std::vector<std::string> names;  // still to walk, the next last
    PushNames(path, names);
    Descriptor folder(::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string walked = path.front() == '/' ? "/" : "";  // the folder's name, for what is said; holds no link
    for (int links = 0; !names.empty();) {
        if (!folder) return RefusedBy(why, errno);
        const std::string name = std::move(names.back());
        names.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            folder = OpenPath(folder.get(), "..", O_DIRECTORY);
            walked = Parent(walked);
            continue;
        }
        const bool last = names.empty();
        Descriptor entry = OpenPath(folder.get(), name.c_str());
        if (!entry) {
            if (errno != ENOENT || !last) return RefusedBy(why, errno);
            to = {std::move(folder), name, false, {}};
            return true;
        }
        struct stat st {};
        if (::fstat(entry.get(), &st) != 0) return RefusedBy(why, errno);
        const std::string named = Joined(walked, name);
        if (S_ISLNK(st.st_mode)) {
            if (!MayFollow(named, st, folder.get(), why)) return false;
            if (++links > kMostLinks) return RefusedBy(why, ELOOP);
            // The very link judged: read through its own descriptor.
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(entry.get(), "", target, sizeof target);
            if (length < 0) return RefusedBy(why, errno);
            if (length == 0) return RefusedBy(why, ENOENT);
            if (length == static_cast<ssize_t>(sizeof target)) return RefusedBy(why, ENAMETOOLONG);
            const std::string text(target, static_cast<size_t>(length));
            PushNames(text, names);
            if (text.front() == '/') {
                folder = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                walked = "/";
            }
            continue;
        }
        if (last) {
            to = {std::move(folder), name, true, st};
            return true;
        }
        if (!S_ISDIR(st.st_mode)) return RefusedBy(why, ENOTDIR);
        folder = std::move(entry);
        walked = named;
    }
    // The path ends in a folder ("sets/", ".", "..").
    return folder ? RefusedBy(why, EISDIR) : RefusedBy(why, errno);
}

// Walks `path` (Walk) and asks about what it reached: the check, then whether
// what stands there may be replaced.
bool Prepare(const std::string& path, Destination& to, std::string* why, const ReplaceCheck& check) {
    if (path.empty()) return RefusedBy(why, ENOENT);
    if (!Walk(path, to, why)) return false;
    if (check) {
        struct stat folder {};
        if (::fstat(to.folder.get(), &folder) != 0) return RefusedBy(why, errno);
        const FileIdentity file = IdentityOf(to.file);
        if (std::string refusal = check(IdentityOf(folder), to.name, to.exists ? &file : nullptr); !refusal.empty())
            return Refused(why, refusal);
    }
    if (!to.exists) return true;
    if (S_ISDIR(to.file.st_mode)) return RefusedBy(why, EISDIR);
    if (!S_ISREG(to.file.st_mode)) return Refused(why, "it is no regular file");
    // A file of several names is another file too, whichever name is written.
    if (to.file.st_nlink != 1)
        return Refused(why, "it has " + std::to_string(to.file.st_nlink) +
                                " names (hard links); only a file of one name is written");
    // A planted file is refused as the system refuses a planted link, so that
    // nothing the caller writes goes to whoever placed it.
    const int planted = PlantedByAnyone(to.file, to.folder.get());
    if (planted < 0) return RefusedBy(why, errno);
    if (planted > 0)
        return Refused(why, "the file belongs to user " + std::to_string(to.file.st_uid) +
                                " and lies in a sticky folder that others may write; such a file is written only "
                                "when it belongs to you or to the folder's owner");
    // The system lets a privileged caller write any file; one without a
    // write bit is meant to be written by nobody.
    if ((to.file.st_mode & 0222) == 0) return RefusedBy(why, EACCES);
    if (::faccessat(to.folder.get(), to.name.c_str(), W_OK, AT_EACCESS) != 0) return RefusedBy(why, errno);
    return true;
}

// Opens a file of a name that did not exist in `folder`: `base` and six
// random letters or digits. -1 with errno set when none can be made.
int OpenNewFile(int folder, const std::string& base, mode_t mode, std::string& name) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = base + ".";
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the new file `fd` the owner and group of `old` where the caller may;
// a caller who may not give the owner gives the group alone where it may.
// False when the new file keeps the caller's own owner and group.
bool KeepOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return true;
    return ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// The access control list a file's mode cannot say, as the system keeps it.
constexpr const char* kAccessList = "system.posix_acl_access";

// Gives the new file `fd` the access control list of the file `old` (named
// `name` in `folder`), or none when it has none (a list the folder hands to
// its new files is dropped): the new file allows what the old one allowed, no
// more. 0, or the errno.
int KeepAccessList(int fd, int folder, const std::string& name, const struct stat& old) {
    const Descriptor file = OpenPath(folder, name.c_str());
    struct stat st {};
    if (!file || ::fstat(file.get(), &st) != 0) return errno;
    if (st.st_dev != old.st_dev || st.st_ino != old.st_ino) return ENOENT;  // no longer the file checked
    // A descriptor without access to the content is asked through its name in /proc.
    const std::string held = "/proc/self/fd/" + std::to_string(file.get());
    std::vector<char> list(256);
    for (;;) {
        const ssize_t length = ::getxattr(held.c_str(), kAccessList, list.data(), list.size());
        if (length >= 0) {
            list.resize(static_cast<size_t>(length));
            break;
        }
        if (errno == ENODATA || errno == ENOTSUP) {
            if (::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP) return errno;
            return 0;
        }
        if (errno != ERANGE) return errno;
        list.resize(list.size() * 2);
    }
    return ::fsetxattr(fd, kAccessList, list.data(), list.size(), 0) == 0 ? 0 : errno;
}

// 0 when all of `bytes` went into `fd`; otherwise the errno.
int WriteAll(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) return errno;
        if (n > 0) done += static_cast<size_t>(n);
    }
    return 0;
}

// 0 when all of `bytes` went into `fd`, reached the disk and it closed well;
// otherwise the errno.
int WriteAndClose(int fd, const std::string& bytes) {
    int error = WriteAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Flushes the names of `folder` to the disk (a rename in it): 0, or the errno.
// A file system that keeps no folder to flush says so with EINVAL.
int SyncFolder(int folder) {
    const Descriptor names(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!names) return errno;
    return ::fsync(names.get()) == 0 || errno == EINVAL ? 0 : errno;
}

}  // namespace

bool MayReplaceFile(const std::string& path, std::string* why, const ReplaceCheck& check) {
    Destination to;
    return Prepare(path, to, why, check);
}

bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string* why,
                        const ReplaceCheck& check) {
    Destination to;
    if (!Prepare(path, to, why, check)) return false;

    // A new file gets the mode any new file gets; a replaced one keeps its own.
    const int folder = to.folder.get();
    std::string temporary;
    const int fd = OpenNewFile(folder, to.name, to.exists ? 0600 : 0666, temporary);
    if (fd < 0) return RefusedBy(why, errno);
    int error = 0;
    // A replaced file keeps its owner and group too, where the system lets the
    // caller give them (a privileged caller replacing another user's file).
    // Before the mode: a change of owner clears the set-id bits.
    if (to.exists) KeepOwner(fd, to.file);
    if (to.exists) error = KeepAccessList(fd, folder, to.name, to.file);
    if (error == 0 && to.exists && ::fchmod(fd, to.file.st_mode & 07777) != 0) error = errno;
    if (error == 0) error = WriteAndClose(fd, bytes);
    else ::close(fd);
    if (error == 0 && ::renameat(folder, temporary.c_str(), folder, to.name.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return RefusedBy(why, error);
    }
    // Saved once the rename too is on the disk.
    if (const int unsynced = SyncFolder(folder); unsynced != 0) return RefusedBy(why, unsynced);
    return true;
}

bool AppendFileContent(const std::string& path, const std::string& bytes, std::string* why,
                       const ReplaceCheck& check) {
    Destination to;
    if (!Prepare(path, to, why, check)) return false;
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // A missing file is made here; one that appeared meanwhile was not checked.
    const Descriptor file(::openat(to.folder.get(), to.name.c_str(), to.exists ? kFlags : kFlags | O_CREAT | O_EXCL,
                                   0666));
    if (!file) return RefusedBy(why, errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return RefusedBy(why, errno);
    if (to.exists && (st.st_dev != to.file.st_dev || st.st_ino != to.file.st_ino || st.st_nlink != 1))
        return Refused(why, "the file changed after it was checked");
    if (const int error = WriteAll(file.get(), bytes); error != 0) return RefusedBy(why, error);
    return true;
}

}  // namespace platform::win
