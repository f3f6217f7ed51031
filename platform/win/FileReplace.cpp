#include "platform/win/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "platform/win/PathWalk.h"

namespace platform::win {

namespace {

FileIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// Walks `path` (WalkToFile) and asks about what it reached: the check, then
// whether what stands there may be replaced.
bool Prepare(const std::string& path, Destination& to, std::string* why, const ReplaceCheck& check) {
    if (!WalkToFile(path, to, why)) return false;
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
    int error = 0;
    const std::string placed = PlacedByAnother(to.file, to.folder.get(), error);
    if (error != 0) return RefusedBy(why, error);
    if (!placed.empty())
        return Refused(why, "the file belongs to user " + std::to_string(to.file.st_uid) + " and lies in " + placed +
                                "; such a file is written only when it belongs to you or to the folder's owner");
    // The system lets a privileged caller write any file; one without a
    // write bit is meant to be written by nobody.
    if ((to.file.st_mode & 0222) == 0) return RefusedBy(why, EACCES);
    if (::faccessat(to.folder.get(), to.name.c_str(), W_OK, AT_EACCESS) != 0) return RefusedBy(why, errno);
    return true;
}

// The temporary names of a file while it is written: the file's name, cut
// where the folder would not take the whole, then this mark and six random
// letters or digits.
constexpr char kTemporaryMark[] = ".saving.";
constexpr size_t kRandomLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The part of `name` that begins its temporary names in `folder`.
std::string TemporaryStem(int folder, const std::string& name) {
    const long longest = ::fpathconf(folder, _PC_NAME_MAX);
    const size_t most = longest > 0 ? static_cast<size_t>(longest) : NAME_MAX;
    const size_t suffix = sizeof kTemporaryMark - 1 + kRandomLetters;
    return name.substr(0, most > suffix ? std::min(name.size(), most - suffix) : 0) + kTemporaryMark;
}

std::string TemporaryName(const std::string& stem) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string name = stem;
    for (size_t i = 0; i < kRandomLetters; ++i) name += kLetters[pick(random)];
    return name;
}

bool IsTemporaryName(const std::string& candidate, const std::string& stem) {
    return candidate.size() == stem.size() + kRandomLetters && candidate.compare(0, stem.size(), stem) == 0 &&
           candidate.find_first_not_of(kLetters, stem.size()) == std::string::npos;
}

// A file being written is held with a lock of its own open file description
// from before it has a name until it has taken the old file's place: a named
// file of the temporary form that nobody holds so is one a write ended
// before it was done (the process killed) left behind.
void HoldWhileWritten(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    static_cast<void>(::fcntl(fd, F_OFD_SETLK, &whole));
}

// The extended attribute a file being written carries from before it has a
// name until it has taken the old file's place: a user's own file may have
// the form of a temporary name, but only a write made a file with the mark.
// Where the file system keeps no such attributes, a file is never marked.
constexpr char kWriteMark[] = "user.dtm.being_written";

void MarkWhileWritten(int fd) { static_cast<void>(::fsetxattr(fd, kWriteMark, "1", 1, 0)); }

bool MarkedAsWritten(int fd) { return ::fgetxattr(fd, kWriteMark, nullptr, 0) >= 0; }

// Removes what earlier writes of the file `name` in `folder` left behind and
// is provably theirs: a file of one of its temporary names, with a write's
// mark, of the caller's, of one name, with content (a write holds its file
// before it writes a byte), that no write holds. Anything else stays.
void ClearLeftovers(int folder, const std::string& name) {
    const std::string stem = TemporaryStem(folder, name);
    for (const std::string& candidate : NamesIn(folder)) {
        if (!IsTemporaryName(candidate, stem)) continue;
        const Descriptor file(
            ::openat(folder, candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
            st.st_uid != ::geteuid() || st.st_size == 0 || !MarkedAsWritten(file.get()))
            continue;
        struct flock whole {};
        whole.l_type = F_RDLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(file.get(), F_OFD_SETLK, &whole) != 0) continue;
        // Still the file judged under that name.
        struct stat named {};
        if (::fstatat(folder, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino)
            ::unlinkat(folder, candidate.c_str(), 0);
    }
}

// Opens a new file without a name in `folder`, where its file system makes
// such files; invalid (errno set) otherwise.
Descriptor OpenUnnamedFile(int folder, mode_t mode) {
    return Descriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
}

// Opens a file of a new temporary name of `stem` in `folder`. Invalid, with
// errno set, when none can be made.
Descriptor OpenNamedFile(int folder, const std::string& stem, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(stem);
        Descriptor fd(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd || errno != EEXIST) {
            if (!fd) name.clear();
            return fd;
        }
    }
    name.clear();
    return Descriptor();
}

// Gives the unnamed file `fd` a new temporary name of `stem` in `folder`: 0,
// or the errno.
int NameUnnamedFile(int fd, int folder, const std::string& stem, std::string& name) {
    const std::string held = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(stem);
        // A privileged caller links the descriptor itself; others through its name in /proc.
        if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != EEXIST && ::linkat(AT_FDCWD, held.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    name.clear();
    return error;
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
    const Descriptor file(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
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

// 0 when all of `bytes` went into `fd`; otherwise the errno, and what went
// in of them taken back where nothing followed it: a file is never left
// with a part of them, which the next bytes appended would continue.
int WriteWhole(int fd, const std::string& bytes) {
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (error == 0 || done == 0) return error;
    // The offset stands after what was written, appended or not.
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    struct stat st {};
    if (end >= static_cast<off_t>(done) && ::fstat(fd, &st) == 0 && st.st_size == end)
        static_cast<void>(::ftruncate(fd, end - static_cast<off_t>(done)));
    return error;
}

// Flushes the names of `folder` to the disk (a rename in it): 0, or the errno.
// A file system that keeps no folder to flush says so with EINVAL.
int SyncFolder(int folder) {
    const Descriptor names(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!names) return errno;
    return ::fsync(names.get()) == 0 || errno == EINVAL ? 0 : errno;
}

// Writes `bytes` as a new file beside the one `to` names, flushed to the disk
// and named by a temporary name (`temporary`): unnamed until then, where the
// file system makes such files, so that a process ended on the way leaves
// nothing. A replaced file's owner, group, mode and access control list come
// to the new one. `fd` holds the new file; 0, or the errno. Without
// `unnamedFirst` the file has its temporary name from the start.
int WriteNewFile(const Destination& to, const std::string& bytes, Descriptor& fd, std::string& temporary,
                 bool unnamedFirst = true) {
    const int folder = to.folder.get();
    const std::string stem = TemporaryStem(folder, to.name);
    // A new file gets the mode any new file gets; a replaced one keeps its own.
    const mode_t mode = to.exists ? 0600 : 0666;
    fd = unnamedFirst ? OpenUnnamedFile(folder, mode) : Descriptor();
    const bool unnamed = static_cast<bool>(fd);
    if (!unnamed) {
        if (unnamedFirst && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
        fd = OpenNamedFile(folder, stem, mode, temporary);
        if (!fd) return errno;
    }
    HoldWhileWritten(fd.get());
    MarkWhileWritten(fd.get());
    int error = 0;
    // A replaced file keeps its owner and group too, where the system lets the
    // caller give them (a privileged caller replacing another user's file).
    // Before the mode: a change of owner clears the set-id bits.
    if (to.exists) KeepOwner(fd.get(), to.file);
    if (to.exists) error = KeepAccessList(fd.get(), folder, to.name, to.file);
    if (error == 0 && to.exists && ::fchmod(fd.get(), to.file.st_mode & 07777) != 0) error = errno;
    if (error == 0) error = WriteWhole(fd.get(), bytes);
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    if (error == 0 && unnamed) {
        error = NameUnnamedFile(fd.get(), folder, stem, temporary);
        // Where no name can be given to it (no /proc), the file is written under its name.
        if (error != 0 && error != EEXIST) return WriteNewFile(to, bytes, fd, temporary, false);
    }
    return error;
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
    const int folder = to.folder.get();
    ClearLeftovers(folder, to.name);
    Descriptor fd;
    std::string temporary;
    int error = WriteNewFile(to, bytes, fd, temporary);
    if (error == 0 && ::renameat(folder, temporary.c_str(), folder, to.name.c_str()) != 0) error = errno;
    if (error != 0) {
        if (!temporary.empty()) ::unlinkat(folder, temporary.c_str(), 0);
        return RefusedBy(why, error);
    }
    static_cast<void>(::fremovexattr(fd.get(), kWriteMark));
    // Written, and on the disk once the rename is.
    if (const int unflushed = SyncFolder(folder); unflushed != 0)
        Refused(why, std::string("its folder could not be flushed to the disk: ") + std::strerror(unflushed));
    else if (why)
        why->clear();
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
    if (const int error = WriteWhole(file.get(), bytes); error != 0) return RefusedBy(why, error);
    return true;
}

}  // namespace platform::win
