// SPDX-License-Identifier: Apache-2.0
// "Box borders...": the list of borders a link or annotation statement can
// take, each with its help, read from borders.txt. Made for one choice and
// destroyed afterwards.
#pragma once

#include "model/statements.h"

#include <QDialog>

#include <optional>

class QTreeWidget;

class BorderChooser : public QDialog {
    Q_OBJECT

public:
    explicit BorderChooser(const QList<composer::BorderEntry> &entries, QWidget *parent = nullptr);

    // The border list: the lines of borders.txt beside the program (or in
    // the installed data folder), or the single default entry when there is
    // no such file or it cannot be read or holds no entry.
    static QList<composer::BorderEntry> shippedEntries();

    // Runs the dialog once. O&k gives the selected entry's border (an empty
    // text when none is selected), &Cancel nothing.
    static std::optional<QString> choose(QWidget *parent);

    QTreeWidget *list() const { return list_; }
    QString selectedBorder() const;

private:
    QTreeWidget *list_;
};
