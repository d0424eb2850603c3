/*
 * Shows one snippet use of a publication as a small framed window on a page, with a caption bar
 * and close box, a scrolling preview of the snippet's stream, and a bottom bar holding its number
 * and an Edit button. sync copies geometry, caption, number and rotation colour from the use, and
 * rebuilds the preview only when the stream has changed. Moves and resizes are handed to the
 * publication through setGeometry; the frame takes its place from the use when synced. Presses on
 * the child widgets reach the frame through its event filter, so a click anywhere raises the
 * window and a drag on the caption moves it.
 */
#include "snippet.h"

#include "model/files.h"
#include "model/publication.h"
#include "platform/encoding.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using composer::Publication;
using composer::SnippetUse;

namespace {

// A text file is previewed from its start; a window never shows more.
constexpr qint64 previewBytes = 16 * 1024;
// Pictures are previewed at their natural size up to this side.
constexpr int largestPreviewSide = 2048;
// The smallest size a resize leaves: the caption, the bottom bar and both edges stacked, so
// neither bar is squeezed out.
constexpr QSize smallestWindow{48, TForm2::captionHeight + TForm2::bottomBarHeight + 2 * TForm2::edge};

// The bottom bar's colour for a rotated use; otherwise the bar takes the frame's button colour.
const QColor rotatedColour(220, 253, 215);

}  // namespace

TForm2::TForm2(Publication &publication, SnippetUse &use, QWidget *page)
    : QFrame(page), publication_(publication), use_(use)
{
    setObjectName(QStringLiteral("TForm2"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    // Tracking lets mouseMoveEvent run with no button held, so updateCursor can show a resize
    // cursor over the edges.
    setMouseTracking(true);
    setMinimumSize(0, 0);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(edge, edge, edge, edge);
    column->setSpacing(0);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("captionBar"));
    top->setFixedHeight(captionHeight);
    top->setAutoFillBackground(true);
    top->setBackgroundRole(QPalette::Highlight);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(3, 0, 0, 0);
    topRow->setSpacing(2);
    caption_ = new QLabel(top);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setForegroundRole(QPalette::HighlightedText);
    QFont small = caption_->font();
    small.setPixelSize(11);
    caption_->setFont(small);
    close_ = new QToolButton(top);
    close_->setObjectName(QStringLiteral("closeBox"));
    close_->setText(QStringLiteral("\u00D7"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setAutoRaise(true);
    close_->setFixedSize(captionHeight - 2, captionHeight - 2);
    topRow->addWidget(caption_, 1);
    topRow->addWidget(close_);
    column->addWidget(top);

    body_ = new QScrollArea(this);
    body_->setObjectName(QStringLiteral("preview"));
    body_->setFrameShape(QFrame::NoFrame);
    // With SetFixedSize below, the content keeps the label's own size, so a long text or a large
    // picture scrolls instead of being squeezed.
    body_->setWidgetResizable(false);
    auto *content = new QWidget(body_);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(2, 2, 2, 2);
    contentColumn->setSizeConstraint(QLayout::SetFixedSize);
    text_ = new QLabel(content);
    text_->setObjectName(QStringLiteral("streamText"));
    // Plain text, so stream bytes that look like markup are shown as written.
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_ = new QLabel(content);
    picture_->setObjectName(QStringLiteral("streamPicture"));
    picture_->hide();
    contentColumn->addWidget(text_);
    contentColumn->addWidget(picture_);
    body_->setWidget(content);
    column->addWidget(body_, 1);

    bar_ = new QFrame(this);
    bar_->setObjectName(QStringLiteral("bottomBar"));
    bar_->setFixedHeight(bottomBarHeight);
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
    column->addWidget(bar_);

    // The filter sees presses on every child, scroll bars included; without it a click on the
    // preview would neither raise the window nor refresh it.
    for (QWidget *w : {static_cast<QWidget *>(top), static_cast<QWidget *>(caption_), body_->viewport(),
                       static_cast<QWidget *>(content), static_cast<QWidget *>(text_),
                       static_cast<QWidget *>(picture_), static_cast<QWidget *>(bar_),
                       static_cast<QWidget *>(number_), static_cast<QWidget *>(body_->horizontalScrollBar()),
                       static_cast<QWidget *>(body_->verticalScrollBar())})
        w->installEventFilter(this);

    // Closing goes through the publication, which holds the use; the frame does not delete itself
    // here.
    connect(close_, &QToolButton::clicked, this, [this] { publication_.closeUse(&use_); });
    connect(edit_, &QToolButton::clicked, this, [this] {
        // Raising and refreshing first means the preview is current when the edit is requested.
        clicked();
        emit editRequested(&use_);
    });
    sync();
}

void TForm2::sync()
{
    const QRect &g = use_.geometry();
    // A negative width or height in the use is clamped to 0.
    setGeometry(g.left(), g.top(), std::max(0, g.width()), std::max(0, g.height()));
    caption_->setText(use_.caption());
    setAccessibleName(QStringLiteral("Snippet ") + QString::number(use_.number()));
    number_->setText(QString::number(use_.number()));
    QPalette palette = bar_->palette();
    palette.setColor(QPalette::Window, use_.rotated() ? rotatedColour : this->palette().color(QPalette::Button));
    bar_->setPalette(palette);
    const QByteArray stream = publication_.stream(use_.number());
    // Only a changed stream rebuilds the preview; a file that changed on disk under the same name
    // is read again only by clicked.
    if (stream != previewOf_)
        refreshPreview();
}

void TForm2::refreshPreview()
{
    const QByteArray stream = publication_.stream(use_.number());
    previewOf_ = stream;
    // A stream naming an existing file is previewed from that file; any other stream is itself the
    // text shown.
    const bool file = composer::isExistingFile(stream);
    if (file && composer::hasPictureExtension(stream)) {
        // Only what the engine draws is shown: JPEG data under a JPEG name.
        // A .jif name, or other data under a JPEG name, shows no picture.
        QImage image;
        if (composer::hasJpegExtension(stream)) {
            QImageReader reader(QFile::decodeName(stream), "jpeg");
            // With the format fixed and detection off, data that is not JPEG fails to read and
            // leaves a null image.
            reader.setAutoDetectImageFormat(false);
            reader.setAutoTransform(true);
            const QSize natural = reader.size();
            // A picture larger than the limit is scaled down keeping its shape, for example 4000
            // by 3000 to 2048 by 1536.
            if (natural.isValid() && std::max(natural.width(), natural.height()) > largestPreviewSide)
                reader.setScaledSize(natural.scaled(largestPreviewSide, largestPreviewSide, Qt::KeepAspectRatio));
            image = reader.read();
        }
        // For a non-JPEG picture name or unreadable data the image is null, so the label shows
        // nothing while staying in picture mode.
        picture_->setPixmap(QPixmap::fromImage(image));
        picture_->adjustSize();
        text_->hide();
        picture_->show();
        previewIsPicture_ = true;
        return;
    }
    QByteArray shown = stream;
    if (file) {
        QFile f(QFile::decodeName(stream));
        // Only the first previewBytes are read; a file that cannot be opened shows as empty text.
        shown = f.open(QIODevice::ReadOnly) ? f.read(previewBytes) : QByteArray();
    }
    // CRLF line ends become LF before the bytes are decoded as Windows-1252.
    shown.replace("\r\n", "\n");
    text_->setText(platform::fromWindows1252(shown));
    text_->adjustSize();
    picture_->hide();
    text_->show();
    previewIsPicture_ = false;
}

void TForm2::clicked()
{
    raise();
    publication_.raiseUse(&use_);
    publication_.updateUse(&use_);
    // The preview is always rebuilt here, whether or not the stream changed.
    refreshPreview();
}

int TForm2::edgesAt(QPoint p) const
{
    // x and y are tested separately, so a corner gives two flags; in a window narrower than two
    // edges, Left wins over Right.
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

void TForm2::updateCursor(int edges)
{
    // Corners are checked before single sides: top-left or bottom-right give the falling diagonal
    // cursor.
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

void TForm2::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    raise();
    dragEdges_ = edgesAt(event->position().toPoint());
    // The start is kept in global coordinates because the frame moves under the pointer while it
    // is dragged.
    dragStart_ = event->globalPosition().toPoint();
    startGeometry_ = use_.geometry();
    // A press away from the edges is a plain click; dragEdges_ stays None, so later moves only
    // update the cursor.
    if (dragEdges_ == None)
        clicked();
}

void TForm2::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || dragEdges_ == None) {
        updateCursor(edgesAt(event->position().toPoint()));
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - dragStart_;
    QRect g = startGeometry_;
    if (dragEdges_ == Move) {
        g.translate(delta);
        publication_.setGeometry(&use_, g);
        return;
    }
    // Each side follows the pointer but stops short of making the window smaller than
    // smallestWindow: left 100, right 300, delta 250 gives min(350, 252), so the left side stops
    // at 252.
    if (dragEdges_ & Left)
        g.setLeft(std::min(g.left() + delta.x(), g.right() - smallestWindow.width()));
    if (dragEdges_ & Right)
        g.setRight(std::max(g.right() + delta.x(), g.left() + smallestWindow.width()));
    if (dragEdges_ & Top)
        g.setTop(std::min(g.top() + delta.y(), g.bottom() - smallestWindow.height()));
    if (dragEdges_ & Bottom)
        g.setBottom(std::max(g.bottom() + delta.y(), g.top() + smallestWindow.height()));
    publication_.setGeometry(&use_, g);
    // A resized window is updated: its caption follows, and so do its twins.
    publication_.updateUse(&use_);
}

void TForm2::mouseReleaseEvent(QMouseEvent *event)
{
    // A release ends whatever drag was under way.
    dragEdges_ = None;
    QFrame::mouseReleaseEvent(event);
}

void TForm2::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit editRequested(&use_);
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    // The caption counts as the label or the bar it sits in.
    const bool onCaption = watched == caption_ || watched == caption_->parent();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        raise();
        if (onCaption) {
            dragEdges_ = Move;
            dragStart_ = mouse->globalPosition().toPoint();
            startGeometry_ = use_.geometry();
        } else {
            clicked();
        }
        // Only a press on the caption is consumed; other children still get theirs, so scroll bars
        // keep working.
        return onCaption;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (onCaption && dragEdges_ == Move && (mouse->buttons() & Qt::LeftButton)) {
            // Each move places the window afresh from where the drag began plus the pointer's
            // total travel.
            publication_.setGeometry(&use_, startGeometry_.translated(mouse->globalPosition().toPoint() - dragStart_));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (onCaption && dragEdges_ == Move) {
            dragEdges_ = None;
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        // A double-click on any child asks for the edit and is consumed there.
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
