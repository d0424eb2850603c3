// SPDX-License-Identifier: Apache-2.0
// A list of numbers that holds up to N of them in place: a snippet's Rect
// (four reals) and Matrix (six), and the snippet numbers of most pages, then
// cost no allocation of their own, where a std::vector took one each,
// rounded up by malloc, for every fact of a document that may have a
// million. Longer lists go to the heap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace kordoc::sim {

template <class T, std::size_t N>
class SmallList {
    static_assert(N > 0 && std::is_trivially_copyable_v<T>);

public:
    SmallList() noexcept {}
    SmallList(std::initializer_list<T> values) { assign(values.begin(), values.size()); }
    SmallList(const std::vector<T> &values) { assign(values.data(), values.size()); }
    SmallList(const SmallList &other) { assign(other.data(), other.size()); }
    SmallList(SmallList &&other) noexcept { take(other); }
    ~SmallList() { release(); }

    SmallList &operator=(const SmallList &other)
    {
        if (this != &other)
            assign(other.data(), other.size());
        return *this;
    }
    SmallList &operator=(SmallList &&other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    SmallList &operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.size());
        return *this;
    }

    // The n values from `values` (which may be this list's own); on
    // failure to allocate the list is unchanged.
    void assign(const T *values, std::size_t n)
    {
        if (n > N) {
            T *heap = new T[n];
            std::copy_n(values, n, heap);
            release();
            heap_ = heap;
        } else {
            T copy[N];
            std::copy_n(values, n, copy);
            release();
            std::copy_n(copy, n, inPlace_);
        }
        size_ = n;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T *data() const { return size_ > N ? heap_ : inPlace_; }
    T *data() { return size_ > N ? heap_ : inPlace_; }
    const T *begin() const { return data(); }
    const T *end() const { return data() + size_; }
    T *begin() { return data(); }
    T *end() { return data() + size_; }
    const T &operator[](std::size_t i) const { return data()[i]; }
    T &operator[](std::size_t i) { return data()[i]; }
    const T &at(std::size_t i) const
    {
        if (i >= size_)
            throw std::out_of_range("SmallList::at");
        return data()[i];
    }
    // Keeps the first n elements (n no more than it holds).
    void shrink(std::size_t n)
    {
        if (n < size_)
            assign(data(), n);
    }
    operator std::span<const T>() const { return {data(), size_}; }

    bool operator==(const SmallList &other) const { return std::ranges::equal(*this, other); }
    bool operator==(const std::vector<T> &other) const { return std::ranges::equal(*this, other); }

private:
    void release() noexcept
    {
        if (size_ > N)
            delete[] heap_;
        size_ = 0;
    }
    void take(SmallList &other) noexcept
    {
        if (other.size_ > N)
            heap_ = other.heap_;
        else
            std::copy_n(other.inPlace_, other.size_, inPlace_);
        size_ = other.size_;
        other.size_ = 0;
    }

    std::size_t size_ = 0;
    union {
        T inPlace_[N];
        T *heap_;
    };
};

}  // namespace kordoc::sim
