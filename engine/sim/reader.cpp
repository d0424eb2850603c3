// SPDX-License-Identifier: Apache-2.0
#include "reader.h"

#include "bytebuffer.h"
#include "fileaccess.h"
#include "streamlook.h"
#include "scan.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

namespace kordoc::sim {

namespace {

bool isDelimiter(char c) { return c == '(' || c == ')' || c == ',' || c == ']'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether a decimal real that a double cannot hold is tiny rather than huge:
// its first significant digit stands after the decimal point. Only the sign
// of that position matters, so the exponent is read saturating.
bool belowOne(std::string_view number)
{
    long long position = 0;  // digits before the point, from the first significant one
    bool significant = false;
    std::size_t i = 0;
    for (; i < number.size() && isDigit(number[i]); ++i) {
        if (significant || number[i] != '0')
            significant = true, ++position;
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && isDigit(number[i]); ++i) {
            if (!significant && number[i] == '0')
                --position;
            else
                significant = true;
        }
    }
    long long exponent = 0;
    bool negative = false;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-'))
            negative = number[i++] == '-';
        for (; i < number.size() && isDigit(number[i]); ++i)
            exponent = exponent < 1000000000 ? exponent * 10 + (number[i] - '0') : exponent;
    }
    return position + (negative ? -exponent : exponent) <= 0;
}

// A scratch buffer of a thread that one huge line made large keeps no
// memory after it.
template <class Buffer>
void releaseIfLarge(Buffer &buffer)
{
    if (buffer.capacity() > (1 << 20))
        buffer = Buffer();
}

}  // namespace

bool namesStatement(std::string_view line)
{
    std::size_t q = 0;
    while (q < line.size() && line[q] == ' ')
        ++q;
    const std::string_view rest = line.substr(q);
    if (rest.empty())
        return false;
    const std::string_view name = statementNameStartingWith(rest[0], rest.size() > 1 ? rest[1] : '\0');
    if (name.empty())
        return false;
    return rest.substr(0, name.size()) == name && (rest.size() == name.size() || isDelimiter(rest[name.size()]));
}

bool isPushWhitespace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13) || c == 26; }

bool TermReader::fail(int code, std::size_t position)
{
    err_.code = code;
    err_.position = position;
    return false;
}

void TermReader::skipBlanks()
{
    while (p_ < s_.size() && s_[p_] == ' ')
        ++p_;
}

// A name runs to the first delimiter, so no blank may stand between a name
// and its parenthesis: "apage (" is the unknown name "apage ".
std::string_view TermReader::readName()
{
    skipBlanks();
    std::size_t start = p_;
    while (p_ < s_.size() && !isDelimiter(s_[p_]))
        ++p_;
    return s_.substr(start, p_ - start);
}

// A delimiter that was read and found wrong counts as consumed.
bool TermReader::open(std::string_view)
{
    if (p_ < s_.size() && s_[p_] == '(') {
        ++p_;
        return true;
    }
    return fail(ArgsOpenExpected, p_ < s_.size() ? p_ + 1 : p_);
}

bool TermReader::separator(bool last)
{
    skipBlanks();
    char want = last ? ')' : ',';
    if (p_ < s_.size() && s_[p_] == want) {
        ++p_;
        return true;
    }
    return fail(ArgsSepExpected, p_ < s_.size() ? p_ + 1 : p_);
}

// An argument-less name may be followed by "(" and, after blanks, ")".
bool TermReader::noArguments()
{
    if (p_ < s_.size() && s_[p_] == '(') {
        ++p_;
        skipBlanks();
        if (p_ < s_.size() && s_[p_] == ')') {
            ++p_;
            return true;
        }
        return fail(ArgsSepExpected, p_ < s_.size() ? p_ + 1 : p_);
    }
    return true;
}

bool TermReader::readMagnitude(std::uint64_t &v, bool &negative)
{
    skipBlanks();
    const std::size_t start = p_;
    std::size_t q = p_;
    negative = false;
    if (q < s_.size() && s_[q] == '-') {
        negative = true;
        ++q;
    }
    unsigned base = 10;
    if (q + 1 < s_.size() && s_[q] == '0' && (s_[q + 1] == 'x' || s_[q + 1] == 'X')) {
        base = 16;
        q += 2;
    } else if (q + 1 < s_.size() && s_[q] == '0' && (s_[q + 1] == 'o' || s_[q + 1] == 'O')) {
        base = 8;
        q += 2;
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; q < s_.size(); ++q) {
        int d = base == 16 ? hexValue(s_[q]) : (isDigit(s_[q]) ? s_[q] - '0' : -1);
        if (d < 0 || d >= static_cast<int>(base))
            break;
        value = value * base + static_cast<unsigned>(d);
        ++digits;
        if (value > UINT32_MAX)
            return fail(OutOfRange, start);
    }
    if (digits == 0)
        return fail(IntegerExpected, start);
    v = value;
    p_ = q;
    return true;
}

bool TermReader::readUnsigned(std::uint32_t &v)
{
    std::uint64_t m;
    bool negative;
    const std::size_t start = (skipBlanks(), p_);
    if (p_ < s_.size() && s_[p_] == '-')
        return fail(IntegerExpected, start);
    if (!readMagnitude(m, negative))
        return false;
    v = static_cast<std::uint32_t>(m);
    return true;
}

bool TermReader::readInteger(std::int32_t &v)
{
    std::uint64_t m;
    bool negative;
    const std::size_t start = (skipBlanks(), p_);
    if (!readMagnitude(m, negative))
        return false;
    if (m > 2147483647u) {
        p_ = start;
        return fail(OutOfRange, start);
    }
    v = negative ? -static_cast<std::int32_t>(m) : static_cast<std::int32_t>(m);
    return true;
}

bool TermReader::readByte(std::uint8_t &v)
{
    std::uint64_t m;
    bool negative;
    const std::size_t start = (skipBlanks(), p_);
    if (!readMagnitude(m, negative))
        return false;
    if (negative && m != 0) {
        p_ = start;
        return fail(IntegerExpected, start);
    }
    if (m > 255) {
        p_ = start;
        return fail(OutOfRange, start);
    }
    v = static_cast<std::uint8_t>(m);
    return true;
}

namespace {

constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of a decimal number whose digits (at most 19 of them) make
// `mantissa`, scaled by ten to `scale`, when one multiplication or division
// gives it exactly rounded: both operands are exact doubles (a mantissa
// below 2^53, a power of ten up to 10^22) and a single IEEE operation
// rounds its exact result to nearest, as from_chars does. Most reals of a
// sim (612, 8.5, 0.75) are such numbers, and this is many times faster
// than the general conversion, which decides the rest.
bool exactlyScaled(std::uint64_t mantissa, int scale, double &value)
{
    if (mantissa > (std::uint64_t(1) << 53) || scale < -22 || scale > 22)
        return false;
    const double m = static_cast<double>(mantissa);
    value = scale >= 0 ? m * powersOfTen[scale] : m / powersOfTen[-scale];
    return true;
}

}  // namespace

// Digits, an optional point and digits, an optional exponent. Reading stops
// at the first character that does not fit; the enclosing term checks it.
bool TermReader::readReal(double &v)
{
    skipBlanks();
    const std::size_t start = p_;
    std::size_t q = p_;
    bool negative = false;
    if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) {
        negative = s_[q] == '-';
        ++q;
    }
    const std::size_t numberStart = q;
    std::size_t digits = 0;
    std::uint64_t mantissa = 0;  // of the first 19 digits
    int scale = 0;               // minus the digits after the point among them
    auto digit = [&](char c) {
        if (digits < 19)
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        ++digits;
    };
    while (q < s_.size() && isDigit(s_[q]))
        digit(s_[q++]);
    if (q < s_.size() && s_[q] == '.') {
        ++q;
        while (q < s_.size() && isDigit(s_[q])) {
            scale -= digits < 19;
            digit(s_[q++]);
        }
    }
    if (digits == 0)
        return fail(RealExpected, start);
    bool shortExponent = true;  // no more than four digits
    if (q < s_.size() && (s_[q] == 'e' || s_[q] == 'E')) {
        std::size_t e = q + 1;
        bool minus = false;
        if (e < s_.size() && (s_[e] == '+' || s_[e] == '-'))
            minus = s_[e++] == '-';
        if (e < s_.size() && isDigit(s_[e])) {
            int exponent = 0;
            const std::size_t first = e;
            while (e < s_.size() && isDigit(s_[e])) {
                if (e - first < 4)
                    exponent = exponent * 10 + (s_[e] - '0');
                ++e;
            }
            shortExponent = e - first <= 4;
            scale += minus ? -exponent : exponent;
            q = e;
        }
    }
    double value = 0;
    if (digits <= 19 && shortExponent && exactlyScaled(mantissa, scale, value)) {
        v = negative ? -value : value;
        p_ = q;
        return true;
    }
    auto [ptr, ec] = std::from_chars(s_.data() + numberStart, s_.data() + q, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is no real at all.
        // The exponent's sign alone does not tell: 1<400 zeros>e-10 is huge.
        if (!belowOne(s_.substr(numberStart, q - numberStart))) {
            // Saved with ten digits, the largest doubles come out as
            // 1.797693135E+308, just above the range: they read back as
            // the largest double, so that a saved file always loads.
            long double wide = 0;
            auto [wptr, wec] = std::from_chars(s_.data() + numberStart, s_.data() + q, wide,
                                               std::chars_format::general);
            if (wec != std::errc() || wptr != s_.data() + q || wide > 1.797693135e308L)
                return fail(RealExpected, start);
            value = DBL_MAX;
        } else {
            value = 0;
        }
    } else if (ec != std::errc() || ptr != s_.data() + q) {
        return fail(RealExpected, start);
    }
    v = negative ? -value : value;
    p_ = q;
    return true;
}

bool TermReader::readString(std::string &v) { return readString<false>(v, nullptr); }

// With a look, the string is a text stream, and what EscapedLook finds is
// found on the way: its line starts and carriage returns are escapes this
// pass stops at anyway, and "$" is one more byte to stop at.
template <bool Look>
bool TermReader::readString(std::string &v, EscapedLook *look)
{
    skipBlanks();
    if (p_ >= s_.size() || s_[p_] != '"')
        return fail(StringExpected, p_ < s_.size() ? p_ + 1 : p_);
    const char *p = s_.data() + p_ + 1;
    const char *end = s_.data() + s_.size();
    v.clear();
    // One pass copies the runs between escapes into a scratch buffer of
    // this thread while it finds them and the closing quote; then the
    // string is made at its exact size (stream strings run to megabytes,
    // and every byte reserved beyond them stays with the document).
    // Backslash: \n \r \\ \" are escapes; any other keeps the backslash and
    // the next character is read normally. A string must be closed on its
    // own line; NUL cannot be in a string.
    static thread_local ByteBuffer scratch;
    scratch.clear();
    // Room for the rest of the line and the copy's overrun: the string is
    // never longer than that.
    char *const start = scratch.room(static_cast<std::size_t>(end - p) + 16);
    char *out = start;
    if constexpr (Look)
        look->lineStart(0, p, end);
    for (;;) {
        if constexpr (Look)
            p = copyUntilFirstOf(p, end, out, '"', '\\', '\0', '$');
        else
            p = copyUntilFirstOf(p, end, out, '"', '\\', '\0');
        if (p == end || *p == '\0') {
            releaseIfLarge(scratch);
            return fail(StringExpected, static_cast<std::size_t>(p - s_.data()));
        }
        if (*p == '"')
            break;
        if (Look && *p == '$') {
            look->dollar(static_cast<std::size_t>(out - start), p, end);
            *out++ = *p++;
            continue;
        }
        if (const char c = escapedChar(p + 1 < end ? p[1] : '\0')) {
            *out++ = c;
            p += 2;
            if (Look && c == '\n')
                look->lineStart(static_cast<std::size_t>(out - start), p, end);
            else if (Look && c == '\r')
                look->carriageReturn();
        } else {
            *out++ = '\\';
            p += 1;
        }
    }
    scratch.setEnd(out);
    v.assign(scratch.data(), scratch.size());
    releaseIfLarge(scratch);
    p_ = static_cast<std::size_t>(p - s_.data()) + 1;
    return true;
}

bool TermReader::readStream(SnippetFact &f, TextLook *look)
{
    if (!look)
        return readString(f.stream);
    if (inFile_ && leaveInFile(f, *look))
        return true;
    EscapedLook escaped(*look);
    return readString<true>(f.stream, &escaped);
}

// A stream left in the file is looked at where it stands, and nothing of it
// is copied but the lines that may be statements: the largest part of a
// document's text is then never held in memory, only read again when its
// form is written. Any other stream (short, cut into pieces, numbered,
// with a carriage return, or no closed string at all) is read as usual,
// from the start.
bool TermReader::leaveInFile(SnippetFact &f, TextLook &look)
{
    skipBlanks();
    if (p_ >= s_.size() || s_[p_] != '"')
        return false;
    const char *const begin = s_.data() + p_ + 1;
    const char *const end = s_.data() + s_.size();
    EscapedLook escaped(look);
    // Where the statement lines start in the escaped text.
    static thread_local std::vector<const char *> starts;
    starts.clear();
    std::size_t dropped = 0;  // the escapes' backslashes so far
    auto written = [&](const char *p) { return static_cast<std::size_t>(p - begin) - dropped; };
    auto lineStart = [&](const char *p) {
        const std::size_t before = look.statementLines.size();
        escaped.lineStart(written(p), p, end);
        if (look.statementLines.size() != before)
            starts.push_back(p);
        return look.pieces == 1;
    };
    const char *p = begin;
    if (!lineStart(p))
        return false;
    for (;;) {
        p = findFirstOf(p, end, '"', '\\', '\0', '$');
        if (p == end || *p == '\0')
            return false;
        if (*p == '"')
            break;
        if (*p == '$') {
            escaped.dollar(written(p), p, end);
            if (look.number != std::string_view::npos)
                return false;
            ++p;
            continue;
        }
        const char c = escapedChar(p + 1 < end ? p[1] : '\0');
        if (c == '\r')
            return false;
        if (c) {
            ++dropped;
            p += 2;
            if (c == '\n' && !lineStart(p))
                return false;
        } else {
            p += 1;
        }
    }
    const auto escapedSize = static_cast<std::size_t>(p - begin);
    const std::size_t size = escapedSize - dropped;
    if (size <= maxFileNameLength || size >= UINT32_MAX)
        return false;
    std::string text;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        look.statementLines[k] = static_cast<std::uint32_t>(text.size());
        unescapeLine(starts[k], p, text);
        text += '\n';
    }
    f.inFile = StreamInFile{lineOffset_ + static_cast<std::uint64_t>(begin - s_.data()), escapedSize, size, std::move(text)};
    p_ = static_cast<std::size_t>(p - s_.data()) + 1;
    return true;
}

const char *unescapeLine(const char *p, const char *end, std::string &out)
{
    for (;;) {
        const char *q = findFirstOf(p, end, '\\');
        out.append(p, q);
        if (q == end)
            return end;
        const char c = escapedChar(q + 1 < end ? q[1] : '\0');
        if (c == '\n')
            return q + 2;
        if (c) {
            out += c;
            p = q + 2;
        } else {
            out += '\\';
            p = q + 1;
        }
    }
}

template <class F>
bool TermReader::readList(F element)
{
    skipBlanks();
    if (p_ >= s_.size() || s_[p_] != '[')
        return fail(ListOpenExpected, p_ < s_.size() ? p_ + 1 : p_);
    ++p_;
    skipBlanks();
    if (p_ < s_.size() && s_[p_] == ']') {
        ++p_;
        return true;
    }
    for (;;) {
        if (!element())
            return false;
        skipBlanks();
        if (p_ < s_.size() && s_[p_] == ',') {
            ++p_;
            continue;
        }
        if (p_ < s_.size() && s_[p_] == ']') {
            ++p_;
            return true;
        }
        return fail(ListSepExpected, p_ < s_.size() ? p_ + 1 : p_);
    }
}

// The elements are gathered in a vector of this thread and the list is
// then made at its exact size, with one allocation: a growing vector would
// allocate up to four times for a matrix and keep room for eight, for every
// snippet of the document.
template <class Assign>
bool TermReader::readReals(Assign assign)
{
    static thread_local std::vector<double> gathered;
    gathered.clear();
    const bool ok = readList([&] {
        double d;
        if (!readReal(d))
            return false;
        gathered.push_back(d);
        return true;
    });
    assign(gathered.data(), gathered.size());
    releaseIfLarge(gathered);
    return ok;
}

bool TermReader::readReals(std::vector<double> &v)
{
    return readReals([&v](const double *values, std::size_t n) { v.assign(values, values + n); });
}

template <std::size_t N>
bool TermReader::readReals(SmallList<double, N> &v)
{
    return readReals([&v](const double *values, std::size_t n) { v.assign(values, n); });
}

template <std::size_t N>
bool TermReader::readIntegers(SmallList<std::int32_t, N> &v)
{
    static thread_local std::vector<std::int32_t> gathered;
    gathered.clear();
    const bool ok = readList([&] {
        std::int32_t i;
        if (!readInteger(i))
            return false;
        gathered.push_back(i);
        return true;
    });
    v.assign(gathered.data(), gathered.size());
    releaseIfLarge(gathered);
    return ok;
}

bool TermReader::readAttr(PageAttr &a)
{
    std::string_view name = readName();
    if (name == "paper" || name == "crop") {
        a.kind = name == "paper" ? PageAttr::Kind::Paper : PageAttr::Kind::Crop;
        return open(name) && readReal(a.box[0]) && separator(false) && readReal(a.box[1]) && separator(false) &&
               readReal(a.box[2]) && separator(false) && readReal(a.box[3]) && separator(true);
    }
    if (name == "ex") {
        a.kind = PageAttr::Kind::Ex;
        return open(name) && readString(a.text) && separator(true);
    }
    return fail(UnknownName, p_);
}

bool TermReader::readAttrs(std::vector<PageAttr> &v)
{
    v.clear();
    return readList([&] {
        PageAttr a;
        if (!readAttr(a))
            return false;
        v.push_back(std::move(a));
        return true;
    });
}

bool TermReader::readTarget(Target &t)
{
    std::string_view name = readName();
    if (name == "go")
        t.kind = Target::Kind::Go;
    else if (name == "goto")
        t.kind = Target::Kind::Goto;
    else
        return fail(UnknownName, p_);
    return open(name) && readInteger(t.page) && separator(false) && readString(t.text) && separator(true);
}

bool TermReader::readKids(Kids &k)
{
    std::string_view name = readName();
    if (name == "sub") {
        k.sub = true;
        return open(name) && readUnsigned(k.count) && separator(false) && readUnsigned(k.first) &&
               separator(false) && readUnsigned(k.last) && separator(true);
    }
    if (name == "empty") {
        k = Kids{};
        return noArguments();
    }
    return fail(UnknownName, p_);
}

bool TermReader::readFact(Fact &out, TextLook *streamLook)
{
    std::string_view name = readName();
    if (name == "catalog") {
        CatalogFact f;
        if (!(open(name) && readString(f.text) && separator(true)))
            return false;
        out = std::move(f);
        return true;
    }
    if (name == "info") {
        InfoFact f;
        if (!(open(name) && readString(f.author) && separator(false) && readString(f.creator) &&
              separator(false) && readString(f.title) && separator(false) && readString(f.subject) &&
              separator(false) && readString(f.keywords) && separator(true)))
            return false;
        out = std::move(f);
        return true;
    }
    if (name == "defaults") {
        DefaultsFact f;
        if (!(open(name) && readAttrs(f.attrs) && separator(true)))
            return false;
        out = std::move(f);
        return true;
    }
    if (name == "snippet") {
        SnippetFact f;
        if (!(open(name) && readUnsigned(f.id) && separator(false) && readByte(f.flag) && separator(false) &&
              readReals(f.rect) && separator(false) && readReals(f.matrix) && separator(false) &&
              readStream(f, streamLook) && separator(true)))
            return false;
        out = std::move(f);
        return true;
    }
    if (name == "apage") {
        PageFact f;
        if (!(open(name) && readAttrs(f.attrs) && separator(false) && readIntegers(f.ids) && separator(true)))
            return false;
        out = std::move(f);
        return true;
    }
    if (name == "toc") {
        TocFact f;
        if (!(open(name) && readUnsigned(f.id) && separator(false) && readString(f.title) && separator(false) &&
              readTarget(f.target) && separator(false) && readUnsigned(f.parent) && separator(false) &&
              readUnsigned(f.prev) && separator(false) && readUnsigned(f.next) && separator(false) &&
              readKids(f.kids) && separator(true)))
            return false;
        out = std::move(f);
        return true;
    }
    return fail(UnknownName, p_);
}

bool TermReader::readStatement(Statement &out)
{
    // Most stream lines are text: reject them before scanning for a name.
    std::size_t q = p_;
    while (q < s_.size() && s_[q] == ' ')
        ++q;
    if (!maybeStatement(s_.substr(q))) {
        // Consumed up to the delimiter, as for any name that matches nothing.
        const char *stop = findFirstOf(s_.data() + q, s_.data() + s_.size(), '(', ')', ',', ']');
        return fail(UnknownName, static_cast<std::size_t>(stop - s_.data()));
    }

    std::string_view name = readName();
    if (name == "textannotation") {
        TextAnnotationStmt st;
        if (!(open(name) && readReals(st.rect) && separator(false) && readString(st.extra) && separator(false) &&
              readString(st.contents) && separator(true)))
            return false;
        out = std::move(st);
        return true;
    }
    if (name == "annot") {
        AnnotStmt st;
        if (!(open(name) && readReals(st.rect) && separator(false) && readString(st.extra) && separator(false) &&
              readString(st.movie) && separator(true)))
            return false;
        out = std::move(st);
        return true;
    }
    if (name == "link") {
        LinkStmt st;
        if (!(open(name) && readReals(st.rect) && separator(false) && readString(st.border) && separator(false) &&
              readTarget(st.target) && separator(true)))
            return false;
        out = std::move(st);
        return true;
    }
    if (name == "usefont") {
        UseFontStmt st;
        if (!(open(name) && readUnsigned(st.font) && separator(false) && readUnsigned(st.size) && separator(true)))
            return false;
        out = st;
        return true;
    }
    if (name == "pdf") {
        PdfStmt st;
        if (!(open(name) && readString(st.text) && separator(true)))
            return false;
        out = std::move(st);
        return true;
    }
    if (name == "wrap") {
        WrapStmt st;
        if (!(open(name) && readWord(st.align)))
            return false;
        skipBlanks();
        if (p_ < s_.size() && s_[p_] == ',') {
            ++p_;
            if (!readWord(st.overflow))
                return false;
        }
        if (!separator(true))
            return false;
        out = std::move(st);
        return true;
    }
    if (name == "pagenumber") {
        PageNumberStmt st;
        if (!(open(name) && readString(st.format) && separator(true)))
            return false;
        out = std::move(st);
        return true;
    }
    if (name == "include") {
        IncludeStmt st;
        if (!(open(name) && readString(st.file) && separator(true)))
            return false;
        out = std::move(st);
        return true;
    }
    return fail(UnknownName, p_);
}

// A word of a statement: letters, blanks around them dropped, or a string.
// Anything else (wrap(it up) in a text, say) leaves the line a text line.
bool TermReader::readWord(std::string &v)
{
    skipBlanks();
    if (p_ < s_.size() && s_[p_] == '"')
        return readString(v);
    const std::size_t start = p_;
    std::string_view name = readName();
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    const bool letters = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    if (name.empty() || !letters)
        return fail(StringExpected, start + 1);
    v.assign(name);
    return true;
}

// $[0A, ff ,00]: byte values of exactly two hexadecimal digits.
bool TermReader::readBytes(Bytes &v)
{
    skipBlanks();
    if (p_ >= s_.size() || s_[p_] != '$')
        return fail(ListOpenExpected, p_ < s_.size() ? p_ + 1 : p_);
    ++p_;
    if (p_ >= s_.size() || s_[p_] != '[')
        return fail(ListOpenExpected, p_ < s_.size() ? p_ + 1 : p_);
    ++p_;
    v.clear();
    for (;;) {
        skipBlanks();
        int hi = p_ < s_.size() ? hexValue(s_[p_]) : -1;
        int lo = p_ + 1 < s_.size() ? hexValue(s_[p_ + 1]) : -1;
        if (hi < 0 || lo < 0 || (p_ + 2 < s_.size() && hexValue(s_[p_ + 2]) >= 0))
            return fail(IntegerExpected, p_);
        v.push_back(static_cast<char>(hi * 16 + lo));
        p_ += 2;
        skipBlanks();
        if (p_ < s_.size() && s_[p_] == ',') {
            ++p_;
            continue;
        }
        if (p_ < s_.size() && s_[p_] == ']') {
            ++p_;
            return true;
        }
        return fail(ListSepExpected, p_ < s_.size() ? p_ + 1 : p_);
    }
}

bool TermReader::readTob(TobFact &out)
{
    std::string_view name = readName();
    if (name != "tob")
        return fail(UnknownName, p_);
    return open(name) && readInteger(out.number) && separator(false) && readString(out.head) &&
           separator(false) && readBytes(out.payload) && separator(false) && readString(out.tail) &&
           separator(false) && readString(out.fileName) && separator(true);
}

bool TermReader::expectOnlyWhitespace()
{
    for (std::size_t q = p_; q < s_.size(); ++q)
        if (!isPushWhitespace(static_cast<unsigned char>(s_[q])))
            return fail(TrailingText, q + 1);
    return true;
}

}  // namespace kordoc::sim
