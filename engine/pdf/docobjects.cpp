// SPDX-License-Identifier: Apache-2.0
// The document-level objects 1 to 19: catalog, information dictionary,
// pages tree, procedure set, the fonts and the outline root.
#include "../sim/errors.h"
#include "../sim/fileaccess.h"
#include "../sim/linereader.h"
#include "format.h"
#include "production.h"
#include "textconvert.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace kordoc::pdf {

namespace {

constexpr const char *fontNames[14] = {
    "Courier",     "Courier-Bold",     "Courier-Oblique",   "Courier-BoldOblique",   "Times-Roman",
    "Times-Bold",  "Times-Italic",     "Times-BoldItalic",  "Helvetica",             "Helvetica-Bold",
    "Helvetica-Oblique", "Helvetica-BoldOblique", "Symbol", "ZapfDingbats",
};

struct CreationDate {
    std::tm tm{};
    long offset = 0;  // seconds east of UTC
};

// Local time with the machine's real offset; a pinned instant (from
// SOURCE_DATE_EPOCH, see producefile) is written in UTC so that the same sim
// gives the same bytes.
CreationDate creationDate(const ProduceOptions &o)
{
    CreationDate d;
    std::time_t t = o.creationTime ? *o.creationTime : std::time(nullptr);
    if (o.creationTime && o.creationTimeUtc) {
        gmtime_r(&t, &d.tm);
    } else {
        localtime_r(&t, &d.tm);
        d.offset = d.tm.tm_gmtoff;
    }
    return d;
}

std::string dateText(const CreationDate &d)
{
    std::string s = filled("D:%04d%02d%02d%02d%02d%02d",
                           {d.tm.tm_year + 1900, d.tm.tm_mon + 1, d.tm.tm_mday, d.tm.tm_hour, d.tm.tm_min, d.tm.tm_sec});
    long off = d.offset < 0 ? -d.offset : d.offset;
    s += d.offset < 0 ? '-' : '+';
    fill(s, "%02d'%02d'", {off / 3600, (off % 3600) / 60});
    return s;
}

}  // namespace

std::optional<std::time_t> sourceDateEpoch()
{
    const char *epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch || !*epoch)
        return std::nullopt;
    // 9999-12-31 23:59:59 UTC: a creation date has four digits for its year.
    constexpr std::uint64_t last = 253402300799;
    const std::string_view text = epoch;
    std::uint64_t value = 0;
    for (char c : text) {
        value = c >= '0' && c <= '9' && value <= last ? value * 10 + static_cast<std::uint64_t>(c - '0') : last + 1;
    }
    if (value > last) {
        const std::string shown = text.size() > 40 ? std::string(text.substr(0, 40)) + "..." : std::string(text);
        throw EngineError(errc::BadSourceDate, "SOURCE_DATE_EPOCH is \"" + shown +
                                                   "\"; it must be a whole number of seconds from 0 to " +
                                                   std::to_string(last));
    }
    return static_cast<std::time_t>(value);
}

// The file's objects replace the fourteen fonts only when the whole file
// reads; its objects keep their numbers, which must lie among the font
// numbers 5 to 18 so that no number is used twice.
void Production::loadFontDefinitions()
{
    useTob_ = false;
    tob_.clear();
    if (!opt_.fontDefinitions)
        return;
    sim::LineReader in;
    if (!in.open(*opt_.fontDefinitions))
        return;
    std::string line;
    while (in.next(line)) {
        sim::TermReader reader(line);
        sim::TobFact t;
        if (!reader.readTob(t)) {
            tob_.clear();
            return;
        }
        tob_.push_back(std::move(t));
    }
    if (in.failed()) {
        tob_.clear();
        return;
    }
    useTob_ = true;
}

void Production::writeDocumentObjects()
{
    // 1: catalog.
    const sim::CatalogFact *catalog = doc_.firstCatalog();
    emit(1, filled("<</Type /Catalog /Pages % 0 R /Outlines % 0 R % >> \nendobj\n",
                   {3, 19, catalog ? std::string_view(catalog->text) : std::string_view()}));

    // 2: information dictionary.
    const std::string date = dateText(creationDate(opt_));
    std::string info;
    if (const sim::InfoFact *i = doc_.firstInfo()) {
        std::string author, title, subject, keywords;
        if (plainstring(author, i->author) && plainstring(title, i->title) &&
            plainstring(subject, i->subject) && plainstring(keywords, i->keywords))
            info = filled("<</Author (%) /CreationDate (%) /Creator (%) /Producer (VANTREL PDF Generator %) "
                          "/Title (%) /Subject (%) /Keywords (%) >> \nendobj\n",
                          {author, date, escapetext(i->creator), opt_.profile.version, title, subject, keywords});
    }
    if (info.empty())
        info = filled("<</CreationDate (%) /Producer (VANTREL PDF Generator) >> \nendobj\n", {date});
    emit(2, info);

    // 3: pages tree.
    std::string kids;
    const std::size_t pages = doc_.pages().size();
    kids.reserve(pages * 10);
    static const Template kid("% 0 R ");
    for (std::size_t p = 1; p <= pages; ++p)
        kid.fill(kids, {pagesStart_ + static_cast<std::uint32_t>(p)});
    const sim::DefaultsFact *defaults = doc_.firstDefaults();
    std::string inherited = defaults ? pageattrs(defaults->attrs) : std::string();
    // A page must have a media box, its own or the page tree's: one that
    // has none gets US Letter from the tree, unless the defaults give one.
    auto hasMediaBox = [](const std::vector<sim::PageAttr> &attrs) {
        return std::any_of(attrs.begin(), attrs.end(), [](const sim::PageAttr &a) {
            return a.kind == sim::PageAttr::Kind::Paper ||
                   (a.kind == sim::PageAttr::Kind::Ex && a.text.find("/MediaBox") != std::string::npos);
        });
    };
    if (!(defaults && hasMediaBox(defaults->attrs)) &&
        std::any_of(doc_.pages().begin(), doc_.pages().end(),
                    [&](const sim::PageFact &p) { return !hasMediaBox(p.attrs); }))
        inherited += pageattrs({sim::PageAttr{sim::PageAttr::Kind::Paper, {0, 0, 8.5, 11}, {}}});
    emit(3, filled("<</Type /Pages /Kids [ % ] /Count % %>> \nendobj\n", {kids, pages, inherited}));

    // 4: procedure set.
    emit(4, "[ /PDF /Text ]\nendobj\n");

    // 5 to 18: fonts, or the font definitions file's objects; its last
    // fact is written first.
    if (useTob_) {
        std::vector<char> used(19, 0);
        for (auto t = tob_.rbegin(); t != tob_.rend(); ++t) {
            if (t->number < 5 || t->number > 18 || used[static_cast<std::size_t>(t->number)])
                continue;
            used[static_cast<std::size_t>(t->number)] = 1;
            const auto number = static_cast<std::uint32_t>(t->number);
            if (t->tail.empty() && t->fileName.empty()) {
                emit(number, t->head);
                continue;
            }
            emit(number, t->head);
            auto file = sim::findFile(t->fileName);
            sim::ReadableFile in;
            if (file && in.open(*file) == sim::ReadStatus::Ok && in.size() > 0)
                copyFile(in, *file);
            else
                out_->bytes(t->payload);
            out_->text(t->tail);
        }
    } else {
        // Symbol and ZapfDingbats keep their built-in encoding: the Latin
        // glyph names of WinAnsiEncoding are not in them, and readers that
        // honour the entry draw nothing for their text.
        for (unsigned k = 1; k <= 14; ++k)
            emit(k + 4, filled(k <= 12 ? "<</Type /Font /Subtype /Type1 /Name /F% /BaseFont /% "
                                         "/Encoding /WinAnsiEncoding >> \nendobj\n"
                                       : "<</Type /Font /Subtype /Type1 /Name /F% /BaseFont /% >> \nendobj\n",
                               {k, fontNames[k - 1]}));
    }

    // 19: outline root.
    if (firstBookmark_ && lastBookmark_ && countBookmarks_)
        emit(19, filled("<</First % 0 R /Last % 0 R /Count % >> \nendobj\n",
                        {*firstBookmark_, *lastBookmark_, *countBookmarks_}));
    else
        emit(19, "<</Count 0 >> \nendobj\n");
}

}  // namespace kordoc::pdf
