// The delay lines of a rack position, grouped by the units that use them and taken only on demand.
#pragma once

#include "effects/units/FxDsp.h"
#include "engine/SynthEnums.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>

namespace Brimlark
{

constexpr std::array<int, 8> kReverbCombLengths { 1117, 1117, 1356, 1356, 1491, 1491, 1617, 1617 };
constexpr std::array<int, 4> kReverbAllpassLengths { 225, 225, 556, 556 };

using LongLine = std::array<float, kLongLineLength>;
using ReverbCombLines = std::array<std::array<float, 1617>, 8>;
using ReverbAllpassLines = std::array<std::array<float, 556>, 4>;

struct ShortLinePair
{
    ShortLine left {}, right {};
};

struct LongLinePair
{
    LongLine left {}, right {};
};

struct ReverbLines
{
    ShortLine preDelayL {}, preDelayR {};
    ReverbCombLines combs {};
    ReverbAllpassLines allpasses {};
};

// Which lines a unit type plays through. Ensemble 3D and chorus share one pair, as they share its
// write index.
enum class LineGroup : int
{
    None = -1,
    Modulation,
    Flanger,
    Prism,
    Reverb,
    Haas,
    Echo
};

constexpr LineGroup lineGroupOf (int type) noexcept
{
    switch ((FXUnitType) type)
    {
        case FXUnitType::Ensemble3D:
        case FXUnitType::Chorus:
            return LineGroup::Modulation;
        case FXUnitType::Flanger:
            return LineGroup::Flanger;
        case FXUnitType::PrismShift:
            return LineGroup::Prism;
        case FXUnitType::Reverb:
            return LineGroup::Reverb;
        case FXUnitType::StereoImager:
            return LineGroup::Haas;
        case FXUnitType::Delay:
            return LineGroup::Echo;
        default:
            return LineGroup::None;
    }
}

// Lines taken once and kept until the owner goes. The message thread takes them; the audio thread
// only ever reads the pointer (acquire), so the zeroed lines are visible before the pointer is.
template <typename Lines> class OnDemandLines
{
public:
    OnDemandLines() = default;
    OnDemandLines (const OnDemandLines&) = delete;
    OnDemandLines& operator= (const OnDemandLines&) = delete;
    ~OnDemandLines() { delete held.load (std::memory_order_acquire); }

    // Message thread. False only when the memory could not be had; the unit then passes its input.
    bool take() noexcept
    {
        if (get() != nullptr)
            return true;
        auto* fresh = new (std::nothrow) Lines {};
        if (fresh == nullptr)
            return false;
        Lines* expected = nullptr;
        // Two message-side callers may race to take the same lines: the loser gives its copy back.
        if (! held.compare_exchange_strong (expected, fresh, std::memory_order_acq_rel))
            delete fresh;
        return true;
    }

    Lines* get() const noexcept { return held.load (std::memory_order_acquire); }
    std::size_t bytesHeld() const noexcept { return get() != nullptr ? sizeof (Lines) : 0; }

private:
    std::atomic<Lines*> held { nullptr };
};

// A re-seatable reference to lines held elsewhere. It indexes and converts like the lines it
// names, so a unit reads and writes it as it would the lines themselves. Null until attached.
template <typename Lines> struct LineView
{
    Lines* lines = nullptr;

    decltype (auto) operator[] (std::size_t i) const noexcept { return (*lines)[i]; }
    operator Lines&() const noexcept { return *lines; }

    void clear() noexcept
    {
        if (lines != nullptr)
            std::memset (static_cast<void*> (lines), 0, sizeof (Lines));
    }
};

} // namespace Brimlark
