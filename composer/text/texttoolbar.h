// SPDX-License-Identifier: Apache-2.0
// The text toolbar: font family, size, bold, italic, colour (a colour
// dialog and the colours used last), alignment, leading, flowing onto new
// pages and a page number, for the current text snippet over the
// workspace and for the selected text in the stream editor. It shows the
// style it is given and says which style the user chose; what a choice
// changes (the statements at the top of a stream, or passages around a
// selection) is its owner's business.
#pragma once

#include "model/textstyle.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QMenu;
class QToolButton;

namespace composer {
class PublicationDocument;
}  // namespace composer

class TextToolbar : public QWidget {
    Q_OBJECT

public:
    explicit TextToolbar(QWidget *parent = nullptr);

    // Shows the values in force; a toolbar with nothing to style is
    // disabled. Showing never reports a choice.
    void showStyle(const composer::TextStyle &style);
    const composer::TextStyle &style() const { return style_; }
    // The colours chosen last, newest first.
    const QList<composer::TextColour> &recentColours() const { return recent_; }

    // The colour button's command: the colour dialog, through the modal
    // seam.
    void chooseColour();

signals:
    // The style with the user's change; `what` names the change for the
    // undo step ("Bold", "Font size", ...).
    void styleChosen(const composer::TextStyle &style, const QString &what);
    void pageNumberRequested();

private:
    void choose(const QString &what);
    void useColour(const composer::TextColour &colour);
    void rebuildColourMenu();

    composer::TextStyle style_;
    QList<composer::TextColour> recent_;
    bool showing_ = false;
    QComboBox *family_ = nullptr;
    QDoubleSpinBox *size_ = nullptr;
    QToolButton *bold_ = nullptr;
    QToolButton *italic_ = nullptr;
    QToolButton *colour_ = nullptr;
    QMenu *colourMenu_ = nullptr;
    QButtonGroup *align_ = nullptr;
    QDoubleSpinBox *leading_ = nullptr;
    QCheckBox *flow_ = nullptr;
    QToolButton *pageNumber_ = nullptr;
};

// The toolbar over the workspace: it shows the style of the current text
// snippet (read back from the statements at the top of its stream) and
// writes the user's choice there, or a page number line at its end, each
// as one undo step. A picture, or no snippet, leaves it disabled.
class SnippetTextToolbar : public TextToolbar {
    Q_OBJECT

public:
    explicit SnippetTextToolbar(composer::PublicationDocument &document, QWidget *parent = nullptr);

private:
    void follow();
    void apply(const composer::TextStyle &style, const QString &what);
    void addPageNumber();

    composer::PublicationDocument &document_;
};
