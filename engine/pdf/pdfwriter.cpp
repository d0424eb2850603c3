#include "pdfwriter.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace kordoc::pdf {

namespace {
// Buffers waiting for the writing thread: enough to keep it busy, few
// enough that memory stays a few megabytes.
constexpr std::size_t queued = 2;
// The disk is asked to start writing back every so many bytes, so that
// making the file durable at the end waits for little.
constexpr std::uint64_t writebackStep = 8 << 20;
}  // namespace

PdfWriter::PdfWriter(ByteSink &sink) : sink_(sink) { buf_.reserve(bufferSize); }

void PdfWriter::flush()
{
    if (!buf_.empty()) {
        sink_.take(buf_);
        if (buf_.capacity() < bufferSize)
            buf_.reserve(bufferSize);
    }
}

char *PdfWriter::room(std::size_t n)
{
    if (buf_.size() + n > bufferSize)
        flush();
    const std::size_t at = buf_.size();
    buf_.resize(at + n);
    return buf_.data() + at;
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
        bytes(std::string_view(p, static_cast<std::size_t>(stop - p)));
        if (!lf)
            break;
        std::memcpy(room(2), "\r\n", 2);
        offset_ += 2;
        p = lf + 1;
    }
}

void PdfWriter::bytes(std::string_view s)
{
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
    flush();
    offset_ += block.size();
    sink_.take(block);
}

FileSink::FileSink(sim::OutputFile &file, bool background) : file_(file)
{
    if (!background)
        return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // No thread to be had: the calls are made at once.
    }
}

// A run that failed drops what is still queued: the file is discarded.
FileSink::~FileSink()
{
    {
        std::lock_guard lock(mutex_);
        full_.clear();
    }
    stop();
}

void FileSink::writeNow(const char *data, std::size_t size)
{
    file_.write(data, size);
    written_ += size;
    if (written_ - flushedTo_ >= writebackStep) {
        file_.startWriteback(flushedTo_, written_ - flushedTo_);
        flushedTo_ = written_;
    }
}

void FileSink::write(const char *data, std::size_t size)
{
    if (!thread_.joinable())
        return writeNow(data, size);
    std::string copy(data, size);
    take(copy);
}

void FileSink::take(std::string &buffer)
{
    if (!thread_.joinable()) {
        writeNow(buffer.data(), buffer.size());
        buffer.clear();
        return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return full_.size() < queued || failure_; });
    if (failure_)
        std::rethrow_exception(failure_);
    full_.push_back(std::move(buffer));
    if (spare_.empty()) {
        buffer = std::string();
    } else {
        buffer = std::move(spare_.back());
        spare_.pop_back();
    }
    buffer.clear();
    changed_.notify_all();
}

void FileSink::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !full_.empty() || ending_; });
        if (full_.empty())
            return;
        std::string piece = std::move(full_.front());
        full_.pop_front();
        lock.unlock();
        std::exception_ptr failed;
        try {
            writeNow(piece.data(), piece.size());
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        if (failed) {
            failure_ = failed;
            full_.clear();
            changed_.notify_all();
            return;
        }
        piece.clear();
        spare_.push_back(std::move(piece));
        changed_.notify_all();
    }
}

void FileSink::stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void FileSink::finish()
{
    stop();
    if (failure_)
        std::rethrow_exception(failure_);
}

}  // namespace kordoc::pdf
