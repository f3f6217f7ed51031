#pragma once
// A new folder of this process alone in the temporary folder ($TMPDIR, else
// /tmp): a name nobody can foresee, made so that it did not exist before, and
// only its user may enter it. A temporary folder is used only where nobody
// but root and the user may change its names: else another user could rename
// the folder made there and put one of their own in its place. The folder is
// held by its descriptor from the moment it is made (platform::win::HoldFolder):
// every file of the run below its name is made, written and read in it,
// whatever the name comes to lead to. It goes, with all it holds, with the
// object.
#include <string>

#include "platform/win/PathWalk.h"

namespace dtm::frame {

class PrivateFolder {
public:
    // `prefix` begins the folder's name; six random letters end it.
    explicit PrivateFolder(const std::string& prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // The folder; "" when none could be made (Error says why).
    const std::string& Path() const { return path_; }
    const std::string& Error() const { return error_; }

    // Copies the folder `source` with the files and folders in it (links
    // followed) into the folder, as `name`. "" when it is copied, else why not.
    std::string CopyIn(const std::string& source, const std::string& name) const;

private:
    std::string path_;
    std::string error_;
    platform::win::Descriptor temporary_;  // the temporary folder
    std::string name_;                     // the folder's name in it
    platform::win::Descriptor folder_;
};

}  // namespace dtm::frame
