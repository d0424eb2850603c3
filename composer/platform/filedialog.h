// SPDX-License-Identifier: Apache-2.0
// File and folder dialogs. Filters are written as the composer states
// them, "Description (*.a)|*.a;*.b|All files (*.*)|*.*", and turned into
// the toolkit's form here. Tests queue the names a user would choose.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace platform {

struct FileRequest {
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    QString title;
    QString folder;         // where the dialog starts
    QString filter;         // "Description|patterns|..." pairs
    QString defaultName;    // preset name, for example "new.pdf"
    QString defaultSuffix;  // appended when the name typed has none, without the dot
};

class FileDialog {
public:
    // The chosen file's full name, or an empty text when the user cancelled.
    // Save dialogs ask before overwriting an existing file. A typed name is
    // one name as it stands, double quotes included.
    static QString choose(QWidget *parent, const FileRequest &request);

    // "Text files (*.txt)|*.txt|All files (*.*)|*.*" as
    // "Text files (*.txt);;All files (*)".
    static QString toolkitFilter(const QString &filter);

    // Test seam: in test mode each dialog takes the next queued name (an
    // empty name is Cancel) and records its request.
    static void setTestMode(bool on);
    static void queueName(const QString &name);
    static const QList<FileRequest> &requests();
    static void clear();
};

}  // namespace platform
