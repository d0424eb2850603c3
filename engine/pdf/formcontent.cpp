#include "formcontent.h"

#include "../sim/fileaccess.h"
#include "../sim/reader.h"
#include "../sim/scan.h"
#include "format.h"
#include "pdfwriter.h"
#include "textconvert.h"

#include <algorithm>
#include <cstring>

namespace kordoc::pdf {

void FormContent::open(const std::vector<double> &rect)
{
    std::string text = "BT\r\n12 TL\r\n /F9 10 Tf\r\n1 0 0 1 ";
    appendFixed2(text, rect[0] * 72);
    text += ' ';
    appendFixed2(text, rect[3] * 72 - 12);
    text += " Tm\r\n";
    body.append(text);
}

void FormContent::line(std::string_view text)
{
    std::string converted = "(";
    if (smoothenstring(converted, text)) {  // a passage without its end adds nothing
        converted += ")Tj T*\r\n";
        body.append(converted);
    }
}

void FormContent::statement(sim::Statement &&st)
{
    if (auto *u = std::get_if<sim::UseFontStmt>(&st)) {
        fill(fonts, "/F% % Tf\r\n", {u->font, u->size});
    } else if (auto *p = std::get_if<sim::PdfStmt>(&st)) {
        // A pdf text naming a readable file gives the file's text.
        std::string file;
        if (p->text.size() < sim::maxFileNameLength)
            if (auto found = sim::findFile(p->text);
                found && sim::readWholeFile(*found, file) == sim::ReadStatus::Ok) {
                sim::dropCarriageReturns(file);
                appendEncodedText(file);
                return;
            }
        // A CR written into the statement's string (\r) goes like every
        // other CR of stream text: the content is text read back without
        // them.
        std::string text = std::move(p->text);
        sim::dropCarriageReturns(text);
        appendEncodedText(text);
    }
}

void FormContent::appendEncodedText(std::string_view text)
{
    std::string encoded;
    appendEncoded(encoded, text);
    body.append(encoded);
}

void FormContent::close() { body.append("ET\r\n"); }

namespace {
// A long line is copied a piece at a time, so that the room made ahead for
// it stays small.
constexpr std::ptrdiff_t pieceSize = 4096;
}  // namespace

// One scan finds the line's end, the characters to escape and its inline
// passages, and copies the text between them as it goes.
const char *FormContent::textLine(const char *p, const char *end)
{
    static constexpr std::string_view marker = "pdf(";  // and the quote that follows it
    const std::size_t mark = body.size();
    body.push('(');
    const char *segment = p;  // where the text after the last passage starts
    for (;;) {
        const char *stop = end - p > pieceSize ? p + pieceSize : end;
        char *out = body.room(static_cast<std::size_t>(stop - p) + 16);
        const char *q = sim::copyUntilFirstOf(p, stop, out, '\n', '\\', '(', ')', '"');
        body.setEnd(out);
        if (q == stop && stop != end) {
            p = q;  // the line goes on in the next piece
            continue;
        }
        if (q == end || *q == '\n') {
            body.append(")Tj T*\r\n");
            return q == end ? end : q + 1;
        }
        switch (*q) {
        case '\\': body.append("\\\\"); break;
        case '(': body.append("\\("); break;
        case ')': body.append("\\)"); break;
        default:
            if (q - segment >= 4 && std::string_view(q - 4, 4) == marker) {
                // An inline passage: its operators go into the content
                // between two strings. The marker's "pdf(" went out as
                // "pdf\(" and is taken back.
                body.truncate(body.size() - 5);
                const char *lineEnd = static_cast<const char *>(std::memchr(q, '\n', static_cast<std::size_t>(end - q)));
                if (!lineEnd)
                    lineEnd = end;
                const std::string_view rest(q + 1, static_cast<std::size_t>(lineEnd - q - 1));
                const std::size_t close = rest.find("\")");
                if (close == std::string_view::npos) {
                    body.truncate(mark);  // a passage without its end: the line adds nothing
                    return lineEnd == end ? end : lineEnd + 1;
                }
                body.append(")Tj ");
                body.append(rest.substr(0, close));
                body.append(" (");
                p = segment = rest.data() + close + 2;
                continue;
            }
            // An octal escape takes up to three digits: before a digit
            // 0 to 7 the short form would swallow it.
            body.append(q + 1 < end && q[1] >= '0' && q[1] <= '7' ? "\\042" : "\\42");
            break;
        }
        p = q + 1;
    }
}

// The whole stream; false when a line comes and the box does not hold
// four numbers (then nothing is kept).
bool FormContent::walk(std::string_view text, const std::vector<double> &rect)
{
    std::string cleaned;
    if (std::memchr(text.data(), '\r', text.size())) {
        cleaned.assign(text);
        std::erase(cleaned, '\r');
        text = cleaned;
    }
    // Only a line whose name is a statement's can be one; the test looks no
    // further than the name and the character after it.
    return walkLines(text, rect, [](const char *p, const char *end) {
        return sim::maybeStatement(std::string_view(p, static_cast<std::size_t>(end - p)));
    });
}

bool FormContent::walk(std::string_view text, const std::vector<double> &rect,
                       std::span<const std::uint32_t> statementLines)
{
    const char *const begin = text.data();
    const std::uint32_t *next = statementLines.data();
    const std::uint32_t *const last = next + statementLines.size();
    return walkLines(text, rect, [&](const char *p, const char *) {
        const auto at = static_cast<std::size_t>(p - begin);
        while (next != last && *next < at)
            ++next;
        return next != last && *next == at;
    });
}

template <class IsStatement>
bool FormContent::walkLines(std::string_view text, const std::vector<double> &rect, IsStatement isStatement)
{
    const char *p = text.data();
    const char *end = p + text.size();
    if (p == end)
        return true;
    if (rect.size() != 4)
        return false;
    open(rect);
    while (p < end) {
        if (!isStatement(p, end)) {
            p = textLine(p, end);
            continue;
        }
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char *stop = lf ? lf : end;
        const std::string_view line(p, static_cast<std::size_t>(stop - p));
        sim::Statement st;
        if (sim::TermReader(line).readStatement(st))
            statement(std::move(st));
        else
            this->line(line);
        p = lf ? lf + 1 : end;
    }
    close();
    return true;
}

}  // namespace kordoc::pdf
