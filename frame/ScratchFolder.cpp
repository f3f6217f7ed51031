#include "frame/ScratchFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/services/Trace.h"
#include "platform/app/Path.h"
#include "platform/com/VbText.h"
#include "platform/win/FileReplace.h"
#include "platform/win/Files.h"

namespace dtm::frame {

namespace fs = std::filesystem;
namespace vb = platform::com::vb;

ScratchFolder::ScratchFolder() : previous_(platform::app::Path()) {
    if (folder_.Path().empty()) {
        error_ = folder_.Error();
        return;
    }
    for (const char* data : {"XMLData", "Resources"}) {
        if (const std::string why = folder_.CopyIn(previous_ + "/" + data, data); !why.empty()) {
            // The real folder stays; the folder goes with the object.
            error_ = "the component folder cannot be copied to " + folder_.Path() + ": " + why;
            return;
        }
    }
    path_ = folder_.Path();
    platform::app::SetPath(path_);
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    platform::app::SetPath(previous_);
    // The trace switches were read from the copy: read again from the real folder.
    ResetTraceModes();
}

bool ScratchFolder::EnableDeveloperFeatures() const {
    return SetConfiguration("Advanced", "DTMFeatures", "DTMDeveloper");
}

bool ScratchFolder::SwitchTrace(bool on) const {
    const char* mode = on ? "ExternalFile" : "Off";
    if (!SetConfiguration("TimeCritical", "Trace", mode) || !SetConfiguration("ChannelAssignment", "Trace", mode))
        return false;
    // The DTM keeps the switch it read once; it reads the file again from its next trace.
    ResetTraceModes();
    return true;
}

bool ScratchFolder::SetConfiguration(const std::string& section, const std::string& key,
                                     const std::string& value) const {
    if (path_.empty()) return false;
    // Read and written in the copy the folder holds, whatever its name leads to.
    const std::string ini = path_ + "/Resources/DTM.ini";
    std::string content;
    if (!platform::win::ReadFileBytes(ini, content)) return false;
    std::string changed;
    std::string current;  // the section of the line
    bool found = false;
    for (size_t start = 0; start < content.size();) {
        size_t end = content.find('\n', start);
        end = end == std::string::npos ? content.size() : end + 1;
        std::string line = content.substr(start, end - start);
        start = end;
        const std::string trimmed = vb::Trim(line.substr(0, line.find_first_of("\r\n")));
        if (!trimmed.empty() && trimmed.front() == '[') {
            current = trimmed.substr(1, trimmed.find(']') - 1);
        } else if (!found && vb::LCase(current) == vb::LCase(section) && trimmed.find('=') != std::string::npos &&
                   trimmed.front() != ';' &&
                   vb::LCase(vb::Trim(trimmed.substr(0, trimmed.find('=')))) == vb::LCase(key)) {
            const size_t lineEnd = line.find_first_of("\r\n");
            line = key + "=" + value + (lineEnd == std::string::npos ? "" : line.substr(lineEnd));
            found = true;
        }
        changed += line;
    }
    if (!found) return false;
    // The frame's own change of its copy's settings: the rules of every write
    // (links, planted files), not the guard of the component's files.
    return platform::win::ReplaceFileContent(ini, changed);
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (relative.empty() || relative.front() == '/') return "";
    std::error_code ec;
    const fs::path base = fs::canonical(folder, ec);
    if (ec) return "";
    const std::string path = folder + "/" + relative;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) {
        // A name the system takes for no file at all (one too long) leads
        // nowhere: it is handed on, and its use says the system's reason.
        std::error_code refused;
        static_cast<void>(fs::symlink_status(path, refused));
        return refused == std::errc::filename_too_long ? path : "";
    }
    const fs::path inner = resolved.lexically_relative(base);
    if (inner.empty() || inner == "." || *inner.begin() == "..") return "";
    // Every link that leads to something is resolved by now; one left leads
    // nowhere yet, and anywhere once its target is made.
    fs::path walk = base;
    for (const auto& part : inner) {
        walk /= part;
        if (fs::is_symlink(fs::symlink_status(walk, ec))) return "";
    }
    return path;
}

}  // namespace dtm::frame
