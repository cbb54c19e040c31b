// Tests of the voice filter: measured responses of all models, clamps, drive, mix, post stage, stability.
#include "engine/StereoMultiFilter.h"

#include "engine/FilterPostStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace Brimlark
{
namespace
{

// FilterModel values, as stored in presets.
enum Model : int
{
    // The order fixes each model's stored integer, 0 to 23; the tests also pass raw numbers
    // outside this range.
    LadderLp6 = 0, LadderLp12, LadderLp18, LadderLp24, StateLp12, StateLp24, StateHp12, StateHp24,
    StateBp12, StateBp24, StatePeak, StateNotch, ResoCombPlus, ResoCombMinus, JetFlange, StagePhase,
    VowelI, VowelII, HowlLp, Diode303, Hornet, TiltIsolator, Ms35Lp, ZeroDelaySvf
};
// Must equal the enum's size, since loops from 0 to kNumModels - 1 are what cover every model.
constexpr int kNumModels = 24;
constexpr float kRate = 48000.0f;
constexpr double kPi = 3.14159265358979323846;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Modulation amounts in the order processStereo takes them, so a brace list such as { 0, 0.7f }
// sets only the resonance modulation.
struct Mods
{
    float cutoffOctaves = 0, res = 0, drive = 0, fatMorph = 0, mix = 0;
};

// Every field not set here keeps FilterUnitState's default.
FilterUnitState enabledFilter (int model, float cutoffHz = 1000.0f, float resonance = 0.0f, float fatMorph = 0.0f)
{
    FilterUnitState s;
    s.enabled = true;
    s.model = model;
    s.cutoffHz = cutoffHz;
    s.resonance = resonance;
    s.fatMorph = fatMorph;
    return s;
}

// Filters one stereo sample in place; note 60 is used unless a test passes another.
void process (StereoMultiFilter& f, float& l, float& r, const FilterUnitState& s, float sr = kRate, Mods m = {}, int note = 60)
{
    f.processStereo (l, r, s, note, m.cutoffOctaves, m.res, m.drive, m.fatMorph, m.mix, sr);
}

// The same seed gives the same noise, so two renders of one case get identical input and any
// difference comes from the settings alone.
std::vector<float> whiteNoise (int n, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// Different noise on each side, rendered through a fresh filter; output interleaved left, right.
std::vector<float> renderNoise (const FilterUnitState& s, float sr = kRate, Mods m = {}, int note = 60, int n = 4800)
{
    // Seeds 1 and 2 give each side different noise, so a path that mixed the channels would change
    // the output.
    const auto inL = whiteNoise (n, 0.8f, 1), inR = whiteNoise (n, 0.8f, 2);
    // make_unique keeps the filter, whose comb lines are arrays of kCombLength floats, off the
    // stack.
    auto f = std::make_unique<StereoMultiFilter>();
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
    {
        float l = inL[(size_t) i], r = inR[(size_t) i];
        process (*f, l, r, s, sr, m, note);
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

// Amplitude ratio of a steady sine, measured over whole periods after the filter settled.
double measureGain (const FilterUnitState& s, double hz, float sr = kRate, float amplitude = 0.005f)
{
    auto f = std::make_unique<StereoMultiFilter>();
    // At 48 kHz this is 2400 samples to settle and 4800 to measure; 0.1 s holds whole periods of
    // every test frequency, e.g. 25 periods of 250 Hz or 400 of 4 kHz.
    const int settle = (int) (0.05f * sr), measure = (int) (0.1f * sr);
    double inPower = 0, outPowerL = 0, outPowerR = 0;
    for (int i = 0; i < settle + measure; ++i)
    {
        // The small amplitude keeps saturating stages in their linear region, which is what
        // expectedGain models.
        const float x = amplitude * (float) std::sin (2 * kPi * hz * i / sr);
        float l = x, r = x;
        process (*f, l, r, s, sr);
        if (i >= settle)
        {
            inPower += (double) x * x;
            outPowerL += (double) l * l;
            outPowerR += (double) r * r;
        }
    }
    // Both channels get the same input, so their powers must agree to within 1e-9 of the input
    // power.
    EXPECT_NEAR (outPowerL, outPowerR, 1e-9 * inPower);
    // For a sine the ratio of RMS values equals the ratio of amplitudes.
    return std::sqrt (outPowerL / inPower);
}

// The 1e-9 floor turns silence into -180 dB instead of minus infinity.
double toDb (double gain) { return 20 * std::log10 (std::max (gain, 1e-9)); }

// The small-signal response each model should have, from the analogue prototypes the two
// trapezoidal SVF stages map onto (s = j tan(pi f / sr) / tan(pi fc / sr)) and from the comb's
// delay-line equation; independent of the filter's time-domain code.
double expectedGain (int model, float fc, float res, float fm, double hz, float sr)
{
    using C = std::complex<double>;
    const double r = res, m = fm;

    if (model == ResoCombPlus || model == ResoCombMinus || model == JetFlange)
    {
        // The delay is one period of the cutoff in samples: 48000 / 1000 gives 48 exactly, and
        // 96000 / 5000 gives 19.2, so n is 19 and frac is 0.2.
        const float d = sr / fc;
        const int n = (int) d;
        const double frac = d - (float) n;
        const C z1 = std::polar (1.0, -2 * kPi * hz / sr);
        // Linear interpolation between n and n + 1 samples back; in the 19.2 example the weights
        // are 0.8 and 0.2.
        const C delay = (1 - frac) * std::pow (z1, n) + frac * std::pow (z1, n + 1);
        const double sign = model == ResoCombMinus ? -1 : 1;
        // The minus comb flips the sign of both the feedback and the delayed term it adds.
        const double feedback = sign * 0.86 * r;
        // The input is scaled by 0.55 / (0.45 r + 1), so at resonance 0 the undelayed path passes
        // 0.55 of it, the value the comb delay test expects for its first sample.
        return std::abs (0.55 / (0.45 * r + 1) * (1.0 + sign * delay / (1.0 - feedback * delay)));
    }

    // Damping falls with resonance: k is 2 at r = 0 (no peak) and 0.308 at r = 0.9.
    const double k = 2 - 1.88 * r;
    // Prewarping places s = j exactly at hz = fc, so the low pass there is 1 / k in magnitude,
    // e.g. 0.5 (-6 dB) at resonance 0.
    const C s (0, std::tan (kPi * hz / sr) / std::tan (kPi * fc / sr));
    const C den = s * s + k * s + 1.0;
    const C lp = 1.0 / den, bp = s / den, hp = s * s / den;
    // Fat/morph moves q from 1.15 to 2.5; only the three saturating models scale their second
    // stage by g2.
    const double q = 1.35 * m + 1.15;
    const bool saturating = model == HowlLp || model == Diode303 || model == Ms35Lp;
    const double g2 = saturating ? 0.85 * q / std::tanh (q) : 1.0; // tanh is linear for small signals
    // The second-stage responses feed the first stage's low pass into a second low, band or high
    // pass.
    const C lp2 = g2 * lp * lp, bp2 = g2 * lp * bp, hp2 = g2 * lp * hp;

    C y;
    switch (model)
    {
        case LadderLp6: y = (lp + 1.0) * 0.5; break;
        case LadderLp12: case StateLp12: case Ms35Lp: y = lp; break;
        case LadderLp18: y = 0.35 * lp + 0.65 * lp2; break;
        case LadderLp24: case StateLp24: case Diode303: y = lp2; break;
        case StateHp12: y = hp; break;
        case StateHp24: y = hp2; break;
        case StateBp12: y = bp; break;
        case StateBp24: y = bp2; break;
        case StatePeak: y = 0.65 * (lp - hp + (1.1 * r + 0.8) * bp); break;
        case StateNotch: case StagePhase: y = 0.75 * (lp + hp); break;
        case VowelI: case VowelII: y = 0.72 * (0.25 * lp + 1.1 * bp + 0.55 * bp2); break;
        case HowlLp: y = 0.78 * 1.25 * ((1.6 * m + 0.6) * bp + lp); break;
        // Hornet, TiltIsolator and ZeroDelaySvf land here: morph goes low pass at 0, band pass at
        // 0.5, high pass at 1; at m = 0.75 the result is half band pass and half high pass.
        default: y = m < 0.5 ? (1 - 2 * m) * lp + 2 * m * bp : 2 * (m - 0.5) * hp + (1 - 2 * (m - 0.5)) * bp;
    }
    // The whole response drops as resonance rises, e.g. divided by 1.558 at r = 0.9.
    return std::abs (y) / (0.62 * r + 1);
}

TEST (StereoMultiFilter, EveryModelMatchesItsResponseAtCutoffAndTwoOctavesAround)
{
    struct Setup { float sr, fc; };
    // A second rate with a higher cutoff checks the prewarping where tan is far from linear.
    for (const Setup setup : { Setup { 48000.0f, 1000.0f }, Setup { 96000.0f, 5000.0f } })
        for (int model = 0; model < kNumModels; ++model)
            for (float res : { 0.0f, 0.5f, 0.9f })
                for (float fm : { 0.0f, 0.5f, 1.0f })
                {
                    const auto s = enabledFilter (model, setup.fc, res, fm);
                    for (double ratio : { 0.25, 1.0, 4.0 })
                    {
                        const double hz = setup.fc * ratio;
                        const double expected = expectedGain (model, setup.fc, res, fm, hz, setup.sr);
                        SCOPED_TRACE (testing::Message() << "sr " << setup.sr << " model " << model << " res " << res
                                                         << " fm " << fm << " at " << hz << " Hz");
                        // The 0.002 absolute allowance spares near-zero stopband gains from
                        // needing 1% relative precision.
                        EXPECT_NEAR (measureGain (s, hz, setup.sr), expected, 0.01 * expected + 0.002);
                    }
                }
}

TEST (StereoMultiFilter, ModelsHaveTheShapeTheirNamesPromise)
{
    // Gains in dB two octaves below, at and two octaves above a 1 kHz cutoff.
    auto gains = [] (int model, float res = 0.0f, float fm = 0.0f)
    {
        const auto s = enabledFilter (model, 1000.0f, res, fm);
        return std::array<double, 3> { toDb (measureGain (s, 250)), toDb (measureGain (s, 1000)), toDb (measureGain (s, 4000)) };
    };

    for (int model : { LadderLp12, LadderLp18, LadderLp24, StateLp12, StateLp24, Diode303, Ms35Lp, Hornet })
    {
        SCOPED_TRACE (model);
        const auto g = gains (model);
        EXPECT_GT (g[0], -1.5); // passes below cutoff
        EXPECT_LT (g[2], -20.0); // attenuates two octaves above
    }
    // TiltIsolator with morph 1 takes the default branch's pure high pass.
    for (const auto& g : { gains (StateHp12), gains (TiltIsolator, 0.0f, 1.0f) })
    {
        EXPECT_GT (g[2], -1.5);
        EXPECT_LT (g[0], -20.0);
    }
    // "STATE HP 24" high-passes the first stage's low pass, so it too peaks at the cutoff.
    for (const auto& g : { gains (StateBp12, 0.5f), gains (StateBp24, 0.5f), gains (StateHp24, 0.5f),
                           gains (ZeroDelaySvf, 0.5f, 0.5f), gains (StatePeak, 0.5f), gains (VowelI, 0.5f) })
    {
        // A peak must stand at least 3 dB above both neighbouring octaves.
        EXPECT_GT (g[1], g[0] + 3.0); // peaks near cutoff
        EXPECT_GT (g[1], g[2] + 3.0);
    }
    for (int model : { StateNotch, StagePhase })
    {
        const auto g = gains (model);
        EXPECT_LT (g[1], -30.0); // dips at cutoff
        EXPECT_GT (g[0], -4.0);
        EXPECT_GT (g[2], -4.0);
    }

    // The combs ring at whole multiples of fc = sr / delay (the minus comb between them).
    const auto plus = enabledFilter (ResoCombPlus, 1000.0f, 0.5f);
    const auto minus = enabledFilter (ResoCombMinus, 1000.0f, 0.5f);
    // With a 48-sample delay the plus comb peaks at whole multiples of 1 kHz; the minus comb's
    // sign flip moves its peaks to the half multiples.
    for (double k : { 1.0, 2.0, 3.0 })
    {
        SCOPED_TRACE (k);
        EXPECT_GT (toDb (measureGain (plus, 1000 * k)), toDb (measureGain (plus, 1000 * (k + 0.5))) + 10.0);
        EXPECT_GT (toDb (measureGain (minus, 1000 * (k + 0.5))), toDb (measureGain (minus, 1000 * k)) + 10.0);
    }
}

// Render noise through pairs of settings that must sound the same, sample for sample.
struct EquivalentCase
{
    const char* what;
    FilterUnitState a;
    Mods modsA;
    int noteA;
    FilterUnitState b;
    Mods modsB;
    int noteB;
    float sr;
};

void expectIdenticalRenders (const EquivalentCase& c)
{
    SCOPED_TRACE (c.what);
    const auto a = renderNoise (c.a, c.sr, c.modsA, c.noteA);
    const auto b = renderNoise (c.b, c.sr, c.modsB, c.noteB);
    ASSERT_EQ (a.size(), b.size());
    // memcmp compares bits, so a +0 against -0 or two different NaNs also fail.
    EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)), 0);
}

FilterUnitState withKeytrack (FilterUnitState s)
{
    s.keytrack = true;
    return s;
}

// A run of samples in one call must equal the same samples one call at a time, for an SVF model, a
// saturating one and a comb.
TEST (StereoMultiFilter, RunsMatchSampleBySampleProcessing)
{
    for (const int model : { LadderLp24, HowlLp, ResoCombMinus })
    {
        FilterUnitState settings;
        settings.enabled = true;
        settings.model = model;
        settings.cutoffHz = 700.0f;
        settings.resonance = 0.6f;
        settings.drive = 0.4f;
        StereoMultiFilter inRuns, bySample;
        int n = 0;
        for (int run = 0; run < 300; ++run)
        {
            // Run lengths cycle 1 to 8, so each length starts from state left by runs of the other
            // lengths.
            const int count = run % 8 + 1;
            float left[8], right[8];
            for (int i = 0; i < count; ++i)
            {
                // A spike every 37 samples keeps exciting the resonance and the comb on top of the
                // sine.
                left[i] = std::sin (0.05f * (float) (n + i)) + (((n + i) % 37) == 0 ? 0.8f : 0.0f);
                right[i] = 0.5f * std::cos (0.031f * (float) (n + i));
            }
            // Both paths get the same note and modulation, so only the grouping into runs differs.
            inRuns.processStereoRun (left, right, count, settings, 60, 0.3f, 0.0f, 0.0f, 0.2f, 0.0f, 48000.0f);
            for (int i = 0; i < count; ++i, ++n)
            {
                float l = std::sin (0.05f * (float) n) + ((n % 37) == 0 ? 0.8f : 0.0f);
                float r = 0.5f * std::cos (0.031f * (float) n);
                bySample.processStereo (l, r, settings, 60, 0.3f, 0.0f, 0.0f, 0.2f, 0.0f, 48000.0f);
                // Exact equality: a run must produce bit-identical samples to single calls.
                ASSERT_EQ (left[i], l) << model << ", sample " << n;
                ASSERT_EQ (right[i], r) << model << ", sample " << n;
            }
        }
    }
}

TEST (StereoMultiFilter, CutoffIsClampedAfterModulationAndKeytracking)
{
    const auto lp = [] (float hz) { return enabledFilter (StateLp12, hz, 0.5f); };
    // Floor 20 Hz, ceiling the lower of 20 kHz and 0.46 times the rate: 0.46 × 32000 = 14720,
    // while 0.46 × 48000 = 22080 leaves 20 kHz in force; 250 Hz up two octaves is 1000; a note 12
    // above 60 doubles a keytracked 500 to 1000, and 15 Hz at note 72 is 30 Hz, above the floor.
    const EquivalentCase cases[] = {
        { "10 Hz plays at 20 Hz", lp (10), {}, 60, lp (20), {}, 60, 48000 },
        { "30 kHz at 48 kHz plays at 20 kHz", lp (30000), {}, 60, lp (20000), {}, 60, 48000 },
        { "30 kHz at 32 kHz plays at 0.46 x rate", lp (30000), {}, 60, lp (14720), {}, 60, 32000 },
        { "30 kHz at 96 kHz plays at 20 kHz", lp (30000), {}, 60, lp (20000), {}, 60, 96000 },
        { "5 Hz at 96 kHz plays at 20 Hz", lp (5), {}, 60, lp (20), {}, 60, 96000 },
        { "two octaves of modulation", lp (250), { 2.0f }, 60, lp (1000), {}, 60, 48000 },
        { "modulation past the top", lp (1000), { 9.0f }, 60, lp (20000), {}, 60, 48000 },
        { "keytrack an octave up", withKeytrack (lp (500)), {}, 72, lp (1000), {}, 60, 48000 },
        { "keytrack is applied before the floor", withKeytrack (lp (15)), {}, 72, lp (30), {}, 60, 48000 },
        { "keytrack is applied before the ceiling", withKeytrack (lp (15000)), {}, 84, lp (20000), {}, 60, 48000 },
        { "a note without keytrack changes nothing", lp (1000), {}, 96, lp (1000), {}, 60, 48000 },
        { "NaN cutoff reads as the floor", lp (kNaN), {}, 60, lp (20), {}, 60, 48000 },
        { "NaN cutoff modulation reads as the floor", lp (1000), { kNaN }, 60, lp (20), {}, 60, 48000 },
    };
    for (const auto& c : cases)
        expectIdenticalRenders (c);

    // And the renders do tell cutoffs apart just inside the limits.
    EXPECT_NE (renderNoise (lp (19000)), renderNoise (lp (20000)));
    // These inequalities show the clamps sit at the stated limits and do not catch nearby cutoffs
    // too.
    EXPECT_NE (renderNoise (lp (14000), 32000), renderNoise (lp (14720), 32000));
    EXPECT_NE (renderNoise (lp (21)), renderNoise (lp (20)));
}

TEST (StereoMultiFilter, PreparationFollowsTheNoteAndTheSharedScale)
{
    // A filter that has played other notes and cutoffs prepares exactly what a fresh one does; so
    // does a preparation given 2 to the octaves by the caller.
    const auto same = [] (const StereoMultiFilter::RunSetup& a, const StereoMultiFilter::RunSetup& b)
    {
        // Each RunSetup field must match exactly, with no tolerance.
        return a.active == b.active && a.model == b.model && a.res == b.res && a.drv == b.drv && a.fm == b.fm
               && a.wet == b.wet && a.delayWhole == b.delayWhole && a.delayFraction == b.delayFraction
               && a.feedback == b.feedback && a.k == b.k && a.a1 == b.a1 && a.a2 == b.a2 && a.a3 == b.a3;
    };
    struct Played
    {
        int note;
        float octaves;
    };
    struct Case
    {
        const char* what;
        int model;
        bool keytrack;
        std::vector<Played> before;
        Played now;
    };
    const Case cases[] = {
        { "a new note", StateLp12, true, { { 48, 0.0f } }, { 72, 0.0f } },
        { "a new note and cutoff", StateLp12, true, { { 48, 0.3f }, { 48, 0.4f } }, { 60, -0.7f } },
        { "back to an earlier note", StateLp24, true, { { 40, 0.0f }, { 90, 0.0f } }, { 40, 0.5f } },
        { "a note past the top", StateLp12, true, { { 60, 0.0f } }, { 127, 1.0f } },
        { "the comb on a new note", ResoCombPlus, true, { { 36, 0.2f } }, { 67, 0.2f } },
        { "no keytrack", StateLp12, false, { { 36, 0.2f } }, { 67, -0.2f } },
        { "keytrack turned on", StateLp12, true, { { 50, 0.0f } }, { 50, 0.0f } },
    };
    for (const auto& c : cases)
    {
        auto settings = enabledFilter (c.model, 900.0f, 0.5f);
        StereoMultiFilter played, fresh, shared;
        for (const auto& p : c.before)
        {
            // In the "keytrack turned on" case the earlier runs have keytrack off, so the filter
            // last prepared under a different setting.
            settings.keytrack = c.keytrack && std::string (c.what) != "keytrack turned on";
            played.prepareRun (settings, p.note, p.octaves, 0.0f, 0.0f, 0.0f, 0.0f, kRate, 1);
            StereoMultiFilter::RunSetup ignored;
            // This form fills a caller's RunSetup and takes 2 to the octaves already worked out.
            shared.prepareRun (ignored, settings, p.note, p.octaves, std::exp2 (p.octaves), 0.0f, 0.0f, 0.0f, 0.0f,
                               kRate, 1);
        }
        settings.keytrack = c.keytrack;
        // A fresh filter's preparation is the reference both other filters must match.
        const auto expected = fresh.prepareRun (settings, c.now.note, c.now.octaves, 0.0f, 0.0f, 0.0f, 0.0f, kRate, 1);
        EXPECT_TRUE (
            same (played.prepareRun (settings, c.now.note, c.now.octaves, 0.0f, 0.0f, 0.0f, 0.0f, kRate, 1), expected))
            << c.what;
        // Filled over a setup left from another run, as the filter bank's slots are.
        StereoMultiFilter::RunSetup filled =
            StereoMultiFilter().prepareRun (settings, 90, 1.0f, 0.3f, 0.4f, 0.5f, 0.2f, kRate, 2);
        // The setup was filled from note 90 with every modulation set and a last argument of 2, so
        // every field it keeps must be overwritten here.
        shared.prepareRun (filled, settings, c.now.note, c.now.octaves, std::exp2 (c.now.octaves), 0.0f, 0.0f, 0.0f,
                           0.0f, kRate, 1);
        EXPECT_TRUE (same (filled, expected)) << c.what;
    }
}

TEST (StereoMultiFilter, SettingsAreClampedWhereTheyAreUsed)
{
    // Builds settings with the given resonance, drive, fat/morph and mix at a 1200 Hz cutoff.
    auto with = [] (int model, float res, float drive, float fm, float mix)
    {
        auto s = enabledFilter (model, 1200.0f, res, fm);
        s.drive = drive;
        s.mix = mix;
        return s;
    };
    for (int model : { LadderLp24, HowlLp, ResoCombPlus, ResoCombMinus, Hornet })
    {
        // Resonance stops at 0.96, drive up to 0.015 counts as none, and fat/morph, drive and mix
        // stop at 1; NaN resonance, drive and fat/morph read as 0, and NaN mix as fully wet.
        const EquivalentCase cases[] = {
            { "resonance 1 acts as 0.96", with (model, 1, 0, 0.3f, 1), {}, 60, with (model, 0.96f, 0, 0.3f, 1), {}, 60, kRate },
            { "resonance modulation stops at 0.96", with (model, 0.5f, 0, 0.3f, 1), { 0, 0.7f }, 60, with (model, 0.96f, 0, 0.3f, 1), {}, 60, kRate },
            { "negative resonance acts as 0", with (model, -0.5f, 0, 0.3f, 1), {}, 60, with (model, 0, 0, 0.3f, 1), {}, 60, kRate },
            { "NaN resonance acts as 0", with (model, kNaN, 0, 0.3f, 1), {}, 60, with (model, 0, 0, 0.3f, 1), {}, 60, kRate },
            { "drive 0.015 is undriven", with (model, 0.4f, 0.015f, 0.3f, 1), {}, 60, with (model, 0.4f, 0, 0.3f, 1), {}, 60, kRate },
            { "drive modulation stops at 1", with (model, 0.4f, 0.8f, 0.3f, 1), { 0, 0, 0.9f }, 60, with (model, 0.4f, 1, 0.3f, 1), {}, 60, kRate },
            { "NaN drive is undriven", with (model, 0.4f, kNaN, 0.3f, 1), {}, 60, with (model, 0.4f, 0, 0.3f, 1), {}, 60, kRate },
            { "fat/morph stops at 1", with (model, 0.4f, 0, 2, 1), {}, 60, with (model, 0.4f, 0, 1, 1), {}, 60, kRate },
            { "NaN fat/morph acts as 0", with (model, 0.4f, 0, 0.3f, 1), { 0, 0, 0, kNaN }, 60, with (model, 0.4f, 0, 0, 1), {}, 60, kRate },
            { "mix modulation stops at 1", with (model, 0.4f, 0, 0.3f, 0.5f), { 0, 0, 0, 0, 0.7f }, 60, with (model, 0.4f, 0, 0.3f, 1), {}, 60, kRate },
            { "NaN mix is fully wet", with (model, 0.4f, 0, 0.3f, kNaN), {}, 60, with (model, 0.4f, 0, 0.3f, 1), {}, 60, kRate },
        };
        SCOPED_TRACE (model);
        for (const auto& c : cases)
            expectIdenticalRenders (c);

        // Just above the threshold the drive is audible.
        EXPECT_NE (renderNoise (with (model, 0.4f, 0.016f, 0.3f, 1)), renderNoise (with (model, 0.4f, 0, 0.3f, 1)));
    }
}

TEST (StereoMultiFilter, ModelPairsSoundIdentical)
{
    // Each pair must render identically; the out-of-range numbers 24 and -3 play as Hornet.
    const int pairs[][2] = { { JetFlange, ResoCombPlus }, { VowelII, VowelI }, { StagePhase, StateNotch },
                             { TiltIsolator, Hornet }, { ZeroDelaySvf, Hornet }, { Ms35Lp, LadderLp12 },
                             { StateLp12, LadderLp12 }, { StateLp24, LadderLp24 }, { 24, Hornet }, { -3, Hornet } };
    for (const auto& p : pairs)
        for (float fm : { 0.2f, 0.7f })
        {
            // The label string lives until the call returns, as the case holds only its char
            // pointer.
            const auto label = std::to_string (p[0]) + " vs " + std::to_string (p[1]);
            expectIdenticalRenders ({ label.c_str(), enabledFilter (p[0], 900.0f, 0.6f, fm), {}, 60,
                                      enabledFilter (p[1], 900.0f, 0.6f, fm), {}, 60, kRate });
        }
}

// The comb's delay shows as the centre of its first echo: an impulse comes back d samples later.
TEST (StereoMultiFilter, CombDelayIsOnePeriodOfTheCutoffWithinTheLine)
{
    // rateFactor is the oversampling factor passed to the filter; 1 means the host rate.
    struct Case { float sr, cutoffHz, delay; int rateFactor = 1; };
    // 48000 / 23 wants 2087 samples and is held to 2044; at 2x and 4x the cap grows to 4088 and
    // 8176, so 192000 / 24 = 8000 fits and 192000 / 23 = 8348 is held.
    const Case cases[] = {
        { 48000, 1000, 48 },
        { 96000, 5000, 19.2f },            // fractional: split between 19 and 20 samples back
        { 48000, 23, 2044 },               // 2087 samples wanted, the line allows 2044
        { 44100, 20, 2044 },
        { 48000, 30000, 2.4f },            // cutoff stops at 20 kHz
        { 32000, 30000, 32000 / 14720.0f }, // cutoff stops at 0.46 x rate: the shortest delay there is
        { 192000, 24, 8000, 4 },           // HQ 4x at a 48 kHz host: as low as at the host rate
        { 192000, 23, 8176, 4 },
        { 96000, 23, 4088, 2 },
    };
    // The cutoff ceiling keeps the delay at 1 / 0.46 = 2.17 samples or more, so the 2-sample floor of
    // the delay is a guard that no setting reaches.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sr << " Hz, cutoff " << c.cutoffHz);
        auto f = std::make_unique<StereoMultiFilter>();
        const auto s = enabledFilter (ResoCombPlus, c.cutoffHz, 0.0f);
        double weighted = 0, total = 0;
        float first = 0;
        for (int i = 0; i < 16384; ++i)
        {
            // A tiny impulse keeps the tanh in the echo path close to linear.
            float l = i == 0 ? 0.001f : 0.0f, r = l;
            f->processStereoRun (&l, &r, 1, s, 60, 0, 0, 0, 0, 0, c.sr, c.rateFactor);
            if (i == 0)
                first = l;
            else
            {
                // The echo's centre is the amplitude-weighted mean of the sample indices; a 19.2
                // delay spreads the echo 0.8 at 19 and 0.2 at 20, giving 19.2.
                weighted += (double) i * l;
                total += l;
            }
        }
        // At resonance 0 the undelayed path passes 0.55 of the input, as 0.55 / (0.45 × 0 + 1).
        EXPECT_FLOAT_EQ (first, 0.55f * 0.001f);
        // Everything after the first sample must add up to 0.55 times tanh of the impulse.
        EXPECT_NEAR (total, 0.55 * std::tanh (0.001), 1e-9);
        EXPECT_NEAR (weighted / total, c.delay, 1e-3);
    }
}

TEST (StereoMultiFilter, DriveSetsTheLevelThatReachesTheFilter)
{
    // A low pass settles on a held input, so its output shows the driven level directly.
    struct Case { float drive, input, expected; };
    // Full drive on -4 gives tanh(15.2), which is about 1 in magnitude, so the output sits near -1
    // / 2.45, about -0.408.
    const Case cases[] = { { 0.0f, 0.5f, 0.5f },
                           { 0.015f, 0.5f, 0.5f },
                           { 0.5f, 0.5f, (float) (std::tanh (0.5 * 2.4) / 1.725) },
                           { 1.0f, 0.5f, (float) (std::tanh (0.5 * 3.8) / 2.45) },
                           { 1.0f, -4.0f, (float) (-std::tanh (4.0 * 3.8) / 2.45) } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.drive);
        auto s = enabledFilter (LadderLp12, 2000.0f);
        s.drive = c.drive;
        auto f = std::make_unique<StereoMultiFilter>();
        float l = 0, r = 0;
        // 4800 samples (0.1 s) are long enough for the 2 kHz low pass to settle on the held input.
        for (int i = 0; i < 4800; ++i)
        {
            l = r = c.input;
            process (*f, l, r, s);
        }
        EXPECT_NEAR (l, c.expected, 1e-5);
        EXPECT_NEAR (r, c.expected, 1e-5);
    }
}

TEST (StereoMultiFilter, MixZeroReturnsTheDryInputExactlyEvenWhenDriven)
{
    // Loud noise with full drive and high resonance: at mix 0 the output must still equal the
    // input bit for bit.
    const auto in = whiteNoise (2400, 1.5f, 7);
    for (int model = 0; model < kNumModels; ++model)
    {
        auto s = enabledFilter (model, 800.0f, 0.9f, 0.6f);
        s.drive = 1.0f;
        s.mix = 0.0f;
        auto f = std::make_unique<StereoMultiFilter>();
        for (float x : in)
        {
            // The right side gets the negated input, so a path that crossed channels would fail
            // the check.
            float l = x, r = -x;
            process (*f, l, r, s);
            ASSERT_EQ (l, x) << "model " << model;
            ASSERT_EQ (r, -x) << "model " << model;
        }
    }
}

// Compares both integrator pairs on each channel, both comb lines and the write index.
bool sameState (const StereoMultiFilter& a, const StereoMultiFilter& b)
{
    return a.s1L == b.s1L && a.s2L == b.s2L && a.s1R == b.s1R && a.s2R == b.s2R && a.t1L == b.t1L && a.t2L == b.t2L
           && a.t1R == b.t1R && a.t2R == b.t2R && a.combL == b.combL && a.combR == b.combR && a.writeIndex == b.writeIndex;
}

TEST (StereoMultiFilter, DisabledFilterPassesThroughAndKeepsItsState)
{
    const auto in = whiteNoise (600, 0.7f, 3);
    for (int model : { LadderLp24, ResoCombMinus })
    {
        auto f = std::make_unique<StereoMultiFilter>();
        auto s = enabledFilter (model, 700.0f, 0.8f);
        for (float x : in)
        {
            float l = x, r = x;
            process (*f, l, r, s);
        }
        // The copy is the state the filter must still hold once disabled.
        const auto before = std::make_unique<StereoMultiFilter> (*f);
        ASSERT_FALSE (sameState (*f, StereoMultiFilter {})); // there is state to keep

        s.enabled = false;
        for (float x : { 0.3f, -1.0f, kNaN, kInf })
        {
            float l = x, r = -x;
            // Extreme modulation, down to a mix of -1, must have no effect while the filter is
            // off.
            process (*f, l, r, s, kRate, { 1.0f, 0.5f, 1.0f, 1.0f, -1.0f });
            const float minusX = -x;
            // memcmp lets a NaN input match itself bit for bit, which == never does.
            EXPECT_EQ (std::memcmp (&l, &x, sizeof x), 0);
            EXPECT_EQ (std::memcmp (&r, &minusX, sizeof x), 0);
        }
        EXPECT_TRUE (sameState (*f, *before)) << model;
    }
}

TEST (StereoMultiFilter, ChannelsKeepSeparateState)
{
    const auto a = whiteNoise (2400, 0.8f, 11), b = whiteNoise (2400, 0.8f, 12);
    for (int model : { LadderLp24, StateBp24, HowlLp, ResoCombPlus, ResoCombMinus, Hornet })
    {
        const auto s = enabledFilter (model, 1500.0f, 0.7f, 0.4f);
        auto f = std::make_unique<StereoMultiFilter>(), g = std::make_unique<StereoMultiFilter>();
        for (size_t i = 0; i < a.size(); ++i)
        {
            // g gets the channels swapped, so f's left must equal g's right sample for sample;
            // state shared between channels would break the mirror.
            float l1 = a[i], r1 = b[i], l2 = b[i], r2 = a[i];
            process (*f, l1, r1, s);
            process (*g, l2, r2, s);
            ASSERT_EQ (l1, r2) << "model " << model << " sample " << i;
            ASSERT_EQ (r1, l2) << "model " << model << " sample " << i;
        }
    }
}

TEST (StereoMultiFilter, ResetReturnsToAFreshFilter)
{
    auto f = std::make_unique<StereoMultiFilter>();
    // Two models through one filter fill both the integrators and the comb lines before the reset.
    for (int model : { LadderLp24, ResoCombPlus })
        for (float x : whiteNoise (3000, 0.9f, 5))
        {
            float l = x, r = x;
            process (*f, l, r, enabledFilter (model, 300.0f, 0.9f));
        }
    f->reset();
    EXPECT_TRUE (sameState (*f, StereoMultiFilter {}));
}

// The audio block runs with denormals flushed to zero; so does this long ring-out.
struct FlushDenormals
{
    // The saved settings are read when the member is initialised, before the constructor body sets
    // the flush bits.
    const unsigned int saved = _mm_getcsr();
    FlushDenormals() { _mm_setcsr (saved | 0x8040); } // flush-to-zero and denormals-are-zero
    ~FlushDenormals() { _mm_setcsr (saved); }
};

// Resonance at its top must not run away, whatever the model, drive or morph.
TEST (StereoMultiFilter, StaysBoundedAtFullResonanceAndRingsOut)
{
    const FlushDenormals flush;
    // Two seconds of full-scale noise.
    const auto noise = whiteNoise (2 * (int) kRate, 1.0f, 9);
    struct Setting { float cutoff, drive; };
    for (int model = 0; model < kNumModels; ++model)
        for (const auto [cutoff, drive] : { Setting { 40, 0 }, Setting { 1000, 1 }, Setting { 18000, 0 } })
        {
            // Covered for each model: a low cutoff, a mid one at full drive, and one near the
            // ceiling.
            SCOPED_TRACE (testing::Message() << "model " << model << " cutoff " << cutoff << " drive " << drive);
            // Resonance and fat/morph both at the top of their ranges.
            auto s = enabledFilter (model, cutoff, 1.0f, 1.0f);
            s.drive = drive;
            auto f = std::make_unique<StereoMultiFilter>();
            float peak = 0;
            bool finite = true;
            for (float x : noise)
            {
                float l = x, r = -x;
                process (*f, l, r, s);
                finite = finite && std::isfinite (l) && std::isfinite (r);
                peak = std::max ({ peak, std::fabs (l), std::fabs (r) });
            }
            EXPECT_TRUE (finite);
            EXPECT_LT (peak, 20.0f); // about 8 at worst; a runaway goes far beyond

            // Within 1.5 seconds of silence the ringing has died away.
            float tail = 0;
            // 1.5 s of silence; the tail peak is taken only after 1.25 s, i.e. over the last 12000
            // samples.
            for (int i = 0; i < 3 * (int) kRate / 2; ++i)
            {
                float l = 0, r = 0;
                process (*f, l, r, s);
                if (i > 5 * (int) kRate / 4)
                    tail = std::max ({ tail, std::fabs (l), std::fabs (r) });
            }
            EXPECT_LT (tail, 1e-4f);
        }
}

TEST (StereoMultiFilter, BadNumbersNeverReachTheState)
{
    struct Case
    {
        const char* what;
        float left, right, cutoffHz, resonance, drive, mix;
        Mods mods;
    };
    // Each case puts one bad number in the input, a setting or a modulation; the other values stay
    // ordinary.
    const Case cases[] = {
        { "NaN input", kNaN, 0.1f, 1000, 0.5f, 0, 1, {} },
        { "infinite input", kInf, -kInf, 1000, 0.5f, 0.5f, 1, {} },
        { "huge input", 3e38f, -3e38f, 1000, 0.9f, 0, 1, {} },
        { "NaN cutoff", 0.5f, 0.5f, kNaN, 0.5f, 0, 1, {} },
        { "infinite cutoff modulation", 0.5f, 0.5f, 1000, 0.5f, 0, 1, { kInf } },
        { "NaN resonance modulation", 0.5f, 0.5f, 1000, 0.5f, 0, 1, { 0, kNaN } },
        { "infinite resonance", 0.5f, 0.5f, 1000, kInf, 0, 1, {} },
        { "NaN drive and mix modulation", 0.5f, 0.5f, 1000, 0.5f, kNaN, 1, { 0, 0, kNaN, kNaN, kNaN } },
        { "NaN mix", 0.5f, 0.5f, 1000, 0.5f, 0, kNaN, {} },
    };
    const auto clean = whiteNoise (4800, 0.5f, 4);
    // Spans the ladder, SVF, peak, saturating, comb and morphing paths.
    for (int model : { LadderLp6, LadderLp24, StateHp24, StatePeak, HowlLp, Diode303, ResoCombPlus, ResoCombMinus, Hornet })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.what << ", model " << model);
            auto bad = enabledFilter (model, c.cutoffHz, c.resonance, 0.5f);
            bad.drive = c.drive;
            bad.mix = c.mix;
            auto f = std::make_unique<StereoMultiFilter>();
            // 64 samples of bad input; each output must already be finite.
            for (int i = 0; i < 64; ++i)
            {
                float l = c.left, r = c.right;
                process (*f, l, r, bad, kRate, c.mods);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
            }
            // A NaN or infinity in any of the eight integrators makes this sum non-finite.
            EXPECT_TRUE (std::isfinite (f->s1L + f->s2L + f->s1R + f->s2R + f->t1L + f->t2L + f->t1R + f->t2R));
            // Every slot of both comb lines must hold a finite value too.
            for (int i = 0; i < StereoMultiFilter::kCombLength; ++i)
                ASSERT_TRUE (std::isfinite (f->combL[(size_t) i]) && std::isfinite (f->combR[(size_t) i]));

            // Afterwards the filter plays normally.
            const auto good = enabledFilter (model, 1000.0f, 0.5f, 0.5f);
            for (float x : clean)
            {
                float l = x, r = x;
                process (*f, l, r, good);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
            }
        }
}

TEST (StereoMultiFilter, PoisonedStateIsClearedAndBadRatesPassThrough)
{
    for (int model : { LadderLp24, ResoCombPlus })
    {
        auto f = std::make_unique<StereoMultiFilter>();
        // State is poisoned directly to check that processing clears it rather than spreading it.
        f->s1L = kNaN;
        f->t2R = kInf;
        f->combL.fill (kNaN);
        f->combR[100] = kInf;
        f->writeIndex = -12345; // must not index outside the lines
        const auto s = enabledFilter (model, 500.0f, 0.7f);
        for (int i = 0; i < StereoMultiFilter::kCombLength; ++i) // long enough to rewrite every line entry
        {
            float l = 0.25f, r = -0.25f;
            process (*f, l, r, s);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "model " << model << " sample " << i;
        }
        // Each path clears what it uses: the integrators at once, the lines as they are rewritten.
        if (model == ResoCombPlus)
        {
            // After one full line length of samples, every comb slot has been rewritten with a
            // finite value.
            for (int i = 0; i < StereoMultiFilter::kCombLength; ++i)
                ASSERT_TRUE (std::isfinite (f->combL[(size_t) i]) && std::isfinite (f->combR[(size_t) i]));
            EXPECT_GE (f->writeIndex, 0);
            EXPECT_LT (f->writeIndex, StereoMultiFilter::kCombLength);
        }
        else
            EXPECT_TRUE (std::isfinite (f->s1L) && std::isfinite (f->t2R));
    }

    auto f = std::make_unique<StereoMultiFilter>();
    // A zero, negative, NaN or infinite rate passes the input through and leaves the filter's
    // state fresh.
    for (float rate : { 0.0f, -48000.0f, kNaN, kInf })
    {
        float l = 0.3f, r = -0.2f;
        process (*f, l, r, enabledFilter (LadderLp24), rate);
        EXPECT_EQ (l, 0.3f);
        EXPECT_EQ (r, -0.2f);
    }
    EXPECT_TRUE (sameState (*f, StereoMultiFilter {}));
}

TEST (FilterPostStage, LevelPanAndGainModulation)
{
    struct Case
    {
        const char* what;
        float level, pan, panMod, gainMod, left, right;
    };
    // Gain is twice the level plus gain modulation, held to 0 to 2: 0.25 + 0.25 modulation gives
    // 0.75, 1 + 0.5 stops at 2, 0.25 - 1 gives silence; pan scales only the far side linearly, so
    // -0.5 halves the right, and pan plus modulation stops at the edge.
    const Case cases[] = {
        { "level 0.5 is unity", 0.5f, 0, 0, 0, 1, 1 },
        { "level 1 doubles", 1, 0, 0, 0, 2, 2 },
        { "level 0 is silent", 0, 0, 0, 0, 0, 0 },
        { "hard right", 0.5f, 1, 0, 0, 0, 1 },
        { "half left keeps the left side whole", 0.5f, -0.5f, 0, 0, 1, 0.5f },
        { "pan modulation stops at the edge", 0.5f, 0.5f, 0.9f, 0, 0, 1 },
        { "gain modulation stops at double", 1, 0, 0, 0.5f, 2, 2 },
        { "negative gain is silence", 0.25f, 0, 0, -1, 0, 0 },
        { "gain modulation adds to twice the level", 0.25f, 0, 0, 0.25f, 0.75f, 0.75f },
        { "NaN pan reads as centre", 0.5f, kNaN, 0, 0, 1, 1 },
        { "NaN gain reads as unity", kNaN, 0, 0, 0, 1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FilterUnitState s;
        s.enabled = true;
        s.level = c.level;
        s.pan = c.pan;
        float l = 0.8f, r = -0.6f;
        // The post stage scales the samples in place, so each expectation is the input times that
        // side's factor.
        applyFilterPostStage (l, r, s, c.panMod, c.gainMod);
        EXPECT_FLOAT_EQ (l, 0.8f * c.left);
        EXPECT_FLOAT_EQ (r, -0.6f * c.right);
    }

    // Enabled is not set here, so level 1 and hard-right pan must change nothing.
    FilterUnitState off;
    off.level = 1.0f;
    off.pan = 1.0f;
    float l = 0.8f, r = -0.6f;
    applyFilterPostStage (l, r, off, 0.0f, 0.0f);
    EXPECT_EQ (l, 0.8f);
    EXPECT_EQ (r, -0.6f);
}

} // namespace
} // namespace Brimlark
