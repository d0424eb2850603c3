// SPDX-License-Identifier: Apache-2.0
// The stream editor's text area: plain text that never grows beyond what a
// stream editor holds. Whatever would overflow it (typing, pasting,
// dropping) is cut at the limit, and nothing of the text is changed on its
// way to the clipboard.
#pragma once

#include <QPlainTextEdit>

class StreamTextArea : public QPlainTextEdit {
public:
    explicit StreamTextArea(QWidget *parent);

    // The text with its line breaks as "\n".
    QString rawText() const;
    // How many characters the text holds.
    int length() const;
    // How much of text fits when it replaces what cursor selects.
    QString fitting(const QString &text, const QTextCursor &cursor) const;
    // Text from elsewhere (the clipboard, a statement, a replacement), as
    // much of it as fits, in place of what cursor selects.
    void insertFitting(QTextCursor cursor, const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
};
