#include "frame/PrivateFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace dtm::frame {

namespace fs = std::filesystem;

PrivateFolder::PrivateFolder(const std::string& prefix) {
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    if (ec) {
        error_ = "the temporary folder cannot be used: " + ec.message();
        return;
    }
    std::string name = (temporary / (prefix + ".XXXXXX")).string();
    // A new folder of mode 0700, whatever stood under a name tried before.
    if (!::mkdtemp(name.data())) {
        error_ = "no folder can be made in " + temporary.string() + ": " + std::strerror(errno);
        return;
    }
    path_ = name;
}

PrivateFolder::~PrivateFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace dtm::frame
