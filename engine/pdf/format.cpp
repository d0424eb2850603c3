// SPDX-License-Identifier: Apache-2.0
#include "format.h"

#include "../sim/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace kordoc::pdf {

long long Arg::asSigned() const
{
    switch (kind_) {
    case Kind::Signed: return i_;
    case Kind::Unsigned: return static_cast<long long>(u_);
    case Kind::Real: return std::isfinite(d_) ? static_cast<long long>(d_) : 0;
    case Kind::Text: break;
    }
    return 0;
}

double Arg::asReal() const
{
    switch (kind_) {
    case Kind::Signed: return static_cast<double>(i_);
    case Kind::Unsigned: return static_cast<double>(u_);
    case Kind::Real: return d_;
    case Kind::Text: break;
    }
    return 0;
}

namespace {

// The longest text a number of any of the forms below takes: a double's
// 309 integer digits, a sign, a point and ten decimals.
constexpr std::size_t maxNumberLength = 400;
// How many bytes of a template's literal text are copied at a time.
constexpr std::size_t literalCopyStep = 16;

// Writes the digits of v, at least `width` of them, to end there; returns
// where they start.
char *digitsBefore(char *end, unsigned long long v, int width)
{
    char *p = end;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 || end - p < width);
    return p;
}

// Numbers are written through a pointer into room made beforehand (at most
// maxNumberLength bytes each); each returns the end of what it wrote.
char *writeNumber(char *out, unsigned long long v) { return std::to_chars(out, out + 24, v).ptr; }
char *writeNumber(char *out, long long v) { return std::to_chars(out, out + 24, v).ptr; }

// Integral values (most lengths in points are) print directly; the rest go
// through the exact conversion.
char *writePlainReal(char *out, double v)
{
    if (!std::isfinite(v)) {  // a length beyond a double's range once multiplied
        *out = '0';
        return out + 1;
    }
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        char buf[24];
        char *p = digitsBefore(buf + sizeof buf, static_cast<unsigned long long>(std::fabs(v)), 1);
        if (std::signbit(v))
            *--p = '-';
        const auto n = static_cast<std::size_t>(buf + sizeof buf - p);
        std::memcpy(out, p, n);
        return out + n;
    }
    auto r = std::to_chars(out, out + maxNumberLength, v, std::chars_format::fixed, 10);
    if (r.ec != std::errc()) {
        *out = '0';
        return out + 1;
    }
    char *end = r.ptr;
    while (end > out && end[-1] == '0')
        --end;
    if (end > out && end[-1] == '.')
        --end;
    return end;
}

// Rounds v * 100 to the nearest integer. The product of a value below 10^7
// is off by less than 10^-8, so unless it lies within 10^-6 of a half the
// rounding is the one the exact decimal value would get; near a half (and for
// large values) the exact conversion decides.
char *writeFixed2(char *out, double v)
{
    if (!std::isfinite(v)) {
        std::memcpy(out, "0.00", 4);
        return out + 4;
    }
    const double scaled = std::fabs(v) * 100.0;
    if (scaled < 1e9) {
        // Truncation is the floor of a number this size that is not
        // negative, and a conversion costs less than a call to floor.
        const auto whole = static_cast<std::int64_t>(scaled);
        const double fraction = scaled - static_cast<double>(whole);
        if (std::fabs(fraction - 0.5) > 1e-6) {
            const std::int64_t cents = whole + (fraction > 0.5 ? 1 : 0);
            if (std::signbit(v))
                *out++ = '-';
            // The integer part's digits, written from its last.
            std::int64_t units = cents / 100;
            int digits = 1;
            for (std::int64_t rest = units; rest >= 10; rest /= 10)
                ++digits;
            for (char *p = out + digits; p > out; units /= 10)
                *--p = static_cast<char>('0' + units % 10);
            out += digits;
            *out++ = '.';
            *out++ = static_cast<char>('0' + cents % 100 / 10);
            *out++ = static_cast<char>('0' + cents % 10);
            return out;
        }
    }
    auto r = std::to_chars(out, out + maxNumberLength, v, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) {
        std::memcpy(out, "0.00", 4);
        return out + 4;
    }
    return r.ptr;
}

// Text with each line feed written as CR LF; needs room for twice its size.
char *writeEncoded(char *out, std::string_view s)
{
    const char *p = s.data();
    const char *end = p + s.size();
    while (p < end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char *stop = lf ? lf : end;
        std::memcpy(out, p, static_cast<std::size_t>(stop - p));
        out += stop - p;
        if (!lf)
            break;
        *out++ = '\r';
        *out++ = '\n';
        p = lf + 1;
    }
    return out;
}

// A value in its plain form: room for maxNumberLength bytes, or the text's
// size (twice that, encoded).
template <bool Encoded>
char *writePlain(char *out, const Arg &a)
{
    switch (a.kind()) {
    case Arg::Kind::Signed: return writeNumber(out, a.asSigned());
    case Arg::Kind::Unsigned: return writeNumber(out, a.asUnsigned());
    case Arg::Kind::Real: return writePlainReal(out, a.asReal());
    case Arg::Kind::Text:
        if (Encoded)
            return writeEncoded(out, a.text());
        // An empty text may have no data at all, which memcpy must not be given.
        return std::copy(a.text().begin(), a.text().end(), out);
    }
    return out;
}

}  // namespace

void Arg::appendPlain(std::string &out) const
{
    if (kind_ == Kind::Text) {
        out.append(s_);
        return;
    }
    char buf[maxNumberLength];
    out.append(buf, writePlain<false>(buf, *this));
}

void appendEncoded(std::string &out, std::string_view s)
{
    const std::size_t at = out.size();
    out.resize(at + 2 * s.size());
    out.resize(static_cast<std::size_t>(writeEncoded(out.data() + at, s) - out.data()));
}

void appendNumber(std::string &out, unsigned long long v)
{
    char buf[24];
    out.append(buf, writeNumber(buf, v));
}

void appendNumber(std::string &out, long long v)
{
    char buf[24];
    out.append(buf, writeNumber(buf, v));
}

void appendPlainReal(std::string &out, double v)
{
    char buf[maxNumberLength];
    out.append(buf, writePlainReal(buf, v));
}

void appendFixed2(std::string &out, double v)
{
    char buf[maxNumberLength];
    out.append(buf, writeFixed2(buf, v));
}

namespace {

// A C conversion: "%" [0][width][.precision] (d|s|f).
bool conversion(std::string_view t, std::size_t at, std::size_t &end, bool &zero, int &width, int &precision,
                char &type)
{
    std::size_t q = at + 1;
    zero = q < t.size() && t[q] == '0';
    width = 0;
    precision = -1;
    while (q < t.size() && t[q] >= '0' && t[q] <= '9')
        width = width * 10 + (t[q++] - '0');
    if (q < t.size() && t[q] == '.') {
        ++q;
        precision = 0;
        std::size_t digits = q;
        while (q < t.size() && t[q] >= '0' && t[q] <= '9')
            precision = precision * 10 + (t[q++] - '0');
        if (q == digits)
            return false;
    }
    if (q >= t.size() || (t[q] != 'd' && t[q] != 's' && t[q] != 'f'))
        return false;
    if (width > 64 || precision > 20)
        return false;
    type = t[q];
    end = q + 1;
    return true;
}

void appendConverted(std::string &out, const Arg &a, bool zero, int width, int precision, char type)
{
    std::string body;
    if (type == 's') {
        a.appendPlain(body);
    } else if (type == 'd') {
        appendNumber(body, a.asSigned());
    } else {
        char buf[400];
        auto r = std::to_chars(buf, buf + sizeof buf, a.asReal(), std::chars_format::fixed,
                               precision < 0 ? 6 : precision);
        body.assign(buf, r.ec == std::errc() ? r.ptr : buf);
    }
    if (static_cast<int>(body.size()) < width) {
        std::size_t pad = static_cast<std::size_t>(width) - body.size();
        if (zero && type != 's') {
            std::size_t sign = !body.empty() && body[0] == '-' ? 1 : 0;
            body.insert(sign, pad, '0');
        } else {
            body.insert(0, pad, ' ');
        }
    }
    out += body;
}

}  // namespace

Template::Template(std::string_view t) : text_(t)
{
    auto literal = [this](std::string_view text) {
        plain_ += text;
        for (char c : text) {
            if (c == '\n')
                encoded_ += '\r';
            encoded_ += c;
        }
    };
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = t.find('%', from);
        if (at == std::string_view::npos) {
            literal(t.substr(from));
            parts_.push_back(Part{plain_.size(), encoded_.size(), false, Slot{}});
            // The pieces are copied 16 bytes at a time: the last piece's
            // copy reads this far beyond it.
            plain_.append(literalCopyStep, '\0');
            encoded_.append(literalCopyStep, '\0');
            return;
        }
        literal(t.substr(from, at - from));
        if (at + 1 < t.size() && t[at + 1] == '%') {
            literal("%");
            from = at + 2;
            continue;
        }
        Part part{plain_.size(), encoded_.size(), true, Slot{}};
        Slot &slot = part.slot;
        std::size_t end;
        if (conversion(t, at, end, slot.zero, slot.width, slot.precision, slot.type)) {
            slot.form = slot.type == 'f' && slot.precision == 2 && slot.width == 0 ? Slot::Form::Fixed2
                                                                                  : Slot::Form::Converted;
            from = end;
        } else {
            from = at + 1;
        }
        parts_.push_back(part);
    }
}

namespace {
// A literal piece of a template is a few bytes long: it is copied in steps
// of 16 bytes of fixed size, which the compiler makes two instructions each,
// instead of a call to memcpy. The last step copies up to 15 bytes beyond
// the piece, from the padding that ends the literals, into the room beyond
// what is written, which what follows overwrites or the end cuts off.
char *putLiteral(char *out, const char *from, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += literalCopyStep)
        std::memcpy(out + i, from + i, literalCopyStep);
    return out + n;
}
}  // namespace

// The filled text's length is bounded first, so that it is written through
// a pointer into room made once, instead of an append (a call and a check)
// for every piece and every number. The bound counts the literals' padding,
// which is the room the last piece's copy steps beyond it.
template <bool Encoded>
void Template::put(std::string &out, std::initializer_list<Arg> args) const
{
    const std::string &literals = Encoded ? encoded_ : plain_;
    std::size_t bound = literals.size();
    {
        const Arg *a = args.begin();
        for (const Part &part : parts_) {
            if (!part.hasSlot || a == args.end())
                break;
            if (a->kind() == Arg::Kind::Text)
                bound += (Encoded ? 2 : 1) * a->text().size();
            else
                bound += a->kind() != Arg::Kind::Real || std::fabs(a->asReal()) < 1e15 ? 32 : maxNumberLength;
            if (part.slot.form == Slot::Form::Converted)
                bound += 64 + maxNumberLength;  // its width, and a real's digits
            ++a;
        }
    }
    const std::size_t start = out.size();
    out.resize(start + bound);
    char *p = out.data() + start;
    const Arg *next = args.begin();
    std::size_t from = 0;
    for (const Part &part : parts_) {
        const std::size_t to = Encoded ? part.encodedEnd : part.plainEnd;
        p = putLiteral(p, literals.data() + from, to - from);
        from = to;
        if (!part.hasSlot || next == args.end())
            break;  // without a value the rest of the template is dropped
        const Slot &slot = part.slot;
        switch (slot.form) {
        case Slot::Form::Plain: p = writePlain<Encoded>(p, *next); break;
        case Slot::Form::Fixed2: p = writeFixed2(p, next->asReal()); break;
        case Slot::Form::Converted: {
            std::string converted;
            appendConverted(converted, *next, slot.zero, slot.width, slot.precision, slot.type);
            p = Encoded ? writeEncoded(p, converted) : std::copy(converted.begin(), converted.end(), p);
            break;
        }
        }
        ++next;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    if (next != args.end())
        throw EngineError(errc::FormatError, "a template has no place for all its values: \"" + text_ + "\"");
}

void Template::fill(std::string &out, std::initializer_list<Arg> args) const { put<false>(out, args); }
void Template::fillEncoded(std::string &out, std::initializer_list<Arg> args) const { put<true>(out, args); }

void fill(std::string &out, std::string_view t, std::initializer_list<Arg> args) { Template(t).fill(out, args); }

std::string filled(std::string_view tmpl, std::initializer_list<Arg> args)
{
    std::string s;
    fill(s, tmpl, args);
    return s;
}

}  // namespace kordoc::pdf
