// SPDX-License-Identifier: Apache-2.0
// The sim document: six ordered fact tables, one per kind. Adding appends
// to the kind's table; the order between kinds is not kept.
#pragma once

#include "facts.h"
#include "streamlook.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace kordoc::sim {

class StreamFile;

class Document {
public:
    void clear();
    void append(Fact fact);
    void append(SnippetFact fact);
    void append(PageFact fact) { pages_.push_back(std::move(fact)); }

    // Of catalog, info and defaults only the first fact counts.
    const CatalogFact *firstCatalog() const { return catalogs_.empty() ? nullptr : &catalogs_.front(); }
    const InfoFact *firstInfo() const { return infos_.empty() ? nullptr : &infos_.front(); }
    const DefaultsFact *firstDefaults() const { return defaults_.empty() ? nullptr : &defaults_.front(); }

    const std::vector<CatalogFact> &catalogs() const { return catalogs_; }
    const std::vector<InfoFact> &infos() const { return infos_; }
    const std::vector<DefaultsFact> &defaults() const { return defaults_; }
    const std::vector<SnippetFact> &snippets() const { return snippets_; }
    const std::vector<PageFact> &pages() const { return pages_; }
    const std::vector<TocFact> &tocs() const { return tocs_; }

    // The first snippet with this number; with `geometry`, the first one
    // whose Rect has four and whose Matrix has six elements. An index keeps
    // this constant-time: production asks once per page element.
    const SnippetFact *findSnippet(std::uint32_t id, bool geometry = false) const;

    // Tables replaced whole by the rewriting steps of automatic pages.
    // The tables are moved out (leaving them empty) so that rewriting does
    // not copy every stream.
    void replaceSnippets(std::vector<SnippetFact> snippets);
    void replacePages(std::vector<PageFact> pages);
    std::vector<SnippetFact> takeSnippets();
    std::vector<PageFact> takePages();

    bool empty() const;

    // What is known of the snippets' streams (streamlook.h), by table
    // position: the reader finds it as it reads each stream, and automatic
    // pages keep it true of the streams they rewrite, so that neither they
    // nor production go through every stream again. Any other change to the
    // snippets forgets it. Snippet i is known when known[i]; its statement
    // lines are lines[firsts[i]] up to lines[firsts[i + 1]]; `found` holds
    // what else the reader found, until automatic pages have used it.
    struct StreamLooks {
        struct Found {
            std::uint32_t pieces = 1;
            std::uint32_t number = noNumber;  // where the first "$p" stands
            bool carriageReturns = false;
        };
        static constexpr std::uint32_t noNumber = UINT32_MAX;
        std::vector<char> known;
        std::vector<Found> found;
        std::vector<std::uint32_t> firsts, lines;
    };
    // Appends a snippet and what was found in its stream as it was read.
    void append(SnippetFact fact, const TextLook &look);
    const StreamLooks &streamLooks() const { return looks_; }
    // Takes them over when they are about this table; forgets them if not.
    void keepStreamLooks(StreamLooks looks);
    StreamLooks takeStreamLooks();
    // Where the lines that may be statements start in the stream of the
    // snippet at `position`, when known and the stream has no carriage
    // return (its lines are then read from a copy without them).
    std::optional<std::span<const std::uint32_t>> statementLines(std::size_t position) const;

    // The file that streams left in it stand in (StreamInFile), if any.
    void setStreamFile(std::shared_ptr<const StreamFile> file) { streamFile_ = std::move(file); }
    // The file a snippet's stream was left in (fact.streamInFile()); one
    // the document has none for is an error of the program.
    const StreamFile &streamFile() const;
    // Throws EngineError (FileChanged) when the document has a file that is
    // no longer the one it was read from (StreamFile::checkUnchanged).
    void checkStreamFileUnchanged() const;

private:
    struct IndexEntry {
        std::uint32_t first;
        std::uint32_t firstWithGeometry;  // npos when none
    };
    static constexpr std::uint32_t npos = UINT32_MAX;
    // Numbers up to this, for a table of n snippets, are indexed in the list.
    static std::uint64_t listLimit(std::size_t n) { return 2 * static_cast<std::uint64_t>(n) + 1024; }
    void indexSnippet(std::uint32_t position) const;
    void moveIndexToMap() const;
    void forgetStreamLooks();
    void buildIndex() const;
    void forgetIndex() const;

    std::vector<CatalogFact> catalogs_;
    std::vector<InfoFact> infos_;
    std::vector<DefaultsFact> defaults_;
    std::vector<SnippetFact> snippets_;
    std::vector<PageFact> pages_;
    std::vector<TocFact> tocs_;

    // How snippets are found by number. A table numbered 1, 2, 3 ... in
    // order, as every renumbered document and most pushed ones are, is its
    // own index: snippet n stands at position n - 1. Otherwise numbers up to
    // listLimit go into a list by number, one step to an entry where a hash
    // map would take a trip through memory to its node, and a table with
    // numbers far beyond its size into the map.
    enum class IndexKind : std::uint8_t { None, InOrder, List, Map };
    mutable IndexKind indexKind_ = IndexKind::None;
    mutable std::vector<IndexEntry> byNumber_;
    mutable std::unordered_map<std::uint32_t, IndexEntry> index_;

    StreamLooks looks_;
    std::shared_ptr<const StreamFile> streamFile_;
};

}  // namespace kordoc::sim
