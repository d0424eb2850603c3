#include "model/files.h"

#include <QHash>
#include <QMutex>

#include <csetjmp>
#include <cstdio>
#include <sys/stat.h>

#include <jpeglib.h>

namespace composer {

namespace {

bool endsWithNoCase(const QByteArray &name, const char *suffix)
{
    return name.toLower().endsWith(suffix);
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

// Kept free of C++ objects with destructors: the decoder leaves by longjmp.
bool readJpegHeader(std::FILE *file, int &width, int &height)
{
    jpeg_decompress_struct info;
    JpegErrorExit error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFailed;
    error.manager.emit_message = jpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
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
