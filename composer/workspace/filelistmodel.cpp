// SPDX-License-Identifier: Apache-2.0
#include "workspace/filelistmodel.h"

#include <QMimeData>
#include <QUrl>

namespace {

const QString fileListMark = QStringLiteral("application/x-korvel-file-list");

}  // namespace

QMimeData *FileListModel::mimeData(const QModelIndexList &indexes) const
{
    QMimeData *data = QFileSystemModel::mimeData(indexes);
    if (data)
        data->setData(fileListMark, "1");
    return data;
}

bool FileListModel::isFromList(const QMimeData *data)
{
    return data && data->hasFormat(fileListMark);
}

QString FileListModel::draggedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return {};
    return data->urls().constFirst().toLocalFile();
}
