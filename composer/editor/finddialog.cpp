// SPDX-License-Identifier: Apache-2.0
#include "editor/finddialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindDialog::FindDialog(Kind kind, QWidget *parent) : QDialog(parent), kind_(kind)
{
    // One class serves both kinds. Replace adds a second field, two check boxes and two more
    // buttons.
    setObjectName(kind == Find ? QStringLiteral("findDialog") : QStringLiteral("replaceDialog"));
    setWindowTitle(kind == Find ? QStringLiteral("Find") : QStringLiteral("Replace"));
    // Not modal, so the window stays open while the user works in the editor.
    setModal(false);
    auto *grid = new QGridLayout(this);
    auto field = [&](int row, const QString &label, const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        auto *caption = new QLabel(label, this);
        // The label is the field's buddy, so its mnemonic, such as Alt+N, moves focus into the
        // field.
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    what_ = field(0, QStringLiteral("Fi&nd what:"), "findText");
    auto *buttons = new QVBoxLayout;
    findNext_ = new QPushButton(QStringLiteral("&Find Next"), this);
    findNext_->setObjectName(QStringLiteral("findNextBtn"));
    // Enter in either field presses Find Next.
    findNext_->setDefault(true);
    buttons->addWidget(findNext_);
    if (kind == Replace) {
        with_ = field(1, QStringLiteral("Re&place with:"), "replaceText");
        matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
        matchCase_->setObjectName(QStringLiteral("matchCase"));
        wholeWord_ = new QCheckBox(QStringLiteral("Match &whole word only"), this);
        wholeWord_->setObjectName(QStringLiteral("wholeWord"));
        // The check boxes sit on rows 2 and 3 and span both the label and field columns.
        grid->addWidget(wholeWord_, 2, 0, 1, 2);
        grid->addWidget(matchCase_, 3, 0, 1, 2);
        replace_ = new QPushButton(QStringLiteral("&Replace"), this);
        replace_->setObjectName(QStringLiteral("replaceOnceBtn"));
        replaceAll_ = new QPushButton(QStringLiteral("Replace &All"), this);
        replaceAll_->setObjectName(QStringLiteral("replaceAllBtn"));
        buttons->addWidget(replace_);
        buttons->addWidget(replaceAll_);
    }
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    // The button column spans all four rows in column 2, and column 1 takes extra width.
    grid->addLayout(buttons, 0, 2, 4, 1);
    grid->setColumnStretch(1, 1);
    // Cancel only closes the window.
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString FindDialog::with() const
{
    // A Find dialog has no replace field, so it gives an empty string.
    return with_ ? with_->text() : QString();
}

QTextDocument::FindFlags FindDialog::replaceFlags() const
{
    QTextDocument::FindFlags flags;
    // The check boxes exist only in a Replace dialog. A Find dialog returns no flags, which means
    // case-insensitive matching of any substring.
    if (matchCase_ && matchCase_->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord_ && wholeWord_->isChecked())
        flags |= QTextDocument::FindWholeWords;
    return flags;
}
