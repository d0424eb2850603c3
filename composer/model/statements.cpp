// SPDX-License-Identifier: Apache-2.0
#include "model/statements.h"

#include "model/numbers.h"
#include "platform/encoding.h"

#include <QFile>

#include <initializer_list>
#include <stdexcept>
#include <variant>

namespace composer {

namespace {

using Value = std::variant<int, double, QString>;

// Fills a statement's format string the way the C library would for the
// four conversions the statements use, %d, %s, %0.1f and %0.2f, but with the
// composer's own number formatting, so that the decimal point is "."
// whatever the locale. A value is never read as a format itself, so a "%"
// typed by the user stays as it is.
QString fill(QStringView format, std::initializer_list<Value> values)
{
    static constexpr QStringView conversions[] = {u"%0.1f", u"%0.2f", u"%d", u"%s"};
    QString out;
    auto value = values.begin();
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        const QStringView rest = format.sliced(i);
        QStringView conversion;
        // None of the candidates is a prefix of another, so at most one of them matches.
        for (QStringView candidate : conversions)
            if (rest.startsWith(candidate))
                conversion = candidate;
        // Any other % sequence, such as "%%", or running out of values throws std::logic_error;
        // the formats here are literals, so this happens only when a format and its value list
        // disagree.
        if (conversion.isEmpty() || value == values.end())
            throw std::logic_error("statement format and values do not match");
        // std::get throws std::bad_variant_access when a value's type does not suit its
        // conversion, so %0.1f needs a double, not an int.
        if (conversion == u"%0.1f")
            out += fixed(std::get<double>(*value), 1);
        else if (conversion == u"%0.2f")
            out += fixed(std::get<double>(*value), 2);
        else if (conversion == u"%d")
            out += QString::number(std::get<int>(*value));
        else
            out += std::get<QString>(*value);
        ++value;
        // The filled text is appended and skipped over, so a % inside a value is never read as a
        // conversion.
        i += conversion.size();
    }
    // Values left over are treated as a mismatch as well.
    if (value != values.end())
        throw std::logic_error("statement format and values do not match");
    return out;
}

}  // namespace

std::optional<BorderBox> readBorderBox(const std::array<QString, 4> &fields)
{
    std::array<double, 4> values{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The first field that does not convert gives nothing for the whole box.
        const std::optional<double> value = toNumber(fields[i]);
        if (!value)
            return std::nullopt;
        values[i] = *value;
    }
    return BorderBox{values[0], values[1], values[2], values[3]};
}

StatementRect statementRect(const BorderBox &box, const Inches &snippet)
{
    // For example, a box at 2.0, 3.0 of size 1 by 0.5, for a snippet at 1.5, 2.0, gives the
    // corners 0.5, 1.0 and 1.5, 1.5.
    const double x1 = box.x - snippet.x;
    const double y1 = box.y - snippet.y;
    return StatementRect{x1, y1, x1 + box.width, y1 + box.height};
}

std::array<QString, 4> borderBoxTexts(const BorderBox &box)
{
    return {fixed(box.x, 2), fixed(box.y, 2), fixed(box.width, 2), fixed(box.height, 2)};
}

std::optional<int> pageNumber(const QString &text)
{
    const std::optional<int> number = toInteger(text);
    // Zero and negative numbers are refused, as well as text that is not a whole number.
    if (!number || *number < 1)
        return std::nullopt;
    return number;
}

namespace statement {

QString font(int fontNumber, const QString &size, const QString &leading)
{
    return fill(u"pdf(\" /F%d %s Tf %s TL \")\n", {fontNumber, size, leading});
}

QString fillColour(int red, int green, int blue)
{
    // Each component is divided by 255 and written to a tenth: 255, 128, 0 gives 1.0 0.5 0.0.
    return fill(u"pdf(\" %0.1f %0.1f %0.1f rg \")\n", {red / 255.0, green / 255.0, blue / 255.0});
}

QString command(const StatementRect &box, const QString &border, const QString &command)
{
    // The first number of go tells the link kinds apart: -1 here, 0 for webLink and -2 for sound.
    return fill(u"link([%0.2f,%0.2f,%0.2f,%0.2f],\"%s\",go(-1,\"%s\"))\n",
                {box.x1, box.y1, box.x2, box.y2, border, command});
}

QString annotation(const StatementRect &box, const QString &border, const QString &text)
{
    // split always returns at least one element, so last() is valid; "a\nb\n" gives a, b and a
    // final empty element, which is removed.
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    QString contents;
    for (QString &line : lines) {
        // A CR before the LF is removed, so CR LF text gives the same note as LF text.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // These are four literal characters, a backslash, r, a backslash and n, not line-end
        // bytes.
        contents += line + QStringLiteral("\\r\\n");
    }
    return fill(u"textannotation([%0.2f,%0.2f,%0.2f,%0.2f],\"%s\",\"%s\")\n",
                {box.x1, box.y1, box.x2, box.y2, border, contents});
}

QString webLink(const StatementRect &box, const QString &border, const QString &address)
{
    return fill(u"link([%0.2f,%0.2f,%0.2f,%0.2f],\"%s\",go(0,\"%s\"))\n",
                {box.x1, box.y1, box.x2, box.y2, border, address});
}

QString pageLink(const StatementRect &box, const QString &border, int page)
{
    return fill(u"link([%0.2f,%0.2f,%0.2f,%0.2f],\"%s\",goto(%d,\"\"))\n",
                {box.x1, box.y1, box.x2, box.y2, border, page});
}

QString boilerplate(const QStringList &lines)
{
    QString text;
    // Each line gets its own CR LF before and after it; for example, x and y give
    // "\r\nx\r\n\r\ny\r\n".
    for (const QString &line : lines)
        text += QStringLiteral("\r\n") + line + QStringLiteral("\r\n");
    return text;
}

QString sound(const StatementRect &box, const QString &border, const QString &rate, const QString &encoding,
              const QString &file)
{
    // The space goes in only when both are given; for example, rate 8000, encoding u and file a.au
    // give "8000 u a.au", while both empty give "a.au".
    const QString separator = !rate.isEmpty() && !encoding.isEmpty() ? QStringLiteral(" ") : QString();
    return fill(u"link([%0.2f,%0.2f,%0.2f,%0.2f],\"%s\",go(-2,\"%s%s%s%s%s\"))\n",
                {box.x1, box.y1, box.x2, box.y2, border, rate, separator, encoding, separator, file});
}

QString movie(const StatementRect &box, const QString &border, const QString &name)
{
    return fill(u"annot([%0.2f,%0.2f,%0.2f,%0.2f],\"%s\",\"%s\")\n",
                {box.x1, box.y1, box.x2, box.y2, border, name});
}

}  // namespace statement

bool soundOptionsComplete(const QString &rate, const QString &encoding)
{
    // This is true when both are empty or both are given.
    return rate.isEmpty() == encoding.isEmpty();
}

BorderEntry defaultBorderEntry()
{
    return {defaultBorder, QStringLiteral("Thin outline in blue")};
}

std::optional<QByteArray> readListFile(const QString &fileName)
{
    constexpr qint64 largestListFile = 1024 * 1024;
    QFile file(fileName);
    // The size is checked before anything is read, and an empty name is refused without trying to
    // open it.
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > largestListFile)
        return std::nullopt;
    // Reading one byte past the limit catches a file that grew after the size check.
    QByteArray bytes = file.read(largestListFile + 1);
    if (bytes.size() > largestListFile || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QStringList listFileLines(const QByteArray &fileBytes)
{
    QByteArray bytes = fileBytes;
    // Every CR is removed, not only those before an LF.
    bytes.replace('\r', QByteArray());
    // An empty file gives no lines rather than one empty line.
    if (bytes.isEmpty())
        return {};
    // Only one final LF is dropped, so "a\n\n" still gives a and an empty line.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    QStringList lines;
    for (const QByteArray &line : bytes.split('\n'))
        lines << platform::fromWindows1252(line);
    return lines;
}

QList<BorderEntry> borderEntries(const QByteArray &fileBytes)
{
    QList<BorderEntry> entries;
    for (const QString &line : listFileLines(fileBytes)) {
        // Lines of only whitespace are skipped, but the other lines keep their blanks.
        if (line.trimmed().isEmpty())
            continue;
        // The split is at the first semicolon only, so any later semicolons stay in the help; a
        // line with no semicolon gets an empty help.
        const qsizetype semicolon = line.indexOf(u';');
        if (semicolon < 0)
            entries.append({line, QString()});
        else
            entries.append({line.left(semicolon), line.mid(semicolon + 1)});
    }
    return entries;
}

}  // namespace composer
