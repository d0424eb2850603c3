// SPDX-License-Identifier: Apache-2.0
#include "platform/filedialog.h"

#include "platform/messagebox.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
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

// The toolkit's dialog reads a typed name that holds a double quote as a
// list of quoted names ("a" "b") and keeps only what stands between the
// quotes: quote"and'apos.sim would become and'apos.sim, and the question
// before replacing a file would be asked about that other name. The
// composer's dialogs choose one file or folder, so a name typed with a
// quote is taken as it stands, and checked here as the toolkit checks
// the others.
class OneNameDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // Follows the typed name; call once the dialog's mode is set.
    void watchTypedName()
    {
        if (QLineEdit *edit = nameField())
            connect(edit, &QLineEdit::textChanged, this, &OneNameDialog::updateAcceptButton);
    }

    // The name chosen, once the dialog was accepted.
    QString chosen() const
    {
        if (!taken_.isEmpty())
            return taken_;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.constFirst();
    }

    void accept() override
    {
        QLineEdit *edit = nameField();
        const QString typed = edit ? edit->text() : QString();
        if (!typed.contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        const QFileInfo info = typedFile(typed);
        if (fileMode() == Directory) {
            if (!info.isDir()) {
                MessageBox::tell(this, Icon::Warning,
                                 QStringLiteral("Directory:\r%1\rnot found.").arg(info.fileName()));
                return;
            }
        } else if (info.isDir()) {
            // As with any folder's name: the dialog goes into it.
            setDirectory(info.filePath());
            edit->clear();
            return;
        } else {
            if (acceptMode() == AcceptOpen && !info.exists()) {
                MessageBox::tell(this, Icon::Warning,
                                 QStringLiteral("%1\rFile not found.\rPlease verify the correct file name was given.")
                                     .arg(info.fileName()));
                return;
            }
            if (acceptMode() == AcceptSave && info.exists() &&
                MessageBox::ask(this, Icon::Warning,
                                QStringLiteral("%1 already exists.\rDo you want to replace it?").arg(info.fileName()),
                                Yes | No) != Yes)
                return;
        }
        taken_ = info.filePath();
        QDialog::accept();
    }

private:
    QLineEdit *nameField() const { return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

    // What a typed name stands for, with the default suffix added to a
    // file name without a dot, as the toolkit adds it.
    QFileInfo typedFile(const QString &typed) const
    {
        QFileInfo info(directory().absoluteFilePath(typed));
        if (fileMode() != Directory && !info.isDir() && !defaultSuffix().isEmpty() &&
            !info.fileName().contains(QLatin1Char('.')))
            info.setFile(info.filePath() + QLatin1Char('.') + defaultSuffix());
        return info;
    }

    // Runs after the toolkit has judged the typed text as a list of names.
    void updateAcceptButton(const QString &typed)
    {
        auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QPushButton *button =
            buttons ? buttons->button(acceptMode() == AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save)
                    : nullptr;
        if (!button || !typed.contains(QLatin1Char('"')))
            return;
        const QFileInfo info = typedFile(typed);
        button->setEnabled(fileMode() == Directory ? info.isDir()
                                                   : acceptMode() == AcceptSave || info.exists());
    }

    QString taken_;
};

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
    OneNameDialog dialog(parent, request.title, request.folder);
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
    dialog.watchTypedName();
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen();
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
