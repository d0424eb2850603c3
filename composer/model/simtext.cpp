// SPDX-License-Identifier: Apache-2.0
#include "model/simtext.h"

#include "model/numbers.h"

#include <cmath>

namespace composer {

// Each LF becomes the two characters backslash and n, each quote and backslash gains a backslash
// in front, and any other byte is copied unchanged, so "a\"b" grows by one byte.
QByteArray escapeForSim(const QByteArray &stream)
{
    QByteArray out;
    // Only LF, quote and backslash grow when escaped, so an eighth more room covers most streams
    // without reallocating.
    out.reserve(stream.size() + stream.size() / 8 + 2);
    for (char c : stream) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            // Dropping CR means a CR LF line end written by unescapeFromEngine comes back as a
            // single \n, so a stream survives the round trip unchanged.
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray unescapeFromEngine(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + text.count('\n') + 1);
    for (char c : text) {
        // A CR already in the text is dropped and each LF becomes CR LF, so "a\r\nb" stays
        // "a\r\nb" rather than gaining a second CR.
        if (c == '\n')
            out += "\r\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

QByteArray pageFactStart(double widthInches, double heightInches)
{
    // The corner is always written as 0.00,0.00 and the size to the hundredth, so 8.5 by 11
    // becomes paper(0.00,0.00,8.50,11.00).
    return "apage([paper(0.00,0.00," + fixedBytes(widthInches, 2) + ',' + fixedBytes(heightInches, 2) + ")],[";
}

QByteArray pageFactStart(const std::array<double, 4> &paper)
{
    // Written as shortest exact texts, so a paper left unchanged goes back with the same values
    // that were read.
    return "apage([paper(" + exactly(paper.data(), 4) + ")],[";
}

QByteArray snippetFact(int number, int reloc, const QByteArray &box, const QByteArray &linear,
                       const QByteArray &translation, const QByteArray &escapedStream)
{
    // The box and the matrix's six values go in two bracketed lists, the four linear values and
    // the translation joined by a comma; for example, number 3 with reloc 0 starts
    // "snippet(3,0,[".
    return "snippet(" + QByteArray::number(number) + ',' + QByteArray::number(reloc) + ",[" + box + "],[" + linear +
           ',' + translation + "],\"" + escapedStream + "\")";
}

QByteArray textBox(double widthInches, double heightInches)
{
    return "0,0," + fixedBytes(widthInches, 1) + ',' + fixedBytes(heightInches, 1);
}

QByteArray pictureBox(QSize pixels)
{
    return "0,0," + QByteArray::number(pixels.width()) + ',' + QByteArray::number(pixels.height());
}

QByteArray rotation(double radians)
{
    // The values come in the order a, b, c, d of SnippetFact's matrix: cos, sin, -sin, cos.
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return fixedBytes(c, 1) + ',' + fixedBytes(s, 1) + ',' + fixedBytes(-s, 1) + ',' + fixedBytes(c, 1);
}

QByteArray scaling(double scaleX, double scaleY)
{
    return shortestBytes(scaleX) + ",0,0," + shortestBytes(scaleY);
}

QByteArray translation(double x, double y)
{
    return fixedBytes(x, 2) + ',' + fixedBytes(y, 2);
}

namespace {

double asWritten(double value, int decimals)
{
    // The value goes through its written text and back, so it equals what the sim will hold;
    // infinities and NaN are returned unchanged.
    return std::isfinite(value) ? fixedBytes(value, decimals).toDouble() : value;
}

}  // namespace

double writtenSize(double inches)
{
    // For example, 2.37 becomes 2.4, but 0.04 would be written as 0.0, so it keeps 0.04.
    const double written = asWritten(inches, 1);
    return written == 0 ? inches : written;
}

double writtenPlace(double inches)
{
    return asWritten(inches, 2);
}

QByteArray exactly(const double *values, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        out += shortestBytes(values[i]);
    }
    return out;
}

QByteArray pictureSnippetFact(int number, int reloc, QSize pixels, const Inches &at, const QByteArray &escapedStream)
{
    // A new picture always gets a scale of 1 both ways, and its box holds its pixel size.
    return snippetFact(number, reloc, pictureBox(pixels), scaling(1, 1), translation(at.x, at.y), escapedStream);
}

QByteArray textSnippetFact(int number, int reloc, const Inches &at, double radians, const QByteArray &escapedStream)
{
    return snippetFact(number, reloc, textBox(at.width, at.height), rotation(radians), translation(at.x, at.y),
                       escapedStream);
}

}  // namespace composer
