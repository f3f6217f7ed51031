#pragma once
// The component's own files, which the frame never writes: those the DTM
// reads from its component folder, the component's module and what the
// process runs from beside the module.
#include <string>
#include <vector>

namespace dtm::frame {

struct ComponentFiles {
    // Component folders whose XMLData and Resources the DTM reads ("" is none).
    std::vector<std::string> folders;
    // The component's module ("" for none).
    std::string moduleFile;
};

// Why the frame writes no file at `path`: it names a file in the XMLData or
// Resources folder of one of the `folders` (the DTM's dictionary, information,
// pictures, settings and icons; a new file there too), the module, or a file
// the process runs from that lies beside the module (the frame's program and
// the libraries loaded beside the module, the platform library among them).
// Links are followed. "" when it names none of them.
std::string ComponentFileRefusal(const std::string& path, const ComponentFiles& files);

}  // namespace dtm::frame
