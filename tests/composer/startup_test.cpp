// SPDX-License-Identifier: Apache-2.0
// The composer's start as the program makes it: the workspace, the splash
// over it and, once the splash has gone, the mini help; the help button,
// the help document and the About box.
#include "aboutbox.h"
#include "composertest.h"
#include "minihelp.h"
#include "model/publication.h"
#include "platform/datafolders.h"
#include "platform/desktop.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "splash.h"
#include "startup.h"
#include "version.h"
#include "viewer/pdfviewer.h"
#include "workspace/controlpanel.h"
#include "workspace/filelistmodel.h"
#include "workspace/pagetabs.h"
#include "workspace/workspace.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPdfDocument>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <filesystem>
#include <iterator>

using composertest::child;
using composertest::shownTexts;

namespace {

// One run of the program: started with the arguments after its name,
// shown, and ended when it goes.
std::unique_ptr<composer::Startup> start(const QList<QByteArray> &arguments = {})
{
    auto run = std::make_unique<composer::Startup>(QList<QByteArray>{"kordoc"} + arguments);
    run->show();
    if (!QTest::qWaitForWindowExposed(&run->workspace()))
        qFatal("the workspace did not appear");
    return run;
}

// Clicks the splash and waits until it has gone.
bool clickSplash(composer::Startup &run)
{
    QPointer<Splash> splash = run.splash();
    if (!splash)
        return false;
    QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(20, 20));
    return QTest::qWaitFor([&splash] { return splash.isNull(); });
}

// A file whose name is bytes, whatever they are.
QByteArray readRaw(const QByteArray &name)
{
    QByteArray bytes;
    if (std::FILE *file = std::fopen(name.constData(), "rb")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, static_cast<qsizetype>(got));
        std::fclose(file);
    }
    return bytes;
}

bool writeRaw(const QByteArray &name, const QByteArray &bytes)
{
    std::FILE *file = std::fopen(name.constData(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file) ==
                         static_cast<std::size_t>(bytes.size());
    return std::fclose(file) == 0 && written;
}

bool helpVisible(const Workspace &workspace)
{
    return workspace.miniHelp() && workspace.miniHelp()->isVisible();
}

// Stands in for the desktop's launcher.
class LaunchRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> launched;

public slots:
    void open(const QUrl &url) { launched << url; }
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        composertest::useSeams(dir_);
    }

    void init()
    {
        composertest::resetSeams();
        composertest::startIn(dir_, dir_.path());
    }

    void theSplashComesOverTheWorkspace()
    {
        auto run = start();
        Splash *splash = run->splash();
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->windowTitle(), QString());
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(child<QLabel>(splash, "productName")->text(), QStringLiteral("Korvel Composer"));
        QCOMPARE(child<QLabel>(splash, "copyright")->text(), composer::version::copyright);
        QVERIFY(!child<QLabel>(splash, "logo")->pixmap().isNull());
        QCOMPARE(child<QLabel>(splash, "logo")->pixmap().size(), QSize(249, 73));
        // The product name on the strip waits for the splash to close.
        QVERIFY(!child<QLabel>(&run->workspace(), "productLabel")->isVisible());
        QVERIFY(!helpVisible(run->workspace()));
    }

    // The timer: the lower panel slides up 2 pixels a tick until its top
    // is 3 or less; the splash closes on the 250th tick, not before.
    void theSplashTimer()
    {
        auto run = start();
        QPointer<Splash> splash = run->splash();
        // Ticked by hand from here: on a busy machine its own timer has
        // already ticked a few times while the window came up.
        QTimer *own = splash->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(own);
        own->stop();
        int top = splash->lowerPanel()->y();
        QVERIFY(top > Splash::slideEnd);
        while (splash->counter() < Splash::counterEnd - Splash::counterStep) {
            splash->tick();
            const int now = splash->lowerPanel()->y();
            QCOMPARE(now, top > Splash::slideEnd ? top - 2 : top);
            top = now;
        }
        QVERIFY(top <= Splash::slideEnd);
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->counter(), 2490);
        splash->tick();
        QVERIFY(QTest::qWaitFor([&splash] { return splash.isNull(); }));
        QVERIFY(child<QLabel>(&run->workspace(), "productLabel")->isVisible());
    }

    void aClickOnTheSplashBringsUpTheMiniHelp()
    {
        auto run = start();
        QVERIFY(clickSplash(*run));
        Workspace &w = run->workspace();
        QVERIFY(child<QLabel>(&w, "productLabel")->isVisible());
        QVERIFY(helpVisible(w));
        MiniHelp *help = w.miniHelp();
        QCOMPARE(help->windowTitle(), QStringLiteral("To get you started..."));
        QVERIFY(!help->isModal());
        QVERIFY(help->showAtStartupBox()->isChecked());
        QCOMPARE(child<QLabel>(help, "stepNumber1")->text(), QStringLiteral("1. "));
        QVERIFY(child<QLabel>(help, "step1")->text().startsWith(QStringLiteral("Type the page size in inches into W and H and click Add (Alt+A).")));
        QVERIFY(child<QLabel>(help, "step5")->text().endsWith(QStringLiteral("Ctrl+Z undoes any step.")));
        child<QPushButton>(help, "okBtn")->click();
        QVERIFY(!help->isVisible());
        QVERIFY(w.helpShownThisRun());
    }

    // A file name is bytes, not necessarily UTF-8: a sim named in Latin-1
    // on the command line is read, and Save writes back to that same file.
    void aSimNamedInBytesThatAreNotUtf8()
    {
        QTemporaryDir folder;
        const QByteArray sim = QFile::encodeName(folder.path()) + "/latin\xe9\xff.sim";
        // The toolkit can neither list nor remove such a name.
        const auto removeSim = qScopeGuard([&sim] { std::remove(sim.constData()); });
        QVERIFY(writeRaw(sim, "snippet(1,0,[0,0,3,1],[1,0,0,1,1,9],\"Hello\")\napage([paper(0,0,8.5,11)],[1])\n"));
        auto run = start({sim});
        Workspace &w = run->workspace();
        QVERIFY(QTest::qWaitFor([&w] { return w.publication().pageCount() == 1; }, 10000));
        QCOMPARE(shownTexts(), QStringList());
        child<QCheckBox>(&w, "showSaveBox")->setChecked(false);
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "saveSimBtn"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(readRaw(sim).count("apage("), 2);
        // ... and to no other name.
        const std::filesystem::directory_iterator files(QFile::encodeName(folder.path()).constData());
        QCOMPARE(std::distance(std::filesystem::begin(files), std::filesystem::end(files)), 1);
    }

    // Unchecked and quit: the next start keeps the help away; checked
    // again and quit: it is back.
    void showAtStartupLastsUntilTheNextStart()
    {
        {
            auto run = start();
            QVERIFY(clickSplash(*run));
            QVERIFY(helpVisible(run->workspace()));
            run->workspace().miniHelp()->showAtStartupBox()->setChecked(false);
        }
        QSettings written(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("Settings/ShowHelp")).toString(), QStringLiteral("false"));
        {
            auto run = start();
            QVERIFY(clickSplash(*run));
            QVERIFY(run->workspace().miniHelp());
            QVERIFY(!helpVisible(run->workspace()));
            run->workspace().miniHelp()->showAtStartupBox()->setChecked(true);
        }
        auto run = start();
        QVERIFY(clickSplash(*run));
        QVERIFY(helpVisible(run->workspace()));
    }

    // Seen once in a run is enough: after the help button's modal round the
    // splash does not bring it up again.
    void theHelpButtonShowsItModallyAndOnce()
    {
        auto run = start();
        Workspace &w = run->workspace();
        bool modal = false;
        platform::queueModalHandler([&modal](QDialog &dialog) {
            modal = dialog.objectName() == QStringLiteral("MiniHelp");
            child<QPushButton>(&dialog, "okBtn")->click();
        });
        child<QToolButton>(&w, "helpBtn")->click();
        QVERIFY(modal);
        QCOMPARE(platform::unansweredModals(), 0);
        QVERIFY(w.helpShownThisRun());
        // Destroyed after its modal use.
        QVERIFY(!w.miniHelp());
        QVERIFY(clickSplash(*run));
        QVERIFY(!helpVisible(w));
    }

    void theMiniHelpClosesWhenItLosesTheFocus()
    {
        auto run = start();
        QVERIFY(clickSplash(*run));
        Workspace &w = run->workspace();
        MiniHelp *help = w.miniHelp();
        help->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(help));
        w.activateWindow();
        QVERIFY(QTest::qWaitFor([help] { return !help->isVisible(); }));
        QVERIFY(w.helpShownThisRun());
    }

    // composer.pdf lies beside the program in the build tree and in the
    // installed doc folder once installed: found in either, and a clear
    // message when in neither.
    void theHelpDocumentIsFoundWhereverItLies_data()
    {
        QTest::addColumn<QString>("placed");  // where composer.pdf lies, from the prefix; empty: nowhere
        QTest::newRow("beside the program") << QStringLiteral("bin");
        QTest::newRow("installed doc folder") << QStringLiteral("bin/" KORVEL_BINDIR_TO_DOC);
        QTest::newRow("installed data folder") << QStringLiteral("bin/" KORVEL_BINDIR_TO_DATA);
        QTest::newRow("nowhere") << QString();
    }

    void theHelpDocumentIsFoundWhereverItLies()
    {
        QFETCH(QString, placed);
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        platform::DataFolders::setProgramFolder(prefix.filePath(QStringLiteral("bin")));
        QString document;
        if (!placed.isEmpty()) {
            const QString folder = QDir::cleanPath(prefix.filePath(placed));
            QVERIFY(QDir().mkpath(folder));
            document = folder + QStringLiteral("/composer.pdf");
            composertest::writeBytes(document, "%PDF-1.2");
        }
        MiniHelp help;
        child<QPushButton>(&help, "readHelpBtn")->click();
        platform::DataFolders::setProgramFolder(QString());
        if (placed.isEmpty()) {
            QCOMPARE(platform::Desktop::opened(), QList<QUrl>());
            QCOMPARE(shownTexts().size(), 1);
            QVERIFY2(shownTexts()[0].startsWith(QStringLiteral("The help document composer.pdf was not found.")),
                     qPrintable(shownTexts()[0]));
            QVERIFY(shownTexts()[0].contains(prefix.filePath(QStringLiteral("bin"))));
        } else {
            QCOMPARE(platform::Desktop::opened(), QList<QUrl>{QUrl::fromLocalFile(document)});
            QCOMPARE(shownTexts(), QStringList());
        }
    }

    // Without a program of the desktop's for PDF files the help document
    // shows in the composer's own viewer, from the help at start and from
    // the help button alike.
    void theHelpDocumentShowsInTheViewerWithoutAPdfProgram_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("help at start") << false;
        QTest::newRow("help button") << true;
    }

    void theHelpDocumentShowsInTheViewerWithoutAPdfProgram()
    {
        QFETCH(bool, modal);
        const QString document = platform::DataFolders::findHelpDocument(QStringLiteral("composer.pdf"));
        QVERIFY(!document.isEmpty());
        platform::Desktop::setOpenResult(false);
        auto run = start();
        Workspace &w = run->workspace();
        if (modal) {
            platform::queueModalHandler(
                [](QDialog &dialog) { child<QPushButton>(&dialog, "readHelpBtn")->click(); });
            child<QToolButton>(&w, "helpBtn")->click();
            QCOMPARE(platform::unansweredModals(), 0);
        } else {
            QVERIFY(clickSplash(*run));
            QVERIFY(helpVisible(w));
            child<QPushButton>(w.miniHelp(), "readHelpBtn")->click();
        }
        // The desktop was asked first; the help made way for the viewer.
        QCOMPARE(platform::Desktop::opened(), QList<QUrl>{QUrl::fromLocalFile(document)});
        QVERIFY(!helpVisible(w));
        QVERIFY(w.helpShownThisRun());
        QCOMPARE(shownTexts(), QStringList());
        PdfViewer *viewer = w.viewer();
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), document);
        QCOMPARE(viewer->document()->status(), QPdfDocument::Status::Ready);
        QVERIFY(viewer->document()->pageCount() > 0);
    }

    // Past the tests' seam: for a file the desktop is asked only when it
    // names a program for the file's type, since its launcher reports a
    // start even when it then finds none; web and mail addresses go
    // straight to the launcher.
    void theDesktopIsAskedOnlyWithAProgramForTheFile_data()
    {
        QTest::addColumn<QByteArray>("program");  // what the desktop names for PDF files
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("opened");
        QTest::newRow("a file with a program") << QByteArray("viewer.desktop") << true << true;
        QTest::newRow("a file without one") << QByteArray() << true << false;
        QTest::newRow("a web address") << QByteArray() << false << true;
    }

    void theDesktopIsAskedOnlyWithAProgramForTheFile()
    {
        QFETCH(QByteArray, program);
        QFETCH(bool, file);
        QFETCH(bool, opened);
        // The desktop's query is a stand-in that writes down how it was
        // asked; the launcher is a handler of the test's own, since the
        // offscreen platform launches nothing.
        QTemporaryDir tools;
        const QString queried = tools.filePath(QStringLiteral("queried.txt"));
        const QString query = tools.filePath(QStringLiteral("xdg-mime"));
        composertest::writeBytes(query, "#!/bin/sh\necho \"$*\" >>'" + queried.toUtf8() + "'\nprintf '%s' '" +
                                            program + "'\n");
        QVERIFY(QFile::setPermissions(query, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        LaunchRecorder launcher;
        for (const char *scheme : {"file", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &launcher, "open");
        const QString help = dir_.filePath(QStringLiteral("help.pdf"));
        composertest::writeBytes(help, "%PDF-1.2");
        const QUrl url = file ? QUrl::fromLocalFile(help) : QUrl(QStringLiteral("https://example.org/korvel"));

        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
        platform::Desktop::setTestMode(false);
        const bool answer = platform::Desktop::open(url);
        platform::Desktop::setTestMode(true);
        qputenv("PATH", path);
        for (const char *scheme : {"file", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));

        QCOMPARE(answer, opened);
        QCOMPARE(composertest::readBytes(queried), file ? QByteArray("query default application/pdf\n") : QByteArray());
        QCOMPARE(launcher.launched, opened ? QList<QUrl>{url} : QList<QUrl>());
    }

    // A sim named on the command line is worked on where it lies, whatever
    // folder the settings kept: the file list and the dialogs start in its
    // folder, and its first page shows. A name whose folder does not exist
    // leaves the folder as it was.
    void aSimOnTheCommandLineIsWorkedOnInItsFolder_data()
    {
        QTest::addColumn<QString>("argument");  // "pub/" stands for the sim's folder
        QTest::addColumn<bool>("startedThere");
        QTest::addColumn<bool>("read");
        QTest::newRow("its name, started in its folder") << QStringLiteral("book.sim") << true << true;
        QTest::newRow("its full name, started elsewhere") << QStringLiteral("pub/book.sim") << false << true;
        QTest::newRow("a folder that does not exist") << QStringLiteral("pub/gone/book.sim") << false << false;
    }

    void aSimOnTheCommandLineIsWorkedOnInItsFolder()
    {
        QFETCH(QString, argument);
        QFETCH(bool, startedThere);
        QFETCH(bool, read);
        QTemporaryDir pub;
        composertest::writeBytes(pub.filePath(QStringLiteral("story.txt")), "A story\r\n");
        composertest::writeBytes(pub.filePath(QStringLiteral("book.sim")),
                                 "snippet(1,0,[0,0,3,2],[1,0,0,1,1,1],\"story.txt\")\n"
                                 "snippet(2,0,[0,0,3,2],[1,0,0,1,1,4],\"Inline\")\n"
                                 "apage([paper(0,0,8.5,11)],[1])\n"
                                 "apage([paper(0,0,8.5,11)],[2])\n"
                                 "apage([paper(0,0,8.5,11)],[1,2])\n");
        const QString started = QDir::currentPath();
        if (startedThere)
            QDir::setCurrent(pub.path());
        argument.replace(QStringLiteral("pub/"), pub.path() + QLatin1Char('/'));
        composer::Startup run(QList<QByteArray>{"kordoc", QFile::encodeName(argument)});
        run.show();
        Workspace &w = run.workspace();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const bool settled = QTest::qWaitFor([&] { return w.publication().pageCount() > 0 || !shownTexts().isEmpty(); });
        QDir::setCurrent(started);
        QVERIFY(settled);
        QCOMPARE(w.publication().pageCount(), read ? 3 : 0);
        const QString folder = read ? pub.path() : dir_.path();
        QCOMPARE(w.controlPanel().workingFolder(), folder);
        auto *list = child<QListView>(&w, "fileList");
        auto *files = qobject_cast<FileListModel *>(list->model());
        QCOMPARE(files->folder(), QFile::encodeName(folder));
        if (!read)
            return;
        QCOMPARE(w.publication().currentPageIndex(), 0);
        QCOMPARE(child<PageTabs>(&w, "pages")->currentIndex(), 0);
        // Save's dialog starts there too.
        child<QPushButton>(&w, "saveSimBtn")->click();
        QCOMPARE(platform::FileDialog::requests().size(), 1);
        QCOMPARE(platform::FileDialog::requests().constFirst().folder, pub.path());
    }

    void theAboutBox()
    {
        QSettings settings(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/homepage"), QStringLiteral("https://example.org/korvel"));
        settings.sync();
        auto run = start();
        QStringList texts;
        platform::queueModalHandler([&texts](QDialog &dialog) {
            texts << dialog.windowTitle();
            for (const char *name : {"productName", "version", "copyright", "comment", "noticeText"})
                texts << child<QLabel>(&dialog, name)->text();
            texts << child<QPushButton>(&dialog, "homepageLink")->text()
                  << child<QPushButton>(&dialog, "mailLink")->text();
            child<QPushButton>(&dialog, "homepageLink")->click();
            child<QPushButton>(&dialog, "mailLink")->click();
            child<QPushButton>(&dialog, "okBtn")->click();
        });
        child<QPushButton>(&run->workspace(), "aboutBtn")->click();
        QCOMPARE(platform::unansweredModals(), 0);
        QCOMPARE(texts, (QStringList{
                            "About...",
                            "Korvel Composer",
                            "Version: 2.0.2.0",
                            composer::version::copyright,
                            "Produce elegant PDF files from text files, fast 'n simple! ",
                            "Adobe and Acrobat are  trademarks of Adobe Systems Incorporated, which may be registered "
                            "in certain jurisdictions. The Portable Document Format (PDF) is copyrighted by Adobe "
                            "Systems Incorporated.",
                            "https://example.org/korvel",
                            "Email: " + composer::version::supportMail,
                        }));
        QCOMPARE(platform::Desktop::opened(),
                 (QList<QUrl>{QUrl(QStringLiteral("https://example.org/korvel")),
                              QUrl(QStringLiteral("mailto:") + composer::version::supportMail)}));
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
