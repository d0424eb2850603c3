// SPDX-License-Identifier: Apache-2.0
// The PDF viewer: shows the PDF the composer just created, with page
// navigation, zoom and the document's bookmarks beside it, so the outline
// the engine writes can be checked where it is made. With it floats the
// quick bar (viewer/quickbar.h), a small window above all others with the
// way back to the workspace, Create PDF and the viewer itself.
#pragma once

#include <QRect>
#include <QWidget>

#include <optional>

class QLabel;
class QPdfBookmarkModel;
class QPdfDocument;
class QPdfView;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeView;
class QuickBar;

class PdfViewer : public QWidget {
    Q_OBJECT

public:
    explicit PdfViewer(QWidget *parent = nullptr);
    ~PdfViewer() override;

    // Loads a PDF by name, names the window after it and shows it; a file
    // that cannot be shown says why in the window.
    void showPdf(const QString &fileName);
    QPdfDocument *document() const { return document_; }
    QPdfView *view() const { return view_; }
    QPdfBookmarkModel *bookmarks() const { return bookmarks_; }
    QuickBar *quickBar() const { return quickBar_; }

    // The page shown, from 0, and a jump to another.
    int currentPage() const;
    void goToPage(int page);

    // The quick bar's generate button follows whether pages exist.
    void setGenerateEnabled(bool on);
    // Minimising to the tray disables and hides the quick bar; restoring
    // enables and shows it again.
    void setQuickBarEnabled(bool on);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolBar();
    void documentChanged();
    void zoomBy(double factor);
    void placeWindows();
    // Where the user left the window in an earlier run, kept within the
    // screen it was on; nothing when not known.
    std::optional<QRect> keptPlace() const;
    void notePlace();
    void writePlace() const;

    QPdfDocument *document_;
    QPdfView *view_;
    QPdfBookmarkModel *bookmarks_;
    QTreeView *outline_;
    QStackedWidget *pages_;
    QLabel *problem_;
    QWidget *toolBar_ = nullptr;
    QSpinBox *pageNumber_ = nullptr;
    QLabel *pageCount_ = nullptr;
    QuickBar *quickBar_;
    bool quickBarEnabled_ = true;
    bool placed_ = false;
    QRect place_;  // frame position and size while neither maximised nor minimised
    bool toldAboutMaximise_ = false;
};
