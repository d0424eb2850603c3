// SPDX-License-Identifier: Apache-2.0
// A growable byte buffer written through a pointer. Room is made ahead of
// writing and is not zeroed, so a loop that writes a few bytes at a time
// pays one comparison per step instead of a std::string append (a call, a
// capacity check and a terminator each). The bytes beyond size() are
// scratch: a writer may store past what it keeps, as a 16-byte copy does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace kordoc::sim {

class ByteBuffer {
public:
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    const char *data() const { return data_.get(); }
    std::string_view view() const { return {data_.get(), size_}; }
    void clear() { size_ = 0; }
    // Drops everything from n on (n <= size()).
    void truncate(std::size_t n) { size_ = n; }

    // At least n bytes of room after the end; where they start.
    char *room(std::size_t n)
    {
        if (capacity_ - size_ < n)
            grow(n);
        return data_.get() + size_;
    }
    // The end moves to `end`, which lies in the room made last.
    void setEnd(const char *end) { size_ = static_cast<std::size_t>(end - data_.get()); }

    void append(std::string_view s)
    {
        std::memcpy(room(s.size()), s.data(), s.size());
        size_ += s.size();
    }
    void push(char c)
    {
        *room(1) = c;
        ++size_;
    }

private:
    void grow(std::size_t n)
    {
        const std::size_t grown = std::max(size_ + n, capacity_ + capacity_ / 2 + 256);
        std::unique_ptr<char[]> bigger(new char[grown]);
        if (size_)
            std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = grown;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace kordoc::sim
