// The byte layer under the PDF file: text is written with each line feed
// stored as CR LF, byte blocks unchanged, and the running byte count gives
// every object's offset without asking the file.
#pragma once

#include "../sim/outputfile.h"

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
    explicit PdfWriter(ByteSink &sink);
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    void text(std::string_view s);
    void bytes(std::string_view s);
    std::uint64_t offset() const { return offset_; }
    void flush();

    // The bytes text() stores for s: its length plus one per line feed.
    static std::uint64_t encodedLength(std::string_view s);

private:
    void reserve(std::size_t n);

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

// The output file as the writer's sink.
class FileSink : public ByteSink {
public:
    explicit FileSink(sim::OutputFile &file) : file_(file) {}
    void write(const char *data, std::size_t size) override { file_.write(data, size); }

private:
    sim::OutputFile &file_;
};

}  // namespace kordoc::pdf
