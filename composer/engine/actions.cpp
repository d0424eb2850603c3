// SPDX-License-Identifier: Apache-2.0
#include "engine/actions.h"

#include "commands/document.h"
#include "engine/binding.h"
#include "model/publication.h"
#include "model/simscan.h"
#include "model/streamtext.h"
#include "platform/encoding.h"
#include "platform/filedialog.h"
#include "platform/keystate.h"
#include "platform/messagebox.h"
#include "version.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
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

enum class Replacement { Possible, Refused, Failed };

// The library replaces an existing PDF only once the new one is complete,
// keeping its mode, so an old PDF is never deleted here: a failed run would
// leave none. What is checked first is whether it could be replaced at all
// (a read-only file, or a folder that cannot be written), so that a PDF that
// must stay is left alone without any engine call. A folder of that name is
// left to the engine, which reports that it cannot write there.
Replacement checkOldPdf(const QByteArray &name)
{
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Replacement::Possible;
        return ::lstat(name.constData(), &st) == 0 ? Replacement::Possible : Replacement::Failed;
    }
    if (S_ISDIR(st.st_mode))
        return Replacement::Possible;
    // The file a link names is the one replaced, in its own folder.
    char *real = ::realpath(name.constData(), nullptr);
    if (!real)
        return Replacement::Failed;
    QByteArray folder(real);
    std::free(real);
    folder.truncate(std::max<qsizetype>(folder.lastIndexOf('/'), 1));
    if (::access(name.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK) != 0)
        return Replacement::Refused;
    return Replacement::Possible;
}

}  // namespace

PublicationActions::PublicationActions(PublicationDocument &document, EngineBinding &binding, ActionsHost host,
                                       QObject *parent)
    : QObject(parent), document_(document), publication_(document.publication()), binding_(binding),
      host_(std::move(host))
{
    binding_.setMessageShower([this](const QByteArray &message) { showEngineMessage(message); });
    connect(&publication_, &Publication::notice, this,
            [this](const QString &text) { MessageBox::tell(host_.dialogParent, Icon::Warning, text); });
    connect(&document_, &PublicationDocument::fileChanged, this, &PublicationActions::announceFile);
}

QString PublicationActions::simName() const
{
    const QByteArray &sim = document_.file().sim;
    return sim.isEmpty() ? QStringLiteral("default.sim") : QFile::decodeName(sim);
}

QString PublicationActions::pdfName() const
{
    const PublicationFile &file = document_.file();
    if (!file.pdf.isEmpty())
        return file.pdf;
    if (file.sim.isEmpty())
        return lastPdfName_;
    QString name = QFile::decodeName(file.sim);
    if (name.endsWith(QStringLiteral(".sim"), Qt::CaseInsensitive))
        name.chop(4);
    return name + QStringLiteral(".pdf");
}

void PublicationActions::announceFile()
{
    emit saveHintChanged(QStringLiteral("Save SIM (") + simName() + QLatin1Char(')'));
    emit createPdfHintChanged(createPdfHint());
    emit titleChanged(document_.file().sim.isEmpty() ? version::clearedCaption()
                                                     : version::productName + QStringLiteral(": ") + simName());
}

void PublicationActions::showEngineMessage(const QByteArray &message)
{
    MessageBox::tell(host_.dialogParent, Icon::Error, readable(message));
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
    QString name = pdfName();
    if (host_.showSaveDialog()) {
        name = platform::FileDialog::choose(
            host_.dialogParent, {platform::FileRequest::Save, QStringLiteral("Create PDF ..."), host_.workingFolder(),
                                 QStringLiteral("PDF File (*.pdf)|*.pdf"), name, QStringLiteral("pdf")});
        if (name.isEmpty())
            return false;
    }
    // The name is this publication's from now on, and the one proposed to
    // a publication that has none.
    lastPdfName_ = name;
    PublicationFile file = document_.file();
    file.pdf = name;
    document_.setFile(file);
    return handOver(Output::Pdf);
}

bool PublicationActions::writeHtmlLoader()
{
    platform::KeyState::instance().clear();
    const QString name = platform::FileDialog::choose(
        host_.dialogParent,
        {platform::FileRequest::Save, QStringLiteral("Create an HTML loader for ") + pdfName(), host_.workingFolder(),
         QStringLiteral("HTML files (*.html)|*.html|All files (*.*)|*.*"), htmlName_, QStringLiteral("html")});
    if (name.isEmpty())
        return false;
    htmlName_ = name;
    QString error;
    if (writeFileSafely(QFile::encodeName(name), htmlLoader(QFile::encodeName(pdfName())), &error))
        return true;
    MessageBox::tell(host_.dialogParent, Icon::Error,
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
    const PublicationFile &file = document_.file();
    // A publication that belongs to no file (new, emptied, or read in part)
    // is never saved over a sim that is there without the dialog: that file
    // was neither opened nor chosen for it.
    const bool unowned = file.sim.isEmpty() && QFileInfo::exists(simName());
    QByteArray sim = file.sim.isEmpty() ? QFile::encodeName(simName()) : file.sim;
    if (host_.showSaveDialog() || file.mustAsk || unowned) {
        const QString name = platform::FileDialog::choose(
            host_.dialogParent,
            {platform::FileRequest::Save, QStringLiteral("Save as .SIM file"), host_.workingFolder(),
             QStringLiteral("SIM Files (*.SIM)|*.SIM"), simName(), QStringLiteral("sim")});
        if (name.isEmpty())
            return false;
        // A name that is not UTF-8 is shown with replacement characters,
        // which do not encode back to it: the name kept as shown is the
        // file's own bytes.
        if (name != QFile::decodeName(sim))
            sim = QFile::encodeName(name);
    }
    return handOver(Output::Sim, sim);
}

bool PublicationActions::handOver(Output output, const QByteArray &sim)
{
    if (!host_.closeEditor()) {
        MessageBox::tell(host_.dialogParent, Icon::Warning,
                         QStringLiteral("The editor should be closed before any saving"));
        return false;
    }
    if (output == Output::Pdf) {
        emit createPdfHintChanged(createPdfHint());
        const QByteArray name = QFile::encodeName(pdfName());
        // Checked before the engine is touched: when the old file stays, no
        // engine function is called at all.
        switch (checkOldPdf(name)) {
        case Replacement::Possible:
            break;
        case Replacement::Refused:
            MessageBox::tell(host_.dialogParent, Icon::Error,
                             QStringLiteral("Could not delete earlier copy of PDF file\rMaybe it has been set as "
                                            "readonly?\rOr it is in use by some other program?"));
            return false;
        case Replacement::Failed:
            MessageBox::tell(host_.dialogParent, Icon::Error,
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
        emit pdfCreated(pdfName());
        return true;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<QByteArray> errors = binding_.saveSim(sim);
    QApplication::restoreOverrideCursor();
    // A save the engine reported as failed keeps the publication marked as
    // changed, so the quit question still protects it.
    if (!errors.isEmpty())
        return false;
    PublicationFile file = document_.file();
    file.sim = sim;
    file.mustAsk = false;
    openName_ = QFile::decodeName(sim);
    document_.setFile(file);
    // Told even when the name stays: the title follows every save.
    announceFile();
    document_.markSaved();
    return true;
}

bool PublicationActions::deleteAllPages()
{
    if (!mayDeleteAllPages())
        return publication_.pageCount() == 0;
    clearAllPages();
    return true;
}

bool PublicationActions::mayDeleteAllPages()
{
    const int answer = MessageBox::ask(host_.dialogParent, Icon::Warning,
                                       QStringLiteral("\rYou are about to delete ALL ") +
                                           QString::number(publication_.pageCount()) + QStringLiteral(" pages") +
                                           QStringLiteral("\r") + QStringLiteral("Are you really sure?"),
                                       platform::Yes | platform::No);
    // The streams go with the pages: the editor's changes are settled first,
    // and its Cancel keeps everything.
    return answer == platform::Yes && host_.closeEditor();
}

void PublicationActions::clearAllPages()
{
    // The file goes with the pages, in the same step.
    document_.deleteAllPages();
}

void PublicationActions::openSim()
{
    if (refuseWhileBusy())
        return;
    // One question: changes not saved yet are offered to be saved. The
    // pages are then replaced in one step, which undo takes back.
    if (publication_.isModified()) {
        const int answer = MessageBox::ask(host_.dialogParent, Icon::Question,
                                           QStringLiteral("Publication has changed. Save before opening another?"),
                                           platform::Yes | platform::No | platform::Cancel);
        if (answer == platform::Cancel || (answer == platform::Yes && !saveSim()))
            return;
    }
    const QString name = platform::FileDialog::choose(
        host_.dialogParent, {platform::FileRequest::Open, QStringLiteral("Open .SIM file"), host_.workingFolder(),
                               QStringLiteral("SIM Files (*.sim)|*.sim"), openName_, QStringLiteral("sim")});
    // The streams go with the pages: the editor's changes are settled first,
    // and its Cancel keeps everything.
    if (name.isEmpty() || !host_.closeEditor())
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
    const QString shown = QFile::decodeName(fileName);
    QList<QByteArray> errors;
    {
        // Loaded and read back with nothing in between: an engine call
        // that slipped in (a preview waiting for the binding) would
        // replace the loaded sim before it is read.
        const EngineBinding::BusyScope busy(binding_);
        errors = binding_.loadSim(fileName);
        // A sim that did not load whole, or that the composer cannot show
        // whole, must not become the name Save writes to: saving would
        // replace the file with the part that was shown. The name kept is
        // the bytes given, so Save writes that very file.
        document_.readBack(QFileInfo(shown).fileName(), [this] { binding_.readBack(); },
                           [this, &errors, &fileName] {
                               PublicationFile file;
                               if (errors.isEmpty() && publication_.readBackWhole())
                                   file.sim = fileName;
                               else
                                   file.mustAsk = true;
                               return file;
                           });
    }
    QApplication::restoreOverrideCursor();
    if (simHasPageExtras(fileName))
        MessageBox::tell(host_.dialogParent, Icon::Warning,
                         QStringLiteral("Some pages of this sim have a crop box or page dictionary text (crop or ex). "
                                        "The composer cannot show them, and Save will write these pages without "
                                        "them."));
}

}  // namespace composer
