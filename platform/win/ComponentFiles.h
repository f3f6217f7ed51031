#pragma once
// The component's own files, which nothing the process writes replaces: those
// the DTM reads from its component folder, the component's module and what
// the process runs from beside the module, and what the loader would load
// from there; and the page script's copy of the component folder, which goes
// at the end of the run.
#include <optional>
#include <string>
#include <vector>

#include "platform/win/FileReplace.h"

namespace platform::win {

struct ComponentFiles {
    // Component folders whose XMLData and Resources the DTM reads ("" is none).
    std::vector<std::string> folders;
    // The component's module ("" for none).
    std::string moduleFile;
    // The page script's copy of the component folder, removed at the end of
    // the run ("" for none).
    std::string copyFolder;
    // The page script that is running, when it is read from a file.
    std::optional<FileIdentity> script;
};

// The one guard of every file the process writes, for the file named `path`
// (which the reasons name): asked by the write with the identity of the
// folder that is to hold the file, the file's name there and the identity of
// the file it replaces, it answers why the file is not written there: a
// folder that is, or lies below, the XMLData or Resources folder of one of
// the `folders` (the DTM's dictionary, information, pictures, settings and
// icons; a new file there too) or the copy folder; the running script, by any
// name; the module, by any name; a
// file the process runs from that lies beside the module (the frame's program
// and the libraries loaded beside the module, the platform library among
// them); beside the module, or in a folder below it where the loader looks
// first ("glibc-hwcaps", "tls", the platform's names, and the folders below
// them), a name of a library the process has loaded, or any name a library
// goes by ("lib", then ".so" in it), which a later run of the frame or of
// another program beside the module would load from there. "" when it may be
// written.
ReplaceCheck ComponentFileCheck(const std::string& path, const ComponentFiles& files);

// The component's files that the host keeps besides the present component
// folder's (the module it loaded, the folder a copy stands in for): what the
// DTM writes itself never replaces them. The copy folder is not one of them.
void KeepComponentFiles(const ComponentFiles& files);

// The guard of a file the DTM writes itself (its traces, its analysis
// report): ComponentFileCheck with the present component folder and the
// files kept by KeepComponentFiles.
ReplaceCheck OwnFileCheck(const std::string& path);

}  // namespace platform::win
