// SPDX-License-Identifier: Apache-2.0
// The workspace's control panel as a user meets it, under the offscreen
// platform: the working folder and its file list, the list's keys and
// menu, pictures dropped on it from other programs, the side the panel
// stands on and the settings it keeps. Widgets are found by their names,
// every box and dialog is answered through the seams.
//
// File names are bytes: the list shows and hands on every file whatever
// its name is made of (Latin-1, control characters), a drag or Enter makes
// a snippet of that very file and the PDF prints its text, and the list
// follows the folder as files come and go.
#include "commands/document.h"
#include "composertest.h"
#include "model/publication.h"
#include "platform/filedialog.h"
#include "platform/hints.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "savepicturedialog.h"
#include "workspace/controlpanel.h"
#include "workspace/filelistmodel.h"
#include "workspace/pagearea.h"
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/snippetframe.h"
#include "workspace/workspace.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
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
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using composer::Publication;
using composertest::child;
using composertest::shownTexts;
using platform::MessageBox;

namespace {

// A file written by the bytes of its name, which need not be UTF-8.
bool writeNamed(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    return ::close(fd) == 0 && written;
}

bool exists(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

QStringList shownNames(const QListView *list)
{
    QStringList names;
    const QAbstractItemModel *files = list->model();
    for (int row = 0; row < files->rowCount(list->rootIndex()); ++row)
        names << files->index(row, 0, list->rootIndex()).data().toString();
    return names;
}

QModelIndex entryShownAs(const QListView *list, const QString &shown)
{
    const QAbstractItemModel *files = list->model();
    for (int row = 0; row < files->rowCount(list->rootIndex()); ++row) {
        const QModelIndex index = files->index(row, 0, list->rootIndex());
        if (index.data().toString() == shown)
            return index;
    }
    return {};
}

// The file a drag of the entry names to other programs, by its bytes.
QByteArray draggedUrlFile(const QListView *list, const QModelIndex &entry)
{
    std::unique_ptr<QMimeData> data(list->model()->mimeData({entry}));
    if (!data || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return {};
    return QByteArray::fromPercentEncoding(data->urls().constFirst().path(QUrl::FullyEncoded).toLatin1());
}

const QString latin1Shown = QStringLiteral("caf\\xE9.txt");

}  // namespace

class ControlPanelTest : public composertest::WorkspaceSuite {
    Q_OBJECT

public:
    ControlPanelTest() : WorkspaceSuite(QSize(1200, 800)) {}

private slots:
    void initTestCase()
    {
        WorkspaceSuite::initTestCase();
        platform::KeyState::install(*qApp);
        platform::Hints::install(*qApp);
    }

    void init()
    {
        WorkspaceSuite::init();
        QVERIFY(workspace_);
        folderBytes_ = QFile::encodeName(folder_->path()) + '/';
        list_ = child<QListView>(workspace_.get(), "fileList");
    }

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

    // Every file is listed whatever its name is made of, names that are
    // not UTF-8 and control characters shown as the bytes they are; the
    // file type's filters apply; folders, hidden files and dangling links
    // stay out, as before.
    void everyNameIsListedWithTheFilters()
    {
        const QList<QPair<QByteArray, QString>> files = {
            {"plain.txt", QStringLiteral("plain.txt")},
            {"caf\xc3\xa9.txt", QStringLiteral("caf\u00e9.txt")},
            {"caf\xe9.txt", latin1Shown},
            {"two\nlines.txt", QStringLiteral("two\\x0Alines.txt")},
            {"odd \x01\xff\xc3.JPG", QStringLiteral("odd \\x01\\xFF\\xC3.JPG")},
            {"notes.doc", QStringLiteral("notes.doc")},
            {".hidden.txt", {}},
        };
        for (const auto &[name, shown] : files)
            QVERIFY(writeNamed(folderBytes_ + name, "x\n"));
        QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("folder.txt")));
        QVERIFY(::symlink("/nonexistent/target", (folderBytes_ + "dangling.txt").constData()) == 0);
        workspace_->controlPanel().setWorkingFolder(folder_->path());

        QStringList textAndPictures;
        for (const auto &[name, shown] : files)
            if (!shown.isEmpty() && shown != QLatin1String("notes.doc"))
                textAndPictures << shown;
        textAndPictures.sort();
        QTRY_COMPARE([this] { QStringList s = shownNames(list_); s.sort(); return s; }(), textAndPictures);
        // A drag names each file to other programs by its very bytes.
        for (const auto &[name, shown] : files)
            if (!shown.isEmpty() && shown != QLatin1String("notes.doc"))
                QCOMPARE(draggedUrlFile(list_, entryShownAs(list_, shown)), folderBytes_ + name);

        child<QComboBox>(workspace_.get(), "fileType")->setCurrentIndex(1);  // All files
        QStringList all = textAndPictures;
        all << QStringLiteral("notes.doc");
        all.sort();
        QTRY_COMPARE([this] { QStringList s = shownNames(list_); s.sort(); return s; }(), all);
    }

    // How a name is shown: well-formed UTF-8 as its characters, every
    // byte of a malformed sequence, and of a character that would hide
    // itself or others, as \xNN.
    void readableNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two, three and four bytes")
            << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x84.txt") << QStringLiteral("\u00e9\u20ac\U0001F4C4.txt");
        QTest::newRow("Latin-1") << QByteArray("na\xefve") << QStringLiteral("na\\xEFve");
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf" "b") << QStringLiteral("a\\xC0\\xAFb");
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << QStringLiteral("\\xE0\\x80\\xAF");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\\xED\\xA0\\x80");
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\\xF4\\x90\\x80\\x80");
        QTest::newRow("cut short") << QByteArray("x\xe2\x82") << QStringLiteral("x\\xE2\\x82");
        QTest::newRow("controls") << QByteArray("a\tb\rc\x7f") << QStringLiteral("a\\x09b\\x0Dc\\x7F");
        QTest::newRow("C1 control") << QByteArray("a\xc2\x85" "b") << QStringLiteral("a\\xC2\\x85b");
        QTest::newRow("right-to-left override")
            << QByteArray("invoice\xe2\x80\xaetxt.exe") << QStringLiteral("invoice\\xE2\\x80\\xAEtxt.exe");
    }

    void readableNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QCOMPARE(FileListModel::readableName(name), shown);
    }

    // Names are in alphabetical order, case not counted.
    void namesAreSorted()
    {
        for (const char *name : {"c.txt", "B.txt", "a.txt"})
            QVERIFY(writeNamed(folderBytes_ + name, "x"));
        workspace_->controlPanel().setWorkingFolder(folder_->path());
        QTRY_COMPARE(shownNames(list_), (QStringList{QStringLiteral("a.txt"), QStringLiteral("B.txt"), QStringLiteral("c.txt")}));
    }

    // Dropped on a page or chosen with Enter, a file whose name is Latin-1
    // makes a snippet that includes that very file, and the PDF prints its
    // text.
    void aLatin1NamedFileMakesItsSnippet()
    {
        Workspace &w = *workspace_;
        const QByteArray name = folderBytes_ + "caf\xe9.txt";
        QVERIFY(writeNamed(name, "Caf\xe9 au lait\n"));
        // Its UTF-8 namesake as the lossy decoding would spell it.
        QVERIFY(writeNamed(folderBytes_ + "caf\xef\xbf\xbd.txt", "Wrong file\n"));
        w.controlPanel().setWorkingFolder(folder_->path());
        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QModelIndex entry;
        QTRY_VERIFY((entry = entryShownAs(list_, latin1Shown)).isValid());

        auto *tab = static_cast<PageTab *>(child<PageTabs>(&w, "pages")->widget(0));
        const QPoint at = tab->panel()->mapTo(tab->viewport(), QPoint(40, 50));
        std::unique_ptr<QMimeData> data(list_->model()->mimeData({entry}));
        QVERIFY(composertest::dragAndDrop(tab, data.get(), at));
        Publication &p = w.publication();
        const QByteArray including = "wrap(left)\r\ninclude(\"" + name + "\")";
        QCOMPARE(p.streams(), QList<QByteArray>{including});

        list_->setCurrentIndex(entry);
        QTest::keyClick(list_, Qt::Key_Return);
        QCOMPARE(p.streams(), (QList<QByteArray>{including, including}));
        QCOMPARE(p.page(0)->uses().size(), std::size_t(2));

        const QString pdf = folder_->filePath(QStringLiteral("latin1.pdf"));
        platform::FileDialog::queueName(pdf);
        QTest::mouseClick(child<QPushButton>(&w, "generatePDF"), Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(composertest::pdfReadersComplaint(pdf), QString());
        const QString text = composertest::pdfText(pdf);
        QVERIFY2(text.count(QStringLiteral("Caf\u00e9 au lait")) == 2, qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Wrong file")));
    }

    // Files made and removed by other programs come and go in the list;
    // Delete removes the very file selected, never its namesake in
    // another encoding, and the list selects the same row again.
    void theListFollowsTheFolder()
    {
        QAbstractItemModelTester tester(list_->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(writeNamed(folderBytes_ + "a.txt", "a"));
        QVERIFY(writeNamed(folderBytes_ + "caf\xef\xbf\xbd.txt", "namesake"));
        QVERIFY(writeNamed(folderBytes_ + "z.txt", "z"));
        workspace_->controlPanel().setWorkingFolder(folder_->path());
        QTRY_COMPARE(shownNames(list_).size(), 3);

        const QByteArray latin1 = folderBytes_ + "caf\xe9.txt";
        QVERIFY(writeNamed(latin1, "came"));
        QTRY_VERIFY(entryShownAs(list_, latin1Shown).isValid());
        QCOMPARE(shownNames(list_).size(), 4);

        list_->setCurrentIndex(entryShownAs(list_, latin1Shown));
        const int row = list_->currentIndex().row();
        MessageBox::queueAnswer(platform::Yes);
        QTest::keyClick(list_, Qt::Key_Delete);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Delete file: \r") + folder_->path() + QLatin1Char('/') +
                                           latin1Shown + QLatin1Char('?')});
        QVERIFY(!exists(latin1));
        QVERIFY(exists(folderBytes_ + "caf\xef\xbf\xbd.txt"));
        QTRY_VERIFY(!entryShownAs(list_, latin1Shown).isValid());
        QTRY_COMPARE(list_->currentIndex().row(), row);

        // Removed and made by another program.
        QVERIFY(::unlink((folderBytes_ + "a.txt").constData()) == 0);
        QVERIFY(writeNamed(folderBytes_ + "new\n.txt", "new"));
        QTRY_COMPARE(shownNames(list_),
                     (QStringList{QStringLiteral("caf\uFFFD.txt"), QStringLiteral("new\\x0A.txt"), QStringLiteral("z.txt")}));
    }

    // A picture whose name is Latin-1 is read by its name: copied to the
    // clipboard from the list, and taken when another program drops it on
    // the list.
    void latin1NamedPicturesAreRead()
    {
        Workspace &w = *workspace_;
        QImage red(40, 20, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
        const QByteArray name = folderBytes_ + "rouge\xe9.png";
        QVERIFY(writeNamed(name, png));
        child<QComboBox>(&w, "fileType")->setCurrentIndex(1);  // All files
        QModelIndex entry;
        QTRY_VERIFY((entry = entryShownAs(list_, QStringLiteral("rouge\\xE9.png"))).isValid());
        QApplication::clipboard()->clear();
        list_->setCurrentIndex(entry);
        w.controlPanel().copyFileToClipboard();
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(QApplication::clipboard()->image().size(), QSize(40, 20));

        QTest::mouseClick(child<QPushButton>(&w, "AddPageBtn"), Qt::LeftButton);
        QMimeData dropped;
        dropped.setUrls({QUrl::fromEncoded("file://" + name.toPercentEncoding("/"))});
        platform::queueModalHandler([](QDialog &d) {
            static_cast<SavePictureDialog &>(d).nameField()->setText(QStringLiteral("copy.jpg"));
            child<QPushButton>(&d, "saveBtn")->click();
        });
        QVERIFY(composertest::dragAndDrop(list_->viewport(), &dropped, QPoint(5, 5)));
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(QImage(folder_->filePath(QStringLiteral("copy.jpg"))).size(), QSize(40, 20));
    }

private:
    // The folder's name as the file system spells it, with its slash.
    QByteArray folderBytes_;
    QListView *list_ = nullptr;
};

QTEST_MAIN(ControlPanelTest)
#include "controlpanel_test.moc"
