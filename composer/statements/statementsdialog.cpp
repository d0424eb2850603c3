// SPDX-License-Identifier: Apache-2.0
#include "statements/statementsdialog.h"

#include "platform/datafolders.h"
#include "platform/encoding.h"
#include "platform/filedialog.h"
#include "platform/hints.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "plugins/runner.h"
#include "statements/borderchooser.h"
#include "statements/moviepreview.h"
#include "statements/statementfields.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileIconProvider>
#include <QFormLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using composer::BorderBox;
using composer::Inches;
using platform::Icon;
using platform::MessageBox;
using platform::setHint;
using statementfields::BoxTab;
using statementfields::boxTab;
using statementfields::captionFor;
using statementfields::explain;
using statementfields::explanation;
using statementfields::fileField;
using statementfields::lineField;
using statementfields::pointList;

namespace {

// The fourteen standard fonts, in the order of their numbers.
const QStringList fontNames = {
    QStringLiteral("Courier (/F1)"),
    QStringLiteral("Courier-Bold (/F2)"),
    QStringLiteral("Courier-Oblique (/F3)"),
    QStringLiteral("Courier-BoldOblique (/F4)"),
    QStringLiteral("Times-Roman (/F5)"),
    QStringLiteral("Times-Bold (/F6)"),
    QStringLiteral("Times-Italic (/F7)"),
    QStringLiteral("Times-BoldItalic (/F8)"),
    QStringLiteral("Helvetica (/F9)"),
    QStringLiteral("Helvetica-Bold (/F10)"),
    QStringLiteral("Helvetica-Oblique (/F11)"),
    QStringLiteral("Helvetica-BoldOblique (/F12)"),
    QStringLiteral("Symbol (/F13)"),
    QStringLiteral("ZapfDingbats (/F14)"),
};
// Index of "Helvetica (/F9)" in fontNames, the font the list starts on; statement() passes index +
// 1, so 9.
constexpr int helvetica = 8;

const QString movieNote = QStringLiteral(
    "Movies would be played within the box\nspecified by the border. If you want the\nmovie to be played in a "
    "floating window\nabove the PDF file, then please put in\ntwo numbers before the filename, separated\nby "
    "spaces.\n\nThe movie file should be kept SEPARATELY\nin the same folder as the PDF file!\n\nNote: Korvel "
    "Composer may crash, when\ntesting Movie files from the PDF viewer within\nKorvel.");

}  // namespace

// Builds all ten tabs once; each builder also sets the member pointers that statement() reads
// later. statement() switches on the tab index with the names Font to Movie, so the addTab() order
// here must stay in step with them.
StatementsDialog::StatementsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("StatementsDialog"));
    setWindowTitle(QStringLiteral("Insert PDF statements..."));
    // A fixed-size dialog: a title and a close button, nothing to resize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *column = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->addTab(fontTab(), QStringLiteral("Font"));
    tabs_->addTab(colourTab(), QStringLiteral("Font Color"));
    tabs_->addTab(commandTab(), QStringLiteral("Command"));
    tabs_->addTab(annotationTab(), QStringLiteral("Annotation"));
    tabs_->addTab(urlTab(), QStringLiteral("URL"));
    tabs_->addTab(linkPageTab(), QStringLiteral("Link Page"));
    tabs_->addTab(boilerTab(), QStringLiteral("Boiler plates"));
    tabs_->addTab(soundTab(), QStringLiteral("Sound"));
    tabs_->addTab(pluginsTab(), QStringLiteral("Plugins"));
    tabs_->addTab(movieTab(), QStringLiteral("Movie"));
    // Every page counts while hidden, so the dialog has the size of its
    // largest tab whichever one shows.
    for (int i = 0; i < tabs_->count(); ++i) {
        QSizePolicy policy = tabs_->widget(i)->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        tabs_->widget(i)->setSizePolicy(policy);
    }
    // The first round starts on the Font tab; later rounds on the tab used
    // last, since the dialog is kept.
    tabs_->setCurrentIndex(Font);
    column->addWidget(tabs_);

    auto *bar = new QHBoxLayout;
    auto *borders = new QPushButton(QStringLiteral("&Borders..."), this);
    borders->setObjectName(QStringLiteral("bordersBtn"));
    // Borders and Done are not default buttons, so Enter presses Apply rather than whichever of
    // them has the focus.
    borders->setAutoDefault(false);
    setHint(borders, QStringLiteral("Select borders, wherever applicable"));
    connect(borders, &QPushButton::clicked, this, &StatementsDialog::chooseBorder);
    auto *apply = new QPushButton(QStringLiteral("&Apply"), this);
    apply->setObjectName(QStringLiteral("applyBtn"));
    apply->setDefault(true);
    setHint(apply, QStringLiteral("Insert the required PDF statements to reflect the selected attributes"));
    // accept() ends runModal() with Accepted; runOnce() then builds the statement from the showing
    // tab.
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    auto *done = new QPushButton(QStringLiteral("&Done"), this);
    done->setObjectName(QStringLiteral("doneBtn"));
    done->setAutoDefault(false);
    setHint(done, QStringLiteral("Close this dialog without doing anything"));
    // reject() makes runOnce() give nothing.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(borders);
    bar->addStretch(1);
    bar->addWidget(apply);
    bar->addWidget(done);
    column->addLayout(bar);
    // With SetFixedSize the dialog takes the layout's size hint and cannot be resized; the
    // retained sizes of the hidden tabs count in it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Ctrl+Tab and Ctrl+Shift+Tab on most platforms; stepTab() wraps around at both ends.
    auto *next = new QShortcut(QKeySequence::NextChild, this);
    connect(next, &QShortcut::activated, this, [this] { stepTab(1); });
    auto *previous = new QShortcut(QKeySequence::PreviousChild, this);
    connect(previous, &QShortcut::activated, this, [this] { stepTab(-1); });
}

QWidget *StatementsDialog::fontTab()
{
    auto *tab = new QWidget;
    auto *form = new QFormLayout(tab);
    fontList_ = new QComboBox(tab);
    fontList_->setObjectName(QStringLiteral("fontList"));
    fontList_->addItems(fontNames);
    fontList_->setCurrentIndex(helvetica);
    setHint(fontList_, QStringLiteral("Select any of 14 fonts"));
    form->addRow(captionFor(QStringLiteral("Font:"), fontList_, tab), fontList_);
    // Size and leading both come from pointList(): 6 to 50 points, 10 at first, or typed.
    sizeList_ = pointList("fontSize", tab);
    setHint(sizeList_, QStringLiteral("Select a font size (1 point=1/72 inch)"));
    form->addRow(captionFor(QStringLiteral("Font size (in points):"), sizeList_, tab), sizeList_);
    leadingList_ = pointList("leading", tab);
    setHint(leadingList_, QStringLiteral("Select the leading (spacing between lines)"));
    form->addRow(captionFor(QStringLiteral("Leading  (in points)"), leadingList_, tab), leadingList_);
    return tab;
}

QWidget *StatementsDialog::colourTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    colourPanel_ = new ColourPanel(tab);
    setHint(colourPanel_, QStringLiteral("Click here to change color of font"));
    connect(colourPanel_, &QAbstractButton::clicked, this, &StatementsDialog::chooseColour);
    column->addWidget(colourPanel_, 0, Qt::AlignCenter);
    return tab;
}

QWidget *StatementsDialog::commandTab()
{
    const BoxTab page = boxTab(commandBox_, "commandBox");
    commandField_ = lineField(page.column, "commandField", QStringLiteral("Command"));
    explain(page, QStringLiteral("A PDF file can run a command from a link. A master installation document "
                                 "can use this: each of its links launches the installation program of one "
                                 "product."));
    return page.tab;
}

QWidget *StatementsDialog::annotationTab()
{
    const BoxTab page = boxTab(annotationBox_, "annotationBox");
    annotationText_ = new NoReturnEdit(page.tab);
    annotationText_->setObjectName(QStringLiteral("annotationText"));
    // Tab moves to the next control instead of adding a tab character; with NoReturnEdit, Enter
    // does not add a line either.
    annotationText_->setTabChangesFocus(true);
    page.column->addWidget(captionFor(QStringLiteral("Annotation"), annotationText_, page.tab));
    page.column->addWidget(annotationText_, 1);
    return page.tab;
}

QWidget *StatementsDialog::urlTab()
{
    const BoxTab page = boxTab(urlBox_, "urlBox");
    urlField_ = lineField(page.column, "urlField", QStringLiteral("URL"),
                          QStringLiteral("mailto:info@example.com?subject=Hello&bcc=archive@example.com"
                                         "&cc=office@example.com&body=Hello"));
    // The preset address is longer than the field; the cursor at 0 shows its start.
    urlField_->setCursorPosition(0);
    explain(page, QStringLiteral("Any address a web browser accepts can be used. With mailto: and the keys "
                                 "subject, bcc, cc and body a complete mail can be built; remove a key you do "
                                 "not want together with its = sign."));
    return page.tab;
}

QWidget *StatementsDialog::linkPageTab()
{
    const BoxTab page = boxTab(pageBox_, "pageBox");
    pageField_ = lineField(page.column, "pageField", QStringLiteral("Link to this page"), QStringLiteral("1"));
    explain(page, QStringLiteral("A click on the box goes to this page of the PDF file: its number, counting "
                                 "from 1."));
    return page.tab;
}

QWidget *StatementsDialog::boilerTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    boilerList_ = new QListWidget(tab);
    boilerList_->setObjectName(QStringLiteral("boilerList"));
    boilerList_->setAccessibleName(QStringLiteral("Boiler plates"));
    setHint(boilerList_, QStringLiteral("Check the statements you need to insert "));
    // When readListFile() gives no bytes the list stays empty, and Apply on this tab then passes
    // boilerplate() an empty list.
    if (const auto bytes = composer::readListFile(platform::DataFolders::findDataFile(QStringLiteral("boilerpdf.txt")))) {
        for (const QString &line : composer::listFileLines(*bytes)) {
            auto *item = new QListWidgetItem(line, boilerList_);
            // Checkable but unchecked at first; statement() takes the checked lines in list order.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    column->addWidget(boilerList_, 1);
    column->addWidget(explanation(QStringLiteral("These lines come from the file boilerpdf.txt in the Korvel "
                                                 "installation folder: keep the text you use often there, one "
                                                 "line for each piece."),
                                  tab));
    return tab;
}

QWidget *StatementsDialog::soundTab()
{
    const BoxTab page = boxTab(soundBox_, "soundBox");
    QWidget *tab = page.tab;
    QVBoxLayout *form = page.column;
    auto *browse = new QToolButton(tab);
    browse->setObjectName(QStringLiteral("soundBrowse"));
    browse->setText(QStringLiteral("..."));
    browse->setAccessibleName(QStringLiteral("Choose a sound file"));
    connect(browse, &QToolButton::clicked, this, &StatementsDialog::browseSound);
    soundFile_ = fileField(form, "soundFile", QStringLiteral("Sound file"), browse);

    auto *optional = new QGroupBox(QStringLiteral("Optional"), tab);
    optional->setObjectName(QStringLiteral("soundOptional"));
    setHint(optional, QStringLiteral("Please give both values (i.e encoding \r\nAND sample rate),  if you do decide "
                                     "\r\nto exercise this option"));
    auto *options = new QFormLayout(optional);
    encodingList_ = new QComboBox(optional);
    encodingList_->setObjectName(QStringLiteral("encodingList"));
    encodingList_->setEditable(true);
    // An empty first entry, so both options start unset; statement() refuses one without the other
    // through soundOptionsComplete().
    encodingList_->addItems({QString(), QStringLiteral("RAW")});
    setHint(encodingList_, QStringLiteral("the sound format/technique"));
    options->addRow(captionFor(QStringLiteral("Encoding:"), encodingList_, optional), encodingList_);
    rateList_ = new QComboBox(optional);
    rateList_->setObjectName(QStringLiteral("rateList"));
    rateList_->setEditable(true);
    rateList_->addItems({QString(), QStringLiteral("9600"), QStringLiteral("44000"), QStringLiteral("10000"),
                         QStringLiteral("128000")});
    setHint(rateList_, QStringLiteral("Rate at which the sound was sampled"));
    options->addRow(captionFor(QStringLiteral("Sample rate:"), rateList_, optional), rateList_);
    form->addWidget(optional);
    form->addWidget(explanation(QStringLiteral("The sound file is copied into the PDF. A sound of raw samples "
                                               "needs its encoding and sample rate, such as RAW and 10000."),
                                tab));
    form->addStretch(1);
    return tab;
}

QWidget *StatementsDialog::pluginsTab()
{
    auto *tab = new QWidget;
    auto *row = new QHBoxLayout(tab);
    auto *listColumn = new QVBoxLayout;
    pluginList_ = new QListWidget(tab);
    pluginList_->setObjectName(QStringLiteral("pluginList"));
    pluginList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Filled here for the first time; runOnce() refreshes it again before each round.
    refreshPlugins();
    const QString hint =
        QStringLiteral("These shared object (.so) files are in the plugins folder\r\nof your Korvel installation");
    setHint(pluginList_, hint);
    QLabel *caption = captionFor(QStringLiteral("Installed plugins:"), pluginList_, tab);
    setHint(caption, hint);
    listColumn->addWidget(caption);
    listColumn->addWidget(pluginList_, 1);
    row->addLayout(listColumn, 1);
    row->addWidget(explanation(QStringLiteral("A sample plugin, plug.so, which only adds two words and the size of "
                                              "the snippet, lies with its source, plug.c, in the plugins folder. "
                                              "Plugins are always shared libraries (.so files), kept in the "
                                              "plugins sub-folder of the Korvel installation."),
                               tab),
                   1);
    return tab;
}

QWidget *StatementsDialog::movieTab()
{
    const BoxTab page = boxTab(movieBox_, "movieBox");
    QWidget *tab = page.tab;
    QVBoxLayout *form = page.column;
    auto *browse = new QPushButton(QStringLiteral("Browse for movies..."), tab);
    browse->setObjectName(QStringLiteral("movieBrowse"));
    browse->setAutoDefault(false);
    setHint(browse, QStringLiteral("Movies can be played in PDF, but the file is kept separately"));
    connect(browse, &QPushButton::clicked, this, &StatementsDialog::browseMovie);
    // The field shows the file's name only; movieFile() turns it back into a path.
    movieName_ = fileField(form, "movieName", QStringLiteral("Movie file:"), browse);
    preview_ = new MoviePreview(tab);
    // A fixed size, so switching between a message and a movie does not change the fixed-size
    // dialog.
    preview_->setFixedSize(240, 120);
    auto *player = new QHBoxLayout;
    player->addWidget(preview_);
    auto *buttons = new QVBoxLayout;
    auto *play = new QPushButton(QStringLiteral("&Play"), tab);
    play->setObjectName(QStringLiteral("playBtn"));
    play->setAutoDefault(false);
    connect(play, &QPushButton::clicked, this, &StatementsDialog::playMovie);
    auto *stop = new QPushButton(QStringLiteral("&Stop"), tab);
    stop->setObjectName(QStringLiteral("stopBtn"));
    stop->setAutoDefault(false);
    connect(stop, &QPushButton::clicked, this, &StatementsDialog::stopMovie);
    buttons->addWidget(play);
    buttons->addWidget(stop);
    buttons->addStretch(1);
    player->addLayout(buttons);
    form->addLayout(player);
    auto *note = new QPushButton(QStringLiteral("Important note about movies!"), tab);
    note->setObjectName(QStringLiteral("movieNote"));
    note->setAutoDefault(false);
    setHint(note, QStringLiteral("Read this note, at least once!"));
    connect(note, &QPushButton::clicked, this, &StatementsDialog::showMovieNote);
    form->addWidget(note, 0, Qt::AlignLeft);
    return tab;
}

namespace {

// A function-local static QPointer: it turns null when the kept dialog is deleted, for instance
// with its parent window, and runOnce() then makes a new one.
QPointer<StatementsDialog> &keptDialog()
{
    static QPointer<StatementsDialog> dialog;
    return dialog;
}

}  // namespace

// Null until the first runOnce() and again after the kept dialog is deleted.
StatementsDialog *StatementsDialog::kept()
{
    return keptDialog();
}

// Shows the kept dialog modally once. The result is nothing for Done or a close, otherwise the
// showing tab's statement, which is an empty text when that tab's input was refused with a
// warning.
std::optional<QString> StatementsDialog::runOnce(QWidget *parent, const Inches &snippet, const QString &workingFolder)
{
    if (!keptDialog())
        keptDialog() = new StatementsDialog(parent ? parent->window() : nullptr);
    StatementsDialog &dialog = *keptDialog();
    // Set every round: browsing starts there and movieFile() resolves typed names against it.
    dialog.setWorkingFolder(workingFolder);
    dialog.refreshPlugins();
    const int result = platform::runModal(dialog);
    // A movie stops after each round, whichever button ended it; hideEvent() has already stopped
    // it too.
    dialog.stopMovie();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return dialog.statement(snippet);
}

QColor StatementsDialog::colour() const
{
    return colourPanel_->colour();
}

void StatementsDialog::setColour(const QColor &colour)
{
    colourPanel_->setColour(colour);
}

void StatementsDialog::warn(const QString &text)
{
    // Warnings go on the dialog's parent: statement() runs after runModal() has returned, when the
    // dialog itself is hidden.
    MessageBox::tell(parentWidget(), Icon::Warning, text);
}

// A box that readBorderBox() rejects is not refused: the warning is shown, the fields get the
// default box's texts so the next round shows what was used, and the default is returned.
BorderBox StatementsDialog::readBox(BorderBoxFields *box)
{
    if (const std::optional<BorderBox> read = composer::readBorderBox(box->texts()))
        return *read;
    warn(QStringLiteral("Border box values were not given correctly\nDefaults assumed!"));
    box->setTexts(composer::borderBoxTexts(composer::defaultBorderBox));
    return composer::defaultBorderBox;
}

const QString &StatementsDialog::linkBorder()
{
    // The default is stored, not just returned, so border_ keeps it for later rounds and for the
    // Annotation tab.
    if (border_.isEmpty())
        border_ = composer::defaultBorder;
    return border_;
}

QString StatementsDialog::statement(const Inches &snippet)
{
    namespace statement = composer::statement;
    // Only the showing tab's values count; the other tabs' fields are kept as they are for later
    // rounds.
    switch (tabs_->currentIndex()) {
    case Font:
        // Font numbers count from 1: index 8, Helvetica, gives 9, as in /F9.
        return statement::font(fontList_->currentIndex() + 1, sizeList_->currentText(), leadingList_->currentText());
    case FontColor: {
        const QColor c = colour();
        // QColor components, each 0 to 255.
        return statement::fillColour(c.red(), c.green(), c.blue());
    }
    case Command: {
        const composer::StatementRect box = composer::statementRect(readBox(commandBox_), snippet);
        return statement::command(box, linkBorder(), commandField_->text());
    }
    case Annotation: {
        const composer::StatementRect box = composer::statementRect(readBox(annotationBox_), snippet);
        // The annotation takes border_ as it stands, without linkBorder(): empty until a border is
        // chosen or a link tab has filled in the default.
        return statement::annotation(box, border_, annotationText_->toPlainText());
    }
    case Url: {
        const composer::StatementRect box = composer::statementRect(readBox(urlBox_), snippet);
        return statement::webLink(box, linkBorder(), urlField_->text());
    }
    case LinkPage: {
        // The page is checked before the box, so a bad page gives one warning and leaves the box
        // fields untouched.
        const std::optional<int> page = composer::pageNumber(pageField_->text());
        if (!page) {
            warn(QStringLiteral("The page to link to was not given correctly\nNothing inserted!"));
            return {};
        }
        const composer::StatementRect box = composer::statementRect(readBox(pageBox_), snippet);
        return statement::pageLink(box, linkBorder(), *page);
    }
    case BoilerPlates: {
        QStringList checked;
        for (int i = 0; i < boilerList_->count(); ++i)
            if (boilerList_->item(i)->checkState() == Qt::Checked)
                checked << boilerList_->item(i)->text();
        return statement::boilerplate(checked);
    }
    case Sound: {
        // Checked before the box is read, as with the page: one warning, and the box fields stay
        // untouched.
        const QString rate = rateList_->currentText();
        const QString encoding = encodingList_->currentText();
        if (!composer::soundOptionsComplete(rate, encoding)) {
            warn(QStringLiteral("Encoding and sample rate go together: give both or neither\nNothing inserted!"));
            return {};
        }
        const composer::StatementRect box = composer::statementRect(readBox(soundBox_), snippet);
        return statement::sound(box, linkBorder(), rate, encoding, soundFile_->text());
    }
    case Plugins:
        return pluginText(snippet);
    case Movie: {
        const composer::StatementRect box = composer::statementRect(readBox(movieBox_), snippet);
        return statement::movie(box, linkBorder(), movieName_->text());
    }
    }
    // Reached only for an index the switch does not name.
    return {};
}

// Runs the selected plugin on the snippet and gives its text; every failure shows a message and
// gives an empty text.
QString StatementsDialog::pluginText(const Inches &snippet)
{
    // The list allows one selection, so first() is the only one.
    const QList<QListWidgetItem *> selected = pluginList_->selectedItems();
    if (selected.isEmpty()) {
        // Apply must not do nothing silently: the user learns what to choose.
        warn(noPluginChosen());
        return {};
    }
    // The full path, stored under UserRole by refreshPlugins(); the item's text is only the file
    // name.
    const QString library = selected.first()->data(Qt::UserRole).toString();
    // A runner is made for each Apply, from the host path that DataFolders::pluginHost() gives.
    const composer::PluginRunner runner(platform::DataFolders::pluginHost());
    const composer::PluginRunner::Result result = runner.run(library, snippet);
    using Outcome = composer::PluginRunner::Outcome;
    if (result.outcome == Outcome::Text)
        return platform::fromWindows1252(result.text);
    // Every failure is logged with the runner's reason before the user sees its message.
    qWarning("plugin %s: %s", qUtf8Printable(library), qUtf8Printable(result.reason));
    switch (result.outcome) {
    case Outcome::NotLoaded:
        MessageBox::tell(parentWidget(), Icon::Information, QStringLiteral("Could not load the plugin:\n") + library);
        break;
    case Outcome::NoHelper:
        MessageBox::tell(parentWidget(), Icon::Error,
                         QStringLiteral("Plugins cannot be run: the helper program kordoc-plugin-host\n"
                                        "is missing from the Korvel installation.\nPlugin not run: ") +
                             library);
        break;
    // Any other outcome is reported as a plugin lacking its two exports.
    default:
        MessageBox::tell(parentWidget(), Icon::Information,
                         QStringLiteral("Could not find 2 required exports\n(initsimplugin and mainaction)\nin "
                                        "plugin: \n") +
                             library);
    }
    return {};
}

void StatementsDialog::chooseBorder()
{
    // Cancel keeps the previous border; O&k with no row selected stores an empty text, which
    // linkBorder() later turns into the default.
    if (const std::optional<QString> chosen = BorderChooser::choose(this))
        border_ = *chosen;
}

void StatementsDialog::chooseColour()
{
    QColorDialog dialog(colour(), this);
    dialog.setObjectName(QStringLiteral("colourDialog"));
    // The colour changes only on OK with a valid colour.
    if (platform::runModal(dialog) == QDialog::Accepted && dialog.selectedColor().isValid())
        setColour(dialog.selectedColor());
}

void StatementsDialog::browseSound()
{
    platform::FileRequest request;
    request.title = QStringLiteral("Sound file");
    request.folder = workingFolder_;
    request.filter = QStringLiteral("Sound files (*.snd;*.wav;*.au;*.aif)|*.snd;*.wav;*.au;*.aif|All files (*.*)|*.*");
    const QString chosen = platform::FileDialog::choose(this, request);
    // A cancelled dialog gives an empty name and leaves the field as it was.
    if (!chosen.isEmpty())
        soundFile_->setText(chosen);
}

void StatementsDialog::browseMovie()
{
    platform::FileRequest request;
    request.title = QStringLiteral("Browse for movies");
    request.folder = workingFolder_;
    request.filter = QStringLiteral("AVI|*.avi|MOV|*.mov|All|*.*");
    const QString chosen = platform::FileDialog::choose(this, request);
    if (chosen.isEmpty())
        return;
    // movieChosen_ keeps the full path while the field shows only the name; movieFile() matches
    // the two by name.
    movieChosen_ = chosen;
    movieName_->setText(QFileInfo(chosen).fileName());
}

QString StatementsDialog::movieFile() const
{
    QString name = movieName_->text().trimmed();
    // Two numbers before the name ask for a floating window of that size.
    static const QRegularExpression sized(QStringLiteral("^-?[0-9]+ +-?[0-9]+ +(.+)$"));
    if (const QRegularExpressionMatch match = sized.match(name); match.hasMatch())
        name = match.captured(1);
    if (name.isEmpty())
        return {};
    // The name browsed for stands without its folder; a typed name is taken
    // from the working folder, where the PDF will look for it.
    if (!movieChosen_.isEmpty() && QFileInfo(movieChosen_).fileName() == name)
        return movieChosen_;
    // A typed relative name such as clip.avi becomes clip.avi inside the working folder; an
    // absolute name is used as it is.
    return QFileInfo(name).isAbsolute() ? name : QDir(workingFolder_).filePath(name);
}

void StatementsDialog::playMovie()
{
    // An empty name makes the preview ask for a file to be chosen.
    preview_->play(movieFile());
}

void StatementsDialog::stopMovie()
{
    preview_->stop();
}

void StatementsDialog::showMovieNote()
{
    MessageBox::tell(this, Icon::Information, movieNote);
}

void StatementsDialog::refreshPlugins()
{
    // Read afresh for each round, so that a plug-in just copied into the
    // folder is there; the selection stays with its name.
    const QList<QListWidgetItem *> selected = pluginList_->selectedItems();
    // The choice is remembered by file name, since the items are about to be replaced.
    const QString chosen = selected.isEmpty() ? QString() : selected.first()->text();
    pluginList_->clear();
    const QDir folder(platform::DataFolders::pluginFolder());
    const QFileIconProvider icons;
    QListWidgetItem *current = nullptr;
    // Only files matching *.so directly in the folder, sorted by name.
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name)) {
        auto *item = new QListWidgetItem(icons.icon(file), file.fileName(), pluginList_);
        // The full path for pluginText(); the shown text is only the name.
        item->setData(Qt::UserRole, file.filePath());
        if (file.fileName() == chosen)
            current = item;
    }
    // Without a choice of the user's the first plug-in is chosen, so Apply
    // runs one at once.
    if (!current)
        current = pluginList_->item(0);
    // With no plug-ins item(0) is null and nothing is current; pluginText() then reports that none
    // is installed.
    pluginList_->setCurrentItem(current);
}

// The warning for Apply with nothing selected: the plugin folder when the list is empty, otherwise
// the names to choose from.
QString StatementsDialog::noPluginChosen() const
{
    if (pluginList_->count() == 0)
        return QStringLiteral("No plugin is installed.\nPlugins are shared libraries (.so files) kept in:\n") +
               QDir::toNativeSeparators(platform::DataFolders::pluginFolder());
    // A long list is named in part: the box must fit on the screen.
    constexpr int named = 10;
    QStringList names;
    // With 12 plug-ins the first 10 are named and then "..."; with exactly 10, all are named and
    // no "..." follows.
    for (int i = 0; i < std::min(pluginList_->count(), named); ++i)
        names << pluginList_->item(i)->text();
    if (pluginList_->count() > named)
        names << QStringLiteral("...");
    return QStringLiteral("No plugin is selected.\nChoose one of the installed plugins, then Apply:\n") +
           names.join(QLatin1Char('\n'));
}

void StatementsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each round starts in the first control of the showing tab, so the
    // keyboard can go on where the user left off.
    focusFirstField();
}

void StatementsDialog::stepTab(int step)
{
    const int count = tabs_->count();
    // Adding count keeps the sum positive before the modulo: with 10 tabs, step -1 from 0 gives 9
    // and step 1 from 9 gives 0.
    tabs_->setCurrentIndex((tabs_->currentIndex() + step + count) % count);
    focusFirstField();
}

void StatementsDialog::focusFirstField()
{
    QWidget *page = tabs_->currentWidget();
    // Walks the focus chain from the page until it leaves the page or comes back to it; the first
    // enabled control that accepts Tab gets the focus, and with none the focus is left where it
    // was.
    for (QWidget *w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            break;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Calling move() marks the dialog as placed by the program, which QDialog checks before centring
// it when shown; only hides the program makes, not spontaneous ones from the window system, do
// this.
void StatementsDialog::hideEvent(QHideEvent *event)
{
    // Any hide stops the movie: Apply, Done, the close button or Escape.
    stopMovie();
    // Each Apply hides the dialog and the next round shows it again: it
    // comes back where it was, wherever the user moved it, rather than
    // centred on the editor once more.
    if (!event->spontaneous())
        move(pos());
    QDialog::hideEvent(event);
}
