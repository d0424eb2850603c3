// SPDX-License-Identifier: Apache-2.0
#include "editor/copyfromfiledialog.h"

#include "model/streamtext.h"
#include "platform/filedialog.h"
#include "platform/hints.h"
#include "platform/messagebox.h"
#include "platform/modal.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using platform::Icon;
using platform::MessageBox;

namespace {

// Pairs of label and pattern, separated by bars.
const QString textFilter = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");

}  // namespace

CopyFromFileDialog::CopyFromFileDialog(const QFont &font, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyFromFileDialog"));
    setWindowTitle(QStringLiteral("Copy from another file..."));
    auto *column = new QVBoxLayout(this);
    // No margins, and the text area has stretch 1, so it takes all the height the bottom bar
    // leaves.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("copyText"));
    text_->setAccessibleName(QStringLiteral("Text of the other file"));
    // The file is only read: the user selects in it, nothing is changed.
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // No wrapping, so lines appear as the file holds them.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(font);
    column->addWidget(text_, 1);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("copyBottomBar"));
    bar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 2, 2);
    auto *note = new QLabel(
        QStringLiteral(
            "  Select the required text and close the file to paste it into what you are currently editing ..."),
        bar);
    note->setObjectName(QStringLiteral("copyNote"));
    note->setWordWrap(true);
    auto *close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("copyCloseBtn"));
    close->setText(QStringLiteral("&Close"));
    platform::setHint(close, QStringLiteral("Close 'n copy selected text"));
    row->addWidget(note, 1);
    row->addWidget(close);
    column->addWidget(bar);
    // Close only accepts. The selection is read after the window returns, however it was closed.
    connect(close, &QToolButton::clicked, this, &QDialog::accept);
    resize(520, 380);
}

void CopyFromFileDialog::setText(const QString &text)
{
    text_->setPlainText(text);
}

QString CopyFromFileDialog::selectedText() const
{
    QString selected = text_->textCursor().selectedText();
    // QTextCursor::selectedText gives line breaks as Unicode paragraph or line separators; both
    // become "\n".
    selected.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    selected.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return selected;
}

bool CopyFromFileDialog::copyToClipboard(QWidget *parent, const QFont &font, const QString &folder)
{
    const QString name = platform::FileDialog::choose(
        parent, {platform::FileRequest::Open, QStringLiteral("Copy from another file..."), folder, textFilter, {}, {}});
    // An empty name means the user cancelled: false, and the clipboard is untouched.
    if (name.isEmpty())
        return false;
    QString error;
    // The name is encoded as the file system spells it before reading.
    const auto file = composer::readTextFile(QFile::encodeName(name), &error);
    if (!file) {
        // The error follows the name on its own line.
        MessageBox::tell(parent, Icon::Error, QStringLiteral("Could not read ") + name + QStringLiteral("\r") + error);
        return false;
    }
    if (!file->complete)
        MessageBox::tell(parent, Icon::Question, QStringLiteral("Large files cannot be used!"));
    CopyFromFileDialog window(font, parent);
    window.setText(file->content.text);
    // Blocks until the window closes.
    platform::runModal(window);
    // However the window was closed, its selection is what the user chose.
    const QString selected = window.selectedText();
    // An empty selection leaves the clipboard as it was, yet the call still returns true.
    if (!selected.isEmpty())
        QApplication::clipboard()->setText(selected);
    return true;
}
