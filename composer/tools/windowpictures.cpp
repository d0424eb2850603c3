// SPDX-License-Identifier: Apache-2.0
// Takes the pictures of the composer's windows that its help document
// shows, as JPEG files (the engine draws JPEG pictures): the workspace with
// the shipped example open, the viewer with the example's PDF and its quick
// bar, and the small windows. scripts/help-pictures.sh runs it under a
// private X server and puts the pictures into docs/composer/.
//   korvel_window_pictures EXAMPLES OUTPUT
#include "aboutbox.h"
#include "commands/document.h"
#include "editor/streameditor.h"
#include "engine/actions.h"
#include "extraseditor.h"
#include "minihelp.h"
#include "model/publication.h"
#include "platform/filedialog.h"
#include "platform/settings.h"
#include "preview/pagepreview.h"
#include "savepicturedialog.h"
#include "splash.h"
#include "startup.h"
#include "version.h"
#include "viewer/pdfviewer.h"
#include "viewer/quickbar.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

bool failed = false;

void complain(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    failed = true;
}

// Waits until the window is drawn, then writes what it shows.
void takePicture(QWidget *window, const QString &folder, const QString &name)
{
    if (!window) {
        complain(QStringLiteral("no window for ") + name);
        return;
    }
    window->show();
    window->raise();
    if (!QTest::qWaitForWindowExposed(window))
        complain(QStringLiteral("the window for ") + name + QStringLiteral(" did not appear"));
    QTest::qWait(400);
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImageWriter writer(QDir(folder).filePath(name + QStringLiteral(".jpg")), "jpeg");
    writer.setQuality(88);
    if (!writer.write(picture))
        complain(QStringLiteral("could not write ") + writer.fileName() + QStringLiteral(": ") + writer.errorString());
    else
        std::printf("%s %dx%d\n", qPrintable(writer.fileName()), picture.width(), picture.height());
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    composer::setUpApplication(application);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: korvel_window_pictures EXAMPLES OUTPUT\n");
        return 2;
    }
    const QString output = QDir(arguments.at(2)).absolutePath();
    QTemporaryDir work;
    const QString examples = work.filePath(QStringLiteral("examples"));
    QDir().mkpath(examples);
    for (const QFileInfo &file : QDir(arguments.at(1)).entryInfoList(QDir::Files))
        QFile::copy(file.absoluteFilePath(), QDir(examples).filePath(file.fileName()));
    QDir::setCurrent(examples);

    // Settings of its own, so the user's stay as they are; the example's
    // folder is the working folder.
    platform::Settings::useFile(work.filePath(QStringLiteral("settings.ini")));
    platform::Settings::open()->setValue(QStringLiteral("initdir"), examples);
    platform::FileDialog::setTestMode(true);

    composer::Startup start({"kordoc", "tour.sim"});
    Workspace &workspace = start.workspace();
    start.show();
    workspace.showNormal();
    workspace.resize(1120, 720);
    // The splash as it stands once its lower panel has slid into place.
    while (start.splash()->lowerPanel()->y() > Splash::slideEnd)
        start.splash()->tick();
    takePicture(start.splash(), output, QStringLiteral("splash"));
    start.splash()->close();
    QTest::qWait(200);
    takePicture(workspace.miniHelp(), output, QStringLiteral("minihelp"));
    workspace.miniHelp()->hide();
    if (!QTest::qWaitFor([&workspace] { return workspace.publication().pageCount() > 0; }, 10000))
        complain(QStringLiteral("tour.sim was not read"));
    // The page as it will print, under the snippet frames.
    auto *pages = workspace.findChild<PageTabs *>(QStringLiteral("pages"));
    if (!QTest::qWaitFor(
            [&] {
                auto *tab = static_cast<PageTab *>(pages->widget(pages->currentIndex()));
                return tab && tab->preview().size() == tab->previewPixels() && workspace.preview().isIdle();
            },
            10000))
        complain(QStringLiteral("the page was not rendered"));
    takePicture(&workspace, output, QStringLiteral("workspace"));

    // The stream editor on the cover's text.
    for (const auto &use : workspace.publication().page(0)->uses())
        if (workspace.publication().stream(use->number()) == "cover.txt")
            workspace.editStream(use.get());
    workspace.editor()->textArea()->moveCursor(QTextCursor::Start);
    takePicture(workspace.editor(), output, QStringLiteral("editor"));
    workspace.editor()->hide();

    platform::FileDialog::queueName(QDir(examples).filePath(QStringLiteral("tour.pdf")));
    workspace.actions().createPdf({});
    PdfViewer *viewer = workspace.viewer();
    viewer->resize(760, 560);
    if (!QTest::qWaitFor([viewer] { return viewer->document()->status() == QPdfDocument::Status::Ready; }, 10000))
        complain(QStringLiteral("the viewer did not load tour.pdf"));
    takePicture(viewer, output, QStringLiteral("viewer"));
    takePicture(viewer->quickBar(), output, QStringLiteral("quickbar"));
    viewer->hide();

    ExtrasEditor extras(workspace.document(), &workspace);
    takePicture(&extras, output, QStringLiteral("extras"));
    QImage picture(QDir(examples).filePath(QStringLiteral("sunset.jpg")));
    SavePictureDialog clip(picture, examples, &workspace);
    takePicture(&clip, output, QStringLiteral("saveclip"));
    AboutBox about(workspace.homepage(), &workspace);
    takePicture(&about, output, QStringLiteral("about"));

    workspace.document().markSaved();
    return failed ? 1 : 0;
}
