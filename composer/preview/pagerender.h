// SPDX-License-Identifier: Apache-2.0
// Drawing the first page of a PDF file as the page preview shows it: on
// white paper, annotations included, and the links' boxes outlined, since
// readers show no trace of the links the engine writes. Safe to call from
// any thread: each call has its own PDF document.
#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace composer {

// An image of more pixels than this is drawn smaller, keeping its aspect:
// a large page at a high zoom would otherwise take gigabytes.
inline constexpr qint64 largestPreviewPixels = 25'000'000;

struct RenderedPage {
    QImage image;          // null when nothing could be drawn
    QSizeF points;         // the page's size in points
    QList<QRectF> links;   // the links' boxes in the image's pixels
    QString error;         // why nothing was drawn; empty otherwise
};

// The page drawn to fill pixels (the page's aspect is not kept: the caller
// asks for the size its page panel has). An empty size draws nothing and
// gives only the page's size.
RenderedPage renderFirstPage(const QString &fileName, QSize pixels);

}  // namespace composer
