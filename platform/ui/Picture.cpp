/*
 * Recognises a picture file by its first bytes and builds a Picture for it: a BMP whose
 * little-endian width and height fields are usable, or an ICO whose first directory entry gives
 * its sides. Anything else raises errBadPicture. Each Picture gets a fresh handle from the
 * Environment, and its pixel sizes are stored in HIMETRIC.
 */
#include "platform/ui/Picture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Environment.h"
#include "platform/win/Files.h"

namespace platform::ui {

namespace {

// The height field starts at offset 22 and is 4 bytes long, so 26 bytes cover it.
constexpr size_t kBmpHeaderBytes = 26;  // up to the height field
// The 6-byte directory header plus one 16-byte entry.
constexpr size_t kIcoHeaderBytes = 22;  // directory header and one entry

int32_t ReadLe32(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

// An icon entry holds each side in one byte, where 0 stands for 256.
int32_t IconSide(unsigned char byte) { return byte == 0 ? 256 : byte; }

P<Picture> NewPicture(std::string source, int32_t type, int32_t widthPx, int32_t heightPx) {
    auto picture = std::make_shared<Picture>();
    picture->Handle = Environment::Instance().AllocatePictureHandle();
    picture->Source = std::move(source);
    picture->Type = type;
    picture->Width = PixelsToHimetric(widthPx);
    picture->Height = PixelsToHimetric(heightPx);
    return picture;
}

}  // namespace

// 2540 HIMETRIC units per 96 pixels, so 96 px gives 2540 and 1 px about 26.46.
float PixelsToHimetric(int32_t pixels) { return static_cast<float>(pixels) * 2540.0f / 96.0f; }

P<Picture> Picture::Make(const std::string& key, int32_t widthPx, int32_t heightPx) {
    return NewPicture(key, kBitmap, widthPx, heightPx);
}

std::string Picture::DisplayName() const {
    const size_t slash = Source.find_last_of("/\\");
    return slash == std::string::npos ? Source : Source.substr(slash + 1);
}

P<Picture> LoadPicture(const std::string& hostPath) {
    std::string bytes;
    if (hostPath.empty() || !win::ReadFileBytes(hostPath, bytes))
        com::Raise(com::errFileNotFound, "File not found: " + hostPath);
    // A file shorter than 26 bytes keeps all its bytes and fails the size checks below.
    const std::vector<unsigned char> head(bytes.begin(), bytes.begin() + std::min(bytes.size(), kBmpHeaderBytes));
    if (head.size() >= kBmpHeaderBytes && head[0] == 'B' && head[1] == 'M') {
        const int32_t w = ReadLe32(head, 18), h = ReadLe32(head, 22);
        // A negative height marks top-down rows and is made positive; INT32_MIN is excluded
        // because it has no positive counterpart.
        if (w > 0 && h != 0 && h != INT32_MIN) return NewPicture(hostPath, Picture::kBitmap, w, h < 0 ? -h : h);
    }
    // An icon needs reserved word 0, type 1 and a nonzero image count.
    if (head.size() >= kIcoHeaderBytes && head[0] == 0 && head[1] == 0 && head[2] == 1 && head[3] == 0 &&
        (head[4] != 0 || head[5] != 0))
        return NewPicture(hostPath, Picture::kIcon, IconSide(head[6]), IconSide(head[7]));
    com::Raise(com::errBadPicture, "Invalid picture: " + hostPath);
}

}  // namespace platform::ui
