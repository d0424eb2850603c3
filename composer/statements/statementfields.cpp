// SPDX-License-Identifier: Apache-2.0
#include "statements/statementfields.h"

#include "platform/hints.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

using platform::setHint;
using statementfields::captionFor;

// The name becomes the object name (boxTab() passes names such as commandBox); the outer layout
// has no margins, so the widget is just its group.
BorderBoxFields::BorderBoxFields(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(QStringLiteral("Border Box"), this);
    outer->addWidget(group);
    auto *grid = new QFormLayout(group);
    // These three tables and fields_ run in parallel by index: 0 is X, 1 Y, 2 Width, 3 Height;
    // Width, for instance, starts at 2.0.
    static const char *const names[] = {"boxX", "boxY", "boxWidth", "boxHeight"};
    static const char *const captions[] = {"X", "Y", "Width", "Height"};
    static const std::array<QString, 4> start = {QStringLiteral("1.0"), QStringLiteral("1.0"), QStringLiteral("2.0"),
                                                 QStringLiteral("0.5")};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i] = new QLineEdit(start[i], group);
        fields_[i]->setObjectName(QString::fromLatin1(names[i]));
        fields_[i]->setMaximumWidth(60);
        // captionFor() also gives each field its accessible name, such as Width.
        grid->addRow(captionFor(QString::fromLatin1(captions[i]), fields_[i], group), fields_[i]);
    }
    setHint(fields_[0], QStringLiteral("Horizontal  distance from the bottom \r\nleft corner of page to the bottom "
                                       "left \r\ncorner of box"));
    setHint(fields_[1], QStringLiteral("Vertical distance from the bottom \r\nleft corner of page to the bottom left "
                                       "\r\ncorner of box"));
}

// Texts in field order X, Y, Width, Height; setTexts() takes the same order, which readBorderBox()
// and borderBoxTexts() are used with.
std::array<QString, 4> BorderBoxFields::texts() const
{
    std::array<QString, 4> texts;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        texts[i] = fields_[i]->text();
    return texts;
}

void BorderBoxFields::setTexts(const std::array<QString, 4> &texts)
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setText(texts[i]);
}

// As a QAbstractButton it emits clicked for a mouse click or Space; StrongFocus lets both Tab and
// a click give it the focus.
ColourPanel::ColourPanel(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("colourPanel"));
    setAccessibleName(QStringLiteral("Font colour"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(120, 60);
}

void ColourPanel::setColour(const QColor &colour)
{
    colour_ = colour;
    update();
}

void ColourPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A 2-pixel Mid frame around the colour, and the focus frame 4 pixels in, over the colour: on
    // the 120 by 60 panel the colour fills 116 by 56 and the focus frame 112 by 52.
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    painter.fillRect(rect().adjusted(2, 2, -2, -2), colour_);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void NoReturnEdit::keyPressEvent(QKeyEvent *event)
{
    // Ignored, the key goes on to the parent dialog, whose default button it presses; Return with
    // any modifier is ignored too.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return event->ignore();
    QPlainTextEdit::keyPressEvent(event);
}

namespace statementfields {

QLabel *explanation(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel *captionFor(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(field);
    // The accessible name drops every & and colon: "Font size (in points):" becomes "Font size (in
    // points)".
    field->setAccessibleName(QString(caption).remove(u'&').remove(u':').trimmed());
    return label;
}

QComboBox *pointList(const char *name, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(true);
    // 45 items, 6 to 50; setCurrentText() picks the item "10", and since the box is editable any
    // other size can be typed.
    for (int points = 6; points <= 50; ++points)
        list->addItem(QString::number(points));
    list->setCurrentText(QStringLiteral("10"));
    return list;
}

// box is an out-parameter so the caller's member gets the fields. The tab has no parent yet;
// QTabWidget::addTab() takes it over.
BoxTab boxTab(BorderBoxFields *&box, const char *boxName)
{
    auto *tab = new QWidget;
    auto *row = new QHBoxLayout(tab);
    box = new BorderBoxFields(QString::fromLatin1(boxName), tab);
    row->addWidget(box, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    // Adding the column to the row gives it the tab as its parentWidget(), which lineField() and
    // fileField() rely on.
    row->addLayout(column, 1);
    return {tab, column};
}

QLineEdit *lineField(QVBoxLayout *column, const char *name, const QString &caption, const QString &text)
{
    // Holds only for a column already inside the tab's layout, as boxTab() makes it.
    QWidget *tab = column->parentWidget();
    auto *field = new QLineEdit(text, tab);
    field->setObjectName(QString::fromLatin1(name));
    column->addWidget(captionFor(caption, field, tab));
    column->addWidget(field);
    return field;
}

QLineEdit *fileField(QVBoxLayout *column, const char *name, const QString &caption, QAbstractButton *browse)
{
    QWidget *tab = column->parentWidget();
    auto *field = new QLineEdit(tab);
    field->setObjectName(QString::fromLatin1(name));
    column->addWidget(captionFor(caption, field, tab));
    auto *row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(browse);
    column->addLayout(row);
    // The keyboard reaches the name first, then its button.
    QWidget::setTabOrder(field, browse);
    return field;
}

void explain(const BoxTab &page, const QString &text)
{
    page.column->addWidget(explanation(text, page.tab));
    // The stretch goes after the explanation, so fields added to the column after explain() would
    // sit below the empty room.
    page.column->addStretch(1);
}

}  // namespace statementfields
