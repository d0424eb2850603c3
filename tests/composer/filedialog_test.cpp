// SPDX-License-Identifier: Apache-2.0
// The file dialogs as the user meets them: the toolkit's own dialog, a
// name typed into its name field and Enter pressed.
#include "composertest.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using platform::FileRequest;

Q_DECLARE_METATYPE(FileRequest::Kind)

namespace {

// Opens the dialog of the request, types `typed` into its name field and
// presses Enter; a dialog still open after that is cancelled. `ready`
// tells whether its Open or Save button could be clicked instead.
QString typeIntoDialog(const FileRequest &request, const QString &typed, bool *ready)
{
    bool typedIn = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (typedIn) {
            dialog->reject();
            return;
        }
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, typed);
        // The name completer's list would take the Enter key.
        if (field->completer() && field->completer()->popup())
            field->completer()->popup()->hide();
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        const QPushButton *button = buttons->button(
            request.kind == FileRequest::Open ? QDialogButtonBox::Open : QDialogButtonBox::Save);
        *ready = button && button->isEnabled();
        QTest::keyClick(field, Qt::Key_Return);
        typedIn = true;
    });
    driver.start(50);
    return platform::FileDialog::choose(nullptr, request);
}

}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The toolkit's dialog keeps its history in the user's settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
        composertest::useSeams(dir_);
        platform::FileDialog::setTestMode(false);
    }

    void init() { composertest::resetSeams(); }

    // The toolkit would read a name with a double quote as a list of quoted
    // names and keep only "and'apos.sim"; it is the name as typed, checked
    // as any other name is.
    void aTypedNameIsTakenAsItStands_data()
    {
        QTest::addColumn<FileRequest::Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("exists");       // the file is there before
        QTest::addColumn<int>("answer");        // to the box, if one is shown
        QTest::addColumn<QString>("box");       // the box's text, if one is shown
        QTest::addColumn<QString>("expected");  // the name chosen; empty: none
        const QString quoted = QStringLiteral("quote\"and'apos.sim");
        QTest::newRow("save") << FileRequest::Save << quoted << false << 0 << QString() << quoted;
        QTest::newRow("save, the default suffix added")
            << FileRequest::Save << QStringLiteral("quote\"and'apos") << false << 0 << QString() << quoted;
        QTest::newRow("save, a plain name") << FileRequest::Save << QStringLiteral("plain.sim") << false << 0
                                            << QString() << QStringLiteral("plain.sim");
        const QString replace = quoted + QStringLiteral(" already exists.\rDo you want to replace it?");
        QTest::newRow("save over it, replaced")
            << FileRequest::Save << quoted << true << int(platform::Yes) << replace << quoted;
        QTest::newRow("save over it, kept")
            << FileRequest::Save << quoted << true << int(platform::No) << replace << QString();
        QTest::newRow("open") << FileRequest::Open << quoted << true << 0 << QString() << quoted;
        QTest::newRow("open, not there")
            << FileRequest::Open << quoted << false << 0
            << quoted + QStringLiteral("\rFile not found.\rPlease verify the correct file name was given.")
            << QString();
    }

    void aTypedNameIsTakenAsItStands()
    {
        QFETCH(FileRequest::Kind, kind);
        QFETCH(QString, typed);
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(QString, box);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("quote\"and'apos.sim"));
        if (exists)
            composertest::writeBytes(file, "apage([paper(0,0,8.5,11)],[])\n");
        if (answer)
            platform::MessageBox::queueAnswer(answer);
        bool ready = false;
        const QString chosen = typeIntoDialog(
            {kind, QStringLiteral("A .SIM file"), folder.path(), QStringLiteral("SIM Files (*.sim)|*.sim"),
             QString(), QStringLiteral("sim")},
            typed, &ready);
        QCOMPARE(ready, kind == FileRequest::Save || exists);
        QCOMPARE(chosen, expected.isEmpty() ? QString() : folder.filePath(expected));
        QCOMPARE(composertest::shownTexts(), box.isEmpty() ? QStringList() : QStringList{box});
    }

private:
    QTemporaryDir dir_;
};

QTEST_MAIN(FileDialogTest)
#include "filedialog_test.moc"
