// SPDX-License-Identifier: Apache-2.0
#include "composertest.h"

#include "commands/document.h"
#include "model/publication.h"
#include "platform/desktop.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "platform/settings.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <clocale>
#include <csignal>
#include <cstdio>

namespace composertest {

// Switches the message box, file dialog, modal and desktop seams to test mode and keeps settings
// in settings.ini inside dir. It then resets the seams so nothing queued before is left. Call it
// once, before any workspace is made.
void useSeams(const QTemporaryDir &dir)
{
    platform::MessageBox::setTestMode(true);
    platform::FileDialog::setTestMode(true);
    platform::setModalTestMode(true);
    platform::Desktop::setTestMode(true);
    platform::Settings::useFile(dir.filePath(QStringLiteral("settings.ini")));
    resetSeams();
}

QStringList shownTexts()
{
    QStringList texts;
    for (const platform::ShownBox &box : platform::MessageBox::shown())
        texts << box.text;
    return texts;
}

// Empties every queue the seams hold: shown boxes, the message box answerer, file dialog names,
// modal handlers and desktop calls.
void resetSeams()
{
    platform::MessageBox::clearShown();
    platform::MessageBox::setAnswerer({});
    platform::FileDialog::clear();
    platform::clearModalHandlers();
    platform::Desktop::clear();
}

// The old file is removed first, so initdir is the only key left. The QSettings object writes the
// file when it goes out of scope, before the caller goes on.
void startIn(const QTemporaryDir &dir, const QString &folder)
{
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    QFile::remove(file);
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("Settings/initdir"), folder);
}

// The seams are reset and the settings file is written before the Workspace is constructed, so the
// new workspace starts in folder. An invalid size keeps the workspace's own size.
std::unique_ptr<Workspace> showWorkspace(const QTemporaryDir &dir, const QString &folder, QSize size)
{
    resetSeams();
    startIn(dir, folder);
    auto workspace = std::make_unique<Workspace>();
    if (size.isValid())
        workspace->resize(size);
    workspace->show();
    // A window that never appears gives null, so the caller's check fails.
    if (!QTest::qWaitForWindowExposed(workspace.get()))
        return nullptr;
    // Under a window manager the window takes the keyboard once it has
    // activated it, which a loaded machine may take a moment to do; a test
    // that gives a frame the focus before then sees no focus arrive.
    workspace->activateWindow();
    // A window that is not activated only warns, so the test still runs.
    if (!QTest::qWaitForWindowActive(workspace.get()))
        qWarning("the workspace's window was not activated");
    return workspace;
}

void closeWorkspace(std::unique_ptr<Workspace> &workspace)
{
    // Marking the document saved means its destruction asks no quit question. A null pointer is
    // left as it is.
    if (workspace)
        workspace->document().markSaved();
    workspace.reset();
}

// The drop is sent only when the enter event was accepted. True means the drag was taken, not that
// the drop did anything.
bool dragAndDrop(QWidget *target, const QMimeData *data, QPoint at)
{
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return true;
}

namespace {

// Output and error output are merged. Status is -1 when the program takes more than 60 seconds or
// does not exit normally.
QString run(const QString &program, const QStringList &arguments, int *status)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        *status = -1;
        return program + QStringLiteral(" did not finish");
    }
    *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

}  // namespace

// Each call writes one absolute path as a line. The checker answers with "reader<TAB>complaint"
// lines and ends with a lone ".". A checker that is not running is started again.
QString pdfReadersComplaint(const QString &path)
{
    // The readers every test PDF is checked with (tests/support/pdfreaders.mjs),
    // through the launcher beside the test programs: one checker serves all
    // the calls of a test program. It ends with the program, its input ending.
    static QProcess *checker = nullptr;
    if (!checker || checker->state() != QProcess::Running) {
        delete checker;
        checker = new QProcess;
        checker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        checker->start(QCoreApplication::applicationDirPath() + QStringLiteral("/pdfreaders"),
                       {QStringLiteral("--serve")});
        if (!checker->waitForStarted(60000))
            return QStringLiteral("checker: cannot start ") + checker->program() + QLatin1Char('\n');
    }
    checker->write(QFile::encodeName(QFileInfo(path).absoluteFilePath()) + '\n');
    QString complaint;
    for (;;) {
        while (!checker->canReadLine())
            if (!checker->waitForReadyRead(300000))
                return complaint + QStringLiteral("checker: no answer\n");
        // chopped(1) drops the line's newline.
        const QString line = QString::fromLocal8Bit(checker->readLine()).chopped(1);
        if (line == QLatin1String("."))
            return complaint;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        complaint += line.left(tab) + QStringLiteral(": ") + line.mid(tab + 1) + QLatin1Char('\n');
    }
}

QString pdfText(const QString &path)
{
    int status = 0;
    // The exit status is ignored; the text includes any error output.
    return run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}, &status);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

bool commaLocale()
{
    char text[16];
    // 1.5 prints as "1.5" or "1,5", so the character at index 1 is the decimal separator.
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return text[1] == ',';
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &old_);
    // SIGXFSZ is ignored before the limit is lowered. A write past the limit then fails instead of
    // ending the process. Only the soft limit changes.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit is restored before the old handler, so no SIGXFSZ can arrive under that handler
    // while the low limit still holds.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

bool localeAsExpected()
{
    // True when the variable is unset or empty.
    return qEnvironmentVariableIsEmpty("KORDOC_EXPECT_COMMA_LOCALE") || commaLocale();
}

WorkspaceSuite::WorkspaceSuite(QSize size, bool freshFolder) : size_(size), freshFolder_(freshFolder) {}

WorkspaceSuite::~WorkspaceSuite() = default;

void WorkspaceSuite::initTestCase()
{
    QVERIFY(dir_.isValid());
    useSeams(dir_);
}

void WorkspaceSuite::init()
{
    // A fresh folder is made and filled before the workspace starts in it. Otherwise the suite's
    // own folder is used.
    if (freshFolder_) {
        folder_ = std::make_unique<QTemporaryDir>();
        fillFolder(folder_->path());
    }
    workspace_ = showWorkspace(dir_, freshFolder_ ? folder_->path() : dir_.path(), size_);
    QVERIFY(workspace_);
}

void WorkspaceSuite::cleanup()
{
    closeWorkspace(workspace_);
}

}  // namespace composertest
