// The unit types of a rack chain, which take the memory a type needs at a position before showing it there.
#pragma once

#include "effects/FXUnitParams.h"
#include "engine/FixedList.h"
#include "engine/SynthEnums.h"

#include <cstddef>

namespace Brimlark
{

// Whatever plays a chain. Message thread: takes what a unit type needs at a chain position.
class FXChainMemory
{
public:
    virtual ~FXChainMemory() = default;
    virtual void takeUnitMemory (std::size_t position, FXUnitType type) noexcept = 0;
};

// Every write first takes the memory of each type at each position it will write, so the audio
// thread never finds a unit in the chain before its memory. The list's storage never moves.
// A copy is linked to nothing (it plays nowhere); an assignment keeps the target's link.
class FXUnitChain
{
public:
    FXUnitChain() = default;
    FXUnitChain (const FXUnitChain& other) : types (other.types) {}
    FXUnitChain& operator= (const FXUnitChain& other) noexcept
    {
        if (this != &other)
        {
            for (std::size_t p = 0; p < other.size(); ++p)
                take (p, other[p]);
            types = other.types;
        }
        return *this;
    }

    // The owner links the chain to what plays it before the chain is first written.
    void linkMemory (FXChainMemory* chainMemory) noexcept { memory = chainMemory; }

    std::size_t size() const noexcept { return types.size(); }
    bool empty() const noexcept { return types.empty(); }
    bool full() const noexcept { return types.full(); }
    const FXUnitType& operator[] (std::size_t i) const noexcept { return types[i]; }
    const FXUnitType* begin() const noexcept { return types.begin(); }
    const FXUnitType* end() const noexcept { return types.end(); }

    void clear() noexcept { types.clear(); }

    bool push_back (FXUnitType type) noexcept
    {
        take (size(), type);
        return types.push_back (type);
    }

    // The units behind `pos` move one position on, so they take theirs there too.
    bool insert (std::size_t pos, FXUnitType type) noexcept
    {
        const auto n = size();
        if (pos > n)
            return false;
        take (pos, type);
        for (std::size_t p = pos; p < n; ++p)
            take (p + 1, types[p]);
        return types.insert (pos, type);
    }

    // The units behind `pos` move one position back, so they take theirs there too.
    bool erase (std::size_t pos) noexcept
    {
        const auto n = size();
        for (std::size_t p = pos + 1; p < n; ++p)
            take (p - 1, types[p]);
        return types.erase (pos);
    }

private:
    void take (std::size_t position, FXUnitType type) noexcept
    {
        if (memory != nullptr && position < capacity)
            memory->takeUnitMemory (position, type);
    }

    static constexpr std::size_t capacity = kMaxChainUnits;
    FixedList<FXUnitType, kMaxChainUnits> types;
    FXChainMemory* memory = nullptr;
};

} // namespace Brimlark
