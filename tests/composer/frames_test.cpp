// SPDX-License-Identifier: Apache-2.0
// The frames on a page, under the offscreen platform: what a click picks
// where frames nest, the order they stack and walk in, several selected and
// arranged as one undo step each, cut, copy and paste across pages,
// snapping while dragging, nudges in inches at any zoom, and a frame past
// the page's edge drawn whole on the desk.
#include "commands/document.h"
#include "composertest.h"
#include "editor/streameditor.h"
#include "engine/actions.h"
#include "model/publication.h"
#include "model/simtext.h"
#include "platform/messagebox.h"
#include "workspace/frameselection.h"
#include "workspace/guides.h"
#include "workspace/pagearea.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/pasteboard.h"
#include "workspace/ruler.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

using composer::Inches;
using composer::Publication;
using composer::SnippetUse;
using composertest::child;
using platform::MessageBox;

namespace {

// A text snippet fact: its box and its place, in inches.
QByteArray text(int number, double x, double y, double width, double height)
{
    return "snippet(" + QByteArray::number(number) + ",0,[0,0," + QByteArray::number(width) + "," +
           QByteArray::number(height) + "],[1,0,0,1," + QByteArray::number(x) + "," + QByteArray::number(y) +
           "],\"Text " + QByteArray::number(number) + "\")\n";
}

// A drag on the board from one point to another in a few moves; the moves
// carry the modifiers given (Alt lets a frame go where the mouse puts it).
void drag(QWidget *board, QPoint from, QPoint to, Qt::KeyboardModifiers during = {})
{
    QTest::mousePress(board, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, board->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, during);
        QApplication::sendEvent(board, &move);
    }
    QTest::mouseRelease(board, Qt::LeftButton, {}, to);
}

}  // namespace

class FramesTest : public composertest::WorkspaceSuite {
    Q_OBJECT

public:
    FramesTest() : WorkspaceSuite(QSize(1200, 800)) {}

private slots:
    // A small picture inside a large text: the text prints over it and its
    // frame stacks over it, yet a click on the picture picks the picture,
    // even right after the text was picked. Alt and a click go one deeper;
    // Tab walks the frames in the order the page prints them.
    void pickingWhereFramesNest()
    {
        openNestedFrames();
        Publication &p = workspace_->publication();
        SnippetFrame *large = frame(1), *picture = frame(2), *small = frame(3);
        QWidget *board = large->parentWidget();
        // Stacked as the page prints: the picture under both texts.
        const QObjectList stacked = board->children();
        QVERIFY(stacked.indexOf(picture) < stacked.indexOf(large));
        QVERIFY(stacked.indexOf(large) < stacked.indexOf(small));
        for (int number : {1, 2, 3})
            QCOMPARE(frame(number)->accessibleName(), QStringLiteral("Snippet %1").arg(number));

        QTest::mouseClick(board, Qt::LeftButton, {}, large->box().topLeft() + QPoint(5, 5));
        QCOMPARE(p.currentUse(), &large->use());
        QVERIFY(large->isSelected());
        for (int again = 0; again < 2; ++again) {
            QTest::mouseClick(board, Qt::LeftButton, {}, picture->box().center());
            QCOMPARE(p.currentUse(), &picture->use());
            QVERIFY(picture->isSelected() && !large->isSelected());
            QTest::mouseClick(board, Qt::LeftButton, {}, small->box().center());
            QCOMPARE(p.currentUse(), &small->use());
            QTest::mouseClick(board, Qt::LeftButton, {}, large->box().topLeft() + QPoint(5, 5));
        }
        // Alt and a click: the next beneath, and round again.
        QTest::mouseClick(board, Qt::LeftButton, {}, picture->box().center());
        QTest::mouseClick(board, Qt::LeftButton, Qt::AltModifier, picture->box().center());
        QCOMPARE(p.currentUse(), &large->use());
        QTest::mouseClick(board, Qt::LeftButton, Qt::AltModifier, picture->box().center());
        QCOMPARE(p.currentUse(), &picture->use());
        // A click on the desk selects nothing.
        QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(workspace_->pageArea().selection().isEmpty());

        // Tab and Shift+Tab: the picture, then the texts in the page's order.
        picture->setFocus();
        QVERIFY(picture->isSelected());
        QTest::keyClick(picture, Qt::Key_Tab);
        QVERIFY(large->hasFocus());
        QCOMPARE(p.currentUse(), &large->use());
        QTest::keyClick(large, Qt::Key_Tab);
        QVERIFY(small->hasFocus());
        QTest::keyClick(small, Qt::Key_Backtab);
        QVERIFY(large->hasFocus());
        QCOMPARE(workspace_->pageArea().selection().uses(), QList<SnippetUse *>{&large->use()});

        // A picture cannot come forward over a text: nothing changes.
        const int steps = workspace_->document().undoStack().count();
        workspace_->pageArea().selection().select(&picture->use());
        workspace_->pageArea().bringForward();
        QCOMPARE(workspace_->document().undoStack().count(), steps);
        // A text can, over the other text: one step, and the frames follow.
        workspace_->pageArea().selection().select(&large->use());
        workspace_->pageArea().bringForward();
        QCOMPARE(workspace_->document().undoStack().undoText(), QStringLiteral("Bring forward snippet 1"));
        QCOMPARE(p.page(0)->uses().back().get(), &large->use());
        QVERIFY(board->children().indexOf(small) < board->children().indexOf(large));
        workspace_->document().undoStack().undo();
        QVERIFY(board->children().indexOf(large) < board->children().indexOf(small));
    }

    // A second click soon after the first reaches a widget as a double
    // click in place of its press, as the X server's clicks do. With Alt,
    // Shift or Ctrl it is a click like any other and edits nothing; a plain
    // one still opens the stream.
    void aQuickSecondClickWithAModifierIsAClick()
    {
        openNestedFrames();
        Publication &p = workspace_->publication();
        SnippetFrame *large = frame(1), *picture = frame(2), *small = frame(3);
        QWidget *board = large->parentWidget();
        const auto quickSecondClick = [board](QPoint at, Qt::KeyboardModifiers modifiers) {
            QMouseEvent twice(QEvent::MouseButtonDblClick, at, board->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, modifiers);
            QApplication::sendEvent(board, &twice);
            QTest::mouseRelease(board, Qt::LeftButton, modifiers, at);
        };
        const QPoint inPicture = picture->box().center();
        QTest::mouseClick(board, Qt::LeftButton, {}, inPicture);
        quickSecondClick(inPicture, Qt::AltModifier);
        QCOMPARE(p.currentUse(), &large->use());
        quickSecondClick(inPicture, Qt::AltModifier);
        QCOMPARE(p.currentUse(), &picture->use());
        QTest::mouseClick(board, Qt::LeftButton, {}, small->box().center());
        quickSecondClick(inPicture, Qt::ControlModifier);
        QCOMPARE(workspace_->pageArea().selection().uses(), (QList<SnippetUse *>{&small->use(), &picture->use()}));
        QVERIFY(!workspace_->editor() || !workspace_->editor()->isVisible());
        QVERIFY(MessageBox::shown().isEmpty());
        // Without a modifier it is a double click: the stream opens.
        QTest::mouseClick(board, Qt::LeftButton, {}, small->box().center());
        quickSecondClick(small->box().center(), {});
        QVERIFY(workspace_->editor() && workspace_->editor()->isVisible());
        QCOMPARE(p.currentUse(), &small->use());
    }

    // However the page's list changes (a frame brought to the front, sent
    // to the back, moved to the middle, a new one, an undo), the frames
    // stack exactly as the page prints, pictures under texts.
    void framesStackAsThePagePrints()
    {
        const QString jpeg = folder_->filePath(QStringLiteral("blue.jpg"));
        QImage blue(36, 36, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(jpeg, "JPEG"));
        const QByteArray picture = "\"" + QFile::encodeName(jpeg) + "\")\n";
        QByteArray sim;
        QByteArray list;
        for (int n = 1; n <= 12; ++n) {
            sim += n % 4 == 0 ? "snippet(" + QByteArray::number(n) + ",0,[0,0,36,36],[1,0,0,1," +
                                    QByteArray::number(0.5 * n) + ",2]," + picture
                              : text(n, 0.5 * n, 3, 1, 1);
            list += (n > 1 ? "," : "") + QByteArray::number(n);
        }
        open(sim + "apage([paper(0,0,8.5,11)],[" + list + "])\n");
        Publication &p = workspace_->publication();
        QWidget *board = frame(1)->parentWidget();
        const auto stackedAsPrinted = [&] {
            QList<SnippetUse *> stacked;
            for (QObject *child : board->children())
                if (auto *f = qobject_cast<SnippetFrame *>(child))
                    stacked.append(&f->use());
            const std::vector<SnippetUse *> printed = p.printOrder(p.page(0));
            return stacked == QList<SnippetUse *>(printed.begin(), printed.end());
        };
        QVERIFY(stackedAsPrinted());
        const struct {
            int number;
            int index;
        } moves[] = {{1, 11}, {11, 0}, {5, 6}, {4, 11}, {12, 0}, {7, 3}, {2, 9}};
        for (const auto &move : moves) {
            workspace_->document().reorderUse(p.useOn(p.page(0), move.number), move.index, QStringLiteral("Move"));
            QVERIFY2(stackedAsPrinted(), qPrintable(QStringLiteral("after moving %1").arg(move.number)));
        }
        workspace_->document().dropFile(QFile::encodeName(jpeg), Inches{6, 6, 1, 1});
        QVERIFY(stackedAsPrinted());
        for (int undo = 0; undo < 4; ++undo) {
            workspace_->document().undoStack().undo();
            QVERIFY(stackedAsPrinted());
        }
    }

    // A rubber band selects the frames it holds whole; aligning them, then
    // dragging them, then deleting them is one undo step each.
    void bandAlignMoveDeleteOneStepEach()
    {
        open(text(1, 1, 8, 2, 1) + text(2, 2.5, 5, 3, 1) + text(3, 1.5, 2, 1, 1) + text(4, 6, 1, 2, 9.5) +
             "apage([paper(0,0,8.5,11)],[1,2,3,4])\n");
        Publication &p = workspace_->publication();
        QUndoStack &stack = workspace_->document().undoStack();
        SnippetFrame *first = frame(1);
        auto *board = static_cast<Pasteboard *>(first->parentWidget());
        // From the desk above the page's left edge down past the third
        // frame: the tall one on the right is not held whole.
        const QRect band(QPoint(2, 2), frame(3)->box().bottomRight() + QPoint(frame(2)->box().width(), 10));
        drag(board, band.topLeft(), band.bottomRight());
        QCOMPARE(workspace_->pageArea().selection().uses().size(), 3);
        QVERIFY(!frame(4)->isSelected());
        QVERIFY(board->snapLines().empty());
        const int steps = stack.count();
        workspace_->pageArea().alignSelection(composer::Alignment::Left, false);
        QCOMPARE(stack.count(), steps + 1);
        // The first is at the left already: the step moves the other two.
        QCOMPARE(stack.undoText(), QStringLiteral("Align 2 snippets"));
        for (int number : {1, 2, 3})
            QCOMPARE(p.inchesOf(number).x, 1.0);
        QCOMPARE(p.inchesOf(2).y, 5.0);
        // Dragging one of them drags all three.
        workspace_->pageArea().setSnapOptions({false, false, 0.25});
        const QPoint from = first->box().center();
        drag(board, from, from + QPoint(30, 0));
        QCOMPARE(stack.count(), steps + 2);
        QCOMPARE(stack.undoText(), QStringLiteral("Move 3 snippets"));
        QVERIFY(p.inchesOf(1).x > 1.2);
        QCOMPARE(p.inchesOf(2).x, p.inchesOf(1).x);
        QCOMPARE(p.inchesOf(3).x, p.inchesOf(1).x);
        QCOMPARE(p.inchesOf(2).y, 5.0);
        // Delete takes all three; one undo brings them back.
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Delete);
        QTRY_COMPARE(p.page(0)->uses().size(), std::size_t(1));
        QCOMPARE(stack.count(), steps + 3);
        stack.undo();
        QCOMPARE(p.page(0)->uses().size(), std::size_t(4));
        stack.undo();
        stack.undo();
        QCOMPARE(p.inchesOf(2), (Inches{2.5, 5, 3, 1}));
        // Distributing: the outermost stay, the two between move, in one step.
        workspace_->pageArea().selectAll();
        workspace_->pageArea().spreadSelection(composer::Spread::Vertically);
        QCOMPARE(stack.undoText(), QStringLiteral("Distribute 2 snippets"));
    }

    // Copies are new snippets with the same stream and shape, moved when
    // pasted onto the page they came from; "Paste as shared" puts the same
    // number on another page; cut takes it away, undo brings it back.
    void cutCopyPasteAcrossPages()
    {
        open(text(1, 1, 8, 2, 1) + text(2, 3, 3, 2, 2) + "apage([paper(0,0,8.5,11)],[1,2])\napage([],[])\n");
        Publication &p = workspace_->publication();
        SnippetFrame *one = frame(1);
        one->setFocus();
        QTest::keyClick(one, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(one, Qt::Key_V, Qt::ControlModifier);
        SnippetUse *pasted = p.currentUse();
        QCOMPARE(pasted->number(), 3);
        QCOMPARE(pasted->page(), p.page(0));
        QCOMPARE(p.stream(3), p.stream(1));
        QCOMPARE(p.inchesOf(3), (Inches{1.25, 7.75, 2, 1}));
        QVERIFY(frame(3)->isSelected() && !one->isSelected());
        // On the other page, where it was; and the same number as well.
        child<PageTabs>(workspace_.get(), "pages")->setCurrentIndex(1);
        QTRY_COMPARE(p.currentPageIndex(), 1);
        QWidget *area = &workspace_->pageArea();
        area->setFocus();
        QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(p.page(1)->uses().size(), std::size_t(1));
        QCOMPARE(p.page(1)->uses().front()->number(), 4);
        QCOMPARE(p.inchesOf(4), (Inches{1, 8, 2, 1}));
        QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(p.useOn(p.page(1), 1));
        QCOMPARE(workspace_->document().undoStack().undoText(), QStringLiteral("Share snippet 1"));
        // Duplicate: a copy beside it, on its page.
        SnippetFrame *shared = frame(1, 1);
        shared->setFocus();
        QTest::keyClick(shared, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(p.currentUse()->number(), 5);
        QCOMPARE(p.inchesOf(5), (Inches{1.25, 7.75, 2, 1}));
        // Cut: gone from this page, back with one undo.
        SnippetFrame *copy = frame(5, 1);
        copy->setFocus();
        QTest::keyClick(copy, Qt::Key_X, Qt::ControlModifier);
        QTRY_VERIFY(!p.useOn(p.page(1), 5));
        workspace_->document().undoStack().undo();
        QVERIFY(p.useOn(p.page(1), 5));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    // A dragged edge near another frame's edge lands on it, and the line
    // shows while it holds; with Alt it lands where the mouse put it.
    void snappingWithinTheToleranceAndNotWithAlt()
    {
        open(text(1, 2, 5, 3, 2) + text(2, 1, 1, 1, 1) + "apage([paper(0,0,8.5,11)],[1,2])\n");
        Publication &p = workspace_->publication();
        SnippetFrame *dragged = frame(2);
        auto *board = static_cast<Pasteboard *>(dragged->parentWidget());
        const double perInch = board->pixelsPerInchX();
        // The left edge to 3 pixels short of 5 inches, frame 1's right edge.
        const QPoint from = dragged->box().center();
        const QPoint by(qRound((5 - 1) * perInch) - 3, 0);
        QTest::mouseClick(board, Qt::LeftButton, {}, from);
        QTest::mousePress(board, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + by * step / 4;
            QMouseEvent move(QEvent::MouseMove, at, board->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(board, &move);
        }
        QCOMPARE(p.inchesOf(2).x, 5.0);
        QCOMPARE(board->snapLines().size(), std::size_t(1));
        QCOMPARE(board->snapLines().front().at, 5.0);
        QTest::mouseRelease(board, Qt::LeftButton, {}, from + by);
        QVERIFY(board->snapLines().empty());
        workspace_->document().undoStack().undo();
        QCOMPARE(p.inchesOf(2).x, 1.0);
        drag(board, dragged->box().center(), dragged->box().center() + by, Qt::AltModifier);
        QVERIFY(p.inchesOf(2).x < 4.99);
        QVERIFY(p.inchesOf(2).x > 4.9);
        // Far from every line nothing snaps.
        workspace_->document().undoStack().undo();
        drag(board, dragged->box().center(), dragged->box().center() + QPoint(qRound(0.37 * perInch), 0));
        QVERIFY(std::abs(p.inchesOf(2).x - 1.37) < 0.02);
    }

    // An arrow moves a frame a hundredth of an inch, Shift and an arrow a
    // tenth, at any zoom.
    void nudgesInInchesAtThreeZooms()
    {
        open(text(1, 2, 5, 3, 2) + "apage([paper(0,0,8.5,11)],[1])\n");
        Publication &p = workspace_->publication();
        using Mode = composer::Zoom::Mode;
        for (const composer::Zoom zoom : {composer::Zoom{Mode::Percent, 50}, composer::Zoom{Mode::FitPage},
                                          composer::Zoom{Mode::Percent, 200}}) {
            workspace_->pageArea().setZoom(zoom);
            SnippetFrame *one = frame(1);
            const Inches before = p.inchesOf(1);
            one->setFocus();
            for (int press = 0; press < 3; ++press)
                QTest::keyClick(one, Qt::Key_Right);
            QTest::keyClick(one, Qt::Key_Up, Qt::ShiftModifier);
            QTest::keyClick(one, Qt::Key_Left, Qt::ShiftModifier);
            QCOMPARE(p.inchesOf(1).x, composer::writtenPlace(before.x + 0.03 - 0.1));
            QCOMPARE(p.inchesOf(1).y, composer::writtenPlace(before.y + 0.1));
            QCOMPARE(p.inchesOf(1).width, before.width);
        }
    }

    // A frame past the page's left edge is drawn whole, at its inches, on
    // the desk beside the page.
    void aFramePastThePageEdgeIsDrawnWhole()
    {
        open(text(1, -1.9, 4, 3, 1) + "apage([paper(0,0,8.5,11)],[1])\n");
        SnippetFrame *off = frame(1);
        auto *board = static_cast<Pasteboard *>(off->parentWidget());
        const double perInch = board->pixelsPerInchX();
        QVERIFY(board->rect().contains(off->box()));
        QVERIFY(std::abs(off->box().width() - 3 * perInch) <= 1);
        QVERIFY(std::abs(off->box().left() - (board->pageOrigin().x() - 1.9 * perInch)) <= 1);
        QVERIFY(board->rect().contains(off->geometry()));
        QVERIFY(off->isVisible());
        // The outline is there, left of the page, where the desk is.
        QImage shot(board->size(), QImage::Format_ARGB32);
        board->render(&shot);
        // Between the handles, a quarter down the box.
        const QPoint edge(off->box().left(), off->box().top() + off->box().height() / 4);
        const QRgb desk = shot.pixel(2, 2);
        QVERIFY(shot.pixel(edge) != desk);
        QCOMPARE(shot.pixel(edge + QPoint(4, 0)), desk);
        QCOMPARE(shot.pixel(edge - QPoint(2, 0)), desk);
    }

    // A guide dragged out of the ruler across the top: frames snap to it,
    // and the sim file keeps it, in the composer's settings, for the next
    // time it is opened; another sim has guides of its own.
    void guidesFromTheRulerKeptPerSimFile()
    {
        const QByteArray sim = text(1, 1, 1, 1, 1) + "apage([paper(0,0,8.5,11)],[1])\n";
        open(sim);
        PageTab *tab = static_cast<PageTab *>(child<PageTabs>(workspace_.get(), "pages")->widget(0));
        Ruler *ruler = tab->ruler(Qt::Horizontal);
        QVERIFY(ruler && ruler->isVisible());
        auto *board = tab->board();
        // Onto the page at 3 inches from its left edge.
        const QPoint onBoard(board->pageOrigin().x() + qRound(3 * board->pixelsPerInchX()), board->pageOrigin().y() + 200);
        const QPoint onRuler = ruler->mapFromGlobal(board->mapToGlobal(onBoard));
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(onRuler.x(), 5));
        QTest::mouseMove(ruler, onRuler);
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, onRuler);
        Guides &guides = workspace_->pageArea().guides();
        QCOMPARE(guides.lines().size(), std::size_t(1));
        QCOMPARE(guides.lines().front().axis, composer::SnapLine::Axis::Vertical);
        QVERIFY(std::abs(guides.lines().front().at - 3) <= 0.02);
        const double at = guides.lines().front().at;
        // A frame's right edge dragged near it lands on it.
        SnippetFrame *one = frame(1);
        const QPoint from = one->box().center();
        drag(board, from, from + QPoint(qRound((at - 2) * board->pixelsPerInchX()) + 2, 0));
        QCOMPARE(workspace_->publication().inchesOf(1).x + 1, at);
        // Another sim shows none; this one, opened again, shows its own.
        open(sim, QStringLiteral("other.sim"));
        QVERIFY(workspace_->pageArea().guides().lines().empty());
        open(sim);
        QCOMPARE(workspace_->pageArea().guides().lines().size(), std::size_t(1));
        QCOMPARE(workspace_->pageArea().guides().lines().front().at, at);
    }

private:
    // A large text (1) with a small picture (2) inside it, and a small text
    // (3) beside them.
    void openNestedFrames()
    {
        const QString jpeg = folder_->filePath(QStringLiteral("red.jpg"));
        QImage red(72, 72, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(jpeg, "JPEG"));
        open(text(1, 1, 3, 6, 6) + "snippet(2,0,[0,0,72,72],[1,0,0,1,2,4],\"" + QFile::encodeName(jpeg) + "\")\n" +
             text(3, 5, 8, 1, 0.5) + "apage([paper(0,0,8.5,11)],[1,2,3])\n");
    }
    void open(const QByteArray &sim, const QString &name = QStringLiteral("page.sim"))
    {
        workspace_->document().markSaved();
        const QString path = folder_->filePath(name);
        composertest::writeBytes(path, sim);
        workspace_->actions().openSimFile(path);
        QVERIFY(MessageBox::shown().isEmpty());
    }
    // The frame of a number on a page, once the page has made it.
    SnippetFrame *frame(int number, int page = 0)
    {
        SnippetUse *use = workspace_->publication().useOn(workspace_->publication().page(page), number);
        if (!use)
            qFatal("snippet %d is not on page %d", number, page + 1);
        for (int wait = 0; wait < 100 && !workspace_->pageArea().frameOf(use); ++wait)
            QTest::qWait(20);
        SnippetFrame *f = workspace_->pageArea().frameOf(use);
        if (!f)
            qFatal("no frame for snippet %d", number);
        return f;
    }

};

QTEST_MAIN(FramesTest)
#include "frames_test.moc"
