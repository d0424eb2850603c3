// SPDX-License-Identifier: Apache-2.0
// The page as it will print: the engine makes a PDF of the page alone,
// through the same calls as Create PDF and with its facts (less the other
// pages' own), and Qt PDF draws its first page, all off the GUI thread.
//
// How to use it:
//   PagePreview preview(binding);   // the workspace's EngineBinding
//   connect(&preview, &PagePreview::rendered, panel, &Panel::showPreview);
//   // at every change of the page (a move, a resize, an applied stream,
//   // an extras edit, a new page size, a zoom):
//   preview.request(publication, pageIndex, panelSizeInDevicePixels);
//   // on a page switch, so that nothing of the old page arrives late:
//   preview.cancel();
//   preview.request(publication, newPageIndex, itsPanelSize);
//
// A request carries what to render and the size in device pixels that the
// page's image is to fill. What to render is either a page of a publication,
// whose facts are taken when the engine is about to run (so the newest
// state is what gets rendered), or a list of facts taken as given.
// Requests are coalesced: at most one render is in flight, the latest
// request replaces one still waiting, and the latest state is always
// rendered in the end. Results arrive in the order of their requests'
// generations; one older than a result already delivered, or one asked
// for before a cancel(), is dropped.
//
// The engine holds one document per process. The GUI thread only takes a
// snapshot of the publication (a copy of its snippet numbers); the page's
// facts, the engine's calls (initializesim, the pushes, producepdf and the
// measuring of wrapped texts) and the drawing run on a thread of their own,
// so a page of 10,000 snippets or of megabytes of text never holds the
// window up: the page catches up when it is made. The engine's calls wait
// while another one is under way (an engine message box is open inside
// one, or a sim is being read back), and a request is not started then.
// The preview never shows a message; the engine's last message comes with
// the result instead.
//
// Its files live in a private folder (mode 0700), removed with the object
// or when SIGTERM, SIGINT or SIGHUP ends the program, and by the next
// composer when this one crashed (previewfolders.h); a page's PDF is
// removed as soon as it has been drawn. The folder is made
// in memory where it can be: the engine flushes every PDF to the disk
// before it names it, and that flush can take a tenth of a second, during
// which the engine serves no other call.
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>
#include <thread>

namespace composer {

class EngineBinding;
class Publication;
class PublicationSnapshot;
struct RenderedPage;

class PagePreview : public QObject {
    Q_OBJECT

public:
    struct Result {
        quint64 generation = 0;  // the request's, as request() returned it
        // The page filling the requested size (smaller only beyond
        // largestPreviewPixels), on white paper, links outlined in their
        // /C colour. Null for an empty size, and when no page could be made:
        // keep showing the last one, with the error.
        QImage image;
        QSizeF points;        // the page's size in points
        // The links' boxes in the image's pixels, as outlined in it: for a
        // view that wants to hit-test them or say where they lead.
        QList<QRectF> links;
        // The last message the engine gave while making this page, or why
        // the page could not be drawn; empty when all went well.
        QString error;
        // The snippets of the page whose wrapped text their box cuts off
        // (requests of a publication's page only).
        QSet<int> overflowing;
    };
    // Text typed but not applied yet: snippet number's stream as it would be.
    struct Draft {
        int number = 0;
        QByteArray stream;
    };

    // The binding must outlive the preview.
    explicit PagePreview(EngineBinding &binding, QObject *parent = nullptr);
    ~PagePreview() override;

    // The page at pageIndex, as it stands when the engine runs. Returns the
    // request's generation, which grows with every request.
    quint64 request(const Publication &publication, int pageIndex, QSize pixels);
    // The same with a draft's text in place of its snippet's stream.
    quint64 request(const Publication &publication, int pageIndex, QSize pixels, const Draft &draft);
    // Any facts: a page's snippet facts, its page fact, then the extras.
    quint64 request(const QList<QByteArray> &facts, QSize pixels);
    // Forgets the waiting request and drops the result of the one in
    // flight.
    void cancel();
    // Nothing waiting and nothing in flight.
    bool isIdle() const { return !waiting_ && !drawing_; }
    // A page is being made or drawn: its result has not arrived yet.
    bool inFlight() const { return drawing_; }

    // What a preview of the page gives the engine: every picture fact of
    // the publication in the order Create PDF pushes them (the engine
    // numbers pictures first in that order, and a text paints the Nth as
    // /SnipN), then the page's own other snippet facts, its page fact and
    // the extras. Only the pictures the page shows (those placed on it and
    // those its texts name by number) are themselves; the others are the
    // stand-in, a JPEG of one pixel, since the engine puts every picture it
    // is given into the PDF: a page's preview costs what that page costs.
    // The other pages' texts cannot show on this page and do not go.
    // Without a stand-in every picture goes whole. Empty for a page that
    // does not exist.
    static QList<QByteArray> pageFacts(const PublicationSnapshot &publication, int pageIndex,
                                       const QByteArray &standIn = {});
    static QList<QByteArray> pageFacts(const Publication &publication, int pageIndex,
                                       const QByteArray &standIn = {});
    // The snippets of a page that are wrapped text cut off by their box,
    // as the engine measures them.
    static QSet<int> overflowing(EngineBinding &binding, const PublicationSnapshot &publication, int pageIndex);

    // The private folder the page's PDF is made in.
    QString folder() const { return folder_.path(); }
    // Where that folder is made: the system's temporary folder when it is
    // in memory, otherwise the user's runtime folder (XDG_RUNTIME_DIR, in
    // memory on most systems) when that is, otherwise the temporary folder.
    static QString folderBase();

signals:
    void rendered(const composer::PagePreview::Result &result);

private:
    struct Job {
        quint64 generation = 0;
        QPointer<const Publication> publication;  // with its page, or
        int pageIndex = -1;
        Draft draft;
        QList<QByteArray> facts;                  // the facts as given
        QSize pixels;
    };
    quint64 enqueue(Job job);
    void pump();
    void deliver(quint64 generation, const RenderedPage &page, const QString &engineMessage,
                 const QSet<int> &overflowing = {});
    void deliverNothing(quint64 generation, const QString &why, const QString &engineMessage = QString());

    QPointer<EngineBinding> binding_;
    QTemporaryDir folder_;
    QString standIn_;
    QTimer pumpTimer_;
    std::optional<Job> waiting_;
    bool drawing_ = false;
    std::thread drawer_;
    quint64 issued_ = 0;
    quint64 cancelledUpTo_ = 0;
    quint64 delivered_ = 0;
};

}  // namespace composer
