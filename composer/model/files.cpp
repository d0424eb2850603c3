#include "model/files.h"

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

std::optional<QSize> jpegPixelSize(const QByteArray &name)
{
    if (!hasJpegExtension(name) || !isExistingFile(name))
        return std::nullopt;
    std::FILE *file = std::fopen(name.constData(), "rb");
    if (!file)
        return std::nullopt;
    int width = 0;
    int height = 0;
    const bool ok = readJpegHeader(file, width, height);
    std::fclose(file);
    if (!ok)
        return std::nullopt;
    return QSize(width, height);
}

}  // namespace composer
