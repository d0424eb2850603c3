// SPDX-License-Identifier: Apache-2.0
#include "workspace/snippetframe.h"

#include "commands/document.h"
#include "model/files.h"
#include "model/publication.h"
#include "model/textstyle.h"
#include "model/simtext.h"
#include "platform/encoding.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using composer::Publication;
using composer::SnippetUse;

namespace {

// A stream is previewed from its start; a window never shows more than a
// screenful of it, however long the text or the file.
constexpr qint64 previewBytes = 16 * 1024;
// Pictures are decoded for the preview at most this large on a side.
constexpr int largestPreviewSide = 2048;
constexpr QSize smallestWindow{48, SnippetFrame::captionHeight + SnippetFrame::bottomBarHeight + 2 * SnippetFrame::edge};

const QColor rotatedColour(220, 253, 215);

// Over the page as it prints, the bars let the page show through: strongly
// tinted on the current window, faintly on the others.
constexpr int currentBarAlpha = 225;
constexpr int dimmedBarAlpha = 110;
const QColor dimmedCaption(200, 200, 200, 150);
const QColor dimmedCaptionText(40, 40, 40, 190);
const QColor dimmedBorder(70, 70, 70, 130);

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

}  // namespace

SnippetFrame::SnippetFrame(composer::PublicationDocument &document, SnippetUse &use, QWidget *panel)
    : QFrame(panel), document_(document), publication_(document.publication()), use_(use)
{
    setObjectName(QStringLiteral("SnippetFrame"));
    setMouseTracking(true);
    setMinimumSize(0, 0);

    // The picture spans the whole frame: it shows where the picture prints.
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("streamPicture"));
    picture_->setScaledContents(true);
    // Clicks go through to the frame, whose border band resizes it.
    picture_->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture_->hide();

    captionBar_ = new QWidget(this);
    captionBar_->setObjectName(QStringLiteral("captionBar"));
    captionBar_->setAutoFillBackground(true);
    captionBar_->setBackgroundRole(QPalette::Highlight);
    auto *topRow = new QHBoxLayout(captionBar_);
    topRow->setContentsMargins(3, 0, 0, 0);
    topRow->setSpacing(2);
    caption_ = new QLabel(captionBar_);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setForegroundRole(QPalette::HighlightedText);
    QFont small = caption_->font();
    small.setPixelSize(11);
    caption_->setFont(small);
    close_ = new QToolButton(captionBar_);
    close_->setObjectName(QStringLiteral("closeBox"));
    close_->setText(QStringLiteral("\u00D7"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setToolTip(QStringLiteral("Close this window: the snippet leaves this page, its stream stays.\r\n"
                                      "Undo (Ctrl+Z) brings it back."));
    close_->setAutoRaise(true);
    close_->setFixedSize(captionHeight - 2, captionHeight - 2);
    topRow->addWidget(caption_, 1);
    topRow->addWidget(close_);

    body_ = new QScrollArea(this);
    body_->setObjectName(QStringLiteral("preview"));
    body_->setFrameShape(QFrame::NoFrame);
    body_->setWidgetResizable(false);
    auto *content = new QWidget(body_);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(2, 2, 2, 2);
    contentColumn->setSizeConstraint(QLayout::SetFixedSize);
    text_ = new QLabel(content);
    text_->setObjectName(QStringLiteral("streamText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    contentColumn->addWidget(text_);
    body_->setWidget(content);

    bar_ = new QFrame(this);
    bar_->setObjectName(QStringLiteral("bottomBar"));
    bar_->setAutoFillBackground(true);
    bar_->setToolTip(QStringLiteral("Double Click here to edit the stream for this snippet"));
    auto *barRow = new QHBoxLayout(bar_);
    barRow->setContentsMargins(4, 0, 2, 0);
    number_ = new QLabel(bar_);
    number_->setObjectName(QStringLiteral("snippetNumber"));
    QFont bold = number_->font();
    bold.setBold(true);
    number_->setFont(bold);
    edit_ = new QToolButton(bar_);
    edit_->setObjectName(QStringLiteral("editBtn"));
    edit_->setText(QStringLiteral("Edit"));
    edit_->setToolTip(QStringLiteral("Edit!"));
    edit_->setAutoRaise(true);
    barRow->addWidget(number_);
    barRow->addStretch(1);
    barRow->addWidget(edit_);

    for (QWidget *w : {captionBar_, static_cast<QWidget *>(caption_), body_->viewport(),
                       static_cast<QWidget *>(content), static_cast<QWidget *>(text_), static_cast<QWidget *>(bar_),
                       static_cast<QWidget *>(number_), static_cast<QWidget *>(body_->horizontalScrollBar()),
                       static_cast<QWidget *>(body_->verticalScrollBar())})
        w->installEventFilter(this);

    connect(close_, &QToolButton::clicked, this, &SnippetFrame::closeLater);
    // Arrow keys move the window, Delete closes it, Enter edits its stream.
    setFocusPolicy(Qt::StrongFocus);
    connect(edit_, &QToolButton::clicked, this, [this] {
        clicked();
        emit editRequested(&use_);
    });
    sync();
}

composer::PageScale SnippetFrame::scale() const
{
    return use_.page()->scale(parentWidget()->size());
}

void SnippetFrame::sync()
{
    const QRect shown = composer::pixelsOf(publication_.inchesOf(&use_), scale());
    setGeometry(shown.left(), shown.top(), std::max(0, shown.width()), std::max(0, shown.height()));
    caption_->setText(publication_.captionOf(use_.number()));
    setAccessibleName(QStringLiteral("Snippet ") + QString::number(use_.number()));
    number_->setText(QString::number(use_.number()));
    showMarking();
    const QByteArray stream = publication_.stream(use_.number());
    if (stream != previewOf_)
        refreshPreview();
}

bool SnippetFrame::isCurrent() const
{
    return publication_.currentUse() == &use_;
}

void SnippetFrame::setShowStreams(bool on)
{
    if (on == showStreams_)
        return;
    showStreams_ = on;
    showMarking();
    // A picture is read only once it is to be shown.
    refreshPreview();
}

void SnippetFrame::showMarking()
{
    const bool rotated = publication_.shape(use_.number()).rotated;
    const QColor barColour = rotated ? rotatedColour : palette().color(QPalette::Button);
    QPalette caption = captionBar_->palette();
    QPalette captionText = caption_->palette();
    QPalette bar = bar_->palette();
    if (showStreams_) {
        // The window as it always was: raised, opaque, its caption in the
        // selection colour.
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
        setAutoFillBackground(true);
        caption.setColor(QPalette::Highlight, palette().color(QPalette::Highlight));
        captionText.setColor(QPalette::HighlightedText, palette().color(QPalette::HighlightedText));
        bar.setColor(QPalette::Window, barColour);
    } else {
        setFrameStyle(QFrame::NoFrame);
        setAutoFillBackground(false);
        const bool current = isCurrent();
        caption.setColor(QPalette::Highlight,
                         current ? withAlpha(palette().color(QPalette::Highlight), currentBarAlpha) : dimmedCaption);
        captionText.setColor(QPalette::HighlightedText,
                             current ? palette().color(QPalette::HighlightedText) : dimmedCaptionText);
        bar.setColor(QPalette::Window, withAlpha(barColour, current ? currentBarAlpha : dimmedBarAlpha));
    }
    captionBar_->setPalette(caption);
    caption_->setPalette(captionText);
    bar_->setPalette(bar);
    update();
}

void SnippetFrame::paintEvent(QPaintEvent *event)
{
    if (showStreams_) {
        QFrame::paintEvent(event);
        return;
    }
    // A thin border: the current window's in the selection colour and two
    // pixels wide, the others' one faint pixel.
    QPainter painter(this);
    if (isCurrent()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    } else {
        painter.setPen(QPen(dimmedBorder, 1));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void SnippetFrame::arrangeParts()
{
    // The border band stays free all round, for resizing; a frame too small
    // for its bars shows what fits of them.
    const QRect inside = rect().adjusted(edge, edge, -edge, -edge);
    const int width = std::max(0, inside.width());
    const int captionBottom = inside.top() + std::clamp(inside.height(), 0, captionHeight);
    captionBar_->setGeometry(inside.left(), inside.top(), width, captionBottom - inside.top());
    const int barTop = std::max(captionBottom, inside.bottom() + 1 - bottomBarHeight);
    bar_->setGeometry(inside.left(), barTop, width, std::max(0, inside.bottom() + 1 - barTop));
    body_->setGeometry(inside.left(), captionBottom, width, std::max(0, barTop - captionBottom));
    picture_->setGeometry(rect());
    if (overflowMark_)
        overflowMark_->move(rect().bottomRight() - QPoint(overflowMark_->width() + edge, overflowMark_->height() + edge));
}

void SnippetFrame::setOverflowing(bool on)
{
    if (!overflowMark_ && !on)
        return;
    if (!overflowMark_) {
        // The mark layout programs show: a small red box with a plus.
        overflowMark_ = new QLabel(QStringLiteral("+"), this);
        overflowMark_->setObjectName(QStringLiteral("overflowMark"));
        overflowMark_->setAccessibleName(QStringLiteral("Text does not fit"));
        overflowMark_->setToolTip(QStringLiteral("The text does not fit its box: part of it is cut off"));
        overflowMark_->setAlignment(Qt::AlignCenter);
        overflowMark_->setStyleSheet(QStringLiteral("background: #d00000; color: white; font-weight: bold;"));
        overflowMark_->setFixedSize(12, 12);
        arrangeParts();
    }
    overflowMark_->setVisible(on);
    overflowMark_->raise();
}

bool SnippetFrame::isOverflowing() const
{
    return overflowMark_ && !overflowMark_->isHidden();
}

void SnippetFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    arrangeParts();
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
    // Hidden, the body lets clicks through to the frame, as the picture
    // always does: the border band still resizes, the rest selects.
    body_->setVisible(showStreams_ && !previewIsPicture_);
    picture_->setVisible(showStreams_ && previewIsPicture_);
}

void SnippetFrame::clicked()
{
    raise();
    publication_.raiseUse(&use_);
    publication_.makeCurrent(&use_);
    refreshPreview();
}

int SnippetFrame::edgesAt(QPoint p) const
{
    int edges = None;
    if (p.x() < edge)
        edges |= Left;
    else if (p.x() >= width() - edge)
        edges |= Right;
    if (p.y() < edge)
        edges |= Top;
    else if (p.y() >= height() - edge)
        edges |= Bottom;
    return edges;
}

void SnippetFrame::updateCursor(int edges)
{
    if ((edges & (Left | Top)) == (Left | Top) || (edges & (Right | Bottom)) == (Right | Bottom))
        setCursor(Qt::SizeFDiagCursor);
    else if ((edges & (Right | Top)) == (Right | Top) || (edges & (Left | Bottom)) == (Left | Bottom))
        setCursor(Qt::SizeBDiagCursor);
    else if (edges & (Left | Right))
        setCursor(Qt::SizeHorCursor);
    else if (edges & (Top | Bottom))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void SnippetFrame::startDrag(int edges, QPoint globalPosition)
{
    const bool was = dragEdges_ != None;
    dragEdges_ = edges;
    if (was != (edges != None))
        emit dragChanged(!was);
    dragStart_ = globalPosition;
    gesture_ = document_.newGesture();
    // The whole rectangle, even where the panel clips what is shown of it:
    // a drag moves the snippet, not what is left of it on the screen.
    startRect_ = composer::placedPixels(publication_.inchesOf(&use_), scale());
}

void SnippetFrame::dragTo(QPoint globalPosition)
{
    const QPoint delta = globalPosition - dragStart_;
    QRect g = startRect_;
    const composer::PageScale page = scale();
    if (dragEdges_ == Move) {
        const composer::Inches at = composer::inchesOf(g.translated(delta), page);
        document_.moveSnippet(use_.number(), at.x, at.y, gesture_);
        return;
    }
    if (dragEdges_ & Left)
        g.setLeft(std::min(g.left() + delta.x(), g.right() - smallestWindow.width()));
    if (dragEdges_ & Right)
        g.setRight(std::max(g.right() + delta.x(), g.left() + smallestWindow.width()));
    if (dragEdges_ & Top)
        g.setTop(std::min(g.top() + delta.y(), g.bottom() - smallestWindow.height()));
    if (dragEdges_ & Bottom)
        g.setBottom(std::max(g.bottom() + delta.y(), g.top() + smallestWindow.height()));
    // Edges that were not dragged keep their inches exactly: only what the
    // mouse changed is measured again on the panel.
    const composer::Inches before = publication_.inchesOf(&use_);
    composer::Inches after = composer::inchesOf(g, page);
    if (!(dragEdges_ & (Left | Right))) {
        after.x = before.x;
        after.width = before.width;
    } else if (!(dragEdges_ & Left)) {
        after.x = before.x;
    }
    if (!(dragEdges_ & (Top | Bottom))) {
        after.y = before.y;
        after.height = before.height;
    } else if (!(dragEdges_ & Bottom)) {
        after.y = before.y;
    }
    // A text's size is kept to the tenth it is written with: a dragged left
    // or bottom edge moves by that step, so that the other edge stays put.
    if (!publication_.pictureOf(use_.number())) {
        if (dragEdges_ & Left) {
            const double width = composer::writtenSize(after.width);
            after.x = before.x + before.width - width;
            after.width = width;
        }
        if (dragEdges_ & Bottom) {
            const double height = composer::writtenSize(after.height);
            after.y = before.y + before.height - height;
            after.height = height;
        }
    }
    document_.resizeSnippet(use_.number(), after, gesture_);
}

void SnippetFrame::endDrag()
{
    if (dragEdges_ == None)
        return;
    dragEdges_ = None;
    emit dragChanged(false);
}

void SnippetFrame::closeLater()
{
    // Closed once the click or key is over: closing destroys this window.
    QTimer::singleShot(0, this, [this] { document_.closeUse(&use_); });
}

void SnippetFrame::nudge(QPoint pixels)
{
    const composer::PageScale page = scale();
    const composer::Inches now = publication_.inchesOf(&use_);
    const QRect placed = composer::placedPixels(now, page);
    const composer::Inches at = composer::inchesOf(placed.translated(pixels), page);
    // Places are written to a hundredth of an inch; zoomed in, a pixel is
    // less than that, and a nudge still moves the window by one step.
    auto stepped = [](double from, double to, int direction) {
        const double written = composer::writtenPlace(to);
        if (direction == 0 || written != composer::writtenPlace(from))
            return written;
        return composer::writtenPlace(composer::writtenPlace(from) + 0.01 * direction);
    };
    const double x = stepped(now.x, at.x, pixels.x() > 0 ? 1 : pixels.x() < 0 ? -1 : 0);
    // Down on the screen is down the page: fewer inches from its bottom.
    const double y = stepped(now.y, at.y, pixels.y() > 0 ? -1 : pixels.y() < 0 ? 1 : 0);
    document_.moveSnippet(use_.number(), pixels.x() ? x : now.x, pixels.y() ? y : now.y,
                          composer::PublicationDocument::nudging);
}

void SnippetFrame::keyPressEvent(QKeyEvent *event)
{
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Left:
        return nudge(QPoint(-step, 0));
    case Qt::Key_Right:
        return nudge(QPoint(step, 0));
    case Qt::Key_Up:
        return nudge(QPoint(0, -step));
    case Qt::Key_Down:
        return nudge(QPoint(0, step));
    case Qt::Key_Delete:
        return closeLater();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        publication_.makeCurrent(&use_);
        emit editRequested(&use_);
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void SnippetFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    raise();
    const int edges = edgesAt(event->position().toPoint());
    startDrag(edges, event->globalPosition().toPoint());
    if (edges == None)
        clicked();
    else
        publication_.makeCurrent(&use_);
}

void SnippetFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || dragEdges_ == None) {
        updateCursor(edgesAt(event->position().toPoint()));
        return;
    }
    dragTo(event->globalPosition().toPoint());
}

void SnippetFrame::mouseReleaseEvent(QMouseEvent *event)
{
    endDrag();
    QFrame::mouseReleaseEvent(event);
}

void SnippetFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit editRequested(&use_);
}

bool SnippetFrame::eventFilter(QObject *watched, QEvent *event)
{
    const bool onCaption = watched == caption_ || watched == captionBar_;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        raise();
        if (onCaption) {
            startDrag(Move, mouse->globalPosition().toPoint());
            publication_.makeCurrent(&use_);
        } else {
            clicked();
        }
        return onCaption;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (onCaption && dragEdges_ == Move && (mouse->buttons() & Qt::LeftButton)) {
            dragTo(mouse->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (onCaption && dragEdges_ == Move) {
            endDrag();
            return true;
        }
        break;
    case QEvent::Wheel:
        // Ctrl and the wheel zoom the page, even over a stream's text: the
        // event goes on to the page instead of scrolling the text.
        if (static_cast<QWheelEvent *>(event)->modifiers() & Qt::ControlModifier) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            emit editRequested(&use_);
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
