// SPDX-License-Identifier: Apache-2.0
#include "textstate.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kordoc::text {

namespace {

// The PDF white-space characters, NUL among them, so a NUL inside the operators separates tokens
// just as a blank does.
bool isWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
// strchr also matches the string's terminating NUL, so the second test keeps '\0' from counting as
// a delimiter.
bool isDelimiter(char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != '\0'; }

// A PDF number: digits with a sign and a point, never "inf" or "nan".
bool number(std::string_view text, double &value)
{
    // The character filter rejects letters, so exponents, "inf" and "nan" never reach from_chars.
    if (text.empty() || text.find_first_not_of("+-.0123456789") != std::string_view::npos)
        return false;
    const char *p = text.data(), *end = p + text.size();
    // std::from_chars takes a leading minus but not a plus, so one plus sign is stepped over.
    if (*p == '+')
        ++p;
    // Fixed format plus the end check reject a bare "." or "-" and tokens such as "1.2.3", where
    // parsing stops at the second point.
    const auto r = std::from_chars(p, end, value, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// The token that starts at p (white space skipped before), or an empty view
// at the end; strings, hex strings and names are whole tokens.
std::string_view token(const char *&p, const char *end)
{
    // Skips white space and %-comments in turn until neither is left, so " % note\n 12" yields
    // "12".
    for (;;) {
        while (p < end && isWhite(*p))
            ++p;
        if (p < end && *p == '%') {
            while (p < end && *p != '\n' && *p != '\r')
                ++p;
            continue;
        }
        break;
    }
    const char *start = p;
    if (p == end)
        return {};
    switch (*p) {
    // Depth counts the nesting of parentheses, so "(a(b)c)" goes 1, 2, 1, 0 and comes back whole.
    // A backslash skips the next byte, so "\)" does not close the string. An unbalanced string
    // runs to the end.
    case '(': {
        int depth = 0;
        for (; p < end; ++p) {
            if (*p == '\\') {
                ++p;
                continue;
            }
            depth += *p == '(' ? 1 : *p == ')' ? -1 : 0;
            if (depth == 0) {
                ++p;
                break;
            }
        }
        // A string that ends in a backslash steps p one past end; this pulls it back.
        if (p > end)
            p = end;
        break;
    }
    case '<':
        // "<<" opens a dictionary as a two-byte token; otherwise a hex string runs to the first
        // '>' or to the end.
        if (end - p > 1 && p[1] == '<') {
            p += 2;
        } else {
            const void *close = std::memchr(p, '>', static_cast<std::size_t>(end - p));
            p = close ? static_cast<const char *>(close) + 1 : end;
        }
        break;
    case '>': p += end - p > 1 && p[1] == '>' ? 2 : 1; break;
    case '/':
        ++p;
        while (p < end && !isWhite(*p) && !isDelimiter(*p))
            ++p;
        break;
    // A ')' gets here only when no string opened it.
    case '[': case ']': case '{': case '}': case ')': ++p; break;
    // Numbers and operator names run to the next white space or delimiter.
    default:
        while (p < end && !isWhite(*p) && !isDelimiter(*p))
            ++p;
        break;
    }
    return std::string_view(start, static_cast<std::size_t>(p - start));
}

// The caller never passes an empty token. A token that starts no string, name, array or dictionary
// and is not a number counts as an operator.
bool isOperator(std::string_view t)
{
    const char c = t[0];
    double ignored;
    return !(c == '(' || c == '<' || c == '>' || c == '/' || c == '[' || c == ']' || c == '{' || c == '}') &&
           !number(t, ignored);
}

// "operands op" as written, for a continuation.
std::string written(std::string_view name, const std::string_view *operands, int count)
{
    // For example, "Tf" with "/F5" and "12" gives "/F5 12 Tf".
    std::string s;
    for (int i = 0; i < count; ++i) {
        s.append(operands[i]);
        s += ' ';
    }
    s.append(name);
    return s;
}

}  // namespace

void TextState::apply(std::string_view operators)
{
    // The operators take at most a few operands; the last ones are kept.
    constexpr int kept = 8;
    std::string_view operands[kept];
    int count = 0;
    const char *p = operators.data(), *end = p + operators.size();
    for (;;) {
        const std::string_view t = token(p, end);
        if (t.empty())
            break;
        if (!isOperator(t)) {
            // A ninth operand drops the oldest, so an operator that follows ten operands sees only
            // the last eight.
            if (count == kept) {
                for (int i = 1; i < kept; ++i)
                    operands[i - 1] = operands[i];
                --count;
            }
            operands[count++] = t;
            continue;
        }
        // Every operator, known or not, clears the operands, so those of "BT" or "Tj" never reach
        // the next operator.
        op(t, operands, count);
        count = 0;
    }
}

void TextState::op(std::string_view name, const std::string_view *operands, int count)
{
    double a = 0, b = 0;
    // Reads the k-th operand from the end as a number: with "/F5 12", last(1) gives 12.
    auto last = [&](int k, double &v) { return count >= k && number(operands[count - k], v); };
    if (name == "Tf" && count >= 2 && operands[count - 2][0] == '/' && last(1, a)) {
        style.font = fontNumber(operands[count - 2]);
        style.size = a;
        font_ = written(name, operands + count - 2, 2);
    } else if (name == "TL" && last(1, a)) {
        leading = a;
        leading_ = written(name, operands + count - 1, 1);
    } else if (name == "TD" && last(1, b) && last(2, a)) {
        leading = -b;
        leading_.clear();
        appendPoints(leading_, leading);
        leading_ += " TL";
    } else if (name == "Tc" && last(1, a)) {
        style.charSpacing = a;
        charSpacing_ = written(name, operands + count - 1, 1);
    } else if (name == "Tw" && last(1, a)) {
        style.wordSpacing = a;
        wordSpacing_ = written(name, operands + count - 1, 1);
    } else if (name == "\"" && count >= 3 && number(operands[count - 3], a) && number(operands[count - 2], b)) {
        style.wordSpacing = a;
        style.charSpacing = b;
        wordSpacing_ = std::string(operands[count - 3]) + " Tw";
        charSpacing_ = std::string(operands[count - 2]) + " Tc";
    } else if (name == "Tz" && last(1, a)) {
        // "50 Tz" gives a scale of 0.5.
        style.scale = a / 100;
        scale_ = written(name, operands + count - 1, 1);
    } else if (name == "Ts" && last(1, a)) {
        // Rise and render mode are only replayed; they do not change how text is measured.
        rise_ = written(name, operands + count - 1, 1);
    } else if (name == "Tr" && last(1, a)) {
        render_ = written(name, operands + count - 1, 1);
    } else if (name == "cs") {
        fillSpace_ = written(name, operands, count);
        fill_.clear();
    } else if (name == "CS") {
        strokeSpace_ = written(name, operands, count);
        stroke_.clear();
    } else if (name == "sc" || name == "scn") {
        fill_ = written(name, operands, count);
    } else if (name == "SC" || name == "SCN") {
        stroke_ = written(name, operands, count);
    } else if (name == "g" || name == "rg" || name == "k") {
        fillSpace_.clear();
        fill_ = written(name, operands, count);
    } else if (name == "G" || name == "RG" || name == "K") {
        strokeSpace_.clear();
        stroke_ = written(name, operands, count);
    }
}

void appendPoints(std::string &out, double value)
{
    // 12.34567 becomes 12.346, printed "12.346". 12.5 prints "12.500" and is trimmed to "12.5"; 14
    // becomes "14".
    double rounded = std::round(value * 1000) / 1000;
    // -0.0004 rounds to -0, which compares equal to 0 and so prints "0".
    if (rounded == 0 || !std::isfinite(rounded))
        rounded = 0;  // no "-0", and nothing a reader cannot read
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 3);
    // A value too long for the buffer in fixed notation prints as "0".
    if (r.ec != std::errc()) {
        out += '0';
        return;
    }
    char *end = r.ptr;
    // Fixed notation with three decimals always has a point, so trimming stops there: "0.000"
    // becomes "0".
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    out.append(buf, end);
}

std::string TextState::replay() const
{
    std::string s;
    // Each space comes before its colour, because a reader resets the colour on cs or CS. The
    // result has a blank at each end, as in " /F5 12 Tf 14 TL ", so it can be placed between
    // operators.
    for (const std::string *part : {&font_, &leading_, &charSpacing_, &wordSpacing_, &scale_, &rise_, &render_,
                                    &fillSpace_, &fill_, &strokeSpace_, &stroke_})
        if (!part->empty()) {
            s += ' ';
            s += *part;
        }
    if (!s.empty())
        s += ' ';
    return s;
}

}  // namespace kordoc::text
