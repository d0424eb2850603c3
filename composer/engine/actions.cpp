#include "engine/actions.h"

#include "engine/binding.h"
#include "model/publication.h"
#include "model/streamtext.h"
#include "platform/encoding.h"
#include "platform/filedialog.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "version.h"

#include <QApplication>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace composer {

namespace {

using platform::Icon;
using platform::MessageBox;

// Engine messages hold file names (UTF-8 here) and sim text (Windows-1252).
QString readable(const QByteArray &message)
{
    const QString utf8 = QString::fromUtf8(message);
    if (!utf8.contains(QChar::ReplacementCharacter))
        return utf8;
    return platform::fromWindows1252(message);
}

QByteArray htmlEscaped(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

enum class Removal { Done, Refused, Failed };

// A regular file or a link of the PDF's name goes before production, so a
// stale PDF never stays under the new name. A folder is left to the engine,
// which reports that it cannot write there.
Removal removeOldPdf(const QByteArray &name)
{
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Removal::Done : Removal::Failed;
    if (S_ISDIR(st.st_mode))
        return Removal::Done;
    return ::unlink(name.constData()) == 0 ? Removal::Done : Removal::Refused;
}

}  // namespace

PublicationActions::PublicationActions(Publication &publication, EngineBinding &binding, ActionsHost &host,
                                       QObject *parent)
    : QObject(parent), publication_(publication), binding_(binding), host_(host)
{
    binding_.setMessageShower([this](const QByteArray &message) { showEngineMessage(message); });
    connect(&publication_, &Publication::notice, this,
            [this](const QString &text) { MessageBox::tell(host_.dialogParent(), Icon::Warning, text); });
}

void PublicationActions::showEngineMessage(const QByteArray &message)
{
    MessageBox::tell(host_.dialogParent(), Icon::Error, readable(message));
}

bool PublicationActions::refuseWhileBusy() const
{
    // An engine message box is open inside a running engine call: another
    // call now would be refused by the engine, box after box.
    if (!binding_.isBusy())
        return false;
    QApplication::beep();
    return true;
}

bool PublicationActions::createPdf(Qt::KeyboardModifiers keys)
{
    if (refuseWhileBusy())
        return false;
    if (keys == Qt::ShiftModifier) {
        writeHtmlLoader();
        return false;
    }
    if (host_.showSaveDialog()) {
        const QString name = platform::FileDialog::choose(
            host_.dialogParent(),
            {platform::FileRequest::Save, QStringLiteral("Create PDF ..."), host_.workingFolder(),
             QStringLiteral("PDF File (*.pdf)|*.pdf"), pdfName_, QStringLiteral("pdf")});
        if (name.isEmpty())
            return false;
        pdfName_ = name;
    }
    return handOver(Output::Pdf);
}

bool PublicationActions::writeHtmlLoader()
{
    platform::KeyState::instance().clear();
    const QString name = platform::FileDialog::choose(
        host_.dialogParent(),
        {platform::FileRequest::Save, QStringLiteral("Create an HTML loader for ") + pdfName_, host_.workingFolder(),
         QStringLiteral("HTML files (*.html)|*.html|All files (*.*)|*.*"), htmlName_, QStringLiteral("html")});
    if (name.isEmpty())
        return false;
    htmlName_ = name;
    QString error;
    if (writeFileSafely(QFile::encodeName(name), htmlLoader(QFile::encodeName(pdfName_)), &error))
        return true;
    MessageBox::tell(host_.dialogParent(), Icon::Error,
                     QStringLiteral("Could not write the HTML loader\r") + name + QStringLiteral("\r") + error);
    return false;
}

QByteArray PublicationActions::htmlLoader(const QByteArray &pdfName)
{
    const QByteArray name = htmlEscaped(pdfName);
    return "<html><body bkcolor=white><h2>Click here to load <a href=\"" + name + "\">" + name +
           "</a></h2></body></html>\r\n";
}

bool PublicationActions::saveSim()
{
    if (refuseWhileBusy())
        return false;
    if (host_.showSaveDialog()) {
        const QString name = platform::FileDialog::choose(
            host_.dialogParent(),
            {platform::FileRequest::Save, QStringLiteral("Save as .SIM file"), host_.workingFolder(),
             QStringLiteral("SIM Files (*.SIM)|*.SIM"), simName_, QStringLiteral("sim")});
        if (name.isEmpty())
            return false;
        simName_ = name;
    }
    return handOver(Output::Sim);
}

bool PublicationActions::handOver(Output output)
{
    if (!host_.closeEditor()) {
        MessageBox::tell(host_.dialogParent(), Icon::Warning,
                         QStringLiteral("The editor should be closed before any saving"));
        return false;
    }
    if (output == Output::Pdf) {
        emit createPdfHintChanged(createPdfHint());
        const QByteArray name = QFile::encodeName(pdfName_);
        // Checked before the engine is touched: when the old file stays, no
        // engine function is called at all.
        switch (removeOldPdf(name)) {
        case Removal::Done:
            break;
        case Removal::Refused:
            MessageBox::tell(host_.dialogParent(), Icon::Error,
                             QStringLiteral("Could not delete earlier copy of PDF file\rMaybe it has been set as "
                                            "readonly?\rOr it is in use by some other program?"));
            return false;
        case Removal::Failed:
            MessageBox::tell(host_.dialogParent(), Icon::Error,
                             QStringLiteral("Could not save PDF file\rMaybe it is in use?"));
            return false;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QList<QByteArray> errors = binding_.producePdf(name);
        QApplication::restoreOverrideCursor();
        // A PDF whose production failed is not shown: there may be none, or
        // an older one from elsewhere.
        if (!errors.isEmpty())
            return false;
        host_.showCreatedPdf(pdfName_);
        return true;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<QByteArray> errors = binding_.saveSim(simFile());
    QApplication::restoreOverrideCursor();
    // A save the engine reported as failed keeps the publication marked as
    // changed, so the quit question still protects it.
    if (!errors.isEmpty())
        return false;
    openName_ = simName_;
    emit saveHintChanged(QStringLiteral("Save SIM (") + simName_ + QLatin1Char(')'));
    emit titleChanged(version::productName + QStringLiteral(": ") + simName_);
    publication_.setModified(false);
    return true;
}

// A name that is not UTF-8 is shown with replacement characters, which do
// not encode back to it: while the name shown is the opened sim's, Save
// writes to the opened file's own bytes.
QByteArray PublicationActions::simFile() const
{
    if (!openedFile_.isEmpty() && QFile::decodeName(openedFile_) == simName_)
        return openedFile_;
    return QFile::encodeName(simName_);
}

bool PublicationActions::deleteAllPages()
{
    const int answer = MessageBox::ask(host_.dialogParent(), Icon::Warning,
                                       QStringLiteral("\rYou are about to delete ALL ") +
                                           QString::number(publication_.pageCount()) + QStringLiteral(" pages") +
                                           QStringLiteral("\r") + QStringLiteral("Are you really sure?"),
                                       platform::Yes | platform::No);
    if (answer != platform::Yes)
        return publication_.pageCount() == 0;
    // The streams go with the pages: the editor's changes are settled first,
    // and its Cancel keeps everything.
    if (!host_.closeEditor())
        return publication_.pageCount() == 0;
    publication_.deleteAllPages();
    pdfName_ = QStringLiteral("new.pdf");
    simName_ = QStringLiteral("default.sim");
    emit createPdfHintChanged(createPdfHint());
    emit saveHintChanged(QStringLiteral("Save SIM (") + simName_ + QLatin1Char(')'));
    emit titleChanged(version::clearedCaption());
    return true;
}

void PublicationActions::openSim()
{
    if (refuseWhileBusy())
        return;
    if (publication_.pageCount() > 0 && !deleteAllPages())
        return;
    const QString name = platform::FileDialog::choose(
        host_.dialogParent(), {platform::FileRequest::Open, QStringLiteral("Open .SIM file"), host_.workingFolder(),
                               QStringLiteral("SIM Files (*.sim)|*.sim"), openName_, QStringLiteral("sim")});
    if (name.isEmpty())
        return;
    openName_ = name;
    openSimFile(name);
}

void PublicationActions::openSimFile(const QString &fileName)
{
    openSimFile(QFile::encodeName(fileName));
}

void PublicationActions::openSimFile(const QByteArray &fileName)
{
    if (refuseWhileBusy())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<QByteArray> errors = binding_.loadSim(fileName);
    // A sim that did not load whole must not become the name Save writes
    // to: saving would replace the file with the part that loaded.
    if (errors.isEmpty()) {
        simName_ = QFile::decodeName(fileName);
        openedFile_ = fileName;
        emit saveHintChanged(QStringLiteral("Save SIM (") + simName_ + QLatin1Char(')'));
        emit titleChanged(version::productName + QStringLiteral(": ") + simName_);
    }
    binding_.readBack();
    QApplication::restoreOverrideCursor();
}

}  // namespace composer
