#include "pdfwriter.h"

#include <algorithm>
#include <cstring>

namespace kordoc::pdf {

namespace {
constexpr std::size_t bufferSize = 1 << 20;
}

PdfWriter::PdfWriter(ByteSink &sink) : sink_(sink) { buf_.reserve(bufferSize + 4096); }

void PdfWriter::flush()
{
    if (!buf_.empty())
        sink_.write(buf_.data(), buf_.size());
    buf_.clear();
}

void PdfWriter::reserve(std::size_t n)
{
    if (buf_.size() + n > bufferSize)
        flush();
}

std::uint64_t PdfWriter::encodedLength(std::string_view s)
{
    std::uint64_t n = s.size();
    for (const char *p = s.data(), *end = p + s.size();
         (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))); ++p)
        ++n;
    return n;
}

void PdfWriter::text(std::string_view s)
{
    const char *p = s.data();
    const char *end = p + s.size();
    while (p < end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char *stop = lf ? lf : end;
        std::size_t run = static_cast<std::size_t>(stop - p);
        if (run > bufferSize) {
            flush();
            sink_.write(p, run);
        } else {
            reserve(run + 2);
            buf_.append(p, run);
        }
        offset_ += run;
        if (lf) {
            buf_ += "\r\n";
            offset_ += 2;
            p = lf + 1;
        } else {
            p = end;
        }
    }
}

void PdfWriter::bytes(std::string_view s)
{
    if (s.size() > bufferSize) {
        flush();
        sink_.write(s.data(), s.size());
    } else {
        reserve(s.size());
        buf_.append(s);
    }
    offset_ += s.size();
}

}  // namespace kordoc::pdf
