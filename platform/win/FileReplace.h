#pragma once
// Replacing a file's whole content so that a reader sees the old file or the
// new one, never a part: the bytes go into a new file of a unique name beside
// it, which is then renamed over it.
#include <sys/types.h>

#include <compare>
#include <functional>
#include <string>

namespace platform::win {

// What a file is whatever its name: the device it lies on and its inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

// Asked before a file is written, once its name has been walked to the
// folder that will hold it: the identity of that folder, the file's name in
// it, and the identity of the file it replaces (null for a new file). Answers
// why the file may not be written; "" when it may.
using ReplaceCheck =
    std::function<std::string(const FileIdentity& folder, const std::string& name, const FileIdentity* file)>;

// Writes `bytes` as the file at `path`: a new file, or in place of a regular
// file the caller may write, which keeps its mode, and its owner and group
// where the system lets the caller give them. The name is walked name by name
// from folder to folder, as the system walks it, with no limit on its length:
// ".." leads to the folder that holds the one reached, and a name after one
// that is no folder is "Not a directory". A symbolic link is followed and its
// target written, on the way as at the end, but not one in a sticky folder
// that others may write unless it belongs to the caller or to the folder's
// owner (the rule of the system's guard against planted links, for opens).
// `check`, when given, is asked about the folder and the file reached; the
// new file is then made in that very folder and renamed over that name, so
// that a name changed meanwhile leads nowhere else. Anything else (a folder,
// a FIFO, a device, a file the caller may not write) is refused and nothing
// is written. A regular file without any write bit counts as one nobody may
// write, whatever the system would let a privileged caller do; a file with
// more than one name (hard link) is not written, nor one in a sticky folder
// that others may write unless it belongs to the caller or to the folder's
// owner (the system's guard against planted files). A replaced file keeps its
// access control list. The new file and its folder are flushed to the disk
// before the call answers True. False with the reason in `why` (the system's
// words where it has some, the check's as it gave them) when the file was not
// written.
bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string* why = nullptr,
                        const ReplaceCheck& check = {});

// Appends `bytes` to the file at `path`, made when missing, in place: the same
// walk and checks as ReplaceFileContent, and the file opened is the very one
// checked. False with the reason in `why`, and nothing written, when it is not.
bool AppendFileContent(const std::string& path, const std::string& bytes, std::string* why = nullptr,
                       const ReplaceCheck& check = {});

// Whether ReplaceFileContent would write the file at `path`: the same walk and
// checks, and nothing written. False with the reason in `why`.
bool MayReplaceFile(const std::string& path, std::string* why = nullptr, const ReplaceCheck& check = {});

}  // namespace platform::win
