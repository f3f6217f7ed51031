#pragma once
// Replacing a file's whole content so that a reader sees the old file or the
// new one, never a part: the bytes go into a new file beside it, which is
// then renamed over it.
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
// where the system lets the caller give them. The name is walked as
// WalkToFile walks it (PathWalk.h): name by name, with no limit on its
// length, a symbolic link followed and its target written, but not one that
// another user may have placed where others may write (PlacedByAnother).
// `check`, when given, is asked about the folder and the file reached; the
// new file is then made in that very folder and renamed over that name, so
// that a name changed meanwhile leads nowhere else. Anything else (a folder,
// a FIFO, a device, a file the caller may not write) is refused and nothing
// is written. A regular file without any write bit counts as one nobody may
// write, whatever the system would let a privileged caller do; a file with
// more than one name (hard link) is not written, nor one that another user
// may have placed (PlacedByAnother: the system's guard against planted files,
// and more). A replaced file keeps its access control list.
//
// The new file has no name until it is written and flushed to the disk,
// where the file system makes such files; then it gets a temporary name (the
// file's name, cut where the folder would not take the whole, ".saving." and
// six random letters or digits) and is renamed over the file. A process
// ended on the way (SIGKILL) leaves nothing, or, where the file system makes
// no unnamed files or in the moment between the two names, a file of a
// temporary name: the next write of the file removes it, and only such a
// file that is the caller's, that a write marked as its own (an extended
// attribute, where the file system keeps them; a user's file of that form
// stays) and that no write holds any more.
//
// False with the reason in `why` (the system's words where it has some, the
// check's as it gave them) when the file was not written. True once the
// file has taken the old one's place; `why` is then "" when the folder too
// was flushed to the disk, or says that it could not be ("its folder could
// not be flushed to the disk: …"): the file may not outlast a crash.
bool ReplaceFileContent(const std::string& path, const std::string& bytes, std::string* why = nullptr,
                        const ReplaceCheck& check = {});

// Appends `bytes` to the file at `path`, made when missing, in place: the same
// walk and checks as ReplaceFileContent, and the file opened is the very one
// checked. False with the reason in `why` when not all of them went in; what
// went in of them is then taken back (where nothing was appended after it),
// so that no part of them stays for the next bytes to continue.
bool AppendFileContent(const std::string& path, const std::string& bytes, std::string* why = nullptr,
                       const ReplaceCheck& check = {});

// Whether ReplaceFileContent would write the file at `path`: the same walk and
// checks, and nothing written. False with the reason in `why`.
bool MayReplaceFile(const std::string& path, std::string* why = nullptr, const ReplaceCheck& check = {});

}  // namespace platform::win
