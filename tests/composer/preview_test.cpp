// SPDX-License-Identifier: Apache-2.0
// The page preview against the real engine library and Qt PDF: that it
// shows exactly Create PDF's page, keeps quiet about engine errors, follows
// a burst of changes with few renders, never runs inside another engine
// call, and keeps its files to itself.
#include "commands/document.h"
#include "composertest.h"
#include "engine/actions.h"
#include "engine/binding.h"
#include "model/publication.h"
#include "platform/filedialog.h"
#include "platform/messagebox.h"
#include "preview/pagepreview.h"
#include "preview/pagerender.h"
#include "preview/pdflinks.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <memory>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/magic.h>
#include <sys/vfs.h>

using namespace composer;
using composertest::readBytes;
using composertest::writeBytes;
using platform::MessageBox;

namespace {

// What the window around the actions answers.
struct Host {
    QString folder;
    ActionsHost answers()
    {
        ActionsHost host;
        host.workingFolder = [this] { return folder; };
        host.showSaveDialog = [] { return true; };
        host.closeEditor = [] { return true; };
        return host;
    }
};

// The publication, the binding and the actions as the workspace holds
// them, and a preview over the same binding that keeps what it delivers.
struct Composer {
    Publication publication;
    PublicationDocument document{publication};
    EngineBinding binding{publication};
    Host host;
    PublicationActions actions{document, binding, host.answers()};
    PagePreview preview{binding};
    QList<PagePreview::Result> results;
    explicit Composer(const QString &folder)
    {
        host.folder = folder;
        binding.start();
        QObject::connect(&preview, &PagePreview::rendered,
                         [this](const PagePreview::Result &result) { results.append(result); });
    }
    bool settled() { return QTest::qWaitFor([this] { return preview.isIdle(); }, 20000); }
    bool createPdf(const QString &name)
    {
        platform::FileDialog::queueName(name);
        return actions.createPdf({});
    }
};

// A one-page publication: a letter page, its snippet facts and extras.
QList<QByteArray> letterPage(const QList<QByteArray> &snippets, const QList<QByteArray> &extras = {})
{
    QByteArray list;
    for (int n = 1; n <= snippets.size(); ++n)
        list += (n > 1 ? "," : "") + QByteArray::number(n);
    return snippets + QList<QByteArray>{"apage([paper(0.00,0.00,8.50,11.00)],[" + list + "])"} + extras;
}

// A black square of one inch, its lower left corner at x, y inches.
QByteArray blackSquareAt(double x, double y)
{
    return "snippet(1,0,[0,0,1.0,1.0],[1.0,0.0,0.0,1.0," + QByteArray::number(x, 'f', 2) + "," +
           QByteArray::number(y, 'f', 2) + "],\"pdf(\\\" ET 0 0 0 rg 0 0 72 72 re f BT \\\")\")";
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
    return QString();
}

// One page of a PDF as pdftoppm draws it at 50 dpi, as the bytes of a PPM.
QByteArray pdftoppm(const QString &pdf, int page, const QString &prefix, QString *failure)
{
    const QString number = QString::number(page);
    *failure = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), number,
                                                QStringLiteral("-l"), number, QStringLiteral("-singlefile"), pdf, prefix});
    return readBytes(prefix + QStringLiteral(".ppm"));
}

// The mean difference of two images of one size, per channel, 0 to 255.
double meanDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

QStringList entriesBelow(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    names.sort();
    return names;
}

bool inMemory(const QString &folder)
{
    struct statfs fs;
    return ::statfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
           (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
}

// An environment variable set while it lives, then as it was.
class Environment {
public:
    Environment(const char *name, const QString &value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        qputenv(name, QFile::encodeName(value));
    }
    ~Environment()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

// A PDF of the given objects (number 1 up) with a correct cross-reference
// table and a trailer whose /Root is object 1.
QByteArray pdfOf(const QList<QByteArray> &objects)
{
    QByteArray pdf = "%PDF-1.2\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f\r\n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Link boxes are read from the PDF's numbers whatever the locale.
        QVERIFY2(composertest::localeAsExpected(), "the comma locale is not installed");
        QVERIFY(dir_.isValid());
        composertest::useSeams(dir_);
        // The tour's file names are relative to its folder: it is the
        // current folder, as the README starts the composer there.
        examples_ = dir_.filePath(QStringLiteral("examples"));
        QVERIFY(QDir().mkpath(examples_));
        QDirIterator it(QStringLiteral(KORVEL_SOURCE_DIR "/examples"), QDir::Files);
        while (it.hasNext()) {
            it.next();
            QVERIFY(QFile::copy(it.filePath(), examples_ + QLatin1Char('/') + it.fileName()));
        }
        QDir::setCurrent(examples_);
        QVERIFY(QImage(1, 1, QImage::Format_RGB32).save(dir_.filePath(QStringLiteral("standin.jpg")), "JPEG"));
        standIn_ = QFile::encodeName(dir_.filePath(QStringLiteral("standin.jpg")));
    }

    void init() { composertest::resetSeams(); }

    void factsAreCreatePdfsForThePage()
    {
        Composer c(examples_);
        c.actions.openSimFile(QStringLiteral("tour.sim"));
        QCOMPARE(c.publication.pageCount(), 3);
        // An extra that is a page fact stays an extra.
        c.publication.setExtras(c.publication.extras() + QList<QByteArray>{"apage([paper(0,0,5,5)],[])"});
        QList<QByteArray> all;
        c.publication.push([&all](const QByteArray &fact) { all.append(fact); });
        QByteArray picture;  // the tour's one picture, on page 1
        for (const QByteArray &fact : all)
            if (fact.startsWith("snippet(3,"))
                picture = fact;
        QVERIFY(picture.contains("sunset.jpg"));
        for (int page = 0; page < 3; ++page) {
            const QList<QByteArray> facts = PagePreview::pageFacts(c.publication, page);
            // The publication's pictures in Create PDF's order, then the
            // page's other facts as Create PDF pushes them, extras included.
            QList<QByteArray> own;
            c.publication.pushPage(page, [&](const QByteArray &fact) {
                if (fact != picture)
                    own.append(fact);
            });
            QVERIFY(own.size() > 2);
            QCOMPARE(facts, QList<QByteArray>{picture} + own);
            for (const QByteArray &fact : facts)
                QVERIFY2(all.contains(fact), fact.constData());
        }
        QVERIFY(PagePreview::pageFacts(c.publication, 3).isEmpty());
        QVERIFY(PagePreview::pageFacts(c.publication, -1).isEmpty());
    }

    // A text may paint a picture placed on another page by its number: the
    // preview of its page shows it as the whole PDF's page does.
    void pictureOfAnotherPageByItsNumber()
    {
        const QString jpeg = dir_.filePath(QStringLiteral("red.jpg"));
        QImage red(72, 72, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(jpeg, "JPEG"));
        const QString sim = dir_.filePath(QStringLiteral("by-number.sim"));
        writeBytes(sim, "snippet(1,0,[0,0,72,72],[1,0,0,1,1,1],\"" + QFile::encodeName(jpeg) +
                            "\")\nsnippet(2,0,[0,0,2,2],[1,0,0,1,3,3],\"pdf(\\\" ET q 72 0 0 72 0 0 cm /Snip1 Do Q BT "
                            "\\\")\")\nsnippet(3,0,[0,0,2,1],[1,0,0,1,5,8],\"A text of page 1\")\n"
                            "apage([paper(0,0,8.5,11)],[1,3])\napage([paper(0,0,8.5,11)],[2])\n");
        Composer c(examples_);
        c.actions.openSimFile(sim);
        QCOMPARE(c.publication.pageCount(), 2);
        const QList<QByteArray> facts = PagePreview::pageFacts(c.publication, 1, standIn_);
        QCOMPARE(facts.size(), 3);  // the picture, the page's text, the page
        QVERIFY(facts[0].startsWith("snippet(1,"));
        QVERIFY(facts[0].contains(QFile::encodeName(jpeg)));
        const QString whole = dir_.filePath(QStringLiteral("by-number.pdf"));
        QVERIFY(c.createPdf(whole));
        const QString single = dir_.filePath(QStringLiteral("by-number-2.pdf"));
        QCOMPARE(c.binding.producePdfQuietly(facts, QFile::encodeName(single)), QList<QByteArray>());
        QString failure;
        const QByteArray expected = pdftoppm(whole, 2, dir_.filePath(QStringLiteral("whole")), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QByteArray shown = pdftoppm(single, 1, dir_.filePath(QStringLiteral("previewed")), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(shown == expected);
        // The red square is there, where the text paints it.
        const QImage page = QImage::fromData(shown);
        const QRgb middle = page.pixel(qRound(3.5 * 50), qRound((11 - 3.5) * 50));
        QVERIFY2(qRed(middle) > 200 && qGreen(middle) < 60, qPrintable(QString::number(middle, 16)));
    }

    // A photo book: a page's PDF holds the pictures that page shows, those
    // placed on it and those its texts (inline or in a file) name by their
    // number, and no other.
    void pagePdfHoldsOnlyItsOwnPictures()
    {
        QStringList jpegs;
        const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
        for (const QColor &colour : colours) {
            jpegs << dir_.filePath(QStringLiteral("photo-%1.jpg").arg(colour.name().mid(1)));
            QImage photo(40, 30, QImage::Format_RGB32);
            photo.fill(colour);
            QVERIFY(photo.save(jpegs.constLast(), "JPEG"));
        }
        const QString caption = dir_.filePath(QStringLiteral("caption.txt"));
        writeBytes(caption, "pdf(\" ET q 40 0 0 30 0 0 cm /Snip3 Do Q BT \")\r\nA caption\r\n");
        const QString sim = dir_.filePath(QStringLiteral("photo-book.sim"));
        writeBytes(sim, "snippet(1,0,[0,0,40,30],[1,0,0,1,1,1],\"" + QFile::encodeName(jpegs[0]) +
                            "\")\nsnippet(2,0,[0,0,40,30],[1,0,0,1,1,5],\"" + QFile::encodeName(jpegs[1]) +
                            "\")\nsnippet(3,0,[0,0,40,30],[1,0,0,1,4,5],\"" + QFile::encodeName(jpegs[2]) +
                            "\")\nsnippet(4,0,[0,0,3,1],[1,0,0,1,1,8],\"Only words\")\n"
                            "snippet(5,0,[0,0,3,2],[1,0,0,1,1,8],\"pdf(\\\" ET q 40 0 0 30 0 0 cm /Snip2 Do Q BT "
                            "\\\")\")\n"
                            "snippet(6,0,[0,0,3,2],[1,0,0,1,1,3],\"" + QFile::encodeName(caption) + "\")\n"
                            "apage([paper(0,0,8.5,11)],[1,2,3])\napage([paper(0,0,8.5,11)],[4])\n"
                            "apage([paper(0,0,8.5,11)],[5,6])\n");
        Composer c(examples_);
        c.actions.openSimFile(sim);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(c.publication.pageCount(), 3);
        // Every picture keeps its place in the numbering, but only those
        // the page shows are there whole: page 1 places all three, page 2
        // none, page 3's inline text names the second and its text file the
        // third.
        QList<QByteArray> photos;
        for (const QString &jpeg : jpegs)
            photos << readBytes(jpeg);
        const QList<QList<bool>> whole{{true, true, true}, {false, false, false}, {false, true, true}};
        for (int page = 0; page < 3; ++page) {
            const QString pdf = dir_.filePath(QStringLiteral("photo-book-%1.pdf").arg(page + 1));
            QCOMPARE(c.binding.producePdfQuietly(PagePreview::pageFacts(c.publication, page, standIn_),
                                                 QFile::encodeName(pdf)),
                     QList<QByteArray>());
            const QByteArray bytes = readBytes(pdf);
            for (int photo = 0; photo < 3; ++photo)
                QVERIFY2(bytes.contains(photos[photo]) == whole[page][photo],
                         qPrintable(QStringLiteral("page %1, photo %2").arg(page + 1).arg(photo + 1)));
            QCOMPARE(composertest::pdfReadersComplaint(pdf), QString());
        }
        // And page 3 draws as the whole PDF's page 3 does.
        const QString all = dir_.filePath(QStringLiteral("photo-book.pdf"));
        QVERIFY(c.createPdf(all));
        QString failure;
        const QByteArray expected = pdftoppm(all, 3, dir_.filePath(QStringLiteral("book-whole")), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QByteArray shown =
            pdftoppm(dir_.filePath(QStringLiteral("photo-book-3.pdf")), 1, dir_.filePath(QStringLiteral("book-3")), &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(!expected.isEmpty() && shown == expected);
    }

    // The preview's page is the page of the PDF that Create PDF makes, and
    // that korgen makes from the same sim: the composer hands the engine
    // the facts exactly as it read them.
    void pageIsCreatePdfsPage_data()
    {
        QTest::addColumn<bool>("fromKorgen");
        QTest::newRow("Create PDF") << false;
        QTest::newRow("korgen") << true;
    }

    void pageIsCreatePdfsPage()
    {
        QFETCH(bool, fromKorgen);
        Composer c(examples_);
        c.actions.openSimFile(QStringLiteral("tour.sim"));
        const QString full = dir_.filePath(fromKorgen ? QStringLiteral("tour-korgen") : QStringLiteral("tour-created"));
        QFile::remove(full + QStringLiteral(".pdf"));
        if (fromKorgen)
            QCOMPARE(run(QStringLiteral(KORVEL_KORGEN), {QStringLiteral("tour"), full}), QString());
        else
            QVERIFY(c.createPdf(full + QStringLiteral(".pdf")));
        QVERIFY(MessageBox::shown().isEmpty());
        // Page 1 has the picture, the turned stamp and a note, page 2 the
        // links and the movie, page 3 the first page of a flowing text.
        for (int page = 1; page <= 3; ++page) {
            const QString single = dir_.filePath(QStringLiteral("tour-preview-%1.pdf").arg(page));
            QCOMPARE(c.binding.producePdfQuietly(PagePreview::pageFacts(c.publication, page - 1, standIn_),
                                                 QFile::encodeName(single)),
                     QList<QByteArray>());
            QCOMPARE(composertest::pdfReadersComplaint(single), QString());
            QString failure;
            const QByteArray expected =
                pdftoppm(full + QStringLiteral(".pdf"), page, dir_.filePath(QStringLiteral("whole")), &failure);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            const QByteArray shown = pdftoppm(single, 1, dir_.filePath(QStringLiteral("previewed")), &failure);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QVERIFY(!expected.isEmpty());
            QVERIFY2(shown == expected, qPrintable(QStringLiteral("page %1 differs").arg(page)));
        }
    }

    void imageShowsThePage()
    {
        // Qt PDF and pdftoppm draw text edges a little differently, but the
        // picture, the bands and the text must lie where pdftoppm has them.
        Composer c(examples_);
        c.actions.openSimFile(QStringLiteral("tour.sim"));
        const QSize size(425, 550);
        c.preview.request(c.publication, 0, size);
        QVERIFY(c.settled());
        QCOMPARE(c.results.size(), 1);
        const PagePreview::Result &r = c.results[0];
        QCOMPARE(r.error, QString());
        QCOMPARE(r.image.size(), size);
        QCOMPARE(r.points, QSizeF(612, 792));
        const QString full = dir_.filePath(QStringLiteral("tour-page1.pdf"));
        QVERIFY(c.createPdf(full));
        const QString prefix = dir_.filePath(QStringLiteral("scaled"));
        QCOMPARE(run(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                      QStringLiteral("1"), QStringLiteral("-scale-to-x"), QString::number(size.width()),
                      QStringLiteral("-scale-to-y"), QString::number(size.height()), QStringLiteral("-singlefile"),
                      full, prefix}),
                 QString());
        const QImage poppler(prefix + QStringLiteral(".png"));
        QCOMPARE(poppler.size(), size);
        // Over the whole page: pdftoppm has no glyphs for the Symbol and
        // ZapfDingbats fonts here, and the preview outlines the links.
        QVERIFY2(meanDifference(r.image, poppler) < 8, qPrintable(QString::number(meanDifference(r.image, poppler))));
        // The header band (0.9 inches high at the top) and the picture
        // (at 4.55, 7.15 inches, 3.2 by 2.13), inside their edges: where
        // pdftoppm has them, up to the edges of the title's letters.
        const QRect band(QPoint(0, 0), QSize(size.width(), 40));
        const QRect picture(QPoint(4.55 * 50 + 4, (11 - 7.15 - 2.13) * 50 + 4), QSize(3.2 * 50 - 8, 2.13 * 50 - 8));
        for (const QRect &area : {band, picture}) {
            QImage paper(area.size(), QImage::Format_RGB32);
            paper.fill(Qt::white);
            QVERIFY(meanDifference(poppler.copy(area), paper) > 50);
            const double difference = meanDifference(r.image.copy(area), poppler.copy(area));
            QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
        }
    }

    void linksAreOutlined()
    {
        Composer c(examples_);
        c.actions.openSimFile(QStringLiteral("tour.sim"));
        const QSize size(612, 792);  // one pixel a point
        c.preview.request(c.publication, 1, size);
        QVERIFY(c.settled());
        QCOMPARE(c.results.size(), 1);
        const PagePreview::Result &r = c.results[0];
        // The web, go-to, launch and sound links, not the movie; the web
        // link's own colour, the go-to link's, in the image's pixels.
        QCOMPARE(r.links.size(), 4);
        QCOMPARE(r.links[0], QRectF(QPointF(54, 792 - 698.4), QPointF(558, 792 - 606.24)));
        QCOMPARE(r.image.pixel(54, 140), qRgb(255, 0, 128));
        QCOMPARE(r.image.pixel(300, qRound(792 - 698.4)), qRgb(255, 0, 128));
        QCOMPARE(r.links[1], QRectF(QPointF(54, 792 - 588.24), QPointF(558, 792 - 496.08)));
        QCOMPARE(r.image.pixel(54, 250), qRgb(0, 0, 255));
    }

    void linkReaderTakesOnlyTheFirstPagesLinks_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<int>("links");
        const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R >>";
        const QByteArray link = "<< /Type /Annot /Subtype /Link /Rect [ 10 20 110 40 ] /C [ 1 0 0 ] >>";
        QTest::newRow("a link and a note that names one")
            << pdfOf({catalog, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 200 200 ] >>",
                      "<< /Type /Page /Parent 2 0 R /Annots [ 4 0 R 5 0 R ] >>", link,
                      "<< /Type /Annot /Subtype /Text /Rect [ 0 0 9 9 ] /Contents (\\) /Subtype /Link /Rect [ 1 1 2 2 ]) >>"})
            << 1;
        QTest::newRow("the second page's links are not the first's")
            << pdfOf({catalog, "<< /Type /Pages /Kids [ 3 0 R 4 0 R ] /Count 2 /MediaBox [ 0 0 200 200 ] >>",
                      "<< /Type /Page /Parent 2 0 R /Annots [ ] >>",
                      "<< /Type /Page /Parent 2 0 R /Annots [ 5 0 R ] >>", link})
            << 0;
        QTest::newRow("an annotation array by reference")
            << pdfOf({catalog, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>",
                      "<< /Type /Page /MediaBox [ 0 0 200 200 ] /Annots 4 0 R >>", "[ 5 0 R 5 0 R ]", link})
            << 2;
        QTest::newRow("a reference that names itself")
            << pdfOf({catalog, "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 /MediaBox [ 0 0 200 200 ] >>",
                      "<< /Type /Page /Annots 4 0 R >>", "4 0 R"})
            << 0;
        QTest::newRow("a page tree that loops") << pdfOf({catalog, "<< /Type /Pages /Kids [ 2 0 R ] >>"}) << -1;
        QTest::newRow("nesting without end")
            << pdfOf({catalog, "<< /Type /Pages /Kids [ 3 0 R ] >>", "<< /Type /Page /Annots " +
                                                                          QByteArray(100000, '[') + " >>"})
            << -1;
        QTest::newRow("a string without end")
            << pdfOf({catalog, "<< /Type /Pages /Kids [ 3 0 R ] >>", "<< /Type /Page /Annots [ (open ] >>"}) << -1;
        QTest::newRow("a table that claims too much")
            << QByteArray("%PDF-1.2\nxref\n0 99999999\ntrailer << /Root 1 0 R >>\nstartxref\n9\n%%EOF") << -1;
        QTest::newRow("no table") << QByteArray("%PDF-1.2\n1 0 obj << >> endobj\n") << -1;
        QTest::newRow("nothing") << QByteArray() << -1;
    }

    void linkReaderTakesOnlyTheFirstPagesLinks()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(int, links);
        const std::optional<FirstPageLinks> found = firstPageLinks(pdf);
        QCOMPARE(found.has_value(), links >= 0);
        if (!found)
            return;
        QCOMPARE(found->links.size(), links);
        QCOMPARE(found->pageBox, QRectF(0, 0, 200, 200));
        if (links > 0) {
            QCOMPARE(found->links[0].rect, QRectF(10, 20, 100, 20));
            QCOMPARE(found->links[0].colour, QColor(Qt::red));
        }
    }

    void engineErrorsGiveTheMarkerNoBox_data()
    {
        QTest::addColumn<QList<QByteArray>>("facts");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("drawn");
        // A destination with only a doubled "%": production stops.
        QTest::newRow("a stream's link")
            << letterPage({"snippet(1,0,[0,0,4,1],[1,0,0,1,1,9],\"link([0,0,1,1],\\\"\\\",go(2,\\\"[ %% /Fit ]\\\"))"
                           "\\nText\")"})
            << QStringLiteral("Error 1109") << false;
        // An extra the engine refuses: the page is made without it.
        QTest::newRow("an extra") << letterPage({blackSquareAt(1, 1)}, {"junk("}) << QStringLiteral("Error 1407")
                                  << true;
    }

    void engineErrorsGiveTheMarkerNoBox()
    {
        QFETCH(QList<QByteArray>, facts);
        QFETCH(QString, message);
        QFETCH(bool, drawn);
        Composer c(examples_);
        c.preview.request(facts, QSize(170, 220));
        QVERIFY(c.settled());
        QCOMPARE(c.results.size(), 1);
        QVERIFY2(c.results[0].error.startsWith(message), qPrintable(c.results[0].error));
        QCOMPARE(!c.results[0].image.isNull(), drawn);
        QVERIFY(MessageBox::shown().isEmpty());
        // Create PDF of the same facts still reports it in a box.
        c.publication.setPageFields(QStringLiteral("8.5"), QStringLiteral("11"));
        c.publication.addPage();
        c.publication.setExtras(facts);  // the facts as extras: the same engine messages
        QVERIFY(!c.createPdf(dir_.filePath(QStringLiteral("reported.pdf"))));
        QVERIFY(!MessageBox::shown().isEmpty());
        QVERIFY2(MessageBox::shown().constLast().text.startsWith(message),
                 qPrintable(MessageBox::shown().constLast().text));
    }

    void burstOfChangesEndsWithTheFinalState_data()
    {
        QTest::addColumn<bool>("eventsBetween");
        QTest::newRow("all at once") << false;
        QTest::newRow("a drag") << true;
    }

    void burstOfChangesEndsWithTheFinalState()
    {
        QFETCH(bool, eventsBetween);
        Composer c(examples_);
        const int callsBefore = c.binding.callCount();
        quint64 last = 0;
        double x = 0;
        for (int move = 0; move < 100; ++move) {
            x = 0.5 + move * 0.06;
            last = c.preview.request(letterPage({blackSquareAt(x, 2)}), QSize(170, 220));
            if (eventsBetween)
                QTest::qWait(1);
        }
        QVERIFY(c.settled());
        const int renders = c.binding.callCount() - callsBefore;
        QCOMPARE(renders, c.results.size());
        if (eventsBetween)
            QVERIFY2(renders < 100, qPrintable(QString::number(renders)));
        else
            QVERIFY2(renders <= 2, qPrintable(QString::number(renders)));
        for (int i = 1; i < c.results.size(); ++i)
            QVERIFY(c.results[i].generation > c.results[i - 1].generation);
        const PagePreview::Result &final = c.results.constLast();
        QCOMPARE(final.generation, last);
        // 20 pixels an inch: the square's middle is black, left of it white.
        const int middleX = qRound((x + 0.5) * 20), middleY = qRound((11 - 2.5) * 20);
        QCOMPARE(final.image.pixel(middleX, middleY), qRgb(0, 0, 0));
        QCOMPARE(final.image.pixel(middleX - 15, middleY), qRgb(255, 255, 255));
    }

    void cancelDropsTheResultInFlight()
    {
        Composer c(examples_);
        c.preview.request(letterPage({blackSquareAt(1, 1)}), QSize(170, 220));
        // The page is switched once the first page is being made: its
        // result can only arrive through the events run below.
        while (!c.preview.inFlight())
            QCoreApplication::processEvents();
        QVERIFY(c.results.isEmpty());
        c.preview.cancel();
        const quint64 next = c.preview.request(letterPage({blackSquareAt(3, 3)}), QSize(170, 220));
        QVERIFY(c.settled());
        QCOMPARE(c.results.size(), 1);
        QCOMPARE(c.results[0].generation, next);
    }

    // A heavy page (a text flowing onto thousands of pages takes the engine
    // a good part of a second) is made beside the window: the GUI thread
    // goes on handling events while the engine's call for it is under way,
    // and the binding is never busy for it, so nothing the user does waits.
    void theWindowAnswersWhileAHeavyPageIsMade()
    {
        Composer c(examples_);
        const QString text = dir_.filePath(QStringLiteral("long.txt"));
        QByteArray paragraphs = "wrap(left,flow)\n";
        for (int i = 0; i < 120000; ++i)
            paragraphs += "The page goes on over many more pages than anyone would read in one sitting.\n";
        writeBytes(text, paragraphs);
        c.publication.setPageFields(QStringLiteral("8.5"), QStringLiteral("11"));
        c.publication.addPage();
        c.publication.dropFile(QFile::encodeName(text), Inches{1, 1, 6.5, 9});
        int busyTurns = 0;
        QObject::connect(&c.binding, &EngineBinding::busyChanged, &c.preview, [&busyTurns] { ++busyTurns; });
        const int before = c.binding.callCount();
        // The preview's first engine call (the PDF) is under way while the
        // count has gone up by one and no result has come.
        int ticksDuringTheCall = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (c.binding.callCount() == before + 1 && c.results.isEmpty())
                ++ticksDuringTheCall;
        });
        tick.start(1);
        c.preview.request(c.publication, 0, QSize(170, 220));
        QVERIFY(c.settled());
        QCOMPARE(c.results.size(), 1);
        QVERIFY(!c.results[0].image.isNull());
        QVERIFY2(ticksDuringTheCall > 0, "the GUI thread waited for the engine");
        QCOMPARE(busyTurns, 0);
    }

    void noPreviewInsideAnEngineCall_data()
    {
        QTest::addColumn<bool>("readingBack");
        QTest::newRow("Create PDF's message box") << false;
        QTest::newRow("a sim being read back") << true;
    }

    void noPreviewInsideAnEngineCall()
    {
        QFETCH(bool, readingBack);
        Composer c(examples_);
        int callsWhenShown = -1, callsAfterWaiting = -1;
        quint64 requested = 0;
        // While the box is open the user goes on working: a change asks
        // for a preview, and events run for a while.
        MessageBox::setAnswerer([&](const platform::ShownBox &) {
            callsWhenShown = c.binding.callCount();
            requested = c.preview.request(letterPage({blackSquareAt(1, 1)}), QSize(170, 220));
            QTest::qWait(200);
            callsAfterWaiting = c.binding.callCount();
            return platform::Ok;
        });
        if (readingBack) {
            // A snippet number too large to edit: a notice during the read-back.
            const QString sim = dir_.filePath(QStringLiteral("large-number.sim"));
            writeBytes(sim, "snippet(200000,0,[0,0,1,1],[1,0,0,1,1,1],\"x\")\napage([paper(0,0,8.5,11)],[200000])\n");
            c.actions.openSimFile(sim);
        } else {
            c.publication.setPageFields(QStringLiteral("8.5"), QStringLiteral("11"));
            c.publication.addPage();
            c.publication.setExtras({"junk("});
            c.createPdf(dir_.filePath(QStringLiteral("boxed.pdf")));
        }
        MessageBox::setAnswerer({});
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(callsWhenShown > 0);
        QCOMPARE(callsAfterWaiting, callsWhenShown);
        // Once the call is over, the preview follows.
        QVERIFY(c.settled());
        QCOMPARE(c.results.size(), 1);
        QCOMPARE(c.results[0].generation, requested);
        QCOMPARE(c.results[0].error, QString());
    }

    // Opening a sim is two engine calls: loading it, then reading it back.
    // A preview waiting for the binding must not run between them: its own
    // calls would replace the loaded sim before it is read.
    void noPreviewBetweenLoadingASimAndReadingItBack()
    {
        Composer c(examples_);
        int pagesWhenFirstFree = -1;
        bool waiting = false;
        // Events run whenever the binding is free: whatever waits for it
        // gets its chance there.
        QObject::connect(&c.binding, &EngineBinding::busyChanged, &c.preview, [&](bool busy) {
            if (busy || waiting)
                return;
            if (pagesWhenFirstFree < 0)
                pagesWhenFirstFree = c.publication.pageCount();
            waiting = true;
            QTest::qWait(100);
            waiting = false;
        });
        const quint64 requested = c.preview.request(letterPage({blackSquareAt(1, 1)}), QSize(170, 220));
        c.actions.openSimFile(QStringLiteral("tour.sim"));
        // Free for the first time once the sim has been read back whole.
        QCOMPARE(pagesWhenFirstFree, 3);
        QCOMPARE(c.publication.pageCount(), 3);
        QCOMPARE(c.publication.streams().size(), 12);
        QVERIFY(MessageBox::shown().isEmpty());
        // The preview runs once the sim is read.
        QVERIFY(c.settled());
        QCOMPARE(c.results.size(), 1);
        QCOMPARE(c.results[0].generation, requested);
        QCOMPARE(c.results[0].error, QString());
    }

    void filesStayInTheirOwnFolder_data()
    {
        QTest::addColumn<bool>("runtimeInMemory");
        QTest::newRow("the runtime folder in memory") << true;
        QTest::newRow("the runtime folder on disk") << false;
    }

    void filesStayInTheirOwnFolder()
    {
        QFETCH(bool, runtimeInMemory);
        // A fresh working folder that is also the current folder.
        const QString working = dir_.filePath(QStringLiteral("working"));
        QVERIFY(QDir().mkpath(working));
        QDir::setCurrent(working);
        const QString temporary = dir_.filePath(QStringLiteral("temporary"));
        QVERIFY(QDir().mkpath(temporary));
        if (runtimeInMemory && !inMemory(QStringLiteral("/dev/shm")))
            QSKIP("/dev/shm is not a memory file system here");
        // The runtime folder on disk is the working folder: never used.
        const Environment runtime("XDG_RUNTIME_DIR", runtimeInMemory ? QStringLiteral("/dev/shm") : working);
        const Environment temp("TMPDIR", temporary);
        auto c = std::make_unique<Composer>(working);
        const QString folder = c->preview.folder();
        QVERIFY(!folder.isEmpty());
        if (runtimeInMemory)
            QVERIFY(inMemory(folder));
        else
            QVERIFY(folder.startsWith(temporary + QLatin1Char('/')));
        QVERIFY(!folder.startsWith(working));
        QCOMPARE(QFileInfo(folder).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        for (int move = 0; move < 20; ++move)
            c->preview.request(letterPage({blackSquareAt(1 + move * 0.1, 1)}), QSize(170, 220));
        QVERIFY(c->settled());
        QVERIFY(!c->results.isEmpty());
        // The one-pixel stand-in for pictures a page does not show stays.
        QCOMPARE(entriesBelow(folder), QStringList{folder + QStringLiteral("/standin.jpg")});
        // Gone with the object, even with a render in flight.
        c->preview.request(letterPage({blackSquareAt(1, 1)}), QSize(1700, 2200));
        QVERIFY(QTest::qWaitFor([&] { return entriesBelow(folder).size() > 1 || c->preview.isIdle(); }, 5000));
        c.reset();
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(entriesBelow(working), QStringList());
        QDir::setCurrent(examples_);
    }

    // A composer ended by a signal 0.3 s after a change left its page's
    // PDF behind, and every end left its folder: these go with the signal.
    // The next composer removes what one that could not clean up (killed,
    // crashed) left.
    void noPreviewFilesAfterASignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void noPreviewFilesAfterASignal()
    {
        QFETCH(int, signal);
        const QString temporary = dir_.filePath(QStringLiteral("signalled"));
        QVERIFY(QDir(temporary).removeRecursively() && QDir().mkpath(temporary));
        // A folder of a composer that is gone, one of a running one (this
        // test), and old-style ones: empty, and with a file.
        const pid_t gone = ::fork();
        if (gone == 0)
            ::_exit(0);
        QVERIFY(gone > 0 && ::waitpid(gone, nullptr, 0) == gone);
        const QString dead = temporary + QStringLiteral("/korvel-preview-") + QString::number(gone) +
                             QStringLiteral("-aaaaaa");
        const QString alive = temporary + QStringLiteral("/korvel-preview-") +
                              QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-bbbbbb");
        const QString oldEmpty = temporary + QStringLiteral("/korvel-preview-cccccc");
        const QString oldFull = temporary + QStringLiteral("/korvel-preview-dddddd");
        for (const QString &folder : {dead, alive, oldEmpty, oldFull})
            QVERIFY(QDir().mkpath(folder));
        writeBytes(dead + QStringLiteral("/page.pdf"), "%PDF-1.2 left behind");
        writeBytes(oldFull + QStringLiteral("/page.pdf"), "%PDF-1.2 maybe in use");

        QProcess driver;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary);
        driver.setProcessEnvironment(environment);
        driver.start(QStringLiteral(PREVIEW_DRIVER), {});
        QVERIFY(driver.waitForReadyRead(20000));
        const QString folder = QFile::decodeName(driver.readLine().trimmed());
        QVERIFY2(folder.startsWith(temporary + QStringLiteral("/korvel-preview-")), qPrintable(folder));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/page.pdf")));
        QVERIFY(!QFileInfo::exists(dead));
        QVERIFY(!QFileInfo::exists(oldEmpty));
        QVERIFY(QFileInfo::exists(alive));
        QVERIFY(QFileInfo::exists(oldFull + QStringLiteral("/page.pdf")));

        QCOMPARE(::kill(pid_t(driver.processId()), signal), 0);
        QVERIFY(driver.waitForFinished(20000));
        // It ended as that signal ends a program.
        QCOMPARE(driver.exitStatus(), QProcess::CrashExit);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(QDir(temporary).entryList({QStringLiteral("korvel-preview-*")}, QDir::AllEntries | QDir::Hidden),
                 (QStringList{QFileInfo(alive).fileName(), QFileInfo(oldFull).fileName()}));
    }

    void renderOfOddSizes()
    {
        const QString pdf = dir_.filePath(QStringLiteral("square.pdf"));
        Publication publication;
        EngineBinding binding(publication);
        binding.start();
        QCOMPARE(binding.producePdfQuietly(letterPage({blackSquareAt(1, 1)}), QFile::encodeName(pdf)),
                 QList<QByteArray>());
        // Nothing to draw on: only the page's size.
        RenderedPage none = renderFirstPage(pdf, QSize(0, 0));
        QVERIFY(none.image.isNull());
        QCOMPARE(none.points, QSizeF(612, 792));
        QCOMPARE(none.error, QString());
        // Far too many pixels: drawn smaller, in the page's aspect.
        RenderedPage huge = renderFirstPage(pdf, QSize(85000, 110000));
        QVERIFY(!huge.image.isNull());
        QVERIFY(qint64(huge.image.width()) * huge.image.height() <= largestPreviewPixels);
        QCOMPARE(qRound(huge.image.width() * 110.0 / huge.image.height()), 85);
        // Not a PDF.
        writeBytes(pdf, "not a PDF");
        QVERIFY(!renderFirstPage(pdf, QSize(10, 10)).error.isEmpty());
    }

private:
    QTemporaryDir dir_;
    QString examples_;
    QByteArray standIn_;
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
