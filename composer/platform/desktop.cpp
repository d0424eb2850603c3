// SPDX-License-Identifier: Apache-2.0
#include "platform/desktop.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

struct Seam {
    bool testMode = false;
    bool openResult = true;
    QList<QUrl> opened;
};

Seam &seam()
{
    static Seam instance;
    return instance;
}

// Whether the desktop names a program for files of this one's type. The
// launcher reports a start as a success even when it then finds no
// program and gives up; its own query tells beforehand. Where it cannot
// be asked, the launcher decides.
bool hasProgramFor(const QString &file)
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    const QString type = QMimeDatabase().mimeTypeForFile(file).name();
    QProcess process;
    process.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished();
        return true;
    }
    return process.exitStatus() == QProcess::NormalExit && !process.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool Desktop::open(const QUrl &url)
{
    if (seam().testMode) {
        seam().opened.append(url);
        return seam().openResult;
    }
    if (url.isLocalFile() && !hasProgramFor(url.toLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}

void Desktop::setTestMode(bool on)
{
    seam().testMode = on;
}

void Desktop::setOpenResult(bool opened)
{
    seam().openResult = opened;
}

const QList<QUrl> &Desktop::opened()
{
    return seam().opened;
}

void Desktop::clear()
{
    seam().opened.clear();
    seam().openResult = true;
}

}  // namespace platform
