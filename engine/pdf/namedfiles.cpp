// SPDX-License-Identifier: Apache-2.0
#include "namedfiles.h"

#include "../sim/fileaccess.h"
#include "../sim/streamkind.h"
#include "../sim/writer.h"

#include <algorithm>

namespace kordoc::pdf {

namespace {

// Bytes below a blank and DEL count as control; the cast to unsigned char keeps bytes above 0x7f
// (UTF-8 letters) out of this test.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isControl(char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7f'; }

bool hasControl(std::string_view text) { return std::any_of(text.begin(), text.end(), isControl); }
bool hasBlank(std::string_view text) { return text.find(' ') != std::string_view::npos; }

}  // namespace

bool looksLikeFileName(std::string_view text)
{
    if (text.empty() || text.size() >= sim::maxFileNameLength || hasControl(text) || hasBlank(text) ||
        text.find("://") != std::string_view::npos || sim::toLower(text.substr(0, 4)) == "www.")
        return false;
    const std::size_t dot = text.rfind('.');
    // The last dot must start an extension of the last path part: ".profile" (dot at 0), "dir/.x"
    // (dot after a slash) and "a.b/c" (a slash after the dot) are all refused.
    if (dot == std::string_view::npos || dot == 0 || text[dot - 1] == '/' ||
        text.find('/', dot) != std::string_view::npos)
        return false;
    const std::string_view extension = text.substr(dot + 1);
    // "*" and "?" match as wildcards in names.
    auto wild = [](char c) { return c == '*' || c == '?'; };
    // One to four characters, each a letter, digit or wildcard, with at least one non-digit:
    // "logo.jpg" and "x.j?g" pass, "notes.123" does not.
    return !extension.empty() && extension.size() <= 4 &&
           std::all_of(extension.begin(), extension.end(),
                       [&](char c) { return isLetter(c) || isDigit(c) || wild(c); }) &&
           std::any_of(extension.begin(), extension.end(), [&](char c) { return isLetter(c) || wild(c); });
}

bool looksLikePictureName(std::string_view stream)
{
    if (!sim::namesjpeg(stream) || hasControl(stream))
        return false;
    // A stream without blanks needs nothing more than the picture test above.
    if (!hasBlank(stream))
        return true;
    const std::string lower = sim::toLower(stream);
    // With blanks, only a picture extension ending the text, in any case, makes it a name.
    return lower.ends_with(".jpg") || lower.ends_with(".jpeg") || lower.ends_with(".jif");
}

void reportMissingStreams(const sim::Document &doc, RunReport &report)
{
    // A snippet is reported only when its stream is not held in the sim file, looks like a name
    // and no such file exists.
    for (const sim::SnippetFact &s : doc.snippets())
        if (!s.streamInFile() && (looksLikePictureName(s.stream) || looksLikeFileName(s.stream)) &&
            !sim::fileExists(s.stream))
            report.missingFile(s.stream, sim::factText(s));
}

}  // namespace kordoc::pdf
