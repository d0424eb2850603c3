// SPDX-License-Identifier: Apache-2.0
// "Insert PDF statements...": the dialog from which the stream editor
// inserts ready-made stream statements (a font, a fill colour, links,
// notes, boilerplate lines, a sound, a movie, or a plug-in's text). It is
// made at its first use and kept, so its tab, its fields, the chosen border
// and its place on the screen stay as the user left them.
#pragma once

#include "model/geometry.h"
#include "model/statements.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class BorderBoxFields;
class ColourPanel;
class MoviePreview;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

class StatementsDialog : public QDialog {
    Q_OBJECT

public:
    // The tabs, by position: the position chooses the statement.
    enum Tab { Font, FontColor, Command, Annotation, Url, LinkPage, BoilerPlates, Sound, Plugins, Movie };

    explicit StatementsDialog(QWidget *parent = nullptr);

    // One round of the dialog for the stream editor: shows the kept dialog
    // (made at the first call, as a child of parent's window) modally. After
    // Apply, the statement of the showing tab for the snippet's inches (an
    // empty text inserts nothing); after Done or closing, nothing.
    static std::optional<QString> runOnce(QWidget *parent, const composer::Inches &snippet,
                                          const QString &workingFolder);
    // The kept dialog, once runOnce has made it.
    static StatementsDialog *kept();

    // The statement of the showing tab. Warnings about what was typed go to
    // the dialog's parent, since the dialog has closed by then.
    QString statement(const composer::Inches &snippet);

    // The border chosen in the border dialog, or filled in by a link.
    const QString &border() const { return border_; }
    QTabWidget *tabs() const { return tabs_; }
    QColor colour() const;
    void setColour(const QColor &colour);
    // Where browsing for movies and sounds starts.
    void setWorkingFolder(const QString &folder) { workingFolder_ = folder; }

    // The buttons, as the user presses them.
    void chooseBorder();
    void chooseColour();
    void browseSound();
    void browseMovie();
    void playMovie();
    void stopMovie();
    void showMovieNote();
    // Ctrl+Tab and Ctrl+Shift+Tab anywhere in the dialog: the next or the
    // previous tab, with the keyboard in its first field.
    void stepTab(int step);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *fontTab();
    QWidget *colourTab();
    QWidget *commandTab();
    QWidget *annotationTab();
    QWidget *urlTab();
    QWidget *linkPageTab();
    QWidget *boilerTab();
    QWidget *soundTab();
    QWidget *pluginsTab();
    QWidget *movieTab();

    // The box of a tab; when a field does not convert, the warning, the
    // default box, and its values written back into the fields.
    composer::BorderBox readBox(BorderBoxFields *box);
    // The chosen border, the default one put in when there is none.
    const QString &linkBorder();
    void refreshPlugins();
    QString pluginText(const composer::Inches &snippet);
    // What Apply on the Plugins tab says when no plug-in is selected.
    QString noPluginChosen() const;
    QString movieFile() const;
    void focusFirstField();
    void warn(const QString &text);

    QTabWidget *tabs_ = nullptr;
    QString border_;
    QString workingFolder_;

    QComboBox *fontList_ = nullptr;
    QComboBox *sizeList_ = nullptr;
    QComboBox *leadingList_ = nullptr;
    ColourPanel *colourPanel_ = nullptr;
    BorderBoxFields *commandBox_ = nullptr;
    QLineEdit *commandField_ = nullptr;
    BorderBoxFields *annotationBox_ = nullptr;
    QPlainTextEdit *annotationText_ = nullptr;
    BorderBoxFields *urlBox_ = nullptr;
    QLineEdit *urlField_ = nullptr;
    BorderBoxFields *pageBox_ = nullptr;
    QLineEdit *pageField_ = nullptr;
    QListWidget *boilerList_ = nullptr;
    BorderBoxFields *soundBox_ = nullptr;
    QLineEdit *soundFile_ = nullptr;
    QComboBox *encodingList_ = nullptr;
    QComboBox *rateList_ = nullptr;
    QListWidget *pluginList_ = nullptr;
    BorderBoxFields *movieBox_ = nullptr;
    QLineEdit *movieName_ = nullptr;
    QString movieChosen_;  // the full name of the file browsed for
    MoviePreview *preview_ = nullptr;
};
