// SPDX-License-Identifier: Apache-2.0
#include "autopages.h"

#include "runreport.h"
#include "errors.h"
#include "fileaccess.h"
#include "includes.h"
#include "pipeline.h"
#include "reader.h"
#include "streamlook.h"
#include "streamkind.h"
#include "streamfile.h"
#include "../text/flow.h"
#include "../text/streamlayout.h"

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace kordoc::sim {

void renumber(Document &doc)
{
    Document::StreamLooks looks = doc.takeStreamLooks();
    std::vector<SnippetFact> all = doc.takeSnippets();
    std::vector<char> image(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        image[i] = isjpegstream(all[i].stream);

    // A table already in its order (pictures first, numbered 1 to N, as a
    // saved or generated sim is) keeps its numbers: only the page lists
    // lose the numbers no snippet has.
    bool inOrder = true;
    for (std::size_t i = 0; i < all.size() && inOrder; ++i)
        inOrder = all[i].id == i + 1 && (i == 0 || image[i] <= image[i - 1]);
    if (inOrder) {
        std::vector<PageFact> pages = doc.takePages();
        for (PageFact &page : pages) {
            std::size_t kept = 0;
            for (std::int32_t id : page.ids)
                if (id >= 1 && static_cast<std::size_t>(id) <= all.size())
                    page.ids[kept++] = id;
            page.ids.shrink(kept);
        }
        // The streams stay as they are, and so does what is known of them.
        doc.replaceSnippets(std::move(all));
        doc.keepStreamLooks(std::move(looks));
        doc.replacePages(std::move(pages));
        return;
    }

    // Pictures first, then the rest, each in table order; the first snippet
    // with an old number decides where pages that name it now point.
    std::vector<SnippetFact> renumbered;
    renumbered.reserve(all.size());
    std::unordered_map<std::uint32_t, std::uint32_t> newId;
    newId.reserve(all.size());
    std::uint32_t scnt = 1;
    for (int pass = 1; pass >= 0; --pass)
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (image[i] != pass)
                continue;
            newId.try_emplace(all[i].id, scnt);
            all[i].id = scnt++;
            renumbered.push_back(std::move(all[i]));
        }

    std::vector<PageFact> pages = doc.takePages();
    for (PageFact &page : pages) {
        std::size_t kept = 0;
        for (std::int32_t id : page.ids) {
            if (id < 0)
                continue;
            auto it = newId.find(static_cast<std::uint32_t>(id));
            if (it != newId.end())
                page.ids[kept++] = static_cast<std::int32_t>(it->second);
        }
        page.ids.shrink(kept);
    }
    doc.replaceSnippets(std::move(renumbered));
    doc.replacePages(std::move(pages));
}

namespace {

// The text of a text snippet whose stream names a readable file; nothing
// when the stream is the text itself.
std::optional<std::string> streamFileText(const SnippetFact &s)
{
    if (s.stream.size() < maxFileNameLength) {
        if (auto file = findFile(s.stream)) {
            std::string text;
            if (readWholeFile(*file, text) == ReadStatus::Ok) {
                dropCarriageReturns(text);
                return text;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// The search goes by the rare "<", not by every line feed.
std::size_t findPageMark(std::string_view text, std::size_t from)
{
    const char *data = text.data();
    for (std::size_t at = from + 1; at < text.size();) {
        const void *hit = std::memchr(data + at, '<', text.size() - at);
        if (!hit)
            break;
        at = static_cast<std::size_t>(static_cast<const char *>(hit) - data);
        if (data[at - 1] == '\n' && text.substr(at, pageMark.size() - 1) == pageMark.substr(1))
            return at - 1;
        ++at;
    }
    return std::string_view::npos;
}

namespace {

void numberPiece(std::string &piece, std::uint32_t number, std::size_t at)
{
    if (at != std::string::npos)
        piece.replace(at, 2, std::to_string(number));
}

void numberPiece(std::string &piece, std::uint32_t number) { numberPiece(piece, number, piece.find("$p")); }

struct SnipInfo {
    std::uint8_t flag;
    std::uint32_t first, last;
};

enum class Kind : std::uint8_t { Picture, PassedThrough, Text };

// What generation does with one snippet of the table.
struct SnipPlan {
    Kind kind = Kind::Text;
    std::uint32_t newId = 0;   // its (first piece's) number
    std::uint32_t pieces = 1;
    std::size_t number = std::string::npos;  // where its first "$p" stands
};

// What one snippet's stream is, read on either thread: it depends on the
// stream and the files alone.
struct StreamLook {
    Kind kind = Kind::Text;
    std::optional<std::string> fileText;
    TextLook text;
    // The statement lines: text.statementLines, or those the reader found,
    // which are not copied.
    std::span<const std::uint32_t> lines;
    bool keepLines = false;
    // What its wrap and pagenumber statements are, and the pieces of a text
    // that flows over pages or falls into pieces at marks with them (none:
    // it stays one piece, as any text).
    text::LayoutStatements layout;
    std::vector<std::string> flowed;

    // `found`: what the reader found in the stream as it read it, if known.
    void look(const Document &doc, const SnippetFact &s, const Document::StreamLooks::Found *found,
              std::span<const std::uint32_t> lines)
    {
        fileText.reset();
        fromFile = false;
        layout = text::LayoutStatements{};
        flowed.clear();
        missing.clear();
        keepLines = false;
        this->lines = {};
        if (s.streamInFile()) {
            // Long, of one piece, unnumbered and without a carriage return,
            // as the reader found it: only its statement lines are wanted.
            kind = Kind::Text;
            text = TextLook{};
            if (found) {
                this->lines = lines;
            } else {
                statementTextLines(s.inFile->statementText, text.statementLines);
                this->lines = text.statementLines;
            }
            if (hasInclude(s.inFile->statementText, this->lines)) {
                // The files it includes make it another text, held whole.
                std::string whole = text::unescaped(doc.streamFile().escaped(*s.inFile));
                lookAtText(whole, text);
                std::optional<std::string> included = expandIncludes(whole, text.statementLines, &missing);
                fileText = included ? std::move(*included) : std::move(whole);
                lookAtText(*fileText, text);
                this->lines = text.statementLines;
                lookAtWhole(s);
                return;
            }
            keepLines = true;
            // Held whole from now on only when it flows over pages.
            layout = text::layoutStatements(s.inFile->statementText, this->lines);
            if (layout.flow)
                pieces(text::unescaped(doc.streamFile().escaped(*s.inFile)), s.rect);
            keepLines = flowed.empty();
            return;
        }
        kind = isjpegstream(s.stream) ? Kind::Picture : ispassedthrough(s.stream) ? Kind::PassedThrough : Kind::Text;
        if (kind != Kind::Text) {
            text = TextLook{};
            return;
        }
        fileText = streamFileText(s);
        fromFile = fileText.has_value();
        const std::string_view t = fileText ? std::string_view(*fileText) : std::string_view(s.stream);
        if (found && !fileText) {
            text.pieces = found->pieces;
            text.number = found->number == Document::StreamLooks::noNumber ? std::string_view::npos : found->number;
            text.carriageReturns = found->carriageReturns;
            this->lines = lines;
        } else {
            lookAtText(t, text);
            this->lines = text.statementLines;
        }
        if (std::optional<std::string> included = expandIncludes(t, this->lines, &missing)) {
            fileText = std::move(included);
            lookAtText(*fileText, text);
            this->lines = text.statementLines;
        }
        lookAtWhole(s);
    }

    // Whether the text names a file (the console says which).
    bool fromFile = false;
    // The files its include lines name that could not be read.
    std::vector<MissingInclude> missing;

private:
    // The rest of the look at a text held whole: the snippet's own text,
    // or the one fileText holds (a file's, or one with files included).
    void lookAtWhole(const SnippetFact &s)
    {
        kind = Kind::Text;
        const std::string_view t = fileText ? std::string_view(*fileText) : std::string_view(s.stream);
        // Production reads a stream of fewer characters as a file name
        // first, so only longer ones have their lines kept; numbering a
        // piece makes it at most one character shorter.
        keepLines = t.size() > maxFileNameLength && t.size() < UINT32_MAX;
        layout = text::layoutStatements(t, this->lines);
        if (layout.flow || (layout.any && text.pieces > 1)) {
            std::string whole(t);
            dropCarriageReturns(whole);
            pieces(std::move(whole), s.rect);
            keepLines = keepLines && flowed.empty();
        }
    }

    void pieces(std::string text, std::span<const double> rect)
    {
        flowed = text::flowText(std::move(text), rect);
        if (flowed.size() == 1)
            flowed.clear();
    }
};

// How the console names a snippet.
std::string snippetName(const SnippetFact &s, bool file)
{
    std::string name = "Snippet " + std::to_string(s.id);
    if (file)
        name += " (" + s.stream + ")";
    return name;
}

// Each page takes two objects (its content stream and the page itself),
// and twenty come before any of them.
void checkObjectBound(std::uint64_t pageCount)
{
    const std::uint64_t objects = 20 + 2 * pageCount;
    if (objects > pdfObjectLimit)
        throw EngineError(errc::TooManyObjects,
                          "the automatic pages would make " + std::to_string(pageCount) +
                              " pages, whose PDF needs at least " + std::to_string(objects) +
                              " objects; a PDF holds at most " + std::to_string(pdfObjectLimit));
}

}  // namespace

void generatepages(Document &doc, RunReport *report, bool parallel)
{
    // First the plan, with the document left as it is: what each snippet
    // becomes, what a text holds (a file is read now, once) and into how
    // many pieces it falls, and how many pages that makes. A document whose
    // pages could not fit in a PDF is refused before any page is made.
    const std::vector<SnippetFact> &all = doc.snippets();
    std::vector<SnipPlan> plans(all.size());
    std::unordered_map<std::size_t, std::string> fileTexts;  // by table position
    std::unordered_map<std::size_t, std::vector<std::string>> flowedPieces;  // by table position
    std::unordered_map<std::uint32_t, SnipInfo> byOld;
    std::unordered_map<std::uint32_t, SnipInfo> byFirst;
    // A passed-through snippet is numbered like a one-piece text snippet, so
    // its number stays clear of the pieces of texts split before it; it is
    // not repeated on generated pages, as pictures are not.
    std::unordered_map<std::uint32_t, std::uint32_t> passedThrough;
    std::uint32_t lea = 0;
    // The statement lines met on the way, kept with the document when no
    // text falls into pieces (the streams then stay as they were looked
    // at, but for the "$p" numbered).
    std::vector<char> linesKnown(all.size(), 0);
    std::vector<std::uint32_t> lineFirsts(all.size() + 1, 0), lines;
    // Looking at the streams (reading files, finding the marks in texts far
    // bigger than the processor's caches) is the costly part, done in
    // batches on two threads; the plan is made from them here, in table
    // order, and so are the "Reading" lines.
    // What the reader found in each stream, if it did.
    const Document::StreamLooks &read = doc.streamLooks();
    const bool found = !read.found.empty();
    lookInOrder<StreamLook>(
        all.size(), 256, parallel,
        [&](std::size_t i, StreamLook &look) {
            if (found && read.known[i])
                look.look(doc, all[i], &read.found[i],
                          std::span<const std::uint32_t>(read.lines.data() + read.firsts[i],
                                                         read.lines.data() + read.firsts[i + 1]));
            else
                look.look(doc, all[i], nullptr, {});
        },
        [&](std::size_t i, StreamLook &look) {
            const SnippetFact &s = all[i];
            SnipPlan &plan = plans[i];
            plan.kind = look.kind;
            plan.newId = s.id + lea;
            if (look.kind == Kind::Picture) {
                plan.newId = s.id;
                return;
            }
            if (look.kind == Kind::PassedThrough) {
                passedThrough.try_emplace(s.id, plan.newId);
                return;
            }
            if (report) {
                if (look.fromFile)
                    report->say("Reading " + s.stream + " and checking for pages\n");
                else
                    report->say("Reading an internal stream and checking for pages\n");
                for (const MissingInclude &file : look.missing)
                    report->missingFile(file.name, file.line);
                for (const std::string &line : look.layout.unknown)
                    report->warn(snippetName(s, look.fromFile) + ": " + line +
                                 " does nothing: its words are left, center, right, justify or off, then clip or "
                                 "flow");
            }
            if (!look.flowed.empty()) {
                plan.pieces = static_cast<std::uint32_t>(look.flowed.size());
                flowedPieces.emplace(i, std::move(look.flowed));
                lea += plan.pieces - 1;
                lineFirsts[i + 1] = static_cast<std::uint32_t>(lines.size());
                return;
            }
            if (look.fileText)
                fileTexts.emplace(i, std::move(*look.fileText));
            plan.pieces = look.text.pieces;
            plan.number = look.text.number;
            lea += plan.pieces - 1;
            if (look.keepLines && !look.text.carriageReturns) {
                linesKnown[i] = 1;
                for (std::uint32_t start : look.lines)
                    lines.push_back(start > plan.number && plan.number != std::string::npos ? start - 1 : start);
            }
            lineFirsts[i + 1] = static_cast<std::uint32_t>(lines.size());
        });
    for (std::size_t i = 0; i < all.size(); ++i)
        lineFirsts[i + 1] = std::max(lineFirsts[i + 1], lineFirsts[i]);
    if (lea == 0) {
        // No text falls into pieces: every number stays, no page is added,
        // and the snippets are rewritten where they stand.
        checkObjectBound(doc.pages().size());
        std::vector<SnippetFact> snippets = doc.takeSnippets();
        for (std::size_t i = 0; i < snippets.size(); ++i) {
            if (plans[i].kind != Kind::Text)
                continue;
            SnippetFact &s = snippets[i];
            s.flag = 0;
            if (auto file = fileTexts.find(i); file != fileTexts.end()) {
                s.stream = std::move(file->second);
                s.inFile = {};  // a long stream that included files is held now
            }
            numberPiece(s.stream, 1, plans[i].number);
        }
        doc.replaceSnippets(std::move(snippets));
        doc.keepStreamLooks({std::move(linesKnown), {}, std::move(lineFirsts), std::move(lines)});
        return;
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        const SnipPlan &plan = plans[i];
        if (plan.kind != Kind::Text)
            continue;
        SnipInfo info{all[i].flag, plan.newId, plan.newId + plan.pieces - 1};
        byOld.try_emplace(all[i].id, info);
        byFirst.try_emplace(plan.newId, info);
    }
    auto newNumber = [&](std::int32_t id) {
        const auto key = static_cast<std::uint32_t>(id);
        if (auto it = byOld.find(key); it != byOld.end())
            return static_cast<std::int32_t>(it->second.first);
        if (auto pt = passedThrough.find(key); pt != passedThrough.end())
            return static_cast<std::int32_t>(pt->second);
        return id;
    };
    // Every page stays, and a page gets one more page for every further
    // piece of each split text it lists.
    std::uint64_t pageCount = 0;
    for (const PageFact &page : doc.pages()) {
        ++pageCount;
        for (std::int32_t id : page.ids) {
            if (id < 0)
                continue;
            const std::int32_t first = newNumber(id);
            auto it = byFirst.find(static_cast<std::uint32_t>(first));
            if (it != byFirst.end() && it->second.last > static_cast<std::uint32_t>(first))
                pageCount += it->second.last - static_cast<std::uint32_t>(first);
        }
    }
    checkObjectBound(pageCount);

    // Then the rewriting.
    std::vector<SnippetFact> snippets = doc.takeSnippets();
    std::vector<SnippetFact> tmpsnippet;
    tmpsnippet.reserve(snippets.size() + lea);
    for (std::size_t i = 0; i < snippets.size(); ++i) {
        SnippetFact &s = snippets[i];
        const SnipPlan &plan = plans[i];
        if (plan.kind != Kind::Text) {
            s.id = plan.newId;
            tmpsnippet.push_back(std::move(s));
            continue;
        }
        if (auto flowed = flowedPieces.find(i); flowed != flowedPieces.end()) {
            for (std::size_t k = 0; k < flowed->second.size(); ++k) {
                SnippetFact piece;
                piece.id = plan.newId + static_cast<std::uint32_t>(k);
                piece.rect = s.rect;
                piece.matrix = s.matrix;
                piece.stream = std::move(flowed->second[k]);
                tmpsnippet.push_back(std::move(piece));
            }
            flowedPieces.erase(flowed);
            continue;
        }
        std::string text;
        if (auto file = fileTexts.find(i); file != fileTexts.end()) {
            text = std::move(file->second);
            fileTexts.erase(file);
            s.inFile = {};
        } else {
            text = std::move(s.stream);
        }
        std::uint32_t pano = 0;
        std::size_t from = 0;
        for (;;) {
            // A text of one piece was searched once already.
            std::size_t mark = plan.pieces == 1 ? std::string::npos : findPageMark(text, from);
            SnippetFact piece;
            piece.id = plan.newId + pano;
            piece.flag = 0;
            if (mark == std::string::npos && from == 0) {
                piece.stream = std::move(text);
            } else {
                piece.stream = text.substr(from, mark == std::string::npos ? std::string::npos : mark - from);
            }
            numberPiece(piece.stream, ++pano);
            bool last = mark == std::string::npos;
            piece.rect = s.rect;
            piece.matrix = s.matrix;
            if (last) {
                piece.rect = std::move(s.rect);
                piece.matrix = std::move(s.matrix);
                piece.inFile = std::move(s.inFile);  // a stream left in its file is one piece
            }
            tmpsnippet.push_back(std::move(piece));
            if (last)
                break;
            from = mark + pageMark.size();
        }
    }
    doc.replaceSnippets(std::move(tmpsnippet));

    std::vector<PageFact> pages = doc.takePages();
    std::vector<PageFact> tmppage;
    tmppage.reserve(static_cast<std::size_t>(pageCount));
    for (PageFact &page : pages) {
        for (std::int32_t &id : page.ids)
            if (id >= 0)
                id = newNumber(id);
        std::vector<std::int32_t> reused;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> split;  // (first, last) of split texts
        for (std::int32_t id : page.ids) {
            auto it = byFirst.find(static_cast<std::uint32_t>(id));
            if (id < 0 || it == byFirst.end())
                continue;
            if (it->second.first == it->second.last) {
                if (it->second.flag != 0)
                    reused.push_back(id);
            } else if (it->second.last > static_cast<std::uint32_t>(id)) {
                split.emplace_back(static_cast<std::uint32_t>(id), it->second.last);
            }
        }
        std::vector<PageAttr> attrs = split.empty() ? std::vector<PageAttr>() : page.attrs;
        tmppage.push_back(std::move(page));
        // A generated page lists its piece, then the reused snippets.
        reused.insert(reused.begin(), 0);
        for (auto [x, last] : split)
            for (std::uint32_t k = x + 1; k <= last; ++k) {
                PageFact generated;
                generated.attrs = attrs;
                reused.front() = static_cast<std::int32_t>(k);
                generated.ids.assign(reused.data(), reused.size());
                tmppage.push_back(std::move(generated));
            }
    }
    doc.replacePages(std::move(tmppage));
}

}  // namespace kordoc::sim
