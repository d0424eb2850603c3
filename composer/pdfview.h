// The PDF viewer: shows the PDF the composer just created.
#pragma once

#include <QWidget>

class QPdfDocument;
class QPdfView;

class TForm11 : public QWidget {
    Q_OBJECT

public:
    explicit TForm11(QWidget *parent = nullptr);

    // Loads a PDF by name, shows it and names the window after it.
    void showPdf(const QString &fileName);
    QPdfDocument *document() const { return document_; }
    QPdfView *view() const { return view_; }

private:
    QPdfDocument *document_;
    QPdfView *view_;
};
