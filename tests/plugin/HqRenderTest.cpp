// The HQ setting as a listener hears it: the same pitch and level at 1x, 2x and 4x, glides that do
// not step, changes of the setting under a held note without a click, and the setting kept.
#include "plugin/ProcessorFixture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace Brimlark::testing
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kTwoPi = 6.283185307179586;

// A processor at 48 kHz whose OSC A plays table 1, made a pure sine in every frame.
std::unique_ptr<BrimlarkAudioProcessor> sineProcessor (int hq)
{
    auto p = std::make_unique<BrimlarkAudioProcessor>();
    p->setRateAndBufferSizeDetails (kRate, kBlock);
    p->prepareToPlay (kRate, kBlock);
    p->global.oversampling = hq;
    auto& table = p->bank.editableTable (1);
    for (int f = 0; f < kFramesPerTable; ++f)
        for (int i = 0; i < kSamplesPerFrame; ++i)
            table.frame (f)[i] = (float) std::sin (kTwoPi * i / kSamplesPerFrame);
    p->bank.tableChanged (1);
    p->oscs[0].bank = 1;
    return p;
}

// Renders `seconds` in blocks, the left channel; `beforeBlock` may change settings at a block start.
template <typename F> std::vector<float> renderLeft (BrimlarkAudioProcessor& p, double seconds, F&& beforeBlock)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, kBlock);
    const int blocks = (int) (seconds * kRate / kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        beforeBlock (b, midi);
        p.processBlock (buffer, midi);
        for (int i = 0; i < kBlock; ++i)
            out.push_back (buffer.getSample (0, i));
    }
    return out;
}

// Frequency from the upward zero crossings between `from` and the end (interpolated).
double measuredHz (const std::vector<float>& s, size_t from)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < s.size(); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * kRate / (last - first) : 0.0;
}

double rmsDb (const std::vector<float>& s, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) s[i] * s[i];
    return 10.0 * std::log10 (sum / (double) (to - from) + 1.0e-30);
}

// A fourth-order high-pass (two Butterworth sections) at `hz`: what is left of a low tone is what
// a click or a step adds.
std::vector<float> highPassed (const std::vector<float>& s, double hz)
{
    std::vector<float> out (s);
    for (const double q : { 0.5411961, 1.3065630 })
    {
        const double w = kTwoPi * hz / kRate, alpha = std::sin (w) / (2.0 * q), c = std::cos (w);
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 + c) / 2.0 / a0, b1 = -(1.0 + c) / a0, b2 = b0;
        const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (auto& v : out)
        {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = (float) y;
        }
    }
    return out;
}

float peakFrom (const std::vector<float>& s, size_t from)
{
    float peak = 0.0f;
    for (size_t i = from; i < s.size(); ++i)
        peak = std::fmax (peak, std::abs (s[i]));
    return peak;
}

TEST (HqRender, ASineKeepsItsPitchAndLevelAtEveryHq)
{
    for (const int note : { 45, 69, 93, 105 })
    {
        double referenceHz = 0.0, referenceDb = 0.0;
        for (const int hq : { 0, 1, 2 })
        {
            auto p = sineProcessor (hq);
            const auto s = renderLeft (*p, 0.5,
                                       [note] (int b, juce::MidiBuffer& midi)
                                       {
                                           if (b == 0)
                                               midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                                       });
            const size_t from = s.size() / 2; // in sustain
            const double hz = measuredHz (s, from), level = rmsDb (s, from, s.size());
            if (hq == 0)
            {
                referenceHz = hz;
                referenceDb = level;
                EXPECT_NEAR (hz, 440.0 * std::exp2 ((note - 69) / 12.0), 0.01 * hz) << note;
                continue;
            }
            EXPECT_NEAR (1200.0 * std::log2 (hz / referenceHz), 0.0, 0.05) << "cents, note " << note << " hq " << hq;
            EXPECT_NEAR (level, referenceDb, 0.05) << "dB, note " << note << " hq " << hq;
        }
    }
}

TEST (HqRender, AGlideAcrossTheTableLevelsHasNoLevelSteps)
{
    // The init saw glides over six octaves at 2x, crossing every table level; its level above 5 kHz
    // (where a lost harmonic would show most), smoothed over 30 ms and read every 5 ms, moves only
    // as the partials' own beating does (about 0.7 dB at the lowest notes), never in a jump.
    auto p = std::make_unique<BrimlarkAudioProcessor>();
    p->setRateAndBufferSizeDetails (kRate, kBlock);
    p->prepareToPlay (kRate, kBlock);
    p->global.oversampling = 1;
    p->global.monoMode = true;
    p->global.legato = true;
    p->global.portaTime = 0.6f;
    const int glideBlock = 40;
    const auto s = renderLeft (*p, 3.0,
                               [] (int b, juce::MidiBuffer& midi)
                               {
                                   if (b == 0)
                                       midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
                                   if (b == glideBlock)
                                       midi.addEvent (juce::MidiMessage::noteOn (1, 108, (juce::uint8) 100), 0);
                               });
    const auto high = highPassed (s, 5000.0);
    const double smoothing = std::exp (-1.0 / (0.03 * kRate));
    double power = 0.0, previousDb = 0.0, worstStep = 0.0;
    const size_t from = (size_t) (glideBlock * kBlock + 0.1 * kRate);
    for (size_t i = 0; i < s.size(); ++i)
    {
        power = smoothing * power + (1.0 - smoothing) * (double) high[i] * high[i];
        if (i % 240 != 0 || i < from)
            continue;
        const double levelDb = 10.0 * std::log10 (power + 1.0e-30);
        if (i >= from + 240)
            worstStep = std::fmax (worstStep, std::abs (levelDb - previousDb));
        previousDb = levelDb;
    }
    EXPECT_LT (worstStep, 1.5) << "dB in 5 ms";
}

TEST (HqRender, ChangingHqUnderAHeldNoteDoesNotClick)
{
    // 1x -> 2x -> 4x -> 1x -> 4x -> 2x, a change every 0.2 s, under a held 220 Hz sine.
    auto p = sineProcessor (0);
    const int perChange = (int) (0.2 * kRate / kBlock);
    const int order[] { 0, 1, 2, 0, 2, 1 };
    const auto s = renderLeft (*p, 1.25,
                               [&] (int b, juce::MidiBuffer& midi)
                               {
                                   if (b == 0)
                                       midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);
                                   p->global.oversampling = order[std::min (b / perChange, 5)];
                               });
    ASSERT_GT (peakFrom (s, s.size() / 2), 0.1f) << "the note sounds";
    // Above 4 kHz a steady 220 Hz sine leaves nothing; a click would.
    const auto high = highPassed (s, 4000.0);
    EXPECT_LT (peakFrom (high, (size_t) (0.1 * kRate)), 0.001f) << "-60 dBFS";
}

TEST (HqRender, TheSettingIsKeptAndNeedsNoLatency)
{
    for (const int hq : { 0, 1, 2 })
    {
        auto saved = std::make_unique<BrimlarkAudioProcessor>(); // too large for the stack
        saved->global.oversampling = hq;
        juce::MemoryBlock state;
        saved->getStateInformation (state);
        auto restored = std::make_unique<BrimlarkAudioProcessor>();
        restored->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (restored->global.oversampling, hq);
        EXPECT_EQ (restored->getLatencySamples(), 0) << "the decimators are minimum-phase";
    }
}

} // namespace
} // namespace Brimlark::testing
