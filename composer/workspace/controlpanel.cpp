// SPDX-License-Identifier: Apache-2.0
#include "workspace/controlpanel.h"

#include "commands/document.h"
#include "model/numbers.h"
#include "model/publication.h"
#include "platform/filedialog.h"
#include "platform/hints.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "savepicturedialog.h"
#include "workspace/filelistmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using composer::Publication;
using platform::Icon;
using platform::MessageBox;
using platform::setHint;

namespace {

// The panel is held at this width by setFixedWidth in the constructor, so it neither grows nor
// shrinks with its contents or the window.
constexpr int panelWidth = 137;

// Label and pattern list alternate, separated by '|'. The constructor turns each label into a
// file-type combo entry and keeps the part after it as that entry's data. fileTypeChosen later
// splits that data on ';'. Here that yields two entries, the second carrying "*.*".
const QString fileFilter = QStringLiteral("Text and JPG files (*.txt)|*.txt;*.jpg;*.jpeg;*.jif|All files (*.*)|*.*");

// This hint is shared by the panel and both group boxes, the three places where eventFilter turns
// a double click into sideChangeRequested. Each "\r\n" starts a new line of the hint.
const QString panelHint =
    QStringLiteral("Double click here to relocate \r\ncontrols to the opposite side\r\nof your monitor");

// Where the user works when no folder was kept or the kept one is gone:
// the documents folder, or the home folder without one. The program's own
// folder is no place for a user's files.
QString usersFolder()
{
    // writableLocation gives an empty string when the platform has no documents location. The
    // isDir test also falls back to home when the path is named but no folder exists there.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// A page size as the page fields take it: a number of at least 0.001 inch.
bool isPageSize(const QString &text)
{
    // toNumber yields nothing for text that is not a number, so "" and "abc" fail, as does "0" for
    // being too small. "8.5" passes.
    const std::optional<double> inches = composer::toNumber(text);
    return inches && *inches >= 0.001;
}

// A regular file opened for reading by the bytes of its name, which need
// not be UTF-8. A pipe or device put in its place is not waited on.
bool openByName(QFile &file, const QByteArray &name)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. O_CLOEXEC keeps the
    // descriptor out of any child process. A negative fd means the name could not be opened at
    // all.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // fstat inspects the descriptor already open rather than looking the name up again, so the
    // file checked is the file read. On success QFile takes the descriptor with AutoCloseHandle
    // and closes it when it closes.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    // On any failure the descriptor is closed here, because QFile never took it over.
    return false;
}

}  // namespace

// Builds the panel's rows top to bottom in the order they are added to the column. It leaves the
// undo row empty for buildUndoRow and then hooks up the publication. Until setWorkingFolder runs,
// for example from readSettings, the file list shows no folder.
ControlPanel::ControlPanel(composer::PublicationDocument &document, QWidget *parent)
    : QWidget(parent), document_(document), publication_(document.publication())
{
    // This is set directly, not through setWorkingFolder, because files_ does not exist yet. The
    // model learns of a folder only when setWorkingFolder is called later.
    workingFolder_ = usersFolder();
    setObjectName(QStringLiteral("Panel2"));
    setFixedWidth(panelWidth);
    setHint(this, panelHint);
    // The panel filters its own events so that a double click on its bare background reaches
    // eventFilter.
    installEventFilter(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(3);

    auto *dirRow = new QHBoxLayout;
    zeDir_ = new QLineEdit(this);
    zeDir_->setObjectName(QStringLiteral("zeDir"));
    // The field is read-only, so the folder changes only through the browse button and
    // setWorkingFolder, which checks that the folder exists.
    zeDir_->setReadOnly(true);
    zeDir_->setAccessibleName(QStringLiteral("Working folder"));
    browseDir_ = new QToolButton(this);
    browseDir_->setObjectName(QStringLiteral("zeDirBrowse"));
    browseDir_->setText(QStringLiteral("..."));
    browseDir_->setAccessibleName(QStringLiteral("Select working folder"));
    setHint(zeDir_, QStringLiteral("Select working folder"));
    setHint(browseDir_, QStringLiteral("Select working folder"));
    dirRow->addWidget(zeDir_, 1);
    dirRow->addWidget(browseDir_);
    column->addLayout(dirRow);
    connect(browseDir_, &QToolButton::clicked, this, &ControlPanel::chooseFolder);

    fileType_ = new QComboBox(this);
    fileType_->setObjectName(QStringLiteral("fileType"));
    fileType_->setAccessibleName(QStringLiteral("File type"));
    setHint(fileType_, QStringLiteral("Choose file type here"));
    const QStringList parts = fileFilter.split(QLatin1Char('|'));
    // The loop steps over label and pattern pairs and stops before a lone trailing part, so an odd
    // count never reads past the list. With fileFilter, parts has four entries, and i = 0 and i =
    // 2 give two items.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        fileType_->addItem(parts[i], parts[i + 1]);
    column->addWidget(fileType_);

    // The model receives the folder later as bytes (QFile::encodeName), so file names need not be
    // valid text to be listed and opened.
    files_ = new FileListModel(this);
    files_->setFileIcon(style()->standardIcon(QStyle::SP_FileIcon));
    fileList_ = new QListView(this);
    fileList_->setObjectName(QStringLiteral("fileList"));
    fileList_->setAccessibleName(QStringLiteral("Files of the working folder"));
    fileList_->setModel(files_);
    fileList_->setSelectionMode(QAbstractItemView::SingleSelection);
    fileList_->setDragEnabled(true);
    fileList_->setDragDropMode(QAbstractItemView::DragOnly);
    fileList_->setDefaultDropAction(Qt::CopyAction);
    fileList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // This must come after setDragDropMode, which in Qt switches drops off for DragOnly. Drops are
    // turned back on only so the viewport filter below sees them; filterDrop consumes every drag
    // event, so the view's own drop handling never runs.
    fileList_->setAcceptDrops(true);
    fileList_->viewport()->setAcceptDrops(true);
    // The viewport receives the drag and drop events.
    fileList_->viewport()->installEventFilter(this);
    // The view itself receives the key presses for Delete and Enter.
    fileList_->installEventFilter(this);
    setHint(fileList_, QStringLiteral("Drag and drop a file from here onto a page, \r\nor select it and press Enter. "
                                      "\r\nThe contents of the file will stream into \r\nthe rectangular snippet. "
                                      "\r\n\r\nAt least one page must be available for \r\nthis to happen!"));
    column->addWidget(fileList_, 1);
    connect(fileType_, &QComboBox::currentIndexChanged, this, &ControlPanel::fileTypeChosen);
    // Adding the first item made index 0 current before the connect above, so that signal was
    // missed. The first filter is applied here by hand.
    fileTypeChosen(0);

    fileMenu_ = new QMenu(this);
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    // Each menu action is bound to this panel through a member pointer and is named for lookup by
    // object name.
    QAction *copy = fileMenu_->addAction(QStringLiteral("&Copy to clipboard"), this, &ControlPanel::copyFileToClipboard);
    copy->setObjectName(QStringLiteral("copyToClipboard"));
    QAction *saveClip =
        fileMenu_->addAction(QStringLiteral("&Save clipboard image"), this, &ControlPanel::saveClipboardImage);
    saveClip->setObjectName(QStringLiteral("saveClipboardImage"));
    // Deleting a file cannot be undone: the menu asks first, as the Delete
    // key does.
    QAction *remove = fileMenu_->addAction(QStringLiteral("&Delete file"), this, [this] { deleteSelectedFile(); });
    remove->setObjectName(QStringLiteral("deleteFile"));
    // The save action is enabled only if the clipboard holds an image at the moment the menu
    // opens. saveClipboardImage checks again, since the clipboard can change while the menu is
    // open.
    connect(fileMenu_, &QMenu::aboutToShow, this, [saveClip] {
        const QMimeData *data = QApplication::clipboard()->mimeData();
        saveClip->setEnabled(data && data->hasImage());
    });
    connect(fileList_, &QListView::customContextMenuRequested, this,
            [this](const QPoint &at) { fileMenu_->popup(fileList_->viewport()->mapToGlobal(at)); });

    auto *snippetRow = new QHBoxLayout;
    snippetBtn_ = new QPushButton(QStringLiteral("&Snippet"), this);
    snippetBtn_->setObjectName(QStringLiteral("snippetBtn"));
    setHint(snippetBtn_, QStringLiteral("Click to insert snippet number shown in adjacent combo-box"));
    chooser_ = new QComboBox(this);
    chooser_->setObjectName(QStringLiteral("snippetChooser"));
    chooser_->setAccessibleName(QStringLiteral("Snippet number"));
    setHint(chooser_, QStringLiteral("Currently used snippets. Select 'New' to create a new one"));
    snippetRow->addWidget(snippetBtn_);
    snippetRow->addWidget(chooser_, 1);
    column->addLayout(snippetRow);
    connect(snippetBtn_, &QPushButton::clicked, this, &ControlPanel::snippetRequested);
    // activated fires only on a user's choice, not on setCurrentIndex from syncChooser. Writing
    // the index back to the publication therefore cannot loop through chooserChanged.
    connect(chooser_, &QComboBox::activated, this, [this](int index) { publication_.setChooserIndex(index); });

    pagesGroup_ = new QGroupBox(QStringLiteral("Pages"), this);
    pagesGroup_->setObjectName(QStringLiteral("pagesGroup"));
    setHint(pagesGroup_, panelHint);
    // The group box gets the same hint and double-click side change as the bare panel.
    pagesGroup_->installEventFilter(this);
    auto *pagesGrid = new QGridLayout(pagesGroup_);
    pagesGrid->setContentsMargins(4, 4, 4, 4);
    pagesGrid->setSpacing(3);
    // These starting texts last until readSettings or fieldsChanged replaces them with the
    // publication's values.
    widthField_ = new QLineEdit(QStringLiteral("8.5"), pagesGroup_);
    widthField_->setObjectName(QStringLiteral("pageWidth"));
    // The field is filtered so that a double click resizes the current page, as eventFilter shows.
    widthField_->installEventFilter(this);
    heightField_ = new QLineEdit(QStringLiteral("10.5"), pagesGroup_);
    heightField_->setObjectName(QStringLiteral("pageHeight"));
    heightField_->installEventFilter(this);
    setHint(widthField_, QStringLiteral("Specify page width for pages you add (in inches)"));
    setHint(heightField_, QStringLiteral("Specify page height for pages you add (in inches)"));
    auto *wLabel = new QLabel(QStringLiteral("&W: "), pagesGroup_);
    // With the buddy, Alt+W moves focus into the width field. The H label does the same for
    // height.
    wLabel->setBuddy(widthField_);
    auto *hLabel = new QLabel(QStringLiteral("&H:"), pagesGroup_);
    hLabel->setBuddy(heightField_);
    addBtn_ = new QPushButton(QStringLiteral("&Add"), pagesGroup_);
    addBtn_->setObjectName(QStringLiteral("AddPageBtn"));
    setHint(addBtn_, QStringLiteral("Added page would take the width \r\nand height as specified now"));
    delBtn_ = new QPushButton(QStringLiteral("&Del"), pagesGroup_);
    delBtn_->setObjectName(QStringLiteral("DelPageBtn"));
    setHint(delBtn_, QStringLiteral("Delete the page shown \r\n(SHIFT also: without asking) \r\n\r\nPress CTRL also "
                                    "to delete ALL pages, \r\nto work on a fresh publication"));
    addBtn_->setFixedWidth(42);
    delBtn_->setFixedWidth(42);
    pagesGrid->setColumnStretch(1, 1);
    pagesGrid->addWidget(wLabel, 0, 0);
    pagesGrid->addWidget(widthField_, 0, 1);
    pagesGrid->addWidget(addBtn_, 0, 2);
    pagesGrid->addWidget(hLabel, 1, 0);
    pagesGrid->addWidget(heightField_, 1, 1);
    pagesGrid->addWidget(delBtn_, 1, 2);
    column->addWidget(pagesGroup_);
    connect(addBtn_, &QPushButton::clicked, this, &ControlPanel::addPage);
    connect(delBtn_, &QPushButton::clicked, this, &ControlPanel::deletePageRequested);
    connect(widthField_, &QLineEdit::textEdited, this,
            [this](const QString &w) { publication_.setPageFields(w, heightField_->text()); });
    connect(heightField_, &QLineEdit::textEdited, this,
            [this](const QString &h) { publication_.setPageFields(widthField_->text(), h); });

    simGroup_ = new QGroupBox(QStringLiteral("SIM files"), this);
    simGroup_->setObjectName(QStringLiteral("simGroup"));
    setHint(simGroup_, panelHint);
    simGroup_->installEventFilter(this);
    auto *simColumn = new QVBoxLayout(simGroup_);
    simColumn->setContentsMargins(4, 4, 4, 4);
    simColumn->setSpacing(3);
    extraBtn_ = new QPushButton(QStringLiteral("&Extra ..."), simGroup_);
    extraBtn_->setObjectName(QStringLiteral("extraBtn"));
    setHint(extraBtn_,
            QStringLiteral("Edit extra information such as bookmarks, etc. \r\nthat will be used in your publication"));
    openBtn_ = new QPushButton(QStringLiteral("O&pen ..."), simGroup_);
    openBtn_->setObjectName(QStringLiteral("openSimBtn"));
    setHint(openBtn_, QStringLiteral("Open a SIM file in place of \r\nthe pages you have \r\n(Undo brings them back)"));
    saveBtn_ = new QPushButton(QStringLiteral("Sa&ve  ..."), simGroup_);
    saveBtn_->setObjectName(QStringLiteral("saveSimBtn"));
    setHint(saveBtn_, QStringLiteral("Save SIM file (default.sim)"));
    simColumn->addWidget(extraBtn_);
    simColumn->addWidget(openBtn_);
    simColumn->addWidget(saveBtn_);
    column->addWidget(simGroup_);
    connect(extraBtn_, &QPushButton::clicked, this, &ControlPanel::extrasRequested);
    connect(openBtn_, &QPushButton::clicked, this, &ControlPanel::openRequested);
    // These three buttons only emit signals; what they open or write is decided by whoever
    // connects to them.
    connect(saveBtn_, &QPushButton::clicked, this, &ControlPanel::saveRequested);

    createBtn_ = new QPushButton(QStringLiteral("&Create PDF ..."), this);
    createBtn_->setObjectName(QStringLiteral("generatePDF"));
    setHint(createBtn_, QStringLiteral("Create PDF (new.pdf)"));
    column->addWidget(createBtn_);
    connect(createBtn_, &QPushButton::clicked, this, &ControlPanel::createPdfRequested);

    showPdfBox_ = new QCheckBox(QStringLiteral("Show created PDF"), this);
    showPdfBox_->setObjectName(QStringLiteral("showPdfBox"));
    showPdfBox_->setChecked(true);
    setHint(showPdfBox_, QStringLiteral("If checked, PDF is shown \r\nin internal previewer"));
    showSaveBox_ = new QCheckBox(QStringLiteral("Show save dialog"), this);
    showSaveBox_->setObjectName(QStringLiteral("showSaveBox"));
    showSaveBox_->setChecked(true);
    setHint(showSaveBox_, QStringLiteral("If NOT checked, then the \r\n'Save' dialog is not shown. \r\nFiles would be "
                                         "saved using \r\nthe earlier filename"));
    hintsBox_ = new QCheckBox(QStringLiteral("Show hints"), this);
    hintsBox_->setObjectName(QStringLiteral("hintsBox"));
    hintsBox_->setChecked(true);
    setHint(hintsBox_, QStringLiteral("If not checked, then other hints are not shown!"));
    platform::Hints::exempt(hintsBox_);
    showStreamsBox_ = new QCheckBox(QStringLiteral("Show streams"), this);
    showStreamsBox_->setObjectName(QStringLiteral("showStreamsBox"));
    setHint(showStreamsBox_, QStringLiteral("If checked, snippet windows show \r\ntheir streams' text and pictures. \r\n"
                                            "If not, the page shows \r\nas it will print"));
    column->addWidget(showPdfBox_);
    column->addWidget(showSaveBox_);
    column->addWidget(hintsBox_);
    column->addWidget(showStreamsBox_);
    // toggled also fires on setChecked, so restoring ShowStreams in readSettings reaches
    // showStreamsToggled.
    connect(showStreamsBox_, &QCheckBox::toggled, this, &ControlPanel::showStreamsToggled);
    connect(hintsBox_, &QCheckBox::toggled, this, [](bool on) { platform::Hints::setEnabled(on); });
    // clicked, unlike toggled, fires only on the user's click, so setShowCreatedPdf changes the
    // box without emitting showCreatedPdfClicked.
    connect(showPdfBox_, &QCheckBox::clicked, this, &ControlPanel::showCreatedPdfClicked);

    auto *bottomRow = new QHBoxLayout;
    helpBtn_ = new QToolButton(this);
    helpBtn_->setObjectName(QStringLiteral("helpBtn"));
    helpBtn_->setText(QStringLiteral("?"));
    helpBtn_->setAccessibleName(QStringLiteral("Help"));
    setHint(helpBtn_, QStringLiteral("A small help, to get you started..."));
    aboutBtn_ = new QPushButton(QStringLiteral("About..."), this);
    aboutBtn_->setObjectName(QStringLiteral("aboutBtn"));
    exitBtn_ = new QToolButton(this);
    exitBtn_->setObjectName(QStringLiteral("exitBtn"));
    exitBtn_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exitBtn_->setAccessibleName(QStringLiteral("Quit"));
    setHint(exitBtn_, QStringLiteral("Quit Korvel Composer"));
    bottomRow->addWidget(helpBtn_);
    bottomRow->addWidget(aboutBtn_, 1);
    bottomRow->addWidget(exitBtn_);
    column->addLayout(bottomRow);
    connect(helpBtn_, &QToolButton::clicked, this, &ControlPanel::helpRequested);
    connect(aboutBtn_, &QPushButton::clicked, this, &ControlPanel::aboutRequested);
    connect(exitBtn_, &QToolButton::clicked, this, &ControlPanel::quitRequested);

    // The constructor leaves this row empty; buildUndoRow fills it.
    undoRow_ = new QHBoxLayout;
    undoRow_->setSpacing(2);
    undoRow_->setObjectName(QStringLiteral("undoRow"));
    column->addLayout(undoRow_);

    trayBtn_ = new QToolButton(this);
    trayBtn_->setObjectName(QStringLiteral("trayBtn"));
    trayBtn_->setText(QStringLiteral("Minimize to tray"));
    trayBtn_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    trayBtn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(trayBtn_);
    connect(trayBtn_, &QToolButton::clicked, this, &ControlPanel::trayRequested);

    // The publication is connected first so later changes are heard. syncChooser and
    // switchControls then apply the state the publication already holds, for which no signal will
    // come.
    connectPublication();
    syncChooser();
    switchControls(publication_.controlsOn());
}

// This is not called by the constructor. It must run once before showZoom, which uses zoomBox_. A
// second call would add another set of buttons and another zoom box.
void ControlPanel::buildUndoRow()
{
    // The buttons name the step they undo or redo ("Undo Move snippet 2").
    QUndoStack &stack = document_.undoStack();
    // The stack keeps these actions' text and enabled state in step with the next undo or redo
    // step.
    QAction *undo = stack.createUndoAction(this, QStringLiteral("Undo"));
    undo->setObjectName(QStringLiteral("undoAction"));
    QAction *redo = stack.createRedoAction(this, QStringLiteral("Redo"));
    redo->setObjectName(QStringLiteral("redoAction"));
    // The theme icon is used where the desktop theme has one, otherwise the style's arrow.
    undo->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo"), style()->standardIcon(QStyle::SP_ArrowBack)));
    redo->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo"), style()->standardIcon(QStyle::SP_ArrowForward)));
    for (QAction *action : {undo, redo}) {
        auto *button = new QToolButton(this);
        button->setObjectName(action == undo ? QStringLiteral("undoBtn") : QStringLiteral("redoBtn"));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        undoRow_->addWidget(button);
    }

    // Beside undo and redo: a page's view, like them no part of the page.
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    zoomBox_->setAccessibleName(QStringLiteral("Zoom"));
    setHint(zoomBox_, QStringLiteral("How large the page is shown \r\n(also Ctrl++, Ctrl+- and \r\nCtrl with the mouse wheel)"));
    // Item data codes the mode: 0 is fit page, -1 is fit width, and a positive number is a
    // percent. The activated handler and showZoom both rely on this. A zoom step of 0 or below
    // would be read as one of the fit modes.
    zoomBox_->addItem(QStringLiteral("Fit page"), 0);
    zoomBox_->addItem(QStringLiteral("Fit width"), -1);
    for (int step : composer::zoomSteps)
        zoomBox_->addItem(QString::number(step) + QStringLiteral(" %"), step);
    zoomBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The box is kept wide enough for six characters, such as "Fit page" truncated or "150 %", and
    // takes the row's spare width.
    zoomBox_->setMinimumContentsLength(6);
    undoRow_->addWidget(zoomBox_, 1);
    // Only a user's choice emits zoomChosen; showZoom's setCurrentIndex does not, so the two
    // cannot loop.
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        using Mode = composer::Zoom::Mode;
        const int chosen = zoomBox_->itemData(index).toInt();
        // For example, an item with data 150 becomes Zoom{Percent, 150}, data 0 becomes FitPage,
        // and data -1 becomes FitWidth.
        emit zoomChosen(chosen == 0  ? composer::Zoom{Mode::FitPage}
                        : chosen < 0 ? composer::Zoom{Mode::FitWidth}
                                     : composer::Zoom{Mode::Percent, chosen});
    });
}

void ControlPanel::connectPublication()
{
    Publication &p = publication_;
    // Adding a page enables Del. A reset sets it from the page count, so an empty publication
    // disables it.
    connect(&p, &Publication::pageAdded, this, [this] { delBtn_->setEnabled(true); });
    connect(&p, &Publication::publicationReset, this, [this] {
        delBtn_->setEnabled(publication_.pageCount() > 0);
        syncChooser();
    });
    connect(&p, &Publication::chooserChanged, this, &ControlPanel::syncChooser);
    connect(&p, &Publication::fieldsChanged, this, [this] {
        // The text is compared first because setText also moves the cursor and clears the field's
        // undo. A value echoed back from the user's own typing leaves the field untouched.
        if (widthField_->text() != publication_.widthField())
            widthField_->setText(publication_.widthField());
        if (heightField_->text() != publication_.heightField())
            heightField_->setText(publication_.heightField());
    });
    connect(&p, &Publication::controlsSwitched, this, &ControlPanel::switchControls);
}

// Requires buildUndoRow to have run. A percent not among zoomSteps gives findData -1, and the box
// then shows no current item.
void ControlPanel::showZoom(const composer::Zoom &zoom)
{
    using Mode = composer::Zoom::Mode;
    zoomBox_->setCurrentIndex(zoom.mode == Mode::FitPage    ? 0
                              : zoom.mode == Mode::FitWidth ? 1
                                                            : zoomBox_->findData(zoom.percent));
}

void ControlPanel::syncChooser()
{
    // The chooser may hold a line for each of thousands of snippets: a
    // number added or removed changes that line alone, and only a list that
    // changed otherwise is filled again.
    const QStringList &entries = publication_.chooser();
    // shownChooser_ mirrors what the combo holds, so it can be compared without reading the combo
    // item by item.
    if (entries != shownChooser_) {
        qsizetype same = 0;
        const qsizetype shorter = std::min(entries.size(), shownChooser_.size());
        // same counts the leading entries both lists share. For shown ["A","B","C"] and entries
        // ["A","X","B","C"], same is 1.
        while (same < shorter && entries[same] == shownChooser_[same])
            ++same;
        auto restEqual = [&](qsizetype from, qsizetype offset) {
            // The loop stops at the end of either list, so an offset of 1 or -1 never reads out of
            // range.
            for (qsizetype i = from; i < shownChooser_.size() && i + offset < entries.size(); ++i)
                if (shownChooser_[i] != entries[i + offset])
                    return false;
            return true;
        };
        // In the example, restEqual(1, 1) matches shown B and C against entries B and C, so only
        // "X" is inserted at 1. For entries ["A","C"] instead, restEqual(2, -1) matches C, and
        // item 1 is removed.
        if (entries.size() == shownChooser_.size() + 1 && restEqual(same, 1)) {
            chooser_->insertItem(static_cast<int>(same), entries[same]);
        } else if (entries.size() + 1 == shownChooser_.size() && restEqual(same + 1, -1)) {
            chooser_->removeItem(static_cast<int>(same));
        } else {
            chooser_->clear();
            chooser_->addItems(entries);
        }
        shownChooser_ = entries;
    }
    // The index is reapplied even when the list is unchanged, since chooserChanged may carry only
    // a new index.
    chooser_->setCurrentIndex(publication_.chooserIndex());
}

int ControlPanel::chooserIndex() const
{
    // Returns the combo's own current index, -1 while it is empty.
    return chooser_->currentIndex();
}

void ControlPanel::switchControls(bool on)
{
    // These six controls need the controls switched on. Del and the page fields are handled apart.
    for (QWidget *w : {static_cast<QWidget *>(snippetBtn_), static_cast<QWidget *>(createBtn_),
                       static_cast<QWidget *>(saveBtn_), static_cast<QWidget *>(chooser_),
                       static_cast<QWidget *>(showSaveBox_), static_cast<QWidget *>(extraBtn_)})
        w->setEnabled(on);
    // Switching on does not enable Del; that is left to pageAdded and publicationReset. The new
    // hints name the double click, which eventFilter handles whether or not the controls are on.
    if (on) {
        setHint(widthField_, QStringLiteral("Page width for pages you add (in inches) \r\nDouble click to resize the page shown"));
        setHint(heightField_, QStringLiteral("Page height for pages you add (in inches) \r\nDouble click to resize the page shown"));
    } else {
        delBtn_->setEnabled(false);
        // With the controls off, the save dialog box is forced back on, though its box is
        // disabled.
        showSaveBox_->setChecked(true);
        setHint(widthField_, QStringLiteral("Specify page width for pages you add (in inches)"));
        setHint(heightField_, QStringLiteral("Specify page height for pages you add (in inches)"));
    }
}

bool ControlPanel::showCreatedPdf() const
{
    // The state of the "Show created PDF" box as it stands, whether set by the user or by
    // setShowCreatedPdf.
    return showPdfBox_->isChecked();
}

void ControlPanel::setShowCreatedPdf(bool on)
{
    showPdfBox_->setChecked(on);
}

bool ControlPanel::showSaveDialog() const
{
    return showSaveBox_->isChecked();
}

void ControlPanel::setCreatePdfHint(const QString &text)
{
    setHint(createBtn_, text);
}

void ControlPanel::setSaveHint(const QString &text)
{
    setHint(saveBtn_, text);
}

// Each stored text is passed with a default and a test: isPageSize for the page sizes, and an
// existing folder for initdir.
void ControlPanel::readSettings(QSettings &settings)
{
    using platform::Settings;
    hintsBox_->setChecked(Settings::readBool(settings, QStringLiteral("Hints"), true));
    showStreamsBox_->setChecked(Settings::readBool(settings, QStringLiteral("ShowStreams"), false));
    // setChecked emits toggled only when the state changes, so the hint switch is set explicitly
    // here as well.
    platform::Hints::setEnabled(hintsBox_->isChecked());
    publication_.setPageFields(Settings::readText(settings, QStringLiteral("PageWidth"), QStringLiteral("10.5"), isPageSize),
                               Settings::readText(settings, QStringLiteral("PageHeight"), QStringLiteral("8.5"), isPageSize));
    // The fields show the publication's values after setPageFields, not the raw text that was
    // read.
    widthField_->setText(publication_.widthField());
    heightField_->setText(publication_.heightField());
    setWorkingFolder(Settings::readText(settings, QStringLiteral("initdir"), usersFolder(),
                                        [](const QString &folder) { return QFileInfo(folder).isDir(); }));
}

// The page fields are written as shown. On the next start readSettings checks them with isPageSize
// before using them.
void ControlPanel::writeSettings(QSettings &settings) const
{
    using platform::Settings;
    Settings::write(settings, QStringLiteral("Hints"), hintsBox_->isChecked());
    Settings::write(settings, QStringLiteral("ShowStreams"), showStreamsBox_->isChecked());
    Settings::write(settings, QStringLiteral("PageWidth"), widthField_->text());
    Settings::write(settings, QStringLiteral("PageHeight"), heightField_->text());
    Settings::write(settings, QStringLiteral("initdir"), workingFolder_);
}

void ControlPanel::setWorkingFolder(const QString &folder)
{
    QString chosen = folder;
    // A folder that is gone, or an empty name, falls back to usersFolder, so the list always gets
    // a real folder.
    if (!QFileInfo(chosen).isDir())
        chosen = usersFolder();
    // absolutePath resolves a relative name against the current directory before it is stored,
    // shown and saved in the settings.
    workingFolder_ = QDir(chosen).absolutePath();
    files_->setFolder(QFile::encodeName(workingFolder_));
    zeDir_->setText(QDir::toNativeSeparators(workingFolder_));
    setHint(zeDir_, workingFolder_);
    setHint(browseDir_, workingFolder_);
}

void ControlPanel::chooseFolder()
{
    const QString folder = platform::FileDialog::choose(
        window(), {platform::FileRequest::Folder, QStringLiteral("Select working folder"), workingFolder_, {}, {}, {}});
    // An empty result means the dialog was cancelled, and the folder stays as it was.
    if (!folder.isEmpty())
        setWorkingFolder(folder);
}

void ControlPanel::fileTypeChosen(int index)
{
    // For data "*.txt;*.jpg;*.jpeg;*.jif", this gives four patterns. SkipEmptyParts drops empty
    // parts left by a doubled or trailing ';'.
    const QStringList patterns = fileType_->itemData(index).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList filters;
    for (const QString &p : patterns)
        filters << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    files_->setNameFilters(filters);
}

void ControlPanel::addPage()
{
    // The fields are pushed first, since only typing reaches textEdited. The new page then takes
    // the sizes shown now.
    publication_.setPageFields(widthField_->text(), heightField_->text());
    document_.addPage();
}

QByteArray ControlPanel::selectedFile() const
{
    // Callers treat an empty result as no file selected.
    return files_->filePath(fileList_->currentIndex());
}

void ControlPanel::selectFileRow(int row)
{
    const int rows = files_->rowCount();
    if (rows == 0)
        return;
    // The row is clamped to the last one. Row 4 in a list now holding 4 rows selects row 3; an
    // empty list selects nothing.
    const QModelIndex index = files_->index(std::min(row, rows - 1));
    fileList_->setCurrentIndex(index);
}

void ControlPanel::copyFileToClipboard()
{
    const QByteArray name = selectedFile();
    if (name.isEmpty())
        return;
    QFile file;
    // The file is opened through openByName, so names that are not UTF-8 work and a FIFO does not
    // block.
    if (!openByName(file, name)) {
        MessageBox::tell(window(), Icon::Error, QStringLiteral("Could not read ") + FileListModel::readableName(name));
        return;
    }
    QImageReader reader(&file);
    // QImageReader tells the format from the file's contents, so the file extension does not
    // matter. On failure its error string is shown.
    const QImage image = reader.read();
    if (image.isNull()) {
        MessageBox::tell(window(), Icon::Error, reader.errorString());
        return;
    }
    QApplication::clipboard()->setImage(image);
}

void ControlPanel::saveClipboardImage()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) {
        MessageBox::tell(window(), Icon::Warning, QStringLiteral("Suitable image not available on clipboard"));
        return;
    }
    // hasImage can be true while the conversion still yields a null image, hence the second check.
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) {
        MessageBox::tell(window(), Icon::Warning, QStringLiteral("Could not save Jpeg"));
        return;
    }
    SavePictureDialog::saveImage(window(), image, workingFolder_);
}

void ControlPanel::deleteSelectedFile()
{
    // The index is taken before the question is asked; its row is used after the delete.
    const QModelIndex index = fileList_->currentIndex();
    // The list's entries are the working folder's own, named by their
    // bytes: what is deleted is the very file selected.
    const QByteArray path = selectedFile();
    if (path.isEmpty())
        return;
    // Any answer but Yes, including closing the box, leaves the file in place.
    if (MessageBox::ask(window(), Icon::Question,
                        QStringLiteral("Delete file: \r") + FileListModel::readableName(path) + QStringLiteral("?"),
                        platform::Yes | platform::No) != platform::Yes)
        return;
    const int row = index.row();
    // Never a folder, and a link goes as a link: what it points to stays.
    struct stat st;
    // lstat does not follow a link, so S_ISDIR refuses only a real folder, and unlink removes the
    // link itself. A failed stat, a folder and a failed unlink all give the same message.
    if (::lstat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode) || ::unlink(path.constData()) != 0) {
        MessageBox::tell(window(), Icon::Warning, QStringLiteral("Could not delete\nFile is probably readonly"));
        return;
    }
    // The list learns of the deletion a moment later; the same position, or
    // the new last entry, is selected once it has.
    disconnect(reselect_);
    reselect_ = connect(files_, &QAbstractItemModel::rowsRemoved, this, [this, row] {
        // The handler disconnects itself, so only the first removal after this delete moves the
        // selection. Deleting row 4 of 5 leaves 4 rows, and selectFileRow(4) then selects row 3.
        disconnect(reselect_);
        selectFileRow(row);
    });
}

void ControlPanel::pictureDropped(const QImage &image)
{
    // saveImage gives a name only when the picture was saved; a cancelled save emits nothing.
    if (const std::optional<QString> typed = SavePictureDialog::saveImage(window(), image, workingFolder_))
        emit pictureSaved(*typed);
}

// Every drag event on the viewport ends here and is consumed. ignore() refuses the drop, so the
// cursor shows that it cannot land. A drop needs data, must not come from the list itself, needs
// at least one page, and must be a picture.
bool ControlPanel::filterDrop(QEvent *event)
{
    auto *drop = static_cast<QDropEvent *>(event);
    // Pictures from other programs become JPEG files here; the list's own
    // entries are dragged out of it, not into it.
    const QMimeData *data = drop->mimeData();
    const QByteArray name = data && !FileListModel::isFromList(data) ? FileListModel::draggedFile(data) : QByteArray();
    QFile file;
    // For a dragged file, the file is opened and its header probed for an image format. This
    // happens again on every DragMove, not just on the drop.
    const bool picture =
        data && (data->hasImage() || (!name.isEmpty() && openByName(file, name) && !QImageReader::imageFormat(&file).isEmpty()));
    if (!data || FileListModel::isFromList(data) || publication_.pageCount() == 0 || !picture) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    // DragEnter and DragMove only accept. The picture is read and saved only on the actual drop.
    if (event->type() == QEvent::Drop) {
        QImage image;
        if (data->hasImage()) {
            image = qvariant_cast<QImage>(data->imageData());
        } else {
            // The file is rewound so the image is read from its start, whatever the format probe
            // left behind.
            file.seek(0);
            image = QImageReader(&file).read();
        }
        if (image.isNull())
            MessageBox::tell(window(), Icon::Warning, QStringLiteral("Could not save Jpeg"));
        else
            pictureDropped(image);
    }
    return true;
}

bool ControlPanel::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // Double clicks on the bare panel and on both group boxes ask for the side change and are
        // consumed.
        if (watched == this || watched == pagesGroup_ || watched == simGroup_) {
            emit sideChangeRequested();
            return true;
        }
        if (watched == widthField_ || watched == heightField_) {
            // The fields apply to the current page only when asked to.
            publication_.setPageFields(widthField_->text(), heightField_->text());
            document_.resizePage();
            // Returning false lets the field still handle the double click itself, so the word
            // under the mouse is selected as usual.
            return false;
        }
        break;
    case QEvent::KeyPress:
        if (watched == fileList_ && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            // Delete is consumed here so the view does not act on it, and the question in
            // deleteSelectedFile is always asked.
            deleteSelectedFile();
            return true;
        }
        // Enter makes a snippet of the selected file, as dragging it does.
        if (watched == fileList_ && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
                                     static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter)) {
            if (const QByteArray name = selectedFile(); !name.isEmpty())
                emit snippetOfFileRequested(name);
            // Enter is consumed even with nothing selected, so the view never acts on it.
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (watched == fileList_->viewport())
            return filterDrop(event);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
