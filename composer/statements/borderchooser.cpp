// SPDX-License-Identifier: Apache-2.0
#include "statements/borderchooser.h"

#include "platform/datafolders.h"
#include "platform/modal.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using composer::BorderEntry;

// Fills the two columns from entries in their given order, one row each, with the border in column
// 0 and its help in column 1; choose() passes shippedEntries(), tests may pass their own.
BorderChooser::BorderChooser(const QList<BorderEntry> &entries, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BorderChooser"));
    setWindowTitle(QStringLiteral("Box borders..."));
    // A fixed-size dialog: a title and a close button, nothing to resize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *column = new QVBoxLayout(this);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("borderList"));
    list_->setAccessibleName(QStringLiteral("Borders"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("Border"), QStringLiteral("Help")});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->header()->setStretchLastSection(false);
    list_->setColumnWidth(0, 120);
    list_->setColumnWidth(1, 400);
    for (const BorderEntry &entry : entries) {
        auto *item = new QTreeWidgetItem(list_, {entry.border, entry.help});
        // A long border does not fit its column.
        item->setToolTip(0, entry.border);
    }
    // The first row starts current, so O&k at once gives its border; with no entries no row is
    // selected and selectedBorder() gives an empty text.
    if (list_->topLevelItemCount() > 0)
        list_->setCurrentItem(list_->topLevelItem(0));
    // The two column widths set above, a frame on each side and 20 more: with a frame width of 1
    // that is 120 + 400 + 2 + 20 = 542. A change to either column width must change this sum too.
    list_->setFixedWidth(120 + 400 + 2 * list_->frameWidth() + 20);
    column->addWidget(list_);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("O&k"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okBtn"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click on an entry chooses it.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    column->addWidget(buttons);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

QList<BorderEntry> BorderChooser::shippedEntries()
{
    QList<BorderEntry> entries;
    if (const auto bytes = composer::readListFile(platform::DataFolders::findDataFile(QStringLiteral("borders.txt"))))
        entries = composer::borderEntries(*bytes);
    // Whether the file is absent or parses to no entries, the list ends with at least this one
    // entry.
    if (entries.isEmpty())
        entries.append(composer::defaultBorderEntry());
    return entries;
}

QString BorderChooser::selectedBorder() const
{
    const QList<QTreeWidgetItem *> selected = list_->selectedItems();
    // Only column 0 is given back, never the help; the first selected row counts.
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

std::optional<QString> BorderChooser::choose(QWidget *parent)
{
    // The dialog lives on the stack, so its border is read before choose() returns and it is
    // destroyed.
    BorderChooser dialog(shippedEntries(), parent);
    if (platform::runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedBorder();
}
