#include "frame/PrivateFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace dtm::frame {

namespace fs = std::filesystem;

namespace {

// The temporary folder as the standard library finds it: the first of these
// variables that is set, else /tmp.
fs::path TemporaryFolder() {
    for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return "/tmp";
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& prefix) {
    const fs::path temporary = TemporaryFolder();
    std::error_code ec;
    if (!fs::is_directory(temporary, ec)) {
        error_ = "the temporary folder " + temporary.string() + " cannot be used: " +
                 (ec ? ec.message() : std::strerror(ENOTDIR));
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
