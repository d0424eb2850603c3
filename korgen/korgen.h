// SPDX-License-Identifier: Apache-2.0
// korgen: INFILE.sim to OUTFILE.pdf. The program is a thin shell around
// run(), so its console texts are testable without a process.
#pragma once

#include "sim/datafiles.h"
#include "sim/document.h"
#include "sim/outputfile.h"

#include <ostream>
#include <string>

namespace kordoc::korgen {

inline constexpr const char *version = "2.01";
// The version of the library whose engine korgen carries.
inline constexpr const char *libraryVersion = KORDOC_LIBRARY_VERSION;

struct Environment {
    std::string workingFolder;  // printed on the folder line
    sim::DataFiles dataFiles;   // where fnt.def and VELMOR.ERR are looked for
    // Told about a named temporary output file, so that a signal that stops
    // the program can remove it.
    sim::TemporaryWatch temporaryWatch = nullptr;
};

// Returns the exit status (exitstatus.h). Everything goes to `out` but why
// a file made the arguments unusable, which goes to `errors`. Options
// (--strict, --help or -h, --version) stand before INFILE; any other word
// is a file name.
int run(const std::string &arguments, std::ostream &out, std::ostream &errors, const Environment &env);

// The document of the last finished run, left for the end of the process
// to take back at once rather than string by string. (A global, so that a
// leak checker sees it is still held.)
extern sim::Document *keptUntilExit;

}  // namespace kordoc::korgen
