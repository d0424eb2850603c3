// SPDX-License-Identifier: Apache-2.0
// Work in order on two threads: every item is used once, in the order it
// was taken, whichever thread did its work; a failure on either thread ends
// the work and reaches the caller.
#include "sim/pipeline.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using kordoc::sim::inOrderOnTwoThreads;

namespace {

// The producer sets number (left at -1 until then), the work fills square and records which thread
// ran it in worker, and the consumer checks both.
struct Item {
    int number = -1;
    int square = 0;
    std::thread::id worker;
};
// An empty type for the scratch parameter, which the work function receives by reference but never
// uses.
struct NoScratch {};

}  // namespace

TEST(Pipeline, ItemsAreUsedInOrderOnThisThread)
{
    for (bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "two threads" : "one thread");
        int next = 0;
        std::vector<int> used;
        bool helped = false;
        inOrderOnTwoThreads<Item, NoScratch>(
            3, parallel,
            [&next](Item &item) {
                // Returning false once 5000 items have been numbered ends the stream, so exactly 0
                // to 4999 must come out.
                if (next == 5000)
                    return false;
                item.number = next++;
                return true;
            },
            [](Item &item, NoScratch &) {
                item.square = item.number * item.number;
                item.worker = std::this_thread::get_id();
            },
            [&](Item &item) {
                EXPECT_EQ(item.square, item.number * item.number);
                // Set once any item's work ran on a thread other than the consumer's; only the
                // one-thread run asserts it stays false, since with two threads the work may still
                // all happen here.
                helped = helped || item.worker != std::this_thread::get_id();
                used.push_back(item.number);
            });
        ASSERT_EQ(used.size(), 5000u);
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(used[static_cast<std::size_t>(i)], i);
        if (!parallel) {
            EXPECT_FALSE(helped);
        }
    }
}

TEST(Pipeline, AFailureOnEitherThreadReachesTheCaller)
{
    for (bool parallel : {false, true})
        for (int failing : {0, 1, 2, 777}) {
            SCOPED_TRACE(std::to_string(failing) + (parallel ? ", two threads" : ", one thread"));
            int next = 0, usedCount = 0;
            // The producer numbers an item before deciding: at next 1000 it numbers item 1000,
            // makes next 1001 and returns false, so 0 to 999 are offered and each failing number
            // is among them.
            auto run = [&] {
                inOrderOnTwoThreads<Item, NoScratch>(
                    3, parallel,
                    [&next](Item &item) {
                        item.number = next++;
                        return next <= 1000;
                    },
                    [failing](Item &item, NoScratch &) {
                        if (item.number == failing)
                            throw std::runtime_error("work failed");
                    },
                    [&usedCount](Item &) { ++usedCount; });
            };
            EXPECT_THROW(run(), std::runtime_error);
            // Items before the failing one may be used, but none at or after it: with failing 0
            // nothing is used, with 777 at most 777 items.
            EXPECT_LE(usedCount, failing);
        }
}
