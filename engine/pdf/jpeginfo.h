// SPDX-License-Identifier: Apache-2.0
// What a JPEG file's frame header says about the picture. Only the markers
// of the segments before the picture data are read; the picture is never
// decoded.
#pragma once

#include <optional>
#include <string_view>

namespace kordoc::sim {
class ReadableFile;
}

namespace kordoc::pdf {

struct JpegInfo {
    unsigned width = 0, height = 0;
    unsigned bits = 8;
    unsigned components = 3;
    bool adobe = false;  // an Adobe APP14 marker: four-component data is stored inverted
};

// Nothing when the bytes hold no readable frame header.
std::optional<JpegInfo> readJpegInfo(std::string_view bytes);
// The same from a file, reading its header segments only.
std::optional<JpegInfo> readJpegInfo(const sim::ReadableFile &file);

}  // namespace kordoc::pdf
