// SPDX-License-Identifier: Apache-2.0
// "Copy from another file...": a text file shown in a modal window. What
// the user selects in it goes to the clipboard when the window closes, and
// the stream editor pastes the clipboard.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class CopyFromFileDialog : public QDialog {
    Q_OBJECT

public:
    CopyFromFileDialog(const QFont &font, QWidget *parent = nullptr);

    void setText(const QString &text);
    QPlainTextEdit *textArea() const { return text_; }
    // The selection with "\n" line breaks; empty when nothing is selected.
    QString selectedText() const;

    // Asks for a file, shows it and waits until the user closes the window.
    // Returns true once that happened; the selection is then on the
    // clipboard, which keeps what it held when nothing was selected.
    static bool copyToClipboard(QWidget *parent, const QFont &font, const QString &folder);

private:
    QPlainTextEdit *text_;
};
