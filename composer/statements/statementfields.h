// SPDX-License-Identifier: Apache-2.0
// What the statements dialog's tabs are built of: the "Border Box" group of
// a link's or a note's box, the Font Color tab's colour panel, the
// annotation's text box, and fields under their captions, which name them
// for the keyboard and for assistive technology.
#pragma once

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// A "Border Box" group: the four fields of a statement's box, in inches.
class BorderBoxFields : public QWidget {
    Q_OBJECT

public:
    BorderBoxFields(const QString &name, QWidget *parent);
    std::array<QString, 4> texts() const;
    void setTexts(const std::array<QString, 4> &texts);
    QLineEdit *field(int index) const { return fields_[static_cast<std::size_t>(index)]; }

private:
    std::array<QLineEdit *, 4> fields_{};
};

// The Font Color tab's panel: it shows the colour, and a click (or Space)
// opens the colour dialog.
class ColourPanel : public QAbstractButton {
public:
    explicit ColourPanel(QWidget *parent);
    QColor colour() const { return colour_; }
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor colour_ = Qt::black;
};

// The annotation's text box: Enter does not add a line, it goes to the
// dialog (and so presses Apply). Pasted text keeps its lines.
class NoReturnEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

namespace statementfields {

// A text that explains a tab, wrapped to the room it has.
QLabel *explanation(const QString &text, QWidget *parent);
// A field's caption, which names it for the keyboard and for assistive
// technology.
QLabel *captionFor(const QString &caption, QWidget *field, QWidget *parent);
// A size in points, 6 to 50 or typed, 10 at first.
QComboBox *pointList(const char *name, QWidget *parent);

// A statement's tab with a border box: the box on the left, the tab's own
// fields in the column beside it.
struct BoxTab {
    QWidget *tab;
    QVBoxLayout *column;
};
BoxTab boxTab(BorderBoxFields *&box, const char *boxName);
// A one-line field under its caption, at the end of a tab's column.
QLineEdit *lineField(QVBoxLayout *column, const char *name, const QString &caption, const QString &text = {});
// A file's name under its caption, with the button that browses for it.
QLineEdit *fileField(QVBoxLayout *column, const char *name, const QString &caption, QAbstractButton *browse);
// The explanation under a tab's fields, and the room below it.
void explain(const BoxTab &page, const QString &text);

}  // namespace statementfields
