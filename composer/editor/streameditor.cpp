// SPDX-License-Identifier: Apache-2.0
#include "editor/streameditor.h"

#include "commands/document.h"
#include "editor/copyfromfiledialog.h"
#include "editor/finddialog.h"
#include "editor/streamtextarea.h"
#include "model/files.h"
#include "model/publication.h"
#include "model/streamtext.h"
#include "model/textstyle.h"
#include "platform/encoding.h"
#include "platform/filedialog.h"
#include "platform/hints.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "platform/settings.h"
#include "text/texttoolbar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using composer::Publication;
using composer::SnippetUse;
using platform::Icon;
using platform::MessageBox;

// The label's text when the edited text is the snippet's own stream and not a file: it is shown
// from the start, and setFile puts it back whenever it is given an empty name.
const QString StreamEditor::internalStream = QStringLiteral("**Internal Stream**");

namespace {

// The same filter is passed to the open and the save dialogs, so both offer text files first and
// all files second.
const QString textFilter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");

// How long typing must pause before the page shows the text.
constexpr int draftPause = 400;

}  // namespace

// Builds the window from top to bottom (header row, text toolbar, text area, bottom bar), then
// connects to the document and publication, and last restores the saved geometry and enables the
// commands. Qt::Window makes it a top-level window of its own even though it has a parent. The
// document and its publication are held by reference, so both must outlive the editor.
StreamEditor::StreamEditor(composer::PublicationDocument &document, std::function<QString()> workingFolder,
                           QWidget *parent)
    : QWidget(parent, Qt::Window), document_(document), publication_(document.publication()),
      workingFolder_(std::move(workingFolder))
{
    setObjectName(QStringLiteral("StreamEditor"));
    setWindowTitle(QStringLiteral("Stream editor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *top = new QWidget(this);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(4, 2, 4, 2);
    fileLabel_ = new QLabel(internalStream, top);
    fileLabel_->setObjectName(QStringLiteral("fileLabel"));
    // What the label shows is what assistive technology reads; the
    // description says what it is.
    fileLabel_->setAccessibleDescription(QStringLiteral("The file the text belongs to"));
    fileLabel_->setTextFormat(Qt::PlainText);
    fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long file name must not widen the window.
    fileLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *numberCaption = new QLabel(QStringLiteral("Snippet:"), top);
    // -1 is the number forgetSnippet sets when the editor refers to no snippet, and the label
    // starts out showing it.
    numberLabel_ = new QLabel(QStringLiteral("-1"), top);
    numberLabel_->setObjectName(QStringLiteral("numberLabel"));
    numberLabel_->setAccessibleDescription(QStringLiteral("The snippet number being edited"));
    QFont bold = numberLabel_->font();
    bold.setBold(true);
    numberLabel_->setFont(bold);
    stayOnTop_ = new QCheckBox(QStringLiteral("Stay on &top"), top);
    stayOnTop_->setObjectName(QStringLiteral("stayOnTopBox"));
    platform::setHint(stayOnTop_, QStringLiteral("If checked, the editor will be always visible"));
    // setStayOnTop compares the box with the state it is asked for, so the toggled signal that its
    // own setChecked call emits does not loop.
    connect(stayOnTop_, &QCheckBox::toggled, this, &StreamEditor::setStayOnTop);
    topRow->addWidget(fileLabel_, 1);
    topRow->addWidget(numberCaption);
    topRow->addWidget(numberLabel_);
    topRow->addSpacing(8);
    topRow->addWidget(stayOnTop_);
    column->addWidget(top);

    textBar_ = new TextToolbar(this);
    textBar_->setObjectName(QStringLiteral("editorTextToolbar"));
    column->addWidget(textBar_);

    text_ = new StreamTextArea(this);
    text_->setObjectName(QStringLiteral("editorText"));
    text_->setAccessibleName(QStringLiteral("Stream text"));
    // Lines are shown unwrapped, as they stand in the stream, with both scroll bars always
    // present; openOn scrolls back to the left edge.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont sans;
    sans.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    sans.setStyleHint(QFont::SansSerif);
    sans.setPixelSize(13);
    text_->setFont(sans);
    // A custom policy replaces the text area's default menu with menu_, which the connection made
    // after buildMenu pops up.
    text_->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(text_, 1);

    connect(textBar_, &TextToolbar::styleChosen, this, &StreamEditor::styleText);
    connect(textBar_, &TextToolbar::pageNumberRequested, this, &StreamEditor::insertPageNumber);
    // Every caret move refreshes the toolbar, so it always shows the style in force where the
    // caret stands.
    connect(text_, &QPlainTextEdit::cursorPositionChanged, this, &StreamEditor::showStyleAtCaret);
    // The page under the editor shows what is typed once typing pauses.
    draftDue_ = new QTimer(this);
    draftDue_->setSingleShot(true);
    draftDue_->setInterval(draftPause);
    connect(draftDue_, &QTimer::timeout, this, &StreamEditor::sendDraft);
    // Each change made while the text counts as modified restarts the single-shot timer, so
    // sendDraft runs only after a pause of draftPause milliseconds: with a keystroke every 200 ms
    // it never fires, and 400 ms after the last key it does.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (isModified())
            draftDue_->start();
    });
    // When the text goes back to unmodified (after a load, an apply, a save or a discard), a
    // pending draft is cancelled and draftDropped is emitted.
    connect(text_->document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!modified) {
            draftDue_->stop();
            emit draftDropped();
        }
    });

    // Both builders must run before updateCommands at the end, which enables the buttons and
    // actions they create.
    QWidget *bottomBar = buildBottomBar();
    buildMenu();
    connect(text_, &QPlainTextEdit::customContextMenuRequested, this,
            [this](const QPoint &at) { menu_->popup(text_->viewport()->mapToGlobal(at)); });
    column->addWidget(bottomBar);

    // The streams the editor's number refers to are gone when every page
    // goes or a sim is read back; the text stays, the number does not.
    connect(&document_, &composer::PublicationDocument::fileRewritten, this, &StreamEditor::fileRewritten);
    connect(&publication_, &Publication::allPagesDeleted, this, &StreamEditor::forgetSnippet);
    connect(&publication_, &Publication::readBackBegan, this, &StreamEditor::forgetSnippet);
    // Only switching the controls off forgets the snippet; switching them on leaves the number
    // alone.
    connect(&publication_, &Publication::controlsSwitched, this, [this](bool on) {
        if (!on)
            forgetSnippet();
    });

    // Runs last because updateCommands reaches every button, action and the toolbar created above.
    readGeometry();
    updateCommands();
}

// Stores the place and size, which readGeometry restores the next time an editor is made.
StreamEditor::~StreamEditor()
{
    writeGeometry();
}

// Builds the bottom row: editing and file buttons on the left and, after a stretch, the PDF and
// Apply buttons on the right.
QWidget *StreamEditor::buildBottomBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("editorBottomBar"));
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    // Makes an auto-raised tool button with its hint, adds it to the row and runs the action on
    // each click; the button is returned so updateCommands can enable it.
    auto button = [&](const char *name, const QString &caption, const QString &hint, std::function<void()> action) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setAutoRaise(true);
        platform::setHint(b, hint);
        row->addWidget(b);
        connect(b, &QToolButton::clicked, this, std::move(action));
        return b;
    };
    copyFromFileBtn_ = button("copyFromFileBtn", QStringLiteral("Cop&y..."),
                              QStringLiteral("Copy selection from file ..."), [this] { copyFromFile(); });
    findBtn_ = button("findBtn", QStringLiteral("&Find..."), QStringLiteral("Find ..."), [this] { showFind(); });
    replaceBtn_ =
        button("replaceBtn", QStringLiteral("&Replace..."), QStringLiteral("Replace ..."), [this] { showReplace(); });
    fontBtn_ = button("fontBtn", QStringLiteral("Fo&nt..."), QStringLiteral("Change font  ..."), [this] { chooseFont(); });
    openBtn_ = button("openBtn", QStringLiteral("&Open..."), QStringLiteral("Open file ..."), [this] { openFile(); });
    saveBtn_ = button("saveBtn", QStringLiteral("&Save"), QStringLiteral("Save file "), [this] { save(); });
    row->addStretch(1);
    statementsBtn_ = button("insertPdfBtn", QStringLiteral("&PDF..."),
                            QStringLiteral("Insert PDF statment for fonts, etc."), [this] { insertStatements(); });
    applyBtn_ = button("applyBtn", QStringLiteral("&Apply"), QStringLiteral("Apply changes made to this stream"),
                       [this] { apply(); });
    return bar;
}

// Builds the context menu; the actions that change or save the text go into editingActions_, and
// the insert-statements action is kept apart because it also needs a statement source.
void StreamEditor::buildMenu()
{
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("editorMenu"));
    // The action may be a member function or a lambda; in both cases it runs on this editor.
    auto entry = [this](const char *name, const QString &caption, auto action) {
        QAction *a = menu_->addAction(caption, this, action);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // Copy, Find, Font and Open stay outside editingActions_, so they remain usable while a partly
    // shown text is read-only.
    entry("copyAction", QStringLiteral("&Copy"), &StreamEditor::copy);
    editingActions_ << entry("pasteAction", QStringLiteral("&Paste"), &StreamEditor::paste)
                    << entry("cutAction", QStringLiteral("C&ut"), &StreamEditor::cut)
                    << entry("deleteAction", QStringLiteral("De&lete"), &StreamEditor::deleteSelection)
                    << entry("copyFromFileAction", QStringLiteral("Co&py from file..."), &StreamEditor::copyFromFile);
    menu_->addSeparator();
    entry("findAction", QStringLiteral("&Find..."), &StreamEditor::showFind);
    editingActions_ << entry("replaceAction", QStringLiteral("&Replace..."), &StreamEditor::showReplace);
    entry("fontAction", QStringLiteral("&Font..."), &StreamEditor::chooseFont);
    entry("openAction", QStringLiteral("&Open"), &StreamEditor::openFile);
    editingActions_ << entry("saveAction", QStringLiteral("&Save..."), [this] { save(); });
    menu_->addSeparator();
    statementsAction_ =
        entry("insertPdfAction", QStringLiteral("&Insert PDF cmds..."), &StreamEditor::insertStatements);
}

void StreamEditor::readGeometry()
{
    // The designed place and size; a stored value out of 0..500 gives way
    // to 10 for the place and 500 for the size, and the first value missing
    // ends the reading.
    struct Value {
        const char *name;
        int designed;
        int outOfRange;
    };
    // One entry per settings key: the designed value and the value used in its place when the
    // stored one is out of range. For example, a stored Editorx of 700 gives 10 and an Editorw of
    // -5 gives 500.
    static constexpr Value values[] = {{"Editorx", 258, 10}, {"Editory", 174, 10}, {"Editorw", 444, 500},
                                       {"Editorh", 379, 500}};
    // Filled with the designed values first, so when the reading stops at a missing key, that key
    // and every later one keep their designed values even if those later keys are stored.
    int read[4];
    for (int i = 0; i < 4; ++i)
        read[i] = values[i].designed;
    auto settings = platform::Settings::open();
    for (int i = 0; i < 4; ++i) {
        const auto value = platform::Settings::readInt(*settings, QString::fromLatin1(values[i].name));
        if (!value)
            break;
        read[i] = *value < 0 || *value > 500 ? values[i].outOfRange : *value;
    }
    move(read[0], read[1]);
    resize(read[2], read[3]);
}

// The position and size are written as they are; the 0..500 range is applied only when
// readGeometry reads them back, so a stored width of 800 returns as 500.
void StreamEditor::writeGeometry()
{
    using platform::Settings;
    auto settings = Settings::open();
    Settings::write(*settings, QStringLiteral("Editorx"), x());
    Settings::write(*settings, QStringLiteral("Editory"), y());
    Settings::write(*settings, QStringLiteral("Editorw"), width());
    Settings::write(*settings, QStringLiteral("Editorh"), height());
}

// An empty source disables the PDF button and action through updateCommands, and insertStatements
// checks it again before use.
void StreamEditor::setStatementSource(composer::StatementSource source)
{
    statements_ = std::move(source);
    updateCommands();
}

QPlainTextEdit *StreamEditor::textArea() const
{
    return text_;
}

QString StreamEditor::fileLabel() const
{
    return fileLabel_->text();
}

bool StreamEditor::isModified() const
{
    return text_->document()->isModified();
}

void StreamEditor::updateCommands()
{
    // A file larger than the editor is shown only in part: changing or
    // saving that part would cut the file short.
    const bool editable = !text_->isReadOnly();
    for (QWidget *w : {static_cast<QWidget *>(applyBtn_), static_cast<QWidget *>(saveBtn_),
                       static_cast<QWidget *>(replaceBtn_), static_cast<QWidget *>(copyFromFileBtn_)})
        w->setEnabled(editable);
    // The PDF commands need both an editable text and a statement source.
    statementsBtn_->setEnabled(editable && statements_ != nullptr);
    for (QAction *a : std::as_const(editingActions_))
        a->setEnabled(editable);
    statementsAction_->setEnabled(editable && statements_ != nullptr);
    textBar_->setEnabled(editable);
}

void StreamEditor::setNumber(int number)
{
    number_ = number;
    numberLabel_->setText(QString::number(number));
}

// An empty name means the text is the snippet's stream: the label reads internalStream and the
// tooltip is cleared. Otherwise the decoded name is shown, and it is also put in the tooltip
// because the label may be cut short.
void StreamEditor::setFile(const QByteArray &name)
{
    file_ = name;
    fileLabel_->setText(name.isEmpty() ? internalStream : QFile::decodeName(name));
    fileLabel_->setToolTip(name.isEmpty() ? QString() : QFile::decodeName(name));
}

// A text that is not complete is shown read-only. Marking it unmodified after setPlainText makes
// the loaded text count as unchanged, which through modificationChanged also cancels any pending
// draft.
void StreamEditor::showText(const QString &text, bool complete)
{
    text_->setReadOnly(!complete);
    text_->setPlainText(text);
    text_->document()->setModified(false);
    updateCommands();
}

// Only the number is dropped: the text and file stay, and with -1 a later apply is not attached,
// so it saves to a file instead.
void StreamEditor::forgetSnippet()
{
    if (number_ != -1)
        setNumber(-1);
}

// When the file cannot be read, an error is shown and the editor keeps its number, file and text,
// returning false. Otherwise the number, file, line-end style and stamp are set before the text is
// shown.
bool StreamEditor::loadFile(int number, const QByteArray &name)
{
    QString error;
    const auto file = composer::readTextFile(name, &error);
    if (!file) {
        MessageBox::tell(this, Icon::Error,
                         QStringLiteral("Could not read ") + QFile::decodeName(name) + QStringLiteral("\r") + error);
        return false;
    }
    setNumber(number);
    setFile(name);
    crlf_ = file->content.crlf;
    // Only a file held whole gets a stamp, so mayOverwrite checks for outside changes only on such
    // files.
    stamp_ = file->complete ? stampOf(name) : std::nullopt;
    showText(file->content.text, file->complete);
    if (!file->complete)
        MessageBox::tell(this, Icon::Question, QStringLiteral("Large files cannot be used!"));
    return true;
}

// Three cases, tried in order: the stream includes an existing file, the stream itself names an
// existing file, or the stream is inline text. Only a picture file or a file that cannot be read
// returns false.
bool StreamEditor::load(int number, const QByteArray &stream)
{
    // A text that includes a file is edited in the file: its statements
    // are the text toolbar's.
    if (const QByteArray included = composer::includedFile(stream); composer::isExistingFile(included))
        return loadFile(number, included);
    if (composer::isExistingFile(stream)) {
        if (composer::hasPictureExtension(stream)) {
            MessageBox::tell(this, Icon::Question, QStringLiteral("File seems to be an image\nIt cannot be edited here"));
            return false;
        }
        return loadFile(number, stream);
    }
    setNumber(number);
    setFile({});
    // The line-end style is recorded so that encoding writes back the same line ends the stream
    // had.
    composer::EditableText content = composer::editableText(stream, true);
    crlf_ = content.crlf;
    // Inline text a sim brought in may be longer than the editor holds; it
    // is shown, in part, only to be read, like a large file.
    const bool complete = content.text.size() <= composer::editorCapacity;
    // complete is decided before truncating, so a text even one character over editorCapacity
    // loses its tail and is shown read-only.
    content.text.truncate(composer::editorCapacity);
    showText(content.text, complete);
    if (!complete)
        MessageBox::tell(this, Icon::Question, QStringLiteral("Large files cannot be used!"));
    return true;
}

// A null use is ignored. Otherwise the steps are: record the snippet's geometry, give every use of
// the old snippet the current caret, settle unkept changes, make the new use current, load its
// stream, then place the caret and show the window.
void StreamEditor::openOn(SnippetUse *use)
{
    if (!use)
        return;
    // inches_ is what insertStatements passes to the statement source as the snippet's geometry.
    inches_ = publication_.inchesOf(use);
    if (number_ != -1) {
        const int caret = text_->textCursor().position();
        // Every use of the old snippet gets the same caret, so reopening any of them returns to
        // where the user left off.
        for (SnippetUse *twin : publication_.usesOf(number_))
            twin->setCaret(caret);
    }
    if (isModified()) {
        const int answer = MessageBox::ask(this, Icon::Question,
                                           QStringLiteral("Data for snippet ") + QString::number(number_) +
                                               QStringLiteral(" has been modified") + QStringLiteral("\r") +
                                               QStringLiteral("Apply changes ?"),
                                           platform::Yes | platform::No);
        // Text that could not be kept (a file that cannot be written, a
        // character the stream cannot hold) stays in front of the user.
        if (answer == platform::Yes && !apply()) {
            show();
            raise();
            return;
        }
        // Reached after No, or after an apply that succeeded: with No the changes are dropped by
        // marking the text unchanged.
        text_->document()->setModified(false);
    }
    publication_.makeCurrent(use);
    publication_.setCurrentNumber(use->number());
    // When loading fails the window is not raised. The text shown before stays, but it counts as
    // unchanged.
    if (!load(use->number(), publication_.stream(use->number()))) {
        text_->document()->setModified(false);
        return;
    }
    const int length = std::min(text_->length(), composer::editorCapacity);
    // A caret of -1 means none was stored, so the caret goes to length - 1. For example, a length
    // of 120 with no stored caret gives 119, and a stored caret of 500 is clamped to 120.
    const int wanted = use->caret() == -1 ? length - 1 : use->caret();
    QTextCursor caret = text_->textCursor();
    caret.setPosition(std::clamp(wanted, 0, length));
    text_->setTextCursor(caret);
    show();
    raise();
    activateWindow();
    text_->setFocus();
    // Scrolled once the window has its size: a long line must not leave the
    // text scrolled sideways, so it starts at its left edge, scrolled down
    // just far enough to show the caret's line.
    text_->ensureCursorVisible();
    text_->horizontalScrollBar()->setValue(0);
}

// The text is encoded with the recorded line ends. When a character is refused, its first
// occurrence is selected, the reason is shown and nullopt is returned; if that character cannot be
// located, nothing is selected.
std::optional<QByteArray> StreamEditor::encodedText()
{
    const QString text = text_->rawText();
    QString refused;
    std::optional<QByteArray> bytes = composer::streamBytes(text, crlf_, &refused);
    if (bytes)
        return bytes;
    // The character is shown selected, so the user sees what to remove.
    const int at = text.indexOf(refused);
    if (at >= 0) {
        QTextCursor cursor = text_->textCursor();
        cursor.setPosition(at);
        cursor.setPosition(at + refused.size(), QTextCursor::KeepAnchor);
        text_->setTextCursor(cursor);
    }
    MessageBox::tell(this, Icon::Error,
                     platform::describeCharacter(refused) +
                         QStringLiteral(" cannot be written in a stream (Windows-1252).\rRemove it, then try again."));
    return std::nullopt;
}

// The stamp holds the whole content, its size and its modification time. There is no stamp when
// the file cannot be opened or is larger than four times editorCapacity bytes.
std::optional<StreamEditor::FileStamp> StreamEditor::stampOf(const QByteArray &name)
{
    QFile file(QFile::decodeName(name));
    // Only a file the editor holds whole is compared, and that is small.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4 * composer::editorCapacity)
        return std::nullopt;
    FileStamp stamp;
    stamp.bytes = file.readAll();
    stamp.size = stamp.bytes.size();
    stamp.modified = QFileInfo(file).lastModified();
    return stamp;
}

// True means the write may go ahead. With no stamp, or when saving under another name, there is
// nothing to compare. Yes reloads the file and returns false, so the save stops; No returns true;
// Cancel returns false.
bool StreamEditor::mayOverwrite(const QByteArray &name)
{
    if (!stamp_ || name != file_)
        return true;
    const std::optional<FileStamp> now = stampOf(name);
    // Touched but the same text is no change; a file gone is written anew.
    if (!now || (now->size == stamp_->size && now->bytes == stamp_->bytes))
        return true;
    const int answer = MessageBox::ask(
        this, Icon::Warning,
        QFile::decodeName(name) + QStringLiteral(" was changed by another program after it was read.") +
            QStringLiteral("\rYes: reload it (the changes made here are lost)\rNo: overwrite it with the text here"
                           "\rCancel: leave both as they are"),
        platform::Yes | platform::No | platform::Cancel);
    if (answer == platform::Yes) {
        // The text here is marked unchanged before the reload, so what was typed is dropped even
        // if the reload fails.
        text_->document()->setModified(false);
        loadFile(number_, name);
        return false;
    }
    return answer == platform::No;
}

void StreamEditor::fileRewritten(const QByteArray &name)
{
    // Undo or redo put the file's text back: shown as it now is, unless
    // the user is changing it here (then Apply asks).
    if (name == file_ && !isModified())
        loadFile(number_, name);
}

// The text is encoded first, so a refused character stops the save before any question about the
// file. Then outside changes are checked, and the file is written. Afterwards the stamp is taken
// from what was written, the label follows a new name, and marking the text unchanged also drops
// any draft.
bool StreamEditor::saveTo(const QByteArray &name)
{
    const std::optional<QByteArray> bytes = encodedText();
    if (!bytes)
        return false;
    if (!mayOverwrite(name))
        return false;
    if (!composer::writeFileSafely(name, *bytes)) {
        MessageBox::tell(this, Icon::Error, QStringLiteral("Could not save file!"));
        return false;
    }
    stamp_ = stampOf(name);
    setFile(name);
    text_->document()->setModified(false);
    emit fileSaved(name);
    return true;
}

// Starts in the folder of the current file; without a file, in the working folder given at
// construction; without either, in an empty path.
QString StreamEditor::startFolder() const
{
    if (!file_.isEmpty())
        return QFileInfo(QFile::decodeName(file_)).absolutePath();
    return workingFolder_ ? workingFolder_() : QString();
}

// A cancelled dialog gives an empty name and false. The chosen name is encoded to bytes, in the
// same form as file_.
bool StreamEditor::saveAs()
{
    const QString name = platform::FileDialog::choose(
        this, {platform::FileRequest::Save, QStringLiteral("Save file"), startFolder(), textFilter, {}, {}});
    if (name.isEmpty())
        return false;
    return saveTo(QFile::encodeName(name));
}

// A read-only, partly shown text is never saved, because that would cut the file short.
bool StreamEditor::save()
{
    if (text_->isReadOnly())
        return false;
    return file_.isEmpty() ? saveAs() : saveTo(file_);
}

// Snippet numbers run from 1 to the number of streams. With 3 streams, snippet 3 is attached,
// while 0, 4 and the forgotten -1 are not.
bool StreamEditor::apply()
{
    if (text_->isReadOnly())
        return false;
    const bool attached = number_ >= 1 && number_ <= publication_.streams().size();
    // Text whose snippet is gone has no stream to go to: it is kept in a
    // file instead.
    if (!attached)
        return save();
    if (!file_.isEmpty()) {
        // The file's text before, for the undo step: written back whole.
        QFile old(QFile::decodeName(file_));
        // The old content is read before saveTo overwrites it. A file that cannot be opened leaves
        // before empty.
        std::optional<QByteArray> before;
        if (old.open(QIODevice::ReadOnly))
            before = old.readAll();
        if (!saveTo(file_))
            return false;
        // A stream that includes the file keeps its statements.
        const QByteArray &stream = publication_.stream(number_);
        // Encoded the same way saveTo encoded it. The last argument is the snippet's stream when
        // it includes this file, and otherwise the file's name.
        const std::optional<QByteArray> after = composer::streamBytes(text_->rawText(), crlf_);
        if (after)
            document_.applyFileText(number_, file_, before, *after,
                                    composer::includedFile(stream) == file_ ? stream : file_);
    } else {
        // Inline text goes straight into the snippet's stream; a refused character stops here with
        // the text still modified.
        const std::optional<QByteArray> bytes = encodedText();
        if (!bytes)
            return false;
        document_.setStream(number_, *bytes);
    }
    text_->document()->setModified(false);
    return true;
}

// A file's text is only written to the file, without apply's call to the document. Inline text
// goes through apply.
bool StreamEditor::keepChanges()
{
    if (!file_.isEmpty())
        return saveTo(file_);
    return apply();
}

// True lets the caller go on. Cancel stops it, Yes goes on only if keeping the changes succeeds,
// and No drops them by marking the text unchanged.
bool StreamEditor::settleChanges()
{
    if (!isModified())
        return true;
    const int answer = MessageBox::ask(this, Icon::Question,
                                       QStringLiteral("Data for snippet ") + QString::number(number_) +
                                           QStringLiteral(" was changed") + QStringLiteral("\r") +
                                           QStringLiteral("Save before proceeding?"),
                                       platform::Yes | platform::No | platform::Cancel);
    if (answer == platform::Cancel)
        return false;
    if (answer == platform::Yes)
        return keepChanges();
    text_->document()->setModified(false);
    return true;
}

// A hidden editor with unkept changes is shown first, so the question has a window. close() runs
// closeEvent, which may refuse. The result is true only when the editor ends up hidden, and a
// hidden, unmodified editor returns true without asking.
bool StreamEditor::askToClose()
{
    if (isModified() && !isVisible())
        show();
    if (isVisible())
        close();
    return !isVisible();
}

// Ignoring the event keeps the window open with its text. The find and replace dialogs are only
// closed, not deleted, so they return as they were.
void StreamEditor::closeEvent(QCloseEvent *event)
{
    if (!settleChanges()) {
        event->ignore();
        return;
    }
    if (find_)
        find_->close();
    if (replace_)
        replace_->close();
    event->accept();
}

void StreamEditor::openFile()
{
    // Another file must not silently replace changes not yet kept.
    if (!settleChanges())
        return;
    const QString name = platform::FileDialog::choose(
        this, {platform::FileRequest::Open, QStringLiteral("Open file"), startFolder(), textFilter, {}, {}});
    if (name.isEmpty())
        return;
    // The current snippet number is kept, so the opened file's text belongs to that snippet.
    const QByteArray file = QFile::encodeName(name);
    if (composer::hasPictureExtension(file)) {
        MessageBox::tell(this, Icon::Question, QStringLiteral("File seems to be an image\nIt cannot be edited here"));
        return;
    }
    loadFile(number_, file);
}

// The search starts at the end of the selection, or at the start of the text when nothing is
// selected, not at the caret. With the caret at 50 and no selection, it searches from 0. A null
// cursor means no match further on.
QTextCursor StreamEditor::findAfterSelection(const QString &what, QTextDocument::FindFlags flags) const
{
    const QTextCursor at = text_->textCursor();
    return text_->document()->find(what, at.hasSelection() ? at.selectionEnd() : 0, flags);
}

// Case-sensitive and not limited to whole words. The match becomes the selection, so the next
// press searches after it.
bool StreamEditor::findNext(const QString &what)
{
    const QTextCursor found = findAfterSelection(what, QTextDocument::FindCaseSensitively);
    if (found.isNull())
        return false;
    text_->setTextCursor(found);
    text_->setFocus();
    return true;
}

bool StreamEditor::replaceNext(const QString &what, const QString &with, QTextDocument::FindFlags flags)
{
    const QTextCursor at = text_->textCursor();
    QTextCursor found;
    // A match the user already has selected is the one replaced.
    if (at.hasSelection()) {
        // For example, with 10..15 selected and holding the text sought, the search from 10
        // returns 10..15 and that match is replaced. If the selection is longer, the match found
        // differs from it, and the search goes on after the selection.
        const QTextCursor same = text_->document()->find(what, at.selectionStart(), flags);
        if (!same.isNull() && same.selectionStart() == at.selectionStart() && same.selectionEnd() == at.selectionEnd())
            found = same;
    }
    if (found.isNull())
        found = findAfterSelection(what, flags);
    if (found.isNull())
        return false;
    // The start is taken before the replacement changes the text.
    const int start = found.selectionStart();
    text_->insertFitting(found, with);
    // The caret insertFitting leaves is taken as the end of the inserted text, so the replacement
    // becomes the selection and the next search starts after it.
    QTextCursor inserted = text_->textCursor();
    const int end = inserted.position();
    inserted.setPosition(start);
    inserted.setPosition(end, QTextCursor::KeepAnchor);
    text_->setTextCursor(inserted);
    text_->setFocus();
    return true;
}

void StreamEditor::placeBesideText(QDialog *dialog)
{
    // The dialog's top-right corner sits on the text area's. Its size is
    // known once it is shown.
    dialog->show();
    const QPoint corner = text_->mapToGlobal(QPoint(text_->width(), 0));
    // For example, if the text area's right edge is at global x 900 and the dialog's frame is 300
    // wide, the dialog goes to x 600, at the text area's top.
    dialog->move(corner.x() - dialog->frameGeometry().width(), corner.y());
    dialog->raise();
    dialog->activateWindow();
}

void StreamEditor::showFind()
{
    if (!find_) {
        // Made once, as a child of the editor, and kept. Closing only hides it, so its text stays
        // for the next search.
        find_ = new FindDialog(FindDialog::Find, this);
        // Nothing found is nothing to say here.
        connect(find_->findNextButton(), &QPushButton::clicked, this, [this] { findNext(find_->what()->text()); });
    }
    placeBesideText(find_);
    find_->what()->setFocus();
}

// Not offered for read-only text. The dialog is made once, and a failed search is reported over
// the dialog itself.
void StreamEditor::showReplace()
{
    if (text_->isReadOnly())
        return;
    if (!replace_) {
        replace_ = new FindDialog(FindDialog::Replace, this);
        auto notFound = [this] {
            MessageBox::tell(replace_, Icon::Error,
                             QStringLiteral("Could not find \"") + replace_->what()->text() +
                                 QStringLiteral("\" in snippet stream"));
        };
        connect(replace_->findNextButton(), &QPushButton::clicked, this, [this, notFound] {
            if (!findNext(replace_->what()->text()))
                notFound();
        });
        // Replace all replaces one occurrence per press, as Replace does.
        auto replaceOne = [this, notFound] {
            if (!replaceNext(replace_->what()->text(), replace_->with(), replace_->replaceFlags()))
                notFound();
        };
        connect(replace_->replaceButton(), &QPushButton::clicked, this, replaceOne);
        connect(replace_->replaceAllButton(), &QPushButton::clicked, this, replaceOne);
    }
    placeBesideText(replace_);
    replace_->what()->setFocus();
}

void StreamEditor::chooseFont()
{
    QFontDialog dialog(text_->font(), this);
    dialog.setObjectName(QStringLiteral("fontDialog"));
    // Qt's own dialog is used, not the native one. The chosen font changes only how the text is
    // shown in this editor.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (platform::runModal(dialog) == QDialog::Accepted)
        text_->setFont(dialog.selectedFont());
}

void StreamEditor::setStayOnTop(bool on)
{
    // For example, when called with true while the box is unchecked, setChecked emits toggled and
    // re-enters: the inner call finds the box checked, sets the flag and shows the window. The
    // outer call then finds the flag set and returns.
    if (stayOnTop_->isChecked() != on)
        stayOnTop_->setChecked(on);
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Recorded before the flag changes, so only a window that was visible is shown again.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window's flags hides it.
    if (shown)
        show();
}

void StreamEditor::copyFromFile()
{
    if (text_->isReadOnly())
        return;
    // When the dialog puts nothing on the clipboard, the text is left as it is. Otherwise the
    // clipboard is pasted at the caret.
    if (!CopyFromFileDialog::copyToClipboard(this, text_->font(), startFolder()))
        return;
    text_->setFocus();
    text_->paste();
}

void StreamEditor::insertStatements()
{
    // Without a source, or on read-only text, nothing happens. While the snippet still has uses,
    // its geometry is measured again; otherwise the value from openOn is kept.
    if (!statements_ || text_->isReadOnly())
        return;
    // The snippet may have moved since the editor was opened on it: its
    // statements' boxes are measured from where it is now.
    if (!publication_.usesOf(number_).empty())
        inches_ = publication_.inchesOf(number_);
    // One round per Apply in the statements dialog; closing it otherwise
    // ends the loop.
    while (const std::optional<QString> statement = statements_(this, inches_)) {
        // Each statement is inserted at the caret after the editor regains focus from the dialog,
        // so successive rounds follow one another.
        activateWindow();
        text_->setFocus();
        text_->insertFitting(text_->textCursor(), *statement);
    }
}

void StreamEditor::copy()
{
    text_->copy();
}

void StreamEditor::paste()
{
    text_->paste();
}

void StreamEditor::cut()
{
    text_->cut();
}

// Nothing changes when there is no selection or the text is read-only.
void StreamEditor::deleteSelection()
{
    if (!text_->isReadOnly())
        text_->textCursor().removeSelectedText();
}

void StreamEditor::showStyleAtCaret()
{
    const QTextCursor caret = text_->textCursor();
    // With a selection, the style shown is the one in force at its start.
    textBar_->showStyle(composer::styleAt(text_->rawText(), caret.selectionStart()));
}

// Three cases. With a selection, passages mark its start and end. Without a selection, inline text
// gets the snippet style as a whole. For a file's text, the snippet's stream is changed, but only
// while the number is attached. Read-only text is never styled.
void StreamEditor::styleText(const composer::TextStyle &style, const QString &what)
{
    if (text_->isReadOnly())
        return;
    const QString text = text_->rawText();
    QTextCursor cursor = text_->textCursor();
    if (cursor.hasSelection()) {
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        const QString before = composer::passageFor(text, start, style);
        const QString after = composer::passageFor(text, end, composer::styleAt(text, end));
        // One step of the text's undo: the passage after first, so the
        // place of the one before stays where it was.
        cursor.beginEditBlock();
        // For example, with 10..20 selected and a passage of 6 characters inserted before, the
        // selection moves to 16..26 and leaves out the passage inserted after.
        cursor.setPosition(end);
        cursor.insertText(after);
        cursor.setPosition(start);
        cursor.insertText(before);
        cursor.endEditBlock();
        cursor.setPosition(start + static_cast<int>(before.size()));
        cursor.setPosition(end + static_cast<int>(before.size()), QTextCursor::KeepAnchor);
        text_->setTextCursor(cursor);
    } else if (file_.isEmpty()) {
        // The caret is moved by the change in length and clamped to the new text. For example, a
        // caret at 30 becomes 38 when styling adds 8 characters.
        const QString styled = composer::withSnippetStyle(text, style);
        const int caret = cursor.position() + static_cast<int>(styled.size() - text.size());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(styled);
        cursor.endEditBlock();
        cursor.setPosition(std::clamp(caret, 0, static_cast<int>(styled.size())));
        text_->setTextCursor(cursor);
    } else if (number_ >= 1 && number_ <= publication_.streams().size()) {
        // A file's text is left alone: the snippet's own stream includes it
        // and takes the style.
        if (const std::optional<QByteArray> styled = composer::styledStream(publication_.stream(number_), style))
            document_.setStream(number_, *styled, QStringLiteral("%1 of snippet %2").arg(what).arg(number_));
    }
    // The toolbar is refreshed to the style now in force at the caret.
    showStyleAtCaret();
    text_->setFocus();
}

void StreamEditor::insertPageNumber()
{
    if (text_->isReadOnly())
        return;
    QTextCursor cursor = text_->textCursor();
    const QString text = text_->rawText();
    // The line goes after the selection, or at the caret, and the selection itself is kept.
    const int at = cursor.selectionEnd();
    // A statement stands on a line of its own.
    QString line = composer::pageNumberLine();
    // For example, at 5 in "abcdefg" a newline is put both before the statement (after 'e') and
    // after it (before 'f'); at 0 there is none before.
    if (at > 0 && text[at - 1] != u'\n')
        line.prepend(u'\n');
    if (at < text.size() && text[at] != u'\n')
        line.append(u'\n');
    cursor.setPosition(at);
    text_->insertFitting(cursor, line);
    text_->setFocus();
}

void StreamEditor::sendDraft()
{
    // A draft is only sent for changed, editable text whose snippet is still attached.
    if (!isModified() || text_->isReadOnly() || number_ < 1 || number_ > publication_.streams().size())
        return;
    // A character the stream cannot hold is named at Apply, not while
    // typing.
    const std::optional<QByteArray> bytes = composer::streamBytes(text_->rawText(), crlf_);
    if (!bytes)
        return;
    const QByteArray &stream = publication_.stream(number_);
    // When the stream includes this file, the page gets the stream with the new file text in it.
    // Otherwise it gets the text's bytes themselves.
    const bool included = !file_.isEmpty() && composer::includedFile(stream) == file_;
    emit draftChanged(number_, included ? composer::withFileText(stream, *bytes) : *bytes);
}
