// SPDX-License-Identifier: Apache-2.0
#include "model/numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace composer {

namespace {

// Wide enough for a 53-bit mantissa times 2 * 10^15.
__extension__ using Wide = __int128;

// True when value lies exactly halfway between two neighbours at the given
// count of decimals, that is when value * 2 * 10^decimals is an odd integer.
// Only then does the exact conversion (which breaks ties to even) differ
// from rounding half away from zero.
bool isDecimalTie(double value, int decimals)
{
    if (value == 0 || decimals > 15)
        return false;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    // |value| = mantissa * 2^(exponent - 53) with an integer mantissa.
    const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    int shift = 53 - exponent;  // value = mantissa / 2^shift
    if (shift <= 0)
        return false;  // a whole number
    Wide scaled = static_cast<Wide>(mantissa) * 2;
    for (int i = 0; i < decimals; ++i)
        scaled *= 10;
    if (shift >= 127)
        return false;
    const Wide divisor = static_cast<Wide>(1) << shift;
    if (scaled % divisor != 0)
        return false;
    return (scaled / divisor) % 2 == 1;
}

// The text of a number as the conversions read it: blanks around it gone,
// and a typed plus sign as good as none (but never before a minus).
QByteArray numberText(QStringView text)
{
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.size() > 1 && bytes[0] == '+' && bytes[1] != '-')
        bytes.remove(0, 1);
    return bytes;
}

}  // namespace

QByteArray fixedBytes(double value, int decimals)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (isDecimalTie(value, decimals))
        value = std::nextafter(value, value < 0 ? -HUGE_VAL : HUGE_VAL);
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    QByteArray out(text, static_cast<int>(result.ptr - text));
    if (out.startsWith('-')) {
        bool allZero = true;
        for (char c : out)
            if (c >= '1' && c <= '9')
                allZero = false;
        if (allZero)
            out.remove(0, 1);
    }
    return out;
}

QByteArray shortestBytes(double value)
{
    if (!std::isfinite(value))
        return fixedBytes(value, 0);
    if (value == 0)
        return "0";
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, static_cast<int>(result.ptr - text));
}

QString fixed(double value, int decimals)
{
    return QString::fromLatin1(fixedBytes(value, decimals));
}

std::optional<double> toNumber(QStringView text)
{
    const QByteArray bytes = numberText(text);
    if (bytes.isEmpty())
        return std::nullopt;
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto result = std::from_chars(bytes.constData(), end, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> toInteger(QStringView text)
{
    const QByteArray bytes = numberText(text);
    if (bytes.isEmpty())
        return std::nullopt;
    int value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto result = std::from_chars(bytes.constData(), end, value, 10);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

int roundEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

}  // namespace composer
