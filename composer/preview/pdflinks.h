// SPDX-License-Identifier: Apache-2.0
// The link annotations of a PDF's first page, read from the file itself.
// Readers draw no border around the links the engine writes (their border
// width is 0 and they have no appearance), and Qt PDF 6.4 offers no public
// way to list a page's links: its link model is private API, and it also
// reports web addresses it finds in the page's text, which are no links.
// So the preview reads the few objects it needs from the PDF it just made.
//
// The reader is small and strict: one cross-reference table, objects at the
// offsets it gives, nesting and counts bounded. Anything it does not
// understand gives no links rather than a wrong answer or a crash.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>

#include <optional>

namespace composer {

struct PageLink {
    QRectF rect;    // in PDF units, y upwards
    QColor colour;  // the annotation's /C colour, or blue when it has none
};

struct FirstPageLinks {
    QRectF pageBox;  // the crop box, or the media box when there is none
    QList<PageLink> links;
};

// Empty when the PDF cannot be read this far (no first page, a broken
// cross-reference table).
std::optional<FirstPageLinks> firstPageLinks(const QByteArray &pdf);

}  // namespace composer
