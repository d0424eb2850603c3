// SPDX-License-Identifier: Apache-2.0
// Texts of a sim that name files. A stream, a pdf text, a movie or a sound
// that matches no file is not an error: by design it becomes text, a note
// or a link that leads nowhere. What looks like a file's name was most
// likely a file the sim expected, though, and is said on the console.
#pragma once

#include "../sim/document.h"
#include "../sim/runreport.h"

#include <string_view>

namespace kordoc::pdf {

// Whether a text stream or a pdf text is meant as a file's name: shorter
// than 255 characters, no white space or control character, not a web
// address, and a last part with an extension of one to four letters and
// digits, a letter among them ("header.txt", "../art/logo.jpg").
bool looksLikeFileName(std::string_view text);

// Whether a stream names a picture (sim::namesjpeg) as a file name does:
// without control characters, and a single word or ending in the
// picture's extension ("sunset.jpg", "My Photo.JPEG"), so that a line of
// text that mentions a picture stays text.
bool looksLikePictureName(std::string_view stream);

// Says each file a snippet's stream names (a text file, a picture) that is
// not there, with the snippet's line as the sim has it: for the generator,
// before the snippets are renumbered.
void reportMissingStreams(const sim::Document &doc, RunReport &report);

}  // namespace kordoc::pdf
