// The byte layer under the PDF file: text is written with each line feed
// stored as CR LF, byte blocks unchanged, and the running byte count gives
// every object's offset without asking the file.
#pragma once

#include "../sim/outputfile.h"
#include "format.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kordoc::pdf {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Throws EngineError on failure.
    virtual void write(const char *data, std::size_t size) = 0;
    // Takes a full buffer and leaves an empty one (with room) in its place.
    // A sink that writes elsewhere meanwhile keeps the buffer and hands
    // back another.
    virtual void take(std::string &buffer)
    {
        write(buffer.data(), buffer.size());
        buffer.clear();
    }
    // Everything taken is written (or its failure thrown).
    virtual void finish() {}
};

class PdfWriter {
public:
    // The size of the pieces the sink is handed.
    static constexpr std::size_t bufferSize = 256 << 10;

    explicit PdfWriter(ByteSink &sink);
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    void text(std::string_view s);
    void bytes(std::string_view s);
    // Writes a whole block of bytes made elsewhere, taking it over without
    // a copy; leaves an empty buffer in its place.
    void takeOver(std::string &block);
    std::uint64_t offset() const { return offset_; }
    void flush();

    // The bytes text() stores for s: its length plus one per line feed.
    static std::uint64_t encodedLength(std::string_view s);

private:
    char *room(std::size_t n);  // at least n bytes (n <= bufferSize) at the end of the buffer

    ByteSink &sink_;
    std::string buf_;
    std::uint64_t offset_ = 0;
};

// Holds everything in memory: tests and fuzzing.
class MemorySink : public ByteSink {
public:
    void write(const char *data, std::size_t size) override { bytes.append(data, size); }
    std::string bytes;
};

// The output file as the writer's sink. With `background`, a thread of its
// own makes the write calls (and starts the disk's writeback early) while
// production goes on building the next pieces; without one, or where no
// thread can be started, they are made at once. The bytes are the same.
class FileSink : public ByteSink {
public:
    FileSink(sim::OutputFile &file, bool background);
    ~FileSink() override;
    void write(const char *data, std::size_t size) override;
    void take(std::string &buffer) override;
    void finish() override;

private:
    void writeNow(const char *data, std::size_t size);
    void run();
    void stop();

    sim::OutputFile &file_;
    std::uint64_t written_ = 0, flushedTo_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> full_;
    std::vector<std::string> spare_;
    std::exception_ptr failure_;
    bool ending_ = false;
};

}  // namespace kordoc::pdf
