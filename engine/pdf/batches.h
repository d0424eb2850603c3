// Objects made in batches on two threads and written in file order. Once
// the numbering plan is fixed, making an object depends on nothing written
// before it, so a helper thread can make the next batches while this one
// makes others and writes the finished ones. Only a few batches exist at a
// time, so memory does not grow with the document.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kordoc::pdf {

// Consecutive objects as they stand in the file: their bytes, line ends
// already CR LF, and where each object starts among them.
struct Batch {
    std::size_t first = 0;  // the index of the first object
    std::string bytes;
    std::vector<std::size_t> starts;
    std::vector<std::uint32_t> numbers;

    // Starts the next object: its number line.
    void begin(std::uint32_t number)
    {
        starts.push_back(bytes.size());
        numbers.push_back(number);
        char digits[16];
        char *p = digits + sizeof digits;
        do
            *--p = static_cast<char>('0' + number % 10);
        while (number /= 10);
        bytes.append(p, digits + sizeof digits);
        bytes += " 0 obj\r\n";
    }
};

// Makes objects 0 to count - 1 with make(index, batch, scratch), which
// appends one object (and its start) to the batch, using a Scratch of its
// thread; hands the batches to write(batch) in order, on this thread, which
// may take over its bytes. With
// `parallel` a helper thread makes batches too; without it (or where no
// thread can be started) everything happens here, in the same order, with
// the same bytes. An exception on either thread ends the work and is
// rethrown here once the helper has stopped.
template <class Scratch, class Make, class Write>
void inBatches(std::size_t count, bool parallel, Make &&make, Write &&write)
{
    constexpr std::size_t perBatch = 64;
    constexpr std::size_t slots = 3;
    const std::size_t batches = (count + perBatch - 1) / perBatch;
    auto fillBatch = [&](std::size_t b, Batch &batch, Scratch &scratch) {
        batch.first = b * perBatch;
        batch.bytes.clear();
        batch.starts.clear();
        batch.numbers.clear();
        for (std::size_t i = batch.first, end = std::min(count, batch.first + perBatch); i < end; ++i)
            make(i, batch, scratch);
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Batch> slot(slots);
    std::vector<char> ready(slots, 0);
    std::size_t claimed = 0, written = 0;
    std::exception_ptr failure;
    bool stop = false;
    auto claimable = [&] { return claimed < batches && claimed < written + slots; };

    std::thread helper;
    if (parallel && batches > 1) {
        try {
            helper = std::thread([&] {
                Scratch scratch;
                std::unique_lock lock(mutex);
                for (;;) {
                    changed.wait(lock, [&] { return stop || failure || claimed >= batches || claimable(); });
                    if (stop || failure || claimed >= batches)
                        return;
                    const std::size_t b = claimed++;
                    lock.unlock();
                    try {
                        fillBatch(b, slot[b % slots], scratch);
                    } catch (...) {
                        lock.lock();
                        failure = std::current_exception();
                        changed.notify_all();
                        return;
                    }
                    lock.lock();
                    ready[b % slots] = 1;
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
        while (written < batches) {
            if (failure)
                break;
            if (ready[written % slots]) {
                lock.unlock();
                write(slot[written % slots]);
                lock.lock();
                ready[written % slots] = 0;
                ++written;
                changed.notify_all();
            } else if (claimable()) {
                const std::size_t b = claimed++;
                lock.unlock();
                fillBatch(b, slot[b % slots], scratch);
                lock.lock();
                ready[b % slots] = 1;
                changed.notify_all();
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

}  // namespace kordoc::pdf
