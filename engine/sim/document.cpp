// SPDX-License-Identifier: Apache-2.0
#include "document.h"

#include "errors.h"
#include "streamfile.h"

#include <algorithm>

namespace kordoc::sim {

// Empties every fact table and also drops the index, the stream looks and the stream file, so
// nothing found for the old snippets can answer for new ones.
void Document::clear()
{
    catalogs_.clear();
    infos_.clear();
    defaults_.clear();
    snippets_.clear();
    pages_.clear();
    tocs_.clear();
    forgetIndex();
    forgetStreamLooks();
    streamFile_.reset();
}

const StreamFile &Document::streamFile() const
{
    // Reached only for a snippet whose stream was left in its file while the document holds no
    // such file.
    if (!streamFile_)
        throw EngineError(errc::Internal, "a stream left in its sim file has no file to be read from");
    return *streamFile_;
}

void Document::checkStreamFileUnchanged() const
{
    if (streamFile_)
        streamFile_->checkUnchanged();
}

bool Document::empty() const
{
    return catalogs_.empty() && infos_.empty() && defaults_.empty() && snippets_.empty() && pages_.empty() &&
           tocs_.empty();
}

void Document::append(Fact fact)
{
    std::visit(
        [this](auto &&f) {
            using T = std::decay_t<decltype(f)>;
            // Snippets go through append(SnippetFact) rather than straight into the table, so the
            // index and the stream looks stay true; the last branch takes the remaining kind, the
            // table of contents facts.
            if constexpr (std::is_same_v<T, CatalogFact>)
                catalogs_.push_back(std::move(f));
            else if constexpr (std::is_same_v<T, InfoFact>)
                infos_.push_back(std::move(f));
            else if constexpr (std::is_same_v<T, DefaultsFact>)
                defaults_.push_back(std::move(f));
            else if constexpr (std::is_same_v<T, SnippetFact>)
                append(std::move(f));
            else if constexpr (std::is_same_v<T, PageFact>)
                pages_.push_back(std::move(f));
            else
                tocs_.push_back(std::move(f));
        },
        std::move(fact));
}

void Document::append(SnippetFact fact)
{
    // The new snippet has no looks, and looks are kept only while every snippet has them, so they
    // are all dropped here.
    forgetStreamLooks();
    snippets_.push_back(std::move(fact));
    if (indexKind_ != IndexKind::None)
        indexSnippet(static_cast<std::uint32_t>(snippets_.size() - 1));
}

void Document::indexSnippet(std::uint32_t position) const
{
    const SnippetFact &s = snippets_[position];
    // An in-order table stays its own index while snippet n arrives at position n - 1; the first
    // mismatch rebuilds the whole index as a list or a map, and that rebuild indexes this snippet
    // too.
    if (indexKind_ == IndexKind::InOrder) {
        if (s.id == position + 1)
            return;
        // The first snippet out of order: the table gets an index of its
        // own, this snippet included.
        buildIndex();
        return;
    }
    // With 10 snippets, listLimit is 2 * 10 + 1024 = 1044: number 50 grows a list of 40 entries to
    // 60, while number 2000 moves everything into the map.
    if (indexKind_ == IndexKind::List && s.id >= byNumber_.size()) {
        // Beyond the list: it grows by half at least, so that adding
        // snippets in ascending numbers stays linear; a number far beyond
        // the table's size moves the index into the map for good.
        if (s.id <= listLimit(snippets_.size()))
            byNumber_.resize(std::max<std::size_t>(std::size_t(s.id) + 1, byNumber_.size() + byNumber_.size() / 2),
                             IndexEntry{npos, npos});
        else
            moveIndexToMap();
    }
    IndexEntry *entry;
    if (indexKind_ == IndexKind::List) {
        // For a duplicate number the earlier position is kept, which is how findSnippet returns
        // the first snippet with the number.
        entry = &byNumber_[s.id];
        if (entry->first == npos)
            entry->first = position;
    } else {
        // try_emplace leaves an existing entry untouched, so here too the first position of a
        // duplicate number wins.
        entry = &index_.try_emplace(s.id, IndexEntry{position, npos}).first->second;
    }
    // Set independently of first, because the first snippet with a number may lack geometry while
    // a later one with the same number has it.
    if (entry->firstWithGeometry == npos && s.hasGeometry())
        entry->firstWithGeometry = position;
}

// One pass finds the highest number and checks the order; numbers 1, 3 give highest 3 and an
// entry-per-number list of four entries.
void Document::buildIndex() const
{
    forgetIndex();
    std::uint32_t highest = 0;
    bool inOrder = true;
    for (std::size_t i = 0; i < snippets_.size(); ++i) {
        highest = std::max(highest, snippets_[i].id);
        inOrder = inOrder && snippets_[i].id == i + 1;
    }
    if (inOrder) {
        indexKind_ = IndexKind::InOrder;
        return;
    }
    indexKind_ = highest <= listLimit(snippets_.size()) ? IndexKind::List : IndexKind::Map;
    if (indexKind_ == IndexKind::List)
        byNumber_.assign(std::size_t(highest) + 1, IndexEntry{npos, npos});
    else
        index_.reserve(snippets_.size());
    // indexKind_ is List or Map by now, so indexSnippet never calls back into buildIndex.
    for (std::uint32_t i = 0; i < snippets_.size(); ++i)
        indexSnippet(i);
}

void Document::moveIndexToMap() const
{
    index_.reserve(snippets_.size());
    // Entries whose first is still npos were never filled by a snippet and are not carried over.
    for (std::uint32_t id = 0; id < byNumber_.size(); ++id)
        if (byNumber_[id].first != npos)
            index_.emplace(id, byNumber_[id]);
    byNumber_ = {};
    indexKind_ = IndexKind::Map;
}

void Document::forgetIndex() const
{
    index_.clear();
    byNumber_ = {};
    indexKind_ = IndexKind::None;
}

const SnippetFact *Document::findSnippet(std::uint32_t id, bool geometry) const
{
    // The index is built on first use and then kept up to date as snippets are appended.
    if (indexKind_ == IndexKind::None)
        buildIndex();
    if (indexKind_ == IndexKind::InOrder) {
        // Number 0 and numbers past the table size have no snippet in an in-order table, where
        // each number appears exactly once.
        if (id == 0 || id > snippets_.size())
            return nullptr;
        const SnippetFact &s = snippets_[id - 1];
        return !geometry || s.hasGeometry() ? &s : nullptr;
    }
    const IndexEntry *entry;
    if (indexKind_ == IndexKind::List) {
        if (id >= byNumber_.size())
            return nullptr;
        entry = &byNumber_[id];
    } else {
        auto it = index_.find(id);
        if (it == index_.end())
            return nullptr;
        entry = &it->second;
    }
    const std::uint32_t pos = geometry ? entry->firstWithGeometry : entry->first;
    return pos == npos ? nullptr : &snippets_[pos];
}

// Positions change, so both the index and the looks, which are kept by position, are dropped.
void Document::replaceSnippets(std::vector<SnippetFact> snippets)
{
    forgetStreamLooks();
    snippets_ = std::move(snippets);
    forgetIndex();
}

std::vector<SnippetFact> Document::takeSnippets()
{
    forgetStreamLooks();
    std::vector<SnippetFact> s = std::move(snippets_);
    snippets_.clear();
    forgetIndex();
    return s;
}

std::vector<PageFact> Document::takePages()
{
    std::vector<PageFact> p = std::move(pages_);
    pages_.clear();
    return p;
}

void Document::replacePages(std::vector<PageFact> pages) { pages_ = std::move(pages); }

void Document::append(SnippetFact fact, const TextLook &look)
{
    // Looks are kept only while every snippet of the table has one.
    const bool keep = looks_.known.size() == snippets_.size() &&
                      look.statementLines.size() < UINT32_MAX - looks_.lines.size() &&
                      (look.number == std::string_view::npos || look.number < StreamLooks::noNumber);
    if (!keep) {
        append(std::move(fact));
        return;
    }
    snippets_.push_back(std::move(fact));
    if (indexKind_ != IndexKind::None)
        indexSnippet(static_cast<std::uint32_t>(snippets_.size() - 1));
    // firsts needs a leading 0 so that snippet i's lines always lie between firsts[i] and firsts[i
    // + 1].
    if (looks_.firsts.empty())
        looks_.firsts.push_back(0);
    looks_.known.push_back(1);
    looks_.found.push_back({look.pieces,
                            look.number == std::string_view::npos ? StreamLooks::noNumber
                                                                  : static_cast<std::uint32_t>(look.number),
                            look.carriageReturns});
    looks_.lines.insert(looks_.lines.end(), look.statementLines.begin(), look.statementLines.end());
    looks_.firsts.push_back(static_cast<std::uint32_t>(looks_.lines.size()));
}

void Document::keepStreamLooks(StreamLooks looks)
{
    const std::size_t n = snippets_.size();
    // The looks are accepted only when each vector has the length this table needs and the last
    // offset ends exactly at the end of lines.
    if (looks.known.size() != n || looks.firsts.size() != n + 1 || (!looks.found.empty() && looks.found.size() != n) ||
        looks.firsts.back() != looks.lines.size()) {
        forgetStreamLooks();  // not this table's
        return;
    }
    looks_ = std::move(looks);
}

Document::StreamLooks Document::takeStreamLooks()
{
    StreamLooks looks = std::move(looks_);
    forgetStreamLooks();
    return looks;
}

std::optional<std::span<const std::uint32_t>> Document::statementLines(std::size_t position) const
{
    // Nothing is given for a stream with carriage returns, since its lines are counted in a copy
    // without them.
    if (position >= looks_.known.size() || !looks_.known[position] ||
        (!looks_.found.empty() && looks_.found[position].carriageReturns))
        return std::nullopt;
    return std::span<const std::uint32_t>(looks_.lines.data() + looks_.firsts[position],
                                          looks_.lines.data() + looks_.firsts[position + 1]);
}

void Document::forgetStreamLooks() { looks_ = StreamLooks{}; }

}  // namespace kordoc::sim
