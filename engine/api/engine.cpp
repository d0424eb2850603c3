// SPDX-License-Identifier: Apache-2.0
#include "engine.h"

#include "sim/autopages.h"
#include "sim/errorfile.h"
#include "sim/errors.h"
#include "sim/writer.h"
#include "pdf/textconvert.h"
#include "sim/fileaccess.h"
#include "sim/includes.h"
#include "sim/streamlook.h"
#include "text/flow.h"
#include "text/streamlayout.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

namespace kordoc {

// The session takes ownership of the data files, and options_ keeps the font definitions found
// here for every later produce call, which copies them.
Engine::Engine(sim::DataFiles files) : session_(std::move(files))
{
    // The font definitions file is settled once, when the engine starts.
    options_.fontDefinitions = session_.dataFiles().find("fnt.def");
}

void Engine::reportError(const std::string &message)
{
    // A failure met inside the error callback itself is counted but not
    // reported again, so a host's error handler cannot recurse without end.
    if (!callbacks_ || !callbacks_->error || inErrorCallback_)
        return;
    // The flag is raised before the handler runs, so any report made while the handler is running
    // returns at the check above. The catch-all ensures an exception from the handler cannot skip
    // the reset below.
    inErrorCallback_ = true;
    try {
        callbacks_->error(message.c_str());
    } catch (...) {
    }
    inErrorCallback_ = false;
}

void Engine::initialize() { session_.clear(); }

void Engine::setCallbacks(const Callbacks &c)
{
    // Four nulls remove the callbacks and the session's reporter together, so stepThrough returns
    // at once and reports reach no host. Any other mix installs the reporter, though reportError
    // still returns early when the error callback is null.
    if (!c.page && !c.snippet && !c.extra && !c.error) {
        callbacks_.reset();
        session_.setReporter(nullptr);
        return;
    }
    callbacks_ = c;
    session_.setReporter([this](const std::string &message) { reportError(message); });
}

void Engine::fail(int code, std::string_view detail)
{
    std::string message;
    try {
        // The message is the error text for the code with the detail appended.
        message = sim::errorText(session_.dataFiles(), code);
        message.append(detail);
    } catch (const std::bad_alloc &) {
        // Short enough to need no memory of its own.
        char first[16];
        // The fallback fits the 16-byte buffer: code 2105 gives "Error 2105\n", 11 characters plus
        // the terminator.
        std::snprintf(first, sizeof first, "Error %d\n", code);
        message = first;
    }
    session_.reportAlways(message);
}

void Engine::push(const char *text)
{
    // A null argument goes through fail, so it is reported and counted like any other failure of
    // the call.
    if (!text)
        return fail(errc::NullArgument, "pushsim was given no text.");
    session_.push(text);
}

void Engine::load(const char *name)
{
    if (!name)
        return fail(errc::NullArgument, "loadsimfile was given no file name.");
    session_.load(name);
}

void Engine::save(const char *name)
{
    if (!name)
        return fail(errc::NullArgument, "savesimfile was given no file name.");
    session_.save(name);
}

void Engine::produce(const char *name)
{
    if (!name)
        return fail(errc::NullArgument, "producepdf was given no file name.");
    // This works on a copy, so a creation time set for this call never carries over to the next
    // produce.
    pdf::ProduceOptions options = options_;
    // A malformed SOURCE_DATE_EPOCH is reported, and the PDF is dated now.
    try {
        if (auto epoch = pdf::sourceDateEpoch()) {
            options.creationTime = *epoch;
            options.creationTimeUtc = true;
        }
    } catch (const EngineError &e) {
        fail(e.code(), e.detail());
        // In this fallback the date is the local time, not UTC.
        options.creationTime = std::time(nullptr);
        options.creationTimeUtc = false;
    }
    try {
        sim::Document &doc = session_.document();
        // The steps run in this order: renumber, generate the automatic pages, then write. An
        // EngineError from any of them ends the call and goes to fail.
        sim::renumber(doc);
        sim::generatepages(doc, nullptr, options.background);
        pdf::producefile(doc, name, options);
    } catch (const EngineError &e) {
        fail(e.code(), e.detail());
    }
}

const char *Engine::keep(std::string text)
{
    // A deque keeps references to earlier elements valid on push_back, so every pointer already
    // handed out stays good until releaseTexts clears them.
    texts_.push_back(std::move(text));
    return texts_.back().c_str();
}

void Engine::stepThrough()
{
    if (!callbacks_)
        return;
    const sim::Document &doc = session_.document();
    const sim::DefaultsFact *defaults = doc.firstDefaults();
    for (const sim::PageFact &page : doc.pages()) {
        // The page's first paper; an empty list falls back to the defaults.
        const std::vector<sim::PageAttr> &attrs = page.attrs.empty() && defaults ? defaults->attrs : page.attrs;
        double box[4] = {0, 0, 8.5, 10.5};
        for (const sim::PageAttr &a : attrs)
            if (a.kind == sim::PageAttr::Kind::Paper) {
                std::copy(a.box, a.box + 4, box);
                break;
            }
        if (callbacks_->page)
            callbacks_->page(box[0], box[1], box[2], box[3]);
        for (std::int32_t id : page.ids) {
            // Ids of zero or below, and ids with no matching snippet, are skipped silently.
            const sim::SnippetFact *s = id > 0 ? doc.findSnippet(static_cast<std::uint32_t>(id), true) : nullptr;
            if (!s || !callbacks_->snippet)
                continue;
            const auto &r = s->rect;
            const auto &m = s->matrix;
            callbacks_->snippet(static_cast<std::int32_t>(s->id), s->flag, r[0], r[1], r[2], r[3], m[0], m[1], m[2],
                                m[3], m[4], m[5], s->stream.c_str());
        }
    }
}

void Engine::stepThroughExtras()
{
    if (!callbacks_ || !callbacks_->extra)
        return;
    const sim::Document &doc = session_.document();
    if (auto *i = doc.firstInfo())
        callbacks_->extra(keep(sim::factText(*i)));
    if (auto *c = doc.firstCatalog())
        callbacks_->extra(keep(sim::factText(*c)));
    if (auto *d = doc.firstDefaults())
        callbacks_->extra(keep(sim::factText(*d)));
    for (const sim::TocFact &t : doc.tocs())
        callbacks_->extra(keep(sim::factText(t)));
}

std::uint64_t Engine::measureSnippet(std::span<const double> rect, const char *stream) const
{
    // A name of a readable file stands for its text, as in production.
    std::string text;
    bool fromFile = false;
    // The stream must not be null, which exports.cpp checks. It is read as a file name only when
    // shorter than the limit, found and read without error; otherwise the stream itself is the
    // text.
    if (std::strlen(stream) < sim::maxFileNameLength)
        if (auto file = sim::findFile(stream))
            fromFile = sim::readWholeFile(*file, text) == sim::ReadStatus::Ok;
    if (!fromFile)
        text = stream;
    sim::dropCarriageReturns(text);
    // And the files it includes, as the automatic pages put them in.
    sim::TextLook look;
    sim::lookAtText(text, look);
    if (std::optional<std::string> included = sim::expandIncludes(text, look.statementLines))
        text = std::move(*included);
    // The flowed text may come back in several pieces, and each piece adds its own lines past the
    // box to the total.
    std::uint64_t past = 0;
    for (const std::string &piece : text::flowText(std::move(text), rect, text::PageNumbers{}))
        past += text::linesPast(piece, rect, text::PageNumbers{});
    return past;
}

const char *Engine::smoothen(const char *line, std::string &result) const
{
    result.clear();
    // The result is cleared first, so a failed conversion leaves a plain copy of line. The
    // returned pointer lives as long as the caller's string stays unchanged.
    if (!pdf::smoothenstring(result, line))
        result = line;
    return result.c_str();
}

}  // namespace kordoc
