// SPDX-License-Identifier: Apache-2.0
// One production run. All object numbers are planned before the first byte
// is written; then every object is built and written in file order, so the
// PDF is never held in memory as a whole.
#pragma once

#include "../sim/document.h"
#include "../sim/fileaccess.h"
#include "../sim/reader.h"
#include "batches.h"
#include "formcontent.h"
#include "pdfwriter.h"
#include "produce.h"
#include "../text/streamlayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kordoc::pdf {

// An annotation object of a snippet, the same for every placement of it
// except for its number.
struct AnnotationObject {
    std::string text;  // the whole object text, or the sound link's text before its number
    bool sound = false;
    std::string afterNumber;  // sound link: the text after the sound object's number
    std::string soundHead;
    std::string soundFile;
    long long soundSize = 0;
    // Objects it takes: two for a sound link (the link and its sound).
    unsigned objects() const { return sound ? 2 : 1; }
};

// One annotation of a snippet. Most are made again for each placement from
// their statement's line in the stream text, so a document of many links
// does not hold their texts; those that depend on files (movies, and sounds
// whose size was measured) or whose stream had carriage returns are kept
// whole.
struct AnnotationEntry {
    static constexpr std::uint64_t keptBit = std::uint64_t(1) << 63;
    std::uint64_t value = 0;  // where the statement's line starts in the stream text, or keptBit and an index

    static AnnotationEntry atLine(std::size_t line) { return {line}; }
    static AnnotationEntry keptAt(std::size_t index) { return {keptBit | index}; }
    bool kept() const { return (value & keptBit) != 0; }
    std::size_t line() const { return static_cast<std::size_t>(value); }
    std::size_t index() const { return static_cast<std::size_t>(value & ~keptBit); }
};
// A snippet's stream as read once per run: one per snippet of the table,
// kept small, since a document may have a hundred thousand.
struct Extraction {
    static constexpr std::uint32_t noFile = UINT32_MAX;
    const sim::SnippetFact *fact = nullptr;  // whose rect and stream were read; null: not read
    std::uint32_t fileText = noFile;         // the file's text, when the stream is a file
    std::uint32_t firstAnnotation = 0, annotations = 0;  // its entries
    std::uint32_t firstVerdict = 0, verdicts = 0;        // of a stream left in its file: its statement lines' verdicts
    bool ok = false;
    // Set by text::layoutStream (it has a wrap or pagenumber statement);
    // with page numbers, each page that places it gets a form of its own.
    bool laidOut = false, numbered = false;
    std::uint64_t annotationObjects = 0;  // the objects a placement takes
};

struct ImageRecord {
    std::uint32_t objNo = 0;
    std::uint32_t id = 0;
    double scale[4] = {0, 0, 0, 0};
    double width = 0, height = 0, e = 0, f = 0;
    std::string head;
    std::string file;
    long long size = 0;
};

class Production {
public:
    Production(const sim::Document &doc, const ProduceOptions &options);
    void run(ByteSink &sink);

    // Pieces shared with tests.
    static std::string pageattrs(const std::vector<sim::PageAttr> &attrs);
    static void appendPageattrs(std::string &text, const std::vector<sim::PageAttr> &attrs);
    static std::string destination(const sim::Target &target);

private:
    // Planning, in the order the objects will stand in the file.
    void planBookmarks();
    void annotationpass();
    // The object text of a note, movie or link statement of the snippet;
    // false when its box does not hold four numbers.
    bool annotationObject(const sim::Statement &st, const sim::SnippetFact &fact, AnnotationObject &a);
    void imagepass();
    // Whether the image pass makes the snippet an Image XObject.
    static bool isImageSnippet(const sim::SnippetFact &s);
    void planForms();
    // The forms of their own that snippets with page numbers get, one for
    // each page that places one.
    void planNumberedForms();
    void planNumbers();
    void loadFontDefinitions();

    // Writing.
    void writeHeader();
    void writeDocumentObjects();
    void writeBookmarks();
    void makefontresource();
    void writeAnnotations();
    void writeImages();
    void writeForms();
    void writeNumberedForms();
    void writeContents();
    void writePages();
    void writeTrailer();

    // The snippets pages name that get no object, each said once.
    void reportUnmade();
    // Whether snippet id has an object: a picture, or a text with its form
    // (with page numbers, a form on each page that places it).
    bool made(std::int32_t id) const
    {
        return id > 0 && static_cast<std::uint32_t>(id) < made_.size() && made_[static_cast<std::uint32_t>(id)];
    }
    // The box a text snippet's form takes: its own, or, for the name of a
    // picture that is not there, the box the picture would have had, so
    // that the name shows where the picture was to be.
    static std::span<const double> formBox(const sim::SnippetFact &s, std::array<double, 4> &scratch);

    void emit(std::uint32_t number, std::string_view text);
    void emitWithFile(std::uint32_t number, std::string_view head, const std::string &file, long long size,
                      std::string_view tail);
    // Copies the file's bytes (its size at opening) into the output; one
    // that ends early fails with 2104.
    void copyFile(sim::ReadableFile &in, const std::string &file);
    void beginObject(std::uint32_t number);
    // Writes a batch of finished objects (batches.h), each with `marks`
    // progress marks.
    void writeBatch(Batch &batch, std::string_view marks);
    void progress(std::string_view text);

    std::string tocObject(const sim::TocFact &toc);
    // Room for a page's snippet numbers, sorted, and which were written.
    struct NamedOnce {
        std::vector<std::int32_t> ids;
        std::vector<char> written;
    };
    // Names each snippet of page p that has an object once, with the object
    // formObject gives.
    void appendPageresources(std::string &text, std::size_t p, NamedOnce &named) const;
    // The object page p places as /Snip`id`: the snippet's form, or the
    // page's own form of it when it has page numbers.
    std::uint32_t formObject(std::size_t p, std::int32_t id) const;
    // The Form XObject of a text snippet: its content laid out (with these
    // page numbers) or built as its lines stand, in the box formBox gives.
    // Returns the lines the box cuts off.
    std::uint64_t writeForm(Batch &batch, std::uint32_t number, const Extraction &x, const text::PageNumbers &numbers,
                            FormContent &content);
    // Names the snippets whose forms cut lines off.
    void reportOverflow();
    bool tocWritten(std::uint32_t id) const;
    // The extraction of snippet id, or null when it was not read.
    const Extraction *extraction(std::int64_t id) const;
    // The annotation objects of page p (plan made).
    std::uint64_t annotationsOnPage(std::size_t p) const;
    // The text the statement lines of x stand in: the file its stream
    // names, the stream, or for a stream left in the sim file only the
    // statement text it keeps (the forms read that one's whole text).
    std::string_view streamText(const Extraction &x) const;
    // The object of an annotation entry: a kept one, or one made again
    // into `scratch`.
    const AnnotationObject &annotationOf(const Extraction &x, const AnnotationEntry &e, AnnotationObject &scratch);

    const sim::Document &doc_;
    const ProduceOptions &opt_;
    RunReport ownReport_;
    RunReport &report_;
    PdfWriter *out_ = nullptr;
    std::unique_ptr<char[]> copyBuffer_;
    std::vector<std::uint64_t> offsets_;  // by object number; noOffset for free numbers

    // Numbering plan.
    std::uint32_t tocTop_ = 0;  // highest outline item id
    std::uint32_t fontresStart_ = 0, annotStart_ = 0, snippetsStart_ = 0;
    std::uint32_t contentsStart_ = 0, pagesStart_ = 0, highest_ = 0;

    // Bookmarks.
    std::optional<std::uint32_t> firstBookmark_, lastBookmark_, countBookmarks_;
    std::vector<char> tocHasObject_;  // by toc table position
    std::vector<char> tocIdState_;    // by id: 0 not met, 1 met, 2 has an object

    // Annotations and streams.
    std::vector<Extraction> extracted_;  // by the table position of the snippet read
    std::vector<std::string> fileTexts_;
    std::vector<AnnotationEntry> annotationEntries_;
    std::vector<LineVerdict> verdicts_;  // Extraction::firstVerdict counts in it
    std::vector<AnnotationObject> keptAnnotations_;
    std::vector<std::uint32_t> pageFirstAnnotation_;
    std::uint64_t annotationCount_ = 0;

    // Snippet XObjects.
    std::vector<ImageRecord> images_;
    std::unordered_map<std::uint32_t, std::size_t> imageById_;
    std::string formResources_;
    std::vector<std::uint32_t> forms_;  // table positions of the snippets that get a form
    std::vector<char> made_;            // by id: the snippet has an object
    bool allMade_ = false;              // every snippet of the table has one
    std::uint32_t snippetTop_ = 0;
    // Forms with page numbers, in page order: the page and the snippet's
    // table position; those of page p from pageFirstNumbered_[p] on.
    struct NumberedForm {
        std::uint32_t page = 0, position = 0;
    };
    std::vector<NumberedForm> numberedForms_;
    std::vector<std::uint32_t> pageFirstNumbered_;
    std::uint32_t numberedStart_ = 0;
    bool anyNumbered_ = false;  // a snippet read has page numbers
    // The lines each form cuts off, by its index in forms_ and in
    // numberedForms_ (each written by the thread that makes the form).
    std::vector<std::uint64_t> formsPast_, numberedPast_;

    // Fonts from a font definitions file, in file order.
    std::vector<sim::TobFact> tob_;
    bool useTob_ = false;
};

// Above this, numbers would make the cross-reference table unreasonably
// large: outline item ids and snippet ids beyond it get no object.
inline constexpr std::uint32_t maxPlannedId = 8000000;

}  // namespace kordoc::pdf
