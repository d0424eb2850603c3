// SPDX-License-Identifier: Apache-2.0
// The sim term reader. The grammar is driven by the declared kind of every
// argument: the same characters read as an integer, a real or a string
// depending on where they stand.
#pragma once

#include "facts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kordoc::sim {

struct TextLook;
class EscapedLook;

// Reader error codes, reported as numbers to users.
enum ReadCode : int {
    OutOfRange = 1031,       // integer out of range for its kind
    TrailingText = 1047,     // characters other than whitespace after a pushed fact
    IntegerExpected = 1401,  // or a minus sign on an unsigned or byte value
    RealExpected = 1402,     // also a real beyond the range of a double
    StringExpected = 1403,   // no opening double quote, or the string is not closed on its line
    ListOpenExpected = 1405,
    ListSepExpected = 1406,
    UnknownName = 1407,      // also: an empty line
    ArgsOpenExpected = 1408,
    ArgsSepExpected = 1409,
};

// Where and why the last read failed. Position counts the characters of the
// line consumed when the error was detected.
struct ReadError {
    int code = 0;
    std::size_t position = 0;
};

// A byte block in a font definitions line: $[0A,FF,...].
using Bytes = std::string;

// One object of a font definitions file: tob(Number,Head,$[..],Tail,FileName).
struct TobFact {
    std::int32_t number = 0;
    std::string head;
    Bytes payload;
    std::string tail;
    std::string fileName;
};

class TermReader {
public:
    explicit TermReader(std::string_view text) : s_(text) {}

    // Each reads one term from the current position. On failure error()
    // tells the code and the position; nothing is kept of the failing term.
    // With streamLook, a snippet's stream is looked at while it is read
    // (streamlook.h); the look is valid when the fact reads from a line as
    // the sim file reader hands them, with no raw line feed or carriage
    // return: only escaped ones are looked for, since testing every byte
    // for two more would cost the reader a few per cent.
    bool readFact(Fact &out, TextLook *streamLook = nullptr);
    bool readStatement(Statement &out);
    bool readTob(TobFact &out);

    // For pushed text: after the fact only whitespace may follow.
    bool expectOnlyWhitespace();

    // The text read is a line of the sim file that starts at `lineOffset`
    // there: a snippet's stream read with a look that turns out long and
    // plain (more than a file name's length, one piece, no "$p", no
    // carriage return) is left there (StreamInFile) instead of copied.
    void leaveStreamsInFile(std::uint64_t lineOffset)
    {
        inFile_ = true;
        lineOffset_ = lineOffset;
    }

    const ReadError &error() const { return err_; }
    std::size_t position() const { return p_; }

private:
    bool fail(int code, std::size_t position);
    void skipBlanks();
    std::string_view readName();
    bool open(std::string_view name);
    bool separator(bool last);
    bool noArguments();

    bool readUnsigned(std::uint32_t &v);
    bool readInteger(std::int32_t &v);
    bool readByte(std::uint8_t &v);
    bool readMagnitude(std::uint64_t &v, bool &negative);
    bool readReal(double &v);
    bool readString(std::string &v);
    bool readWord(std::string &v);
    template <bool Look>
    bool readString(std::string &v, EscapedLook *look);
    bool readStream(SnippetFact &f, TextLook *look);
    bool leaveInFile(SnippetFact &f, TextLook &look);
    // The elements go to `assign` (the list's values and their count).
    template <class Assign>
    bool readReals(Assign assign);
    bool readReals(std::vector<double> &v);
    template <std::size_t N>
    bool readReals(SmallList<double, N> &v);
    template <std::size_t N>
    bool readIntegers(SmallList<std::int32_t, N> &v);
    bool readAttrs(std::vector<PageAttr> &v);
    bool readAttr(PageAttr &v);
    bool readTarget(Target &v);
    bool readKids(Kids &v);
    bool readBytes(Bytes &v);
    template <class F>
    bool readList(F element);

    std::string_view s_;
    std::size_t p_ = 0;
    ReadError err_;
    bool inFile_ = false;
    std::uint64_t lineOffset_ = 0;
};

// What a backslash before `next` stands for in a sim string: a line feed,
// a carriage return, a backslash or a quote; 0 when it stands for itself
// (and `next` is read as it is).
inline char escapedChar(char next)
{
    switch (next) {
    case 'n': return '\n';
    case 'r': return '\r';
    case '\\': return '\\';
    case '"': return '"';
    default: return 0;
    }
}

// The text of a sim string's escaped bytes from p, up to its first
// escaped line feed (which is skipped) or `end`, appended to out
// unescaped; returns where the next line starts, or end.
const char *unescapeLine(const char *p, const char *end, std::string &out);

// The eight statement names differ in their first two letters: the
// statement name a line starting with `first` and `second` can hold, or an
// empty view.
inline std::string_view statementNameStartingWith(char first, char second)
{
    switch (first) {
    case 't': return second == 'e' ? "textannotation" : "";
    case 'a': return second == 'n' ? "annot" : "";
    case 'l': return second == 'i' ? "link" : "";
    case 'u': return second == 's' ? "usefont" : "";
    case 'p': return second == 'd' ? "pdf" : second == 'a' ? "pagenumber" : "";
    case 'w': return second == 'r' ? "wrap" : "";
    case 'i': return second == 'n' ? "include" : "";
    default: return {};
    }
}

// Whether a stream line can be a statement at all: its name is one of the
// statement names. Text lines fail this test at once, most of them at their
// first character, which is tested here, inline: the test runs for every
// line of every stream.
bool namesStatement(std::string_view line);
inline bool maybeStatement(std::string_view line)
{
    if (line.empty())
        return false;
    const char c = line[0];
    return (c == ' ' || c == 't' || c == 'a' || c == 'l' || c == 'u' || c == 'p' || c == 'w' || c == 'i') &&
           namesStatement(line);
}

// Whitespace allowed after a pushed fact.
bool isPushWhitespace(unsigned char c);

}  // namespace kordoc::sim
