// SPDX-License-Identifier: Apache-2.0
// Where the composer finds the files it ships with: its data files (lists,
// plug-ins), its help documents and the helper that runs plug-ins. The same order as the engine's own
// search: beside the program first, so that the build tree and a portable
// folder carry their own files; then the installed folders, found from the
// program's folder by the path from the install's bin folder, so that an
// installed tree still works once moved; then the folders configured when
// the composer was built.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

class DataFolders {
public:
    // The folders searched for data files, in order.
    static QStringList dataFolders();
    // The folders searched for help documents, in order: the program's own,
    // the installed doc and data folders found from it, then the configured
    // doc and data folders.
    static QStringList helpFolders();

    // The full name of the first file of that name in the folders, or an
    // empty text when none holds it.
    static QString find(const QStringList &folders, const QString &name);
    static QString findDataFile(const QString &name) { return find(dataFolders(), name); }
    static QString findHelpDocument(const QString &name) { return find(helpFolders(), name); }

    // The plugins folder of the first data folder that has one; the
    // program's own folder when none has.
    static QString pluginFolder();
    // The helper program that runs plug-ins: beside the program, then in the
    // installed helper folder found from it, then in the configured one. An
    // empty text when it is in none of them.
    static QString pluginHost();

    // Tests: searches below this folder as if the program lay in it.
    static void setProgramFolder(const QString &folder);
};

}  // namespace platform
