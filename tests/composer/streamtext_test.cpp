// SPDX-License-Identifier: Apache-2.0
// Stream text between bytes and the editor, and the files the editor reads
// and writes, without a screen.
#include "composertest.h"
#include "model/streamtext.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace composer;

// Every test works in the single temporary folder dir_, under file names of its own, so tests do
// not read each other's files.
class StreamTextTest : public QObject {
    Q_OBJECT

private slots:
    // Each later test writes under dir_, so a folder that could not be made fails the whole suite
    // here rather than each test separately.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // The crlfWhenNone column decides crlf only when the bytes hold no line break at all, as the
    // two "none" rows show. The Windows-1252 row gives bytes that are not UTF-8, expected as the
    // characters in its text column.
    void lineEndsComeBackAsTheyWere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("crlfWhenNone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("crlf");
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << false << "a\nb\n" << true;
        QTest::newRow("LF") << QByteArray("a\nb") << true << "a\nb" << false;
        QTest::newRow("none, inline") << QByteArray("ab") << true << "ab" << true;
        QTest::newRow("none, file") << QByteArray("ab") << false << "ab" << false;
        QTest::newRow("Windows-1252") << QByteArray("\x80\x93x\x94\xA0\xFF") << false
                                      << QString::fromUtf8("\u20AC\u201Cx\u201D\u00A0\u00FF") << false;
    }

    void lineEndsComeBackAsTheyWere()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, crlfWhenNone);
        QFETCH(QString, text);
        QFETCH(bool, crlf);
        // The crlf flag is kept beside the text, because the editor's text holds only LF line
        // ends.
        const EditableText editable = editableText(bytes, crlfWhenNone);
        QCOMPARE(editable.text, text);
        QCOMPARE(editable.crlf, crlf);
        // Writing back with the flag read must give the very bytes read, so an LF file never gains
        // CRs and a CR LF file keeps them.
        QCOMPARE(streamBytes(editable.text, editable.crlf), std::optional<QByteArray>(bytes));
    }

    void refusedCharacterIsNamed()
    {
        QString refused;
        // The first character the encoding cannot hold is named, the arrow before the emoji.
        QCOMPARE(streamBytes(QStringLiteral("ok \u2192 \U0001F600"), true, &refused), std::nullopt);
        QCOMPARE(refused, QStringLiteral("\u2192"));
        // A character outside the basic plane is named whole, as both of its UTF-16 units, not
        // half of it.
        QCOMPARE(streamBytes(QStringLiteral("\U0001F600"), true, &refused), std::nullopt);
        QCOMPARE(refused, QStringLiteral("\U0001F600"));
    }

    // Each row gives the bytes on disk, whether reading took them all, and how many characters the
    // editor text ends with.
    void readsNoMoreThanTheEditorHolds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("characters");
        const int full = editorCapacity;
        QTest::newRow("exactly full") << QByteArray(full, 'x') << true << full;
        // A file one byte over capacity is still read, cut to capacity and marked incomplete,
        // rather than refused.
        QTest::newRow("one too many") << QByteArray(full + 1, 'x') << false << full;
        // CR LF counts as one character in the editor.
        QByteArray pairs;
        // Each "x\r\n" becomes two characters in the editor, x and one line break, so full / 2
        // pairs are expected to fill it exactly.
        for (int i = 0; i < full / 2; ++i)
            pairs += "x\r\n";
        QTest::newRow("CR LF pairs that fit") << pairs << true << full;
        QTest::newRow("far too large") << QByteArray(10 * full, 'x') << false << full;
        QTest::newRow("empty") << QByteArray() << true << 0;
    }

    void readsNoMoreThanTheEditorHolds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QFETCH(int, characters);
        // Every row rewrites the same read.txt, so each row reads only its own bytes.
        const QString path = dir_.filePath(QStringLiteral("read.txt"));
        composertest::writeBytes(path, bytes);
        const auto file = readTextFile(QFile::encodeName(path));
        QVERIFY(file);
        QCOMPARE(file->complete, complete);
        QCOMPARE(file->content.text.size(), characters);
    }

    void readsOnlyRegularFiles()
    {
        const QByteArray fifo = QFile::encodeName(dir_.filePath(QStringLiteral("pipe")));
        // A FIFO with no writer on the other end.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QString error;
        // A pipe would be read for ever; a folder holds no text.
        QCOMPARE(readTextFile(fifo, &error), std::nullopt);
        QVERIFY(!error.isEmpty());
        // A folder and a missing file are both refused the same way as the pipe.
        QCOMPARE(readTextFile(QFile::encodeName(dir_.path()), &error), std::nullopt);
        QCOMPARE(readTextFile(QFile::encodeName(dir_.filePath(QStringLiteral("missing.txt"))), &error), std::nullopt);
    }

    void writesThroughLinksAndKeepsPermissions()
    {
        const QString target = dir_.filePath(QStringLiteral("target.txt"));
        const QString link = dir_.filePath(QStringLiteral("link.txt"));
        composertest::writeBytes(target, "old");
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(QFile::link(target, link));
        QString error;
        QVERIFY2(writeFileSafely(QFile::encodeName(link), "new", &error), qPrintable(error));
        // The write goes through the link to its target, and the link itself stays a link.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(composertest::readBytes(target), QByteArray("new"));
        // The mask keeps the owner, user, group and other bits. The user bits appear as well
        // because the test's user owns the file.
        QCOMPARE(QFile::permissions(target) & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadOther);
    }

    void failedWriteLeavesTheOldFile()
    {
        // A full disk: the new text does not fit, the old one stays whole
        // and no temporary file is left behind.
        const QString old = dir_.filePath(QStringLiteral("full/old.txt"));
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("full")));
        composertest::writeBytes(old, QByteArray(1000, 'o'));
        QString error;
        {
            // The limit is held only inside the braces, so the read and the listing after it run
            // without it.
            composertest::FileSizeLimit limit(4096);
            QVERIFY(!writeFileSafely(QFile::encodeName(old), QByteArray(100000, 'n'), &error));
        }
        QCOMPARE(composertest::readBytes(old), QByteArray(1000, 'o'));
        // Only old.txt is listed, so no temporary file was left in the folder.
        QCOMPARE(QDir(dir_.filePath(QStringLiteral("full"))).entryList(QDir::Files), QStringList{"old.txt"});
        const QString path = dir_.filePath(QStringLiteral("gone/a.txt"));
        // The folder "gone" does not exist, so the write fails with a message and creates nothing.
        QVERIFY(!writeFileSafely(QFile::encodeName(path), "text", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
        // A folder of that name is not replaced by a file.
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(!writeFileSafely(QFile::encodeName(dir_.filePath(QStringLiteral("folder"))), "text", &error));
        QVERIFY(QFileInfo(dir_.filePath(QStringLiteral("folder"))).isDir());
    }

private:
    QTemporaryDir dir_;
};

// A main without a GUI application, since nothing here is shown on a screen.
QTEST_GUILESS_MAIN(StreamTextTest)
#include "streamtext_test.moc"
