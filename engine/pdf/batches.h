// SPDX-License-Identifier: Apache-2.0
// Objects made in batches on two threads and written in file order. Once
// the numbering plan is fixed, making an object depends on nothing written
// before it, so a helper thread can make the next batches while this one
// makes others and writes the finished ones. Only a few batches exist at a
// time, so memory does not grow with the document.
#pragma once

#include "../sim/pipeline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace kordoc::pdf {

// Consecutive objects as they stand in the file: their bytes, line ends
// already CR LF, and where each object starts among them.
struct Batch {
    std::size_t first = 0, end = 0;  // the indexes of its objects, from first to before end
    std::string bytes;
    std::vector<std::size_t> starts;
    std::vector<std::uint32_t> numbers;
    // What making an object threw: the batch holds the objects before it,
    // which are written, and then it is thrown, as when they were made one
    // by one.
    std::exception_ptr failure;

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

// How many objects a batch holds: a batch handed between the threads costs
// a few wake-ups, so small objects go in large batches; large ones in
// smaller batches, so that memory stays small.
inline constexpr std::size_t smallObjects = 512, largeObjects = 128;

// Makes items 0 to count - 1 with make(index, batch, scratch), which appends
// the item's objects (and their starts) to the batch, using a Scratch of its
// thread; hands the batches to write(batch) in order, on this thread, which
// may take over their bytes. An item weighs weight(index) objects, and a
// batch ends once it holds perBatch of them (or one item weighs more). With
// `parallel` a helper thread makes batches too (sim/pipeline.h); the bytes
// are the same either way.
template <class Scratch, class Weight, class Make, class Write>
void inWeighedBatches(std::size_t count, std::size_t perBatch, Weight &&weight, bool parallel, Make &&make,
                      Write &&write)
{
    // Enough batches in flight that the helper seldom waits while this
    // thread is in a write call, and still a few megabytes.
    constexpr std::size_t slots = 6;
    std::size_t next = 0;
    sim::inOrderOnTwoThreads<Batch, Scratch>(
        slots, parallel && count > 1,
        [&](Batch &batch) {
            if (next >= count)
                return false;
            batch.first = next;
            std::uint64_t objects = 0;
            do
                objects += weight(next++);
            while (next < count && objects < perBatch);
            batch.end = next;
            return true;
        },
        [&](Batch &batch, Scratch &scratch) {
            batch.bytes.clear();
            batch.starts.clear();
            batch.numbers.clear();
            batch.failure = nullptr;
            for (std::size_t i = batch.first; i < batch.end; ++i) {
                const std::size_t size = batch.bytes.size(), objects = batch.numbers.size();
                try {
                    make(i, batch, scratch);
                } catch (...) {
                    batch.failure = std::current_exception();
                    batch.bytes.resize(size);
                    batch.starts.resize(objects);
                    batch.numbers.resize(objects);
                    break;
                }
            }
        },
        write);
}

// The same where every item is one object.
template <class Scratch, class Make, class Write>
void inBatches(std::size_t count, std::size_t perBatch, bool parallel, Make &&make, Write &&write)
{
    inWeighedBatches<Scratch>(
        count, perBatch, [](std::size_t) { return 1; }, parallel && count > perBatch, make, write);
}

}  // namespace kordoc::pdf
