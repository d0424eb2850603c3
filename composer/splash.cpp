// SPDX-License-Identifier: Apache-2.0
#include "splash.h"

#include "version.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr QSize logoSize{249, 73};
constexpr int margin = 8;
constexpr int lowerHeight = 48;
// The lower panel starts hidden below the window's edge and slides up into
// its place.
constexpr int lowerStart = lowerHeight + 4;

// The logo, drawn from its SVG into the size it is shown at.
QPixmap logo()
{
    QPixmap picture(logoSize);
    picture.fill(Qt::white);
    QSvgRenderer renderer(QStringLiteral(":/korvel/logo.svg"));
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(QPointF(0, 0), logoSize));
    return picture;
}

}  // namespace

Splash::Splash(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(QString());
    setAttribute(Qt::WA_DeleteOnClose);
    // The splash never takes the focus: when it goes, the window manager
    // has nothing to hand the focus back from, and the mini help that comes
    // up next keeps it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("logo"));
    picture->setPixmap(logo());
    picture->setAccessibleName(composer::version::productName);
    picture->setGeometry(QRect(QPoint(margin, margin), logoSize));

    // The lower part is a window onto the sliding panel.
    auto *slot = new QWidget(this);
    slot->setGeometry(margin, margin + logoSize.height() + 4, logoSize.width(), lowerHeight + slideEnd);
    lower_ = new QWidget(slot);
    lower_->setObjectName(QStringLiteral("lowerPanel"));
    lower_->setGeometry(0, lowerStart, logoSize.width(), lowerHeight);
    auto *name = new QLabel(composer::version::productName, lower_);
    name->setObjectName(QStringLiteral("productName"));
    QFont bold = name->font();
    bold.setPixelSize(19);
    bold.setBold(true);
    name->setFont(bold);
    name->setStyleSheet(QStringLiteral("color: #808080"));
    auto *copyright = new QLabel(composer::version::copyright, lower_);
    copyright->setObjectName(QStringLiteral("copyright"));
    auto *column = new QVBoxLayout(lower_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addWidget(copyright, 0, Qt::AlignHCenter);

    setFixedSize(logoSize.width() + 2 * margin, slot->geometry().bottom() + 1 + margin);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    timer_ = new QTimer(this);
    timer_->setInterval(tickMilliseconds);
    connect(timer_, &QTimer::timeout, this, &Splash::tick);
    timer_->start();
}

void Splash::tick()
{
    if (lower_->y() > slideEnd)
        lower_->move(lower_->x(), lower_->y() - slideStep);
    counter_ += counterStep;
    if (counter_ >= counterEnd)
        close();
}

void Splash::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    close();
}

void Splash::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (finished_)
        return;
    finished_ = true;
    delete timer_;
    timer_ = nullptr;
    emit finished();
}
