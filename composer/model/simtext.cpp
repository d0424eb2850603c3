#include "model/simtext.h"

#include "model/numbers.h"

#include <cmath>

namespace composer {

QByteArray escapeForSim(const QByteArray &stream)
{
    QByteArray out;
    out.reserve(stream.size() + stream.size() / 8 + 2);
    for (char c : stream) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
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
        if (c == '\n')
            out += "\r\n";
        else if (c != '\r')
            out += c;
    }
    return out;
}

QByteArray pageFactStart(double widthInches, double heightInches)
{
    return "apage([paper(0.00,0.00," + fixedBytes(widthInches, 2) + ',' + fixedBytes(heightInches, 2) + ")],[";
}

QByteArray pictureSnippetFact(int number, int reloc, QSize pixels, const Inches &at, const QByteArray &escapedStream)
{
    return "snippet(" + QByteArray::number(number) + ',' + QByteArray::number(reloc) + ",[0,0," +
           QByteArray::number(pixels.width()) + ',' + QByteArray::number(pixels.height()) + "],[1,0,0,1," +
           fixedBytes(at.x, 2) + ',' + fixedBytes(at.y, 2) + "],\"" + escapedStream + "\")";
}

QByteArray textSnippetFact(int number, int reloc, const Inches &at, double radians, const QByteArray &escapedStream)
{
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return "snippet(" + QByteArray::number(number) + ',' + QByteArray::number(reloc) + ",[0,0," +
           fixedBytes(at.width, 1) + ',' + fixedBytes(at.height, 1) + "],[" + fixedBytes(c, 1) + ',' +
           fixedBytes(s, 1) + ',' + fixedBytes(-s, 1) + ',' + fixedBytes(c, 1) + ',' + fixedBytes(at.x, 2) + ',' +
           fixedBytes(at.y, 2) + "],\"" + escapedStream + "\")";
}

}  // namespace composer
