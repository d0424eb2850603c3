// The sim fact texts the composer hands to the engine, and the conversions
// of stream text on its way into a sim string and back from the engine.
#pragma once

#include "model/geometry.h"

#include <QByteArray>

namespace composer {

// Stream bytes as they stand between the double quotes of a sim string:
// LF becomes \n, CR is dropped, " and \ are escaped.
QByteArray escapeForSim(const QByteArray &stream);

// Text from the engine as the composer keeps it: every LF becomes CR LF and
// every CR that was there is dropped.
QByteArray unescapeFromEngine(const QByteArray &text);

// "apage([paper(0.00,0.00,W,H)],[" without the snippet numbers and the end.
QByteArray pageFactStart(double widthInches, double heightInches);

// The two forms of a snippet fact. Pictures carry their pixel size in the
// box and an unrotated matrix; texts their size in inches and the rotation.
QByteArray pictureSnippetFact(int number, int reloc, QSize pixels, const Inches &at, const QByteArray &escapedStream);
QByteArray textSnippetFact(int number, int reloc, const Inches &at, double radians, const QByteArray &escapedStream);

}  // namespace composer
