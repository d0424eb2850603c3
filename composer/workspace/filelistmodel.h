// SPDX-License-Identifier: Apache-2.0
// The working folder's files as the control panel lists them, and what a
// drag out of that list carries: its entries are marked, so that only they
// make snippets on a page, and a drop on the list without the mark is a
// picture from another program.
#pragma once

#include <QFileSystemModel>

class FileListModel : public QFileSystemModel {
public:
    using QFileSystemModel::QFileSystemModel;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    // Whether a drag came out of a file list.
    static bool isFromList(const QMimeData *data);
    // The first file a drag carries; empty when it carries none.
    static QString draggedFile(const QMimeData *data);
};
