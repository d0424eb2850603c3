// SPDX-License-Identifier: Apache-2.0
// The annotation pass: every statement of a placed snippet that makes a
// note, a movie or a link becomes an annotation object of the page, again
// for every placement.
#include "../sim/console.h"
#include "../sim/fileaccess.h"
#include "../sim/pipeline.h"
#include "../text/streamlayout.h"
#include "format.h"
#include "namedfiles.h"
#include "production.h"
#include "textconvert.h"
#include "textstream.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace kordoc::pdf {

namespace {

struct Token {
    enum Kind { None, Integer, Real, Name, Char } kind = None;
    long long value = 0;
    std::string_view text;
};

bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A token: after white space, the longest number (an integer, or a real
// when a point or an exponent follows), a name, or else one character.
Token nextToken(std::string_view &s)
{
    std::size_t p = 0;
    while (p < s.size() && isSpace(s[p]))
        ++p;
    Token t;
    if (p >= s.size()) {
        s = s.substr(p);
        return t;
    }
    const std::size_t start = p;
    bool digitStart = std::isdigit(static_cast<unsigned char>(s[p])) ||
                      (s[p] == '-' && p + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[p + 1])));
    if (digitStart) {
        std::size_t q = p + (s[p] == '-');
        int base = 10;
        if (q + 1 < s.size() && s[q] == '0' && (s[q + 1] == 'x' || s[q + 1] == 'X') &&
            std::isxdigit(static_cast<unsigned char>(q + 2 < s.size() ? s[q + 2] : 'g')))
            base = 16, q += 2;
        else if (q + 1 < s.size() && s[q] == '0' && (s[q + 1] == 'o' || s[q + 1] == 'O') && q + 2 < s.size() &&
                 s[q + 2] >= '0' && s[q + 2] <= '7')
            base = 8, q += 2;
        std::size_t digits = q;
        while (q < s.size() && (base == 16 ? std::isxdigit(static_cast<unsigned char>(s[q]))
                                           : (s[q] >= '0' && s[q] <= (base == 8 ? '7' : '9'))))
            ++q;
        if (base == 10 && q < s.size() && (s[q] == '.' || s[q] == 'e' || s[q] == 'E')) {
            double d;
            auto r = std::from_chars(s.data() + start, s.data() + s.size(), d);
            t.kind = Token::Real;
            q = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - s.data()) : q + 1;
        } else {
            unsigned long long v = 0;
            auto r = std::from_chars(s.data() + digits, s.data() + q, v, base);
            t.kind = r.ec == std::errc() && v <= 2147483647ull ? Token::Integer : Token::Real;
            t.value = s[start] == '-' ? -static_cast<long long>(v) : static_cast<long long>(v);
        }
        t.text = s.substr(start, q - start);
        s = s.substr(q);
        return t;
    }
    std::size_t q = p;
    while (q < s.size() && isNameChar(s[q]))
        ++q;
    t.kind = q > p ? Token::Name : Token::Char;
    if (q == p)
        ++q;
    t.text = s.substr(start, q - start);
    s = s.substr(q);
    return t;
}

std::string_view skipSpace(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

// "W H file" of a movie, or "Rate Encoding file" of a sound: two tokens
// and the rest, white space before it removed.
struct ThreeParts {
    Token first, second;
    std::string rest;
};

std::optional<ThreeParts> threeParts(std::string_view text, Token::Kind secondKind)
{
    ThreeParts t;
    t.first = nextToken(text);
    if (t.first.kind != Token::Integer)
        return std::nullopt;
    t.second = nextToken(text);
    if (t.second.kind != secondKind)
        return std::nullopt;
    t.rest = std::string(skipSpace(text));
    return t;
}

// The file a movie, sound or pdf statement names when no file of that
// name is there: the movie becomes a note, the sound link a link that leads
// nowhere, the pdf text operators. Empty when the file is there, or when
// the statement names none.
std::string missingFileOf(const sim::Statement &st)
{
    if (const auto *m = std::get_if<sim::AnnotStmt>(&st)) {
        if (m->movie.size() >= sim::maxFileNameLength)
            return {};
        auto aspect = threeParts(m->movie, Token::Integer);
        if ((aspect && sim::fileExists(aspect->rest)) || sim::fileExists(m->movie))
            return {};
        return aspect ? aspect->rest : m->movie;
    }
    if (const auto *l = std::get_if<sim::LinkStmt>(&st); l && l->target.kind == sim::Target::Kind::Go &&
                                                       l->target.page == -2 &&
                                                       l->target.text.size() < sim::maxFileNameLength) {
        auto described = threeParts(l->target.text, Token::Name);
        if ((described && sim::fileExists(described->rest)) || sim::fileExists(l->target.text))
            return {};
        return described ? described->rest : l->target.text;
    }
    if (const auto *p = std::get_if<sim::PdfStmt>(&st); p && looksLikeFileName(p->text) && !sim::fileExists(p->text))
        return p->text;
    return {};
}

// The statements of a stream with where their lines start, grouped by
// kind in the order their objects are made: notes, movies, links; and the
// files they name that are not there, with their lines.
struct AnnotationStatements {
    std::vector<std::pair<sim::Statement, std::size_t>> notes, annots, links;
    std::vector<std::pair<std::string, std::string>> missing;
    // Whether the stream is set by text::layoutStream, and holds page numbers.
    bool laidOut = false, numbered = false;
    void statement(sim::Statement &&st, std::size_t line, std::string_view text)
    {
        if (std::string name = missingFileOf(st); !name.empty())
            missing.emplace_back(std::move(name), text);
        if (text::isLayoutStatement(st)) {
            laidOut = true;
            numbered = numbered || std::holds_alternative<sim::PageNumberStmt>(st);
        } else if (std::holds_alternative<sim::TextAnnotationStmt>(st))
            notes.emplace_back(std::move(st), line);
        else if (std::holds_alternative<sim::AnnotStmt>(st))
            annots.emplace_back(std::move(st), line);
        else if (std::holds_alternative<sim::LinkStmt>(st))
            links.emplace_back(std::move(st), line);
    }
};

// Whether the object of a link reads a file (a sound), so that it must be
// made once, when the sound is measured.
bool readsFile(const sim::LinkStmt &l)
{
    return l.target.kind == sim::Target::Kind::Go && l.target.page == -2 &&
           l.target.text.size() < sim::maxFileNameLength;
}

// A statement line is read where it stands in its stream, one line in a
// few kilobytes of text, where no hardware prefetcher looks: each would
// cost a wait for memory. The lines of the stream so many steps ahead are
// asked for early instead.
constexpr std::size_t prefetchDistance = 8;
void prefetchLine(std::string_view text, std::size_t start)
{
    if (start < text.size()) {
        __builtin_prefetch(text.data() + start);
        if (text.size() - start > 64)
            __builtin_prefetch(text.data() + start + 64);
    }
}

// The text whose lines statementLines() and the annotation entries count
// in: a stream's own, or the statement text of one left in its file.
std::string_view statementSource(const sim::SnippetFact &fact)
{
    return fact.streamInFile() ? std::string_view(fact.inFile->statementText) : std::string_view(fact.stream);
}

// What reading one snippet's stream finds. It depends on the stream alone,
// so either thread can make it.
struct StreamScan {
    std::uint32_t position = 0;  // the snippet's in the table
    bool image = false;
    bool namesFile = false, unreadable = false;
    std::string fileText;  // the file's text, when the stream names one
    bool ok = false;       // as walkstatements says
    AnnotationStatements statements;
    std::vector<std::uint32_t> ownLines;
    std::vector<LineVerdict> verdicts;  // of a stream left in its file, for its form

    // With the lines that may be statements already known (automatic-page
    // generation found them), only those are read.
    void scan(const sim::SnippetFact &fact, bool isImage, std::optional<std::span<const std::uint32_t>> knownLines)
    {
        image = isImage;
        namesFile = unreadable = ok = false;
        fileText.clear();
        statements = AnnotationStatements{};
        verdicts.clear();
        // A picture holds no statements, and its bytes are never read as
        // text: they are copied when its object is written.
        if (image)
            return;
        if (fact.streamInFile()) {
            // Of a stream left in its file only the lines that may be
            // statements are held, and they are all read; the stream
            // itself is long, so the box must hold four numbers.
            std::span<const std::uint32_t> lines;
            if (knownLines) {
                lines = *knownLines;
            } else {
                sim::statementTextLines(fact.inFile->statementText, ownLines);
                lines = ownLines;
            }
            // Each line's verdict goes to its form.
            struct Judged {
                StreamScan &scan;
                void statement(sim::Statement &&st, std::size_t line, std::string_view text)
                {
                    scan.verdicts.push_back(verdictOf(st));
                    scan.statements.statement(std::move(st), line, text);
                }
            } judged{*this};
            ok = fact.rect.size() == 4;
            for (std::size_t k = 0; ok && k < lines.size(); ++k)
                if (!readStatementLine(fact.inFile->statementText, lines[k], lines[k], judged))
                    verdicts.push_back(LineVerdict::Text);
            return;
        }
        if (knownLines && fact.stream.size() >= sim::maxFileNameLength) {
            ok = statementsAtLines(fact.stream, fact.rect, *knownLines, statements);
            return;
        }
        if (fact.stream.size() < sim::maxFileNameLength) {
            if (auto file = sim::findFile(fact.stream)) {
                namesFile = true;
                if (sim::readWholeFile(*file, fileText) != sim::ReadStatus::Ok) {
                    fileText.clear();
                    unreadable = true;
                }
            }
        }
        ok = walkstatements(namesFile ? std::string_view(fileText) : std::string_view(fact.stream), fact.rect,
                            statements);
    }
};


}  // namespace

bool Production::annotationObject(const sim::Statement &st, const sim::SnippetFact &fact, AnnotationObject &a)
{
    const double e = fact.matrix[4], f = fact.matrix[5];
    auto rectOf = [e, f](std::span<const double> r) {
        return std::array<double, 4>{(r[0] + e) * 72, (r[1] + f) * 72, (r[2] + e) * 72, (r[3] + f) * 72};
    };
    a.text.clear();
    a.sound = false;
    if (const auto *n = std::get_if<sim::TextAnnotationStmt>(&st)) {
        if (n->rect.size() != 4)
            return false;
        auto r = rectOf(n->rect);
        static const Template note(
            "<</Type /Annot /Subtype /Text /Rect [ %0.2f %0.2f %0.2f %0.2f ] /Contents (%) % >> \nendobj\n");
        note.fill(a.text, {r[0], r[1], r[2], r[3], escapetext(n->contents), n->extra});
        return true;
    }
    if (const auto *m = std::get_if<sim::AnnotStmt>(&st)) {
        if (m->rect.size() != 4)
            return false;
        auto r = rectOf(m->rect);
        std::string subtype = "/Text", part;
        if (m->movie.size() < sim::maxFileNameLength) {
            auto aspect = threeParts(m->movie, Token::Integer);
            if (aspect && sim::fileExists(aspect->rest)) {
                subtype = "/Movie";
                part = filled("/Movie << /F (%) /Aspect [ % % ]>> /A << /FWScale [ 1 1] >> ",
                              {escapetext(aspect->rest), aspect->first.value, aspect->second.value});
            } else if (sim::fileExists(m->movie)) {
                subtype = "/Movie";
                part = filled("/Movie << /F (%)>>", {escapetext(m->movie)});
            }
        }
        if (part.empty())
            part = filled("/Contents (%)", {escapetext(m->movie)});
        static const Template movie("<</Type /Annot /Subtype % /Rect [ %0.2f %0.2f %0.2f %0.2f ] % % >> \nendobj\n");
        movie.fill(a.text, {subtype, r[0], r[1], r[2], r[3], part, m->extra});
        return true;
    }
    const auto *l = std::get_if<sim::LinkStmt>(&st);
    if (!l || l->rect.size() != 4)
        return false;
    auto r = rectOf(l->rect);
    const bool go = l->target.kind == sim::Target::Kind::Go;
    const std::string &s = l->target.text;
    std::string converted;
    if (go && l->target.page == 0 && plainstring(converted, s)) {
        static const Template web("<</Type /Annot /Subtype /Link /Rect [%0.2f %0.2f %0.2f %0.2f] % /C [1 0 0.5] /A\n"
                                  "    << /Type /Action /S  /URI\n     /URI (%s)>> >>");
        web.fill(a.text, {r[0], r[1], r[2], r[3], l->border, converted});
    } else if (go && l->target.page == -1 && plainstring(converted, s)) {
        std::size_t blank = converted.find(' ');
        std::string_view program = std::string_view(converted).substr(0, blank);
        std::string_view parameters =
            blank == std::string::npos ? std::string_view() : std::string_view(converted).substr(blank);
        static const Template launch("<</Type /Annot /Subtype /Link /Rect [%0.2f %0.2f %0.2f %0.2f] % /C [1 0 0.5] /A  <<\n"
                                     "   /Type /Action /S /Launch\n   /Win <</F (%) /P (%)>>\n   >> >>");
        launch.fill(a.text, {r[0], r[1], r[2], r[3], l->border, program, parameters});
    } else if (readsFile(*l)) {
        long long rate = 10000;
        std::string_view encoding = "Raw";
        std::optional<std::string> found;
        auto described = threeParts(s, Token::Name);
        if (described && (found = sim::findFile(described->rest))) {
            rate = described->first.value;
            encoding = described->second.text;
        } else {
            found = sim::findFile(s);
        }
        // The sound is measured now and copied as it is written.
        sim::ReadableFile sound;
        if (found && sound.open(*found) == sim::ReadStatus::Ok) {
            // The sound object's number is the link's + 1, known when written.
            const std::string_view action = opt_.profile.soundAction;
            a.sound = true;
            fill(a.text, action, {r[0], r[1], r[2], r[3], l->border});
            a.afterNumber = std::string(action.substr(action.rfind('%') + 1));
            a.soundFile = *found;
            a.soundSize = static_cast<long long>(sound.size());
            a.soundHead = filled(opt_.profile.soundObject, {rate, encoding, a.soundSize});
        }
    }
    if (a.text.empty()) {
        static const Template page(
            "<</Type /Annot /Subtype /Link /Rect [ %0.2f %0.2f %0.2f %0.2f ] /Dest % % /C [ 0 0 1 ] >>");
        page.fill(a.text, {r[0], r[1], r[2], r[3], destination(l->target), l->border});
    }
    if (!a.sound)
        a.text += "\nendobj\n";
    return true;
}

// Counts the annotation objects of every placement. A snippet placed over
// and over can ask for more of them than a PDF may hold, so the count is
// kept wide and checked with the numbering plan.
//
// Every snippet a page names is read once, in the order the pages first
// name it. Reading its stream (its file, its statements) is the costly
// part and depends on the stream alone, so it is done in batches on two
// threads; what the statements make is recorded on this thread in that
// order, so that messages come in order and files are measured and link
// templates checked as when the snippets were read one by one.
void Production::annotationpass()
{
    const auto &pages = doc_.pages();
    const auto &snippets = doc_.snippets();
    extracted_.assign(snippets.size(), Extraction{});
    // The snippets in reading order, and the one each page element places
    // (its table position, or none).
    constexpr std::uint32_t none = UINT32_MAX;
    std::vector<std::uint32_t> order, placed;
    {
        std::vector<char> named(snippets.size(), 0);
        for (const sim::PageFact &page : pages)
            for (std::int32_t id : page.ids) {
                const sim::SnippetFact *fact = id > 0 ? doc_.findSnippet(static_cast<std::uint32_t>(id)) : nullptr;
                const auto position = fact ? static_cast<std::uint32_t>(fact - snippets.data()) : none;
                placed.push_back(position);
                if (fact && !std::exchange(named[position], 1))
                    order.push_back(position);
            }
    }

    // What a snippet's statements make: entries for its annotations, most
    // made again from their lines when written, the others kept whole.
    auto record = [this, &snippets](StreamScan &scan) {
        const sim::SnippetFact &fact = snippets[scan.position];
        Extraction &x = extracted_[scan.position];
        x.fact = &fact;
        // Beyond 4 G verdicts the forms read their lines again.
        if (scan.verdicts.size() < UINT32_MAX - verdicts_.size()) {
            x.firstVerdict = static_cast<std::uint32_t>(verdicts_.size());
            x.verdicts = static_cast<std::uint32_t>(scan.verdicts.size());
            verdicts_.insert(verdicts_.end(), scan.verdicts.begin(), scan.verdicts.end());
        }
        if (scan.image) {
            x.ok = true;
            return;
        }
        if (scan.namesFile) {
            x.fileText = static_cast<std::uint32_t>(fileTexts_.size());
            fileTexts_.push_back(std::move(scan.fileText));
            if (scan.unreadable)
                report_.warn("Could not read " + fact.stream);
        }
        for (const auto &[name, line] : scan.statements.missing)
            report_.missingFile(name, line);
        x.ok = scan.ok;
        x.laidOut = scan.statements.laidOut;
        x.numbered = scan.statements.numbered;
        anyNumbered_ = anyNumbered_ || x.numbered;
        if (!x.ok || fact.matrix.size() != 6)
            return;
        x.firstAnnotation = static_cast<std::uint32_t>(annotationEntries_.size());
        for (auto *group : {&scan.statements.notes, &scan.statements.annots, &scan.statements.links})
            for (const auto &[st, line] : *group) {
                const auto *link = std::get_if<sim::LinkStmt>(&st);
                if (line != SIZE_MAX && !std::holds_alternative<sim::AnnotStmt>(st) && !(link && readsFile(*link))) {
                    const auto &rect = link ? link->rect : std::get<sim::TextAnnotationStmt>(st).rect;
                    if (rect.size() != 4)
                        continue;
                    // A link whose target is a template is made once now:
                    // one that cannot be filled stops the run before
                    // anything is written.
                    if (link && link->target.text.find('%') != std::string::npos) {
                        AnnotationObject check;
                        annotationObject(st, fact, check);
                    }
                    annotationEntries_.push_back(AnnotationEntry::atLine(line));
                    x.annotationObjects += 1;
                } else {
                    AnnotationObject a;
                    if (!annotationObject(st, fact, a))
                        continue;
                    annotationEntries_.push_back(AnnotationEntry::keptAt(keptAnnotations_.size()));
                    x.annotationObjects += a.objects();
                    keptAnnotations_.push_back(std::move(a));
                }
                ++x.annotations;
            }
    };

    sim::lookInOrder<StreamScan>(
        order.size(), 256, opt_.background,
        [&](std::size_t i, StreamScan &scan) {
            if (i + prefetchDistance < order.size())
                if (const auto lines = doc_.statementLines(order[i + prefetchDistance]))
                    for (std::uint32_t start : *lines)
                        prefetchLine(statementSource(snippets[order[i + prefetchDistance]]), start);
            scan.position = order[i];
            scan.scan(snippets[order[i]], isImageSnippet(snippets[order[i]]), doc_.statementLines(order[i]));
        },
        [&](std::size_t, StreamScan &scan) { record(scan); });

    pageFirstAnnotation_.assign(pages.size(), 0);
    std::uint64_t count = 0;
    std::size_t element = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Beyond the limit the plan is refused before these are used.
        pageFirstAnnotation_[p] = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, UINT32_MAX));
        for (std::size_t k = 0; k < pages[p].ids.size(); ++k, ++element)
            if (placed[element] != none)
                count += extracted_[placed[element]].annotationObjects;
    }
    annotationCount_ = count;
}

std::uint64_t Production::annotationsOnPage(std::size_t p) const
{
    const std::uint64_t end = p + 1 < pageFirstAnnotation_.size() ? pageFirstAnnotation_[p + 1] : annotationCount_;
    return end - pageFirstAnnotation_[p];
}

const Extraction *Production::extraction(std::int64_t id) const
{
    if (id <= 0 || id > UINT32_MAX)
        return nullptr;
    const sim::SnippetFact *fact = doc_.findSnippet(static_cast<std::uint32_t>(id));
    if (!fact)
        return nullptr;
    const Extraction &x = extracted_[static_cast<std::size_t>(fact - doc_.snippets().data())];
    return x.fact ? &x : nullptr;
}

std::string_view Production::streamText(const Extraction &x) const
{
    return x.fileText == Extraction::noFile ? statementSource(*x.fact) : std::string_view(fileTexts_[x.fileText]);
}

const AnnotationObject &Production::annotationOf(const Extraction &x, const AnnotationEntry &e,
                                                 AnnotationObject &scratch)
{
    if (e.kept())
        return keptAnnotations_[e.index()];
    // The line read as a statement when the plan was made, and reads so again.
    const std::string_view rest = streamText(x).substr(e.line());
    sim::Statement st;
    sim::TermReader(rest.substr(0, rest.find('\n'))).readStatement(st);
    annotationObject(st, *x.fact, scratch);
    return scratch;
}

void Production::writeAnnotations()
{
    // Without sounds, whose bytes are copied from their files as they are
    // written, a page's annotations are made in batches (batches.h).
    const auto &pages = doc_.pages();
    if (std::none_of(keptAnnotations_.begin(), keptAnnotations_.end(), [](const AnnotationObject &a) { return a.sound; })) {
        inWeighedBatches<AnnotationObject>(
            pages.size(), smallObjects, [this](std::size_t p) { return 1 + annotationsOnPage(p); }, opt_.background,
            [this, &pages](std::size_t p, Batch &batch, AnnotationObject &scratch) {
                if (p + prefetchDistance < pages.size())
                    for (std::int32_t id : pages[p + prefetchDistance].ids)
                        if (const Extraction *x = extraction(id))
                            for (std::uint32_t k = 0; k < x->annotations; ++k)
                                if (const AnnotationEntry &e = annotationEntries_[x->firstAnnotation + k]; !e.kept())
                                    prefetchLine(streamText(*x), e.line());
                std::uint32_t number = annotStart_ + 1 + pageFirstAnnotation_[p];
                for (std::int32_t id : pages[p].ids) {
                    const Extraction *x = extraction(id);
                    for (std::uint32_t k = 0; x && k < x->annotations; ++k) {
                        const AnnotationObject &a =
                            annotationOf(*x, annotationEntries_[x->firstAnnotation + k], scratch);
                        batch.begin(number++);
                        appendEncoded(batch.bytes, a.text);
                    }
                }
            },
            [this](Batch &batch) { writeBatch(batch, "--"); });
        return;
    }
    std::uint32_t number = annotStart_ + 1;
    std::string text;
    AnnotationObject scratch;
    for (const sim::PageFact &page : pages)
        for (std::int32_t id : page.ids) {
            const Extraction *x = extraction(id);
            if (!x)
                continue;
            for (std::uint32_t k = 0; k < x->annotations; ++k) {
                const AnnotationObject &a = annotationOf(*x, annotationEntries_[x->firstAnnotation + k], scratch);
                if (!a.sound) {
                    emit(number++, a.text);
                    continue;
                }
                text = a.text;
                appendNumber(text, number + 1);
                text += a.afterNumber;
                text += "\nendobj\n";
                emit(number++, text);
                emitWithFile(number++, a.soundHead, a.soundFile, a.soundSize, "\nendstream\nendobj\n");
            }
        }
}

}  // namespace kordoc::pdf
