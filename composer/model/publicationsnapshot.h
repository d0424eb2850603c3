// SPDX-License-Identifier: Apache-2.0
// A publication frozen as the engine is to receive it: its pages' papers
// and snippet numbers, its streams, shapes and extras. Taking one costs a
// copy of the snippet numbers (the streams, shapes and extras are shared
// until the publication changes them), so the GUI thread can hand a page
// to another thread, which makes its facts, however large the page is,
// while the user goes on changing the publication.
#pragma once

#include "model/geometry.h"
#include "model/shape.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSize>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace composer {

class PublicationSnapshot {
public:
    struct Page {
        // The paper as read back; without it the page's size in inches.
        std::optional<std::array<double, 4>> paperRead;
        double widthInches = 0;
        double heightInches = 0;
        // The snippet numbers placed on it, in the page's list order.
        QList<int> numbers;
    };

    std::vector<Page> pages;
    QList<QByteArray> streams;
    QHash<int, Shape> shapes;
    QList<QByteArray> extras;

    int pageCount() const { return static_cast<int>(pages.size()); }
    QByteArray stream(int number) const;
    const Shape &shape(int number) const;

    // As Publication's push and pushPage say. pushSnippet: one snippet
    // number's fact as push hands it over (a number placed somewhere);
    // nothing when its fact cannot be built.
    void push(const std::function<void(const QByteArray &)> &sink) const;
    void pushPage(int index, const std::function<void(const QByteArray &)> &sink) const;
    void pushSnippet(int number, const std::function<void(const QByteArray &)> &sink) const;

private:
    using PictureSizes = QHash<QByteArray, std::optional<QSize>>;
    QByteArray snippetFact(int number, std::optional<QSize> picture) const;
    void pushPageFacts(const Page &page, PictureSizes &pictures,
                       const std::function<void(const QByteArray &)> &sink) const;
    void pushExtras(const std::function<void(const QByteArray &)> &sink) const;
};

}  // namespace composer
