// SPDX-License-Identifier: Apache-2.0
// The compact values snippets and pages are made of behave as the vectors
// and members they stand for: lists held in place or on the heap, and a
// stream's place in the file kept apart. Copies are independent, moves
// leave the source empty, and assigning a list its own values or a longer
// or shorter one keeps every value (AddressSanitizer runs catch a leak or
// a read of freed memory).
#include "sim/facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <span>
#include <utility>
#include <vector>

using namespace kordoc::sim;

namespace {

using Reals = SmallList<double, 4>;

std::vector<double> values(std::size_t n, double from)
{
    std::vector<double> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

void expectHolds(const Reals &reals, const std::vector<double> &expected)
{
    ASSERT_EQ(reals.size(), expected.size());
    EXPECT_EQ(std::vector<double>(reals.begin(), reals.end()), expected);
    const std::span<const double> span = reals;
    EXPECT_EQ(span.size(), expected.size());
    EXPECT_EQ(reals.empty(), expected.empty());
}

}  // namespace

TEST(FactValues, SmallListInPlaceAndOnTheHeap)
{
    // Below, at and beyond the four held in place, and a list far longer.
    const std::size_t sizes[] = {0, 3, 4, 5, 1000};
    for (std::size_t from : sizes)
        for (std::size_t to : sizes) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            const std::vector<double> a = values(from, 1), b = values(to, 100);
            Reals x = a;
            expectHolds(x, a);

            Reals copy = x;
            copy = b;
            expectHolds(copy, b);
            expectHolds(x, a);  // the copy was its own
            EXPECT_EQ(copy == x, from == to && from == 0);

            Reals moved = std::move(copy);
            expectHolds(moved, b);
            EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a move leaves it empty
            moved = std::move(x);
            expectHolds(moved, a);

            Reals self = b;
            const Reals &same = self;
            self = same;
            expectHolds(self, b);
            self.assign(self.data() + to / 2, to - to / 2);  // its own values, fewer of them
            expectHolds(self, std::vector<double>(b.begin() + static_cast<std::ptrdiff_t>(to / 2), b.end()));

            Reals cut = b;
            cut.shrink(from);  // as many as it holds or fewer
            expectHolds(cut, std::vector<double>(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(from, to))));
        }
    Reals list = {1.5, 2.5};
    EXPECT_EQ(list.at(1), 2.5);
    EXPECT_THROW((void)list.at(2), std::out_of_range);
    list = {7, 8, 9, 10, 11};
    expectHolds(list, {7, 8, 9, 10, 11});

    // A page's snippet numbers compare with the vector they were read as.
    const SmallList<std::int32_t, 4> ids = {3, -1, 3, 8, 9};
    EXPECT_EQ(ids, (std::vector<std::int32_t>{3, -1, 3, 8, 9}));
    EXPECT_FALSE(ids == (std::vector<std::int32_t>{3, -1, 3, 8}));
}

TEST(FactValues, StreamInFileIsCopiedAndComparedAsAValue)
{
    SnippetFact held;
    held.stream = "text";
    EXPECT_FALSE(held.streamInFile());

    SnippetFact left;
    left.inFile = StreamInFile{10, 400, 390, "link(...)\n"};
    EXPECT_TRUE(left.streamInFile());
    EXPECT_NE(left, held);

    SnippetFact copy = left;
    EXPECT_EQ(copy, left);
    copy.inFile->statementText = "other\n";
    EXPECT_NE(copy, left);
    EXPECT_EQ(left.inFile->statementText, "link(...)\n");

    SnippetFact moved = std::move(copy);
    EXPECT_EQ(moved.inFile->statementText, "other\n");
    moved = held;
    EXPECT_FALSE(moved.streamInFile());
    EXPECT_EQ(moved, held);
}
