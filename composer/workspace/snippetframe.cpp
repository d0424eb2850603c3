// SPDX-License-Identifier: Apache-2.0
#include "workspace/snippetframe.h"

#include "commands/document.h"
#include "model/files.h"
#include "model/numbers.h"
#include "model/publication.h"
#include "model/simtext.h"
#include "model/snapping.h"
#include "model/textstyle.h"
#include "platform/encoding.h"
#include "workspace/pasteboard.h"

#include <QFile>
#include <QImageReader>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

using composer::Publication;
using composer::SnippetUse;

namespace {

// A stream is previewed from its start; a frame never shows more than a
// screenful of it, however long the text or the file.
constexpr qint64 previewBytes = 16 * 1024;
// Pictures are decoded for the preview at most this large on a side.
constexpr int largestPreviewSide = 2048;

const QColor outlineColour(70, 70, 70, 150);
const QColor rotatedTag(220, 253, 215);

// What the frame takes round its box: half a handle on every side, and
// the tag above.
constexpr int around = SnippetFrame::handleSize / 2 + 1;

}  // namespace

SnippetFrame::SnippetFrame(composer::PublicationDocument &document, SnippetUse &use, Pasteboard *board)
    : QWidget(board), document_(document), publication_(document.publication()), use_(use), board_(board)
{
    setObjectName(QStringLiteral("SnippetFrame"));
    // The page's tool takes the mouse for every frame at once: it picks the
    // innermost one under the pointer, which a widget of its own cannot.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // The keyboard reaches each frame: arrows move, Delete removes, Enter
    // edits, Tab goes on to the next frame.
    setFocusPolicy(Qt::TabFocus);

    // Showing streams: the picture spans the whole box, the text starts at
    // its top-left corner and shows as much as fits.
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("streamPicture"));
    picture_->setScaledContents(true);
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture_->hide();
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("streamText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setAutoFillBackground(true);
    text_->setMargin(2);
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    text_->hide();
    sync();
}

QRect SnippetFrame::boxOnPage() const
{
    return box_.translated(-board_->pageOrigin());
}

composer::PageScale SnippetFrame::scale() const
{
    return board_->scale();
}

QRect SnippetFrame::reachOnPage(const composer::PageScale &scale) const
{
    const QRect box = composer::placedPixels(publication_.inchesOf(&use_), scale);
    return box.adjusted(-around, -around - tagHeight, around, around);
}

void SnippetFrame::sync()
{
    box_ = board_->boxOf(publication_.inchesOf(&use_));
    // The frame's widget holds the box, its handles and its tag; the tag
    // stands above the box, so nothing of the frame covers the content.
    const QRect tag = tagRect();
    setGeometry(box_.adjusted(-around, -around, around, around).united(tag.adjusted(-1, -1, 1, 0)));
    placeParts();
    setAccessibleName(QStringLiteral("Snippet ") + QString::number(use_.number()));
    setToolTip(QStringLiteral("Snippet %1: %2\r\nDouble Click to edit its stream; right-click for more.")
                   .arg(use_.number())
                   .arg(publication_.captionOf(use_.number())));
    const QByteArray stream = publication_.stream(use_.number());
    if (stream != previewOf_)
        refreshPreview();
    update();
}

QString SnippetFrame::tagText() const
{
    const QString number = QString::number(use_.number());
    if (!dragging_)
        return number;
    return number + QStringLiteral("  ") + publication_.captionOf(use_.number());
}

QRect SnippetFrame::tagRect() const
{
    const QFontMetrics metrics(font());
    return QRect(box_.left(), box_.top() - tagHeight - 1, metrics.horizontalAdvance(tagText()) + 8, tagHeight);
}

void SnippetFrame::setShowStreams(bool on)
{
    if (on == showStreams_)
        return;
    showStreams_ = on;
    // A picture is read only once it is to be shown.
    refreshPreview();
    update();
}

void SnippetFrame::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

void SnippetFrame::setDragging(bool dragging)
{
    if (dragging == dragging_)
        return;
    dragging_ = dragging;
    sync();
}

std::array<QRect, 8> SnippetFrame::handles() const
{
    const int h = handleSize;
    const QRect b = box_;
    const int l = b.left() - h / 2, r = b.right() - h / 2, cx = b.center().x() - h / 2;
    const int t = b.top() - h / 2, bo = b.bottom() - h / 2, cy = b.center().y() - h / 2;
    return {QRect(l, t, h, h),  QRect(cx, t, h, h), QRect(r, t, h, h),  QRect(r, cy, h, h),
            QRect(r, bo, h, h), QRect(cx, bo, h, h), QRect(l, bo, h, h), QRect(l, cy, h, h)};
}

int SnippetFrame::handleAt(QPoint point) const
{
    if (!selected_)
        return 0;
    using composer::SnapBottom, composer::SnapLeft, composer::SnapRight, composer::SnapTop;
    // In the order of handles(): clockwise from the top-left corner.
    static constexpr std::array<int, 8> edges{SnapLeft | SnapTop,     SnapTop,    SnapRight | SnapTop,
                                              SnapRight,              SnapRight | SnapBottom,
                                              SnapBottom,             SnapLeft | SnapBottom, SnapLeft};
    const std::array<QRect, 8> all = handles();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].adjusted(-1, -1, 1, 1).contains(point))
            return edges[i];
    return 0;
}

void SnippetFrame::placeParts()
{
    const QRect inside = local(box_);
    picture_->setGeometry(inside);
    text_->setGeometry(inside.adjusted(1, 1, 0, 0));
    if (overflowMark_)
        overflowMark_->move(inside.bottomRight() - QPoint(overflowMark_->width(), overflowMark_->height()));
}

void SnippetFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect box = local(box_);
    const QColor highlight = palette().color(QPalette::Highlight);
    // The outline lies on the box's edge: one faint pixel, or two in the
    // selection colour while selected.
    if (selected_) {
        painter.setPen(QPen(highlight, 1));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawRect(box.adjusted(1, 1, -2, -2));
    } else {
        painter.setPen(QPen(outlineColour, 1, Qt::DashLine));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
    // The tag, above the box's top-left corner.
    const QRect tag = local(tagRect());
    const bool rotated = publication_.shape(use_.number()).rotated;
    painter.fillRect(tag, selected_ ? highlight : rotated ? rotatedTag : palette().color(QPalette::Button));
    painter.setPen(selected_ ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::ButtonText));
    painter.drawText(tag, Qt::AlignCenter, tagText());
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(tag.adjusted(0, 0, -1, -1));
    }
    if (!selected_)
        return;
    painter.setPen(QPen(highlight.darker(130), 1));
    for (const QRect &handle : handles()) {
        const QRect h = local(handle);
        painter.fillRect(h, Qt::white);
        painter.drawRect(h.adjusted(0, 0, -1, -1));
    }
}

void SnippetFrame::setOverflowing(bool on)
{
    if (!overflowMark_ && !on)
        return;
    if (!overflowMark_) {
        // The mark layout programs show: a small red box with a plus, in
        // the box's bottom-right corner.
        overflowMark_ = new QLabel(QStringLiteral("+"), this);
        overflowMark_->setObjectName(QStringLiteral("overflowMark"));
        overflowMark_->setAccessibleName(QStringLiteral("Text does not fit"));
        overflowMark_->setToolTip(QStringLiteral("The text does not fit its box: part of it is cut off"));
        overflowMark_->setAlignment(Qt::AlignCenter);
        overflowMark_->setStyleSheet(QStringLiteral("background: #d00000; color: white; font-weight: bold;"));
        overflowMark_->setFixedSize(12, 12);
        placeParts();
    }
    overflowMark_->setVisible(on);
    overflowMark_->raise();
}

bool SnippetFrame::isOverflowing() const
{
    return overflowMark_ && !overflowMark_->isHidden();
}

void SnippetFrame::refreshPreview()
{
    const QByteArray stream = publication_.stream(use_.number());
    previewOf_ = stream;
    const bool file = composer::isExistingFile(stream);
    if (file && composer::hasPictureExtension(stream)) {
        // Only what the engine draws is shown: JPEG data under a JPEG name.
        // A .jif name, or other data under a JPEG name, shows no picture.
        // Over the page as it prints, the page shows it.
        QImage image;
        if (showStreams_ && publication_.pictureOf(use_.number())) {
            QImageReader reader(QFile::decodeName(stream), "jpeg");
            reader.setAutoDetectImageFormat(false);
            const QSize natural = reader.size();
            if (natural.isValid() && std::max(natural.width(), natural.height()) > largestPreviewSide)
                reader.setScaledSize(natural.scaled(largestPreviewSide, largestPreviewSide, Qt::KeepAspectRatio));
            image = reader.read();
        }
        picture_->setPixmap(QPixmap::fromImage(image));
        previewIsPicture_ = true;
        showParts();
        return;
    }
    QByteArray shown = stream.left(previewBytes);
    // A text that includes a file shows the file's text.
    const QByteArray included = composer::includedFile(stream);
    if (file || composer::isExistingFile(included)) {
        QFile f(QFile::decodeName(file ? stream : included));
        shown = f.open(QIODevice::ReadOnly) ? f.read(previewBytes) : QByteArray();
    }
    shown.replace("\r\n", "\n");
    text_->setText(platform::fromWindows1252(shown));
    text_->adjustSize();
    picture_->setPixmap(QPixmap());
    previewIsPicture_ = false;
    showParts();
}

void SnippetFrame::showParts()
{
    text_->setVisible(showStreams_ && !previewIsPicture_);
    picture_->setVisible(showStreams_ && previewIsPicture_);
}

bool SnippetFrame::event(QEvent *event)
{
    // Tab walks the frames of the page in the order they print; past the
    // last one the focus goes on as everywhere else.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            bool walked = false;
            emit walkRequested(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier), &walked);
            if (walked)
                return true;
        }
    }
    if (event->type() == QEvent::FocusIn)
        emit focusedIn(this);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

void SnippetFrame::keyPressEvent(QKeyEvent *event)
{
    // Inches, whatever the zoom: a step is the same on the paper at Fit
    // page and at 400 %.
    const double step = event->modifiers() & Qt::ShiftModifier ? 0.1 : 0.01;
    switch (event->key()) {
    case Qt::Key_Left:
        return emit nudgeRequested(-step, 0);
    case Qt::Key_Right:
        return emit nudgeRequested(step, 0);
    case Qt::Key_Up:
        return emit nudgeRequested(0, step);  // up the page: more inches from its bottom
    case Qt::Key_Down:
        return emit nudgeRequested(0, -step);
    case Qt::Key_Delete:
        return emit deleteRequested();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        publication_.makeCurrent(&use_);
        emit editRequested(&use_);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SnippetFrame::contextMenuEvent(QContextMenuEvent *event)
{
    // Only the keyboard's come here: the mouse's go to the page's tool.
    emit menuRequested(mapToGlobal(local(box_).topLeft() + QPoint(4, 4)));
    event->accept();
}
