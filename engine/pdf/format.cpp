#include "format.h"

#include "../sim/errors.h"

#include <charconv>
#include <cmath>
#include <cstdio>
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

void Arg::appendPlain(std::string &out) const
{
    switch (kind_) {
    case Kind::Signed: appendNumber(out, i_); break;
    case Kind::Unsigned: appendNumber(out, u_); break;
    case Kind::Real: appendPlainReal(out, d_); break;
    case Kind::Text: out.append(s_); break;
    }
}

void appendEncoded(std::string &out, std::string_view s)
{
    const char *p = s.data();
    const char *end = p + s.size();
    while (p < end) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!lf) {
            out.append(p, end);
            return;
        }
        out.append(p, lf);
        out += "\r\n";
        p = lf + 1;
    }
}

void appendNumber(std::string &out, unsigned long long v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendNumber(std::string &out, long long v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

namespace {

// Writes the digits of v, at least `width` of them, to end there; returns
// where they start. Numbers are built in a small buffer and appended once:
// an append per character costs more than the digits.
char *digitsBefore(char *end, unsigned long long v, int width)
{
    char *p = end;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0 || end - p < width);
    return p;
}

}  // namespace

// Integral values (most lengths in points are) print directly; the rest go
// through the exact conversion.
void appendPlainReal(std::string &out, double v)
{
    if (!std::isfinite(v)) {  // a length beyond a double's range once multiplied
        out += '0';
        return;
    }
    if (v == std::trunc(v) && std::fabs(v) < 1e15) {
        char buf[24];
        char *p = digitsBefore(buf + sizeof buf, static_cast<unsigned long long>(std::fabs(v)), 1);
        if (std::signbit(v))
            *--p = '-';
        out.append(p, buf + sizeof buf);
        return;
    }
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 10);
    if (r.ec != std::errc()) {
        out += '0';
        return;
    }
    char *end = r.ptr;
    while (end > buf && end[-1] == '0')
        --end;
    if (end > buf && end[-1] == '.')
        --end;
    out.append(buf, end);
}

// Rounds v * 100 to the nearest integer. The product of a value below 10^7
// is off by less than 10^-8, so unless it lies within 10^-6 of a half the
// rounding is the one the exact decimal value would get; near a half (and for
// large values) the exact conversion decides.
void appendFixed2(std::string &out, double v)
{
    if (!std::isfinite(v)) {
        out += "0.00";
        return;
    }
    const double scaled = std::fabs(v) * 100.0;
    if (scaled < 1e9) {
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > 1e-6) {
            const auto cents = static_cast<unsigned long long>(fraction > 0.5 ? whole + 1 : whole);
            char buf[24];
            char *end = buf + sizeof buf;
            char *p = digitsBefore(end, cents % 100, 2);
            *--p = '.';
            p = digitsBefore(p, cents / 100, 1);
            if (std::signbit(v))
                *--p = '-';
            out.append(p, end);
            return;
        }
    }
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) {
        out += "0.00";
        return;
    }
    out.append(buf, r.ptr);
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

template <bool Encoded>
void Template::put(std::string &out, std::initializer_list<Arg> args) const
{
    const std::string &literals = Encoded ? encoded_ : plain_;
    const Arg *next = args.begin();
    std::size_t from = 0;
    for (const Part &part : parts_) {
        const std::size_t to = Encoded ? part.encodedEnd : part.plainEnd;
        out.append(literals, from, to - from);
        from = to;
        if (!part.hasSlot)
            break;
        if (next == args.end())
            return;  // the rest of the template is dropped
        const Slot &slot = part.slot;
        switch (slot.form) {
        case Slot::Form::Plain:
            if (Encoded && next->kind() == Arg::Kind::Text)
                appendEncoded(out, next->text());
            else
                next->appendPlain(out);
            break;
        case Slot::Form::Fixed2: appendFixed2(out, next->asReal()); break;
        case Slot::Form::Converted:
            if (Encoded && slot.type == 's' && next->kind() == Arg::Kind::Text) {
                std::string converted;
                appendConverted(converted, *next, slot.zero, slot.width, slot.precision, slot.type);
                appendEncoded(out, converted);
            } else {
                appendConverted(out, *next, slot.zero, slot.width, slot.precision, slot.type);
            }
            break;
        }
        ++next;
    }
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
