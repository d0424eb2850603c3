// SPDX-License-Identifier: Apache-2.0
// The PDF viewer and its quick bar around a PDF made in the workspace: the
// first page shows, the bookmarks the engine wrote are listed and lead to
// their pages, and the quick bar's buttons follow their rules.
#include "composertest.h"
#include "engine/actions.h"
#include "model/publication.h"
#include "platform/filedialog.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "platform/tray.h"
#include "viewer/pdfviewer.h"
#include "viewer/quickbar.h"
#include "workspace/workspace.h"
#include "workspace/workspacetray.h"

#include <QCheckBox>
#include <QLabel>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using composertest::child;
using composertest::shownTexts;

namespace {

// Three pages, a text on each, and an outline of two chapters, the first
// with a section on page 2.
const char *const bookSim = "catalog(\"/PageMode /UseOutlines\")\n"
                            "snippet(1,0,[0,0,6,2],[1,0,0,1,1,8],\"pdf(\\\" /F10 40 Tf 44 TL \\\")\\nFirst page\")\n"
                            "snippet(2,0,[0,0,6,2],[1,0,0,1,1,8],\"pdf(\\\" /F10 40 Tf 44 TL \\\")\\nSecond page\")\n"
                            "snippet(3,0,[0,0,6,2],[1,0,0,1,1,8],\"pdf(\\\" /F10 40 Tf 44 TL \\\")\\nThird page\")\n"
                            "apage([paper(0,0,8.5,11)],[1])\n"
                            "apage([paper(0,0,8.5,11)],[2])\n"
                            "apage([paper(0,0,8.5,11)],[3])\n"
                            "toc(1,\"Opening\",goto(1,\"\"),0,1,3,sub(1,2,2))\n"
                            "toc(2,\"A section\",goto(2,\"\"),1,2,2,empty)\n"
                            "toc(3,\"Closing\",goto(3,\"\"),0,1,3,empty)\n";

// The share of a picture's pixels that are black as printed text is (the
// view's background around the pages is a lighter grey).
double inked(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    qint64 dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 48)
                ++dark;
    return image.isNull() ? 0 : double(dark) / (double(image.width()) * image.height());
}

QStringList titles(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList found;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        found << index.data(int(QPdfBookmarkModel::Role::Title)).toString();
        for (const QString &below : titles(model, index))
            found << QStringLiteral("  ") + below;
    }
    return found;
}

}  // namespace

class ViewerTest : public composertest::WorkspaceSuite {
    Q_OBJECT

public:
    ViewerTest() : WorkspaceSuite(QSize(), false) {}

private slots:
    void initTestCase()
    {
        WorkspaceSuite::initTestCase();
        composertest::writeBytes(dir_.filePath(QStringLiteral("book.sim")), bookSim);
    }

    void init()
    {
        platform::KeyState::instance().clear();
        WorkspaceSuite::init();
    }

    void cleanup()
    {
        platform::Tray::setAvailableForTests(std::nullopt);
        WorkspaceSuite::cleanup();
    }

    void showsTheProducedPdfAndItsBookmarks()
    {
        PdfViewer *viewer = createBook();
        QCOMPARE(viewer->windowTitle(), pdf());
        QCOMPARE(viewer->document()->pageCount(), 3);
        QCOMPARE(composertest::pdfReadersComplaint(pdf()), QString());
        // The first page is drawn: text in 40 points leaves ink on it.
        QPdfView *view = viewer->view();
        QVERIFY(QTest::qWaitFor([view] { return inked(view->grab().toImage()) > 0.002; }, 10000));
        QCOMPARE(viewer->currentPage(), 0);

        QCOMPARE(titles(*viewer->bookmarks()), (QStringList{"Opening", "  A section", "Closing"}));
        // A bookmark scrolls the view to its page.
        auto *outline = child<QTreeView>(viewer, "bookmarks");
        QVERIFY(outline->isVisible());
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        const QModelIndex closing = viewer->bookmarks()->index(1, 0);
        emit outline->activated(closing);
        QTRY_COMPARE(viewer->currentPage(), 2);
        const int third = view->verticalScrollBar()->value();
        const QModelIndex section = viewer->bookmarks()->index(0, 0, viewer->bookmarks()->index(0, 0));
        emit outline->activated(section);
        QTRY_COMPARE(viewer->currentPage(), 1);
        const int second = view->verticalScrollBar()->value();
        QVERIFY2(0 < second && second < third, qPrintable(QStringLiteral("%1 %2").arg(second).arg(third)));
    }

    void pageButtonsAndZoom()
    {
        PdfViewer *viewer = createBook();
        auto *next = child<QToolButton>(viewer, "nextPage");
        auto *previous = child<QToolButton>(viewer, "previousPage");
        previous->click();
        QCOMPARE(viewer->currentPage(), 0);
        next->click();
        QTRY_COMPARE(viewer->currentPage(), 1);
        next->click();
        next->click();
        QTRY_COMPARE(viewer->currentPage(), 2);
        QCOMPARE(child<QLabel>(viewer, "pageCount")->text(), QStringLiteral("of 3"));
        previous->click();
        QTRY_COMPARE(viewer->currentPage(), 1);

        QPdfView *view = viewer->view();
        QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::FitToWidth);
        child<QToolButton>(viewer, "zoomIn")->click();
        QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::Custom);
        const qreal larger = view->zoomFactor();
        child<QToolButton>(viewer, "zoomOut")->click();
        child<QToolButton>(viewer, "zoomOut")->click();
        QVERIFY(view->zoomFactor() < larger);
        child<QToolButton>(viewer, "fitPage")->click();
        QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::FitInView);

        // The keys zoom as the buttons do, one step each, from what is seen.
        viewer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        QTest::keyClick(viewer, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view->zoomMode(), QPdfView::ZoomMode::Custom);
        const qreal zoomed = view->zoomFactor();
        const struct {
            Qt::Key key;
            qreal factor;
        } keys[] = {{Qt::Key_Equal, 1.25}, {Qt::Key_Minus, 1.0}, {Qt::Key_Minus, 0.8}};
        for (const auto &[key, factor] : keys) {
            QTest::keyClick(viewer, key, Qt::ControlModifier);
            QVERIFY2(qFuzzyCompare(view->zoomFactor(), zoomed * factor), qPrintable(QString::number(view->zoomFactor())));
        }
    }

    // At first a page and its bookmarks fit: most of the screen, in its
    // middle. What the user makes of it is written when the program ends.
    void theViewerOpensLargeAndCentred()
    {
        PdfViewer *viewer = createBook();
        const QRect room = viewer->screen()->availableGeometry();
        const QRect frame = viewer->frameGeometry();
        // QTest::toString's text would be ours to free: a QString frees itself.
        const QString shown =
            QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
        QVERIFY2(frame.width() >= 0.6 * room.width() && frame.height() >= 0.6 * room.height(), qPrintable(shown));
        QVERIFY(room.contains(frame));
        QVERIFY2((frame.center() - room.center()).manhattanLength() <= 2, qPrintable(shown));
        QVERIFY(child<QTreeView>(viewer, "bookmarks")->isVisible());

        viewer->resize(500, 420);
        viewer->move(30, 40);
        composertest::closeWorkspace(workspace_);
        QSettings written(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        written.beginGroup(QStringLiteral("Settings"));
        QCOMPARE((QStringList{written.value("Viewerx").toString(), written.value("Viewery").toString(),
                              written.value("Viewerw").toString(), written.value("Viewerh").toString()}),
                 (QStringList{"30", "40", "500", "420"}));
    }

    // The next run shows the viewer where it was left, whole on the screen
    // whatever the settings say.
    void theViewerComesBackWhereItWasLeft_data()
    {
        QTest::addColumn<QStringList>("kept");  // Viewerx, Viewery, Viewerw, Viewerh
        QTest::addColumn<QRect>("shown");       // empty: as at first
        // The offscreen screen's room is 800 by 800.
        QTest::newRow("as left") << QStringList{"30", "40", "500", "420"} << QRect(30, 40, 500, 420);
        QTest::newRow("off the screen") << QStringList{"5000", "-900", "500", "420"} << QRect(300, 0, 500, 420);
        QTest::newRow("larger than the screen") << QStringList{"10", "10", "5000", "5000"} << QRect(0, 0, 800, 800);
        QTest::newRow("unreadable") << QStringList{"30", "x", "500", "420"} << QRect();
        QTest::newRow("one missing") << QStringList{"30", "40", "500"} << QRect();
        QTest::newRow("no size") << QStringList{"30", "40", "0", "-5"} << QRect();
        QTest::newRow("beyond any screen") << QStringList{"2147483000", "40", "2147483000", "420"} << QRect();
    }

    void theViewerComesBackWhereItWasLeft()
    {
        QFETCH(QStringList, kept);
        QFETCH(QRect, shown);
        composertest::closeWorkspace(workspace_);
        {
            QSettings settings(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
            for (qsizetype i = 0; i < kept.size(); ++i)
                settings.setValue(QStringLiteral("Settings/Viewer") + QLatin1Char("xywh"[i]), kept[i]);
        }
        workspace_ = std::make_unique<Workspace>();
        workspace_->show();
        QVERIFY(QTest::qWaitForWindowExposed(workspace_.get()));
        PdfViewer *viewer = createBook();
        const QRect room(0, 0, 800, 800);
        QCOMPARE(viewer->screen()->availableGeometry(), room);
        if (shown.isEmpty())
            QCOMPARE(viewer->frameGeometry().center(), room.center());
        else
            QCOMPARE(QRect(viewer->pos(), viewer->size()), shown);
    }

    // A file that is missing or no PDF is said so in the window, not shown
    // as an empty page.
    void aFileThatCannotBeShown_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // empty: no file
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("The file does not exist.");
        QTest::newRow("not a PDF") << QByteArray("plain text, no PDF")
                                   << QStringLiteral("The file is not a PDF this viewer can read.");
    }

    void aFileThatCannotBeShown()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        const QString name = dir_.filePath(QStringLiteral("broken.pdf"));
        QFile::remove(name);
        if (!bytes.isEmpty())
            composertest::writeBytes(name, bytes);
        PdfViewer *viewer = workspace_->viewer();
        viewer->showPdf(name);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), name);
        auto *problem = child<QLabel>(viewer, "problem");
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), QStringLiteral("Could not show ") + name + QStringLiteral("\n") + why);
    }

    void theQuickBar()
    {
        Workspace &w = *workspace_;
        QuickBar *bar = w.viewer()->quickBar();
        QCOMPARE(bar->windowTitle(), QStringLiteral("Quick buttons"));
        QVERIFY(bar->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(bar->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(bar->workspaceButton()->toolTip(), QStringLiteral("Get to the main workspace"));
        QCOMPARE(bar->generateButton()->toolTip(), QStringLiteral("Generate PDF from the loaded SIM file"));
        QCOMPARE(bar->viewButton()->toolTip(), QStringLiteral("View the PDF"));
        // Generate works only while pages exist.
        QVERIFY(!bar->generateButton()->isEnabled());
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QVERIFY(bar->generateButton()->isEnabled());
        platform::MessageBox::queueAnswer(platform::Yes);
        QTest::mouseClick(child<QPushButton>(&w, "DelPageBtn"), Qt::LeftButton);
        QCOMPARE(w.publication().pageCount(), 0);
        QVERIFY(!bar->generateButton()->isEnabled());

        // Shown and hidden with the viewer.
        PdfViewer *viewer = createBook();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->generateButton()->isEnabled());
        child<QCheckBox>(&w, "showPdfBox")->click();
        QVERIFY(!viewer->isVisible());
        QVERIFY(!bar->isVisible());

        // Its generate button is Create PDF; its view button shows the PDF
        // again and checks "Show created PDF".
        const QString again = dir_.filePath(QStringLiteral("again.pdf"));
        platform::FileDialog::queueName(again);
        QFile::remove(again);
        bar->generateButton()->click();
        QCOMPARE(composertest::pdfReadersComplaint(again), QString());
        QVERIFY(!viewer->isVisible());
        bar->viewButton()->click();
        QVERIFY(child<QCheckBox>(&w, "showPdfBox")->isChecked());
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), again);
        QVERIFY(bar->isVisible());

        // Back to a minimised workspace: it comes back maximised.
        w.showMinimized();
        QTRY_VERIFY(w.isMinimized());
        bar->workspaceButton()->click();
        QTRY_VERIFY(w.isMaximized());

        // The program's own close goes through, so quitting is not held up
        // by the bar (only the window manager's close is refused).
        QVERIFY(bar->close());
        QVERIFY(!bar->isVisible());
    }

    void theMaximiseMessageOncePerViewerWindow()
    {
        PdfViewer *viewer = createBook();
        const QString message =
            QStringLiteral("Your main workspace is now hidden\rUse the quick buttons to navigate\rto the workspace and here");
        viewer->showMaximized();
        QTRY_COMPARE(shownTexts(), QStringList{message});
        QCOMPARE(platform::MessageBox::shown()[0].icon, platform::Icon::Question);
        viewer->showNormal();
        viewer->showMaximized();
        QTest::qWait(50);
        QCOMPARE(shownTexts(), QStringList{message});
    }

    // To the tray and back: the viewer and its quick bar go and come back
    // with the workspace; a viewer that was not shown stays hidden.
    void theTrayHidesAndRestoresTheViewerAndItsQuickBar()
    {
        platform::Tray::setAvailableForTests(true);
        Workspace &w = *workspace_;
        PdfViewer *viewer = createBook();
        QuickBar *bar = viewer->quickBar();
        w.tray().minimize();
        QVERIFY(!w.isVisible());
        QVERIFY(!viewer->isVisible());
        QVERIFY(!bar->isVisible());
        QVERIFY(!bar->isEnabled());
        w.tray().restore();
        QVERIFY(w.isVisible());
        QVERIFY(viewer->isVisible());
        QVERIFY(bar->isVisible());
        QVERIFY(bar->isEnabled());

        child<QCheckBox>(&w, "showPdfBox")->click();
        QVERIFY(!viewer->isVisible());
        w.tray().minimize();
        w.tray().restore();
        QVERIFY(!viewer->isVisible());
        QVERIFY(!bar->isVisible());
        QVERIFY(bar->isEnabled());
    }

private:
    QString pdf() const { return dir_.filePath(QStringLiteral("book.pdf")); }

    // The book opened in the workspace and made into a PDF with Create PDF.
    PdfViewer *createBook()
    {
        Workspace &w = *workspace_;
        w.actions().openSimFile(dir_.filePath(QStringLiteral("book.sim")));
        QFile::remove(pdf());
        platform::FileDialog::queueName(pdf());
        const qsizetype boxes = shownTexts().size();
        QTest::mouseClick(child<QPushButton>(&w, "generatePDF"), Qt::LeftButton);
        if (shownTexts().size() != boxes)
            qWarning() << "boxes shown:" << shownTexts().mid(boxes);
        PdfViewer *viewer = w.viewer();
        if (!viewer->isVisible() || !QTest::qWaitForWindowExposed(viewer))
            qFatal("the viewer did not show the PDF");
        return viewer;
    }
};

QTEST_MAIN(ViewerTest)
#include "viewer_test.moc"
