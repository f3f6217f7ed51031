#include "frame/ComponentFiles.h"

#include <link.h>

#include <filesystem>
#include <system_error>

namespace dtm::frame {

namespace fs = std::filesystem;

namespace {

// `path` with every link and ".." resolved, as far as it exists.
fs::path Resolved(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return {};
    const fs::path resolved = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : resolved;
}

bool Within(const fs::path& path, const fs::path& folder) {
    const fs::path inner = path.lexically_relative(folder);
    return !inner.empty() && inner != "." && *inner.begin() != "..";
}

// The files of the libraries loaded into the process, resolved.
std::vector<fs::path> LoadedLibraries() {
    std::vector<fs::path> libraries;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The program has no name here, and the system's own objects no folder.
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            auto& libraries = *static_cast<std::vector<fs::path>*>(data);
            if (name.find('/') != std::string::npos) libraries.push_back(Resolved(name));
            return 0;
        },
        &libraries);
    return libraries;
}

}  // namespace

std::string ComponentFileRefusal(const std::string& path, const ComponentFiles& files) {
    const fs::path target = Resolved(path);
    if (target.empty()) return "";
    for (const std::string& folder : files.folders) {
        if (folder.empty()) continue;
        for (const char* data : {"XMLData", "Resources"})
            if (Within(target, Resolved(folder + "/" + data)))
                return path + " lies in the component's folder " + data + ", whose files the DTM reads";
    }
    if (files.moduleFile.empty()) return "";
    const fs::path module = Resolved(files.moduleFile);
    if (target == module) return path + " is the component's module";
    // What the process runs from beside the module is the component's too: a
    // later run would load what was written there.
    if (target.parent_path() != module.parent_path()) return "";
    if (target == Resolved("/proc/self/exe")) return path + " is the frame's program";
    for (const fs::path& library : LoadedLibraries())
        if (target == library) return path + " is a library loaded beside the component's module";
    return "";
}

}  // namespace dtm::frame
