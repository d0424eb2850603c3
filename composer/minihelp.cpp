// SPDX-License-Identifier: Apache-2.0
#include "minihelp.h"

#include "platform/datafolders.h"
#include "platform/desktop.h"
#include "platform/messagebox.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The name looked for by findHelpDocument, and the name shown in both warnings.
const QString helpDocument = QStringLiteral("composer.pdf");

// Each entry becomes one numbered row, so adding a string adds a step. The strings are read with
// fromLatin1, so only Latin-1 characters show as written.
const char *const steps[] = {
    "Type the page size in inches into W and H and click Add (Alt+A). Each page you add takes the size shown; add "
    "as many as you need.",
    "Navigate to the folder containing text files. Each can act as contents ('stream') for a snippet, a rectangular "
    "area on a page. Drag a filename onto the page, or select it and press Enter, to create one.",
    "Click on the Snippet button to use the indicated snippet number, or create a new one. A particular snippet can "
    "be used only once on a page, but can be used in multiple pages. Frames stack as the page prints: pictures "
    "under texts, each in the page's list order.",
    "Double click on a snippet to edit its contents. Type an angle in degrees into Rot to turn the snippet: the page "
    "shows it as it will print.",
    "Now create a PDF file, or save your publication as a .SIM file to work on it later; Open reads one back in place "
    "of the pages you have. Ctrl+click on Del starts a new publication; Ctrl+Z undoes any step.",
};

}  // namespace

MiniHelp::MiniHelp(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MiniHelp"));
    setWindowTitle(QStringLiteral("To get you started..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    QFont numberFont(QStringLiteral("Arial"));
    numberFont.setPixelSize(16);
    numberFont.setBold(true);
    int row = 0;
    for (const char *step : steps) {
        // row counts from 0, so the steps are numbered from 1 and the object names from
        // stepNumber1 and step1.
        auto *number = new QLabel(QString::number(row + 1) + QStringLiteral(". "), this);
        number->setObjectName(QStringLiteral("stepNumber%1").arg(row + 1));
        number->setFont(numberFont);
        // Right-aligned and top-aligned, so each number sits against the first line of its wrapped
        // step.
        number->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto *text = new QLabel(QString::fromLatin1(step), this);
        text->setObjectName(QStringLiteral("step%1").arg(row + 1));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(number, row, 0);
        grid->addWidget(text, row, 1);
        ++row;
    }
    // Only the text column stretches; the number column stays as narrow as its widest number.
    grid->setColumnStretch(1, 1);

    auto *read = new QPushButton(QStringLiteral("Read composer.pdf for more help"), this);
    read->setObjectName(QStringLiteral("readHelpBtn"));
    read->setFlat(true);
    read->setCursor(Qt::PointingHandCursor);
    // Drawn as a link rather than a button, while it still takes the keyboard focus and clicks
    // like one.
    read->setStyleSheet(QStringLiteral("QPushButton { color: #0000ee; text-decoration: underline; border: none; }"));
    connect(read, &QPushButton::clicked, this, &MiniHelp::openHelpDocument);

    showAtStartup_ = new QCheckBox(QStringLiteral("&Show at startup"), this);
    showAtStartup_->setObjectName(QStringLiteral("showAtStartup"));
    {
        auto settings = platform::Settings::open();
        // Defaults to true, so the help shows at startup until the box is cleared.
        showAtStartup_->setChecked(platform::Settings::readBool(*settings, QStringLiteral("ShowHelp"), true));
    }

    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("okBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The focus starts on Ok; Shift+Tab reaches the help document first.
    setTabOrder(showAtStartup_, read);
    setTabOrder(read, ok);
    ok->setFocus();

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(showAtStartup_);
    bottom->addStretch(1);
    bottom->addWidget(read);
    bottom->addWidget(ok);

    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addSpacing(6);
    column->addLayout(bottom);
    // The steps wrap: the height follows from the width.
    constexpr int width = 540;
    // With word-wrapped labels, the layout's height depends on its width. Example: at 540 pixels
    // wide, the height is the one the wrapped steps need at that width. When the layout gives no
    // such height, its plain size hint is used instead.
    setFixedSize(width, column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                    : column->totalSizeHint().height());
}

MiniHelp::~MiniHelp()
{
    // Written when the dialog is destroyed, so the box's state is kept however the window was
    // closed.
    auto settings = platform::Settings::open();
    platform::Settings::write(*settings, QStringLiteral("ShowHelp"), showAtStartup_->isChecked());
}

bool MiniHelp::showAtStartup() const
{
    return showAtStartup_->isChecked();
}

void MiniHelp::openHelpDocument()
{
    // An empty result means the document was found in none of the help folders.
    const QString found = platform::DataFolders::findHelpDocument(helpDocument);
    // Without the document the desktop would be asked for a file that is
    // not there and answer nothing visible; say where it was looked for.
    if (found.isEmpty()) {
        platform::MessageBox::tell(this, platform::Icon::Warning,
                                   QStringLiteral("The help document ") + helpDocument +
                                       QStringLiteral(" was not found. It was looked for in:\r") +
                                       platform::DataFolders::helpFolders().join(QLatin1Char('\r')));
        return;
    }
    // When the desktop starts a viewer, the help window stays as it is.
    if (platform::Desktop::open(QUrl::fromLocalFile(found)))
        return;
    // This checks whether any receiver is connected to pdfToShow; with none, the user is told to
    // open the file another way.
    if (isSignalConnected(QMetaMethod::fromSignal(&MiniHelp::pdfToShow))) {
        // Closed first: a modal help would keep the viewer from the user.
        accept();
        emit pdfToShow(found);
        return;
    }
    platform::MessageBox::tell(this, platform::Icon::Warning,
                               QStringLiteral("No program to show ") + found +
                                   QStringLiteral(" could be started.\rOpen it with a PDF viewer of your choice."));
}

void MiniHelp::done(int result)
{
    // The base class runs first, so closed() follows the hiding of the dialog. Ok (accept), the
    // close box (reject through closeEvent) and close() from event() all pass through here.
    QDialog::done(result);
    emit closed();
}

bool MiniHelp::event(QEvent *event)
{
    // Closes itself as soon as another window takes the focus.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    // The event is still passed on after the dialog closes, so the base class handles the
    // deactivation as usual.
    return QDialog::event(event);
}
