// SPDX-License-Identifier: Apache-2.0
// Helpers shared by the engine tests: temporary folders, files, and the
// real PDF readers every produced file is checked with.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kordoc::test {

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// Changes the working folder for the object's lifetime.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string &path);
    ~WorkingFolder();

private:
    std::string previous_;
};

std::string readFile(const std::string &path);
void writeFile(const std::string &path, std::string_view bytes);
bool exists(const std::string &path);

struct CommandResult {
    int status = -1;
    std::string output;  // standard output and standard error
};
CommandResult runCommand(const std::string &command);
// The text as one word for the shell, whatever it holds.
std::string shellQuoted(std::string_view text);

// What the PDF readers people use say of a file, each error or warning a
// complaint: qpdf, poppler (pdfinfo and pdftotext), MuPDF (mutool info and
// draw), Ghostscript and pdf.js, run by support/pdfreaders.mjs. One checker
// serves all the calls of a test program.
struct ReaderComplaint {
    std::string reader;  // "qpdf", "poppler", "mupdf", "gs", "pdf.js", or "checker" when none could run
    std::string text;
    bool operator==(const ReaderComplaint &) const = default;
};
std::vector<ReaderComplaint> readerComplaints(const std::string &path);
// The same as text, a "reader: complaint" line each; empty when no reader
// complains.
std::string pdfReadersComplaint(const std::string &path);

// A complaint a file broken on purpose gives: the reader's, holding `text`.
struct ExpectedComplaint {
    std::string_view reader, text;
};
// For a file broken on purpose: every complaint is one of the expected,
// and each expected one is made. Empty when so; otherwise what differs.
std::string unexpectedComplaints(const std::string &path, const std::vector<ExpectedComplaint> &expected);
// What the readers that refuse a PDF without pages say (qpdf and pdf.js
// take it): the PDF of a sim without apage lines.
extern const std::vector<ExpectedComplaint> noPagesComplaints;
// The text pdftotext finds (layout kept off).
std::string pdfText(const std::string &path);

// A small source-tree file (fixtures).
std::string sourcePath(std::string_view relative);

// Text with every LF stored as CR LF, as the engine writes files.
std::string crlf(std::string_view text);

// `part` `times` times, with `separator` between: "1,1,1" for a page list,
// "p\\n<page>\\np" for a sim string of a text that flows over pages.
std::string repeated(std::string_view part, std::size_t times, std::string_view separator);

// AddressSanitizer reserves far more address space than any memory limit
// (ulimit -v) allows, so tests that limit memory cannot run under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSanitizer = true;
#else
inline constexpr bool addressSanitizer = false;
#endif
#else
inline constexpr bool addressSanitizer = false;
#endif

}  // namespace kordoc::test
