// SPDX-License-Identifier: Apache-2.0
// The workspace's page area, under the offscreen platform with the
// real engine and Qt PDF: the current page rendered as it will print under
// the snippet frames, following every change; the preview's marker instead
// of a message box; the frames over it and the raw streams on request; the
// zoom, which changes no inch.
#include "commands/document.h"
#include "composertest.h"
#include "engine/actions.h"
#include "engine/binding.h"
#include "editor/streameditor.h"
#include "model/publication.h"
#include "model/simtext.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "preview/pagepreview.h"
#include "workspace/pagearea.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/pasteboard.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QWheelEvent>

using composer::Inches;
using composer::Publication;
using composer::SnippetUse;
using composertest::child;
using platform::MessageBox;

namespace {

// A snippet fact whose stream fills its one-inch box with black.
QByteArray square(int number, double x, double y)
{
    return "snippet(" + QByteArray::number(number) + ",0,[0,0,1,1],[1,0,0,1," + QByteArray::number(x) + "," +
           QByteArray::number(y) + "],\"pdf(\\\" ET 0 0 0 rg 0 0 72 72 re f BT \\\")\")\n";
}

QList<QByteArray> factsOf(const Publication &p)
{
    QList<QByteArray> facts;
    p.push([&facts](const QByteArray &fact) { facts << fact; });
    return facts;
}

// Where a point of the page, in inches, lies in a page tab's preview.
QPoint inPreview(PageTab *tab, double x, double y)
{
    const composer::PageScale scale = tab->scale();
    const QRect placed = composer::placedPixels(Inches{x, y, 0, 0}, scale);
    const double dpr = tab->panel()->devicePixelRatioF();
    return QPoint(qRound(placed.left() * dpr), qRound(placed.top() * dpr));
}

// The preview's colour at a point of the page, in inches; white without a
// preview of the panel's size.
QRgb shownAt(PageTab *tab, double x, double y)
{
    const QImage image = tab->preview();
    if (image.isNull() || image.size() != tab->previewPixels())
        return qRgb(255, 255, 255);
    return image.pixel(inPreview(tab, x, y)) & 0xffffff;
}

constexpr QRgb black = 0x000000;
constexpr QRgb white = 0xffffff;

}  // namespace

class PageAreaTest : public composertest::WorkspaceSuite {
    Q_OBJECT

public:
    PageAreaTest() : WorkspaceSuite(QSize(1200, 800)) {}

private slots:
    // A new picture of the page repaints where it differs from the last
    // one (so a page of thousands of frames paints only the few over the
    // change), and what is on the screen is then the new picture whole:
    // nothing of the old one stays, wherever the change was or when the
    // picture's size changed.
    void aNewPageShowsWholeWherePaintedAgain()
    {
        PagePanel panel(nullptr);
        panel.resize(200, 100);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const auto page = [](QSize size, QList<QRect> squares) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            for (const QRect &square : squares)
                painter.fillRect(square, Qt::black);
            painter.end();
            return image;
        };
        const auto onScreen = [&panel] {
            QCoreApplication::processEvents();
            return panel.screen()->grabWindow(panel.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QList<QImage> pages = {
            page({200, 100}, {}),
            page({200, 100}, {QRect(50, 50, 10, 10)}),
            page({200, 100}, {QRect(120, 30, 10, 10)}),
            page({200, 100}, {QRect(120, 30, 10, 10), QRect(0, 0, 3, 3), QRect(197, 97, 3, 3)}),
            page({200, 100}, {QRect(120, 30, 10, 10), QRect(0, 0, 3, 3), QRect(197, 97, 3, 3)}),
            page({200, 100}, {}),
        };
        for (qsizetype i = 0; i < pages.size(); ++i) {
            panel.setPreview(pages[i]);
            const QImage shown = onScreen();
            // The panel's own border aside.
            const QRect inside = QRect(QPoint(0, 0), panel.size()).adjusted(1, 1, -1, -1);
            QVERIFY2(shown.copy(inside) == pages[i].convertToFormat(QImage::Format_RGB32).copy(inside),
                     qPrintable(QStringLiteral("page %1").arg(i)));
        }
    }

    // The page shown is rendered as it prints, and rendered again after
    // each kind of change; a switch renders the page switched to.
    void previewFollowsTheShownPage()
    {
        Workspace &w = *workspace_;
        open(square(1, 1, 1) + square(2, 5, 7) + "apage([paper(0,0,8.5,11)],[1])\napage([paper(0,0,8.5,11)],[2])\n");
        PageTab *first = tab(0);
        QTRY_COMPARE(shownAt(first, 1.5, 1.5), black);
        QCOMPARE(shownAt(first, 5.5, 7.5), white);
        QCOMPARE(first->preview().size(), first->previewPixels());
        QVERIFY(!marker(first)->isVisible());

        auto *pages = child<PageTabs>(&w, "pages");
        pages->setCurrentIndex(1);
        PageTab *second = tab(1);
        QTRY_COMPARE(shownAt(second, 5.5, 7.5), black);
        QCOMPARE(shownAt(second, 1.5, 1.5), white);

        // A move, a new stream, a new page size.
        w.document().moveSnippet(2, 3, 3);
        QTRY_COMPARE(shownAt(second, 3.5, 3.5), black);
        QCOMPARE(shownAt(second, 5.5, 7.5), white);
        w.document().setStream(2, "pdf(\" ET 1 0 0 rg 0 0 72 72 re f BT \")");
        QTRY_COMPARE(shownAt(second, 3.5, 3.5), qRgb(255, 0, 0) & 0xffffff);
        const QSize letter = second->previewPixels();
        w.publication().setPageFields(QStringLiteral("11"), QStringLiteral("8.5"));
        w.document().resizePage();
        QTRY_VERIFY(second->previewPixels() != letter);
        QTRY_COMPARE(second->preview().size(), second->previewPixels());
        QCOMPARE(shownAt(second, 3.5, 3.5), qRgb(255, 0, 0) & 0xffffff);
        // Undoing is a change like any other.
        w.document().undoStack().undo();
        w.document().undoStack().undo();
        QTRY_COMPARE(shownAt(second, 3.5, 3.5), black);
        QCOMPARE(second->preview().size(), letter);

        // The first page kept its preview while it was not shown.
        QCOMPARE(shownAt(first, 1.5, 1.5), black);
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // Live text: what is typed in the stream editor shows on the page once
    // typing pauses, without touching the publication; giving it up shows
    // the stream again, and Apply makes it one undo step.
    void typedTextShowsBeforeApply()
    {
        Workspace &w = *workspace_;
        open(square(1, 1, 1) + "apage([paper(0,0,8.5,11)],[1])\n");
        PageTab *page = tab(0);
        QTRY_COMPARE(shownAt(page, 1.5, 1.5), black);
        const QByteArray stream = w.publication().stream(1);
        const int steps = w.document().undoStack().count();
        w.editStream(w.publication().page(0)->uses().front().get());
        StreamEditor &e = *w.editor();
        QTextCursor all = e.textArea()->textCursor();
        all.select(QTextCursor::Document);
        all.insertText(QStringLiteral("pdf(\" ET 1 0 0 rg 0 0 72 72 re f BT \")"));
        QTRY_COMPARE(shownAt(page, 1.5, 1.5), qRgb(255, 0, 0) & 0xffffff);
        QCOMPARE(w.publication().stream(1), stream);
        QCOMPARE(w.document().undoStack().count(), steps);
        QVERIFY(!w.publication().isModified());
        // Closing without keeping the text shows the stream again.
        MessageBox::queueAnswer(platform::No);
        e.close();
        QTRY_COMPARE(shownAt(page, 1.5, 1.5), black);
        w.editStream(w.publication().page(0)->uses().front().get());
        all = e.textArea()->textCursor();
        all.select(QTextCursor::Document);
        all.insertText(QStringLiteral("pdf(\" ET 0 0 1 rg 0 0 72 72 re f BT \")"));
        QTRY_COMPARE(shownAt(page, 1.5, 1.5), qRgb(0, 0, 255) & 0xffffff);
        QVERIFY(e.apply());
        QCOMPARE(w.document().undoStack().count(), steps + 1);
        QCOMPARE(shownAt(page, 1.5, 1.5), qRgb(0, 0, 255) & 0xffffff);
        w.document().undoStack().undo();
        QTRY_COMPARE(shownAt(page, 1.5, 1.5), black);
    }

    // A wrapped text that its box cuts off shows a mark on its frame; a
    // larger box, or a text that flows on, takes the mark away, and so does
    // typing that makes it fit.
    void frameMarksTextThatDoesNotFit()
    {
        Workspace &w = *workspace_;
        open("snippet(1,0,[0,0,2,0.5],[1,0,0,1,1,9],\"wrap(left)\\none two three four five six seven eight nine "
             "ten eleven twelve thirteen fourteen fifteen\")\n" +
             square(2, 5, 5) + "apage([paper(0,0,8.5,11)],[1,2])\n");
        Publication &p = w.publication();
        SnippetFrame *text = w.pageArea().frameOf(p.page(0)->uses().front().get());
        SnippetFrame *square = w.pageArea().frameOf(p.page(0)->uses().back().get());
        QTRY_VERIFY(text->isOverflowing());
        QVERIFY(child<QLabel>(text, "overflowMark")->isVisible());
        QVERIFY(!square->isOverflowing());
        w.document().resizeSnippet(1, composer::Inches{1, 9, 4, 2});
        QTRY_VERIFY(!text->isOverflowing());
        w.document().undoStack().undo();
        QTRY_VERIFY(text->isOverflowing());
        w.document().setStream(1, "wrap(left, flow)\r\none two three four five six seven eight nine ten eleven twelve "
                                  "thirteen fourteen fifteen");
        QTRY_VERIFY(!text->isOverflowing());
        w.document().undoStack().undo();
        QTRY_VERIFY(text->isOverflowing());
        // Live text is measured too.
        w.editStream(p.page(0)->uses().front().get());
        QTextCursor all = w.editor()->textArea()->textCursor();
        all.select(QTextCursor::Document);
        all.insertText(QStringLiteral("wrap(left)\nshort"));
        QTRY_VERIFY(!text->isOverflowing());
    }

    // Only the last pages shown keep their images: every page of a long
    // publication would otherwise keep one.
    void onlyTheLastPagesShownKeepTheirPreviews()
    {
        QByteArray sim;
        for (int page = 1; page <= 5; ++page)
            sim += square(page, page, 1) + "apage([paper(0,0,8.5,11)],[" + QByteArray::number(page) + "])\n";
        open(sim);
        auto *pages = child<PageTabs>(workspace_.get(), "pages");
        for (int page = 0; page < 5; ++page) {
            pages->setCurrentIndex(page);
            QTRY_COMPARE(shownAt(tab(page), page + 1.5, 1.5), black);
        }
        QVERIFY(tab(0)->preview().isNull());
        QVERIFY(tab(1)->preview().isNull());
        for (int page = 2; page < 5; ++page)
            QVERIFY(!tab(page)->preview().isNull());
        // Shown again, it is rendered again.
        pages->setCurrentIndex(0);
        QTRY_COMPARE(shownAt(tab(0), 1.5, 1.5), black);
    }

    void engineErrorShowsTheMarkerNotABox()
    {
        Workspace &w = *workspace_;
        // A destination whose only "%" is doubled: the engine cannot make
        // the page (error 1109).
        open("snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"link([0,0,1,1],\\\"\\\",go(2,\\\"[ %% /Fit ]\\\"))\\nText\")\n" +
             square(2, 2, 2) + "apage([paper(0,0,8.5,11)],[1,2])\n");
        PageTab *page = tab(0);
        QLabel *shown = marker(page);
        QTRY_VERIFY(shown->isVisible());
        QVERIFY2(shown->text().contains(QStringLiteral("Error 1109")), qPrintable(shown->text()));
        QVERIFY(shown->toolTip().startsWith(QStringLiteral("Error 1109")));
        QVERIFY(MessageBox::shown().isEmpty());
        // Nothing could be drawn: the page stays plain paper.
        QVERIFY(page->preview().isNull());
        // On the page, in its visible part.
        QVERIFY(page->viewport()->geometry().contains(shown->geometry()));
        // Create PDF still says so in a box.
        platform::FileDialog::queueName(folder_->filePath(QStringLiteral("broken.pdf")));
        QTest::mouseClick(child<QPushButton>(&w, "generatePDF"), Qt::LeftButton);
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(MessageBox::shown().constFirst().text.startsWith(QStringLiteral("Error 1109")));
        // Mended, the page shows and the marker goes.
        w.document().setStream(1, "Text");
        QTRY_VERIFY(!shown->isVisible());
        QTRY_COMPARE(shownAt(page, 2.5, 2.5), black);
        QCOMPARE(MessageBox::shown().size(), 1);
    }

    // A drag moves the window with every mouse move and renders the page a
    // few times only, ending with the page as the drag left it.
    void dragRendersAFewTimesAndEndsWithTheFinalState()
    {
        Workspace &w = *workspace_;
        open(square(1, 1, 5) + "apage([paper(0,0,8.5,11)],[1])\n");
        PageTab *page = tab(0);
        QTRY_COMPARE(shownAt(page, 1.5, 5.5), black);
        QTRY_VERIFY(w.preview().isIdle());
        int renders = 0;
        connect(&w.preview(), &composer::PagePreview::rendered, this, [&renders] { ++renders; });
        SnippetUse *use = w.publication().page(0)->uses().front().get();
        SnippetFrame *frame = w.pageArea().frameOf(use);
        QWidget *board = frame->parentWidget();
        const QPoint grabbed = board->mapToGlobal(frame->box().topLeft() + QPoint(10, 5));
        QElapsedTimer dragging;
        dragging.start();
        QTest::mousePress(board, Qt::LeftButton, {}, board->mapFromGlobal(grabbed));
        for (int move = 1; move <= 100; ++move) {
            QTest::mouseMove(board, board->mapFromGlobal(grabbed + QPoint(2 * move, -move)));
            QTest::qWait(5);
        }
        const QPoint end = grabbed + QPoint(200, -100);
        QTest::mouseRelease(board, Qt::LeftButton, {}, board->mapFromGlobal(end));
        const qint64 dragMs = dragging.elapsed();
        const Inches at = w.publication().inchesOf(use);
        QTRY_COMPARE(shownAt(page, at.x + 0.5, at.y + 0.5), black);
        QTRY_VERIFY(w.preview().isIdle());
        // The drag takes half a second on a quiet machine and much longer
        // on a busy or instrumented one: the page may be drawn a few times
        // a second while it lasts, and once more when it ends, never once
        // a move.
        const QString told = QStringLiteral("%1 renders in a drag of %2 ms").arg(renders).arg(dragMs);
        QVERIFY2(renders <= dragMs / 100 + 3, qPrintable(told));
        QVERIFY2(renders < 50, qPrintable(told));
        QCOMPARE(shownAt(page, 1.5, 5.5), white);
        QCOMPARE(w.document().undoStack().count(), 2);  // the opening and the drag
    }

    // Zooming is looking: the panel and the windows follow it, the inches
    // stay as they were, whatever zooms are gone through and pages shown.
    void zoomingChangesNoInch()
    {
        Workspace &w = *workspace_;
        open(square(1, 1, 1) + square(2, 6.5, 9.5) + "snippet(3,0,[0,0,3,0.5],[1,0,0,1,0.25,0],\"footer\")\n"
             "apage([paper(0,0,8.5,11)],[1,2,3])\napage([paper(0,0,11,8.5)],[3])\n");
        const QList<QByteArray> before = factsOf(w.publication());
        const int steps = w.document().undoStack().count();
        auto *pages = child<PageTabs>(&w, "pages");
        auto *box = child<QComboBox>(&w, "zoomBox");
        using Mode = composer::Zoom::Mode;
        const QList<composer::Zoom> zooms{{Mode::FitWidth}, {Mode::Percent, 50}, {Mode::Percent, 400},
                                          {Mode::Percent, 125}, {Mode::FitPage}, {Mode::Percent, 200}};
        for (const composer::Zoom &zoom : zooms) {
            w.pageArea().setZoom(zoom);
            QCOMPARE(box->currentIndex(), zoom.mode == Mode::FitPage    ? 0
                                          : zoom.mode == Mode::FitWidth ? 1
                                                                        : box->findData(zoom.percent));
            for (int index : {0, 1}) {
                pages->setCurrentIndex(index);
                PageTab *page = tab(index);
                QTRY_VERIFY(page->isVisible());
                const composer::Page &shown = *w.publication().page(index);
                const QSize desk(2 * PageTab::deskMargin, 2 * PageTab::deskMargin);
                QCOMPARE(page->panel()->size(),
                         composer::zoomedPanelSize(shown.widthInches(), shown.heightInches(), zoom,
                                                   page->maximumViewportSize() - desk,
                                                   page->verticalScrollBar()->sizeHint().width(),
                                                   QSizeF(page->logicalDpiX(), page->logicalDpiY())));
                // Scroll bars only for a page that does not fit.
                const QSize room = page->maximumViewportSize();
                const bool fits = page->board()->width() <= room.width() && page->board()->height() <= room.height();
                QTRY_COMPARE(page->verticalScrollBar()->isVisible() || page->horizontalScrollBar()->isVisible(),
                             !fits);
                for (const auto &use : shown.uses()) {
                    SnippetFrame *frame = w.pageArea().frameOf(use.get());
                    QTRY_VERIFY(frame);
                    QCOMPARE(frame->boxOnPage(),
                             composer::placedPixels(w.publication().inchesOf(use.get()), page->scale()));
                }
                // The preview follows, at the zoomed size.
                QTRY_COMPARE(page->preview().size(), page->previewPixels());
            }
        }
        QCOMPARE(factsOf(w.publication()), before);
        QVERIFY(!w.publication().isModified());
        QCOMPARE(w.document().undoStack().count(), steps);

        // At 200 % an arrow key moves a window by one pixel, to the
        // hundredth of an inch places are written with: a pixel is less
        // than that here, and every press still moves it by a step.
        pages->setCurrentIndex(0);
        SnippetFrame *frame = w.pageArea().frameOf(w.publication().page(0)->uses().front().get());
        const double pixel = 8.5 / tab(0)->panel()->width();
        QVERIFY(pixel < 0.01);
        frame->setFocus();
        for (int press = 0; press < 5; ++press) {
            const double x = w.publication().inchesOf(1).x;
            QTest::keyClick(frame, Qt::Key_Right);
            const double moved = w.publication().inchesOf(1).x;
            QVERIFY2(moved > x && moved - x <= 0.01 + 1e-9, qPrintable(QString::number(moved - x)));
            QCOMPARE(moved, composer::writtenPlace(moved));
        }
        w.document().undoStack().undo();
        QCOMPARE(factsOf(w.publication()), before);
    }

    void zoomKeysWheelAndControl()
    {
        Workspace &w = *workspace_;
        open(square(1, 1, 1) + "apage([paper(0,0,8.5,11)],[1])\n");
        PageTab *page = tab(0);
        QTRY_COMPARE(shownAt(page, 1.5, 1.5), black);
        auto *box = child<QComboBox>(&w, "zoomBox");
        QCOMPARE(box->currentText(), QStringLiteral("Fit page"));
        QVERIFY(box->focusPolicy() & Qt::TabFocus);
        QCOMPARE(box->accessibleName(), QStringLiteral("Zoom"));
        // From the fitted page to the next step above, then back down.
        const double fitted = page->zoomPercent();
        QTest::keyClick(&w, Qt::Key_Plus, Qt::ControlModifier);
        const int above = composer::zoomStepIn(fitted);
        QCOMPARE(box->currentText(), QString::number(above) + QStringLiteral(" %"));
        QCOMPARE(page->panel()->width(), qRound(8.5 * page->logicalDpiX() * above / 100));
        QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&w, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(box->currentText(), QString::number(composer::zoomStepOut(composer::zoomStepOut(above))) +
                                         QStringLiteral(" %"));
        // Ctrl+= as well, for keyboards where + takes Shift.
        const int below = composer::zoomStepOut(composer::zoomStepOut(above));
        QTest::keyClick(&w, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(box->currentText(), QString::number(composer::zoomStepIn(below)) + QStringLiteral(" %"));
        // Chosen in the box: the percentage, or a fit.
        box->setCurrentIndex(box->findData(400));
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, box->currentIndex()));
        QCOMPARE(w.pageArea().zoom(), (composer::Zoom{composer::Zoom::Mode::Percent, 400}));
        QTRY_VERIFY(page->verticalScrollBar()->isVisible());
        // Ctrl and the wheel zoom out around the mouse: the point of the
        // page under it stays under it.
        page->horizontalScrollBar()->setValue(page->horizontalScrollBar()->maximum() / 2);
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum() / 2);
        const QPoint mouse(200, 150);
        const QPointF pageAt = QPointF(page->panel()->mapFrom(page->viewport(), mouse)) /
                               double(page->panel()->width());
        QWheelEvent wheel(mouse, page->viewport()->mapToGlobal(mouse), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page->viewport(), &wheel);
        QCOMPARE(box->currentText(), QStringLiteral("300 %"));
        const QPointF after = QPointF(page->panel()->mapFrom(page->viewport(), mouse)) /
                              double(page->panel()->width());
        QVERIFY(std::abs(after.x() - pageAt.x()) * page->panel()->width() <= 1);
        QVERIFY(std::abs(after.y() - pageAt.y()) * page->panel()->width() <= 1);
        // Without Ctrl the wheel scrolls.
        const int scrolled = page->verticalScrollBar()->value();
        QWheelEvent plain(mouse, page->viewport()->mapToGlobal(mouse), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page->viewport(), &plain);
        QVERIFY(page->verticalScrollBar()->value() > scrolled);
        QCOMPARE(box->currentText(), QStringLiteral("300 %"));
        // Fit width leaves no horizontal scroll bar.
        box->setCurrentIndex(1);
        QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 1));
        QTRY_VERIFY(!page->horizontalScrollBar()->isVisible());
        QVERIFY(page->verticalScrollBar()->isVisible());
        QCOMPARE(page->panel()->width(), page->viewport()->width() - 2 * PageTab::deskMargin);
        // The page keeps its last picture, stretched, until the new one
        // comes.
        QTRY_COMPARE(page->preview().size(), page->previewPixels());
        w.pageArea().setZoom({composer::Zoom::Mode::FitPage});
        QVERIFY(!page->preview().isNull());
        QTRY_COMPARE(page->preview().size(), page->previewPixels());
    }

    // Over the page as it prints the windows are frames: see-through,
    // the current one marked. Show streams brings their streams back, and
    // the choice is kept for the next start.
    void framesOverThePageAndShowStreams()
    {
        Workspace &w = *workspace_;
        const QString jpeg = folder_->filePath(QStringLiteral("red.jpg"));
        QImage red(72, 72, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(jpeg, "JPEG"));
        open("snippet(1,0,[0,0,3,1],[1,0,0,1,1,8],\"Some text\")\nsnippet(2,0,[0,0,72,72],[1,0,0,1,5,2],\"" +
             QFile::encodeName(jpeg) + "\")\napage([paper(0,0,8.5,11)],[1,2])\n");
        QTRY_VERIFY(w.pageArea().frameOf(w.publication().page(0)->uses()[1].get()));
        SnippetFrame *text = w.pageArea().frameOf(w.publication().page(0)->uses()[0].get());
        SnippetFrame *picture = w.pageArea().frameOf(w.publication().page(0)->uses()[1].get());
        QTRY_VERIFY(text->isVisible());
        auto *streams = child<QCheckBox>(&w, "showStreamsBox");
        QVERIFY(!streams->isChecked());
        for (SnippetFrame *frame : {text, picture}) {
            QVERIFY(!frame->autoFillBackground());
            QVERIFY(!child<QLabel>(frame, "streamText")->isVisible());
            QVERIFY(!child<QLabel>(frame, "streamPicture")->isVisible());
            // The tag stands outside the box, above it: nothing covers what
            // prints.
            QVERIFY(!frame->tagRect().intersects(frame->box()));
        }
        // The picture is not even read while the page shows it.
        QVERIFY(child<QLabel>(picture, "streamPicture")->pixmap().isNull());
        // The rendered picture shows through the frame's body.
        QTRY_VERIFY(qRed(shownAt(tab(0), 5.5, 2.5)) > 200 && qGreen(shownAt(tab(0), 5.5, 2.5)) < 50);

        // A click selects a frame, and it is the current one.
        QWidget *board = text->parentWidget();
        QTest::mouseClick(board, Qt::LeftButton, {}, text->box().center());
        QCOMPARE(w.publication().currentUse(), &text->use());
        QVERIFY(text->isSelected() && !picture->isSelected());
        QTest::mouseClick(board, Qt::LeftButton, {}, picture->box().center());
        QVERIFY(picture->isSelected() && !text->isSelected());

        streams->click();
        QVERIFY(child<QLabel>(text, "streamText")->isVisible());
        QCOMPARE(child<QLabel>(text, "streamText")->text(), QStringLiteral("Some text"));
        QVERIFY(child<QLabel>(picture, "streamPicture")->isVisible());
        QCOMPARE(child<QLabel>(picture, "streamPicture")->pixmap().size(), QSize(72, 72));
        // Windows made later follow the box.
        w.publication().setChooserIndex(w.publication().chooser().size() - 1);
        w.insertSnippet();
        SnippetFrame *made = w.pageArea().frameOf(w.publication().currentUse());
        QVERIFY(made && made->showsStreams());
        // Nothing of this is a change to the publication.
        QCOMPARE(w.document().undoStack().count(), 2);  // the opening and the new snippet

        workspace_->document().markSaved();
        workspace_.reset();
        QSettings settings(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Settings/ShowStreams")).toBool(), true);
        workspace_ = std::make_unique<Workspace>();
        workspace_->show();
        QVERIFY(child<QCheckBox>(workspace_.get(), "showStreamsBox")->isChecked());
        child<QCheckBox>(workspace_.get(), "showStreamsBox")->setChecked(false);
    }

private:
    void open(const QByteArray &sim)
    {
        const QString path = folder_->filePath(QStringLiteral("page.sim"));
        composertest::writeBytes(path, sim);
        workspace_->actions().openSimFile(path);
        QVERIFY(MessageBox::shown().isEmpty());
        QVERIFY(workspace_->publication().pageCount() > 0);
    }
    PageTab *tab(int index) const
    {
        return static_cast<PageTab *>(child<PageTabs>(workspace_.get(), "pages")->widget(index));
    }
    static QLabel *marker(PageTab *page) { return child<QLabel>(page, "previewMarker"); }

};

QTEST_MAIN(PageAreaTest)
#include "pagearea_test.moc"
