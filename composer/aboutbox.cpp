// SPDX-License-Identifier: Apache-2.0
#include "aboutbox.h"

#include "platform/desktop.h"
#include "platform/hints.h"
#include "platform/messagebox.h"
#include "platform/modal.h"
#include "version.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A link: blue, underlined, with the hand cursor; pressed by mouse or by
// keyboard like any button.
QPushButton *link(const QString &text, const QString &name, QWidget *parent)
{
    // The parent passed in owns the button, so the dialog's layout can place it and its
    // destruction frees it.
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Flat and styled to look like a hyperlink, yet as a QPushButton it keeps focus and keyboard
    // activation, so Space presses it as well as a click.
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // No border and no padding line the link's text up with the left edge of the other widgets in
    // the column.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: #0000ee; text-decoration: underline; border: none; text-align: left; padding: 0; }"));
    return button;
}

}  // namespace

// The homepage is kept in a member because the link's click handler reads it only when the link is
// pressed.
AboutBox::AboutBox(const QString &homepage, QWidget *parent) : QDialog(parent), homepage_(homepage)
{
    using namespace composer;
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About..."));
    // Only a title and a close button: no help or resize buttons; the fixed-size hint matters on
    // Windows, and setFixedSize below fixes the size on every platform.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("aboutPanel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *panelColumn = new QVBoxLayout(panel);
    auto *product = new QLabel(version::productName, panel);
    product->setObjectName(QStringLiteral("productName"));
    // Qt falls back to another family when Arial Black is not installed; the size is in pixels, so
    // it does not change with the screen's point-to-pixel ratio.
    QFont black(QStringLiteral("Arial Black"));
    black.setPixelSize(16);
    black.setWeight(QFont::Black);
    product->setFont(black);
    auto *fileVersion = new QLabel(QStringLiteral("Version: ") + version::fileVersion, panel);
    fileVersion->setObjectName(QStringLiteral("version"));
    auto *copyright = new QLabel(version::copyright, panel);
    copyright->setObjectName(QStringLiteral("copyright"));
    auto *comment = new QLabel(QStringLiteral("Produce elegant PDF files from text files, fast 'n simple! "), panel);
    comment->setObjectName(QStringLiteral("comment"));
    // Starts from the label's own font so only the slant changes; family and size stay those of
    // the other labels.
    QFont italic = comment->font();
    italic.setItalic(true);
    comment->setFont(italic);
    for (QLabel *label : {product, fileVersion, copyright, comment})
        panelColumn->addWidget(label);

    QPushButton *home = link(homepage_, QStringLiteral("homepageLink"), this);
    platform::setHint(home, QStringLiteral("Visit the home page of ") + version::productName);
    // QUrl::fromUserInput adds a scheme to an address written without one, so a bare host name
    // from the settings still opens in the browser.
    connect(home, &QPushButton::clicked, this, [this] { openAddress(QUrl::fromUserInput(homepage_)); });
    QPushButton *mail = link(QStringLiteral("Email: ") + version::supportMail, QStringLiteral("mailLink"), this);
    platform::setHint(mail, QStringLiteral("Write to us"));
    connect(mail, &QPushButton::clicked, this,
            [this] { openAddress(QUrl(QStringLiteral("mailto:") + version::supportMail)); });

    auto *legal = new QGroupBox(QStringLiteral("Legal notice"), this);
    legal->setObjectName(QStringLiteral("legalNotice"));
    auto *notice = new QLabel(QStringLiteral("Adobe and Acrobat are  trademarks of Adobe Systems Incorporated, which "
                                             "may be registered in certain jurisdictions. The Portable Document "
                                             "Format (PDF) is copyrighted by Adobe Systems Incorporated."),
                              legal);
    notice->setObjectName(QStringLiteral("noticeText"));
    notice->setWordWrap(true);
    auto *legalColumn = new QVBoxLayout(legal);
    legalColumn->addWidget(notice);

    // The ampersand makes Alt+O press the button; setDefault also lets Enter press it from
    // anywhere in the dialog.
    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("okBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *column = new QVBoxLayout(this);
    column->addWidget(panel);
    column->addWidget(home, 0, Qt::AlignLeft);
    column->addWidget(mail, 0, Qt::AlignLeft);
    column->addWidget(legal);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    // The notice wraps, so its height depends on the width: with height-for-width the layout gives
    // the exact height at 380 pixels, otherwise the height of its size hint is used.
    constexpr int width = 380;
    setFixedSize(width, column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                    : column->totalSizeHint().height());
}

void AboutBox::showAbout(QWidget *parent, const QString &homepage)
{
    // The box lives on the stack for the length of the modal run and is destroyed once runModal
    // returns.
    AboutBox box(homepage, parent);
    platform::runModal(box);
}

// An invalid URL skips Desktop::open and goes straight to the warning; "\r" breaks the message
// into two lines.
void AboutBox::openAddress(const QUrl &url)
{
    // The desktop says nothing when no browser or mail program can be
    // started; the user learns it here instead of waiting in vain.
    if (!url.isValid() || !platform::Desktop::open(url))
        platform::MessageBox::tell(this, platform::Icon::Warning,
                                   QStringLiteral("Could not open ") + url.toString() +
                                       QStringLiteral("\rNo program for it could be started."));
}
