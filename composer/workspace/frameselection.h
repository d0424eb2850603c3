// SPDX-License-Identifier: Apache-2.0
// The frames selected on the page shown: what moving, nudging, deleting,
// aligning, copying and cutting act on. The last one selected is the
// current snippet, the one the properties strip shows; the publication's
// current snippet and this selection follow each other.
#pragma once

#include <QList>
#include <QObject>

#include <vector>

namespace composer {
class SnippetUse;
}

class FrameSelection : public QObject {
    Q_OBJECT

public:
    explicit FrameSelection(QObject *parent = nullptr) : QObject(parent) {}

    const QList<composer::SnippetUse *> &uses() const { return uses_; }
    bool isEmpty() const { return uses_.isEmpty(); }
    bool contains(composer::SnippetUse *use) const { return uses_.contains(use); }
    // The one selected last: the current snippet.
    composer::SnippetUse *current() const { return uses_.isEmpty() ? nullptr : uses_.constLast(); }
    // The snippet numbers selected, in the order they were selected.
    std::vector<int> numbers() const;

    // Only these (none for an empty list); the last is the current one.
    void set(const QList<composer::SnippetUse *> &uses);
    void select(composer::SnippetUse *use) { set(use ? QList<composer::SnippetUse *>{use} : QList<composer::SnippetUse *>{}); }
    // Shift or Ctrl and a click: in when it was out (and current), out
    // when it was in.
    void toggle(composer::SnippetUse *use);
    void add(const QList<composer::SnippetUse *> &uses);
    // A window that goes leaves the selection.
    void remove(composer::SnippetUse *use);
    void clear() { set({}); }

signals:
    void changed();

private:
    QList<composer::SnippetUse *> uses_;
};
