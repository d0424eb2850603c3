// SPDX-License-Identifier: Apache-2.0
#include "workspace/propertiesstrip.h"

#include "commands/document.h"
#include "model/files.h"
#include "model/numbers.h"
#include "model/publication.h"
#include "platform/encoding.h"
#include "platform/hints.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using composer::Publication;
using composer::SnippetUse;

namespace {

constexpr int stripHeight = 42;

QLineEdit *stripField(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    platform::setHint(field, tip);
    return field;
}

}  // namespace

PropertiesStrip::PropertiesStrip(composer::PublicationDocument &document, QWidget *parent)
    : QWidget(parent), document_(document), publication_(document.publication())
{
    setObjectName(QStringLiteral("KakaGooGoo"));
    setFixedHeight(stripHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    auto labelled = [&](const QString &label, QLineEdit *field, int width) {
        auto *l = new QLabel(label, this);
        l->setBuddy(field);
        if (width > 0)
            field->setFixedWidth(width);
        row->addWidget(l);
        row->addWidget(field, width > 0 ? 0 : 1);
    };
    rotField_ = stripField(this, "rotField", QStringLiteral("00.0"),
                           QStringLiteral("The whole snippet would be \r\nrotated as per specified degrees"));
    streamField_ = stripField(this, "streamField", QString(),
                              QStringLiteral("The name of the stream file \r\nOR \r\nthe contents of the snippets"));
    streamField_->setReadOnly(true);
    relocField_ = stripField(this, "RlocNo", QStringLiteral("0"),
                             QStringLiteral("If '1' then snippet is reused in \r\nautomatically generated pages \r\n"
                                            "(Snippet which has <page> \r\nwritten on newlines)"));
    relocField_->setMaxLength(1);
    relocField_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), relocField_));
    xField_ = stripField(this, "xField", QStringLiteral("00.0"),
                         QStringLiteral("Horizontal distance from the bottom \r\nleft corner of page (in inches)"));
    yField_ = stripField(this, "yField", QStringLiteral("00.0"),
                         QStringLiteral("Vertical distance from the bottom \r\nleft corner of page (in inches)"));
    wField_ = stripField(this, "widthField", QStringLiteral("00.0"),
                         QStringLiteral("The width of the \r\nsnippet in inches"));
    hField_ = stripField(this, "heightField", QStringLiteral("00.0"),
                         QStringLiteral("The height of the \r\nsnippet in inches"));
    labelled(QStringLiteral("&Rot:"), rotField_, 44);
    labelled(QStringLiteral("S&tream:"), streamField_, 0);
    labelled(QStringLiteral("Re&loc:"), relocField_, 22);
    labelled(QStringLiteral("&X:"), xField_, 44);
    labelled(QStringLiteral("&Y:"), yField_, 44);
    labelled(QStringLiteral("W&idth:"), wField_, 44);
    labelled(QStringLiteral("Hei&ght:"), hField_, 44);
    for (QLineEdit *f : {relocField_, xField_, yField_, wField_, hField_, streamField_})
        f->installEventFilter(this);
    productLabel_ = new QLabel(QStringLiteral("Korvel Composer "), this);
    productLabel_->setObjectName(QStringLiteral("productLabel"));
    QFont big = productLabel_->font();
    big.setPixelSize(22);
    big.setBold(true);
    productLabel_->setFont(big);
    productLabel_->setStyleSheet(QStringLiteral("color: #a0a0a0"));
    // Shown once the splash window has closed.
    productLabel_->hide();
    row->addWidget(productLabel_);
    connect(rotField_, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const SnippetUse *use = publication_.currentUse())
            document_.turnSnippet(use->number(), text, gesture(rotField_));
    });
    connect(relocField_, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (const SnippetUse *use = publication_.currentUse())
            document_.setReloc(use->number(), text, gesture(relocField_));
    });
    // Once the user leaves them, the fields show what the snippet took.
    for (QLineEdit *field : {rotField_, relocField_})
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            field->setModified(false);
            gestures_.remove(field);
            sync();
        });
    // A typed place or size applies on Enter, or when the user moves on to
    // something else, as well as on a double-click.
    for (QLineEdit *field : {xField_, yField_, wField_, hField_})
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            if (field->isModified())
                placeFromStrip();
        });
    connectPublication();
    setEnabled(publication_.controlsOn());
}

PropertiesStrip::~PropertiesStrip()
{
    // The fields may outlive the strip for a moment as it goes: nothing they
    // report then may reach it.
    for (QLineEdit *field : {rotField_, streamField_, relocField_, xField_, yField_, wField_, hField_}) {
        disconnect(field, nullptr, this, nullptr);
        field->removeEventFilter(this);
    }
}

void PropertiesStrip::connectPublication()
{
    Publication &p = publication_;
    connect(&p, &Publication::controlsSwitched, this, &QWidget::setEnabled);
    connect(&p, &Publication::publicationReset, this, &PropertiesStrip::sync);
    connect(&p, &Publication::readBackEnded, this, &PropertiesStrip::sync);
    connect(&p, &Publication::snippetChanged, this, [this](int number) {
        const SnippetUse *current = publication_.currentUse();
        if (current && current->number() == number && !publication_.readingBack())
            sync();
    });
    connect(&p, &Publication::currentUseChanged, this, [this] {
        if (!publication_.readingBack())
            sync();
    });
    // A window follows its own number's stream (snippetChanged); the list
    // growing or shrinking concerns only the strip.
    connect(&p, &Publication::streamsChanged, this, &PropertiesStrip::sync);
}

void PropertiesStrip::showProductName()
{
    productLabel_->show();
}

void PropertiesStrip::sync()
{
    SnippetUse *use = publication_.currentUse();
    if (!use) {
        // No snippet is current: the strip shows none.
        for (QLineEdit *field : {rotField_, streamField_, relocField_, xField_, yField_, wField_, hField_})
            field->setText(QString());
        return;
    }
    // A field the user is typing into keeps what was typed until it is
    // applied; everything else follows the snippet as it moves.
    auto show = [](QLineEdit *field, const QString &text) {
        if (!field->isModified() && field->text() != text)
            field->setText(text);
    };
    const composer::Inches in = publication_.inchesOf(use);
    show(xField_, composer::fixed(in.x, 2));
    show(yField_, composer::fixed(in.y, 2));
    show(wField_, composer::fixed(in.width, 2));
    show(hField_, composer::fixed(in.height, 2));
    const composer::Shape &shape = publication_.shape(use->number());
    show(relocField_, shape.reloc);
    show(rotField_, shape.angle);
    // The strip shows a line's worth of a long inline stream, never all of it.
    constexpr qsizetype shownBytes = 1024;
    const QByteArray stream = publication_.stream(use->number());
    QString shown = composer::isExistingFile(stream) ? QFile::decodeName(stream)
                                                     : platform::fromWindows1252(stream.left(shownBytes));
    shown.replace(QLatin1String("\r\n"), QLatin1String(" "));
    streamField_->setText(shown);
    streamField_->setCursorPosition(0);
}

void PropertiesStrip::placeFromStrip()
{
    SnippetUse *use = publication_.currentUse();
    if (!use)
        return;
    const composer::Inches now = publication_.inchesOf(use);
    // A field that still shows the value as it was, rounded, stands for the
    // value itself: placing from the strip changes only what was typed. A
    // text that is not a number leaves its value as it was.
    auto value = [](QLineEdit *field, double current) {
        if (field->text() == composer::fixed(current, 2))
            return current;
        return composer::toNumber(field->text()).value_or(current);
    };
    // A place is taken as typed, 0 and below too: a band can stand at the
    // page's edge, or reach past it. A size under a hundredth of an inch
    // would leave a frame too small to see or grab: it becomes 1.5 inches.
    auto size = [&value](QLineEdit *field, double current) {
        const double v = value(field, current);
        return v < 0.01 ? 1.5 : v;
    };
    document_.placeSnippet(use->number(), {value(xField_, now.x), value(yField_, now.y), size(wField_, now.width),
                                           size(hField_, now.height)});
    for (QLineEdit *field : {xField_, yField_, wField_, hField_})
        field->setModified(false);
    sync();
}

int PropertiesStrip::gesture(QLineEdit *field)
{
    auto it = gestures_.find(field);
    if (it == gestures_.end())
        it = gestures_.insert(field, document_.newGesture());
    return *it;
}

bool PropertiesStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == xField_ || watched == yField_ || watched == wField_ || watched == hField_ ||
            watched == relocField_) {
            placeFromStrip();
            return false;
        }
        if (watched == streamField_) {
            emit editRequested(publication_.currentUse());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
