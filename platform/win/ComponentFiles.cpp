#include "platform/win/ComponentFiles.h"

#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/app/Path.h"
#include "platform/win/PathWalk.h"

namespace platform::win {

namespace fs = std::filesystem;

namespace {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

// Marks the folder `folder` and every folder below it (links not followed,
// as deep as a path can reach) with `what`; a mark made before stays.
void MarkFolderTree(int folder, const std::string& what, std::map<FileIdentity, std::string>& marks, int depth = 0) {
    constexpr int kDeepest = 2048;  // a name of 4095 bytes holds no more folders
    struct stat st {};
    if (depth > kDeepest || ::fstat(folder, &st) != 0) return;
    marks.emplace(FileIdentity{st.st_dev, st.st_ino}, what);
    for (const std::string& name : NamesIn(folder)) {
        const Descriptor below(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (below) MarkFolderTree(below.get(), what, marks, depth + 1);
    }
}

// Marks the folder `path` names and every folder below it with `what`. The
// name is walked as the writes walk it: a held folder is the one held,
// whatever its name leads to meanwhile.
void MarkFolders(const std::string& path, const std::string& what, std::map<FileIdentity, std::string>& marks) {
    if (const Descriptor folder = OpenFolder(path)) MarkFolderTree(folder.get(), what, marks);
}

// The libraries loaded into the process: their files, and the names the
// loader found them by (those it looks for in a folder of its search path).
struct LoadedLibraries {
    std::set<FileIdentity> files;
    std::set<std::string> names;
};

LoadedLibraries Libraries() {
    LoadedLibraries libraries;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The program has no name here, and the system's own objects no folder.
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find('/') == std::string::npos) return 0;
            auto& loaded = *static_cast<LoadedLibraries*>(data);
            loaded.names.insert(fs::path(name).filename().string());
            if (const auto library = IdentityOf(name)) loaded.files.insert(*library);
            return 0;
        },
        &libraries);
    return libraries;
}

std::string FolderOf(const std::string& file) {
    const fs::path folder = fs::path(file).parent_path();
    return folder.empty() ? "." : folder.string();
}

// The folders below a folder of its search path where the loader looks for
// a library first, each with the folders below it: those of "glibc-hwcaps",
// and the older ones of "tls" and of the platform's names (the system's
// names of the machine and its platform, and those of the capabilities the
// loader knows on x86).
const std::vector<std::string>& LoaderSubfolders() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found = {"glibc-hwcaps", "tls", "haswell", "xeon_phi", "avx512_1"};
        for (const unsigned long entry : {AT_PLATFORM, AT_BASE_PLATFORM})
            if (const auto* platform = reinterpret_cast<const char*>(::getauxval(entry)); platform && *platform)
                found.emplace_back(platform);
        if (utsname system {}; ::uname(&system) == 0) found.emplace_back(system.machine);
        return found;
    }();
    return names;
}

// Whether `folder` is the module's folder, or one below it where the loader
// looks for a library before it.
bool IsLoaderFolder(const FileIdentity& folder, const std::string& moduleFolder) {
    if (folder == IdentityOf(moduleFolder)) return true;
    std::map<FileIdentity, std::string> first;
    for (const std::string& name : LoaderSubfolders()) MarkFolders(moduleFolder + "/" + name, "", first);
    return first.count(folder) != 0;
}

// Whether `name` is one the loader finds a library by: "lib", then ".so" in it.
bool IsLibraryName(const std::string& name) {
    return name.rfind("lib", 0) == 0 && name.find(".so", 3) != std::string::npos;
}

std::mutex g_keptLock;
ComponentFiles g_kept;

}  // namespace

ReplaceCheck ComponentFileCheck(const std::string& path, const ComponentFiles& files) {
    return [path, files](const FileIdentity& folder, const std::string& name, const FileIdentity* file) -> std::string {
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
        if (files.moduleFile.empty()) return "";
        if (file && *file == IdentityOf(files.moduleFile)) return path + " is the component's module";
        // What the process runs from beside the module is the component's too:
        // a later run would load what was written there.
        const std::string moduleFolder = FolderOf(files.moduleFile);
        if (!IsLoaderFolder(folder, moduleFolder)) return "";
        const LoadedLibraries libraries = Libraries();
        if (file && folder == IdentityOf(moduleFolder)) {
            if (*file == IdentityOf("/proc/self/exe")) return path + " is the frame's program";
            if (libraries.files.count(*file)) return path + " is a library loaded beside the component's module";
        }
        if (libraries.names.count(name))
            return path + " is named as a library the process loads, which a later run would load from beside the "
                          "component's module";
        // Other programs beside the module load other libraries from there.
        if (IsLibraryName(name))
            return path + " is named as a library in a folder where the loader looks for libraries beside the "
                          "component's module";
        return "";
    };
}

void KeepComponentFiles(const ComponentFiles& files) {
    const std::lock_guard<std::mutex> lock(g_keptLock);
    g_kept = {files.folders, files.moduleFile, {}, {}};
}

ReplaceCheck OwnFileCheck(const std::string& path) {
    ComponentFiles files;
    {
        const std::lock_guard<std::mutex> lock(g_keptLock);
        files = g_kept;
    }
    files.folders.push_back(app::Path());
    return ComponentFileCheck(path, files);
}

}  // namespace platform::win
