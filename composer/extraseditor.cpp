// SPDX-License-Identifier: Apache-2.0
#include "extraseditor.h"

#include "commands/document.h"
#include "platform/encoding.h"
#include "platform/messagebox.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

ExtrasEditor::ExtrasEditor(composer::PublicationDocument &document, QWidget *parent) : QDialog(parent), document_(document)
{
    setObjectName(QStringLiteral("ExtrasEditor"));
    setWindowTitle(QStringLiteral("Edit Extra SIM info"));
    // A fixed dialog: no resizing, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lines_ = new QPlainTextEdit(this);
    lines_->setObjectName(QStringLiteral("extraLines"));
    lines_->setAccessibleName(QStringLiteral("Extra SIM facts, one per line"));
    lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lines_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // With this, Tab moves the focus to the buttons instead of typing a tab character into a fact.
    lines_->setTabChangesFocus(true);
    QStringList shown;
    // The extras are held as Windows-1252 bytes. They are decoded for display here, and accepted()
    // encodes them back the same way.
    for (const QByteArray &extra : document_.publication().extras())
        shown << platform::fromWindows1252(extra);
    // The entries are joined with line feeds, and linesOf splits at them again. Example: the
    // extras "a" and "b" show as "a\nb" and come back as two entries.
    lines_->setPlainText(shown.join(QLatin1Char('\n')));

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okBtn"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    // Ok goes to accepted() rather than straight to accept(), so every line is checked before the
    // dialog closes.
    connect(ok, &QPushButton::clicked, this, &ExtrasEditor::accepted);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *column = new QVBoxLayout(this);
    column->addWidget(lines_, 1);
    column->addWidget(buttons);
    setFixedSize(560, 360);
}

void ExtrasEditor::edit(QWidget *parent, composer::PublicationDocument &document)
{
    ExtrasEditor dialog(document, parent);
    platform::runModal(dialog);
}

QList<QString> ExtrasEditor::linesOf(const QString &text)
{
    // Without this check, splitting an empty text would give one empty entry.
    if (text.isEmpty())
        return {};
    QList<QString> lines = text.split(QLatin1Char('\n'));
    // Only one trailing empty line is dropped. Example: "a\nb\n" splits to "a", "b" and "", which
    // gives two entries; "a\n\n" keeps "a" and one empty entry.
    if (lines.size() > 1 && lines.constLast().isEmpty())
        lines.removeLast();
    // Text pasted from a Windows file keeps its carriage returns otherwise,
    // and a sim fact ends at its line feed.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

void ExtrasEditor::accepted()
{
    QList<QByteArray> extras;
    for (const QString &line : linesOf(lines_->toPlainText())) {
        QString refused;
        // Gives no value when a character has no Windows-1252 form, and puts that character into
        // refused.
        const std::optional<QByteArray> bytes = platform::toWindows1252(line, &refused);
        if (!bytes) {
            // The dialog stays open with the text as typed and the character
            // selected, so nothing is lost while the user replaces it.
            QTextCursor at = lines_->document()->find(refused);
            if (!at.isNull())
                lines_->setTextCursor(at);
            platform::MessageBox::tell(this, platform::Icon::Warning,
                                       platform::describeCharacter(refused) +
                                           QStringLiteral(" cannot be written into a sim: the PDF's fonts have no "
                                                          "sign for it.\rPlease replace it, or press Cancel."));
            // The return comes before setExtras, so a refusal in any line leaves the publication's
            // extras as they were.
            return;
        }
        extras << *bytes;
    }
    // Reached only after every line has been converted, so the whole list is replaced in one step.
    document_.setExtras(extras);
    accept();
}
