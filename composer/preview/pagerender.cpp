// SPDX-License-Identifier: Apache-2.0
#include "preview/pagerender.h"

#include "preview/pdflinks.h"

#include <QFile>
#include <QPainter>
#include <QPdfDocument>

#include <cmath>

namespace composer {

namespace {

QSize withinLimit(QSize pixels)
{
    const qint64 area = qint64(pixels.width()) * pixels.height();
    if (area <= largestPreviewPixels)
        return pixels;
    const double shrink = std::sqrt(double(largestPreviewPixels) / double(area));
    return QSize(std::max(1, int(pixels.width() * shrink)), std::max(1, int(pixels.height() * shrink)));
}

// Where a box in PDF units (y upwards) lies in an image of the page box.
QRectF inImage(const QRectF &box, const QRectF &page, QSize image)
{
    const double sx = image.width() / page.width();
    const double sy = image.height() / page.height();
    const double top = page.y() + page.height();
    return QRectF(QPointF((box.left() - page.left()) * sx, (top - box.bottom()) * sy),
                  QPointF((box.right() - page.left()) * sx, (top - box.top()) * sy));
}

void outlineLinks(const QString &fileName, RenderedPage &page)
{
    // Mapped, not read: a page of photos runs to hundreds of megabytes, of
    // which the reader looks at a few objects.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return;
    const uchar *bytes = file.map(0, file.size());
    if (!bytes)
        return;
    const std::optional<FirstPageLinks> found =
        firstPageLinks(QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), file.size()));
    if (!found || found->pageBox.width() <= 0 || found->pageBox.height() <= 0)
        return;
    QPainter painter(&page.image);
    for (const PageLink &link : found->links) {
        const QRectF box = inImage(link.rect, found->pageBox, page.image.size());
        page.links.append(box);
        // One device pixel, inside the box's edges.
        const QRect edge = box.toRect().adjusted(0, 0, -1, -1);
        painter.setPen(QPen(link.colour, 0));
        painter.drawRect(edge);
    }
}

}  // namespace

RenderedPage renderFirstPage(const QString &fileName, QSize pixels)
{
    RenderedPage page;
    QPdfDocument document;
    if (document.load(fileName) != QPdfDocument::Error::None || document.pageCount() < 1) {
        page.error = QStringLiteral("The page's PDF could not be read for the preview.");
        return page;
    }
    page.points = document.pagePointSize(0);
    if (pixels.isEmpty())
        return page;
    QPdfDocumentRenderOptions options;
    // Notes are annotations: the preview shows them where they print.
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    page.image = document.render(0, withinLimit(pixels), options);
    if (page.image.isNull()) {
        page.error = QStringLiteral("The page is too large to be previewed at this size.");
        return page;
    }
    {
        // The page is paper: white wherever nothing is drawn.
        QPainter painter(&page.image);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        painter.fillRect(page.image.rect(), Qt::white);
    }
    page.image.convertTo(QImage::Format_RGB32);
    outlineLinks(fileName, page);
    return page;
}

}  // namespace composer
