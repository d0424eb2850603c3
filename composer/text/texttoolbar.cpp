// SPDX-License-Identifier: Apache-2.0
#include "text/texttoolbar.h"

#include "commands/document.h"
#include "model/publication.h"

#include "model/files.h"
#include "platform/hints.h"
#include "platform/modal.h"
#include "platform/settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>

using composer::TextAlign;
using composer::TextColour;
using composer::TextFamily;
using composer::TextStyle;

namespace {

// How many colours the colour button's menu keeps.
constexpr int recentCount = 8;

// Converts the toolbar's colour to a QColor, which stays fully opaque because no alpha is given.
QColor qColour(const TextColour &c)
{
    return QColor(c.red, c.green, c.blue);
}

// Builds the 14 by 14 pixel square of plain colour used as the colour button's icon and beside
// each entry in the recent-colours menu.
QIcon swatch(const TextColour &c)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(qColour(c));
    return QIcon(pixmap);
}

// Serves as the menu entry's text and the colour button's accessible description, so the colour is
// also given in words; pure red reads "Red 255, green 0, blue 0".
QString colourName(const TextColour &c)
{
    return QStringLiteral("Red %1, green %2, blue %3").arg(c.red).arg(c.green).arg(c.blue);
}

// The colours used last, newest first, kept in the settings as "#rrggbb"
// names: from one run to the next, and shared by the workspace's toolbar
// and the stream editor's. A name that does not read is left out.
const QString lastColoursKey = QStringLiteral("LastColours");

// Only names of exactly seven characters ("#rrggbb") are taken. A valid name of any other form,
// such as "red", is left out. Repeats are dropped and at most recentCount colours are kept, so
// "#ff0000,#ff0000,red" gives one colour.
QList<TextColour> storedColours()
{
    auto settings = platform::Settings::open();
    QList<TextColour> colours;
    const QString text = platform::Settings::readText(*settings, lastColoursKey, QString());
    for (const QString &name : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QColor c = QColor::fromString(name.trimmed());
        if (c.isValid() && name.trimmed().size() == 7 && colours.size() < recentCount &&
            !colours.contains(TextColour{c.red(), c.green(), c.blue()}))
            colours << TextColour{c.red(), c.green(), c.blue()};
    }
    return colours;
}

// Writes the list in its own order, newest first, as comma-joined HexRgb names, the
// seven-character form that storedColours reads back.
void storeColours(const QList<TextColour> &colours)
{
    QStringList names;
    for (const TextColour &c : colours)
        names << qColour(c).name(QColor::HexRgb);
    auto settings = platform::Settings::open();
    platform::Settings::write(*settings, lastColoursKey, names.join(QLatin1Char(',')));
}

}  // namespace

// Widgets go into the row in the order they are made: font, size, bold, italic, colour, the four
// alignments, leading, flow and page number. The last call shows the default style, so every field
// starts filled without announcing a choice.
TextToolbar::TextToolbar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("textToolbar"));
    setAccessibleName(QStringLiteral("Text toolbar"));
    // A narrow window cuts the row short rather than growing for it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);

    family_ = new QComboBox(this);
    family_->setObjectName(QStringLiteral("fontFamilyBox"));
    family_->setAccessibleName(QStringLiteral("Font"));
    family_->addItems({QStringLiteral("Helvetica"), QStringLiteral("Times"), QStringLiteral("Courier"),
                       QStringLiteral("Symbol"), QStringLiteral("ZapfDingbats")});
    platform::setHint(family_, QStringLiteral("Font of the text"));
    // activated fires only on a user's pick, not on setCurrentIndex from showStyle. The row number
    // is cast straight to TextFamily, so the item order must follow the enum's order.
    connect(family_, &QComboBox::activated, this, [this](int index) {
        style_.family = static_cast<TextFamily>(index);
        choose(QStringLiteral("Font"));
    });
    row->addWidget(family_);

    // Sizes and leading are points, typed with "." whatever the locale.
    auto points = [this, row](const char *name, const QString &label, const QString &hint) {
        auto *box = new QDoubleSpinBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(label);
        box->setLocale(QLocale::c());
        box->setRange(1, 999);
        box->setDecimals(1);
        box->setSingleStep(1);
        box->setSuffix(QStringLiteral(" pt"));
        // With keyboard tracking off, valueChanged comes when typing is finished, so typing "12"
        // makes one choice rather than one per digit. setValue in showStyle still emits, which is
        // why choose checks showing_.
        box->setKeyboardTracking(false);
        platform::setHint(box, hint);
        row->addWidget(box);
        return box;
    };
    size_ = points("fontSizeBox", QStringLiteral("Font size"), QStringLiteral("Size of the text"));
    connect(size_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        style_.size = value;
        choose(QStringLiteral("Font size"));
    });

    auto toggle = [this, row](const char *name, const QString &caption, const QString &label) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAccessibleName(label);
        b->setCheckable(true);
        b->setAutoRaise(true);
        platform::setHint(b, label);
        row->addWidget(b);
        return b;
    };
    bold_ = toggle("boldBtn", QStringLiteral("B"), QStringLiteral("Bold"));
    QFont f = bold_->font();
    f.setBold(true);
    bold_->setFont(f);
    // clicked comes only from the user, so showStyle's setChecked calls do not count as choices.
    connect(bold_, &QToolButton::clicked, this, [this](bool on) {
        style_.bold = on;
        choose(QStringLiteral("Bold"));
    });
    italic_ = toggle("italicBtn", QStringLiteral("I"), QStringLiteral("Italic"));
    f = italic_->font();
    f.setItalic(true);
    italic_->setFont(f);
    connect(italic_, &QToolButton::clicked, this, [this](bool on) {
        style_.italic = on;
        choose(QStringLiteral("Italic"));
    });

    colour_ = new QToolButton(this);
    colour_->setObjectName(QStringLiteral("colourBtn"));
    colour_->setText(QStringLiteral("Colour..."));
    colour_->setAccessibleName(QStringLiteral("Colour"));
    colour_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    colour_->setPopupMode(QToolButton::MenuButtonPopup);
    colour_->setAutoRaise(true);
    platform::setHint(colour_, QStringLiteral("Colour of the text; the arrow offers the colours used last"));
    colourMenu_ = new QMenu(colour_);
    colourMenu_->setObjectName(QStringLiteral("recentColoursMenu"));
    colour_->setMenu(colourMenu_);
    // The other toolbar may have used a colour since.
    connect(colourMenu_, &QMenu::aboutToShow, this, [this] {
        // Reloads from the settings just before the menu opens, so a colour the other toolbar
        // stored since then is offered too.
        recent_ = storedColours();
        rebuildColourMenu();
    });
    connect(colour_, &QToolButton::clicked, this, &TextToolbar::chooseColour);
    row->addWidget(colour_);

    align_ = new QButtonGroup(this);
    align_->setExclusive(false);  // none is checked for lines as written
    struct Align {
        const char *name;
        const char *caption;
        const char *label;
        TextAlign align;
    };
    static constexpr Align aligns[] = {{"alignLeftBtn", "Left", "Align left", TextAlign::Left},
                                       {"alignCenterBtn", "Centre", "Centre", TextAlign::Center},
                                       {"alignRightBtn", "Right", "Align right", TextAlign::Right},
                                       {"alignJustifyBtn", "Justify", "Justify", TextAlign::Justify}};
    for (const Align &a : aligns) {
        QToolButton *b = toggle(a.name, QString::fromLatin1(a.caption), QString::fromLatin1(a.label));
        // The button's id is the TextAlign value, so idClicked can be cast straight back to an
        // alignment.
        align_->addButton(b, static_cast<int>(a.align));
    }
    connect(align_, &QButtonGroup::idClicked, this, [this](int id) {
        // A second click on the alignment in force returns to lines as
        // written.
        const auto chosen = static_cast<TextAlign>(id);
        // With Left in force, clicking Left gives Off and clicking Right gives Right. The click
        // toggles only its own button, and choose then redraws every alignment button from style_.
        style_.align = style_.align == chosen ? TextAlign::Off : chosen;
        choose(QStringLiteral("Alignment"));
    });

    leading_ = points("leadingBox", QStringLiteral("Leading"), QStringLiteral("Distance from one line to the next"));
    connect(leading_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        style_.leading = value;
        choose(QStringLiteral("Leading"));
    });

    flow_ = new QCheckBox(QStringLiteral("Flow onto new pages"), this);
    flow_->setObjectName(QStringLiteral("flowBox"));
    platform::setHint(flow_, QStringLiteral("Text that does not fit goes on over pages added after this one"));
    connect(flow_, &QCheckBox::clicked, this, [this](bool on) {
        style_.flow = on;
        if (on && style_.align == TextAlign::Off)
            style_.align = TextAlign::Left;  // only wrapped text flows
        choose(QStringLiteral("Flow"));
    });
    row->addWidget(flow_);

    pageNumber_ = new QToolButton(this);
    pageNumber_->setObjectName(QStringLiteral("pageNumberBtn"));
    pageNumber_->setText(QStringLiteral("Insert page number"));
    pageNumber_->setAutoRaise(true);
    platform::setHint(pageNumber_, QStringLiteral("A line showing \"Page 2 of 7\" with each page's own numbers"));
    // The toolbar only passes the request on; whoever listens inserts the line.
    connect(pageNumber_, &QToolButton::clicked, this, &TextToolbar::pageNumberRequested);
    row->addWidget(pageNumber_);
    row->addStretch(1);

    // Loads the stored list once at start so the arrow's menu has content before it is first
    // opened.
    recent_ = storedColours();
    rebuildColourMenu();
    showStyle(TextStyle{});
}

// showing_ stays true while the widgets are set, so the signals these setters emit reach choose
// and stop there. Bold and italic are disabled for Symbol and ZapfDingbats, yet their checks still
// show what the style holds.
void TextToolbar::showStyle(const TextStyle &style)
{
    style_ = style;
    showing_ = true;
    family_->setCurrentIndex(static_cast<int>(style.family));
    size_->setValue(style.size);
    const bool styled = style.family != TextFamily::Symbol && style.family != TextFamily::ZapfDingbats;
    bold_->setEnabled(styled);
    italic_->setEnabled(styled);
    bold_->setChecked(style.bold);
    italic_->setChecked(style.italic);
    colour_->setIcon(swatch(style.colour));
    colour_->setAccessibleDescription(colourName(style.colour));
    // Only the button whose id equals the style's alignment is checked. Off matches no button, so
    // all four are unchecked.
    for (QAbstractButton *b : align_->buttons())
        b->setChecked(align_->id(b) == static_cast<int>(style.align));
    leading_->setValue(style.leading);
    flow_->setChecked(style.flow);
    showing_ = false;
}

void TextToolbar::choose(const QString &what)
{
    if (showing_)
        return;
    // The choice is copied before the widgets are redrawn from it. The redraw settles what a click
    // alone would leave out of step, such as a second alignment button left checked or Left forced
    // on by flow. Only then is the choice announced with its label.
    const TextStyle chosen = style_;
    // What is shown is the choice until the owner shows what came of it.
    showStyle(chosen);
    emit styleChosen(chosen, what);
}

void TextToolbar::chooseColour()
{
    // The dialog opens on the current colour. Cancelling or an invalid pick leaves the style and
    // the recent list untouched.
    QColorDialog dialog(qColour(style_.colour), this);
    dialog.setObjectName(QStringLiteral("colourDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (platform::runModal(dialog) != QDialog::Accepted || !dialog.selectedColor().isValid())
        return;
    const QColor c = dialog.selectedColor();
    useColour({c.red(), c.green(), c.blue()});
}

void TextToolbar::useColour(const TextColour &colour)
{
    // What the other toolbar used meanwhile is kept too.
    recent_ = storedColours();
    recent_.removeAll(colour);
    recent_.prepend(colour);
    while (recent_.size() > recentCount)
        recent_.removeLast();
    storeColours(recent_);
    rebuildColourMenu();
    style_.colour = colour;
    choose(QStringLiteral("Colour"));
}

void TextToolbar::rebuildColourMenu()
{
    // The menu is rebuilt from recent_ each time. An empty list shows one disabled line, so the
    // arrow never opens an empty menu.
    colourMenu_->clear();
    if (recent_.isEmpty()) {
        colourMenu_->addAction(QStringLiteral("No colour used yet"))->setEnabled(false);
        return;
    }
    for (const TextColour &c : std::as_const(recent_)) {
        QAction *a = colourMenu_->addAction(swatch(c), colourName(c));
        // The colour is captured by value, so each entry keeps its own colour after recent_
        // changes.
        connect(a, &QAction::triggered, this, [this, c] { useColour(c); });
    }
}

// The publication's signals about the current use, its streams, a reset or all pages being deleted
// each make the toolbar show the current snippet again. Choices and page-number requests from the
// base toolbar are written into that snippet's stream through the document.
SnippetTextToolbar::SnippetTextToolbar(composer::PublicationDocument &document, QWidget *parent)
    : TextToolbar(parent), document_(document)
{
    composer::Publication &p = document.publication();
    connect(&p, &composer::Publication::currentUseChanged, this, &SnippetTextToolbar::follow);
    connect(&p, &composer::Publication::streamsChanged, this, &SnippetTextToolbar::follow);
    connect(&p, &composer::Publication::publicationReset, this, &SnippetTextToolbar::follow);
    connect(&p, &composer::Publication::allPagesDeleted, this, &SnippetTextToolbar::follow);
    connect(this, &TextToolbar::styleChosen, this, &SnippetTextToolbar::apply);
    connect(this, &TextToolbar::pageNumberRequested, this, &SnippetTextToolbar::addPageNumber);
    follow();
}

void SnippetTextToolbar::follow()
{
    const composer::Publication &p = document_.publication();
    composer::SnippetUse *use = p.currentUse();
    // Without a current use the number is 0, but text is then false before any stream is read, so
    // stream(0) is never asked for.
    const int number = use ? use->number() : 0;
    // Only text snippets can be styled: a snippet counts as text when it has no picture and its
    // stream does not name a file with a picture extension. Anything else disables the toolbar and
    // shows the default style.
    const bool text = use && !p.pictureOf(number) && !composer::hasPictureExtension(p.stream(number));
    setEnabled(text);
    showStyle(text ? composer::streamStyle(p.stream(number)) : composer::TextStyle{});
}

void SnippetTextToolbar::apply(const composer::TextStyle &style, const QString &what)
{
    composer::SnippetUse *use = document_.publication().currentUse();
    if (!use)
        return;
    const int number = use->number();
    // When styledStream gives no result, the stream is left as it was. Otherwise the change is
    // labelled like "Bold of snippet 3".
    if (const std::optional<QByteArray> styled = composer::styledStream(document_.publication().stream(number), style))
        document_.setStream(number, *styled, QStringLiteral("%1 of snippet %2").arg(what).arg(number));
    // Calling follow afterwards puts back what the stream really holds, whether or not the choice
    // could be written.
    follow();
}

void SnippetTextToolbar::addPageNumber()
{
    composer::SnippetUse *use = document_.publication().currentUse();
    if (!use)
        return;
    const int number = use->number();
    // When withPageNumber gives no result, nothing is written. Otherwise the change is labelled
    // like "Page number in snippet 3".
    if (const std::optional<QByteArray> numbered = composer::withPageNumber(document_.publication().stream(number)))
        document_.setStream(number, *numbered, QStringLiteral("Page number in snippet %1").arg(number));
}
