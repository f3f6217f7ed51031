/*
 * Turns UTF-8 text into Windows-1252 bytes and writes it through FileReplace's append or replace,
 * guarded by OwnFileCheck for the path, while length, existence, deletion and reading reach the
 * file by the PathWalk walk.
 */
#include "platform/win/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/com/TextCoding.h"
#include "platform/win/ComponentFiles.h"
#include "platform/win/FileReplace.h"

namespace platform::win {

bool AppendLine(const std::string& path, const std::string& line, std::string* why) {
    // CR LF is added after the coding, so the line ends the same whatever the text holds.
    return AppendFileContent(path, com::Cp1252FromUtf8(line) + "\r\n", why, OwnFileCheck(path));
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* why) {
    return ReplaceFileContent(path, com::Cp1252FromUtf8(text), why, OwnFileCheck(path));
}

int64_t FileLength(const std::string& path) {
    Destination at;
    // A missing file, a path that ends in a folder, or a FIFO, device or folder all give -1.
    return WalkToFile(path, at, nullptr) && at.exists && S_ISREG(at.file.st_mode) ? at.file.st_size : -1;
}

bool DeleteFile(const std::string& path) {
    Destination at;
    // FollowOnTheWay makes a final link the entry deleted, not its target.
    if (!WalkToFile(path, at, nullptr, Links::FollowOnTheWay) || !at.exists) return false;
    if (!S_ISREG(at.file.st_mode) && !S_ISLNK(at.file.st_mode)) return false;
    return ::unlinkat(at.folder.get(), at.name.c_str(), 0) == 0;
}

bool FileExists(const std::string& path) { return FileLength(path) >= 0; }

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string* why, Links links) {
    bytes.clear();
    const Descriptor file = OpenRegularFile(path, why, links);
    if (!file) return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Bytes read before a failure are dropped, so a caller never gets part of the file.
            bytes.clear();
            return Refused(why, std::string("it cannot be read: ") + std::strerror(errno));
        }
        if (n == 0) return true;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace platform::win
