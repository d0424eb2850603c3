// SPDX-License-Identifier: Apache-2.0
// "To get you started...": five numbered steps that take a new user from
// an empty workspace to a PDF, a way to the help document composer.pdf and
// the "Show at startup" box. It closes itself as soon as it loses the focus,
// so it never stands in the way.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

class MiniHelp : public QDialog {
    Q_OBJECT

public:
    // Reads the ShowHelp setting into "Show at startup".
    explicit MiniHelp(QWidget *parent = nullptr);
    // Writes "Show at startup" back into ShowHelp.
    ~MiniHelp() override;

    bool showAtStartup() const;
    QCheckBox *showAtStartupBox() const { return showAtStartup_; }

    // Asks the desktop to open composer.pdf, wherever the composer's help
    // documents lie. When the desktop has no program for PDF files, the
    // window closes and asks for the document in the composer's own viewer.
    void openHelpDocument();

signals:
    // The window closed (Ok, its close box, or the focus went elsewhere):
    // the help has been seen in this run.
    void closed();
    // A PDF to show in the composer's viewer; without a receiver the user
    // is told to open it some other way.
    void pdfToShow(const QString &fileName);

protected:
    void done(int result) override;
    bool event(QEvent *event) override;

private:
    QCheckBox *showAtStartup_;
};
