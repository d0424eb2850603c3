// SPDX-License-Identifier: Apache-2.0
#include "viewer/quickbar.h"

#include "platform/hints.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

using platform::iconButton;

namespace {

// Navy draws the page's outline and its lines, and orange draws the arrow and the magnifying
// glass.
const QColor navy(0x1f, 0x2b, 0x54);
const QColor orange(0xf2, 0x8f, 0x33);

// The quick bar's glyphs: a page, and what the button does with it.
enum class Glyph { Workspace, Generate, View };

// The workspace button uses the program's icon from the resources. The other two glyphs are drawn
// at 32 by 32 pixels on a transparent ground, and QIcon scales them to the 24 pixel icon size set
// in the constructor.
QIcon glyph(Glyph kind)
{
    if (kind == Glyph::Workspace)
        return QIcon(QStringLiteral(":/korvel/korvel-composer.svg"));
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    // The outline cuts the top right corner from (20, 2) to (26, 8), like a folded page.
    page.moveTo(6, 2);
    page.lineTo(20, 2);
    page.lineTo(26, 8);
    page.lineTo(26, 30);
    page.lineTo(6, 30);
    page.closeSubpath();
    p.setPen(QPen(navy, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    // Three bars, 12 pixels wide and 1.5 high, stand for lines of text.
    for (int y : {10, 14, 18})
        p.drawRect(QRectF(10, y, 12, 1.5));
    if (kind == Glyph::Generate) {
        // An arrow into the page: a PDF being made.
        p.setBrush(orange);
        QPainterPath arrow;
        // The arrow points down to its tip at (16, 31). Its head spans x 8 to 24, and its shaft
        // runs from x 13 to 19 between y 14 and 22.
        arrow.moveTo(16, 31);
        arrow.lineTo(8, 22);
        arrow.lineTo(13, 22);
        arrow.lineTo(13, 14);
        arrow.lineTo(19, 14);
        arrow.lineTo(19, 22);
        arrow.lineTo(24, 22);
        arrow.closeSubpath();
        p.drawPath(arrow);
    } else {
        // A magnifying glass over the page.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(orange, 3));
        // The lens is a ring of radius 6, and the handle leaves it at 45 degrees towards the lower
        // right corner.
        p.drawEllipse(QPointF(17, 20), 6, 6);
        p.drawLine(QPointF(21.5, 24.5), QPointF(28, 31));
    }
    return QIcon(picture);
}

}  // namespace

// Tool and WindowStaysOnTopHint keep the bar above other windows. CustomizeWindowHint with only
// WindowTitleHint asks for a title bar without close, minimise or maximise buttons.
QuickBar::QuickBar(QWidget *viewer)
    : QWidget(viewer, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("QuickBar"));
    setWindowTitle(QStringLiteral("Quick buttons"));
    setAccessibleName(QStringLiteral("Quick buttons"));
    workspace_ =
        iconButton(this, "toWorkspaceBtn", QStringLiteral("Get to the main workspace"), glyph(Glyph::Workspace));
    generate_ = iconButton(this, "generateBtn", QStringLiteral("Generate PDF from the loaded SIM file"),
                           glyph(Glyph::Generate));
    view_ = iconButton(this, "viewPdfBtn", QStringLiteral("View the PDF"), glyph(Glyph::View));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    for (QToolButton *button : {workspace_, generate_, view_}) {
        button->setIconSize(QSize(24, 24));
        row->addWidget(button);
    }
    // The bar is fixed at the size its three buttons need. The user cannot resize it, and
    // placeWindows can rely on its width and height.
    setFixedSize(sizeHint());
    // The clicks are only passed on as signals, and the bar's owner decides what each one does.
    connect(workspace_, &QToolButton::clicked, this, &QuickBar::workspaceRequested);
    connect(generate_, &QToolButton::clicked, this, &QuickBar::generateRequested);
    connect(view_, &QToolButton::clicked, this, &QuickBar::viewRequested);
}

void QuickBar::closeEvent(QCloseEvent *event)
{
    // Only the window manager's close is refused: the program's own, when
    // it quits, goes through.
    if (event->spontaneous())
        event->ignore();
}
