// SPDX-License-Identifier: Apache-2.0
#include "model/textstyle.h"

#include "model/files.h"
#include "model/simtext.h"
#include "model/streamtext.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace composer {

namespace {

constexpr int familyBase[] = {9, 5, 1, 13, 14};  // by TextFamily

const QString passageStart = QStringLiteral("pdf(\"");
const QString passageEnd = QStringLiteral("\")");

// Numbers as PDF operands: "." whatever the locale, no trailing zeros.
QString operand(double value)
{
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

int part(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

// The font, leading and colour operators of a passage applied to `style`.
// Whether every operator of it was one of those (and so the passage is
// one that styling may replace).
bool applyOperators(QStringView operators, TextStyle &style)
{
    QList<QStringView> operands;
    bool onlyStyle = true;
    auto number = [&](qsizetype fromEnd) -> std::optional<double> {
        if (operands.size() < fromEnd)
            return std::nullopt;
        bool ok = false;
        const double value = operands[operands.size() - fromEnd].toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    };
    for (QStringView token : operators.split(u' ', Qt::SkipEmptyParts)) {
        if (token == u"Tf") {
            const std::optional<double> size = number(1);
            if (size && operands.size() >= 2 && operands[operands.size() - 2].startsWith(u"/F")) {
                bool ok = false;
                const int font = operands[operands.size() - 2].mid(2).toInt(&ok);
                if (ok && font >= 1 && font <= 14) {
                    style.setFontNumber(font);
                    style.size = *size;
                }
            }
        } else if (token == u"TL") {
            if (const std::optional<double> leading = number(1))
                style.leading = *leading;
        } else if (token == u"rg") {
            const std::optional<double> r = number(3), g = number(2), b = number(1);
            if (r && g && b)
                style.colour = {part(*r), part(*g), part(*b)};
        } else if (token.front().isDigit() || token.front() == u'.' || token.front() == u'-' || token.front() == u'/') {
            operands.append(token);
            continue;
        } else {
            onlyStyle = false;
        }
        operands.clear();
    }
    return onlyStyle && operands.isEmpty();
}

// The words of a wrap line applied to `style`; false when the line is not
// one.
bool applyWrap(QStringView line, TextStyle &style)
{
    line = line.trimmed();
    if (!line.startsWith(u"wrap(") || !line.endsWith(u')'))
        return false;
    QStringList words;
    for (QStringView word : line.mid(5, line.size() - 6).split(u','))
        words.append(word.trimmed().toString().remove(u'"'));
    static const QStringList aligns = {QStringLiteral("off"), QStringLiteral("left"), QStringLiteral("center"),
                                       QStringLiteral("right"), QStringLiteral("justify")};
    const qsizetype align = aligns.indexOf(words.value(0));
    const QString overflow = words.value(1, QStringLiteral("clip"));
    if (align < 0 || words.size() > 2 || (overflow != u"clip" && overflow != u"flow"))
        return true;  // the engine lets such a line do nothing
    style.align = static_cast<TextAlign>(align);
    style.flow = overflow == u"flow";
    return true;
}

// The operators of a passage that starts at `at` (at its "pdf(\""), and
// where the passage ends; nothing when it is not closed on its line.
std::optional<QStringView> passageAt(const QString &text, qsizetype at, qsizetype &end)
{
    const qsizetype from = at + passageStart.size();
    const qsizetype close = text.indexOf(passageEnd, from);
    const qsizetype lineEnd = text.indexOf(u'\n', from);
    if (close < 0 || (lineEnd >= 0 && lineEnd < close))
        return std::nullopt;
    end = close + passageEnd.size();
    return QStringView(text).mid(from, close - from);
}

// Whether a line is one of the top statements styling writes and
// replaces: a wrap line, or a pdf line of fonts, leading and colours only.
bool isStyleLine(QStringView line)
{
    TextStyle ignored;
    const QStringView trimmed = line.trimmed();
    if (trimmed.startsWith(u"wrap("))
        return applyWrap(trimmed, ignored);
    if (!trimmed.startsWith(passageStart) || !trimmed.endsWith(passageEnd))
        return false;
    const QStringView operators = trimmed.mid(passageStart.size(), trimmed.size() - passageStart.size() - 2);
    return !operators.contains(u'"') && applyOperators(operators, ignored);
}

// Where the top statements end: the start of the first line that is not
// one of them.
qsizetype headEnd(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        if (!isStyleLine(QStringView(text).mid(at, end - at)))
            break;
        at = std::min(end + 1, text.size());
    }
    return at;
}

QString fontOperators(const TextStyle &style)
{
    return QStringLiteral("/F%1 %2 Tf %3 TL %4 %5 %6 rg")
        .arg(style.fontNumber())
        .arg(operand(style.size), operand(style.leading), operand(style.colour.red / 255.0), operand(style.colour.green / 255.0),
             operand(style.colour.blue / 255.0));
}

QString passage(const TextStyle &style)
{
    return passageStart + u' ' + fontOperators(style) + u' ' + passageEnd;
}

bool sameLook(const TextStyle &a, const TextStyle &b)
{
    return a.fontNumber() == b.fontNumber() && a.size == b.size && a.leading == b.leading &&
           a.colour == b.colour;
}

}  // namespace

int TextStyle::fontNumber() const
{
    const int base = familyBase[static_cast<int>(family)];
    if (family == TextFamily::Symbol || family == TextFamily::ZapfDingbats)
        return base;
    return base + (bold ? 1 : 0) + (italic ? 2 : 0);
}

void TextStyle::setFontNumber(int number)
{
    if (number == 13 || number == 14) {
        family = number == 13 ? TextFamily::Symbol : TextFamily::ZapfDingbats;
        bold = italic = false;
        return;
    }
    const int index = (number - 1) / 4;  // Courier, Times, Helvetica
    static constexpr TextFamily families[] = {TextFamily::Courier, TextFamily::Times, TextFamily::Helvetica};
    family = families[std::clamp(index, 0, 2)];
    const int variant = (number - 1) % 4;
    bold = variant == 1 || variant == 3;
    italic = variant >= 2;
}

TextStyle styleAt(const QString &text, int position)
{
    TextStyle style;
    const qsizetype stop = std::clamp<qsizetype>(position, 0, text.size());
    qsizetype lineStart = 0;
    while (lineStart < stop) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        if (lineEnd <= stop && line.trimmed().startsWith(u"wrap("))
            applyWrap(line, style);
        for (qsizetype at = text.indexOf(passageStart, lineStart); at >= 0 && at < std::min(lineEnd, stop);
             at = text.indexOf(passageStart, at + 1)) {
            qsizetype end = 0;
            if (const std::optional<QStringView> operators = passageAt(text, at, end); operators && end <= stop)
                applyOperators(*operators, style);
        }
        lineStart = lineEnd + 1;
    }
    return style;
}

TextStyle snippetStyle(const QString &text)
{
    return styleAt(text, static_cast<int>(headEnd(text)));
}

QString withSnippetStyle(const QString &text, const TextStyle &style)
{
    QString head;
    if (style.align != TextAlign::Off || style.flow) {
        static const char *const words[] = {"off", "left", "center", "right", "justify"};
        head += QStringLiteral("wrap(") + QLatin1String(words[static_cast<int>(style.align)]) +
                (style.flow ? QStringLiteral(", flow)") : QStringLiteral(")")) + u'\n';
    }
    if (!sameLook(style, TextStyle{}))
        head += passage(style) + u'\n';
    return head + text.mid(headEnd(text));
}

QString withPassageStyle(const QString &text, int start, int end, const TextStyle &style)
{
    start = std::clamp(start, 0, static_cast<int>(text.size()));
    end = std::clamp(end, start, static_cast<int>(text.size()));
    return text.left(start) + passageFor(text, start, style) + text.mid(start, end - start) +
           passageFor(text, end, styleAt(text, end)) + text.mid(end);
}

QString passageFor(const QString &text, int at, const TextStyle &style)
{
    // A line that starts with a passage would be read as a statement line
    // and lose the text after it: at a line's start the style goes on a
    // line of its own.
    const bool lineStart = at <= 0 || (at <= text.size() && text[at - 1] == u'\n');
    return lineStart ? passage(style) + u'\n' : passage(style);
}

QString pageNumberLine()
{
    return QStringLiteral("pagenumber(\"Page %p of %n\")");
}

namespace {

QByteArray includeLine(const QByteArray &fileName)
{
    QByteArray quoted;
    for (char c : fileName) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return "include(\"" + quoted + "\")";
}

// An include statement is one line of the stream: a name with a line
// break in it cannot be written there.
bool includable(const QByteArray &fileName)
{
    return !fileName.contains('\n') && !fileName.contains('\r');
}

// A stream as the text styling works on: a text file it names is included
// instead, its lines still shown as written until a style says otherwise.
// Nothing for a file that cannot be included: styling it would lose it.
std::optional<EditableText> stylableText(const QByteArray &stream)
{
    if (isExistingFile(stream) && !hasPictureExtension(stream)) {
        if (!includable(stream))
            return std::nullopt;
        return editableText(includeLine(stream), true);
    }
    return editableText(stream, true);
}

}  // namespace

TextStyle streamStyle(const QByteArray &stream)
{
    const std::optional<EditableText> text = stylableText(stream);
    return text ? snippetStyle(text->text) : TextStyle{};
}

std::optional<QByteArray> styledStream(const QByteArray &stream, const TextStyle &style)
{
    const std::optional<EditableText> text = stylableText(stream);
    if (!text)
        return std::nullopt;
    return streamBytes(withSnippetStyle(text->text, style), text->crlf);
}

std::optional<QByteArray> withPageNumber(const QByteArray &stream)
{
    const std::optional<EditableText> text = stylableText(stream);
    if (!text)
        return std::nullopt;
    QString lines = text->text;
    if (!lines.isEmpty() && !lines.endsWith(u'\n'))
        lines += u'\n';
    return streamBytes(lines + pageNumberLine(), text->crlf);
}

QByteArray newTextStream()
{
    return QByteArrayLiteral("wrap(left)\r\n");
}

QByteArray includingStream(const QByteArray &fileName)
{
    return newTextStream() + includeLine(fileName);
}

QByteArray droppedFileStream(const QByteArray &fileName)
{
    // A name an include line cannot hold is the stream itself: the file
    // prints line by line, unwrapped, rather than its name as text.
    if (hasPictureExtension(fileName) || jpegPixelSize(fileName) || !includable(fileName))
        return fileName;
    return includingStream(fileName);
}

QByteArray includedFile(const QByteArray &stream)
{
    QByteArray found;
    for (QByteArray line : stream.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith("include(\"") && trimmed.endsWith("\")") && found.isEmpty()) {
            const QByteArray quoted = trimmed.mid(9, trimmed.size() - 11);
            QByteArray name;
            for (qsizetype i = 0; i < quoted.size(); ++i) {
                if (quoted[i] == '\\' && i + 1 < quoted.size() && (quoted[i + 1] == '"' || quoted[i + 1] == '\\'))
                    ++i;
                else if (quoted[i] == '"')
                    return {};
                name += quoted[i];
            }
            found = name;
            continue;
        }
        if (!isStyleLine(QString::fromLatin1(line)))
            return {};
    }
    return found;
}

}  // namespace composer

namespace composer {

QByteArray withFileText(const QByteArray &stream, const QByteArray &text)
{
    const QByteArray file = includedFile(stream);
    if (file.isEmpty())
        return text;
    QByteArray out;
    for (const QByteArray &line : stream.split('\n')) {
        if (!out.isEmpty())
            out += '\n';
        QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        out += bare.trimmed().startsWith("include(") ? text : line;
    }
    return out;
}

}  // namespace composer
