// SPDX-License-Identifier: Apache-2.0
// The stream statements the statements dialog inserts into a stream: one
// function per kind, each filling its format string with "." decimals
// whatever the locale, and the reading of what the user typed for them (a
// border box, a page number, the border and boilerplate files).
//
// Texts typed by the user go into the statements exactly as typed: quotes
// and backslashes are not escaped, so a user can write escapes of the sim
// string syntax on purpose.
#pragma once

#include "model/geometry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace composer {

// A statement's box, in inches, in the order of its four fields:
// horizontal and vertical distance, width, height.
struct BorderBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A statement's box as the engine reads it: two opposite corners in
// inches, written to the hundredth as the user types them, measured from the place of the snippet the statement is in (its
// matrix's translation), so that the box moves with the snippet.
struct StatementRect {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// The box the user typed (from the page's bottom-left corner, with a width
// and a height) for a statement of the snippet placed at snippet.x,
// snippet.y.
StatementRect statementRect(const BorderBox &box, const Inches &snippet);

// The box a statement gets when a field of its border box did not convert.
inline constexpr BorderBox defaultBorderBox{1.5, 1.5, 1.75, 1.75};

// The border written by link statements when none was chosen.
inline const QString defaultBorder = QStringLiteral("/Border [0 0 1]");

// Nothing when any of the four texts is not a number.
std::optional<BorderBox> readBorderBox(const std::array<QString, 4> &fields);
// The four fields as a box is shown in them, to the hundredth.
std::array<QString, 4> borderBoxTexts(const BorderBox &box);

// A page to link to: a whole number of at least 1, blanks around it ignored.
std::optional<int> pageNumber(const QString &text);

namespace statement {

// fontNumber 1 to 14; size and leading as typed.
QString font(int fontNumber, const QString &size, const QString &leading);
// Components 0 to 255.
QString fillColour(int red, int green, int blue);
QString command(const StatementRect &box, const QString &border, const QString &command);
// Every line of text (lines end at LF; a final empty line does not count)
// followed by a line break of the note. The line breaks are written as the
// sim string escapes \r\n: a raw line end would cut the statement in two,
// and the engine reads a stream one line at a time.
QString annotation(const StatementRect &box, const QString &border, const QString &text);
QString webLink(const StatementRect &box, const QString &border, const QString &address);
QString pageLink(const StatementRect &box, const QString &border, int page);
// Each line between two line breaks (CR LF), in order.
QString boilerplate(const QStringList &lines);
// rate and encoding are both given or both empty (see soundOptionsComplete).
QString sound(const StatementRect &box, const QString &border, const QString &rate, const QString &encoding,
              const QString &file);
QString movie(const StatementRect &box, const QString &border, const QString &name);

}  // namespace statement

// The engine reads a sound's rate and encoding only as a pair; one of them
// alone would be glued to the file name and the link would play nothing.
bool soundOptionsComplete(const QString &rate, const QString &encoding);

// One entry of the border dialog's list.
struct BorderEntry {
    QString border;
    QString help;
    bool operator==(const BorderEntry &) const = default;
};

// The entry the list holds when there is no borders file to read.
BorderEntry defaultBorderEntry();

// The lines of a border file (Windows-1252 text), each split at its first
// semicolon into the border and its help. Blank lines are skipped.
QList<BorderEntry> borderEntries(const QByteArray &fileBytes);

// The bytes of a list file (the boilerplate or border file): nothing when
// the name is empty or the file cannot be read or is too large to be a
// list (over a MiB).
std::optional<QByteArray> readListFile(const QString &fileName);

// The lines of a list file such as the boilerplate file (Windows-1252
// text): CR dropped, a final line end does not start another line.
QStringList listFileLines(const QByteArray &fileBytes);

}  // namespace composer
