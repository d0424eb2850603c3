// SPDX-License-Identifier: Apache-2.0
#include "production.h"

#include "../sim/autopages.h"
#include "../sim/console.h"
#include "../sim/errors.h"
#include "../sim/fileaccess.h"
#include "format.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kordoc::pdf {

namespace {
constexpr std::uint64_t noOffset = UINT64_MAX;
}

Production::Production(const sim::Document &doc, const ProduceOptions &options)
    : doc_(doc), opt_(options), ownReport_(options.profile.console),
      report_(options.report ? *options.report : ownReport_)
{
}

void Production::progress(std::string_view text) { report_.say(text); }

void Production::run(ByteSink &sink)
{
    // The document's index of snippet numbers is made now, before any
    // thread reads it.
    (void)doc_.findSnippet(0);
    // Readers refuse a PDF whose page tree is empty, or show nothing.
    if (doc_.pages().empty())
        report_.warn("The PDF has no pages: no apage line was read");
    planBookmarks();
    annotationpass();
    imagepass();
    planForms();
    planNumberedForms();
    reportUnmade();
    planNumbers();
    loadFontDefinitions();

    PdfWriter writer(sink);
    out_ = &writer;
    offsets_.assign(std::size_t(highest_) + 1, noOffset);
    writeHeader();
    writeDocumentObjects();
    writeBookmarks();
    makefontresource();
    writeAnnotations();
    writeImages();
    writeForms();
    writeNumberedForms();
    // The forms read the streams left in the sim file for the last time: if
    // the file is no longer the one the facts came from, the PDF would mix
    // the two.
    doc_.checkStreamFileUnchanged();
    writeContents();
    writePages();
    writeTrailer();
    writer.flush();
    out_ = nullptr;
    reportOverflow();
}

// Every section reserves the numbers that references into it can name, so
// that no number is used twice whatever the document holds. A plan beyond
// what a PDF may hold is refused before the first byte is written.
void Production::planNumbers()
{
    const std::uint64_t pages = doc_.pages().size();
    const std::uint64_t highest =
        19 + std::uint64_t(tocTop_) + 1 + annotationCount_ + snippetTop_ + numberedForms_.size() + 2 * pages;
    if (highest > sim::pdfObjectLimit)
        throw EngineError(errc::TooManyObjects, "the PDF would need " + std::to_string(highest) +
                                                    " objects; a PDF holds at most " +
                                                    std::to_string(sim::pdfObjectLimit));
    std::uint32_t head = 19 + tocTop_;
    fontresStart_ = head;
    head += 1;
    annotStart_ = head;
    head += static_cast<std::uint32_t>(annotationCount_);
    snippetsStart_ = head;
    head += snippetTop_;
    numberedStart_ = head;
    head += static_cast<std::uint32_t>(numberedForms_.size());
    contentsStart_ = head;
    head += static_cast<std::uint32_t>(pages);
    pagesStart_ = head;
    head += static_cast<std::uint32_t>(pages);
    highest_ = head;
}

void Production::beginObject(std::uint32_t number)
{
    progress("--");
    if (number < offsets_.size() && offsets_[number] == noOffset)
        offsets_[number] = out_->offset();
    std::string line;
    appendNumber(line, number);
    line += " 0 obj\n";
    out_->text(line);
}

void Production::writeBatch(Batch &batch, std::string_view marks)
{
    // The marks of the batch's objects go to the console at once: the same
    // text as one mark per object, in one call instead of hundreds.
    if (report_.console() && !batch.numbers.empty()) {
        std::string all;
        all.reserve(marks.size() * batch.numbers.size());
        for (std::size_t k = 0; k < batch.numbers.size(); ++k)
            all += marks;
        progress(all);
    }
    for (std::size_t k = 0; k < batch.numbers.size(); ++k)
        if (const std::uint32_t n = batch.numbers[k]; n < offsets_.size() && offsets_[n] == noOffset)
            offsets_[n] = out_->offset() + batch.starts[k];
    out_->takeOver(batch.bytes);
    if (batch.failure)
        std::rethrow_exception(batch.failure);
}

void Production::emit(std::uint32_t number, std::string_view text)
{
    beginObject(number);
    out_->text(text);
}

// Picture and sound bytes are copied from their files as the object is
// written, a piece at a time, so that no file is ever held whole. A file
// that is no longer what it was when its /Length was taken would make the
// stream lie about its length: that fails the run instead.
void Production::emitWithFile(std::uint32_t number, std::string_view head, const std::string &file, long long size,
                              std::string_view tail)
{
    beginObject(number);
    out_->text(head);
    sim::ReadableFile in;
    if (in.open(file) != sim::ReadStatus::Ok || static_cast<long long>(in.size()) != size)
        throw EngineError(errc::FileChanged, file + " changed or vanished while the PDF was made");
    copyFile(in, file);
    out_->text(tail);
}

void Production::copyFile(sim::ReadableFile &in, const std::string &file)
{
    constexpr std::size_t pieceSize = 1 << 18;
    if (!copyBuffer_)
        copyBuffer_ = std::make_unique<char[]>(pieceSize);
    std::uint64_t left = in.size();
    while (left > 0) {
        const long long n = in.read(copyBuffer_.get(), pieceSize);
        if (n <= 0)
            throw EngineError(errc::FileChanged, file + " changed or vanished while the PDF was made");
        out_->bytes(std::string_view(copyBuffer_.get(), static_cast<std::size_t>(n)));
        left -= static_cast<std::uint64_t>(n);
    }
}

void Production::writeHeader()
{
    std::string h = "%PDF-1.2\n%\xAB\xF6\x8B" "Binary non-editable file\n%Generated by Korvel ";
    h += opt_.profile.version;
    h += "\n%https://korvel.example/\n";
    out_->text(h);
}

void Production::writeTrailer()
{
    const std::uint64_t xref = out_->offset();
    const std::uint32_t size = highest_ + 1;
    std::string t = "xref\n0 ";
    appendNumber(t, size);
    t += '\n';
    // Numbers planned but left without an object are free entries, linked
    // in ascending order from object 0.
    std::vector<std::uint32_t> free;
    for (std::uint32_t n = 1; n < size; ++n)
        if (offsets_[n] == noOffset)
            free.push_back(n);
    std::size_t nextFree = 0;  // in free: the one after the entry being written
    auto following = [&] { return nextFree < free.size() ? free[nextFree] : 0u; };
    // Each entry is ten digits, a blank, five digits, a blank, a letter and
    // a line end: 20 bytes, written in place with its CR LF already, so
    // that the hundreds of thousands of lines go to the file as they are,
    // a writer's buffer at a time. The ten digits are two halves of five,
    // each within 32 bits.
    std::string table(PdfWriter::bufferSize, '\0');
    std::size_t used = 0;
    auto entry = [&](std::uint64_t value, const char (&rest)[11]) {
        char *line = table.data() + used;
        auto five = [](char *at, std::uint32_t v) {
            for (int i = 4; i >= 0; --i, v /= 10)
                at[i] = static_cast<char>('0' + v % 10);
        };
        five(line, static_cast<std::uint32_t>(value / 100000 % 100000));
        five(line + 5, static_cast<std::uint32_t>(value % 100000));
        std::memcpy(line + 10, rest, 10);
        used += 20;
        if (table.size() - used < 20) {
            out_->bytes(std::string_view(table.data(), used));
            used = 0;
        }
    };
    out_->text(t);
    t.clear();
    entry(following(), " 65535 f\r\n");
    for (std::uint32_t n = 1; n < size; ++n) {
        if (offsets_[n] == noOffset) {
            ++nextFree;
            entry(following(), " 65535 f\r\n");
        } else {
            entry(offsets_[n], " 00000 n\r\n");
        }
    }
    out_->bytes(std::string_view(table.data(), used));
    t += "trailer\n<</Size ";
    appendNumber(t, size);
    t += " /Root 1 0 R /Info 2 0 R >>\nstartxref\n";
    appendNumber(t, static_cast<unsigned long long>(xref));
    t += "\n%%EOF\n";
    out_->text(t);
}

namespace {

ProduceOptions withCreationTime(const ProduceOptions &options)
{
    ProduceOptions o = options;
    if (!o.creationTime)
        if (auto epoch = sourceDateEpoch()) {
            o.creationTime = *epoch;
            o.creationTimeUtc = true;
        }
    return o;
}

}  // namespace

void producefile(const sim::Document &doc, ByteSink &sink, const ProduceOptions &options)
{
    try {
        const ProduceOptions o = withCreationTime(options);
        Production(doc, o).run(sink);
    } catch (const std::bad_alloc &) {
        throw EngineError(errc::OutOfMemory, "not enough memory to make the PDF");
    }
}

void producefile(const sim::Document &doc, const std::string &fileName, const ProduceOptions &options)
{
    try {
        const ProduceOptions o = withCreationTime(options);
        sim::OutputFile file(fileName, o.temporaryWatch);
        FileSink sink(file);
        Production(doc, o).run(sink);
        file.commit(o.replaceExisting ? sim::OutputFile::Existing::Replace : sim::OutputFile::Existing::Keep);
    } catch (const std::bad_alloc &) {
        throw EngineError(errc::OutOfMemory, "not enough memory to make the PDF");
    }
}

}  // namespace kordoc::pdf
