// SPDX-License-Identifier: Apache-2.0
// Text snippets: the shared font resource dictionary and one Form XObject
// per text snippet, its content built from the stream's elements.
#include "../sim/console.h"
#include "../sim/fileaccess.h"
#include "../sim/streamfile.h"
#include "format.h"
#include "formcontent.h"
#include "production.h"

#include <algorithm>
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
// and a box of four numbers; one object per number.
void Production::planForms()
{
    std::uint32_t top = 0;
    for (const ImageRecord &r : images_)
        top = std::max(top, r.id);
    std::vector<char> taken;  // by id
    for (const sim::SnippetFact &s : doc_.snippets()) {
        if (s.id == 0 || s.id > maxPlannedId || imageById_.count(s.id) || s.matrix.size() != 6 ||
            s.rect.size() != 4)
            continue;
        const Extraction *x = extraction(s.id);
        if (!x || !x->ok || x->numbered)
            continue;
        if (s.id >= taken.size())
            taken.resize(std::max<std::size_t>(s.id + 1, 2 * taken.size()), 0);
        if (std::exchange(taken[s.id], 1))
            continue;
        forms_.push_back(static_cast<std::uint32_t>(&s - doc_.snippets().data()));
        top = std::max(top, s.id);
    }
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
        past = text::layoutStream(text, s.rect, options).linesPast;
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
        content.walk(streamText(x), s.rect, *lines);
    } else {
        content.walk(streamText(x), s.rect);
    }
    content.body.append("\r\n");
    const std::uint64_t length = content.fonts.size() + content.body.size();
    const auto &r = s.rect;
    const auto &m = s.matrix;
    batch.begin(number);
    head.fillEncoded(batch.bytes, {s.id, r[0] * 72, r[1] * 72, r[2] * 72, r[3] * 72, m[0], m[1], m[2], m[3], m[4] * 72,
                                   m[5] * 72, formResources_, fontresStart_ + 1, length});
    batch.bytes += content.fonts;
    batch.bytes.append(content.body.view());
    batch.bytes += "endstream\r\nendobj\r\n";
    return past;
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
    bool first = true;
    for (std::size_t position = 0; position < past.size(); ++position) {
        if (past[position] == 0)
            continue;
        if (opt_.textReport)
            ++opt_.textReport->overflowing;
        const std::uint64_t lines = past[position];
        // The progress marks end without a line end.
        progress((first ? "\nSnippet " : "Snippet ") + std::to_string(doc_.snippets()[position].id) +
                 " does not fit its box: " +
                 (lines == 1 ? std::string("1 line is") : std::to_string(lines) + " lines are") + " cut off\n");
        first = false;
    }
}

}  // namespace kordoc::pdf
