// SPDX-License-Identifier: Apache-2.0
// The sim fact texts the composer hands to the engine, and the conversions
// of stream text on its way into a sim string and back from the engine.
#pragma once

#include "model/geometry.h"

#include <QByteArray>

#include <array>

namespace composer {

// Stream bytes as they stand between the double quotes of a sim string:
// LF becomes \n, CR is dropped, " and \ are escaped.
QByteArray escapeForSim(const QByteArray &stream);

// Text from the engine as the composer keeps it: every LF becomes CR LF and
// every CR that was there is dropped.
QByteArray unescapeFromEngine(const QByteArray &text);

// "apage([paper(0.00,0.00,W,H)],[" without the snippet numbers and the end.
QByteArray pageFactStart(double widthInches, double heightInches);
// The same for a paper read back and left as it was: its four values as
// they were read.
QByteArray pageFactStart(const std::array<double, 4> &paper);

// A snippet fact from its parts: the box's four numbers and the matrix's
// six, each already written.
QByteArray snippetFact(int number, int reloc, const QByteArray &box, const QByteArray &linear,
                       const QByteArray &translation, const QByteArray &escapedStream);

// The parts a new value is written with. Texts carry their size in inches
// with one decimal and their rotation with one decimal; pictures their pixel
// size and their scale; places have two decimals.
QByteArray textBox(double widthInches, double heightInches);
QByteArray pictureBox(QSize pixels);
QByteArray rotation(double radians);
QByteArray scaling(double scaleX, double scaleY);
QByteArray translation(double x, double y);
// The values a text box's size and a place read back as once written:
// what the user makes is given these at once, so that a frame shows the
// box that prints and a saved publication opens as it was left. A size
// too small for a tenth keeps its value rather than vanish from the page.
double writtenSize(double inches);
double writtenPlace(double inches);
// Values read back and not changed, each as its shortest exact text.
QByteArray exactly(const double *values, int count);

// The two forms of a snippet fact as a new snippet gets them. Pictures
// carry their pixel size in the box and an unrotated matrix; texts their
// size in inches and the rotation.
QByteArray pictureSnippetFact(int number, int reloc, QSize pixels, const Inches &at, const QByteArray &escapedStream);
QByteArray textSnippetFact(int number, int reloc, const Inches &at, double radians, const QByteArray &escapedStream);

}  // namespace composer
