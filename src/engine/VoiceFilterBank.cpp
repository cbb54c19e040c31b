// The voice filter bank: groups voices, gathers their coefficients and states into lanes, runs the
// two-voice loops here, the four-voice ones of the AVX2 build or the eight-voice ones of the AVX-512
// build, and hands the states back.
#include "engine/VoiceFilterBank.h"

#include "engine/CpuFeatures.h"
#include "engine/FastMath.h"
#include "engine/VoiceFilterBankKernel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Brimlark
{

// In VoiceFilterBankAvx2.cpp and VoiceFilterBankAvx512.cpp.
void runVoiceFilterLanesEight (VoiceFilterLanes& group) noexcept;
void runVoiceFilterLanesSixteen (VoiceFilterLanes& group) noexcept;

namespace
{
using RunSetup = StereoMultiFilter::RunSetup;
static_assert (sizeof (StereoPair) == 2 * sizeof (float), "a voice's samples are read as left, right pairs");

constexpr int kLineMask = StereoMultiFilter::kCombLength - 1;

// Where `line` lies from `base`, in floats, when a lane index reaches it.
bool lineOffsetFrom (const float* base, const float* line, int& offset) noexcept
{
    const auto bytes = (std::intptr_t) line - (std::intptr_t) base;
    constexpr std::intptr_t reach = (std::intptr_t) 1 << 30;
    if (bytes % (std::intptr_t) sizeof (float) != 0 || bytes <= -reach || bytes >= reach)
        return false;
    offset = (int) (bytes / (std::intptr_t) sizeof (float));
    return true;
}

std::uint32_t bitsOf (float x) noexcept
{
    return __builtin_bit_cast(std::uint32_t, x);
}

// Whether two voices' modulation past the cutoff is the same to the bit: then their setups and shared
// lanes differ only in what follows each one's cutoff (its coefficients or comb delay).
bool sameBeyondCutoff (const VoiceFilterModulation& a, const VoiceFilterModulation& b) noexcept
{
    return bitsOf (a.res) == bitsOf (b.res) && bitsOf (a.drive) == bitsOf (b.drive)
           && bitsOf (a.fatMorph) == bitsOf (b.fatMorph) && bitsOf (a.mix) == bitsOf (b.mix);
}

// Whether two voices' modulation is the same to the bit, the cutoff's included.
bool sameBits (const VoiceFilterModulation& a, const VoiceFilterModulation& b) noexcept
{
    return bitsOf (a.cutoffOctaves) == bitsOf (b.cutoffOctaves) && sameBeyondCutoff (a, b);
}

struct PendingVoice
{
    const VoiceFilterJob* job;
    RunSetup setup;
};

void runAlone (const PendingVoice& voice) noexcept
{
    auto* samples = voice.job->samples;
    voice.job->filter->processRun (voice.setup, &samples[0].left, &samples[0].right, 2, voice.job->count);
}

// Sets lanes first .. first + count - 1 to one value.
template <typename T> void fillLanes (T* lanes, int first, int count, T value) noexcept
{
    // Every lane, the usual case: a loop of known length, laid out as whole vectors.
    if (first == 0 && count == VoiceFilterLanes::kMaxLanes)
    {
        for (int l = 0; l < VoiceFilterLanes::kMaxLanes; ++l)
            lanes[l] = value;
        return;
    }
    for (int l = first; l < first + count; ++l)
        lanes[l] = value;
}

// Voice v's two lanes, left and right.
template <typename T> void setPair (T* lanes, int v, T value) noexcept
{
    fillLanes (lanes, 2 * v, 2, value);
}

// What every voice of a setup's modulation shares, whatever its note, into `count` lanes from `first`:
// only what the model's loops read.
void setSharedLanes (VoiceFilterLanes& g, int first, int count, const RunSetup& s, float satQ, float satNorm) noexcept
{
    const bool drives = s.drv > voice_filter::kDriveThreshold;
    g.anyDrive = g.anyDrive || drives;
    fillLanes (g.driveOn, first, count, drives ? -1 : 0);
    fillLanes (g.driveGain, first, count, voice_filter::driveGain (s.drv));
    fillLanes (g.driveDivisor, first, count, voice_filter::driveDivisor (s.drv));
    fillLanes (g.wet, first, count, s.wet);
    if (voice_filter::isCombModel (s.model))
    {
        fillLanes (g.feedback, first, count, s.feedback);
        fillLanes (g.scale, first, count, s.scale);
        return;
    }
    fillLanes (g.res, first, count, s.res);
    fillLanes (g.fm, first, count, s.fm);
    fillLanes (g.k, first, count, s.k);
    fillLanes (g.makeup, first, count, s.makeup);
    fillLanes (g.satQ, first, count, satQ);
    fillLanes (g.satNorm, first, count, satNorm);
}

// Runs 2 to `width` voices of equal length and model through the loops `width` voices wide. With
// `sameModulation` the voices' setups differ only in what follows the cutoff (its coefficients or
// delay), so the rest is set for every lane at once.
void runGroup (const PendingVoice* voices, int numVoices, int width, bool sameModulation) noexcept
{
    VoiceFilterLanes g;
    g.voices = numVoices;
    g.count = voices[0].job->count;
    g.model = voices[0].setup.model;
    g.saturate = voices[0].setup.saturate;
    g.sign = voices[0].setup.sign;
    g.lineMask = kLineMask;
    g.lineBase = voices[0].job->filter->combL.data();
    const bool comb = voice_filter::isCombModel (g.model);
    // The voices share their modulation, so mostly their fat/morph value: its saturation
    // normaliser is worked out once for each value in a row.
    float normalisedFm = std::numeric_limits<float>::quiet_NaN(), satQ = 0.0f, satNorm = 0.0f;
    const auto normaliseFor = [&] (float fm)
    {
        if (! (fm == normalisedFm))
        {
            normalisedFm = fm;
            satQ = voice_filter::saturationSlope (fm);
            satNorm = fastTanh (satQ);
        }
    };
    if (sameModulation)
    {
        normaliseFor (voices[0].setup.fm);
        // Lanes past the group's width are never read.
        setSharedLanes (g, 0, VoiceFilterLanes::kMaxLanes, voices[0].setup, satQ, satNorm);
    }
    for (int v = 0; v < width; ++v)
    {
        // Padding lanes repeat the first voice.
        const auto& voice = voices[v < numVoices ? v : 0];
        const auto& s = voice.setup;
        auto& f = *voice.job->filter;
        g.samples[v] = &voice.job->samples[0].left;
        if (! sameModulation)
        {
            normaliseFor (s.fm);
            setSharedLanes (g, 2 * v, 2, s, satQ, satNorm);
        }
        if (comb)
        {
            // The caller has checked that every line is in reach.
            lineOffsetFrom (g.lineBase, f.combL.data(), g.lineOffset[2 * v]);
            lineOffsetFrom (g.lineBase, f.combR.data(), g.lineOffset[2 * v + 1]);
            setPair (g.writeIndex, v, f.writeIndex);
            setPair (g.delayWhole, v, s.delayWhole);
            setPair (g.delayFraction, v, s.delayFraction);
            continue;
        }
        setPair (g.a1, v, s.a1);
        setPair (g.a2, v, s.a2);
        setPair (g.a3, v, s.a3);
        g.s1[2 * v] = f.s1L, g.s1[2 * v + 1] = f.s1R;
        g.s2[2 * v] = f.s2L, g.s2[2 * v + 1] = f.s2R;
        g.t1[2 * v] = f.t1L, g.t1[2 * v + 1] = f.t1R;
        g.t2[2 * v] = f.t2L, g.t2[2 * v + 1] = f.t2R;
    }

    if (width == 8)
        runVoiceFilterLanesSixteen (g);
    else if (width == 4)
        runVoiceFilterLanesEight (g);
    else
        voice_filter::runLanes<Float4> (g);

    // A comb moves only its write position, the other models only their integrators.
    for (int v = 0; v < numVoices; ++v)
    {
        auto& f = *voices[v].job->filter;
        if (comb)
        {
            f.writeIndex = g.writeIndex[2 * v];
            continue;
        }
        f.s1L = g.s1[2 * v], f.s1R = g.s1[2 * v + 1];
        f.s2L = g.s2[2 * v], f.s2R = g.s2[2 * v + 1];
        f.t1L = g.t1[2 * v], f.t1R = g.t1[2 * v + 1];
        f.t2L = g.t2[2 * v], f.t2R = g.t2[2 * v + 1];
    }
}

// Voices wait here until a group is full, then run together.
class Grouper
{
public:
    // Only comb models read their lines, so only their lines need to lie within a lane index's reach.
    Grouper (int groupWidth, bool combModel) noexcept : width (groupWidth), comb (combModel) {}

    // Where the job's setup goes, running the group first when the job cannot join it. The setup is
    // filled in place: one built elsewhere and copied in makes the copy's wide loads wait on the
    // narrow stores that built it.
    RunSetup& slotFor (const VoiceFilterJob& job) noexcept
    {
        if (size > 0 && ! fits (job))
            flush();
        auto& slot = pending[(size_t) size]; // a full group has always run already
        slot.job = &job;
        return slot.setup;
    }

    // Takes the job just given a slot, once its setup is filled and active.
    void add() noexcept
    {
        const auto& voice = pending[(size_t) size];
        if (size == 0 && comb && ! inReach (*voice.job, *voice.job))
        {
            runAlone (voice); // its lines lie where no lane index reaches
            return;
        }
        sameModulation = size == 0 || (sameModulation && sameBeyondCutoff (voice.job->mod, pending[0].job->mod));
        if (++size >= width)
            flush();
    }

    void flush() noexcept
    {
        if (size == 1)
            runAlone (pending[0]);
        else if (size > 1)
            runGroup (pending.data(), size, width, sameModulation);
        size = 0;
    }

private:
    static bool inReach (const VoiceFilterJob& first, const VoiceFilterJob& job) noexcept
    {
        int offset = 0;
        const float* base = first.filter->combL.data();
        return lineOffsetFrom (base, job.filter->combL.data(), offset)
               && lineOffsetFrom (base, job.filter->combR.data(), offset)
               && lineOffsetFrom (base, job.filter->combR.data() + kLineMask, offset);
    }

    bool fits (const VoiceFilterJob& job) const noexcept
    {
        return job.count == pending[0].job->count && (! comb || inReach (*pending[0].job, job));
    }

    int width;
    bool comb;
    int size = 0;
    bool sameModulation = true; // every pending job's modulation past the cutoff is the first's
    std::array<PendingVoice, VoiceFilterLanes::kMaxVoices> pending {};
};

} // namespace

void runVoiceFilterBankWithWidth (const VoiceFilterJob* jobs, int numJobs, const FilterUnitState& settings,
                                  float sampleRate, int rateFactor, int voicesPerGroup) noexcept
{
    if (! settings.enabled || numJobs <= 0)
        return;
    const int width =
        voicesPerGroup >= 8 && processorHasAvx512() ? 8 : (voicesPerGroup >= 4 && processorHasAvx2() ? 4 : 2);
    // Most voices render the whole run; the few whose envelope ended inside it group apart.
    int longest = 0;
    bool allLongest = true;
    for (int i = 0; i < numJobs; ++i)
    {
        allLongest = allLongest && (i == 0 || jobs[i].count == longest);
        longest = jobs[i].count > longest ? jobs[i].count : longest;
    }

    Grouper grouper (width, voice_filter::isCombModel (settings.model));
    // The voices mostly share their modulation: the exponential of its octaves is worked out once
    // for each value in a row, and a voice with the modulation of the last one fully prepared takes
    // that setup and works out only what follows its own cutoff.
    float scaledOctaves = 0.0f, octavesScale = 1.0f;
    const VoiceFilterModulation* sharedMod = nullptr;
    RunSetup shared;
    for (int pass = 0; pass < (allLongest ? 1 : 2); ++pass)
        for (int i = 0; i < numJobs; ++i)
        {
            const auto& job = jobs[i];
            if (job.count <= 0 || (job.count == longest) != (pass == 0))
                continue;
            const auto& m = job.mod;
            if (! (m.cutoffOctaves == scaledOctaves))
            {
                scaledOctaves = m.cutoffOctaves;
                octavesScale = std::exp2 (m.cutoffOctaves);
            }
            auto& setup = grouper.slotFor (job);
            if (sharedMod != nullptr && sameBits (m, *sharedMod))
                job.filter->prepareRunLike (setup, shared, settings, job.note, m.cutoffOctaves, octavesScale,
                                            sampleRate, rateFactor);
            else
            {
                job.filter->prepareRun (setup, settings, job.note, m.cutoffOctaves, octavesScale, m.res, m.drive,
                                        m.fatMorph, m.mix, sampleRate, rateFactor);
                shared = setup;
                sharedMod = &m;
            }
            if (setup.active)
                grouper.add();
        }
    grouper.flush();
}

void runVoiceFilterBank (const VoiceFilterJob* jobs, int numJobs, const FilterUnitState& settings, float sampleRate,
                         int rateFactor) noexcept
{
    // Eight voices a group only where more than four would otherwise take two groups.
    const int width = processorHasAvx512() && numJobs > 4 ? 8 : (processorHasAvx2() ? 4 : 2);
    runVoiceFilterBankWithWidth (jobs, numJobs, settings, sampleRate, rateFactor, width);
}

} // namespace Brimlark
