// SPDX-License-Identifier: Apache-2.0
// An optional value kept on the heap, with a value's copy and comparison:
// a member that nearly every fact leaves empty then costs one pointer in
// each instead of its whole size.
#pragma once

#include <memory>
#include <utility>

namespace kordoc::sim {

template <class T>
class Boxed {
public:
    Boxed() = default;
    Boxed(T value) : held_(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed &other) : held_(other.held_ ? std::make_unique<T>(*other.held_) : nullptr) {}
    Boxed(Boxed &&) noexcept = default;
    Boxed &operator=(const Boxed &other)
    {
        if (this != &other)
            held_ = other.held_ ? std::make_unique<T>(*other.held_) : nullptr;
        return *this;
    }
    Boxed &operator=(Boxed &&) noexcept = default;

    explicit operator bool() const { return static_cast<bool>(held_); }
    const T &operator*() const { return *held_; }
    const T *operator->() const { return held_.get(); }
    T &operator*() { return *held_; }
    T *operator->() { return held_.get(); }

    bool operator==(const Boxed &other) const
    {
        return held_ && other.held_ ? *held_ == *other.held_ : !held_ && !other.held_;
    }

private:
    std::unique_ptr<T> held_;
};

}  // namespace kordoc::sim
