// A list with fixed storage: the message thread edits it while the audio thread reads it, so
// the storage never moves and a reader never indexes past the capacity.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

namespace Brimlark
{

template <typename T, std::size_t Capacity>
class FixedList
{
public:
    static constexpr std::size_t capacity() noexcept { return Capacity; }

    FixedList() = default;
    FixedList (const FixedList& other) { *this = other; }
    FixedList& operator= (const FixedList& other)
    {
        if (this != &other)
        {
            const auto n = other.size();
            std::copy_n (other.items.begin(), n, items.begin());
            count.store ((int) n, std::memory_order_release);
        }
        return *this;
    }

    // The count is read once and clamped, so a torn edit can shorten a read but never overrun it.
    std::size_t size() const noexcept
    {
        return (std::size_t) std::clamp (count.load (std::memory_order_acquire), 0, (int) Capacity);
    }
    bool empty() const noexcept { return size() == 0; }
    bool full() const noexcept { return size() >= Capacity; }

    T& operator[] (std::size_t i) noexcept { return items[std::min (i, Capacity - 1)]; }
    const T& operator[] (std::size_t i) const noexcept { return items[std::min (i, Capacity - 1)]; }

    T* begin() noexcept { return items.data(); }
    T* end() noexcept { return items.data() + size(); }
    const T* begin() const noexcept { return items.data(); }
    const T* end() const noexcept { return items.data() + size(); }

    void clear() noexcept { count.store (0, std::memory_order_release); }

    bool push_back (const T& value) noexcept
    {
        const auto n = size();
        if (n >= Capacity)
            return false;
        items[n] = value;
        count.store ((int) n + 1, std::memory_order_release);
        return true;
    }

    bool insert (std::size_t pos, const T& value) noexcept
    {
        const auto n = size();
        if (n >= Capacity || pos > n)
            return false;
        std::copy_backward (items.begin() + (std::ptrdiff_t) pos, items.begin() + (std::ptrdiff_t) n,
                            items.begin() + (std::ptrdiff_t) n + 1);
        items[pos] = value;
        count.store ((int) n + 1, std::memory_order_release);
        return true;
    }

    bool erase (std::size_t pos) noexcept
    {
        const auto n = size();
        if (pos >= n)
            return false;
        std::copy (items.begin() + (std::ptrdiff_t) pos + 1, items.begin() + (std::ptrdiff_t) n,
                   items.begin() + (std::ptrdiff_t) pos);
        count.store ((int) n - 1, std::memory_order_release);
        return true;
    }

    // Shortens to n entries (never grows).
    void truncate (std::size_t n) noexcept
    {
        if (n < size())
            count.store ((int) n, std::memory_order_release);
    }

private:
    std::array<T, Capacity> items {};
    std::atomic<int> count { 0 };
};

} // namespace Brimlark
