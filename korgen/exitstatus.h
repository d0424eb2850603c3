// SPDX-License-Identifier: Apache-2.0
// korgen's exit statuses. A shell sees only 0 to 255, so the engine's error
// numbers (1109, 2101, ...) are not statuses themselves: each failure maps
// to one of a small set, and the console report names the error number.
#pragma once

namespace kordoc::korgen {

enum ExitStatus : int {
    Written = 0,          // the PDF was written
    InputUnreadable = 1,  // the input exists but could not be read; an empty PDF was written
    Usage = 2,            // the usage text: arguments, a missing input, an existing output
    SimContent = 3,       // the sim asks for something that cannot be made (1xxx)
    OutputFailed = 4,     // the PDF file could not be created or written (2101, 2102)
    SourceFileFailed = 5, // a picture or sound the sim names could not be read or changed (2103, 2104)
    OutOfMemory = 6,      // not enough memory (2105)
    OtherFailure = 7,     // any other failure, an internal one included (2199)
    // With --strict: the PDF was written, but a line was skipped, a file
    // the sim names was missing, text did not fit its box, a snippet was
    // not made, or the PDF has no pages.
    WrittenWithWarnings = 8,
};

// The status for a run that stopped with the engine error code.
ExitStatus exitStatusFor(int errorCode);

}  // namespace kordoc::korgen
