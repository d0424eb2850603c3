// SPDX-License-Identifier: Apache-2.0
#include "pdfwriter.h"

#include <algorithm>
#include <cstring>

namespace kordoc::pdf {

namespace {
// The disk is asked to start writing back every so many bytes.
constexpr std::uint64_t writebackStep = 8 << 20;
}  // namespace

// buf_ never grows past bufferSize: room and bytes flush before it would, so this reservation is
// its only allocation.
PdfWriter::PdfWriter(ByteSink &sink) : sink_(sink) { buf_.reserve(bufferSize); }

void PdfWriter::flush()
{
    if (!buf_.empty()) {
        sink_.write(buf_.data(), buf_.size());
        buf_.clear();
    }
}

char *PdfWriter::room(std::size_t n)
{
    // n must be at most bufferSize, or the buffer grows beyond it.
    if (buf_.size() + n > bufferSize)
        flush();
    const std::size_t at = buf_.size();
    buf_.resize(at + n);
    return buf_.data() + at;
}

std::uint64_t PdfWriter::encodedLength(std::string_view s)
{
    // One extra byte per line feed found with memchr: "a\nb" gives 4.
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
        bytes(std::string_view(p, static_cast<std::size_t>(stop - p)));
        if (!lf)
            break;
        // Each line feed goes out as CR LF, so the offset grows by 2.
        std::memcpy(room(2), "\r\n", 2);
        offset_ += 2;
        p = lf + 1;
    }
}

void PdfWriter::bytes(std::string_view s)
{
    // The offset counts the whole string at once; the loop then fills the buffer in pieces,
    // flushing each time it is full.
    offset_ += s.size();
    while (!s.empty()) {
        if (buf_.size() == bufferSize)
            flush();
        const std::size_t n = std::min(s.size(), bufferSize - buf_.size());
        buf_.append(s.data(), n);
        s.remove_prefix(n);
    }
}

void PdfWriter::takeOver(std::string &block)
{
    // Small blocks are copied: a piece handed over costs a write call.
    if (block.size() < bufferSize / 4) {
        bytes(block);
        block.clear();
        return;
    }
    // The buffer is flushed first so that the block lands after everything written before it;
    // bufferSize/4 is 64 KiB.
    flush();
    offset_ += block.size();
    sink_.write(block.data(), block.size());
    block.clear();
}

void FileSink::write(const char *data, std::size_t size)
{
    file_.write(data, size);
    written_ += size;
    // Writeback is requested for the range since the last request once that range reaches 8 MiB.
    if (written_ - flushedTo_ >= writebackStep) {
        file_.startWriteback(flushedTo_, written_ - flushedTo_);
        flushedTo_ = written_;
    }
}

}  // namespace kordoc::pdf
