// SPDX-License-Identifier: Apache-2.0
// The facts of a sim document and the stream statements read from text
// streams. Every value is owned: a stored fact is independent of the text
// it was read from, but for a stream left in its file (StreamInFile).
#pragma once

#include "boxed.h"
#include "smalllist.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kordoc::sim {

// One page attribute: paper(X1,Y1,X2,Y2), crop(X1,Y1,X2,Y2) or ex(Text).
struct PageAttr {
    enum class Kind : std::uint8_t { Paper, Crop, Ex };
    Kind kind = Kind::Paper;
    double box[4] = {0, 0, 0, 0};  // Paper and Crop, in inches
    std::string text;              // Ex
    bool operator==(const PageAttr &) const = default;
};

// Link target go(N,S) or goto(N,S).
struct Target {
    enum class Kind : std::uint8_t { Go, Goto };
    Kind kind = Kind::Go;
    std::int32_t page = 0;
    std::string text;
    bool operator==(const Target &) const = default;
};

// Children of a bookmark: sub(Count,First,Last) or empty.
struct Kids {
    bool sub = false;
    std::uint32_t count = 0, first = 0, last = 0;
    bool operator==(const Kids &) const = default;
};

struct CatalogFact {
    std::string text;
    bool operator==(const CatalogFact &) const = default;
};

struct InfoFact {
    std::string author, creator, title, subject, keywords;
    bool operator==(const InfoFact &) const = default;
};

struct DefaultsFact {
    std::vector<PageAttr> attrs;
    bool operator==(const DefaultsFact &) const = default;
};

// A long text stream the generator left where it stands in the sim file
// instead of holding it (readFactFile): its escaped text takes escapedSize
// bytes from offset, and unescaped it is size bytes long, with one piece, no
// "$p" and no carriage return. What is held is the text of its lines that
// may be statements (maybeStatement), each ended by a line feed.
struct StreamInFile {
    std::uint64_t offset = 0, escapedSize = 0, size = 0;
    std::string statementText;
    bool operator==(const StreamInFile &) const = default;
};

// A document may hold a million snippets: Rect and Matrix are held in
// place at the sizes they have to have, and a stream left in the file,
// which few are, costs the others a pointer.
struct SnippetFact {
    std::uint32_t id = 0;
    std::uint8_t flag = 0;
    SmallList<double, 4> rect;
    SmallList<double, 6> matrix;
    std::string stream;    // empty when the stream stays in the file
    Boxed<StreamInFile> inFile;  // empty unless the stream stays in the file
    bool hasGeometry() const { return rect.size() == 4 && matrix.size() == 6; }
    bool streamInFile() const { return static_cast<bool>(inFile); }
    bool operator==(const SnippetFact &) const = default;
};

struct PageFact {
    std::vector<PageAttr> attrs;
    SmallList<std::int32_t, 4> ids;  // most pages place a few snippets
    bool operator==(const PageFact &) const = default;
};

struct TocFact {
    std::uint32_t id = 0;
    std::string title;
    Target target;
    std::uint32_t parent = 0, prev = 0, next = 0;
    Kids kids;
    bool operator==(const TocFact &) const = default;
};

// The six kinds, in declaration order: reading tries the names in this
// order and saving writes the kinds in it.
using Fact = std::variant<CatalogFact, InfoFact, DefaultsFact, SnippetFact, PageFact, TocFact>;

// Stream statements: not facts of the document, but lines of text streams.
struct TextAnnotationStmt {
    std::vector<double> rect;
    std::string extra, contents;
};
struct AnnotStmt {
    std::vector<double> rect;
    std::string extra, movie;  // the movie file, optionally after its width and height
};
struct LinkStmt {
    std::vector<double> rect;
    std::string border;
    Target target;
};
struct UseFontStmt {
    std::uint32_t font = 0, size = 0;
};
struct PdfStmt {
    std::string text;
};
// wrap(Align) and wrap(Align,Overflow): the words as written (a name or a
// string), told apart where the text is set, which reports one it does not
// know.
struct WrapStmt {
    std::string align, overflow;
};
struct PageNumberStmt {
    std::string format;
};
// include(File): the lines of a text file, set where the line stands.
// Followed in a snippet's own text only (includes.h); elsewhere it does
// nothing.
struct IncludeStmt {
    std::string file;
};

using Statement =
    std::variant<TextAnnotationStmt, AnnotStmt, LinkStmt, UseFontStmt, PdfStmt, WrapStmt, PageNumberStmt, IncludeStmt>;

}  // namespace kordoc::sim
