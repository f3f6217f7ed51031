#pragma once
// Small file operations on host paths (already mapped from the component's
// "\" form by app::File).
#include <cstdint>
#include <string>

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
// Size in bytes of a regular file, -1 when there is none.
int64_t FileLength(const std::string& path);
// Deletes a regular file; False when there is none or it cannot be deleted.
bool DeleteFile(const std::string& path);
// True for an existing regular file.
bool FileExists(const std::string& path);
// The whole content of a regular file; False (and `bytes` empty) when there is
// none or it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);

}  // namespace platform::win
