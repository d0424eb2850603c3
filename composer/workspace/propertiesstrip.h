// SPDX-License-Identifier: Apache-2.0
// The properties strip under the pages: the current snippet's rotation,
// stream, reuse flag (Reloc), place and size in inches, and at its end the
// product's name. It shows the snippet as it is whenever it changes, and
// applies what the user types: a rotation or a reuse flag as it is typed,
// one undoable step per field until the user leaves it; a place or a size
// on Enter, on leaving the field or on a double click. A double click on
// the stream asks for the stream editor.
#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace composer {
class Publication;
class PublicationDocument;
class SnippetUse;
}  // namespace composer

class PropertiesStrip : public QWidget {
    Q_OBJECT

public:
    PropertiesStrip(composer::PublicationDocument &document, QWidget *parent);
    ~PropertiesStrip() override;

    // The product's name, shown once the splash window has closed.
    void showProductName();

signals:
    // A double click on the stream: edit the current snippet's stream.
    void editRequested(composer::SnippetUse *use);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectPublication();
    // The current snippet as it is now; a field the user is typing into
    // keeps what was typed until it is applied.
    void sync();
    void placeFromStrip();
    // The gesture a field's typing belongs to: one undoable step per value
    // typed, until the user leaves the field.
    int gesture(QLineEdit *field);

    composer::PublicationDocument &document_;
    composer::Publication &publication_;
    QLineEdit *rotField_ = nullptr;
    QLineEdit *streamField_ = nullptr;
    QLineEdit *relocField_ = nullptr;
    QLineEdit *xField_ = nullptr;
    QLineEdit *yField_ = nullptr;
    QLineEdit *wField_ = nullptr;
    QLineEdit *hField_ = nullptr;
    QLabel *productLabel_ = nullptr;
    QHash<QLineEdit *, int> gestures_;
};
