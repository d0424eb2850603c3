// SPDX-License-Identifier: Apache-2.0
// "Quick buttons": the small window that floats above all others beside
// the PDF viewer, with the way back to the workspace, Create PDF and the
// viewer itself. The viewer makes it, shows it and hides it with itself.
#pragma once

#include <QWidget>

class QToolButton;

// "Quick buttons": no close button; shown and hidden with the viewer.
class QuickBar : public QWidget {
    Q_OBJECT

public:
    explicit QuickBar(QWidget *viewer);

    QToolButton *workspaceButton() const { return workspace_; }
    QToolButton *generateButton() const { return generate_; }
    QToolButton *viewButton() const { return view_; }

signals:
    void workspaceRequested();
    void generateRequested();
    void viewRequested();

protected:
    // It has no close button, and a window manager's own close does nothing
    // either: the bar is the way between the windows. Quitting closes it.
    void closeEvent(QCloseEvent *event) override;

private:
    QToolButton *workspace_;
    QToolButton *generate_;
    QToolButton *view_;
};
