#pragma once
// A new folder of this process alone in the temporary folder ($TMPDIR, else
// /tmp): a name nobody can foresee, made so that it did not exist before, and
// only its user may enter it. It goes, with all it holds, with the object. A
// temporary folder that others may write and that is not sticky is not used:
// they could put a folder of their own in the place of the one made there.
#include <string>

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

private:
    std::string path_;
    std::string error_;
};

}  // namespace dtm::frame
