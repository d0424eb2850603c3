// SPDX-License-Identifier: Apache-2.0
// Every file the engine writes, PDFs and sims alike, comes into being here.
// It is written as an unnamed file in the target's folder and gets its name
// only once it is complete, so a failed run, a killed process or a power cut
// leaves neither a partial file nor a temporary one behind. Only where the
// file system refuses unnamed files is a named temporary used instead. A
// name that is a symbolic link stands for the file the link names.
//
// Nothing process-wide is touched: the umask applies by itself, so other
// threads of a host may create files at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kordoc::sim {

// Told the path of a named temporary file once it exists, and nullptr once
// it is gone, so that a program can remove it when a signal stops it. Only
// called where unnamed files are refused.
using TemporaryWatch = void (*)(const char *path);

class OutputFile {
public:
    // Throws EngineError 2101 when the file cannot be created.
    explicit OutputFile(std::string path, TemporaryWatch watch = nullptr);
    ~OutputFile();  // an uncommitted file vanishes
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Throws EngineError 2102 (disk full, I/O error).
    void write(const char *data, std::size_t size);
    // Asks the disk to start writing those bytes back now, so that commit()
    // waits for less; a hint only.
    void startWriteback(std::uint64_t offset, std::uint64_t length);

    enum class Existing {
        Replace,  // a file of the name is replaced; the new one keeps its permission bits, and its owner and
                  // group where the process may set them
        Keep,     // a file of the name is never overwritten: error 2101
    };
    // Makes the data durable and gives the file its name. Throws EngineError
    // 2101 or 2102; the file is then gone.
    void commit(Existing existing);

    const std::string &path() const { return path_; }

private:
    void openNamedTemporary();
    void discard();
    [[noreturn]] void fail(int code, int error);

    std::string path_;
    std::string target_;     // path_, or the file its chain of symbolic links names
    std::string folder_;     // target_'s, with its trailing '/', or empty for the working folder
    std::string name_;       // the last component of target_
    std::string temporary_;  // a named temporary's path while one exists
    TemporaryWatch watch_;
    int fd_ = -1;
};

}  // namespace kordoc::sim
