// SPDX-License-Identifier: Apache-2.0
// PDF production: turns a sim document into one PDF 1.2 file.
#pragma once

#include "../sim/document.h"
#include "../sim/outputfile.h"
#include "../sim/runreport.h"
#include "profile.h"

#include <ctime>
#include <optional>
#include <string>

namespace kordoc::pdf {

class ByteSink;

struct ProduceOptions {
    Profile profile = Profile::library();
    // The font definitions file; the fourteen standard fonts without it.
    std::optional<std::string> fontDefinitions;
    // The creation date's instant. Unset: SOURCE_DATE_EPOCH when the
    // environment has it (written in UTC), otherwise now in local time.
    std::optional<std::time_t> creationTime;
    bool creationTimeUtc = false;
    // Replace an existing output file once the new one is complete; the
    // generator never overwrites.
    bool replaceExisting = true;
    // Told about a named temporary output file (see sim::OutputFile).
    sim::TemporaryWatch temporaryWatch = nullptr;
    // A helper thread makes objects (and looks at the streams) alongside
    // the one that writes them in order. The bytes are the same without it.
    bool background = true;
    // Where the run's progress and warnings go and are counted (a file
    // the sim names that is missing, text its box cuts off, a snippet not
    // made); without one, to the profile's console.
    RunReport *report = nullptr;
};

// SOURCE_DATE_EPOCH as the reproducible-builds convention has it: unset or
// empty gives nothing; a plain non-negative decimal integer no later than
// the last second of the year 9999 gives that instant; anything else throws
// EngineError 2109.
std::optional<std::time_t> sourceDateEpoch();

// Writes the PDF of the document, which must already be renumbered and have
// its automatic pages generated. Throws EngineError; on failure no file of
// the output name is created or changed. Without a creation time in the
// options, SOURCE_DATE_EPOCH is read first (a malformed one throws 2109
// before anything is written).
void producefile(const sim::Document &doc, const std::string &fileName, const ProduceOptions &options);
void producefile(const sim::Document &doc, ByteSink &sink, const ProduceOptions &options);

}  // namespace kordoc::pdf
