// SPDX-License-Identifier: Apache-2.0
// The stream editor's find and replace dialogs: small windows beside its
// text area that stay open while the user searches. The editor does the
// searching when their buttons are pressed.
#pragma once

#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLineEdit;
class QPushButton;

class FindDialog : public QDialog {
public:
    enum Kind { Find, Replace };

    FindDialog(Kind kind, QWidget *parent);

    Kind kind() const { return kind_; }
    QLineEdit *what() const { return what_; }
    // What replaces what is found.
    QString with() const;
    // Find is always case-sensitive and takes parts of words; the replace
    // dialog's options count when replacing.
    QTextDocument::FindFlags replaceFlags() const;
    QPushButton *findNextButton() const { return findNext_; }
    QPushButton *replaceButton() const { return replace_; }
    QPushButton *replaceAllButton() const { return replaceAll_; }

private:
    Kind kind_;
    QLineEdit *what_ = nullptr;
    QLineEdit *with_ = nullptr;
    QCheckBox *matchCase_ = nullptr;
    QCheckBox *wholeWord_ = nullptr;
    QPushButton *findNext_ = nullptr;
    QPushButton *replace_ = nullptr;
    QPushButton *replaceAll_ = nullptr;
};
