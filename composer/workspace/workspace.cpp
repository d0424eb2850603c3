// SPDX-License-Identifier: Apache-2.0
#include "workspace/workspace.h"

#include "aboutbox.h"
#include "commands/document.h"
#include "editor/streameditor.h"
#include "engine/binding.h"
#include "extraseditor.h"
#include "minihelp.h"
#include "model/publication.h"
#include "platform/filedialog.h"
#include "platform/hints.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "platform/settings.h"
#include "platform/tray.h"
#include "preview/pagepreview.h"
#include "savepicturedialog.h"
#include "statements/statementsdialog.h"
#include "version.h"
#include "viewer/pdfviewer.h"
#include "viewer/quickbar.h"
#include "workspace/filelistmodel.h"
#include "workspace/pagearea.h"
#include "workspace/propertiesstrip.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

using composer::Publication;
using composer::SnippetUse;
using platform::Icon;
using platform::MessageBox;

namespace {

constexpr int panelWidth = 137;
// How long the workspace waits for its first activation before it reads
// the command line's sim all the same, in milliseconds.
constexpr int startupSimDelay = 1500;

const QString fileFilter = QStringLiteral("Text and JPG files (*.txt)|*.txt;*.jpg;*.jpeg;*.jif|All files (*.*)|*.*");

const QString panelHint =
    QStringLiteral("Double click here to relocate \r\ncontrols to the opposite side\r\nof your monitor");

using platform::setHint;

}  // namespace

Workspace::Workspace(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Workspace"));
    setWindowTitle(composer::version::startCaption() + QStringLiteral("[*]"));
    publication_ = std::make_unique<Publication>();
    document_ = std::make_unique<composer::PublicationDocument>(*publication_);
    binding_ = std::make_unique<composer::EngineBinding>(*publication_);
    composer::ActionsHost &host = *this;
    actions_ = std::make_unique<composer::PublicationActions>(*document_, *binding_, host);
    preview_ = std::make_unique<composer::PagePreview>(*binding_);
    programFolder_ = QCoreApplication::applicationDirPath();
    workingFolder_ = programFolder_;

    central_ = new QWidget(this);
    centralRow_ = new QHBoxLayout(central_);
    centralRow_->setContentsMargins(0, 0, 0, 0);
    centralRow_->setSpacing(2);
    setCentralWidget(central_);
    buildControlPanel();
    buildPagesArea();
    connectModel();
    buildUndo();
    buildZoom();

    readSettings();
    editor_ = new StreamEditor(*document_, [this] { return workingFolder_; }, this);
    editor_->setStatementSource([this](QWidget *parent, const composer::Inches &snippet) {
        return StatementsDialog::runOnce(parent, snippet, workingFolder_);
    });
    connect(editor_, &StreamEditor::fileSaved, pageArea_, &PageArea::reloadFile);
    publication_->setChooserIndex(publication_->chooser().size() - 1);
    syncChooser();
    switchControls(false);
    binding_->start();
}

Workspace::~Workspace()
{
    writeSettings();
    // No preview arrives for tabs that are going; its files go with it.
    preview_.reset();
    // The editor writes its own settings as it goes; it and the page area
    // go before the publication they show.
    delete editor_;
    editor_ = nullptr;
    delete pageArea_;
    pageArea_ = nullptr;
    // The controls go while what they report to is still whole: a field
    // losing the focus as the window closes tells the workspace so.
    delete central_;
    central_ = nullptr;
}

void Workspace::buildControlPanel()
{
    panel2_ = new QWidget(central_);
    panel2_->setObjectName(QStringLiteral("Panel2"));
    panel2_->setFixedWidth(panelWidth);
    setHint(panel2_, panelHint);
    panel2_->installEventFilter(this);
    auto *column = new QVBoxLayout(panel2_);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(3);

    auto *dirRow = new QHBoxLayout;
    zeDir_ = new QLineEdit(panel2_);
    zeDir_->setObjectName(QStringLiteral("zeDir"));
    zeDir_->setReadOnly(true);
    zeDir_->setAccessibleName(QStringLiteral("Working folder"));
    browseDir_ = new QToolButton(panel2_);
    browseDir_->setObjectName(QStringLiteral("zeDirBrowse"));
    browseDir_->setText(QStringLiteral("..."));
    browseDir_->setAccessibleName(QStringLiteral("Select working folder"));
    setHint(zeDir_, QStringLiteral("Select working folder"));
    setHint(browseDir_, QStringLiteral("Select working folder"));
    dirRow->addWidget(zeDir_, 1);
    dirRow->addWidget(browseDir_);
    column->addLayout(dirRow);
    connect(browseDir_, &QToolButton::clicked, this, &Workspace::chooseFolder);

    fileType_ = new QComboBox(panel2_);
    fileType_->setObjectName(QStringLiteral("fileType"));
    fileType_->setAccessibleName(QStringLiteral("File type"));
    setHint(fileType_, QStringLiteral("Choose file type here"));
    const QStringList parts = fileFilter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
        fileType_->addItem(parts[i], parts[i + 1]);
    column->addWidget(fileType_);

    files_ = new FileListModel(this);
    files_->setFilter(QDir::Files | QDir::NoDotAndDotDot);
    files_->setNameFilterDisables(false);
    files_->setReadOnly(true);
    fileList_ = new QListView(panel2_);
    fileList_->setObjectName(QStringLiteral("fileList"));
    fileList_->setAccessibleName(QStringLiteral("Files of the working folder"));
    fileList_->setModel(files_);
    fileList_->setSelectionMode(QAbstractItemView::SingleSelection);
    fileList_->setDragEnabled(true);
    fileList_->setDragDropMode(QAbstractItemView::DragOnly);
    fileList_->setDefaultDropAction(Qt::CopyAction);
    fileList_->setContextMenuPolicy(Qt::CustomContextMenu);
    fileList_->setAcceptDrops(true);
    fileList_->viewport()->setAcceptDrops(true);
    fileList_->viewport()->installEventFilter(this);
    fileList_->installEventFilter(this);
    setHint(fileList_, QStringLiteral("Drag and drop a file from here onto a page. \r\nThe contents of the file will "
                                      "stream into \r\nthe rectangular snippet. \r\n\r\nAt least one page must be "
                                      "available for \r\nthis to happen!"));
    column->addWidget(fileList_, 1);
    connect(fileType_, &QComboBox::currentIndexChanged, this, &Workspace::fileTypeChosen);
    fileTypeChosen(0);

    fileMenu_ = new QMenu(this);
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    QAction *copy = fileMenu_->addAction(QStringLiteral("&Copy to clipboard"), this, &Workspace::copyFileToClipboard);
    copy->setObjectName(QStringLiteral("copyToClipboard"));
    QAction *saveClip = fileMenu_->addAction(QStringLiteral("&Save clipboard image"), this, &Workspace::saveClipboardImage);
    saveClip->setObjectName(QStringLiteral("saveClipboardImage"));
    // Deleting a file cannot be undone: the menu asks first, as the Delete
    // key does.
    QAction *remove = fileMenu_->addAction(QStringLiteral("&Delete file"), this, [this] { deleteSelectedFile(); });
    remove->setObjectName(QStringLiteral("deleteFile"));
    connect(fileMenu_, &QMenu::aboutToShow, this, [saveClip] {
        const QMimeData *data = QApplication::clipboard()->mimeData();
        saveClip->setEnabled(data && data->hasImage());
    });
    connect(fileList_, &QListView::customContextMenuRequested, this,
            [this](const QPoint &at) { fileMenu_->popup(fileList_->viewport()->mapToGlobal(at)); });

    auto *snippetRow = new QHBoxLayout;
    snippetBtn_ = new QPushButton(QStringLiteral("&Snippet"), panel2_);
    snippetBtn_->setObjectName(QStringLiteral("snippetBtn"));
    setHint(snippetBtn_, QStringLiteral("Click to insert snippet number shown in adjacent combo-box"));
    chooser_ = new QComboBox(panel2_);
    chooser_->setObjectName(QStringLiteral("snippetChooser"));
    chooser_->setAccessibleName(QStringLiteral("Snippet number"));
    setHint(chooser_, QStringLiteral("Currently used snippets. Select 'New' to create a new one"));
    snippetRow->addWidget(snippetBtn_);
    snippetRow->addWidget(chooser_, 1);
    column->addLayout(snippetRow);
    connect(snippetBtn_, &QPushButton::clicked, this, &Workspace::insertSnippet);
    connect(chooser_, &QComboBox::activated, this, [this](int index) { publication_->setChooserIndex(index); });

    pagesGroup_ = new QGroupBox(QStringLiteral("Pages"), panel2_);
    pagesGroup_->setObjectName(QStringLiteral("pagesGroup"));
    setHint(pagesGroup_, panelHint);
    pagesGroup_->installEventFilter(this);
    auto *pagesGrid = new QGridLayout(pagesGroup_);
    pagesGrid->setContentsMargins(4, 4, 4, 4);
    pagesGrid->setSpacing(3);
    widthField_ = new QLineEdit(QStringLiteral("8.5"), pagesGroup_);
    widthField_->setObjectName(QStringLiteral("pageWidth"));
    widthField_->installEventFilter(this);
    heightField_ = new QLineEdit(QStringLiteral("10.5"), pagesGroup_);
    heightField_->setObjectName(QStringLiteral("pageHeight"));
    heightField_->installEventFilter(this);
    setHint(widthField_, QStringLiteral("Specify page width for first page (in inches)"));
    setHint(heightField_, QStringLiteral("Specify page height for first page (in inches)"));
    auto *wLabel = new QLabel(QStringLiteral("&W: "), pagesGroup_);
    wLabel->setBuddy(widthField_);
    auto *hLabel = new QLabel(QStringLiteral("&H:"), pagesGroup_);
    hLabel->setBuddy(heightField_);
    addBtn_ = new QPushButton(QStringLiteral("&Add"), pagesGroup_);
    addBtn_->setObjectName(QStringLiteral("AddPageBtn"));
    setHint(addBtn_, QStringLiteral("Added page would take the width \r\nand height as specified now"));
    delBtn_ = new QPushButton(QStringLiteral("&Del"), pagesGroup_);
    delBtn_->setObjectName(QStringLiteral("DelPageBtn"));
    setHint(delBtn_, QStringLiteral("Press CTRL also to delete ALL pages \r\n\r\nYou require a clean slate to work on a "
                                    "\r\nfresh publication, or to load a SIM file\r\n"));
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
    connect(addBtn_, &QPushButton::clicked, this, &Workspace::addPage);
    connect(delBtn_, &QPushButton::clicked, this, &Workspace::deletePage);
    connect(widthField_, &QLineEdit::textEdited, this,
            [this](const QString &w) { publication_->setPageFields(w, heightField_->text()); });
    connect(heightField_, &QLineEdit::textEdited, this,
            [this](const QString &h) { publication_->setPageFields(widthField_->text(), h); });

    simGroup_ = new QGroupBox(QStringLiteral("SIM files"), panel2_);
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
    setHint(openBtn_, QStringLiteral("Open a SIM file. (This will\r\nremove all currently existing pages)"));
    saveBtn_ = new QPushButton(QStringLiteral("Sa&ve  ..."), simGroup_);
    saveBtn_->setObjectName(QStringLiteral("saveSimBtn"));
    setHint(saveBtn_, QStringLiteral("Save SIM file (default.sim)"));
    simColumn->addWidget(extraBtn_);
    simColumn->addWidget(openBtn_);
    simColumn->addWidget(saveBtn_);
    column->addWidget(simGroup_);
    connect(extraBtn_, &QPushButton::clicked, this, &Workspace::editExtras);
    connect(openBtn_, &QPushButton::clicked, this, &Workspace::openSim);
    connect(saveBtn_, &QPushButton::clicked, this, &Workspace::saveSim);

    createBtn_ = new QPushButton(QStringLiteral("&Create PDF ..."), panel2_);
    createBtn_->setObjectName(QStringLiteral("generatePDF"));
    setHint(createBtn_, QStringLiteral("Create PDF (new.pdf)"));
    column->addWidget(createBtn_);
    connect(createBtn_, &QPushButton::clicked, this, &Workspace::createPdf);

    showPdfBox_ = new QCheckBox(QStringLiteral("Show created PDF"), panel2_);
    showPdfBox_->setObjectName(QStringLiteral("showPdfBox"));
    showPdfBox_->setChecked(true);
    setHint(showPdfBox_, QStringLiteral("If checked, PDF is shown \r\nin internal previewer"));
    showSaveBox_ = new QCheckBox(QStringLiteral("Show save dialog"), panel2_);
    showSaveBox_->setObjectName(QStringLiteral("showSaveBox"));
    showSaveBox_->setChecked(true);
    setHint(showSaveBox_, QStringLiteral("If NOT checked, then the \r\n'Save' dialog is not shown. \r\nFiles would be "
                                         "saved using \r\nthe earlier filename"));
    hintsBox_ = new QCheckBox(QStringLiteral("Show hints"), panel2_);
    hintsBox_->setObjectName(QStringLiteral("hintsBox"));
    hintsBox_->setChecked(true);
    setHint(hintsBox_, QStringLiteral("If not checked, then other hints are not shown!"));
    platform::Hints::exempt(hintsBox_);
    showStreamsBox_ = new QCheckBox(QStringLiteral("Show streams"), panel2_);
    showStreamsBox_->setObjectName(QStringLiteral("showStreamsBox"));
    setHint(showStreamsBox_, QStringLiteral("If checked, snippet windows show \r\ntheir streams' text and pictures. \r\n"
                                            "If not, the page shows \r\nas it will print"));
    column->addWidget(showPdfBox_);
    column->addWidget(showSaveBox_);
    column->addWidget(hintsBox_);
    column->addWidget(showStreamsBox_);
    connect(showStreamsBox_, &QCheckBox::toggled, this, [this](bool on) { pageArea_->setShowStreams(on); });

    connect(hintsBox_, &QCheckBox::toggled, this, &Workspace::setHints);
    connect(showPdfBox_, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            showCreatedPdf(actions_->pdfName());
        else if (viewer_)
            viewer_->hide();
    });

    auto *bottomRow = new QHBoxLayout;
    helpBtn_ = new QToolButton(panel2_);
    helpBtn_->setObjectName(QStringLiteral("helpBtn"));
    helpBtn_->setText(QStringLiteral("?"));
    helpBtn_->setAccessibleName(QStringLiteral("Help"));
    setHint(helpBtn_, QStringLiteral("A small help, to get you started..."));
    aboutBtn_ = new QPushButton(QStringLiteral("About..."), panel2_);
    aboutBtn_->setObjectName(QStringLiteral("aboutBtn"));
    exitBtn_ = new QToolButton(panel2_);
    exitBtn_->setObjectName(QStringLiteral("exitBtn"));
    exitBtn_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exitBtn_->setAccessibleName(QStringLiteral("Quit"));
    setHint(exitBtn_, QStringLiteral("Quit Korvel Composer"));
    bottomRow->addWidget(helpBtn_);
    bottomRow->addWidget(aboutBtn_, 1);
    bottomRow->addWidget(exitBtn_);
    column->addLayout(bottomRow);
    connect(helpBtn_, &QToolButton::clicked, this, &Workspace::showHelp);
    connect(aboutBtn_, &QPushButton::clicked, this, &Workspace::showAbout);
    connect(exitBtn_, &QToolButton::clicked, this, &QWidget::close);

    auto *undoRow = new QHBoxLayout;
    undoRow->setSpacing(2);
    undoRow->setObjectName(QStringLiteral("undoRow"));
    column->addLayout(undoRow);
    undoRow_ = undoRow;

    trayBtn_ = new QToolButton(panel2_);
    trayBtn_->setObjectName(QStringLiteral("trayBtn"));
    trayBtn_->setText(QStringLiteral("Minimize to tray"));
    trayBtn_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    trayBtn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(trayBtn_);
    connect(trayBtn_, &QToolButton::clicked, this, &Workspace::minimizeToTray);

    centralRow_->addWidget(panel2_);
}

void Workspace::buildPagesArea()
{
    auto *area = new QWidget(central_);
    area->setObjectName(QStringLiteral("pagesArea"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    pageArea_ = new PageArea(*document_, *preview_, area);
    column->addWidget(pageArea_, 1);
    connect(pageArea_, &PageArea::editRequested, this, &Workspace::editStream);
    connect(pageArea_, &PageArea::zoomChanged, this, &Workspace::syncZoomBox);

    strip_ = new PropertiesStrip(*document_, area);
    connect(strip_, &PropertiesStrip::editRequested, this, &Workspace::editStream);
    column->addWidget(strip_);
    centralRow_->addWidget(area, 1);
}

void Workspace::connectModel()
{
    Publication &p = *publication_;
    connect(&p, &Publication::pageAdded, this, [this] { delBtn_->setEnabled(true); });
    connect(&p, &Publication::publicationReset, this, [this] {
        delBtn_->setEnabled(publication_->pageCount() > 0);
        syncChooser();
    });
    connect(&p, &Publication::modifiedChanged, this, &QWidget::setWindowModified);
    connect(&p, &Publication::chooserChanged, this, &Workspace::syncChooser);
    connect(&p, &Publication::fieldsChanged, this, [this] {
        if (widthField_->text() != publication_->widthField())
            widthField_->setText(publication_->widthField());
        if (heightField_->text() != publication_->heightField())
            heightField_->setText(publication_->heightField());
    });
    connect(&p, &Publication::controlsSwitched, this, &Workspace::switchControls);
    // The title shows unsaved changes as desktop programs do.
    connect(actions_.get(), &composer::PublicationActions::titleChanged, this,
            [this](const QString &title) { setWindowTitle(title + QStringLiteral("[*]")); });
    connect(actions_.get(), &composer::PublicationActions::createPdfHintChanged, this,
            [this](const QString &text) { setHint(createBtn_, text); });
    connect(actions_.get(), &composer::PublicationActions::saveHintChanged, this,
            [this](const QString &text) { setHint(saveBtn_, text); });
}

void Workspace::syncZoomBox(const composer::Zoom &zoom)
{
    using Mode = composer::Zoom::Mode;
    zoomBox_->setCurrentIndex(zoom.mode == Mode::FitPage    ? 0
                              : zoom.mode == Mode::FitWidth ? 1
                                                            : zoomBox_->findData(zoom.percent));
}

void Workspace::buildZoom()
{
    // Beside undo and redo: a page's view, like them no part of the page.
    zoomBox_ = new QComboBox(panel2_);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    zoomBox_->setAccessibleName(QStringLiteral("Zoom"));
    setHint(zoomBox_, QStringLiteral("How large the page is shown \r\n(also Ctrl++, Ctrl+- and \r\nCtrl with the mouse wheel)"));
    zoomBox_->addItem(QStringLiteral("Fit page"), 0);
    zoomBox_->addItem(QStringLiteral("Fit width"), -1);
    for (int step : composer::zoomSteps)
        zoomBox_->addItem(QString::number(step) + QStringLiteral(" %"), step);
    zoomBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    zoomBox_->setMinimumContentsLength(6);
    undoRow_->addWidget(zoomBox_, 1);
    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        using Mode = composer::Zoom::Mode;
        const int chosen = zoomBox_->itemData(index).toInt();
        pageArea_->setZoom(chosen == 0  ? composer::Zoom{Mode::FitPage}
                           : chosen < 0 ? composer::Zoom{Mode::FitWidth}
                                        : composer::Zoom{Mode::Percent, chosen});
    });
}

void Workspace::syncChooser()
{
    // The chooser may hold a line for each of thousands of snippets: a
    // number added or removed changes that line alone, and only a list that
    // changed otherwise is filled again.
    const QStringList &entries = publication_->chooser();
    if (entries != shownChooser_) {
        qsizetype same = 0;
        const qsizetype shorter = std::min(entries.size(), shownChooser_.size());
        while (same < shorter && entries[same] == shownChooser_[same])
            ++same;
        auto restEqual = [&](qsizetype from, qsizetype offset) {
            for (qsizetype i = from; i < shownChooser_.size() && i + offset < entries.size(); ++i)
                if (shownChooser_[i] != entries[i + offset])
                    return false;
            return true;
        };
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
    chooser_->setCurrentIndex(publication_->chooserIndex());
}

void Workspace::switchControls(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(snippetBtn_), static_cast<QWidget *>(createBtn_),
                       static_cast<QWidget *>(saveBtn_), static_cast<QWidget *>(chooser_),
                       static_cast<QWidget *>(showSaveBox_), static_cast<QWidget *>(extraBtn_)})
        w->setEnabled(on);
    viewer()->setGenerateEnabled(on);
    if (on) {
        setHint(widthField_, QStringLiteral("Double click to resize page"));
        setHint(heightField_, QStringLiteral("Double click to resize page"));
    } else {
        delBtn_->setEnabled(false);
        showSaveBox_->setChecked(true);
        setHint(widthField_, QStringLiteral("Specify page width for first page in inches"));
        setHint(heightField_, QStringLiteral("Specify page height for first page in inches"));
    }
}

void Workspace::setHints(bool on)
{
    platform::Hints::setEnabled(on);
}

bool Workspace::hintsShown() const
{
    return hintsBox_->isChecked();
}

void Workspace::placeControlPanel(bool left)
{
    panelLeft_ = left;
    centralRow_->removeWidget(panel2_);
    centralRow_->insertWidget(left ? 0 : centralRow_->count(), panel2_);
}

void Workspace::readSettings()
{
    auto settings = platform::Settings::open();
    using platform::Settings;
    hintsBox_->setChecked(Settings::readBool(*settings, QStringLiteral("Hints")).value_or(true));
    showStreamsBox_->setChecked(Settings::readBool(*settings, QStringLiteral("ShowStreams")).value_or(false));
    setHints(hintsBox_->isChecked());
    if (const auto left = Settings::readBool(*settings, QStringLiteral("Controls")))
        placeControlPanel(*left);
    const QString width = Settings::readText(*settings, QStringLiteral("PageWidth")).value_or(QString());
    const QString height = Settings::readText(*settings, QStringLiteral("PageHeight")).value_or(QString());
    publication_->setPageFields(width.isEmpty() ? QStringLiteral("10.5") : width,
                                height.isEmpty() ? QStringLiteral("8.5") : height);
    widthField_->setText(publication_->widthField());
    heightField_->setText(publication_->heightField());
    homepage_ = Settings::readText(*settings, QStringLiteral("homepage")).value_or(QString());
    if (homepage_.isEmpty())
        homepage_ = composer::version::homePage;
    const auto folder = Settings::readText(*settings, QStringLiteral("initdir"));
    setWorkingFolder(folder ? *folder : programFolder_);
}

void Workspace::writeSettings()
{
    auto settings = platform::Settings::open();
    settings->setValue(QStringLiteral("Hints"), hintsBox_->isChecked());
    settings->setValue(QStringLiteral("ShowStreams"), showStreamsBox_->isChecked());
    settings->setValue(QStringLiteral("Controls"), panelLeft_);
    settings->setValue(QStringLiteral("PageWidth"), widthField_->text());
    settings->setValue(QStringLiteral("PageHeight"), heightField_->text());
    settings->setValue(QStringLiteral("homepage"), homepage_);
    settings->setValue(QStringLiteral("initdir"), workingFolder_);
}

void Workspace::setWorkingFolder(const QString &folder)
{
    QString chosen = folder;
    if (!QFileInfo(chosen).isDir())
        chosen = programFolder_;
    workingFolder_ = QDir(chosen).absolutePath();
    files_->setRootPath(workingFolder_);
    fileList_->setRootIndex(files_->index(workingFolder_));
    zeDir_->setText(QDir::toNativeSeparators(workingFolder_));
    setHint(zeDir_, workingFolder_);
    setHint(browseDir_, workingFolder_);
}

void Workspace::chooseFolder()
{
    const QString folder = platform::FileDialog::choose(
        this, {platform::FileRequest::Folder, QStringLiteral("Select working folder"), workingFolder_, {}, {}, {}});
    if (!folder.isEmpty())
        setWorkingFolder(folder);
}

void Workspace::fileTypeChosen(int index)
{
    const QStringList patterns = fileType_->itemData(index).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList filters;
    for (const QString &p : patterns)
        filters << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    files_->setNameFilters(filters);
}

bool Workspace::showSaveDialog() const
{
    return showSaveBox_->isChecked();
}

bool Workspace::closeEditor()
{
    // Changes in an editor the tray hid are shown before they are asked
    // about, never dropped unseen.
    if (editor_->isModified() && !editor_->isVisible())
        editor_->show();
    if (editor_->isVisible())
        editor_->close();
    return !editor_->isVisible();
}

PdfViewer *Workspace::viewer()
{
    if (!viewer_) {
        viewer_ = new PdfViewer(this);
        viewer_->setGenerateEnabled(publication_->controlsOn());
        QuickBar *bar = viewer_->quickBar();
        connect(bar, &QuickBar::workspaceRequested, this, &Workspace::toWorkspace);
        connect(bar, &QuickBar::generateRequested, this, &Workspace::createPdf);
        connect(bar, &QuickBar::viewRequested, this, &Workspace::viewFromQuickBar);
    }
    return viewer_;
}

void Workspace::toWorkspace()
{
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
}

void Workspace::viewFromQuickBar()
{
    showPdfBox_->setChecked(true);
    if (viewer_ && viewer_->isVisible()) {
        if (viewer_->isMinimized())
            viewer_->showMaximized();
        viewer_->raise();
        viewer_->activateWindow();
        return;
    }
    showCreatedPdf(actions_->pdfName());
}

void Workspace::editExtras()
{
    ExtrasEditor::edit(this, *document_);
}

void Workspace::showAbout()
{
    AboutBox::showAbout(this, homepage_);
}

MiniHelp *Workspace::miniHelp() const
{
    return miniHelp_;
}

MiniHelp *Workspace::makeMiniHelp()
{
    if (!miniHelp_) {
        miniHelp_ = new MiniHelp(this);
        connect(miniHelp_, &MiniHelp::closed, this, [this] { helpShown_ = true; });
        connect(miniHelp_, &MiniHelp::pdfToShow, this, [this](const QString &file) {
            viewer()->showPdf(file);
            viewer()->activateWindow();
        });
    }
    return miniHelp_;
}

void Workspace::showHelp()
{
    // Modal from the help button, and gone afterwards: its box is written
    // back into the settings then.
    MiniHelp *help = makeMiniHelp();
    help->hide();
    platform::runModal(*help);
    delete help;
}

void Workspace::splashClosed()
{
    strip_->showProductName();
    MiniHelp *help = makeMiniHelp();
    if (!helpShown_ && help->showAtStartup()) {
        help->show();
        help->raise();
        help->activateWindow();
    }
}

void Workspace::showCreatedPdf(const QString &fileName)
{
    if (!showPdfBox_->isChecked()) {
        if (viewer_)
            viewer_->hide();
        return;
    }
    viewer()->showPdf(fileName);
}

void Workspace::editStream(SnippetUse *use)
{
    if (!use)
        return;
    editor_->openOn(use);
    pageArea_->reloadStreams(use->number());
}

void Workspace::addPage()
{
    publication_->setPageFields(widthField_->text(), heightField_->text());
    document_->addPage();
}

void Workspace::deletePage()
{
    platform::KeyState &keys = platform::KeyState::instance();
    const Qt::KeyboardModifiers held = keys.state();
    keys.clear();
    if (held == Qt::ControlModifier) {
        actions_->deleteAllPages();
        return;
    }
    if (publication_->pageCount() == 0)
        return;
    if (held != Qt::ShiftModifier &&
        MessageBox::ask(this, Icon::Question, QStringLiteral("Delete this page?"), platform::Yes | platform::No) !=
            platform::Yes)
        return;
    // The last page takes every stream with it: the editor's changes are
    // settled first.
    if (publication_->pageCount() == 1 && !closeEditor())
        return;
    document_->deletePage();
}

void Workspace::insertSnippet()
{
    if (publication_->pageCount() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    publication_->setChooserIndex(chooser_->currentIndex());
    // A snippet placed nowhere yet, with no window to start from, takes
    // this place and size on the page as it is shown now.
    const std::optional<composer::PageScale> scale = pageArea_->currentScale();
    const composer::Inches start = scale ? composer::inchesOf(QRect(55, 55, 300, 300), *scale)
                                         : composer::Inches{0.5, 0.5, 3, 3};
    document_->insertSnippet(start);
    QApplication::restoreOverrideCursor();
}

void Workspace::createPdf()
{
    actions_->createPdf(platform::KeyState::instance().state());
}

void Workspace::saveSim()
{
    actions_->saveSim();
}

void Workspace::openSim()
{
    actions_->openSim();
}

namespace {

// The text field of a window that has the focus there and its own undo, if
// any.
QWidget *focusedTextField(QWidget *window)
{
    QWidget *focus = window->focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return line->isReadOnly() ? nullptr : line;
    if (auto *text = qobject_cast<QPlainTextEdit *>(focus))
        return text->isReadOnly() ? nullptr : text;
    return nullptr;
}

}  // namespace

void Workspace::buildUndo()
{
    // The buttons name the step they undo or redo ("Undo Move snippet 2").
    QUndoStack &stack = document_->undoStack();
    undo_ = stack.createUndoAction(this, QStringLiteral("Undo"));
    undo_->setObjectName(QStringLiteral("undoAction"));
    redo_ = stack.createRedoAction(this, QStringLiteral("Redo"));
    redo_->setObjectName(QStringLiteral("redoAction"));
    undo_->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo"), style()->standardIcon(QStyle::SP_ArrowBack)));
    redo_->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo"), style()->standardIcon(QStyle::SP_ArrowForward)));
    for (QAction *action : {undo_, redo_}) {
        auto *button = new QToolButton(panel2_);
        button->setObjectName(action == undo_ ? QStringLiteral("undoBtn") : QStringLiteral("redoBtn"));
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        undoRow_->addWidget(button);
    }
    // Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y anywhere in the workspace and its
    // snippet windows. A text field that has the focus keeps them for its
    // own typing: the keys go to it, not to the publication.
    auto keys = [this](const QList<QKeySequence> &sequences, bool undo) {
        for (const QKeySequence &sequence : sequences) {
            auto *shortcut = new QShortcut(sequence, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, undo] {
                if (QWidget *field = focusedTextField(this))
                    QMetaObject::invokeMethod(field, undo ? "undo" : "redo");
                else if (undo)
                    document_->undoStack().undo();
                else
                    document_->undoStack().redo();
            });
        }
    };
    keys({QKeySequence(Qt::CTRL | Qt::Key_Z)}, true);
    keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}, false);
}

QString Workspace::selectedFile() const
{
    const QModelIndex index = fileList_->currentIndex();
    if (!index.isValid())
        return {};
    return files_->filePath(index);
}

void Workspace::selectFileRow(int row)
{
    const QModelIndex root = fileList_->rootIndex();
    const int rows = files_->rowCount(root);
    if (rows == 0)
        return;
    const QModelIndex index = files_->index(std::min(row, rows - 1), 0, root);
    fileList_->setCurrentIndex(index);
}

void Workspace::copyFileToClipboard()
{
    const QString name = selectedFile();
    if (name.isEmpty())
        return;
    QImageReader reader(name);
    const QImage image = reader.read();
    if (image.isNull()) {
        MessageBox::tell(this, Icon::Error, reader.errorString());
        return;
    }
    QApplication::clipboard()->setImage(image);
}

void Workspace::saveClipboardImage()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage()) {
        MessageBox::tell(this, Icon::Warning, QStringLiteral("Suitable image not available on clipboard"));
        return;
    }
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) {
        MessageBox::tell(this, Icon::Warning, QStringLiteral("Could not save Jpeg"));
        return;
    }
    SavePictureDialog::saveImage(this, image, workingFolder_);
}

void Workspace::deleteSelectedFile()
{
    const QModelIndex index = fileList_->currentIndex();
    const QString name = selectedFile();
    if (name.isEmpty())
        return;
    if (MessageBox::ask(this, Icon::Question, QStringLiteral("Delete file: \r") + name + QStringLiteral("?"),
                               platform::Yes | platform::No) != platform::Yes)
        return;
    const int row = index.row();
    // Only an entry of the working folder itself is deleted, never a folder,
    // and a link goes as a link: what it points to stays.
    const QByteArray path = QFile::encodeName(name);
    struct stat st;
    const bool inFolder = QFileInfo(name).absolutePath() == workingFolder_;
    if (!inFolder || ::lstat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode) || ::unlink(path.constData()) != 0) {
        MessageBox::tell(this, Icon::Warning, QStringLiteral("Could not delete\nFile is probably readonly"));
        return;
    }
    // The list learns of the deletion a moment later; the same position, or
    // the new last entry, is selected once it has.
    disconnect(reselect_);
    reselect_ = connect(files_, &QFileSystemModel::rowsRemoved, this, [this, row] {
        disconnect(reselect_);
        selectFileRow(row);
    });
}

void Workspace::snippetFromSelectedFile()
{
    const QString name = selectedFile();
    const std::optional<composer::PageScale> scale = pageArea_->currentScale();
    if (name.isEmpty() || !scale)
        return;
    const composer::Inches window = composer::inchesOf(QRect(QPoint(20, 120), composer::droppedSnippetSize), *scale);
    document_->dropFile(QFile::encodeName(name), publication_->freePlace(publication_->currentPage(), window));
}

void Workspace::pictureDropped(const QImage &image)
{
    const std::optional<QString> typed = SavePictureDialog::saveImage(this, image, workingFolder_);
    if (!typed)
        return;
    if (const std::optional<composer::PageScale> scale = pageArea_->currentScale())
        document_->dropFile(QFile::encodeName(*typed),
                            composer::inchesOf(QRect(QPoint(20, 120), composer::droppedSnippetSize), *scale));
}

void Workspace::minimizeToTray()
{
    if (!platform::Tray::available()) {
        // Without a tray nothing may vanish without a way back: the windows
        // are minimised as usual instead.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::Popup)
                w->showMinimized();
        return;
    }
    // Every other window goes; only the workspace and the viewer, as it was,
    // come back.
    viewerBeforeTray_ = viewer_ && viewer_->isVisible();
    if (viewer_) {
        viewer_->setQuickBarEnabled(false);
        viewer_->hide();
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->windowType() != Qt::Popup)
            w->hide();
    if (!tray_) {
        tray_ = new QSystemTrayIcon(QIcon(QStringLiteral(":/korvel/korvel-composer.svg")), this);
        tray_->setToolTip(QStringLiteral("Double click to restore Korvel"));
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                restoreFromTray();
        });
    }
    hide();
    tray_->show();
}

void Workspace::restoreFromTray()
{
    showMaximized();
    // The viewer comes back as it was; the other windows stay hidden.
    if (viewer_) {
        if (viewerBeforeTray_)
            viewer_->show();
        viewer_->setQuickBarEnabled(true);
    }
    if (tray_)
        tray_->hide();
    activateWindow();
}

void Workspace::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (firstShown_)
        return;
    firstShown_ = true;
    // A window that is never activated still reads its sim, a moment later.
    QTimer::singleShot(startupSimDelay, this, &Workspace::readStartupSim);
}

void Workspace::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The command line's sim is read at the first activation, once the
    // window is up, so its messages have a parent to stand over.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && firstShown_)
        QTimer::singleShot(0, this, &Workspace::readStartupSim);
}

void Workspace::readStartupSim()
{
    if (startupRead_)
        return;
    startupRead_ = true;
    if (startupSim_.isEmpty())
        return;
    // A sim named on the command line is worked on where it lies, the
    // folder its file names are meant for: the file list and every dialog
    // start there, whatever folder the settings kept.
    const QString folder = QFileInfo(QFile::decodeName(startupSim_)).absolutePath();
    if (QFileInfo(folder).isDir())
        setWorkingFolder(folder);
    actions_->openSimFile(startupSim_);
}

void Workspace::closeEvent(QCloseEvent *event)
{
    if (binding_->isBusy()) {
        event->ignore();
        return;
    }
    // The editor's own question comes first: what it applies makes the
    // publication modified, and its Cancel keeps the program open.
    if (!closeEditor()) {
        event->ignore();
        return;
    }
    if (publication_->isModified()) {
        const int answer = MessageBox::ask(this, Icon::Question,
                                           QStringLiteral("Publication has changed. Save before quitting?"),
                                           platform::Yes | platform::No | platform::Cancel);
        if (answer == platform::Cancel) {
            event->ignore();
            return;
        }
        // A save that was cancelled or failed leaves the publication
        // modified, and the program open.
        if (answer == platform::Yes) {
            actions_->saveSim();
            if (publication_->isModified()) {
                event->ignore();
                return;
            }
        }
    }
    event->accept();
    // The workspace is the program: its other windows go with it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool Workspace::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (watched == panel2_ || watched == pagesGroup_ || watched == simGroup_) {
            placeControlPanel(!panelLeft_);
            return true;
        }
        if (watched == widthField_ || watched == heightField_) {
            // The fields apply to the current page only when asked to.
            publication_->setPageFields(widthField_->text(), heightField_->text());
            document_->resizePage();
            return false;
        }
        break;
    case QEvent::KeyPress:
        if (watched == fileList_ && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            deleteSelectedFile();
            return true;
        }
        // Enter makes a snippet of the selected file, as dragging it does.
        if (watched == fileList_ && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return ||
                                     static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter)) {
            snippetFromSelectedFile();
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (watched == fileList_->viewport()) {
            auto *drop = static_cast<QDropEvent *>(event);
            // Pictures from other programs become JPEG files here; the list's
            // own entries are dragged out of it, not into it.
            const QMimeData *data = drop->mimeData();
            const QString file = data && data->hasUrls() && !data->urls().isEmpty() && data->urls().constFirst().isLocalFile()
                                     ? data->urls().constFirst().toLocalFile()
                                     : QString();
            const bool picture = data && (data->hasImage() || !QImageReader::imageFormat(file).isEmpty());
            if (!data || FileListModel::isFromList(data) || publication_->pageCount() == 0 || !picture) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop) {
                const QImage image =
                    data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImageReader(file).read();
                if (image.isNull())
                    MessageBox::tell(this, Icon::Warning, QStringLiteral("Could not save Jpeg"));
                else
                    pictureDropped(image);
            }
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}
