#include "platform/win/PathWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace platform::win {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

bool Refused(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

bool RefusedBy(std::string* why, int error) {
    Refused(why, std::strerror(error));
    errno = error;
    return false;
}

namespace {

constexpr int kMostLinks = 40;  // as many as the system follows in a path

// A folder or link reached by the walk, held as such, not opened for reading.
Descriptor OpenPath(int folder, const char* name, int flags = 0) {
    return Descriptor(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC | flags));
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

std::mutex g_heldLock;
std::map<std::string, Descriptor> g_held;  // by the folder's name, without a trailing "/"

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder a walk of `path` starts from and its name: the held folder of
// the longest name that begins `path`, else "/" or the working directory.
// `rest` gets what is left of the path to walk.
Descriptor StartOf(const std::string& path, std::string& walked, std::string& rest) {
    {
        const std::lock_guard<std::mutex> lock(g_heldLock);
        const std::map<std::string, Descriptor>::value_type* start = nullptr;
        for (const auto& held : g_held) {
            const std::string& name = held.first;
            const bool within = path.compare(0, name.size(), name) == 0 &&
                                (path.size() == name.size() || path[name.size()] == '/' || name == "/");
            if (within && (!start || name.size() > start->first.size())) start = &held;
        }
        if (start) {
            walked = start->first;
            rest = path.substr(walked.size());
            return Descriptor(::fcntl(start->second.get(), F_DUPFD_CLOEXEC, 0));
        }
    }
    walked = path.front() == '/' ? "/" : "";
    rest = path;
    return Descriptor(::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

std::string SharedFolderKind(const struct stat& folder) {
    if ((folder.st_mode & S_ISVTX) != 0) {
        if ((folder.st_mode & S_IWOTH) != 0) return "a sticky folder that others may write";
        if ((folder.st_mode & S_IWGRP) != 0) return "a sticky folder that its group may write";
        return "";
    }
    return (folder.st_mode & S_IWOTH) != 0 ? "a folder that others may write" : "";
}

std::string PlacedByAnother(const struct stat& st, int folder, int& error, bool link) {
    error = 0;
    struct stat dir {};
    if (::fstat(folder, &dir) != 0) {
        error = errno;
        return "";
    }
    if (st.st_uid == ::geteuid() || st.st_uid == dir.st_uid) return "";
    std::string kind = SharedFolderKind(dir);
    // Where its group may write a folder, any member may replace a name in it
    // with a link of theirs. A file placed there is only replaced (a new file
    // takes its name), but a link would lead the write where its maker chose.
    if (kind.empty() && link && (dir.st_mode & (S_ISVTX | S_IWGRP)) == S_IWGRP)
        kind = "a folder that its group may write";
    return kind;
}

namespace {

// Whether a walk may follow the symbolic link `link` (`st`, its own status)
// in `folder`: a write or read through a planted link goes wherever its maker
// chose. Such a link is not followed, as the system does not follow one for
// an open that guards against them.
bool MayFollow(const std::string& link, const struct stat& st, int folder, std::string* why) {
    int error = 0;
    const std::string placed = PlacedByAnother(st, folder, error, true);
    if (error != 0) return RefusedBy(why, error);
    if (placed.empty()) return true;
    return Refused(why, "the symbolic link " + link + " belongs to user " + std::to_string(st.st_uid) +
                            " and lies in " + placed +
                            "; such a link is followed only when it belongs to you or to the folder's owner");
}

// WalkToFile's walk; a path that ends in a folder ("sets/", ".", "..", a held
// folder's name) reaches that folder, with no name in it.
bool Walk(const std::string& path, Destination& to, std::string* why, Links links) {
    if (path.empty()) return RefusedBy(why, ENOENT);
    std::string walked, rest;  // the folder's name, for what is said; holds no link
    Descriptor folder = StartOf(path, walked, rest);
    std::vector<std::string> names;  // still to walk, the next last
    PushNames(rest, names);
    for (int followed = 0; !names.empty();) {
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
        if (S_ISLNK(st.st_mode) && !(last && links == Links::FollowOnTheWay)) {
            if (links == Links::Refuse) return RefusedBy(why, ELOOP);
            if (!MayFollow(named, st, folder.get(), why)) return false;
            if (++followed > kMostLinks) return RefusedBy(why, ELOOP);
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
    if (!folder) return RefusedBy(why, errno);
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0) return RefusedBy(why, errno);
    to = {std::move(folder), "", true, st};
    return true;
}

}  // namespace

bool WalkToFile(const std::string& path, Destination& to, std::string* why, Links links) {
    if (!Walk(path, to, why, links)) return false;
    // The path ends in a folder.
    return !to.name.empty() || RefusedBy(why, EISDIR);
}

bool StatusOf(const std::string& path, struct stat& st) {
    Destination at;
    if (!Walk(path, at, nullptr, Links::Follow) || !at.exists) return false;
    st = at.file;
    return true;
}

Descriptor OpenFolder(const std::string& path) {
    Destination at;
    if (!Walk(path, at, nullptr, Links::Follow) || !at.exists || !S_ISDIR(at.file.st_mode)) return Descriptor();
    Descriptor folder(::openat(at.folder.get(), at.name.empty() ? "." : at.name.c_str(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder || ::fstat(folder.get(), &st) != 0 || st.st_dev != at.file.st_dev || st.st_ino != at.file.st_ino)
        return Descriptor();
    return folder;
}

Descriptor OpenRegularFile(const std::string& path, std::string* why, Links links) {
    const auto unread = [why](const std::string& reason) {
        Refused(why, reason);
        return Descriptor();
    };
    const auto unreadBy = [&unread](int error) {
        return unread(error == ENOENT ? "there is none" : std::string("it cannot be read: ") + std::strerror(error));
    };
    // No longer than the system takes a name whole, as every other open.
    if (path.size() >= PATH_MAX) return unreadBy(ENAMETOOLONG);
    Destination at;
    std::string walkError;
    if (!WalkToFile(path, at, &walkError, links)) {
        const int error = errno;
        // The walk's own reasons (a planted link) are said as they are.
        if (walkError != std::strerror(error)) return unread("it cannot be read: " + walkError);
        return error == EISDIR ? unread("it is no regular file") : unreadBy(error);
    }
    if (!at.exists) return unreadBy(ENOENT);
    // Not a pipe or a device, whose open or read may never end.
    if (!S_ISREG(at.file.st_mode)) return unread("it is no regular file");
    Descriptor file(
        ::openat(at.folder.get(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file) return unreadBy(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return unreadBy(errno);
    // What was opened, had the name changed since the walk.
    if (!S_ISREG(st.st_mode)) return unread("it is no regular file");
    if (st.st_dev != at.file.st_dev || st.st_ino != at.file.st_ino) return unread("it changed while it was opened");
    return file;
}

std::vector<std::string> NamesIn(int folder) {
    std::vector<std::string> names;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* list = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!list) {
        if (listing >= 0) ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(list))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(list);
    return names;
}

void HoldFolder(const std::string& path, int descriptor) {
    Descriptor held(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    if (!held || path.empty()) return;
    const std::lock_guard<std::mutex> lock(g_heldLock);
    g_held[WithoutTrailingSlashes(path)] = std::move(held);
}

void LetGoOfFolder(const std::string& path) {
    const std::lock_guard<std::mutex> lock(g_heldLock);
    g_held.erase(WithoutTrailingSlashes(path));
}

}  // namespace platform::win
