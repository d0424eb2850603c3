// SPDX-License-Identifier: Apache-2.0
// Text snippets: the shared font resource dictionary and one Form XObject
// per text snippet, its content built from the stream's elements.
#include "../sim/console.h"
#include "../sim/fileaccess.h"
#include "../sim/reader.h"
#include "../sim/streamfile.h"
#include "format.h"
#include "formcontent.h"
#include "namedfiles.h"
#include "production.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace kordoc::pdf {

// A font definitions file may define only some of the fourteen fonts: an
// entry for a font without its object would name a free number, which
// readers take for a damaged file.
void Production::makefontresource()
{
    auto defined = [this](unsigned number) {
        return !useTob_ || std::any_of(tob_.begin(), tob_.end(), [number](const sim::TobFact &t) {
                   return t.number == static_cast<std::int32_t>(number);
               });
    };
    std::string body = "<<";
    for (unsigned n = 1; n <= 14; ++n)
        if (defined(n + 4))
            fill(body, "\n\t/F% % 0 R", {n, n + 4});
    body += "\n\t\t>>\n\nendobj\n";
    emit(fontresStart_ + 1, body);
}

// Which text snippets get a Form XObject: read by the annotation pass (a
// snippet no page uses is never read), not a picture, with a matrix of six
// and a box of four numbers; one object per number. Which snippets have an
// object at all (made_): these, those with page numbers and pictures.
void Production::planForms()
{
    std::uint32_t top = 0;
    auto take = [this](std::uint32_t id) {
        if (id >= made_.size())
            made_.resize(std::max<std::size_t>(id + 1, 2 * made_.size()), 0);
        return !std::exchange(made_[id], 1);
    };
    for (const ImageRecord &r : images_) {
        top = std::max(top, r.id);
        take(r.id);
    }
    std::size_t numbered = 0;
    for (const sim::SnippetFact &s : doc_.snippets()) {
        if (s.id == 0 || s.id > maxPlannedId || imageById_.count(s.id) || s.matrix.size() != 6 ||
            s.rect.size() != 4)
            continue;
        const Extraction *x = extraction(s.id);
        if (!x || !x->ok || (x->numbered && !x->fact->hasGeometry()) || !take(s.id))
            continue;
        // One with page numbers gets a form of its own on each page that
        // places it (planNumberedForms).
        if (x->numbered) {
            ++numbered;
            continue;
        }
        forms_.push_back(static_cast<std::uint32_t>(&s - doc_.snippets().data()));
        top = std::max(top, s.id);
    }
    allMade_ = images_.size() + forms_.size() + numbered == doc_.snippets().size();
    // Pages name their snippets whether or not these got an object.
    for (const sim::PageFact &p : doc_.pages())
        for (std::int32_t id : p.ids)
            if (id > 0 && static_cast<std::uint32_t>(id) <= maxPlannedId)
                top = std::max(top, static_cast<std::uint32_t>(id));
    snippetTop_ = top;
}

void Production::planNumberedForms()
{
    // Most documents have no page numbers: nothing to go through.
    if (!anyNumbered_)
        return;
    const auto &pages = doc_.pages();
    pageFirstNumbered_.assign(pages.size() + 1, 0);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        pageFirstNumbered_[p] = static_cast<std::uint32_t>(numberedForms_.size());
        for (std::int32_t id : pages[p].ids) {
            const Extraction *x = id > 0 && static_cast<std::uint32_t>(id) <= maxPlannedId ? extraction(id) : nullptr;
            if (!x || !x->ok || !x->numbered || !x->fact->hasGeometry() || imageById_.count(x->fact->id))
                continue;
            const auto position = static_cast<std::uint32_t>(x->fact - doc_.snippets().data());
            // A page that places the snippet twice names one form.
            const auto first = numberedForms_.begin() + pageFirstNumbered_[p];
            if (std::none_of(first, numberedForms_.end(), [&](const NumberedForm &f) { return f.position == position; }))
                numberedForms_.push_back({static_cast<std::uint32_t>(p), position});
        }
    }
    pageFirstNumbered_[pages.size()] = static_cast<std::uint32_t>(numberedForms_.size());
}

std::uint64_t Production::writeForm(Batch &batch, std::uint32_t number, const Extraction &x,
                                    const text::PageNumbers &numbers, FormContent &content)
{
    static const Template head(
        "<</Type /XObject /Subtype /Form /FormType 1 /Name /Snip% /BBox [ % % % % ] "
        "/Matrix [ %0.2f %0.2f %0.2f %0.2f %0.2f %0.2f ]  /Resources \n"
        "    <<\n%\n/Font % 0 R\n    >>\n  /Length %>>\nstream\n");
    const sim::SnippetFact &s = *x.fact;
    std::array<double, 4> scratch;
    const std::span<const double> r = formBox(s, scratch);
    content.fonts.clear();
    content.body.clear();
    std::uint64_t past = 0;
    if (x.laidOut) {
        // Set line by line in the box: its text in memory, whatever held
        // it, and without carriage returns.
        std::string copy, fonts, body;
        std::string_view text = streamText(x);
        if (s.streamInFile())
            text = copy = text::unescaped(doc_.streamFile().escaped(*s.inFile));
        if (text.find('\r') != std::string_view::npos) {
            copy.assign(text);
            sim::dropCarriageReturns(copy);
            text = copy;
        }
        text::LayoutOptions options;
        options.numbers = numbers;
        options.fonts = &fonts;
        options.body = &body;
        past = text::layoutStream(text, r, options).linesPast;
        appendEncoded(content.fonts, fonts);
        copy.clear();
        appendEncoded(copy, body);
        content.body.append(copy);
    } else if (s.streamInFile()) {
        // A stream whose statement lines are known holds no carriage
        // return, and is gone through once more only to be written.
        content.walkEscaped(doc_.streamFile().escaped(*s.inFile), s.rect,
                            std::span<const LineVerdict>(verdicts_.data() + x.firstVerdict, x.verdicts));
    } else if (const auto lines = x.fileText == Extraction::noFile
                                      ? doc_.statementLines(static_cast<std::size_t>(&s - doc_.snippets().data()))
                                      : std::nullopt) {
        content.walk(streamText(x), r, *lines);
    } else {
        content.walk(streamText(x), r);
    }
    content.body.append("\r\n");
    const std::uint64_t length = content.fonts.size() + content.body.size();
    const auto &m = s.matrix;
    batch.begin(number);
    head.fillEncoded(batch.bytes, {s.id, r[0] * 72, r[1] * 72, r[2] * 72, r[3] * 72, m[0], m[1], m[2], m[3], m[4] * 72,
                                   m[5] * 72, formResources_, fontresStart_ + 1, length});
    batch.bytes += content.fonts;
    batch.bytes.append(content.body.view());
    batch.bytes += "endstream\r\nendobj\r\n";
    return past;
}

namespace {

// A snippet as a reader of the console knows it: the first line of its
// stream (a file's name, or the start of its text), cut short.
std::string excerpt(std::string_view stream, bool more = false)
{
    constexpr std::size_t most = 40;
    const std::string_view line = stream.substr(0, stream.find('\n'));
    std::string text(1, '"');
    text.append(line.substr(0, most));
    if (more || line.size() > most || line.size() < stream.size())
        text += "...";
    text += '"';
    return text;
}

std::string numbers(std::size_t n) { return std::to_string(n) + (n == 1 ? " number" : " numbers"); }

}  // namespace

// A page that names a snippet without an object would place nothing (and
// name a free object, which readers take for a damaged file): it names
// none, and the console says which snippet and why.
void Production::reportUnmade()
{
    if (allMade_)
        return;
    std::vector<char> said;  // by id
    for (const sim::PageFact &page : doc_.pages())
        for (std::int32_t id : page.ids) {
            if (id <= 0 || static_cast<std::uint32_t>(id) > maxPlannedId || made(id))
                continue;
            const auto n = static_cast<std::uint32_t>(id);
            if (n >= said.size())
                said.resize(std::max<std::size_t>(n + 1, 2 * said.size()), 0);
            if (std::exchange(said[n], 1))
                continue;
            const sim::SnippetFact *s = doc_.findSnippet(n);
            if (!s)
                continue;  // renumbering leaves pages no such number
            std::string why;
            if (s->rect.size() != 4)
                why = "its box holds " + numbers(s->rect.size()) + ", not 4";
            else if (s->matrix.size() != 6)
                why = "its matrix holds " + numbers(s->matrix.size()) + ", not 6";
            else
                why = "it has no object";
            std::string name;
            if (s->streamInFile()) {
                // The start of a stream left in the sim file, read from there.
                const std::string_view escaped = doc_.streamFile().escaped(*s->inFile);
                std::string first;
                sim::unescapeLine(escaped.data(), escaped.data() + std::min<std::size_t>(escaped.size(), 200), first);
                name = excerpt(first, true);
            } else {
                name = excerpt(s->stream);
            }
            report_.warn("Snippet " + name + " was not made: " + why);
        }
}

std::span<const double> Production::formBox(const sim::SnippetFact &s, std::array<double, 4> &scratch)
{
    if (s.streamInFile() || !looksLikePictureName(s.stream))
        return s.rect;
    // A picture's box is [X,Y,Width,Height] in pixels, a point each where
    // the matrix does not scale it.
    scratch = {0, 0, s.rect[2] / 72, s.rect[3] / 72};
    return scratch;
}

void Production::writeForms()
{
    if (!images_.empty()) {
        formResources_ = "         /XObject <<";
        for (const ImageRecord &r : images_)
            fill(formResources_, "\n       /Snip% % 0 R", {r.id, snippetsStart_ + r.id});
        formResources_ += "\n                >>";
    }
    formsPast_.assign(forms_.size(), 0);
    inBatches<FormContent>(
        forms_.size(), largeObjects, opt_.background,
        [this](std::size_t i, Batch &batch, FormContent &content) {
            const sim::SnippetFact *s = &doc_.snippets()[forms_[i]];
            formsPast_[i] = writeForm(batch, snippetsStart_ + s->id, *extraction(s->id), text::PageNumbers{}, content);
        },
        // The form pass's mark and the writer's.
        [this](Batch &batch) { writeBatch(batch, "----"); });
}

// Each placement of a snippet with page numbers: its form with the numbers
// of the page that places it.
void Production::writeNumberedForms()
{
    const std::string count = std::to_string(doc_.pages().size());
    numberedPast_.assign(numberedForms_.size(), 0);
    inBatches<FormContent>(
        numberedForms_.size(), largeObjects, opt_.background,
        [&](std::size_t k, Batch &batch, FormContent &content) {
            const NumberedForm &f = numberedForms_[k];
            const text::PageNumbers numbers{std::to_string(f.page + 1), count};
            numberedPast_[k] = writeForm(batch, numberedStart_ + static_cast<std::uint32_t>(k) + 1,
                                         extracted_[f.position], numbers, content);
        },
        [this](Batch &batch) { writeBatch(batch, "----"); });
}

// After the PDF, in the order of the snippets: each snippet once, with the
// most lines any of its forms cut off.
void Production::reportOverflow()
{
    std::vector<std::uint64_t> past;  // by table position
    auto note = [&](std::size_t position, std::uint64_t lines) {
        if (lines == 0)
            return;
        if (past.size() <= position)
            past.resize(doc_.snippets().size(), 0);
        past[position] = std::max(past[position], lines);
    };
    for (std::size_t i = 0; i < formsPast_.size(); ++i)
        note(forms_[i], formsPast_[i]);
    for (std::size_t k = 0; k < numberedPast_.size(); ++k)
        note(numberedForms_[k].position, numberedPast_[k]);
    for (std::size_t position = 0; position < past.size(); ++position) {
        if (past[position] == 0)
            continue;
        const std::uint64_t lines = past[position];
        report_.warn("Snippet " + std::to_string(doc_.snippets()[position].id) + " does not fit its box: " +
                     (lines == 1 ? std::string("1 line is") : std::to_string(lines) + " lines are") + " cut off");
    }
}

}  // namespace kordoc::pdf
