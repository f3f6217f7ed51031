#pragma once
// Small file operations on host paths (already mapped from the component's
// "\" form by app::File).
#include <cstdint>
#include <string>

#include "platform/win/PathWalk.h"

namespace platform::win {

// The files the DTM writes itself. Each passes the one guard of written files
// (OwnFileCheck and the rules of FileReplace: a regular file of one name,
// never one of the component's, no link or file another user planted).

// Appends `line` (UTF-8) as Windows-1252 bytes and CR LF, creating the file
// when missing: written files are ANSI text. A character without a code
// becomes "?"; an invalid UTF-8 byte is written as it is. False, with the
// reason in `why`, when the file may not or cannot be written.
bool AppendLine(const std::string& path, const std::string& line, std::string* why = nullptr);
// Creates or replaces the file with `text` (UTF-8) as Windows-1252 bytes, as
// AppendLine codes them; a reader sees the old file or the new one. False,
// with the reason in `why`, when the file may not or cannot be written.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* why = nullptr);
// Each name below is walked as the writes walk it (PathWalk.h: from a held
// folder's descriptor, links judged before they are followed).

// Size in bytes of a regular file, -1 when there is none.
int64_t FileLength(const std::string& path);
// Deletes a regular file or a symbolic link by its name (a link's target
// stays); False when there is none or it cannot be deleted.
bool DeleteFile(const std::string& path);
// True for an existing regular file.
bool FileExists(const std::string& path);
// The whole content of a regular file, opened once without blocking
// (OpenRegularFile: a FIFO or device, whatever its name comes to name
// meanwhile, is never opened for reading). False (and `bytes` empty) when
// there is none or it cannot be read, with the reason in `why` ("there is
// none", "it is no regular file", "it cannot be read: …"). With
// Links::Refuse no symbolic link leads to it.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string* why = nullptr,
                   Links links = Links::Follow);

}  // namespace platform::win
