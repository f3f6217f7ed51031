#include "frame/ComponentFiles.h"

#include <link.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

namespace dtm::frame {

namespace fs = std::filesystem;
using platform::win::FileIdentity;

namespace {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

// Marks `folder` and every folder below it (links not followed) with `what`.
void MarkFolders(const std::string& folder, const std::string& what, std::map<FileIdentity, std::string>& marks) {
    const auto top = IdentityOf(folder);
    if (!top) return;
    marks.emplace(*top, what);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) marks.emplace(FileIdentity{st.st_dev, st.st_ino}, what);
    }
}

// The files of the libraries loaded into the process.
std::set<FileIdentity> LoadedLibraries() {
    std::set<FileIdentity> libraries;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The program has no name here, and the system's own objects no folder.
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find('/') == std::string::npos) return 0;
            if (const auto library = IdentityOf(name)) static_cast<std::set<FileIdentity>*>(data)->insert(*library);
            return 0;
        },
        &libraries);
    return libraries;
}

std::string FolderOf(const std::string& file) {
    const fs::path folder = fs::path(file).parent_path();
    return folder.empty() ? "." : folder.string();
}

}  // namespace

platform::win::ReplaceCheck ComponentFileCheck(const std::string& path, const ComponentFiles& files) {
    return [path, files](const FileIdentity& folder, const FileIdentity* file) -> std::string {
        // What the folders hold now, as the write is about to be made.
        std::map<FileIdentity, std::string> marks;
        for (const std::string& component : files.folders)
            if (!component.empty())
                for (const char* data : {"XMLData", "Resources"})
                    MarkFolders(component + "/" + data, std::string("the component's folder ") + data, marks);
        if (!files.copyFolder.empty()) MarkFolders(files.copyFolder, "", marks);
        if (const auto mark = marks.find(folder); mark != marks.end())
            return mark->second.empty()
                       ? path + " lies in the script's copy of the component folder, which is removed at the end "
                                "of the run"
                       : path + " lies in " + mark->second + ", whose files the DTM reads";
        if (file && files.script && *file == *files.script) return path + " is the script that is running";
        if (!file || files.moduleFile.empty()) return "";
        if (*file == IdentityOf(files.moduleFile)) return path + " is the component's module";
        // What the process runs from beside the module is the component's too:
        // a later run would load what was written there.
        if (folder != IdentityOf(FolderOf(files.moduleFile))) return "";
        if (*file == IdentityOf("/proc/self/exe")) return path + " is the frame's program";
        if (LoadedLibraries().count(*file)) return path + " is a library loaded beside the component's module";
        return "";
    };
}

}  // namespace dtm::frame
