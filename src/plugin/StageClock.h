// An optional tally of where the block loop spends its time, stage by stage, for the bench.
#pragma once

#include <array>
#include <cstdint>
#include <x86intrin.h>

namespace Brimlark
{

// The stages the tally tells apart; Other is everything between them (envelopes, matrix, LFOs,
// mixing, decimators, output).
enum class RenderStage
{
    Sources,
    Filters,
    Effects,
    MasterEq,
    Other
};
constexpr int kNumRenderStages = 5;

// Time-stamp counter ticks per stage. The loop marks where each stretch of work ends and names the
// stage it belonged to; the ticks since the previous mark go to that stage. The counter costs a
// few cycles a read, so the marks go around whole runs of a stage, never single samples.
struct StageTally
{
    std::array<std::uint64_t, kNumRenderStages> ticks {};
    std::uint64_t lastMark = 0;

    void start() noexcept { lastMark = __rdtsc(); }

    void mark (RenderStage stage) noexcept
    {
        const std::uint64_t now = __rdtsc();
        ticks[(std::size_t) stage] += now - lastMark;
        lastMark = now;
    }

    std::uint64_t total() const noexcept
    {
        std::uint64_t sum = 0;
        for (const auto t : ticks)
            sum += t;
        return sum;
    }
};

// The loop's marks go through a pointer that stays null unless someone asked for the tally.
inline void startStageTally (StageTally* tally) noexcept
{
    if (tally != nullptr)
        tally->start();
}

inline void markStage (StageTally* tally, RenderStage stage) noexcept
{
    if (tally != nullptr)
        tally->mark (stage);
}

} // namespace Brimlark
