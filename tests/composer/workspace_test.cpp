// The workspace as a user meets it, under the offscreen platform: widgets
// found by their names, mouse and keys sent to them, every box and dialog
// answered through the seams.
#include "composertest.h"
#include "engine/binding.h"
#include "model/publication.h"
#include "pages.h"
#include "pdfview.h"
#include "platform/filedialog.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "snippet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPdfDocument>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using composer::Publication;
using composer::SnippetUse;
using platform::MessageBox;

namespace {

template <class T>
T *child(QWidget *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget named %s", name);
    return widget;
}

QStringList shownTexts()
{
    QStringList texts;
    for (const platform::ShownBox &box : MessageBox::shown())
        texts << box.text;
    return texts;
}

}  // namespace

class WorkspaceTest : public QObject {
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
        QFile::remove(dir_.filePath(QStringLiteral("settings.ini")));
        folder_ = std::make_unique<QTemporaryDir>();
        QSettings settings(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/initdir"), folder_->path());
        settings.sync();
        workspace_ = std::make_unique<TForm1>();
        workspace_->resize(1200, 800);
        workspace_->show();
        QVERIFY(QTest::qWaitForWindowExposed(workspace_.get()));
    }

    void cleanup()
    {
        workspace_->publication().setModified(false);
        workspace_.reset();
    }

    void startsEmptyWithItsSettings()
    {
        TForm1 &w = *workspace_;
        QCOMPARE(w.windowTitle(), QStringLiteral("Korvel Composer - Copyright \u00A9 2026 Vantrel Software"));
        // A first start shows 10.5 by 8.5 in the page fields.
        QCOMPARE(child<QLineEdit>(&w, "pageWidth")->text(), QStringLiteral("10.5"));
        QCOMPARE(child<QLineEdit>(&w, "pageHeight")->text(), QStringLiteral("8.5"));
        QCOMPARE(w.workingFolder(), folder_->path());
        for (const char *name : {"snippetBtn", "generatePDF", "saveSimBtn", "DelPageBtn", "extraBtn", "KakaGooGoo"})
            QVERIFY2(!child<QWidget>(&w, name)->isEnabled(), name);
        for (const char *name : {"AddPageBtn", "openSimBtn", "fileList", "zeDir"})
            QVERIFY2(child<QWidget>(&w, name)->isEnabled(), name);
        QCOMPARE(child<QComboBox>(&w, "snippetChooser")->currentText(), QStringLiteral("New"));
    }

    void addPageLaysItOut()
    {
        TForm1 &w = *workspace_;
        child<QLineEdit>(&w, "pageWidth")->setText(QStringLiteral("11"));
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        auto *pages = child<PageTabs>(&w, "pages");
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->tabText(0), QStringLiteral("Page: 1 (11\" x 8.5\")"));
        QVERIFY(child<QPushButton>(&w, "generatePDF")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "DelPageBtn")->isEnabled());
        // The panel spans the tab's width, 11 by 8.5 inches in proportion.
        QWidget *panel = pages->widget(0)->findChild<QWidget *>(QStringLiteral("pagePanel"));
        const QSize area = w.publication().tabArea();
        QCOMPARE(panel->width(), std::min(area.width(), qRound(area.height() * 11 / 8.5)));
        QVERIFY(w.publication().isModified());
    }

    void fileDroppedOnAPageBecomesASnippet()
    {
        TForm1 &w = *workspace_;
        composertest::writeBytes(folder_->filePath(QStringLiteral("hello.txt")), "Hello there\n");
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        auto *list = child<QListView>(&w, "fileList");
        auto *files = qobject_cast<QFileSystemModel *>(list->model());
        QTRY_COMPARE(files->rowCount(list->rootIndex()), 1);
        const QModelIndex entry = files->index(0, 0, list->rootIndex());
        std::unique_ptr<QMimeData> data(files->mimeData({entry}));
        QWidget *tab = child<PageTabs>(&w, "pages")->widget(0);
        // Drags from anything but the file list are refused.
        QMimeData foreign;
        foreign.setUrls({QUrl::fromLocalFile(folder_->filePath(QStringLiteral("hello.txt")))});
        QDragEnterEvent refused(QPoint(40, 50), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab, &refused);
        QVERIFY(!refused.isAccepted());
        QDragEnterEvent enter(QPoint(40, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(40, 50), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab, &drop);
        Publication &p = w.publication();
        QCOMPARE(p.streams(), QList<QByteArray>{QFile::encodeName(folder_->filePath(QStringLiteral("hello.txt")))});
        SnippetUse *use = p.page(0)->uses().front().get();
        QCOMPARE(use->geometry(), QRect(40, 50, 294, 286));
        TForm2 *frame = w.frameOf(use);
        QVERIFY(frame);
        QCOMPARE(frame->geometry(), use->geometry());
        QCOMPARE(child<QLabel>(frame, "snippetNumber")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLabel>(frame, "streamText")->text(), QStringLiteral("Hello there\n"));
        QCOMPARE(child<QComboBox>(&w, "snippetChooser")->count(), 2);
    }

    void createPdfShowsIt()
    {
        TForm1 &w = *workspace_;
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&w, "snippetBtn"), Qt::LeftButton);
        w.publication().setStream(1, "Made in the workspace");
        const QString pdf = folder_->filePath(QStringLiteral("made.pdf"));
        platform::FileDialog::queueName(pdf);
        QTest::mouseClick(child<QPushButton>(&w, "generatePDF"), Qt::LeftButton);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(composertest::pdfReadersComplaint(pdf), QString());
        QVERIFY(composertest::pdfText(pdf).contains(QStringLiteral("Made in the workspace")));
        TForm11 *viewer = w.viewer();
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
        workspace_ = std::make_unique<TForm1>();
        workspace_->setStartupSim(sim);
        workspace_->show();
        QTRY_COMPARE(workspace_->publication().pageCount(), 1);
        QCOMPARE(workspace_->windowTitle(), QStringLiteral("Korvel Composer: ") + sim);
        QCOMPARE(child<PageTabs>(workspace_.get(), "pages")->tabText(0), QStringLiteral("Page: 1 (5.00\" x 4.00\")"));
        QVERIFY(!workspace_->publication().isModified());
    }

    void quitQuestion()
    {
        TForm1 &w = *workspace_;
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

private:
    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TForm1> workspace_;
};

QTEST_MAIN(WorkspaceTest)
#include "workspace_test.moc"
