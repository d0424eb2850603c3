// SPDX-License-Identifier: Apache-2.0
// The workspace's control panel as a user meets it, under the offscreen
// platform: the working folder and its file list, the list's keys and
// menu, pictures dropped on it from other programs, the side the panel
// stands on and the settings it keeps. Widgets are found by their names,
// every box and dialog is answered through the seams.
#include "commands/document.h"
#include "composertest.h"
#include "model/publication.h"
#include "platform/hints.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "savepicturedialog.h"
#include "workspace/controlpanel.h"
#include "workspace/filelistmodel.h"
#include "workspace/pagearea.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using composer::Publication;
using composertest::child;
using composertest::shownTexts;
using platform::MessageBox;

class ControlPanelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        composertest::useSeams(dir_);
        platform::KeyState::install(*qApp);
        platform::Hints::install(*qApp);
    }

    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        workspace_ = composertest::showWorkspace(dir_, folder_->path(), QSize(1200, 800));
        QVERIFY(workspace_);
    }

    void cleanup() { composertest::closeWorkspace(workspace_); }

    void enterOnTheFileListMakesASnippet()
    {
        Workspace &w = *workspace_;
        composertest::writeBytes(folder_->filePath(QStringLiteral("one.txt")), "One\n");
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        auto *list = child<QListView>(&w, "fileList");
        auto *files = qobject_cast<FileListModel *>(list->model());
        QModelIndex entry;
        QTRY_VERIFY((entry = files->indexOf("one.txt")).isValid());
        list->setCurrentIndex(entry);
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClick(list, Qt::Key_Return);
        Publication &p = w.publication();
        QCOMPARE(p.page(0)->uses().size(), std::size_t(2));
        // The second does not land on the first.
        QVERIFY(p.inchesOf(1).x != p.inchesOf(2).x);
        QCOMPARE(w.document().undoStack().undoText(), QStringLiteral("New snippet 2"));
    }

    void fileListDeletion()
    {
        Workspace &w = *workspace_;
        for (const char *name : {"a.txt", "b.txt", "c.txt"})
            composertest::writeBytes(folder_->filePath(QString::fromLatin1(name)), "x");
        QTemporaryDir outside;
        composertest::writeBytes(outside.filePath(QStringLiteral("target.txt")), "keep me");
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("target.txt")), folder_->filePath(QStringLiteral("d.txt"))));
        auto *list = child<QListView>(&w, "fileList");
        auto *files = qobject_cast<FileListModel *>(list->model());
        QTRY_COMPARE(files->rowCount(list->rootIndex()), 4);
        // The list sorts its entries a moment after it has them.
        QTRY_COMPARE(files->fileName(files->index(3, 0, list->rootIndex())), QByteArray("d.txt"));
        // The Delete key on the last entry (the link): a question, then the
        // link goes, what it points to stays, and the new last is selected.
        list->setCurrentIndex(files->index(3, 0, list->rootIndex()));
        MessageBox::queueAnswer(platform::Yes);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Delete file: \r") + folder_->filePath(QStringLiteral("d.txt")) + "?"});
        QVERIFY(!QFileInfo(folder_->filePath(QStringLiteral("d.txt"))).isSymLink());
        QCOMPARE(composertest::readBytes(outside.filePath(QStringLiteral("target.txt"))), QByteArray("keep me"));
        QTRY_COMPARE(files->rowCount(list->rootIndex()), 3);
        QTRY_COMPARE(list->currentIndex().row(), 2);
        // No answers no: the file stays.
        MessageBox::queueAnswer(platform::No);
        QTest::keyClick(list, Qt::Key_Delete);
        QVERIFY(QFile::exists(folder_->filePath(QStringLiteral("c.txt"))));
        // The menu's entry asks as well, naming the file: a deleted file
        // cannot be brought back.
        MessageBox::clearShown();
        list->setCurrentIndex(files->index(0, 0, list->rootIndex()));
        QAction *remove = child<QMenu>(&w, "fileMenu")->findChild<QAction *>(QStringLiteral("deleteFile"));
        QVERIFY(remove);
        MessageBox::queueAnswer(platform::No);
        remove->trigger();
        const QString a = folder_->filePath(QStringLiteral("a.txt"));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Delete file: \r") + a + "?"});
        QVERIFY(QFile::exists(a));
        MessageBox::queueAnswer(platform::Yes);
        remove->trigger();
        QVERIFY(!QFile::exists(a));
    }

    void clipboardPictures()
    {
        Workspace &w = *workspace_;
        QApplication::clipboard()->clear();
        w.controlPanel().saveClipboardImage();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Suitable image not available on clipboard")});
        // Copy a picture file to the clipboard, then save it back as a JPEG.
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(folder_->filePath(QStringLiteral("red.png"))));
        child<QComboBox>(&w, "fileType")->setCurrentIndex(1);
        auto *list = child<QListView>(&w, "fileList");
        auto *files = qobject_cast<FileListModel *>(list->model());
        QModelIndex entry;
        QTRY_VERIFY((entry = files->indexOf("red.png")).isValid());
        list->setCurrentIndex(entry);
        w.controlPanel().copyFileToClipboard();
        QCOMPARE(QApplication::clipboard()->image().size(), QSize(40, 20));
        platform::queueModalHandler([](QDialog &d) {
            auto &dialog = static_cast<SavePictureDialog &>(d);
            dialog.nameField()->setText(QStringLiteral("clip"));
            child<QPushButton>(&dialog, "saveBtn")->click();
        });
        MessageBox::clearShown();
        w.controlPanel().saveClipboardImage();
        QCOMPARE(QImage(folder_->filePath(QStringLiteral("clip.jpg"))).size(), QSize(40, 20));
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void pictureDroppedFromAnotherProgram()
    {
        Workspace &w = *workspace_;
        auto *viewport = child<QListView>(&w, "fileList")->viewport();
        QImage blue(30, 30, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QMimeData data;
        data.setImageData(blue);
        // Without pages nothing is taken.
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &refused);
        QVERIFY(!refused.isAccepted());
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        platform::queueModalHandler([](QDialog &d) {
            static_cast<SavePictureDialog &>(d).nameField()->setText(QStringLiteral("dropped.jpg"));
            child<QPushButton>(&d, "saveBtn")->click();
        });
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        Publication &p = w.publication();
        const QByteArray dropped = QFile::encodeName(folder_->filePath(QStringLiteral("dropped.jpg")));
        QCOMPARE(p.streams(), QList<QByteArray>{dropped});
        // The picture shows at the size it prints, 30 by 30 points, from
        // the drop's top-left corner.
        SnippetFrame *frame = w.pageArea().frameOf(p.page(0)->uses().front().get());
        QVERIFY(frame);
        const composer::Inches placed = p.inchesOf(p.page(0)->uses().front().get());
        QCOMPARE(placed.width, 30 / 72.0);
        // Its top-left corner: the drop's, within the pixel that placing
        // the picture to a hundredth of an inch can make.
        QVERIFY((frame->boxOnPage().topLeft() - QPoint(20, 120)).manhattanLength() <= 1);
        // A name that exists, answered No: nothing written, no snippet.
        composertest::writeBytes(folder_->filePath(QStringLiteral("taken.jpg")), "old");
        platform::queueModalHandler([](QDialog &d) {
            static_cast<SavePictureDialog &>(d).nameField()->setText(QStringLiteral("taken.jpg"));
            child<QPushButton>(&d, "saveBtn")->click();
        });
        MessageBox::queueAnswer(platform::No);
        QDropEvent again(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &again);
        QCOMPARE(composertest::readBytes(folder_->filePath(QStringLiteral("taken.jpg"))), QByteArray("old"));
        QCOMPARE(p.streams().size(), 1);
    }

    void panelSideHintsAndSettings()
    {
        Workspace &w = *workspace_;
        QWidget *panel = child<QWidget>(&w, "Panel2");
        QWidget *area = child<QWidget>(&w, "pagesArea");
        QVERIFY(panel->x() < area->x());
        QTest::mouseDClick(child<QGroupBox>(&w, "pagesGroup"), Qt::LeftButton);
        QTRY_VERIFY(panel->x() > area->x());
        // Hints off: tool tips are swallowed, except the box's own.
        child<QCheckBox>(&w, "hintsBox")->setChecked(false);
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), child<QPushButton>(&w, "AddPageBtn")->mapToGlobal(QPoint(2, 2)));
        QVERIFY(platform::Hints::instance().eventFilter(child<QPushButton>(&w, "AddPageBtn"), &tip));
        QVERIFY(!platform::Hints::instance().eventFilter(child<QCheckBox>(&w, "hintsBox"), &tip));
        child<QLineEdit>(&w, "pageWidth")->setText(QStringLiteral("7"));
        // The settings are written when the workspace goes and read at the
        // next start.
        workspace_.reset();
        QSettings settings(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Settings/Controls")).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("Settings/Hints")).toBool(), false);
        QCOMPARE(settings.value(QStringLiteral("Settings/PageWidth")).toString(), QStringLiteral("7"));
        workspace_ = std::make_unique<Workspace>();
        workspace_->show();
        QVERIFY(!child<QCheckBox>(workspace_.get(), "hintsBox")->isChecked());
        QCOMPARE(child<QLineEdit>(workspace_.get(), "pageWidth")->text(), QStringLiteral("7"));
        QTRY_VERIFY(child<QWidget>(workspace_.get(), "Panel2")->x() > child<QWidget>(workspace_.get(), "pagesArea")->x());
        child<QCheckBox>(workspace_.get(), "hintsBox")->setChecked(true);
    }

    // Without a working folder that is still there, the user's documents
    // folder is taken, or the home folder without one; never the program's
    // own folder.
    void aVanishedWorkingFolderGivesWayToTheUsersFolder()
    {
        QTemporaryDir home;
        const QByteArray wasHome = qgetenv("HOME");
        const QByteArray wasConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        ControlPanel &panel = workspace_->controlPanel();
        panel.setWorkingFolder(folder_->filePath(QStringLiteral("gone")));
        QCOMPARE(panel.workingFolder(), home.path());
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        const QString documents = home.filePath(QStringLiteral("Documents"));
        panel.setWorkingFolder(folder_->filePath(QStringLiteral("gone")));
        QCOMPARE(panel.workingFolder(), documents);
        QCOMPARE(child<QLineEdit>(workspace_.get(), "zeDir")->text(), documents);
        QCOMPARE(child<QLineEdit>(workspace_.get(), "zeDir")->toolTip(), documents);
        // A start whose settings keep no folder, or one gone since, opens
        // there too.
        for (const QString &kept : {QStringLiteral("none"), folder_->filePath(QStringLiteral("gone"))}) {
            composertest::closeWorkspace(workspace_);
            composertest::startIn(dir_, kept);
            if (kept == QLatin1String("none"))
                QSettings(dir_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat).remove(QStringLiteral("Settings/initdir"));
            workspace_ = std::make_unique<Workspace>();
            QCOMPARE(workspace_->controlPanel().workingFolder(), documents);
        }
        qputenv("HOME", wasHome);
        if (!wasConfig.isNull())
            qputenv("XDG_CONFIG_HOME", wasConfig);
    }

    // Settings that do not read as valid are not used: the defaults stand
    // in for them, and they stay in the file as they were, not overwritten
    // with the defaults, unless the user changes that setting.
    void corruptSettingsGiveWayToTheDefaultsAndStay()
    {
        composertest::closeWorkspace(workspace_);
        const QString file = dir_.filePath(QStringLiteral("settings.ini"));
        composertest::startIn(dir_, folder_->path());
        {
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue(QStringLiteral("Settings/PageWidth"), QStringLiteral("-5"));
            settings.setValue(QStringLiteral("Settings/PageHeight"), QStringLiteral("abc"));
            settings.setValue(QStringLiteral("Settings/Hints"), QStringLiteral("perhaps"));
            settings.setValue(QStringLiteral("Settings/Controls"), QStringLiteral("2"));
            settings.setValue(QStringLiteral("Settings/ShowStreams"), QStringLiteral(""));
        }
        workspace_ = std::make_unique<Workspace>();
        Workspace &w = *workspace_;
        QCOMPARE(child<QLineEdit>(&w, "pageWidth")->text(), QStringLiteral("10.5"));
        QCOMPARE(child<QLineEdit>(&w, "pageHeight")->text(), QStringLiteral("8.5"));
        QVERIFY(child<QCheckBox>(&w, "hintsBox")->isChecked());
        QVERIFY(!child<QCheckBox>(&w, "showStreamsBox")->isChecked());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(child<QWidget>(&w, "Panel2")->x() < child<QWidget>(&w, "pagesArea")->x());
        // A page added takes the default size.
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QCOMPARE(w.publication().page(0)->widthInches(), 10.5);
        composertest::closeWorkspace(workspace_);
        auto stored = [&file](const char *name) {
            return QSettings(file, QSettings::IniFormat).value(QStringLiteral("Settings/") + QLatin1String(name)).toString();
        };
        QCOMPARE(stored("PageWidth"), QStringLiteral("-5"));
        QCOMPARE(stored("PageHeight"), QStringLiteral("abc"));
        QCOMPARE(stored("Hints"), QStringLiteral("perhaps"));
        QCOMPARE(stored("Controls"), QStringLiteral("2"));
        QCOMPARE(stored("ShowStreams"), QString());
        QCOMPARE(stored("initdir"), folder_->path());
        // Changed by the user, a setting is written.
        workspace_ = std::make_unique<Workspace>();
        child<QLineEdit>(workspace_.get(), "pageWidth")->setText(QStringLiteral("7"));
        composertest::closeWorkspace(workspace_);
        QCOMPARE(stored("PageWidth"), QStringLiteral("7"));
        QCOMPARE(stored("PageHeight"), QStringLiteral("abc"));
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<Workspace> workspace_;
};

QTEST_MAIN(ControlPanelTest)
#include "controlpanel_test.moc"
