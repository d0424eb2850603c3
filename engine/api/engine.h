// SPDX-License-Identifier: Apache-2.0
// The engine as a host sees it: a sim session, the registered callbacks,
// production and the step-throughs. The exported C functions drive one
// process-wide instance; tests may make as many as they like.
#pragma once

#include "kordoc.h"
#include "pdf/produce.h"
#include "sim/session.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kordoc {

struct Callbacks {
    kordoc_page_callback page = nullptr;
    kordoc_snippet_callback snippet = nullptr;
    kordoc_extra_callback extra = nullptr;
    kordoc_error_callback error = nullptr;
};

class Engine {
public:
    explicit Engine(sim::DataFiles files);

    void initialize();  // document and error count; callbacks stay
    void setCallbacks(const Callbacks &callbacks);
    void push(const char *text);
    void load(const char *name);
    void save(const char *name);
    void produce(const char *name);
    void stepThrough();
    void stepThroughExtras();
    int errorCount() const { return session_.errorCount(); }
    // The conversion goes into the caller's own text, so that threads of a
    // host do not share results.
    const char *smoothen(const char *line, std::string &result) const;
    // The lines of a snippet's stream past its box's bottom edge.
    std::uint64_t measureSnippet(std::span<const double> rect, const char *stream) const;

    // A failure found at the boundary (a null text, a refused call, an
    // exception): reported and counted like a push failure. Out of memory
    // while the message is built, the message is its first line alone.
    void fail(int code, std::string_view detail);

    // Texts handed to the host live until its next call into the engine.
    void releaseTexts() { texts_.clear(); }
    bool inErrorCallback() const { return inErrorCallback_; }
    sim::Session &session() { return session_; }

private:
    const char *keep(std::string text);
    void reportError(const std::string &message);

    sim::Session session_;
    std::optional<Callbacks> callbacks_;
    pdf::ProduceOptions options_;
    std::deque<std::string> texts_;
    bool inErrorCallback_ = false;
};

}  // namespace kordoc
