#include "frame/PrivateFolder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>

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
    const std::string unusable = "the temporary folder " + temporary.string() + " cannot be used: ";
    struct stat st {};
    const int found = ::stat(temporary.c_str(), &st) == 0 ? 0 : errno;
    if (found != 0 || !S_ISDIR(st.st_mode)) {
        error_ = unusable + std::strerror(found != 0 ? found : ENOTDIR);
        return;
    }
    // Where others may write and the sticky bit is off, they may rename the
    // folder made here and put one of their own in its place.
    if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0) {
        error_ = unusable + "others may write it and it is not sticky";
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
