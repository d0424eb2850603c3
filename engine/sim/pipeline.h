// SPDX-License-Identifier: Apache-2.0
// Work done in order on two threads. Items are taken one after another
// into a few slots (on this thread), the costly work on each runs on this
// thread or on a helper, whichever is free, and the finished items are
// used in the order they were taken (on this thread). Few slots keep memory
// small whatever the number of items; without the helper (not asked for,
// or no thread to be had) the same steps run on this thread alone, so the
// result is the same.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kordoc::sim {

// take(Slot &) fills a slot with the next item, or returns false when there
// is none; work(Slot &, Scratch &) runs on either thread with a Scratch of
// that thread; use(Slot &) gets the finished items in order. An exception
// from any of them ends the work and is rethrown here once the helper has
// stopped.
template <class Slot, class Scratch, class Take, class Work, class Use>
void inOrderOnTwoThreads(std::size_t slots, bool parallel, Take &&take, Work &&work, Use &&use)
{
    enum State : char { Empty, Taken, Done };
    std::vector<Slot> slot(slots);
    std::vector<State> state(slots, Empty);
    std::size_t taken = 0, claimed = 0, used = 0;  // counts of items
    bool takenAll = false, stop = false;
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable changed;

    std::thread helper;
    if (parallel) {
        try {
            helper = std::thread([&] {
                Scratch scratch;
                std::unique_lock lock(mutex);
                for (;;) {
                    changed.wait(lock, [&] { return stop || failure || claimed < taken || takenAll; });
                    if (stop || failure || claimed == taken)
                        return;
                    const std::size_t i = claimed++;
                    lock.unlock();
                    try {
                        work(slot[i % slots], scratch);
                    } catch (...) {
                        lock.lock();
                        failure = std::current_exception();
                        changed.notify_all();
                        return;
                    }
                    lock.lock();
                    state[i % slots] = Done;
                    changed.notify_all();
                }
            });
        } catch (const std::system_error &) {
            // No thread to be had: this one does it all.
        }
    }
    auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        if (helper.joinable())
            helper.join();
    };

    try {
        Scratch scratch;
        std::unique_lock lock(mutex);
        while (!failure) {
            if (used < taken && state[used % slots] == Done) {
                lock.unlock();
                use(slot[used % slots]);
                lock.lock();
                state[used % slots] = Empty;
                ++used;
                changed.notify_all();
            } else if (!takenAll && taken < used + slots) {
                lock.unlock();
                const bool more = take(slot[taken % slots]);
                lock.lock();
                if (more) {
                    state[taken % slots] = Taken;
                    ++taken;
                } else {
                    takenAll = true;
                }
                changed.notify_all();
            } else if (claimed < taken) {
                const std::size_t i = claimed++;
                lock.unlock();
                work(slot[i % slots], scratch);
                lock.lock();
                state[i % slots] = Done;
                changed.notify_all();
            } else if (takenAll && used == taken) {
                break;
            } else {
                changed.wait(lock);
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (failure)
        std::rethrow_exception(failure);
}

// Items 0 to count - 1 looked at in ranges of perBatch on two threads:
// look(index, result) fills a Result on either thread, then use(index,
// result) gets every item's result in order, on this thread. For passes
// whose costly part depends on each item alone and whose bookkeeping must
// go in order.
template <class Result, class Look, class Use>
void lookInOrder(std::size_t count, std::size_t perBatch, bool parallel, Look &&look, Use &&use)
{
    struct Range {
        std::size_t first = 0, end = 0;
        std::vector<Result> results;
    };
    struct NoScratch {};
    std::size_t next = 0;
    // With only three ranges in flight the helper waits whenever this
    // thread still looks at the oldest one.
    constexpr std::size_t slots = 6;
    inOrderOnTwoThreads<Range, NoScratch>(
        slots, parallel && count > perBatch,
        [&](Range &range) {
            if (next >= count)
                return false;
            range.first = next;
            range.end = next = std::min(count, next + perBatch);
            return true;
        },
        [&](Range &range, NoScratch &) {
            range.results.resize(range.end - range.first);
            for (std::size_t i = range.first; i < range.end; ++i)
                look(i, range.results[i - range.first]);
        },
        [&](Range &range) {
            for (std::size_t i = range.first; i < range.end; ++i)
                use(i, range.results[i - range.first]);
        });
}

}  // namespace kordoc::sim
