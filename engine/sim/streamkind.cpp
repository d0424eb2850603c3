// SPDX-License-Identifier: Apache-2.0
#include "streamkind.h"

#include "fileaccess.h"

namespace kordoc::sim {

namespace {

bool lowerContains(std::string_view stream, std::string_view what)
{
    // Streams this long return false before any lowering; otherwise `what` must be given in lower
    // case to match.
    if (stream.size() >= maxFileNameLength)
        return false;
    return toLower(stream).find(what) != std::string::npos;
}

}  // namespace

bool namesjpeg(std::string_view stream)
{
    if (stream.size() >= maxFileNameLength)
        return false;
    std::string lower = toLower(stream);
    return lower.find(".jpg") != std::string::npos || lower.find(".jif") != std::string::npos ||
           lower.find(".jpeg") != std::string::npos;
}

// The name is tested first, so the file system is asked only about picture names.
bool isjpegstream(std::string_view stream) { return namesjpeg(stream) && fileExists(stream); }

bool ispassedthrough(std::string_view stream)
{
    // The JPEG test comes before existence, so an existing "a.z.jpg" counts as a picture and is
    // not passed through.
    return lowerContains(stream, ".z") && !isjpegstream(stream) && fileExists(stream);
}

}  // namespace kordoc::sim
