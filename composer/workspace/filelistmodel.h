// SPDX-License-Identifier: Apache-2.0
// The working folder's files as the control panel lists them, and what a
// drag out of that list carries: its entries are marked, so that only they
// make snippets on a page, and a drop on the list without the mark is a
// picture from another program.
//
// A file's name is kept as the bytes the folder holds, whatever they are:
// a name that is not UTF-8 is listed like any other, shown with the bytes
// that do not decode written as \xE9, and names that very file wherever it
// goes (a drag, a snippet, Delete). Qt's own file-system model turns names
// into text and loses such files, hence this one. It lists the folder's
// regular files (links to them included), not folders, hidden files or
// dangling links, sorted as the user's locale sorts names, and follows the
// folder as files come and go.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QCollator>
#include <QFileSystemWatcher>
#include <QIcon>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>

class FileListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit FileListModel(QObject *parent = nullptr);

    // The folder listed, as the file system spells it. Setting another one
    // lists it afresh.
    QByteArray folder() const { return folder_; }
    void setFolder(const QByteArray &folder);
    // Wildcard patterns ("*.txt"), case not counted; a file is listed when
    // one of them matches its name as shown. Without patterns every file
    // is listed.
    void setNameFilters(const QStringList &filters);
    // The icon every entry shows.
    void setFileIcon(const QIcon &icon) { icon_ = icon; }

    // The full name of an entry's file, and its name in the folder, as
    // bytes; empty for an index that is not an entry.
    QByteArray filePath(const QModelIndex &index) const;
    QByteArray fileName(const QModelIndex &index) const;
    // The entry of the file of that name in the folder; invalid when the
    // list does not hold it.
    QModelIndex indexOf(const QByteArray &fileName) const;

    // How a name is shown: UTF-8 decoded, with each byte that does not
    // decode, and each byte of a control character or of one that breaks
    // the line or turns the text around, written as \xNN: nothing in a
    // name is hidden.
    static QString readableName(const QByteArray &name);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    // Whether a drag came out of a file list.
    static bool isFromList(const QMimeData *data);
    // The full name of the first file a drag carries, exactly as the file
    // system spells it; empty when it carries none.
    static QByteArray draggedFile(const QMimeData *data);

private:
    struct Entry {
        QByteArray name;
        QString shown;
    };

    // Reads the folder again and brings the list in step with it, entry by
    // entry, so that the view keeps its selection.
    void refresh();
    QList<Entry> scan() const;
    // Scans, and waits twice as long as that took before the next scan.
    QList<Entry> timedScan();
    bool passes(const QString &shown) const;
    bool before(const Entry &a, const Entry &b) const;
    void watch();

    QByteArray folder_;
    QList<Entry> entries_;
    QList<QRegularExpression> filters_;
    QCollator collator_;
    QIcon icon_;
    QFileSystemWatcher watcher_;
    // Many changes at once (a copy of a hundred files) are read once, and
    // a folder of many files that keeps changing is read at most a third
    // of the time.
    QTimer refreshDue_;
};
