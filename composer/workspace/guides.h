// SPDX-License-Identifier: Apache-2.0
// The guides dragged out of the rulers: lines across every page of the
// publication, in the page's inches, that frames snap to. They are no part
// of the sim: the composer keeps them in its settings, for each sim file,
// as they change, so a sim opened again shows the guides it was laid out
// with. A publication not saved yet keeps them until it is saved under a
// name. Moving a guide is not a change to the publication, and Undo does
// not take it back.
#pragma once

#include "model/snapping.h"

#include <QObject>
#include <QString>

#include <vector>

class Guides : public QObject {
    Q_OBJECT

public:
    explicit Guides(QObject *parent = nullptr) : QObject(parent) {}

    const std::vector<composer::SnapLine> &lines() const { return lines_; }
    void add(const composer::SnapLine &line);
    void replace(int index, const composer::SnapLine &line);
    void removeAt(int index);
    void clear();

    // A sim was opened: its own guides are shown.
    void opened(const QString &simFile);
    // The publication was saved under this name: the guides shown are kept
    // for it from now on.
    void saved(const QString &simFile);
    // A new publication: no guides, and no file to keep them for yet.
    void forget();

    // "v1.25 h9.5": vertical lines at x, horizontal at y, in inches.
    static QString text(const std::vector<composer::SnapLine> &lines);
    static std::vector<composer::SnapLine> parse(const QString &text);

    // A sim file does not keep more; a settings file edited by hand cannot
    // make the pages draw thousands of lines.
    static constexpr int most = 200;

signals:
    void changed();

private:
    void store();
    void show(std::vector<composer::SnapLine> lines);

    QString file_;
    std::vector<composer::SnapLine> lines_;
};
