// SPDX-License-Identifier: Apache-2.0
#include "editor/streamtextarea.h"

#include "model/streamtext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

namespace {

// Line breaks as the editor's document holds them, as "\n".
QString withLineFeeds(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// Text from elsewhere (the clipboard, a statement) ends its lines with CR
// LF or LF alike; the document takes each as one line break.
QString asLines(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

}  // namespace

StreamTextArea::StreamTextArea(QWidget *parent) : QPlainTextEdit(parent) {}

QString StreamTextArea::rawText() const
{
    return withLineFeeds(document()->toRawText());
}

int StreamTextArea::length() const
{
    return document()->characterCount() - 1;
}

QString StreamTextArea::fitting(const QString &text, const QTextCursor &cursor) const
{
    // The selection is counted as free room because the insert replaces it: with capacity 100,
    // length 98 and three characters selected, room is 5.
    const int room = composer::editorCapacity - length() + (cursor.selectionEnd() - cursor.selectionStart());
    if (text.size() <= room)
        return text;
    QApplication::beep();
    // Room can be negative when the text already exceeds capacity; the max keeps the result empty
    // instead.
    return text.left(std::max(0, room));
}

void StreamTextArea::insertFitting(QTextCursor cursor, const QString &text)
{
    // CR LF is folded first so each pasted line break counts as one character, matching what the
    // document stores.
    cursor.insertText(fitting(asLines(text), cursor));
    setTextCursor(cursor);
}

void StreamTextArea::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool character =
        !typed.isEmpty() && (typed.at(0).isPrint() || typed == QLatin1String("\r") || typed == QLatin1String("\t"));
    // Printable keys, Enter and Tab without Ctrl are swallowed when nothing fits (fitting has
    // already beeped); every other key, such as Ctrl shortcuts and navigation, goes to the base
    // class.
    if (character && !isReadOnly() && !(event->modifiers() & Qt::ControlModifier) &&
        fitting(typed, textCursor()).isEmpty())
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void StreamTextArea::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source || !source->hasText())
        return;
    insertFitting(textCursor(), source->text());
    ensureCursorVisible();
}

QMimeData *StreamTextArea::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    // selectedText marks line breaks with U+2029, so the clipboard gets them as "\n".
    data->setText(withLineFeeds(textCursor().selectedText()));
    return data;
}
