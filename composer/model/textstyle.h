// SPDX-License-Identifier: Apache-2.0
// Text styles as stream statements, so that nobody types a PDF operator to
// style text: a whole snippet's style is two statement lines at the top of
// its stream (a wrap line, then a pdf line with the font, leading and
// colour), a selection's is an inline passage before it and one after it
// that puts back what was in force. Reading goes the other way: the style
// in force at a place of a stream, from its wrap lines and the font,
// leading and colour operators of its pdf passages, as the engine would
// set them. Text here has "\n" line breaks, as the stream editor holds it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace composer {

enum class TextFamily { Helvetica, Times, Courier, Symbol, ZapfDingbats };
enum class TextAlign { Off, Left, Center, Right, Justify };

// A colour as the rg operator sets it, each part 0 to 255 (the model
// needs no GUI).
struct TextColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const TextColour &) const = default;
};

struct TextStyle {
    // What a text shows before any statement: the engine's starting font
    // (Helvetica 10 on 12 points), black, lines as written.
    TextFamily family = TextFamily::Helvetica;
    double size = 10;
    bool bold = false;
    bool italic = false;
    TextColour colour;
    TextAlign align = TextAlign::Off;
    double leading = 12;
    bool flow = false;

    // The standard font's number, 1 to 14 (Symbol and ZapfDingbats have no
    // bold or italic).
    int fontNumber() const;
    void setFontNumber(int number);
    bool operator==(const TextStyle &) const = default;
};

// The style in force at `position` of the text: wrap lines before it and
// every font, leading and colour operator of the pdf passages before it.
TextStyle styleAt(const QString &text, int position);
// The style the statements at the top of the text give the whole snippet.
TextStyle snippetStyle(const QString &text);

// The text with its top statements (wrap and pdf lines of fonts, leading
// and colours) replaced by the lines that give it `style`. A text that
// does not wrap and is not asked to gets no wrap line.
QString withSnippetStyle(const QString &text, const TextStyle &style);

// The text with the characters from `start` to `end` set in `style`: an
// inline passage before them, and one after them that restores the style
// in force there. Line breaks in the selection get the passage again at
// the start of each of its lines, since statement lines start lines.
QString withPassageStyle(const QString &text, int start, int end, const TextStyle &style);
// The passage withPassageStyle puts at `at` of the text for `style` (with
// its own line break at a line's start).
QString passageFor(const QString &text, int at, const TextStyle &style);

// A page number line, to be put on a line of its own.
QString pageNumberLine();

// The same for a snippet's stream (bytes, as the publication holds them).
// A stream that names a text file gets the file included, so that the file
// itself is never rewritten. Nothing when the text cannot be written back
// (a character outside Windows-1252).
TextStyle streamStyle(const QByteArray &stream);
std::optional<QByteArray> styledStream(const QByteArray &stream, const TextStyle &style);
std::optional<QByteArray> withPageNumber(const QByteArray &stream);

// The stream of a text snippet made in the composer, which wraps flush
// left from the start; and of one that sets a text file's lines (the
// file's name as the sim writes it), so that the file stays the text's one
// copy.
QByteArray newTextStream();
QByteArray includingStream(const QByteArray &fileName);
// The stream of a snippet made from a file dropped on a page or chosen in
// the file list: a picture's name, or a text file included.
QByteArray droppedFileStream(const QByteArray &fileName);
// The stream as it would be with `text` (bytes) in place of the file it
// includes or names: what the page shows while that file is being typed.
QByteArray withFileText(const QByteArray &stream, const QByteArray &text);

// The name of the file a stream includes when it is only statements and
// one include line; empty otherwise.
QByteArray includedFile(const QByteArray &stream);

}  // namespace composer
