// SPDX-License-Identifier: Apache-2.0
#include "session.h"

#include "autopages.h"
#include "errorfile.h"
#include "errors.h"
#include "linereader.h"
#include "outputfile.h"
#include "writer.h"

namespace kordoc::sim {

Session::Session(DataFiles files) : files_(std::move(files)) {}

// Empties the document and resets the error count; the reporter and the last error and line stay
// as they were.
void Session::clear()
{
    doc_.clear();
    errors_ = 0;
}

void Session::report(const std::string &message)
{
    // With no reporter set, the failure is neither passed on nor counted, so errorCount stays
    // unchanged.
    if (!reporter_)
        return;
    reporter_(message);
    ++errors_;
}

void Session::reportAlways(const std::string &message)
{
    if (reporter_)
        reporter_(message);
    // Counted whether or not a reporter listens; push uses this so that its failures always show
    // in errorCount.
    ++errors_;
}

void Session::load(const std::string &fileName)
{
    // The document is cleared first: a file that cannot be opened leaves it empty, and a line that
    // fails to parse keeps only the facts read before it.
    doc_.clear();
    LineReader in;
    bool ok = in.open(fileName);
    std::string_view line;
    while (ok && in.next(line)) {
        TermReader reader(line);
        Fact fact;
        if (!reader.readFact(fact)) {
            lastError_ = reader.error();
            lastLine_ = std::string(line);
            ok = false;
            break;
        }
        doc_.append(std::move(fact));
    }
    // A read failure after the last good line is reported like a parse failure.
    if (ok && in.failed())
        ok = false;
    if (!ok)
        report(fileName + "\nwas NOT loaded!");
}

void Session::push(std::string_view text)
{
    TermReader reader(text);
    Fact fact;
    // Exactly one fact, with only whitespace after it; "a(1) b(2)" fails here.
    if (!reader.readFact(fact) || !reader.expectOnlyWhitespace()) {
        lastError_ = reader.error();
        lastLine_ = std::string(text);
        // The message joins the text the error-message file gives for the code, the whole line and
        // the position the reader stopped at.
        std::string message = errorText(files_, lastError_.code);
        message += "\nLine:";
        message += text;
        message += "\nPosition: ";
        message += std::to_string(lastError_.position);
        reportAlways(message);
        return;
    }
    // A repeated snippet number is dropped silently and is not counted as an error; facts of other
    // kinds are appended even when they repeat.
    if (auto *s = std::get_if<SnippetFact>(&fact); s && doc_.findSnippet(s->id))
        return;
    doc_.append(std::move(fact));
}

void Session::save(const std::string &fileName)
{
    // The document is renumbered even if the write then fails.
    renumber(doc_);
    if (!writeTextFile(fileName, documentText(doc_)))
        report(fileName + "\nwas NOT saved!");
}

bool writeTextFile(const std::string &fileName, std::string_view text)
{
    try {
        OutputFile file(fileName);
        // Encoded a piece at a time, so the text is not held twice.
        constexpr std::size_t piece = 1 << 16;
        std::string encoded;
        encoded.reserve(2 * piece);
        // Each piece holds at most 65536 characters and encodes to at most twice that, so the
        // reserved buffer is never reallocated.
        for (std::size_t from = 0; from < text.size(); from += piece) {
            encoded.clear();
            for (char c : text.substr(from, piece)) {
                // An existing "\r\n" becomes "\r\r\n": only line feeds are looked at.
                if (c == '\n')
                    encoded += '\r';
                encoded += c;
            }
            file.write(encoded.data(), encoded.size());
        }
        // Nothing replaces an existing file before this commit; an EngineError from opening,
        // writing or committing makes the result false.
        file.commit(OutputFile::Existing::Replace);
        return true;
    } catch (const EngineError &) {
        return false;
    }
}

}  // namespace kordoc::sim
