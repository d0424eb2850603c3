// SPDX-License-Identifier: Apache-2.0
// A text stream: walked line by line with a four-number box, every line
// also read as one statement, converted with smoothenstring and escaped.
// The form content built in one scan must equal the one built line by line
// from the walk, and the statements found alone, or at the lines the
// automatic-page scan finds, must be the walk's; read as a stream's escaped
// text, the content built from it must be the one its text gives. Set in
// a box, and flowing over pages, it must not fail.
#include "pdf/format.h"
#include "pdf/formcontent.h"
#include "pdf/pdfwriter.h"
#include "pdf/textconvert.h"
#include "pdf/textstream.h"
#include "sim/streamlook.h"
#include "sim/fileaccess.h"
#include "sim/reader.h"
#include "text/flow.h"
#include "text/streamlayout.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The content as the walk gives it, line by line: pdf statements (whose
// texts name no file here) and text lines as smoothenstring converts them,
// a line end wherever a statement's operators would run into what follows.
struct Collect {
    std::size_t opened = 0, closed = 0, lines = 0, statements = 0;
    bool namedFile = false;
    std::string fonts, out;
    kordoc::pdf::OperatorJoints joints;
    void open(std::span<const double> rect)
    {
        ++opened;
        out += kordoc::pdf::textObjectOpen;
        kordoc::pdf::appendTextMatrix(out, rect);
    }
    void line(std::string_view text)
    {
        ++lines;
        const std::size_t mark = out.size();
        out += '(';
        if (kordoc::pdf::smoothenstring(out, text))
            out += ")Tj T*\n";
        else
            out.resize(mark);
    }
    void statement(kordoc::sim::Statement &&st)
    {
        ++statements;
        if (auto *u = std::get_if<kordoc::sim::UseFontStmt>(&st)) {
            kordoc::pdf::fill(fonts, "/F% % Tf\n", {u->font, u->size});
        } else if (auto *p = std::get_if<kordoc::sim::PdfStmt>(&st)) {
            // A text that names a file gives that file's content instead.
            namedFile = namedFile || kordoc::sim::fileExists(p->text);
            std::string operators;
            for (char c : p->text)
                if (c != '\r')
                    operators += c;
            if (operators.empty())
                return;
            if (joints.before(out.size(), operators))
                out += '\n';
            out += operators;
            if (joints.after(out.size(), operators))
                out += '\n';
        }
    }
    void close()
    {
        ++closed;
        if (joints.beforeEnd(out.size()))
            out += '\n';
        out += kordoc::pdf::textObjectClose;
    }
};

struct CountStatements {
    std::size_t statements = 0;
    std::vector<std::size_t> lines;
    void statement(kordoc::sim::Statement &&, std::size_t line)
    {
        ++statements;
        lines.push_back(line);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);

    Collect c;
    const std::vector<double> rect{0.5, 1, 4.25, 9.75};
    kordoc::pdf::walkstream(text, rect, c);
    if (c.opened != c.closed || c.opened > 1)
        __builtin_trap();

    CountStatements alone;
    if (!kordoc::pdf::walkstatements(text, rect, alone) || alone.statements != c.statements)
        __builtin_trap();

    // The lines the automatic-page scan finds give the same statements.
    kordoc::sim::TextLook look;
    kordoc::sim::lookAtText(text, look);
    if (look.carriageReturns != (text.find('\r') != std::string_view::npos))
        __builtin_trap();
    if (!look.carriageReturns) {
        CountStatements atLines;
        kordoc::pdf::statementsAtLines(text, rect, look.statementLines, atLines);
        if (atLines.lines != alone.lines)
            __builtin_trap();
    }

    kordoc::pdf::FormContent content;
    const bool walked = content.walk(text, rect);
    std::string encodedFonts, encodedOut;
    kordoc::pdf::appendEncoded(encodedFonts, c.fonts);
    kordoc::pdf::appendEncoded(encodedOut, c.out);
    if (content.fonts != encodedFonts || (!c.namedFile && content.body.view() != encodedOut))
        __builtin_trap();
    // Built from the known statement lines, the same content.
    if (!look.carriageReturns) {
        kordoc::pdf::FormContent known;
        if (known.walk(text, rect, look.statementLines) != walked || known.fonts != content.fonts ||
            known.body.view() != content.body.view())
            __builtin_trap();
    }

    // The bytes as the escaped text of a stream left in its sim file (no
    // raw quote, line end or NUL, and no carriage return once unescaped):
    // converted from them, the content its text gives.
    if (text.find_first_of(std::string_view("\"\n\r\0", 4)) == std::string_view::npos) {
        kordoc::sim::Fact fact;
        if (kordoc::sim::TermReader("catalog(\"" + std::string(text) + "\")").readFact(fact)) {
            const std::string &unescaped = std::get<kordoc::sim::CatalogFact>(fact).text;
            if (unescaped.find('\r') == std::string::npos) {
                // Its statement lines given the verdicts the annotation
                // pass gives, or read again: the same content either way.
                kordoc::sim::TextLook lines;
                kordoc::sim::lookAtText(unescaped, lines);
                std::vector<kordoc::pdf::LineVerdict> verdicts;
                for (std::uint32_t start : lines.statementLines) {
                    kordoc::sim::Statement st;
                    const std::string_view line =
                        std::string_view(unescaped).substr(start, unescaped.find('\n', start) - start);
                    verdicts.push_back(kordoc::sim::TermReader(line).readStatement(st) ? kordoc::pdf::verdictOf(st)
                                                                                        : kordoc::pdf::LineVerdict::Text);
                }
                kordoc::pdf::FormContent fromText, fromEscaped, withVerdicts;
                const bool made = fromText.walk(unescaped, rect);
                if (fromEscaped.walkEscaped(text, rect) != made || fromEscaped.fonts != fromText.fonts ||
                    fromEscaped.body.view() != fromText.body.view() ||
                    withVerdicts.walkEscaped(text, rect, verdicts) != made || withVerdicts.fonts != fromText.fonts ||
                    withVerdicts.body.view() != fromText.body.view())
                    __builtin_trap();
            }
        }
    }

    // Set in a box: the content, and the pieces a flowing text falls into
    // in a small one.
    {
        std::string clean(text);
        std::erase(clean, '\r');
        std::string fonts, body;
        kordoc::text::LayoutOptions options;
        options.fonts = &fonts;
        options.body = &body;
        kordoc::text::layoutStream(clean, rect, options);
        const std::vector<double> small{0, 0, 1.5, 0.6};
        if (kordoc::text::flowText(clean, small).empty())
            __builtin_trap();
    }

    kordoc::sim::TermReader reader(text);
    kordoc::sim::Statement st;
    reader.readStatement(st);

    std::string smooth;
    if (!kordoc::pdf::smoothenstring(smooth, text) && !smooth.empty())
        __builtin_trap();  // a failure appends nothing

    std::string escaped = kordoc::pdf::escapetext(text);
    if (escaped.size() < text.size())
        __builtin_trap();
    return 0;
}
