// SPDX-License-Identifier: Apache-2.0
// The control panel's file list with names of every kind of bytes, as a
// user meets it under the offscreen platform: what it lists and how it
// shows a name that is not UTF-8, the file a drag out of it and Enter on
// it make a snippet of (and the PDF that snippet prints), pictures read
// by their names, and the list following the folder as files come and
// go. The list is read through the view's model only, as any view reads
// it.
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
#include "workspace/pagetab.h"
#include "workspace/pagetabs.h"
#include "workspace/workspace.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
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

class FileListTest : public QObject {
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
        folderBytes_ = QFile::encodeName(folder_->path()) + '/';
        workspace_ = composertest::showWorkspace(dir_, folder_->path(), QSize(1200, 800));
        QVERIFY(workspace_);
        list_ = child<QListView>(workspace_.get(), "fileList");
    }

    void cleanup() { composertest::closeWorkspace(workspace_); }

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
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tab, &drop);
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
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list_->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list_->viewport(), &drop);
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(QImage(folder_->filePath(QStringLiteral("copy.jpg"))).size(), QSize(40, 20));
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> folder_;
    QByteArray folderBytes_;
    std::unique_ptr<Workspace> workspace_;
    QListView *list_ = nullptr;
};

QTEST_MAIN(FileListTest)
#include "filelist_test.moc"
