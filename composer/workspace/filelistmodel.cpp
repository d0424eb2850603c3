// SPDX-License-Identifier: Apache-2.0
#include "workspace/filelistmodel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace {

const QString fileListMark = QStringLiteral("application/x-korvel-file-list");

// Bytes appear in names as \xNN, in capitals.
void appendEscaped(QString &text, const unsigned char *bytes, int count)
{
    // Each byte becomes two capital hex digits, high half first: the byte 0xE9 becomes the four
    // characters \xE9.
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        text += QLatin1String("\\x");
        text += QLatin1Char(digits[bytes[i] >> 4]);
        text += QLatin1Char(digits[bytes[i] & 0xF]);
    }
}

// The length of the well-formed UTF-8 sequence at bytes, and its code
// point; 0 when the bytes there are not one.
int utf8Sequence(const unsigned char *bytes, qsizetype left, char32_t *code)
{
    // A byte below 0x80 is ASCII and a whole sequence on its own; the caller never passes an empty
    // rest, so bytes[0] is always there.
    const unsigned char lead = bytes[0];
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    int length = 0;
    // Only the second byte has a range that depends on the lead; every later byte must be 0x80 to
    // 0xBF.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, so two-byte leads begin at
    // 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        *code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        *code = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        *code = lead & 0x07;
        // After 0xF0 a second byte below 0x90 would spell a code point that fits in three bytes,
        // an overlong form.
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        // Continuation bytes 0x80 to 0xBF, and 0xF5 to 0xFF, never start a sequence.
        return 0;
    }
    // A sequence cut short by the end of the name is not well-formed, so the caller escapes its
    // bytes one at a time.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = bytes[i];
        // Each continuation adds six bits: E2 80 AE gives 0x02, then 0x80, then 0x202E, so the
        // length is 3 and the code point U+202E.
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
        *code = (*code << 6) | (next & 0x3F);
    }
    return length;
}

// Characters that would break the line or turn the text around, so that a
// name shown would not be the name it is.
bool hidesItself(char32_t code)
{
    // Other_Control takes in tab, newline and the other C0 and C1 controls; U+202A to U+202E are
    // the bidirectional embeddings and overrides, U+2066 to U+2069 the isolates.
    const QChar::Category category = QChar::category(code);
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

FileListModel::FileListModel(QObject *parent) : QAbstractListModel(parent)
{
    // Names sorted as the file managers of the user's language sort them.
    collator_.setNumericMode(true);
    // Numeric mode puts "file2" before "file10"; case-insensitivity puts "B.txt" between "a.txt"
    // and "c.txt".
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    refreshDue_.setSingleShot(true);
    refreshDue_.setInterval(50);
    connect(&refreshDue_, &QTimer::timeout, this, &FileListModel::refresh);
    // Each change only starts the single-shot timer again, and a running timer started again
    // begins its wait anew, so a burst of changes closer together than the interval gives one
    // refresh after the last of them.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { refreshDue_.start(); });
}

QString FileListModel::readableName(const QByteArray &name)
{
    QString shown;
    // One character per byte is the least a name takes; escapes only make it longer.
    shown.reserve(name.size());
    const auto *bytes = reinterpret_cast<const unsigned char *>(name.constData());
    for (qsizetype i = 0; i < name.size();) {
        char32_t code = 0;
        const int length = utf8Sequence(bytes + i, name.size() - i, &code);
        // A byte that starts no well-formed sequence is escaped alone and decoding resumes at the
        // very next byte, so one stray byte does not swallow the valid characters after it.
        if (length == 0) {
            appendEscaped(shown, bytes + i, 1);
            ++i;
            continue;
        }
        if (hidesItself(code))
            appendEscaped(shown, bytes + i, length);
        else
            shown += QString::fromUcs4(&code, 1);
        i += length;
    }
    return shown;
}

void FileListModel::setFolder(const QByteArray &folder)
{
    // The whole list is replaced at once, so the view is reset and loses its selection, unlike a
    // refresh of the same folder.
    beginResetModel();
    folder_ = folder;
    entries_ = timedScan();
    endResetModel();
    // Watching follows the scan, so the watched path is switched to the new folder.
    watch();
}

void FileListModel::setNameFilters(const QStringList &filters)
{
    filters_.clear();
    for (const QString &pattern : filters)
        filters_ << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                       QRegularExpression::CaseInsensitiveOption);
    // A refresh rather than a reset: files the new patterns keep stay in their rows, the rest
    // leave as removed rows.
    refresh();
}

void FileListModel::watch()
{
    const QString path = QFile::decodeName(folder_);
    const QStringList watched = watcher_.directories();
    // Already watching exactly this folder: refresh calls this every time, and this check keeps
    // that from dropping and adding the same path.
    if (watched == QStringList{path})
        return;
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    if (!folder_.isEmpty())
        watcher_.addPath(path);
}

bool FileListModel::passes(const QString &shown) const
{
    return filters_.isEmpty() ||
           std::any_of(filters_.cbegin(), filters_.cend(),
                       [&shown](const QRegularExpression &filter) { return filter.match(shown).hasMatch(); });
}

bool FileListModel::before(const Entry &a, const Entry &b) const
{
    // Names the collator holds equal still have one order: by their bytes.
    const int order = collator_.compare(a.shown, b.shown);
    // The byte order breaks ties, so two names never compare equal: "a.txt" and "A.txt" collate
    // the same case-insensitively and "A.txt" then comes first. The walk in refresh needs this
    // single strict order in both lists it compares.
    return order != 0 ? order < 0 : a.name < b.name;
}

QList<FileListModel::Entry> FileListModel::scan() const
{
    QList<Entry> found;
    if (folder_.isEmpty())
        return found;
    // The folder is opened by its bytes, so a folder name that is not UTF-8 is still reached.
    DIR *dir = ::opendir(folder_.constData());
    if (!dir)
        return found;
    while (const dirent *entry = ::readdir(dir)) {
        // Hidden files stay out, and so do "." and "..".
        if (entry->d_name[0] == '.')
            continue;
        bool file = entry->d_type == DT_REG;
        // DT_UNKNOWN comes from file systems that do not fill in the type; fstatat with no flags
        // follows a link, so a link to a regular file is listed, one to a folder or a dangling one
        // is not.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A link counts as the file it leads to; a dangling one is not
            // listed.
            struct stat st;
            file = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!file)
            continue;
        const QByteArray name(entry->d_name);
        QString shown = readableName(name);
        // Filters are applied while reading, so entries_ never holds a file the patterns leave
        // out.
        if (passes(shown))
            found << Entry{name, std::move(shown)};
    }
    ::closedir(dir);
    // Sorted with before, the one order refresh walks by.
    std::sort(found.begin(), found.end(), [this](const Entry &a, const Entry &b) { return before(a, b); });
    return found;
}

QList<FileListModel::Entry> FileListModel::timedScan()
{
    QElapsedTimer reading;
    reading.start();
    QList<Entry> found = scan();
    // A scan of 30 ms sets the next wait to 60 ms; one of 10 ms gives the floor of 50 ms; anything
    // past 5 s gives the ceiling of 10 s.
    refreshDue_.setInterval(static_cast<int>(std::clamp<qint64>(2 * reading.elapsed(), 50, 10000)));
    return found;
}

void FileListModel::refresh()
{
    // A refresh called directly (by setNameFilters) takes the place of one already waiting on the
    // timer.
    refreshDue_.stop();
    // A folder removed and made again is watched again.
    watch();
    const QList<Entry> fresh = timedScan();
    // A copy, because entries_ is changed while the walk goes on: i walks old, j walks fresh, row
    // is where entries_ as changed so far stands.
    const QList<Entry> old = entries_;
    // Both lists are in the same order: one walk finds the runs of entries
    // gone and come, and the entries that stay keep their rows (and the
    // view its selection).
    int row = 0;
    qsizetype i = 0, j = 0;
    while (i < old.size() || j < fresh.size()) {
        // The same name in both lists is the same entry: it keeps its row.
        if (i < old.size() && j < fresh.size() && old[i].name == fresh[j].name) {
            ++i, ++j, ++row;
            continue;
        }
        qsizetype gone = i;
        // Old entries that sort before the next fresh one are not in fresh. With old a, b, d and
        // fresh a, c, d: at b and c, b comes first, so row 1 is removed; then c comes before d and
        // is inserted at row 1; then d matches d.
        while (gone < old.size() && (j == fresh.size() || before(old[gone], fresh[j])))
            ++gone;
        if (gone > i) {
            // The rows before row already match, so the run gone sits at row through row plus its
            // length minus one.
            beginRemoveRows({}, row, row + static_cast<int>(gone - i) - 1);
            entries_.remove(row, gone - i);
            endRemoveRows();
            i = gone;
            continue;
        }
        qsizetype came = j;
        while (came < fresh.size() && (i == old.size() || before(fresh[came], old[i])))
            ++came;
        if (came == j) {
            // Only a collation that contradicts itself gets here.
            beginResetModel();
            entries_ = fresh;
            endResetModel();
            return;
        }
        beginInsertRows({}, row, row + static_cast<int>(came - j) - 1);
        // The rows before row stay, the run that came goes in, and the rest of entries_ follows
        // unchanged.
        entries_ = entries_.first(row) + fresh.mid(j, came - j) + entries_.sliced(row);
        endInsertRows();
        // The inserted entries already match fresh[j] to fresh[came - 1], so the walk steps past
        // them.
        row += static_cast<int>(came - j);
        j = came;
    }
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    // An index of another model, with a parent, or with a row past the end gets no data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return entries_[index.row()].shown;
    case Qt::DecorationRole:
        // A null icon gives no decoration at all rather than an empty one.
        return icon_.isNull() ? QVariant() : QVariant(icon_);
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Entries can be dragged but no entry takes a drop.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QByteArray FileListModel::fileName(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return entries_[index.row()].name;
}

QModelIndex FileListModel::indexOf(const QByteArray &fileName) const
{
    // Names in a folder are unique, so the first match is the only one.
    for (qsizetype row = 0; row < entries_.size(); ++row)
        if (entries_[row].name == fileName)
            return index(static_cast<int>(row));
    return {};
}

QByteArray FileListModel::filePath(const QModelIndex &index) const
{
    const QByteArray name = fileName(index);
    // An empty name means the index is not an entry.
    if (name.isEmpty())
        return {};
    // The folder "/tmp" and the name "a.txt" give "/tmp/a.txt"; the folder "/" gives "/a.txt"
    // without a doubled slash.
    return folder_.endsWith('/') ? folder_ + name : folder_ + '/' + name;
}

QStringList FileListModel::mimeTypes() const
{
    // The URI list is for other programs; the mark tells a drop that the drag came out of a file
    // list.
    return {QStringLiteral("text/uri-list"), fileListMark};
}

QMimeData *FileListModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> urls;
    QByteArray first;
    for (const QModelIndex &index : indexes) {
        const QByteArray path = filePath(index);
        // Indexes that are not entries add nothing to the drag.
        if (path.isEmpty())
            continue;
        if (first.isEmpty())
            first = path;
        // Percent-encoded from the bytes, the address names the very file
        // to other programs too.
        urls << QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
    }
    if (urls.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setUrls(urls);
    // The mark carries the name as bytes.
    data->setData(fileListMark, first);
    return data;
}

bool FileListModel::isFromList(const QMimeData *data)
{
    return data && data->hasFormat(fileListMark);
}

QByteArray FileListModel::draggedFile(const QMimeData *data)
{
    if (!data)
        return {};
    // A mark holding a full name starting with "/" is used as it stands, bytes and all; otherwise
    // the first URL is read.
    if (const QByteArray marked = data->data(fileListMark); marked.startsWith('/'))
        return marked;
    // A URL that is not a local file gives no name.
    if (!data->hasUrls() || data->urls().isEmpty() || !data->urls().constFirst().isLocalFile())
        return {};
    // The fully encoded path is all ASCII, so toLatin1 loses nothing, and undoing the percent
    // escapes gives back the very bytes: "%E9" becomes the byte 0xE9, whatever the encoding of the
    // rest.
    return QByteArray::fromPercentEncoding(data->urls().constFirst().path(QUrl::FullyEncoded).toLatin1());
}
