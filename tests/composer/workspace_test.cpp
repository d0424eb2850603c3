// SPDX-License-Identifier: Apache-2.0
// The workspace as a user meets it, under the offscreen platform: widgets
// found by their names, mouse and keys sent to them, every box and dialog
// answered through the seams.
#include "commands/document.h"
#include "composertest.h"
#include "engine/actions.h"
#include "engine/binding.h"
#include "model/numbers.h"
#include "model/publication.h"
#include "model/simtext.h"
#include "model/textstyle.h"
#include "platform/filedialog.h"
#include "platform/hints.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "platform/tray.h"
#include "viewer/pdfviewer.h"
#include "workspace/controlpanel.h"
#include "workspace/filelistmodel.h"
#include "workspace/pagearea.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/ruler.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"
#include "workspace/workspacetray.h"

#include <cmath>

#include <QCheckBox>
#include <QToolTip>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

using composer::Publication;
using composer::SnippetUse;
using platform::MessageBox;

namespace {

using composertest::child;
using composertest::shownTexts;

// A file dragged from the workspace's file list and dropped on page tab
// at a point of its page.
void dropListedFile(Workspace &w, const QString &name, QWidget *tab, QPoint onPage)
{
    // The page stands in the middle of its tab.
    auto *pageTab = static_cast<PageTab *>(tab);
    const QPoint at = pageTab->panel()->mapTo(pageTab->viewport(), onPage);
    auto *list = w.findChild<QListView *>(QStringLiteral("fileList"));
    auto *files = qobject_cast<FileListModel *>(list->model());
    QModelIndex entry;
    QTRY_VERIFY((entry = files->indexOf(QFile::encodeName(name))).isValid());
    std::unique_ptr<QMimeData> data(files->mimeData({entry}));
    QVERIFY(composertest::dragAndDrop(tab, data.get(), at));
}

// The keys a user holds while clicking: pressed one after the other (each
// press carries the modifiers already held), and released after the click.
void clickHolding(QWidget *button, const QList<Qt::Key> &keys)
{
    Qt::KeyboardModifiers held;
    for (Qt::Key key : keys) {
        QTest::keyPress(button, key, held);
        held |= key == Qt::Key_Shift ? Qt::ShiftModifier : key == Qt::Key_Control ? Qt::ControlModifier : Qt::AltModifier;
    }
    QMetaObject::invokeMethod(button, "click");
    for (Qt::Key key : keys)
        QTest::keyRelease(button, key, held);
}

}  // namespace

class WorkspaceTest : public composertest::WorkspaceSuite {
    Q_OBJECT

public:
    WorkspaceTest() : WorkspaceSuite(QSize(1200, 800)) {}

private slots:
    void initTestCase()
    {
        WorkspaceSuite::initTestCase();
        platform::KeyState::install(*qApp);
        platform::Hints::install(*qApp);
    }

    void startsEmptyWithItsSettings()
    {
        Workspace &w = *workspace_;
        QCOMPARE(w.windowTitle(), QStringLiteral("Korvel Composer 2.0.2.0 - Copyright \u00A9 2026 Vantrel Software[*]"));
        // A first start shows 10.5 by 8.5 in the page fields.
        QCOMPARE(child<QLineEdit>(&w, "pageWidth")->text(), QStringLiteral("10.5"));
        QCOMPARE(child<QLineEdit>(&w, "pageHeight")->text(), QStringLiteral("8.5"));
        QCOMPARE(w.controlPanel().workingFolder(), folder_->path());
        for (const char *name : {"snippetBtn", "generatePDF", "saveSimBtn", "DelPageBtn", "extraBtn", "KakaGooGoo"})
            QVERIFY2(!child<QWidget>(&w, name)->isEnabled(), name);
        for (const char *name : {"AddPageBtn", "openSimBtn", "fileList", "zeDir"})
            QVERIFY2(child<QWidget>(&w, name)->isEnabled(), name);
        QCOMPARE(child<QComboBox>(&w, "snippetChooser")->currentText(), QStringLiteral("New"));
    }

    void addPageLaysItOut()
    {
        Workspace &w = *workspace_;
        child<QLineEdit>(&w, "pageWidth")->setText(QStringLiteral("11"));
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        auto *pages = child<PageTabs>(&w, "pages");
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->tabText(0), QStringLiteral("Page: 1 (11\" x 8.5\")"));
        QVERIFY(child<QPushButton>(&w, "generatePDF")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "DelPageBtn")->isEnabled());
        // The panel and a margin of desk round it fit the part of the tab
        // that shows them, 11 by 8.5 inches in proportion.
        auto *tab = static_cast<PageTab *>(pages->widget(0));
        const QSize area = tab->viewport()->size() - QSize(2 * PageTab::deskMargin, 2 * PageTab::deskMargin);
        QCOMPARE(tab->panel()->size(), composer::panelSize(11, 8.5, area));
        QCOMPARE(tab->panel()->width(), std::min(area.width(), qRound(area.height() * 11 / 8.5)));
        QVERIFY(w.publication().isModified());
    }

    void fileDroppedOnAPageBecomesASnippet()
    {
        Workspace &w = *workspace_;
        composertest::writeBytes(folder_->filePath(QStringLiteral("hello.txt")), "Hello there\n");
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        auto *list = child<QListView>(&w, "fileList");
        auto *files = qobject_cast<FileListModel *>(list->model());
        QTRY_COMPARE(files->rowCount(list->rootIndex()), 1);
        const QModelIndex entry = files->index(0, 0, list->rootIndex());
        std::unique_ptr<QMimeData> data(files->mimeData({entry}));
        auto *tab = static_cast<PageTab *>(child<PageTabs>(&w, "pages")->widget(0));
        // Where 40, 50 of the page is: the page stands in the middle of its tab.
        const QPoint at = tab->panel()->mapTo(tab->viewport(), QPoint(40, 50));
        // Drags from anything but the file list are refused.
        QMimeData foreign;
        foreign.setUrls({QUrl::fromLocalFile(folder_->filePath(QStringLiteral("hello.txt")))});
        QDragEnterEvent refused(at, Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab, &refused);
        QVERIFY(!refused.isAccepted());
        QVERIFY(composertest::dragAndDrop(tab, data.get(), at));
        Publication &p = w.publication();
        // The text file is included, flush left, and stays as it was.
        QCOMPARE(p.streams(), QList<QByteArray>{"wrap(left)\r\ninclude(\"" +
                                                QFile::encodeName(folder_->filePath(QStringLiteral("hello.txt"))) +
                                                "\")"});
        SnippetUse *use = p.page(0)->uses().front().get();
        SnippetFrame *frame = w.pageArea().frameOf(use);
        QVERIFY(frame);
        // The window starts where it was dropped, at the default size in
        // the tenths of an inch a text's size is written with.
        const composer::Inches dropped = composer::inchesOf(QRect(40, 50, 294, 286), frame->scale());
        const composer::Inches placed = p.inchesOf(use);
        QCOMPARE(placed.width, composer::writtenSize(dropped.width));
        QCOMPARE(placed.height, composer::writtenSize(dropped.height));
        QCOMPARE(placed.x, composer::writtenPlace(dropped.x));
        QVERIFY(std::fabs(placed.y + placed.height - dropped.y - dropped.height) <= 0.005 + 1e-9);
        QCOMPARE(frame->boxOnPage(), composer::placedPixels(placed, frame->scale()));
        QVERIFY((frame->boxOnPage().topLeft() - QPoint(40, 50)).manhattanLength() <= 1);
        QCOMPARE(frame->tagText(), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(frame, "streamText")->text(), QStringLiteral("Hello there\n"));
        QCOMPARE(child<QComboBox>(&w, "snippetChooser")->count(), 2);
    }

    void createPdfShowsIt()
    {
        Workspace &w = *workspace_;
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        w.publication().setStream(1, "Made in the workspace");
        const QString pdf = folder_->filePath(QStringLiteral("made.pdf"));
        platform::FileDialog::queueName(pdf);
        QTest::mouseClick(child<QPushButton>(&w, "generatePDF"), Qt::LeftButton);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(composertest::pdfReadersComplaint(pdf), QString());
        QVERIFY(composertest::pdfText(pdf).contains(QStringLiteral("Made in the workspace")));
        PdfViewer *viewer = w.viewer();
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), pdf);
        QCOMPARE(viewer->document()->pageCount(), 1);
        QCOMPARE(child<QPushButton>(&w, "generatePDF")->toolTip(), QStringLiteral("Create PDF (") + pdf + ")");
    }

    void commandLineSimIsReadAtStart()
    {
        const QString sim = folder_->filePath(QStringLiteral("start.sim"));
        composertest::writeBytes(sim, "snippet(1,0,[0,0,2,1],[1,0,0,1,1,1],\"Hi\")\napage([paper(0,0,5,4)],[1])\n");
        workspace_.reset();
        workspace_ = std::make_unique<Workspace>();
        workspace_->setStartupSim(sim);
        workspace_->show();
        QTRY_COMPARE(workspace_->publication().pageCount(), 1);
        QCOMPARE(workspace_->windowTitle(), QStringLiteral("Korvel Composer: ") + sim + QStringLiteral("[*]"));
        QCOMPARE(child<PageTabs>(workspace_.get(), "pages")->tabText(0), QStringLiteral("Page: 1 (5.00\" x 4.00\")"));
        QVERIFY(!workspace_->publication().isModified());
    }

    // Looking at the pages of a sim just opened changes nothing in it: a
    // picture's window becoming its thumbnail is not a change either.
    void lookingAtAnOpenedSimChangesNothing()
    {
        const QString jpeg = folder_->filePath(QStringLiteral("pic.jpg"));
        QVERIFY(QImage(64, 48, QImage::Format_RGB32).save(jpeg, "JPEG"));
        const QString sim = folder_->filePath(QStringLiteral("two.sim"));
        composertest::writeBytes(sim, "snippet(1,0,[0,0,64,48],[1,0,0,1,1,6],\"" + QFile::encodeName(jpeg) +
                                          "\")\nsnippet(2,0,[0,0,3,1],[1,0,0,1,1,2],\"Hi\")\n"
                                          "apage([paper(0,0,8.5,11)],[1,2])\napage([paper(0,0,8.5,11)],[2,1])\n");
        Workspace &w = *workspace_;
        w.actions().openSimFile(sim);
        QCOMPARE(w.publication().pageCount(), 2);
        QVERIFY(!w.publication().isModified());
        auto *pages = child<PageTabs>(&w, "pages");
        for (int page : {0, 1, 0}) {
            pages->setCurrentIndex(page);
            QTest::qWait(50);
            QVERIFY2(!w.publication().isModified(), qPrintable(QStringLiteral("after showing page %1").arg(page + 1)));
        }
        QVERIFY(w.close());
    }

    void quitQuestion()
    {
        Workspace &w = *workspace_;
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        // Yes, then a cancelled save dialog: the program stays open.
        MessageBox::queueAnswer(platform::Yes);
        platform::FileDialog::queueName(QString());
        QVERIFY(!w.close());
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Publication has changed. Save before quitting?")});
        QVERIFY(w.publication().isModified());
        MessageBox::queueAnswer(platform::Cancel);
        QVERIFY(!w.close());
        MessageBox::queueAnswer(platform::No);
        QVERIFY(w.close());
    }


    void deleteWithShiftAndCtrl()
    {
        Workspace &w = *workspace_;
        auto *add = child<QPushButton>(&w, "AddPageBtn");
        auto *del = child<QPushButton>(&w, "DelPageBtn");
        auto *pages = child<PageTabs>(&w, "pages");
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(add, Qt::LeftButton);
        // Shift alone deletes the current page without a question.
        clickHolding(del, {Qt::Key_Shift});
        QCOMPARE(pages->count(), 3);
        QVERIFY(MessageBox::shown().isEmpty());
        // Ctrl and Shift together: the usual question, one page.
        MessageBox::queueAnswer(platform::Yes);
        clickHolding(del, {Qt::Key_Control, Qt::Key_Shift});
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Delete this page?")});
        QCOMPARE(pages->count(), 2);
        // The captions follow the new positions.
        QCOMPARE(pages->tabText(1).left(8), QStringLiteral("Page: 2 "));
        // Ctrl alone: the delete-all question; No keeps everything.
        MessageBox::clearShown();
        MessageBox::queueAnswer(platform::No);
        clickHolding(del, {Qt::Key_Control});
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("\rYou are about to delete ALL 2 pages\rAre you really sure?")});
        QCOMPARE(pages->count(), 2);
        MessageBox::queueAnswer(platform::Yes);
        clickHolding(del, {Qt::Key_Control});
        QCOMPARE(pages->count(), 0);
        QVERIFY(!w.publication().isModified());
        QCOMPARE(w.windowTitle(), QStringLiteral("Korvel Composer 2.0.2.0 - Copyright \u00A9 2026 Vantrel Software[*]"));
        QVERIFY(!del->isEnabled());
    }

    void lastPageGoneStartsNumberingAgain()
    {
        Workspace &w = *workspace_;
        composertest::writeBytes(folder_->filePath(QStringLiteral("a.txt")), "a");
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        auto *pages = child<PageTabs>(&w, "pages");
        dropListedFile(w, QStringLiteral("a.txt"), pages->widget(0), QPoint(10, 10));
        dropListedFile(w, QStringLiteral("a.txt"), pages->widget(0), QPoint(30, 30));
        QCOMPARE(child<QComboBox>(&w, "snippetChooser")->count(), 3);
        MessageBox::queueAnswer(platform::Yes);
        QTest::mouseClick(child<QPushButton>(&w, "DelPageBtn"), Qt::LeftButton);
        auto *chooser = child<QComboBox>(&w, "snippetChooser");
        QCOMPARE(chooser->count(), 1);
        QCOMPARE(chooser->currentText(), QStringLiteral("New"));
        QVERIFY(!chooser->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "generatePDF")->isEnabled());
        QVERIFY(child<QCheckBox>(&w, "showSaveBox")->isChecked());
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        dropListedFile(w, QStringLiteral("a.txt"), pages->widget(0), QPoint(10, 10));
        QCOMPARE(w.publication().page(0)->uses().front()->number(), 1);
    }

    void pageFitsItsTab()
    {
        Workspace &w = *workspace_;
        auto *pages = child<PageTabs>(&w, "pages");
        // Make the page area exactly 800 by 500 pixels.
        QTRY_VERIFY(pages->clientSize().width() > 0);
        w.resize(w.size() + (QSize(800, 500) - pages->clientSize()));
        QTRY_COMPARE(pages->clientSize(), QSize(800, 500));
        child<QLineEdit>(&w, "pageWidth")->setText(QStringLiteral("11"));
        child<QLineEdit>(&w, "pageHeight")->setText(QStringLiteral("8.5"));
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QWidget *panel = pages->widget(0)->findChild<QWidget *>(QStringLiteral("pagePanel"));
        // With the rulers along its top and left, and a margin of desk all
        // round it.
        const QSize desk(2 * PageTab::deskMargin + Ruler::thickness, 2 * PageTab::deskMargin + Ruler::thickness);
        QCOMPARE(panel->size(), composer::panelSize(11, 8.5, QSize(800, 500) - desk));
        QCOMPARE(panel->height(), 500 - desk.height());
        // A smaller window lays the current page out again.
        w.resize(w.size() - QSize(200, 100));
        QTRY_VERIFY(pages->clientSize().height() < 500);
        QTRY_COMPARE(panel->size(), composer::panelSize(11, 8.5, pages->clientSize() - desk));
        QVERIFY(panel->height() < 500);
    }

    // However the window is sized, the page shows whole and the snippets
    // keep their inches: only the pixels follow the window.
    void layingOutChangesNoInch()
    {
        Workspace &w = *workspace_;
        composertest::writeBytes(folder_->filePath(QStringLiteral("body.txt")), "Body text\n");
        child<QLineEdit>(&w, "pageWidth")->setText(QStringLiteral("8.5"));
        child<QLineEdit>(&w, "pageHeight")->setText(QStringLiteral("11"));
        auto *add = child<QPushButton>(&w, "AddPageBtn");
        QTest::mouseClick(add, Qt::LeftButton);
        auto *pages = child<PageTabs>(&w, "pages");
        dropListedFile(w, QStringLiteral("body.txt"), pages->widget(0), QPoint(60, 90));
        Publication &p = w.publication();
        p.placeInches(1, composer::Inches{0.75, 0, 7, 2});  // a footer at the page's bottom edge
        QTest::mouseClick(add, Qt::LeftButton);
        p.setChooserIndex(0);
        w.insertSnippet();  // the footer on the second page too
        QList<QByteArray> before;
        p.push([&](const QByteArray &fact) { before << fact; });
        for (QSize size : {QSize(700, 450), QSize(1400, 1000), QSize(1000, 1300), QSize(1200, 800)}) {
            w.resize(size);
            QTest::qWait(20);
            for (int page : {0, 1}) {
                pages->setCurrentIndex(page);
                auto *tab = static_cast<PageTab *>(pages->widget(page));
                QTRY_VERIFY(tab->isVisible());
                const QRect visible(QPoint(0, 0), tab->viewport()->size());
                QVERIFY2(visible.contains(QRect(tab->panel()->mapTo(tab->viewport(), QPoint(0, 0)), tab->panel()->size())), qPrintable(QStringLiteral("at %1 x %2")
                                                                                   .arg(size.width())
                                                                                   .arg(size.height())));
                // The footer stands on the page's bottom edge.
                SnippetFrame *footer = w.pageArea().frameOf(p.page(page)->uses().front().get());
                QVERIFY(footer);
                QCOMPARE(footer->boxOnPage().bottom(), tab->panel()->height() - 1);
            }
            // Two pages of one size have panels of one size.
            QCOMPARE(static_cast<PageTab *>(pages->widget(0))->panel()->size(),
                     static_cast<PageTab *>(pages->widget(1))->panel()->size());
        }
        QList<QByteArray> after;
        p.push([&](const QByteArray &fact) { after << fact; });
        QCOMPARE(after, before);
        QCOMPARE(p.page(0)->widthText(), QStringLiteral("8.5"));
        // The page fields apply only when asked to: Add, or a double-click.
        child<QLineEdit>(&w, "pageHeight")->setText(QStringLiteral("14"));
        w.resize(900, 700);
        QTest::qWait(20);
        QCOMPARE(p.currentPage()->heightText(), QStringLiteral("11"));
        QTest::mouseDClick(child<QLineEdit>(&w, "pageHeight"), Qt::LeftButton);
        QCOMPARE(p.currentPage()->heightText(), QStringLiteral("14"));
    }

    void snippetButtonRaisesOrCopies()
    {
        Workspace &w = *workspace_;
        auto *add = child<QPushButton>(&w, "AddPageBtn");
        auto *snippet = child<QPushButton>(&w, "snippetBtn");
        auto *chooser = child<QComboBox>(&w, "snippetChooser");
        Publication &p = w.publication();
        QTest::mouseClick(add, Qt::LeftButton);
        QTest::mouseClick(snippet, Qt::LeftButton);  // snippet 1
        chooser->setCurrentIndex(chooser->count() - 1);
        QTest::mouseClick(snippet, Qt::LeftButton);  // snippet 2
        SnippetUse *two = p.currentUse();
        QCOMPARE(two->number(), 2);
        p.placeInches(2, composer::Inches{1, 2, 2, 1.5});
        p.setAngle(2, QStringLiteral("30"));
        // Snippet with 2 selected while page 1 holds 2: only selects it.
        chooser->setCurrentIndex(0);
        QTest::mouseClick(snippet, Qt::LeftButton);
        chooser->setCurrentIndex(1);
        w.document().markSaved();
        QTest::mouseClick(snippet, Qt::LeftButton);
        QCOMPARE(p.page(0)->uses().size(), std::size_t(2));
        QVERIFY(!p.isModified());  // selecting a frame changes nothing
        QCOMPARE(p.currentUse(), two);
        QVERIFY(w.pageArea().frameOf(two)->isSelected());
        // Snippet 2 on page 3: the same place and size, angle 30.00.
        QTest::mouseClick(add, Qt::LeftButton);
        QTest::mouseClick(add, Qt::LeftButton);
        chooser->setCurrentIndex(1);
        QTest::mouseClick(snippet, Qt::LeftButton);
        SnippetUse *copy = p.currentUse();
        QCOMPARE(copy->page(), p.page(2));
        QCOMPARE(p.inchesOf(copy), (composer::Inches{1, 2, 2, 1.5}));
        QCOMPARE(p.shape(2).angle, QStringLiteral("30"));
        QTRY_VERIFY(w.pageArea().frameOf(copy));
        const QRect onPageThree = w.pageArea().frameOf(copy)->boxOnPage();
        child<PageTabs>(&w, "pages")->setCurrentIndex(0);
        QCOMPARE(w.pageArea().frameOf(two)->boxOnPage(), onPageThree);
    }

    void propertiesStrip()
    {
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        SnippetUse *use = p.currentUse();
        const int n = use->number();
        const composer::Inches before = p.inchesOf(use);
        QCOMPARE(child<QLineEdit>(&w, "xField")->text(), composer::fixed(before.x, 2));
        // "abc" in Rot: the window's angle becomes "0.0".
        auto *rot = child<QLineEdit>(&w, "rotField");
        rot->clear();
        QTest::keyClicks(rot, QStringLiteral("abc"));
        QCOMPARE(p.shape(n).angle, QStringLiteral("0.0"));
        QVERIFY(!p.shape(n).rotated);
        QCOMPARE(rot->text(), QStringLiteral("abc"));  // what is typed stays while typing
        rot->clear();
        QTest::keyClicks(rot, QStringLiteral("-45"));
        QCOMPARE(p.shape(n).angle, QStringLiteral("-45"));
        QVERIFY(p.shape(n).rotated);
        // A double click on X places the window from the strip; the other
        // values stay exactly.
        auto *x = child<QLineEdit>(&w, "xField");
        x->setText(QStringLiteral("2.5"));
        QTest::mouseDClick(x, Qt::LeftButton);
        QCOMPARE(p.inchesOf(use), (composer::Inches{2.5, before.y, before.width, before.height}));
        QCOMPARE(x->text(), QStringLiteral("2.50"));
        // Enter applies a typed value as well.
        auto *height = child<QLineEdit>(&w, "heightField");
        height->setFocus();
        height->selectAll();
        QTest::keyClicks(height, QStringLiteral("2.25"));
        QTest::keyClick(height, Qt::Key_Return);
        // A text's height is written with one decimal, 2.25 as 2.3: the
        // window takes the height that prints.
        QCOMPARE(p.inchesOf(use).height, 2.3);
        QCOMPARE(height->text(), QStringLiteral("2.30"));
        QCOMPARE(p.inchesOf(use).y, before.y);
        // Reloc takes one digit.
        auto *reloc = child<QLineEdit>(&w, "RlocNo");
        reloc->clear();
        QTest::keyClicks(reloc, QStringLiteral("12"));
        QCOMPARE(p.shape(n).reloc, QStringLiteral("1"));
    }

    // A place is taken as typed, 0 and below too, so that a band can stand
    // at the page's edge; a size under a hundredth of an inch becomes 1.5;
    // a text that is not a number leaves the value as it was. Typed and
    // applied with Enter, as a user does, in one undo step.
    void theStripPlacesWhatIsTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0 in X") << "xField" << "0" << "0.00";
        QTest::newRow("0 in Y") << "yField" << "0" << "0.00";
        QTest::newRow("X past the left edge") << "xField" << "-1.9" << "-1.90";
        QTest::newRow("Y past the bottom edge") << "yField" << "-0.25" << "-0.25";
        QTest::newRow("0 width") << "widthField" << "0" << "1.50";
        QTest::newRow("width under a hundredth") << "widthField" << "0.009" << "1.50";
        QTest::newRow("negative height") << "heightField" << "-2" << "1.50";
        QTest::newRow("a hundredth of a width") << "widthField" << "0.01" << "0.01";
        QTest::newRow("X not a number") << "xField" << "abc" << "";
    }

    void theStripPlacesWhatIsTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        SnippetUse *use = p.currentUse();
        const composer::Inches before = p.inchesOf(use);
        const int steps = w.document().undoStack().count();
        auto *edit = child<QLineEdit>(&w, qPrintable(field));
        const QString was = edit->text();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->text(), shown.isEmpty() ? was : shown);
        composer::Inches expected = before;
        if (!shown.isEmpty()) {
            double &changed = field == QLatin1String("xField")       ? expected.x
                              : field == QLatin1String("yField")     ? expected.y
                              : field == QLatin1String("widthField") ? expected.width
                                                                     : expected.height;
            changed = composer::toNumber(shown).value();
        }
        QCOMPARE(p.inchesOf(use), expected);
        QCOMPARE(w.document().undoStack().count(), steps + (shown.isEmpty() ? 0 : 1));
    }

    void movingMovesEveryUse()
    {
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        auto *add = child<QPushButton>(&w, "AddPageBtn");
        QTest::mouseClick(add, Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        SnippetUse *first = p.currentUse();
        QTest::mouseClick(add, Qt::LeftButton);
        child<QComboBox>(&w, "snippetChooser")->setCurrentIndex(0);
        QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        SnippetUse *twin = p.currentUse();
        QVERIFY(twin != first);
        child<PageTabs>(&w, "pages")->setCurrentIndex(0);
        SnippetFrame *frame = w.pageArea().frameOf(first);
        QTRY_VERIFY(frame && frame->isVisible());
        // Drag the frame from inside it 40 pixels right, 30 down, with
        // nothing to snap to.
        w.pageArea().setSnapOptions({false, false, 0.25});
        QWidget *board = frame->parentWidget();
        auto *x = child<QLineEdit>(&w, "xField");
        const QRect start = frame->boxOnPage();
        const composer::Inches sizeBefore = p.inchesOf(first);
        // The board may grow when the drag ends: every point is given on the
        // screen, from where the drag began.
        const QPoint grabbed = board->mapToGlobal(frame->box().topLeft() + QPoint(20, 5));
        QTest::mousePress(board, Qt::LeftButton, {}, board->mapFromGlobal(grabbed));
        QTest::mouseMove(board, board->mapFromGlobal(grabbed + QPoint(20, 15)));
        // The tag and the strip follow the frame while it moves.
        QCOMPARE(frame->tagText(), QStringLiteral("1  ") + p.captionOf(first->number()));
        QCOMPARE(x->text(), composer::fixed(p.inchesOf(first).x, 2));
        QTest::mouseMove(board, board->mapFromGlobal(grabbed + QPoint(40, 30)));
        QTest::mouseRelease(board, Qt::LeftButton, {}, board->mapFromGlobal(grabbed + QPoint(40, 30)));
        QCOMPARE(frame->tagText(), QStringLiteral("1"));
        // Within the pixel that placing it to a hundredth of an inch makes.
        const QRect moved = frame->boxOnPage();
        QCOMPARE(moved.size(), start.size());
        QVERIFY((moved.topLeft() - start.translated(40, 30).topLeft()).manhattanLength() <= 2);
        // A move changes the place alone, by the inches the mouse went; the
        // size stays as it was.
        const composer::PageScale shown = frame->scale();
        const double perInch = shown.panel.width() / shown.widthInches;
        // It lands on the hundredth of an inch a place is written with.
        QCOMPARE(p.inchesOf(first).x, composer::writtenPlace(sizeBefore.x + 40 / perInch));
        QCOMPARE(p.inchesOf(first).y, composer::writtenPlace(sizeBefore.y - 30 / (shown.panel.height() / shown.heightInches)));
        QCOMPARE(p.inchesOf(first).width, sizeBefore.width);
        // The snippet is one, wherever it is shown.
        QCOMPARE(p.inchesOf(twin), p.inchesOf(first));
        // Resizing by the bottom-right handle updates at once.
        QVERIFY(frame->isSelected());
        const QPoint corner = board->mapToGlobal(frame->box().bottomRight());
        QTest::mousePress(board, Qt::LeftButton, {}, board->mapFromGlobal(corner));
        QTest::mouseMove(board, board->mapFromGlobal(corner + QPoint(12, 7)));
        QTest::mouseMove(board, board->mapFromGlobal(corner + QPoint(25, 15)));
        QCOMPARE(frame->tagText(), QStringLiteral("1  ") + p.captionOf(first->number()));
        QTest::mouseRelease(board, Qt::LeftButton, {}, board->mapFromGlobal(corner + QPoint(25, 15)));
        // The size follows the mouse to the tenth of an inch a text's size
        // is written with; the top-left corner stays, within the pixel that
        // the hundredth of an inch a place is written with may round to.
        const composer::PageScale scale = frame->scale();
        const double halfTenth = 0.05 * scale.panel.width() / scale.widthInches + 1;
        QVERIFY(std::abs(frame->box().width() - (start.width() + 25)) <= halfTenth);
        QVERIFY(std::abs(frame->box().height() - (start.height() + 15)) <= halfTenth);
        QVERIFY((frame->boxOnPage().topLeft() - moved.topLeft()).manhattanLength() <= 1);
        QCOMPARE(p.inchesOf(first).width, composer::writtenSize(p.inchesOf(first).width));
        QCOMPARE(p.inchesOf(twin), p.inchesOf(first));
    }

    void undoWithTheKeyboard()
    {
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        composertest::writeBytes(folder_->filePath(QStringLiteral("note.txt")), "A note\n");
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        auto *pages = child<PageTabs>(&w, "pages");
        dropListedFile(w, QStringLiteral("note.txt"), pages->widget(0), QPoint(40, 60));
        SnippetUse *use = p.page(0)->uses().front().get();
        SnippetFrame *frame = w.pageArea().frameOf(use);
        QVERIFY(frame);
        const composer::Inches placed = p.inchesOf(use);
        w.document().markSaved();
        // A drag with the mouse, then Ctrl+Z: the window is back where it was,
        // and the publication is as saved.
        QWidget *board = frame->parentWidget();
        const QPoint grabbed = board->mapToGlobal(frame->box().topLeft() + QPoint(20, 5));
        QTest::mousePress(board, Qt::LeftButton, {}, board->mapFromGlobal(grabbed));
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(board, board->mapFromGlobal(grabbed + QPoint(6 * i, 3 * i)));
        QTest::mouseRelease(board, Qt::LeftButton, {}, board->mapFromGlobal(grabbed + QPoint(60, 30)));
        QVERIFY(p.isModified());
        QVERIFY(w.isWindowModified());
        QCOMPARE(child<QToolButton>(&w, "undoBtn")->toolTip(), QStringLiteral("Undo Move snippet 1"));
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.inchesOf(use), placed);
        QVERIFY(!p.isModified());
        QVERIFY(!w.isWindowModified());
        QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(p.inchesOf(use) != placed);
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // nothing more to redo
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        // Arrows nudge the current window a hundredth of an inch, a tenth
        // with Shift; the nudges in a row are one step.
        frame->setFocus();
        const QRect before = frame->boxOnPage();
        QTest::keyClick(frame, Qt::Key_Right);
        QTest::keyClick(frame, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(p.inchesOf(use).x, composer::writtenPlace(placed.x + 0.01));
        QCOMPARE(p.inchesOf(use).y, composer::writtenPlace(placed.y - 0.1));
        QCOMPARE(w.document().undoStack().undoText(), QStringLiteral("Move snippet 1"));
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(frame->boxOnPage(), before);
        QCOMPARE(p.inchesOf(use), placed);
        // Delete closes the window; Ctrl+Z brings it back with its number,
        // its stream and its inches.
        frame->setFocus();
        QTest::keyClick(frame, Qt::Key_Delete);
        QTRY_VERIFY(p.page(0)->uses().empty());
        QVERIFY(!w.pageArea().frameOf(use));
        QVERIFY(p.isModified());
        QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.page(0)->uses().size(), std::size_t(1));
        QCOMPARE(p.page(0)->uses().front()->number(), 1);
        QCOMPARE(p.stream(1), composer::includingStream(QFile::encodeName(folder_->filePath(QStringLiteral("note.txt")))));
        QCOMPARE(p.inchesOf(1), placed);
        QTRY_VERIFY(w.pageArea().frameOf(p.page(0)->uses().front().get()));
        QVERIFY(!p.isModified());
        // A text field keeps Ctrl+Z for itself while it has the focus: it
        // takes back the typing, and the angle follows the field.
        auto *rot = child<QLineEdit>(&w, "rotField");
        p.makeCurrent(p.page(0)->uses().front().get());
        const QString angle = rot->text();
        rot->setFocus();
        rot->selectAll();
        QTest::keyClicks(rot, QStringLiteral("12"));
        QCOMPARE(p.shape(1).angle, QStringLiteral("12"));
        QTest::keyClick(rot, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rot->text(), angle);
        QCOMPARE(p.shape(1).angle, angle);
        QVERIFY(w.document().undoStack().undoText() != QStringLiteral("Turn snippet 1"));
    }

    void strayChangesAreNeverLost_data()
    {
        // Each of these used to leave the publication unmarked, so quitting
        // lost it without a question.
        QTest::addColumn<int>("change");
        QTest::newRow("an edit in Extra") << 0;
        QTest::newRow("a typed Rot") << 1;
        QTest::newRow("a typed Reloc") << 2;
        QTest::newRow("a deleted frame") << 3;
    }

    void strayChangesAreNeverLost()
    {
        QFETCH(int, change);
        Workspace &w = *workspace_;
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        w.document().markSaved();
        QVERIFY(!w.publication().isModified());
        switch (change) {
        case 0:
            platform::queueModalHandler([](QDialog &d) {
                child<QPlainTextEdit>(&d, "extraLines")->setPlainText(QStringLiteral("catalog(\"/PageMode /UseNone\")"));
                child<QPushButton>(&d, "okBtn")->click();
            });
            w.editExtras();
            break;
        case 1:
            QTest::keyClicks(child<QLineEdit>(&w, "rotField"), QStringLiteral("5"));
            break;
        case 2:
            child<QLineEdit>(&w, "RlocNo")->clear();
            QTest::keyClicks(child<QLineEdit>(&w, "RlocNo"), QStringLiteral("1"));
            break;
        case 3:
            w.pageArea().frameOf(w.publication().currentUse())->setFocus();
            QTest::keyClick(w.pageArea().frameOf(w.publication().currentUse()), Qt::Key_Delete);
            QTRY_VERIFY(w.publication().page(0)->uses().empty());
            break;
        }
        QVERIFY(w.publication().isModified());
        MessageBox::queueAnswer(platform::Cancel);
        QVERIFY(!w.close());
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Publication has changed. Save before quitting?")});
        w.document().markSaved();
    }

    void theStripFollowsTheShownPage()
    {
        Workspace &w = *workspace_;
        auto *x = child<QLineEdit>(&w, "xField");
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        QVERIFY(!x->text().isEmpty());
        // A new page shows no snippet: the strip is empty, not the last one's.
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QVERIFY(!w.publication().currentUse());
        QVERIFY(x->text().isEmpty());
        // Deleting the page shows the first again, with nothing current.
        clickHolding(child<QPushButton>(&w, "DelPageBtn"), {Qt::Key_Shift});
        QCOMPARE(w.publication().currentPageIndex(), 0);
        QVERIFY(x->text().isEmpty());
    }

    void pagesLetGoOfTheirWindowsAndGetThemBack()
    {
        // Only the pages shown last keep their windows; a page shown again
        // makes them again, where the inches say.
        Workspace &w = *workspace_;
        Publication &p = w.publication();
        auto *pages = child<PageTabs>(&w, "pages");
        for (int i = 0; i < PageTabs::kept + 4; ++i) {
            QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
            p.setChooserIndex(0);
            QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        }
        SnippetUse *first = p.page(0)->uses().front().get();
        QVERIFY(!pages->madeWidget(0));
        QVERIFY(!w.pageArea().frameOf(first));
        pages->setCurrentIndex(0);
        QTRY_VERIFY(w.pageArea().frameOf(first));
        SnippetFrame *frame = w.pageArea().frameOf(first);
        QCOMPARE(frame->boxOnPage(), composer::placedPixels(p.inchesOf(first), frame->scale()));
    }

    void minimizeToTray()
    {
        Workspace &w = *workspace_;
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QWidget other;
        other.setWindowTitle(QStringLiteral("another window"));
        other.show();
        // With a tray every window goes, and only the workspace and the
        // viewer come back.
        platform::Tray::setAvailableForTests(true);
        w.tray().minimize();
        QVERIFY(!w.isVisible());
        QVERIFY(!other.isVisible());
        w.tray().restore();
        QVERIFY(w.isVisible());
        QVERIFY(!other.isVisible());
        // Without one, nothing is hidden: the windows are minimised.
        platform::Tray::setAvailableForTests(false);
        other.show();
        w.tray().minimize();
        QVERIFY(w.isVisible());
        QVERIFY(other.isVisible());
        QVERIFY(w.windowState() & Qt::WindowMinimized);
        platform::Tray::setAvailableForTests(std::nullopt);
    }

private:
};

QTEST_MAIN(WorkspaceTest)
#include "workspace_test.moc"
