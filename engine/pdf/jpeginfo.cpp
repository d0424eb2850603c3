// SPDX-License-Identifier: Apache-2.0
#include "jpeginfo.h"

#include "../sim/fileaccess.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kordoc::pdf {

namespace {

// Walks the segments from the start of image to the frame header, reading
// through `readAt(offset, length, out)`, which fails beyond the data.
template <class ReadAt>
std::optional<JpegInfo> parseJpeg(std::uint64_t size, ReadAt &&readAt)
{
    unsigned char b[8];
    auto adobeAt = [&](std::uint64_t offset) {
        unsigned char name[5];
        return readAt(offset, 5, name) && std::memcmp(name, "Adobe", 5) == 0;
    };
    if (size < 4 || !readAt(0, 2, b) || b[0] != 0xFF || b[1] != 0xD8)
        return std::nullopt;
    JpegInfo info;
    std::uint64_t p = 2;
    while (p + 4 <= size) {
        if (!readAt(p, 2, b) || b[0] != 0xFF)
            return std::nullopt;
        unsigned marker = b[1];
        if (marker == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        p += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;  // markers without a length
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt;  // image data before any frame header
        if (p + 2 > size || !readAt(p, 2, b))
            return std::nullopt;
        const std::uint64_t length = (std::uint64_t(b[0]) << 8) | b[1];
        if (length < 2 || p + length > size)
            return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (marker == 0xEE && length >= 7 && adobeAt(p + 2))
            info.adobe = true;
        if (frame) {
            if (length < 8 || !readAt(p + 2, 6, b))
                return std::nullopt;
            info.bits = b[0];
            info.height = (unsigned(b[1]) << 8) | b[2];
            info.width = (unsigned(b[3]) << 8) | b[4];
            info.components = b[5];
            if (info.width == 0 || info.height == 0 || info.bits == 0 ||
                (info.components != 1 && info.components != 3 && info.components != 4))
                return std::nullopt;
            // An Adobe marker may follow the frame header; look on for it.
            for (std::uint64_t q = p + length; q + 9 <= size && !info.adobe;) {
                if (!readAt(q, 4, b) || b[0] != 0xFF)
                    break;
                unsigned m = b[1];
                if (m == 0xDA || m == 0xD9)
                    break;
                std::uint64_t len = (std::uint64_t(b[2]) << 8) | b[3];
                if (len < 2)
                    break;
                if (m == 0xEE && len >= 7 && adobeAt(q + 4))
                    info.adobe = true;
                q += 2 + len;
            }
            return info;
        }
        p += length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<JpegInfo> readJpegInfo(std::string_view bytes)
{
    return parseJpeg(bytes.size(), [bytes](std::uint64_t offset, std::size_t length, unsigned char *out) {
        if (offset > bytes.size() || length > bytes.size() - offset)
            return false;
        std::memcpy(out, bytes.data() + offset, length);
        return true;
    });
}

// The file is read through a small window, so that a header of many short
// segments costs few reads, and the picture data after them none.
std::optional<JpegInfo> readJpegInfo(const sim::ReadableFile &file)
{
    constexpr std::size_t windowSize = 1 << 16;
    std::vector<char> window;
    std::uint64_t windowStart = 0;
    return parseJpeg(file.size(), [&](std::uint64_t offset, std::size_t length, unsigned char *out) {
        if (offset < windowStart || offset + length > windowStart + window.size()) {
            if (offset > file.size() || length > file.size() - offset)
                return false;
            window.resize(static_cast<std::size_t>(std::min<std::uint64_t>(windowSize, file.size() - offset)));
            windowStart = offset;
            if (window.size() < length || !file.readAt(offset, window.data(), window.size())) {
                window.clear();
                return false;
            }
        }
        std::memcpy(out, window.data() + (offset - windowStart), length);
        return true;
    });
}

}  // namespace kordoc::pdf
