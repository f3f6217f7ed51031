#pragma once
// The component's own files, which the frame never writes: those the DTM
// reads from its component folder, the component's module and what the
// process runs from beside the module; and the page script's copy of the
// component folder, which goes at the end of the run.
#include <optional>
#include <string>
#include <vector>

#include "platform/win/FileReplace.h"

namespace dtm::frame {

struct ComponentFiles {
    // Component folders whose XMLData and Resources the DTM reads ("" is none).
    std::vector<std::string> folders;
    // The component's module ("" for none).
    std::string moduleFile;
    // The page script's copy of the component folder, removed at the end of
    // the run ("" for none).
    std::string copyFolder;
    // The page script that is running, when it is read from a file.
    std::optional<platform::win::FileIdentity> script;
};

// The one guard of every file the frame writes, for the file the user named
// `path` (which the reasons name): asked by the write with the identity of
// the folder that is to hold the file and of the file it replaces, it answers
// why the frame does not write there: a folder that is, or lies below, the
// XMLData or Resources folder of one of the `folders` (the DTM's dictionary,
// information, pictures, settings and icons; a new file there too) or the
// copy folder; the running script, by any name; the module, by any name; a file the process runs from that
// lies beside the module (the frame's program and the libraries loaded beside
// the module, the platform library among them). "" when it may write.
platform::win::ReplaceCheck ComponentFileCheck(const std::string& path, const ComponentFiles& files);

}  // namespace dtm::frame
