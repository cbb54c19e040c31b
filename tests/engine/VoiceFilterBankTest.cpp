// Tests of the voice filter bank: every voice sounds as its own StereoMultiFilter would, bad numbers stay in their
// voice.
#include "engine/VoiceFilterBank.h"

#include "engine/CpuFeatures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>
#include <xmmintrin.h>

namespace Brimlark
{
namespace
{

constexpr int kNumModels = 24;
constexpr int kResoCombPlus = 12, kResoCombMinus = 13, kJetFlange = 14;
constexpr int kLadderLp24 = 3, kHowlLp = 18, kHornet = 20;
constexpr float kRate = 48000.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The audio block runs with denormals flushed to zero, and so do these renders.
struct FlushDenormals
{
    const unsigned int saved = _mm_getcsr();
    FlushDenormals() { _mm_setcsr (saved | 0x8040); }
    ~FlushDenormals() { _mm_setcsr (saved); }
};

// The group widths this processor can run.
std::vector<int> widths()
{
    std::vector<int> w { 2 };
    if (processorHasAvx2())
        w.push_back (4);
    if (processorHasAvx512())
        w.push_back (8);
    return w;
}

FilterUnitState filterSettings (int model, float cutoffHz, float resonance, float drive, bool keytrack)
{
    FilterUnitState s;
    s.enabled = true;
    s.model = model;
    s.cutoffHz = cutoffHz;
    s.resonance = resonance;
    s.drive = drive;
    s.fatMorph = 0.3f;
    s.mix = 0.9f;
    s.keytrack = keytrack;
    return s;
}

// Voices that differ in note, modulation and input; each is filtered by the bank and, as a
// reference, by a filter of its own one voice at a time.
struct VoiceSet
{
    int numVoices;
    std::vector<StereoMultiFilter> bankFilters, soloFilters; // side by side, as the voices are
    std::vector<std::vector<StereoPair>> bankSamples, soloSamples;
    std::vector<VoiceFilterJob> jobs;
    std::mt19937 rng { 7 };

    explicit VoiceSet (int voices)
        : numVoices (voices), bankFilters ((size_t) voices), soloFilters ((size_t) voices),
          bankSamples ((size_t) voices), soloSamples ((size_t) voices), jobs ((size_t) voices)
    {
        for (int v = 0; v < voices; ++v)
        {
            auto& job = jobs[(size_t) v];
            job.filter = &bankFilters[(size_t) v];
            job.note = 36 + 7 * v;
            // Modulation different for every voice, some of it reaching past the ranges.
            job.mod = { 0.4f * (float) (v % 5) - 0.8f, 0.09f * (float) (v % 4), v % 3 == 0 ? 0.0f : 0.2f * (float) v,
                        0.17f * (float) v, v % 4 == 3 ? -0.5f : 0.0f };
        }
    }

    // Gives every voice its count of samples: noise of its own level, or silence.
    void fill (const std::vector<int>& counts, bool silent = false)
    {
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        for (int v = 0; v < numVoices; ++v)
        {
            const int n = counts[(size_t) v];
            auto& in = bankSamples[(size_t) v];
            in.resize ((size_t) n);
            const float level = 0.2f + 0.25f * (float) (v % 4);
            for (auto& s : in)
                s = silent ? StereoPair {} : StereoPair { level * dist (rng), level * dist (rng) };
            soloSamples[(size_t) v] = in;
            jobs[(size_t) v].samples = in.data();
            jobs[(size_t) v].count = n;
        }
    }

    void run (const FilterUnitState& settings, int rateFactor, int width)
    {
        runVoiceFilterBankWithWidth (jobs.data(), numVoices, settings, kRate * (float) rateFactor, rateFactor, width);
        for (int v = 0; v < numVoices; ++v)
        {
            const auto& m = jobs[(size_t) v].mod;
            auto& s = soloSamples[(size_t) v];
            std::vector<float> left, right;
            for (auto p : s)
                left.push_back (p.left), right.push_back (p.right);
            soloFilters[(size_t) v].processStereoRun (left.data(), right.data(), (int) s.size(), settings,
                                                      jobs[(size_t) v].note, m.cutoffOctaves, m.res, m.drive,
                                                      m.fatMorph, m.mix, kRate * (float) rateFactor, rateFactor);
            for (size_t j = 0; j < s.size(); ++j)
                s[j] = { left[j], right[j] };
        }
    }

    // The largest difference between the bank's and the reference's samples of the last run.
    float largestDifference() const
    {
        float worst = 0.0f;
        for (int v = 0; v < numVoices; ++v)
            for (size_t j = 0; j < bankSamples[(size_t) v].size(); ++j)
            {
                const auto a = bankSamples[(size_t) v][j], b = soloSamples[(size_t) v][j];
                const float d = std::fmax (std::fabs (a.left - b.left), std::fabs (a.right - b.right));
                worst = d == d ? std::fmax (worst, d) : kInf;
            }
        return worst;
    }
};

TEST (VoiceFilterBank, EveryVoiceMatchesItsOwnFilterForEveryModel)
{
    const FlushDenormals flush;
    struct Variant
    {
        const char* what;
        float cutoffHz, resonance, drive;
        bool keytrack;
        int rateFactor;
    };
    const Variant variants[] = {
        { "plain", 800.0f, 0.2f, 0.0f, false, 1 },
        { "driven, high resonance", 1500.0f, 0.95f, 0.7f, false, 1 },
        { "keytracked notes", 300.0f, 0.6f, 0.0f, true, 1 },
        { "keytracked at 2x, driven", 120.0f, 0.8f, 0.3f, true, 2 },
        { "low cutoff at 4x", 25.0f, 0.9f, 0.0f, false, 4 },
    };
    // Eleven voices: full groups, a padded group and, two voices wide, one voice left alone.
    // The runs change length, so the states and comb lines carry over between group layouts.
    const std::vector<int> runLengths { 8, 37, 1, 256, 64 };
    for (int width : widths())
        for (int model = 0; model < kNumModels; ++model)
            for (const auto& variant : variants)
            {
                SCOPED_TRACE (testing::Message() << variant.what << ", model " << model << ", width " << width);
                const auto settings =
                    filterSettings (model, variant.cutoffHz, variant.resonance, variant.drive, variant.keytrack);
                VoiceSet voices (11);
                float worst = 0.0f;
                for (int n : runLengths)
                {
                    voices.fill (std::vector<int> (11, n));
                    voices.run (settings, variant.rateFactor, width);
                    worst = std::fmax (worst, voices.largestDifference());
                }
                EXPECT_LE (worst, 1e-4f);
                for (int v = 0; v < 11; ++v)
                    EXPECT_EQ (voices.bankFilters[(size_t) v].writeIndex, voices.soloFilters[(size_t) v].writeIndex);
            }
}

// The engine gives every voice the same modulation, moving from run to run as an LFO does; a
// voice with its own in the middle of the others must keep it, and one that takes a new note
// follows it.
TEST (VoiceFilterBank, VoicesSharingTheirModulationMatchTheirOwnFilters)
{
    const FlushDenormals flush;
    struct Step
    {
        float octaves;
        int ownVoice; // the voice whose octaves differ, or -1
    };
    const Step steps[] = { { 0.0f, -1 }, { 0.35f, -1 }, { 0.35f, 3 }, { -1.2f, -1 },
                           { -1.2f, 0 }, { 2.5f, 6 },   { 0.0f, -1 } };
    for (int width : widths())
        for (int model = 0; model < kNumModels; ++model)
            for (const bool keytrack : { false, true })
            {
                SCOPED_TRACE (testing::Message()
                              << "model " << model << (keytrack ? ", keytracked" : "") << ", width " << width);
                const auto settings = filterSettings (model, 700.0f, 0.7f, 0.2f, keytrack);
                VoiceSet voices (7);
                float worst = 0.0f;
                for (const auto& step : steps)
                {
                    if (&step == &steps[4])
                        voices.jobs[2].note = 81;
                    for (int v = 0; v < 7; ++v)
                        voices.jobs[(size_t) v].mod = { v == step.ownVoice ? step.octaves - 0.9f : step.octaves, 0.1f,
                                                        0.05f, 0.3f, 0.0f };
                    voices.fill (std::vector<int> (7, 24));
                    voices.run (settings, 1, width);
                    worst = std::fmax (worst, voices.largestDifference());
                }
                EXPECT_LE (worst, 1e-4f);
            }
}

// A voice whose envelope ends inside the run renders fewer samples; those after its end are not
// its own, and its filter must not run over them.
TEST (VoiceFilterBank, VoicesOfDifferentLengthsStopAtTheirOwnEnd)
{
    for (int width : widths())
        for (int model : { kLadderLp24, kHowlLp, kResoCombPlus, kJetFlange })
        {
            SCOPED_TRACE (testing::Message() << "model " << model << ", width " << width);
            const auto settings = filterSettings (model, 900.0f, 0.7f, 0.4f, true);
            VoiceSet voices (6);
            voices.fill ({ 64, 64, 64, 64, 64, 64 });
            voices.run (settings, 1, width);
            voices.fill ({ 64, 13, 64, 64, 1, 64 });
            voices.run (settings, 1, width);
            EXPECT_LE (voices.largestDifference(), 1e-4f);
            for (int v = 0; v < 6; ++v)
                EXPECT_EQ (voices.bankFilters[(size_t) v].writeIndex, voices.soloFilters[(size_t) v].writeIndex);
            voices.fill ({ 64, 64, 64, 64, 64, 64 });
            voices.run (settings, 1, width);
            EXPECT_LE (voices.largestDifference(), 1e-4f);
        }
}

// Filters that do not lie side by side in memory (a lane index cannot reach every line) still
// run, each as its own filter.
TEST (VoiceFilterBank, FiltersFarApartStillMatch)
{
    std::vector<std::unique_ptr<StereoMultiFilter>> apart, solo;
    std::vector<std::vector<StereoPair>> samples (3, std::vector<StereoPair> (40));
    std::vector<VoiceFilterJob> jobs (3);
    StereoMultiFilter onStack;
    for (int v = 0; v < 3; ++v)
    {
        apart.push_back (std::make_unique<StereoMultiFilter>());
        solo.push_back (std::make_unique<StereoMultiFilter>());
        jobs[(size_t) v] = {
            v == 1 ? &onStack : apart[(size_t) v].get(), samples[(size_t) v].data(), 40, 48 + 12 * v, {}
        };
    }
    const auto settings = filterSettings (kResoCombMinus, 600.0f, 0.8f, 0.0f, true);
    for (int width : widths())
        for (int run = 0; run < 3; ++run)
        {
            for (int v = 0; v < 3; ++v)
                for (int j = 0; j < 40; ++j)
                    samples[(size_t) v][(size_t) j] = { j == 0 ? 1.0f : 0.0f, j == 3 ? -0.5f : 0.0f };
            runVoiceFilterBankWithWidth (jobs.data(), 3, settings, kRate, 1, width);
            for (int v = 0; v < 3; ++v)
            {
                std::vector<float> l (40, 0.0f), r (40, 0.0f);
                l[0] = 1.0f;
                r[3] = -0.5f;
                solo[(size_t) v]->processStereoRun (l.data(), r.data(), 40, settings, 48 + 12 * v, 0, 0, 0, 0, 0,
                                                    kRate);
                for (int j = 0; j < 40; ++j)
                {
                    ASSERT_NEAR (samples[(size_t) v][(size_t) j].left, l[(size_t) j], 1e-4f) << v << " " << j;
                    ASSERT_NEAR (samples[(size_t) v][(size_t) j].right, r[(size_t) j], 1e-4f) << v << " " << j;
                }
            }
        }
}

// One voice's state or line going bad starts only that voice over; the voices beside it in the
// same lanes play on as their own filters would, and nothing non-finite comes out.
TEST (VoiceFilterBank, ABadVoiceResetsOnlyItself)
{
    const FlushDenormals flush;
    for (int width : widths())
        for (int model : { kLadderLp24, kHowlLp, kHornet, kResoCombPlus, kResoCombMinus })
        {
            SCOPED_TRACE (testing::Message() << "model " << model << ", width " << width);
            const auto settings = filterSettings (model, 700.0f, 0.9f, 0.5f, false);
            VoiceSet voices (4);
            voices.fill ({ 32, 32, 32, 32 });
            voices.run (settings, 1, width);

            // Voice 1's state is poisoned, in the bank's filter and its reference alike.
            for (auto* f : { &voices.bankFilters[1], &voices.soloFilters[1] })
            {
                f->s2R = kNaN;
                f->t1L = kInf;
                f->combL.fill (kNaN);
                f->combR[100] = kInf;
            }
            for (int run = 0; run < 4; ++run)
            {
                voices.fill ({ 256, 256, 256, 256 });
                voices.run (settings, 1, width);
                for (int v = 0; v < 4; ++v)
                    for (auto s : voices.bankSamples[(size_t) v])
                        ASSERT_TRUE (std::isfinite (s.left) && std::isfinite (s.right)) << "voice " << v;
                EXPECT_LE (voices.largestDifference(), 1e-4f);
            }
            // The integrators started over; its neighbours' did not. (The combs leave them alone.)
            if (model == kLadderLp24 || model == kHowlLp || model == kHornet)
            {
                const auto& bad = voices.bankFilters[1];
                EXPECT_TRUE (
                    std::isfinite (bad.s1L + bad.s2L + bad.s1R + bad.s2R + bad.t1L + bad.t2L + bad.t1R + bad.t2R));
                for (int v : { 0, 2, 3 })
                    EXPECT_NE (voices.bankFilters[(size_t) v].s1L, 0.0f);
            }
        }
}

// Input a host or a broken source might send: NaN, infinities, values at the float limit. Every
// voice's output stays finite, the rest of the voices are untouched, and silence afterwards rings
// out to exact zero with no denormal on the way.
TEST (VoiceFilterBank, BadInputStaysInItsVoiceAndRingsOutClean)
{
    const FlushDenormals flush;
    for (int width : widths())
        for (int model = 0; model < kNumModels; ++model)
        {
            SCOPED_TRACE (testing::Message() << "model " << model << ", width " << width);
            const auto settings = filterSettings (model, 2000.0f, 0.96f, 1.0f, false);
            VoiceSet voices (5);
            voices.fill ({ 128, 128, 128, 128, 128 });
            const StereoPair bad[] = { { kNaN, 0.1f }, { kInf, -kInf }, { 3e38f, -3e38f } };
            for (int j = 0; j < 128; j += 5)
                voices.bankSamples[2][(size_t) j] = voices.soloSamples[2][(size_t) j] = bad[(size_t) (j % 3)];
            voices.run (settings, 1, width);
            EXPECT_LE (voices.largestDifference(), 1e-4f);

            bool finite = true, denormal = false;
            float tail = 0.0f;
            for (int run = 0; run < 3 * 48000 / 512; ++run)
            {
                voices.fill ({ 256, 256, 256, 256, 256 }, true);
                voices.run (settings, 1, width);
                for (const auto& out : voices.bankSamples)
                    for (auto s : out)
                    {
                        finite = finite && std::isfinite (s.left) && std::isfinite (s.right);
                        denormal = denormal || std::fpclassify (s.left) == FP_SUBNORMAL
                                   || std::fpclassify (s.right) == FP_SUBNORMAL;
                        if (run > 5 * 48000 / 1024)
                            tail = std::fmax (tail, std::fmax (std::fabs (s.left), std::fabs (s.right)));
                    }
            }
            EXPECT_TRUE (finite);
            EXPECT_FALSE (denormal);
            EXPECT_LT (tail, 1e-4f);
        }
}

TEST (VoiceFilterBank, DisabledFilterAndUnusableRateLeaveTheSamples)
{
    VoiceSet voices (3);
    voices.fill ({ 16, 16, 16 });
    const auto before = voices.bankSamples;
    auto off = filterSettings (kLadderLp24, 500.0f, 0.5f, 0.0f, false);
    off.enabled = false;
    runVoiceFilterBank (voices.jobs.data(), 3, off, kRate, 1);
    runVoiceFilterBank (voices.jobs.data(), 3, filterSettings (kLadderLp24, 500.0f, 0.5f, 0.0f, false), kNaN, 1);
    for (int v = 0; v < 3; ++v)
        for (int j = 0; j < 16; ++j)
        {
            EXPECT_EQ (voices.bankSamples[(size_t) v][(size_t) j].left, before[(size_t) v][(size_t) j].left);
            EXPECT_EQ (voices.bankSamples[(size_t) v][(size_t) j].right, before[(size_t) v][(size_t) j].right);
        }
}

} // namespace
} // namespace Brimlark
