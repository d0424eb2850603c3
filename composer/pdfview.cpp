/*
 * TForm11 is a top-level window holding one QPdfDocument shown in a QPdfView. The constructor
 * links the view to the document, scrolling through all pages fitted to the width. showPdf swaps
 * in another file and brings the window forward.
 */
#include "pdfview.h"

#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

TForm11::TForm11(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("PDF Viewer"));
    resize(544, 375);
    document_ = new QPdfDocument(this);
    view_ = new QPdfView(this);
    view_->setObjectName(QStringLiteral("pdfView"));
    view_->setDocument(document_);
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view_);
}

void TForm11::showPdf(const QString &fileName)
{
    // The previous document is closed before the new file is loaded into the same object.
    document_->close();
    document_->load(fileName);
    setWindowTitle(fileName);
    // A minimized window is restored with showNormal, since show alone leaves it minimized.
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
}
