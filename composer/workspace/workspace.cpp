// SPDX-License-Identifier: Apache-2.0
#include "workspace/workspace.h"

#include "aboutbox.h"
#include "commands/document.h"
#include "editor/streameditor.h"
#include "engine/actions.h"
#include "engine/binding.h"
#include "extraseditor.h"
#include "minihelp.h"
#include "model/publication.h"
#include "model/textstyle.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "platform/settings.h"
#include "preview/pagepreview.h"
#include "statements/statementsdialog.h"
#include "version.h"
#include "viewer/pdfviewer.h"
#include "viewer/quickbar.h"
#include "workspace/controlpanel.h"
#include "workspace/pagearea.h"
#include "text/texttoolbar.h"
#include "workspace/propertiesstrip.h"
#include "workspace/workspacetray.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

using composer::Publication;
using composer::SnippetUse;
using platform::Icon;
using platform::MessageBox;

namespace {

// How long the workspace waits for its first activation before it reads
// the command line's sim all the same, in milliseconds.
constexpr int startupSimDelay = 1500;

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

Workspace::Workspace(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Workspace"));
    setWindowTitle(composer::version::startCaption() + QStringLiteral("[*]"));
    publication_ = std::make_unique<Publication>();
    document_ = std::make_unique<composer::PublicationDocument>(*publication_);
    binding_ = std::make_unique<composer::EngineBinding>(*publication_);
    composer::ActionsHost host;
    host.dialogParent = this;
    host.workingFolder = [this] { return panel_->workingFolder(); };
    host.showSaveDialog = [this] { return panel_->showSaveDialog(); };
    host.closeEditor = [this] { return editor_->askToClose(); };
    actions_ = std::make_unique<composer::PublicationActions>(*document_, *binding_, std::move(host));
    preview_ = std::make_unique<composer::PagePreview>(*binding_);
    tray_ = new WorkspaceTray(this, [this] { return viewer_.data(); });

    central_ = new QWidget(this);
    centralRow_ = new QHBoxLayout(central_);
    centralRow_->setContentsMargins(0, 0, 0, 0);
    centralRow_->setSpacing(2);
    setCentralWidget(central_);
    panel_ = new ControlPanel(*document_, central_);
    centralRow_->addWidget(panel_);
    auto *area = new QWidget(central_);
    area->setObjectName(QStringLiteral("pagesArea"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    textBar_ = new SnippetTextToolbar(*document_, area);
    column->addWidget(textBar_);
    pageArea_ = new PageArea(*document_, *preview_, area);
    column->addWidget(pageArea_, 1);
    strip_ = new PropertiesStrip(*document_, area);
    column->addWidget(strip_);
    centralRow_->addWidget(area, 1);
    // Made last, so that Tab reaches undo, redo and the zoom after the page
    // and the strip.
    panel_->buildUndoRow();
    connectParts();
    buildUndoKeys();

    readSettings();
    editor_ = new StreamEditor(*document_, [this] { return panel_->workingFolder(); }, this);
    editor_->setStatementSource([this](QWidget *parent, const composer::Inches &snippet) {
        return StatementsDialog::runOnce(parent, snippet, panel_->workingFolder());
    });
    connect(editor_, &StreamEditor::fileSaved, pageArea_, &PageArea::reloadFile);
    connect(editor_, &StreamEditor::draftChanged, pageArea_, &PageArea::showDraft);
    connect(editor_, &StreamEditor::draftDropped, pageArea_, &PageArea::dropDraft);
    publication_->setChooserIndex(publication_->chooser().size() - 1);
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
    // The panel and the strip go while what they report to is still whole:
    // a field losing the focus as the window closes reaches the document,
    // not a window half gone.
    delete central_;
    central_ = nullptr;
}

void Workspace::connectParts()
{
    ControlPanel &panel = *panel_;
    connect(&panel, &ControlPanel::snippetRequested, this, &Workspace::insertSnippet);
    connect(&panel, &ControlPanel::deletePageRequested, this, &Workspace::deletePage);
    connect(&panel, &ControlPanel::extrasRequested, this, &Workspace::editExtras);
    connect(&panel, &ControlPanel::openRequested, this, &Workspace::openSim);
    connect(&panel, &ControlPanel::saveRequested, this, &Workspace::saveSim);
    connect(&panel, &ControlPanel::createPdfRequested, this, &Workspace::createPdf);
    connect(&panel, &ControlPanel::showCreatedPdfClicked, this, [this](bool checked) {
        if (checked)
            showCreatedPdf(actions_->pdfName());
        else if (viewer_)
            viewer_->hide();
    });
    connect(&panel, &ControlPanel::showStreamsToggled, pageArea_, &PageArea::setShowStreams);
    connect(&panel, &ControlPanel::helpRequested, this, &Workspace::showHelp);
    connect(&panel, &ControlPanel::aboutRequested, this, &Workspace::showAbout);
    connect(&panel, &ControlPanel::quitRequested, this, &QWidget::close);
    connect(&panel, &ControlPanel::trayRequested, tray_, &WorkspaceTray::minimize);
    connect(&panel, &ControlPanel::sideChangeRequested, this, [this] { placeControlPanel(!panelLeft_); });
    connect(&panel, &ControlPanel::zoomChosen, pageArea_, &PageArea::setZoom);
    connect(&panel, &ControlPanel::snippetOfFileRequested, this, &Workspace::snippetOfFile);
    connect(&panel, &ControlPanel::pictureSaved, this, &Workspace::placePicture);
    connect(pageArea_, &PageArea::zoomChanged, &panel, &ControlPanel::showZoom);
    connect(pageArea_, &PageArea::editRequested, this, &Workspace::editStream);
    connect(strip_, &PropertiesStrip::editRequested, this, &Workspace::editStream);

    Publication &p = *publication_;
    connect(&p, &Publication::modifiedChanged, this, &QWidget::setWindowModified);
    connect(&p, &Publication::controlsSwitched, this, &Workspace::switchControls);
    connect(actions_.get(), &composer::PublicationActions::pdfCreated, this, &Workspace::showCreatedPdf);
    // The title shows unsaved changes as desktop programs do.
    connect(actions_.get(), &composer::PublicationActions::titleChanged, this,
            [this](const QString &title) { setWindowTitle(title + QStringLiteral("[*]")); });
    // Opened or saved under a name: the guides of that sim file.
    connect(actions_.get(), &composer::PublicationActions::saveHintChanged, pageArea_,
            [this] { pageArea_->simNamed(actions_->simName()); });
    connect(actions_.get(), &composer::PublicationActions::createPdfHintChanged, &panel,
            &ControlPanel::setCreatePdfHint);
    connect(actions_.get(), &composer::PublicationActions::saveHintChanged, &panel, &ControlPanel::setSaveHint);
}

void Workspace::buildUndoKeys()
{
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

void Workspace::switchControls(bool on)
{
    viewer()->setGenerateEnabled(on);
}

void Workspace::placeControlPanel(bool left)
{
    panelLeft_ = left;
    centralRow_->removeWidget(panel_);
    centralRow_->insertWidget(left ? 0 : centralRow_->count(), panel_);
}

void Workspace::readSettings()
{
    auto settings = platform::Settings::open();
    using platform::Settings;
    panel_->readSettings(*settings);
    placeControlPanel(Settings::readBool(*settings, QStringLiteral("Controls"), true));
    homepage_ = Settings::readText(*settings, QStringLiteral("homepage"), composer::version::homePage,
                                   [](const QString &page) { return !page.isEmpty(); });
}

void Workspace::writeSettings()
{
    using platform::Settings;
    auto settings = Settings::open();
    panel_->writeSettings(*settings);
    Settings::write(*settings, QStringLiteral("Controls"), panelLeft_);
    Settings::write(*settings, QStringLiteral("homepage"), homepage_);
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
    panel_->setShowCreatedPdf(true);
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
    if (!panel_->showCreatedPdf()) {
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
    if (publication_->pageCount() == 1 && !editor_->askToClose())
        return;
    document_->deletePage();
}

void Workspace::insertSnippet()
{
    if (publication_->pageCount() == 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    publication_->setChooserIndex(panel_->chooserIndex());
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

void Workspace::snippetOfFile(const QByteArray &fileName)
{
    const std::optional<composer::PageScale> scale = pageArea_->currentScale();
    if (!scale)
        return;
    const composer::Inches window = composer::inchesOf(QRect(QPoint(20, 120), composer::droppedSnippetSize), *scale);
    document_->dropFile(composer::droppedFileStream(fileName),
                        publication_->freePlace(publication_->currentPage(), window));
}

void Workspace::placePicture(const QString &fileName)
{
    if (const std::optional<composer::PageScale> scale = pageArea_->currentScale())
        document_->dropFile(QFile::encodeName(fileName),
                            composer::inchesOf(QRect(QPoint(20, 120), composer::droppedSnippetSize), *scale));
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
        panel_->setWorkingFolder(folder);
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
    if (!editor_->askToClose()) {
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
