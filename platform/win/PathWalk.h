#pragma once
// Reaching a file by its name as the system does, name by name from folder to
// folder, each folder held by its descriptor, so that what is checked on the
// way is what the file is then made, written or read in. Links are judged
// before they are followed, and a folder the process holds (HoldFolder) is
// reached by its descriptor, whatever its name leads to meanwhile.
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

namespace platform::win {

// A file descriptor, closed with the object.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// False, with `reason` in `why`; with the system's words for `error`, which
// errno then holds.
bool Refused(std::string* why, const std::string& reason);
bool RefusedBy(std::string* why, int error);

// How others than a folder's owner may place a link or a file in it, by its
// status: "a sticky folder that others may write", "a sticky folder that its
// group may write", "a folder that others may write"; "" when they may not
// (only its owner and its group, where it is not sticky, may write it).
std::string SharedFolderKind(const struct stat& folder);

// Why a link or file of status `st` in `folder` may have been placed there
// by another user, for a write or a read that would go where its maker
// chose: in a folder SharedFolderKind names, one that belongs neither to the
// caller nor to the folder's owner. "" when it may not; `error` gets the errno
// when the folder cannot be asked (0 otherwise). A `link` may also have been
// placed in a folder that is not sticky and that its group may write ("a
// folder that its group may write").
std::string PlacedByAnother(const struct stat& st, int folder, int& error, bool link = false);

// What the walk of a name reached: the folder that is to hold the file, the
// file's name in it, and the file that has that name now, if any.
struct Destination {
    Descriptor folder;
    std::string name;
    bool exists = false;
    struct stat file {};
};

// Which symbolic links a walk follows: every one, those on the way but not
// one at the end (the link is what the walk reaches), or none (each is
// refused, "Too many levels of symbolic links").
enum class Links { Follow, FollowOnTheWay, Refuse };

// Walks `path` name by name as the system does, with no limit on its length:
// ".." leads to the folder that holds the one reached, and a name after one
// that is no folder is "Not a directory". Symbolic links on the way and at
// the end are followed as `links` says, but not one that PlacedByAnother
// names. What does not exist yet may only be the last name. False, with the reason in `why`, when the walk cannot reach such a
// folder: a name on the way that is missing or no folder, a link that cannot
// be read or may not be followed, a path that names a folder. Where `why`
// gives the system's words, errno holds its error.
bool WalkToFile(const std::string& path, Destination& to, std::string* why, Links links = Links::Follow);

// Opens the regular file at `path` for reading: walked as WalkToFile walks
// it (`links`: Follow or Refuse), then opened once, without blocking and
// without following a link, and the very file opened checked. Invalid, with the reason in `why`: "there is
// none", "it is no regular file", or "it cannot be read: " and the system's
// words.
Descriptor OpenRegularFile(const std::string& path, std::string* why = nullptr, Links links = Links::Follow);

// The status of the file or folder `path` names, walked as WalkToFile walks
// it; False when it names none.
bool StatusOf(const std::string& path, struct stat& st);

// Opens the folder `path` names for listing, walked as WalkToFile walks it;
// invalid when it names none.
Descriptor OpenFolder(const std::string& path);

// The names in the folder of the descriptor `folder`, but "." and "..";
// none when it cannot be listed.
std::vector<std::string> NamesIn(int folder);

// Holds the folder `path` by `descriptor` (a copy is kept) until LetGoOfFolder:
// every name that begins with `path` and "/" is walked from the descriptor,
// so that a rename of the folder, or of one above it, leads nowhere else.
void HoldFolder(const std::string& path, int descriptor);
void LetGoOfFolder(const std::string& path);

}  // namespace platform::win
