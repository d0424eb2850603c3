// SPDX-License-Identifier: Apache-2.0
// The byte layer under the PDF file: text is written with each line feed
// stored as CR LF, byte blocks unchanged, and the running byte count gives
// every object's offset without asking the file.
#pragma once

#include "../sim/outputfile.h"
#include "format.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kordoc::pdf {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Throws EngineError on failure.
    virtual void write(const char *data, std::size_t size) = 0;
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
    // Writes a whole block of bytes made elsewhere as it is, without a
    // copy into the buffer; leaves it empty, its room kept for the next.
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

// The output file as the writer's sink: the write calls are made at once,
// on the thread that writes the objects in order, while production's helper
// thread goes on making the next ones. A thread of its own for the calls
// was tried: with two threads making objects, a third on two cores made
// them wait for each other more than it saved. Every 8 MiB the disk is
// asked to start writing back, so that making the file durable at the end
// waits for little.
class FileSink : public ByteSink {
public:
    explicit FileSink(sim::OutputFile &file) : file_(file) {}
    void write(const char *data, std::size_t size) override;

private:
    sim::OutputFile &file_;
    std::uint64_t written_ = 0, flushedTo_ = 0;
};

}  // namespace kordoc::pdf
