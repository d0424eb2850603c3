#include "platform/filedialog.h"

#include <QFileDialog>
#include <QQueue>
#include <QRegularExpression>

namespace platform {

namespace {

struct Seam {
    bool testMode = false;
    QQueue<QString> names;
    QList<FileRequest> requests;
};

Seam &seam()
{
    static Seam instance;
    return instance;
}

}  // namespace

QString FileDialog::toolkitFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // The description may carry its own pattern list; the toolkit reads
        // the patterns from the parentheses, so they must be the real ones.
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");  // names without a dot are files too
        filters << description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}

QString FileDialog::choose(QWidget *parent, const FileRequest &request)
{
    Seam &s = seam();
    if (s.testMode) {
        s.requests.append(request);
        return s.names.isEmpty() ? QString() : s.names.dequeue();
    }
    QFileDialog dialog(parent, request.title, request.folder);
    // The toolkit's own dialog behaves the same on every desktop and can be
    // driven by the keyboard and by assistive technology.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (request.kind == FileRequest::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setNameFilter(toolkitFilter(request.filter));
        if (!request.defaultSuffix.isEmpty())
            dialog.setDefaultSuffix(request.defaultSuffix);
        if (request.kind == FileRequest::Save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
        } else {
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        if (!request.defaultName.isEmpty())
            dialog.selectFile(request.defaultName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void FileDialog::setTestMode(bool on)
{
    seam().testMode = on;
}

void FileDialog::queueName(const QString &name)
{
    seam().names.enqueue(name);
}

const QList<FileRequest> &FileDialog::requests()
{
    return seam().requests;
}

void FileDialog::clear()
{
    seam().names.clear();
    seam().requests.clear();
}

}  // namespace platform
