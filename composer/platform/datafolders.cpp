// SPDX-License-Identifier: Apache-2.0
#include "platform/datafolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// Set by setProgramFolder; a function-local static, so it exists at its first use. Empty means no
// override.
QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QCoreApplication::applicationDirPath();
}

// Each folder once, in the order first met.
void append(QStringList &folders, const QString &folder)
{
    // cleanPath makes "/opt/x/bin/../share" and "/opt/x/share" one entry, so the same folder
    // reached two ways is searched once.
    const QString clean = QDir::cleanPath(folder);
    if (!clean.isEmpty() && !folders.contains(clean))
        folders << clean;
}

QString below(const QString &base, const char *relative)
{
    return base + QLatin1Char('/') + QString::fromUtf8(relative);
}

}  // namespace

// The program folder first, then the data folder found from it by a relative path, then the
// configured absolute one.
QStringList DataFolders::dataFolders()
{
    const QString program = programFolder();
    QStringList folders;
    append(folders, program);
    append(folders, below(program, KORVEL_BINDIR_TO_DATA));
    append(folders, QString::fromUtf8(KORVEL_FULL_DATADIR));
    return folders;
}

QStringList DataFolders::helpFolders()
{
    const QString program = programFolder();
    QStringList folders;
    append(folders, program);
    append(folders, below(program, KORVEL_BINDIR_TO_DOC));
    append(folders, below(program, KORVEL_BINDIR_TO_DATA));
    append(folders, QString::fromUtf8(KORVEL_FULL_DOCDIR));
    append(folders, QString::fromUtf8(KORVEL_FULL_DATADIR));
    return folders;
}

QString DataFolders::find(const QStringList &folders, const QString &name)
{
    for (const QString &folder : folders) {
        // Only regular files match: a folder of the wanted name is passed over.
        const QFileInfo file(QDir(folder).filePath(name));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

QString DataFolders::pluginFolder()
{
    for (const QString &folder : dataFolders()) {
        const QFileInfo plugins(QDir(folder).filePath(QStringLiteral("plugins")));
        if (plugins.isDir())
            return plugins.absoluteFilePath();
    }
    // With no plugins folder in any data folder, the program folder, cleaned like the searched
    // folders.
    return QDir::cleanPath(programFolder());
}

QString DataFolders::pluginHost()
{
    const QString program = programFolder();
    QStringList folders;
    append(folders, program);
    append(folders, below(program, KORVEL_BINDIR_TO_HELPER));
    append(folders, QString::fromUtf8(KORVEL_FULL_HELPERDIR));
    const QString host = find(folders, QStringLiteral(KORVEL_PLUGIN_HOST));
    // A host that is found but cannot be run counts as absent.
    return QFileInfo(host).isExecutable() ? host : QString();
}

// An empty folder removes the override, so the executable's own folder is used again.
void DataFolders::setProgramFolder(const QString &folder)
{
    programFolderOverride() = folder;
}

}  // namespace platform
