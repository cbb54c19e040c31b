// The bank's construction, its table-index rule, the bilinear table read, frame analysis and the frame normaliser.
#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace Brimlark
{

namespace
{

constexpr int kSampleMask = kSamplesPerFrame - 1;
constexpr int kLastFrame = kFramesPerTable - 1;

// From 2^23 up a float has no fractional part left.
constexpr float kLargestFractionalPhase = 8388608.0f;

constexpr int kAnalysisPoints = 256;
constexpr int kAnalysisStride = kSamplesPerFrame / kAnalysisPoints;
// Half the points: a full-scale sine at any harmonic then analyses to magnitude 1.
constexpr double kAnalysisScale = 1.0 / 128.0;
// Below this magnitude a harmonic's phase is noise; it reads as sine phase.
constexpr double kPhaseMagnitudeFloor = 0.0005;
constexpr float kNormalisePeakFloor = 0.0001f;

constexpr double kPi = 3.14159265358979323846;

// Fraction of a cycle in 0..1; negative phases wrap upwards, NaN and infinities read as 0.
inline float cycleFraction (float phase) noexcept
{
    if (! (std::abs (phase) < kLargestFractionalPhase))
        return 0.0f;

    return phase - std::floor (phase);
}

} // namespace

FrameChoice framesForPosition (float position) noexcept
{
    if (! std::isfinite (position) || position < 0.0f)
        return { 0, 1, 0.0f };

    if (position > 1.0f)
        return { kLastFrame, kLastFrame, 0.0f };

    const float p = position * (float) kLastFrame;
    const int f = (int) p;
    return { f, std::min (f + 1, kLastFrame), p - (float) f };
}

std::unique_ptr<FactoryContent> buildFactoryContent()
{
    auto content = std::make_unique<FactoryContent>();
    buildFactoryTables (content->tables);
    buildFactoryNoises (content->noises);
    return content;
}

const FactoryContent& sharedFactoryContent()
{
    // Built once, by whichever instance comes first; never freed, so no bank outlives it.
    static const FactoryContent* const content = buildFactoryContent().release();
    return *content;
}

namespace
{
// The factory tables' band-limited versions, built on a thread of their own and published one table
// at a time. The thread is joined when the process (or the plug-in library) unloads.
class SharedFactoryBands
{
public:
    SharedFactoryBands()
        : builder ([this]
                   {
                       const auto& tables = sharedFactoryContent().tables;
                       for (size_t t = 0; t < tables.size() && t < (size_t) kMaxTables; ++t)
                       {
                           storage[t] = buildBandLimitedTable (tables[t]);
                           published[t].store (storage[t].get(), std::memory_order_release);
                       }
                   })
    {
    }
    ~SharedFactoryBands() { waitUntilBuilt(); }

    const BandLimitedTable* get (int t) const noexcept
    {
        return t >= 0 && t < kMaxTables ? published[(size_t) t].load (std::memory_order_acquire) : nullptr;
    }

    void waitUntilBuilt()
    {
        std::call_once (joined, [this] { builder.join(); });
    }

private:
    std::array<std::unique_ptr<BandLimitedTable>, kMaxTables> storage;
    std::array<std::atomic<const BandLimitedTable*>, kMaxTables> published {};
    std::once_flag joined;
    std::thread builder; // last: starts once everything it writes exists
};

SharedFactoryBands& factoryBands()
{
    static SharedFactoryBands bands;
    return bands;
}
} // namespace

const BandLimitedTable* sharedFactoryBands (int tableIndex) noexcept { return factoryBands().get (tableIndex); }

void waitForSharedFactoryBands() { factoryBands().waitUntilBuilt(); }

WavetableBank::WavetableBank()
{
    // The places are reserved up front so adding a table never moves what the audio thread reads.
    ownTables.reserve ((size_t) kMaxTables);
    ownNoises.reserve ((size_t) kNoiseCount);

    const FactoryContent& factory = sharedFactoryContent();
    factoryCount = std::min ((int) factory.tables.size(), kMaxTables);
    for (int t = 0; t < factoryCount; ++t)
        tableSlots[(size_t) t].store (&factory.tables[(size_t) t], std::memory_order_relaxed);
    factoryBands(); // starts building the shared band-limited versions, if no bank has yet
    for (size_t n = 0; n < (size_t) kNoiseCount; ++n)
        noiseSlots[n].store (&factory.noises[n], std::memory_order_relaxed);
    numTables.store (factoryCount, std::memory_order_release);

    scanInstalledExternalTables();
    syncHarmonicsFromFrame (0, 0);
}

WavetableBank::~WavetableBank() = default;

void WavetableBank::tableChanged (int tableIndex)
{
    if (getNumTables() == 0)
        return;
    const auto t = (size_t) resolveTableIndex (tableIndex);
    auto rebuilt = buildBandLimitedTable (table ((int) t));
    bandSlots[t].store (rebuilt.get(), std::memory_order_seq_cst);
    // Read after the store: a block that started later loads the new versions.
    const unsigned epoch = audioEpoch.load (std::memory_order_seq_cst);
    if (ownBands[t] != nullptr)
        retiredBands.push_back ({ std::move (ownBands[t]), epoch });
    ownBands[t] = std::move (rebuilt);
    markContentEdited();
    // A handful may wait for a block to end; more than that means blocks are being held up, so
    // wait for them rather than let replaced versions pile up.
    constexpr size_t kMaxRetired = 4;
    freeRetiredBands (retiredBands.size() > kMaxRetired);
}

void WavetableBank::freeRetiredBands (bool waitForAll)
{
    // Replaced at an even epoch, no block was reading; at an odd one, the block then running may
    // still read until the epoch moves on.
    const auto safe = [this] (const RetiredBands& r)
    { return (r.epoch & 1u) == 0 || audioEpoch.load (std::memory_order_seq_cst) != r.epoch; };
    for (;;)
    {
        std::erase_if (retiredBands, safe);
        if (! waitForAll || retiredBands.empty())
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

const NoiseSampleData& WavetableBank::noise (int noiseIndex) const noexcept
{
    const int n = std::clamp (noiseIndex, 0, kNoiseCount - 1);
    return *noiseSlots[(size_t) n].load (std::memory_order_acquire);
}

bool WavetableBank::isSharedFactoryTable (int tableIndex) const noexcept
{
    const auto& factory = sharedFactoryContent().tables;
    const TableData* current = &table (tableIndex);
    return ! factory.empty() && current >= factory.data() && current < factory.data() + factory.size();
}

TableData& WavetableBank::editableTable (int tableIndex)
{
    const int t = resolveTableIndex (tableIndex);
    if (isSharedFactoryTable (t))
    {
        ownTables.push_back (std::make_unique<TableData> (table (t)));
        tableSlots[(size_t) t].store (ownTables.back().get(), std::memory_order_release);
    }
    markContentEdited();
    // Only shared tables are const; every other place points into ownTables.
    return const_cast<TableData&> (table (t));
}

NoiseSampleData& WavetableBank::editableNoise (int noiseIndex)
{
    const int n = std::clamp (noiseIndex, 0, kNoiseCount - 1);
    const auto& factory = sharedFactoryContent().noises;
    const NoiseSampleData* current = noiseSlots[(size_t) n].load (std::memory_order_acquire);
    if (current >= factory.data() && current < factory.data() + factory.size())
    {
        ownNoises.push_back (std::make_unique<NoiseSampleData> (*current));
        noiseSlots[(size_t) n].store (ownNoises.back().get(), std::memory_order_release);
    }
    markContentEdited();
    return const_cast<NoiseSampleData&> (noise (n));
}

int WavetableBank::resolveTableIndex (int tableIndex) const noexcept
{
    const int last = getNumTables() - 1;

    if (tableIndex <= 0 || last <= 0)
        return 0;

    return std::min (tableIndex, last);
}

float WavetableBank::sample (int tableIndex, float position, float phase) const noexcept
{
    if (getNumTables() == 0)
        return 0.0f;

    const TableData& data = table (tableIndex);
    const FrameChoice frames = framesForPosition (position);
    const float* lower = data.frame (frames.lower);
    const float* upper = data.frame (frames.upper);

    // A fraction that rounds up to exactly 1 gives x = 2048, which the mask folds onto sample 0.
    const float x = cycleFraction (phase) * (float) kSamplesPerFrame;
    const int i0 = (int) x & kSampleMask;
    const int i1 = (i0 + 1) & kSampleMask;
    const float t = x - std::floor (x);

    const float a = lower[i0] + (lower[i1] - lower[i0]) * t;
    const float b = upper[i0] + (upper[i1] - upper[i0]) * t;
    return a + (b - a) * frames.weight;
}

void WavetableBank::syncHarmonicsFromFrame (int tableIndex, int frameIndex)
{
    const int frameNumber = std::clamp (frameIndex, 0, kLastFrame);
    editTable = tableIndex < 0 ? 0 : std::max (0, std::min (tableIndex, getNumTables() - 1));
    editFrame = frameNumber;

    if (getNumTables() == 0)
    {
        harmonicMags.fill (0.0f);
        harmonicPhases.fill (0.5f);
        return;
    }

    const float* frame = table (editTable).frame (frameNumber);

    std::array<double, kAnalysisPoints> points {};
    std::array<double, kAnalysisPoints> cosines {};
    std::array<double, kAnalysisPoints> sines {};

    for (int n = 0; n < kAnalysisPoints; ++n)
    {
        points[(size_t) n] = frame[n * kAnalysisStride];
        const double angle = 2.0 * kPi * n / kAnalysisPoints;
        cosines[(size_t) n] = std::cos (angle);
        sines[(size_t) n] = std::sin (angle);
    }

    double largest = 0.0001;

    for (int k = 1; k <= kHarmonicCount; ++k)
    {
        double re = 0.0;
        double im = 0.0;

        // k n taken modulo the point count reads the exact angle from one period of the tables.
        for (int n = 0; n < kAnalysisPoints; ++n)
        {
            const auto angleIndex = (size_t) ((k * n) % kAnalysisPoints);
            re += points[(size_t) n] * cosines[angleIndex];
            im += points[(size_t) n] * sines[angleIndex];
        }

        re *= kAnalysisScale;
        im *= kAnalysisScale;
        const double magnitude = std::sqrt (re * re + im * im);

        double harmonicPhase = 0.5;
        if (magnitude > kPhaseMagnitudeFloor)
            harmonicPhase = std::clamp ((std::atan2 (re, im) + kPi) / (2.0 * kPi), 0.0, 1.0);

        harmonicMags[(size_t) (k - 1)] = (float) std::min (magnitude, 1.0);
        harmonicPhases[(size_t) (k - 1)] = (float) harmonicPhase;
        largest = std::max (largest, magnitude);
    }

    // An overloaded frame keeps the proportions between its harmonics.
    if (largest > 1.0)
        for (auto& m : harmonicMags)
            m = std::clamp ((float) (m / largest), 0.0f, 1.0f);
}

void WavetableBank::normalizeFrame (float* frame2048) noexcept
{
    // Independent lanes let the compiler keep several maxima in flight; the factory build
    // normalises over a thousand frames.
    constexpr int lanes = 16;
    std::array<float, lanes> lanePeaks {};
    lanePeaks.fill (kNormalisePeakFloor);
    for (int i = 0; i < kSamplesPerFrame; i += lanes)
        for (int j = 0; j < lanes; ++j)
            lanePeaks[(size_t) j] = std::max (lanePeaks[(size_t) j], std::abs (frame2048[i + j]));

    float peak = kNormalisePeakFloor;
    for (float lanePeak : lanePeaks)
        peak = std::max (peak, lanePeak);

    const float gain = 1.0f / peak;
    for (int i = 0; i < kSamplesPerFrame; ++i)
        frame2048[i] *= gain;
}

TableData* WavetableBank::appendTable (const TableData* content)
{
    const int count = getNumTables();
    if (count >= kMaxTables)
        return nullptr;

    ownTables.push_back (content != nullptr ? std::make_unique<TableData> (*content) : std::make_unique<TableData>());
    tableSlots[(size_t) count].store (ownTables.back().get(), std::memory_order_release);
    numTables.store (count + 1, std::memory_order_release);
    markContentEdited();
    return ownTables.back().get();
}

} // namespace Brimlark
