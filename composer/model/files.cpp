// SPDX-License-Identifier: Apache-2.0
#include "model/files.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

namespace composer {

namespace {

// Only the end is looked at: a stream of megabytes of text is asked this
// at every change of its snippet.
bool endsWithNoCase(const QByteArray &name, const char *suffix)
{
    const qsizetype length = qsizetype(std::strlen(suffix));
    return name.size() >= length && name.right(length).toLower() == suffix;
}

struct JpegErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorExit *>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}

// A JPEG's frame header comes within its first segments; a file that has
// not shown one after this many bytes is not taken for a picture. Without
// the bound the decoder reads a file of gigabytes that only starts like a
// JPEG to its end, looking for a marker.
constexpr std::size_t headerSearchLimit = 64u << 20;

struct BoundedSource {
    jpeg_source_mgr manager;
    std::FILE *file;
    std::size_t read;
    JOCTET buffer[1 << 16];
};

void sourceStart(j_decompress_ptr) {}

boolean sourceFill(j_decompress_ptr info)
{
    auto *source = reinterpret_cast<BoundedSource *>(info->src);
    std::size_t got = 0;
    if (source->read < headerSearchLimit)
        got = std::fread(source->buffer, 1, sizeof source->buffer, source->file);
    source->read += got;
    if (got == 0) {
        // The decoder then stops: an end marker where data should be.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
        source->read = headerSearchLimit;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = got;
    return TRUE;
}

void sourceSkip(j_decompress_ptr info, long count)
{
    auto *source = reinterpret_cast<BoundedSource *>(info->src);
    while (count > 0) {
        if (source->manager.bytes_in_buffer == 0)
            sourceFill(info);
        const auto step = std::min(static_cast<std::size_t>(count), source->manager.bytes_in_buffer);
        source->manager.next_input_byte += step;
        source->manager.bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

void sourceTerminate(j_decompress_ptr) {}

// Kept free of C++ objects with destructors: the decoder leaves by longjmp.
bool readJpegHeader(std::FILE *file, int &width, int &height)
{
    jpeg_decompress_struct info;
    JpegErrorExit error;
    BoundedSource source;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFailed;
    error.manager.emit_message = jpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    source.file = file;
    source.read = 0;
    source.manager.init_source = sourceStart;
    source.manager.fill_input_buffer = sourceFill;
    source.manager.skip_input_data = sourceSkip;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = sourceTerminate;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    info.src = &source.manager;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    width = static_cast<int>(info.image_width);
    height = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    return width > 0 && height > 0;
}

}  // namespace

bool isExistingFile(const QByteArray &name)
{
    if (name.isEmpty() || name.contains('\0') || name.size() >= 4096)
        return false;
    struct stat st;
    return ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QByteArray keptFileName(const QByteArray &fileName)
{
    if (!fileName.startsWith('/'))
        return fileName;
    char *here = ::getcwd(nullptr, 0);
    if (!here)
        return fileName;
    QByteArray folder(here);
    std::free(here);
    if (!folder.endsWith('/'))
        folder += '/';
    // Only a name below the folder as written: a name through a link or
    // with dot-dot steps keeps its full form rather than guess.
    if (!fileName.startsWith(folder) || fileName.size() == folder.size() || fileName.contains("/../") ||
        fileName.contains("/./"))
        return fileName;
    return fileName.mid(folder.size());
}

bool hasJpegExtension(const QByteArray &name)
{
    return endsWithNoCase(name, ".jpg") || endsWithNoCase(name, ".jpeg");
}

bool hasPictureExtension(const QByteArray &name)
{
    return hasJpegExtension(name) || endsWithNoCase(name, ".jif");
}

namespace {

// What a picture's size was read from: the same file, unchanged.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
    bool operator==(const FileIdentity &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct KnownSize {
    FileIdentity file;
    std::optional<QSize> pixels;
};

// The decoder may have to search a large file for its frame header (a file
// of gigabytes that only starts like a JPEG takes seconds), and every
// window update asks again: each file is read once until it changes.
class PictureSizes {
public:
    std::optional<QSize> sizeOf(const QByteArray &name)
    {
        struct stat st;
        if (name.isEmpty() || name.contains('\0') || name.size() >= 4096 || ::stat(name.constData(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            return std::nullopt;
        const FileIdentity identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
        {
            QMutexLocker lock(&mutex_);
            const auto it = known_.constFind(name);
            if (it != known_.cend() && it->file == identity)
                return it->pixels;
        }
        std::optional<QSize> pixels;
        if (std::FILE *file = std::fopen(name.constData(), "rb")) {
            int width = 0;
            int height = 0;
            if (readJpegHeader(file, width, height))
                pixels = QSize(width, height);
            std::fclose(file);
        }
        QMutexLocker lock(&mutex_);
        if (known_.size() >= limit)
            known_.clear();
        known_.insert(name, KnownSize{identity, pixels});
        return pixels;
    }

private:
    static constexpr qsizetype limit = 4096;
    QMutex mutex_;
    QHash<QByteArray, KnownSize> known_;
};

PictureSizes &pictureSizes()
{
    static PictureSizes sizes;
    return sizes;
}

}  // namespace

std::optional<QSize> jpegPixelSize(const QByteArray &name)
{
    if (!hasJpegExtension(name))
        return std::nullopt;
    return pictureSizes().sizeOf(name);
}

}  // namespace composer
