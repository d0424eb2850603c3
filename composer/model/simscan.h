// SPDX-License-Identifier: Apache-2.0
// What the composer learns from a sim file's own text, beside what the
// engine hands over: the engine tells the composer each page's paper, but
// not its other attributes.
#pragma once

#include <QByteArray>

namespace composer {

// Whether a page of the sim file has a crop box or page dictionary text
// (`crop` or `ex` among an apage fact's attributes). The composer cannot
// show or keep them, so opening such a sim says so once.
bool simHasPageExtras(const QByteArray &fileName);

// The same test on one line of sim text.
bool pageLineHasExtras(const QByteArray &line);

}  // namespace composer
