#include "platform/win/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

namespace platform::win {

namespace {

constexpr int kMostLinks = 40;  // as many as the system follows in a path

bool Refused(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

bool RefusedBy(std::string* why, int error) { return Refused(why, std::strerror(error)); }

// Whether a write may follow the symbolic link `link` (`st`, its own status)
// in `folder`: in a sticky folder that others may write, anyone may place a
// link, and a write through it goes wherever its maker chose. There only a
// link of the caller's own or of the folder's owner is followed, as the
// system follows one for an open that guards against such links.
bool MayFollow(const std::string& link, const struct stat& st, const std::string& folder, std::string* why) {
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return RefusedBy(why, errno);
    if ((dir.st_mode & kShared) != kShared || st.st_uid == ::geteuid() || st.st_uid == dir.st_uid) return true;
    return Refused(why, "the symbolic link " + link + " belongs to user " + std::to_string(st.st_uid) +
                            " and lies in a sticky folder that others may write; such a link is followed only "
                            "when it belongs to you or to the folder's owner");
}

// `folder` joined with the name `part` ("" is the working directory).
std::string Joined(const std::string& folder, const std::string& part) {
    if (folder.empty()) return part;
    return folder.back() == '/' ? folder + part : folder + "/" + part;
}

// The folder that holds `folder`, which holds no symbolic link.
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

// Follows every symbolic link on the way to `path`, name by name as the
// system does, to the name of what they lead to (which need not exist yet)
// with no link left on the way. What does not exist is kept as named, and a
// final "/" too. False, with the reason in `why`, when a link cannot be read
// or may not be followed (MayFollow).
bool FollowLinks(std::string& path, std::string* why) {
    std::vector<std::string> names;  // still to walk, the next last
    PushNames(path, names);
    std::string walked = path.front() == '/' ? "/" : "";  // holds no link
    for (int links = 0; !names.empty();) {
        const std::string name = std::move(names.back());
        names.pop_back();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            walked = Parent(walked);
            continue;
        }
        const std::string next = Joined(walked, name);
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) {
            // The rest is kept as named: writing there says why it cannot be.
            walked = next;
            while (!names.empty()) {
                walked += "/" + names.back();
                names.pop_back();
            }
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            walked = next;
            continue;
        }
        if (!MayFollow(next, st, walked.empty() ? "." : walked, why)) return false;
        if (++links > kMostLinks) return RefusedBy(why, ELOOP);
        char target[PATH_MAX];
        const ssize_t length = ::readlink(next.c_str(), target, sizeof target);
        if (length < 0) return RefusedBy(why, errno);
        if (length == static_cast<ssize_t>(sizeof target)) return RefusedBy(why, ENAMETOOLONG);
        const std::string to(target, static_cast<size_t>(length));
        PushNames(to, names);
        if (!to.empty() && to.front() == '/') walked = "/";
    }
    if (path.back() == '/' && walked.back() != '/') walked += '/';
    path = walked.empty() ? "." : walked;
    return true;
}

// Opens a file of a name that did not exist: `base` and six random letters
// or digits. -1 with errno set when none can be made.
int OpenNewFile(const std::string& base, mode_t mode, std::string& name) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = base + ".";
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// 0 when all of `bytes` went into `fd` and it closed well; otherwise the errno.
int WriteAndClose(int fd, const std::string& bytes) {
    int error = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string* why) {
    if (path.empty()) return RefusedBy(why, ENOENT);
    std::string target = path;
    if (!FollowLinks(target, why)) return false;

    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return RefusedBy(why, errno);
    if (exists) {
        if (S_ISDIR(st.st_mode)) return RefusedBy(why, EISDIR);
        if (!S_ISREG(st.st_mode)) return Refused(why, "it is no regular file");
        // The system lets a privileged caller write any file; one without a
        // write bit is meant to be written by nobody.
        if ((st.st_mode & 0222) == 0) return RefusedBy(why, EACCES);
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return RefusedBy(why, errno);
    }

    // A new file gets the mode any new file gets; a replaced one keeps its own.
    std::string temporary;
    const int fd = OpenNewFile(target, exists ? 0600 : 0666, temporary);
    if (fd < 0) return RefusedBy(why, errno);
    int error = 0;
    // A replaced file keeps its owner and group too, where the system lets the
    // caller give them (a privileged caller replacing another user's file).
    // Before the mode: a change of owner clears the set-id bits.
    if (exists) KeepOwner(fd, st);
    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) error = errno;
    if (error == 0) error = WriteAndClose(fd, bytes);
    else ::close(fd);
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return RefusedBy(why, error);
    }
    return true;
}

}  // namespace platform::win
