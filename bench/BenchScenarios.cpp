// The benchmark scenarios: processors set up with a patch and held notes, shared by the bench and the reference test.
#include "BenchScenarios.h"

#include <complex>

namespace Brimlark::bench
{
namespace
{
// One fixed velocity for every held note, so renders of a scenario do not vary with note velocity,
// including the Velocity slot that setUpHeavy assigns.
constexpr int kHeldVelocity = 100;

// Sends note-ons straight through handleMidiEvent before any block is rendered, and never sends
// note-offs, so the notes sound for the whole render.
void holdNotes (BrimlarkAudioProcessor& processor, std::initializer_list<int> notes)
{
    for (const int note : notes)
        processor.handleMidiEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) kHeldVelocity));
}

// Puts the oscillator in wavetable mode with maximum unison and a detune of 0.35, and sets both
// warp slots; every other oscillator field keeps whatever value it already had.
void setUpOscillator (MainOscState& osc, int table, float position, int warp1, float amount1, int warp2,
                      float amount2)
{
    osc.enabled = true;
    osc.mode = (int) OscEngineMode::Wavetable;
    osc.bank = table;
    osc.wtPos = position;
    osc.unison = kMaxUnison;
    osc.detune = 0.35f;
    osc.warp1Mode = warp1;
    osc.warp1Amt = amount1;
    osc.warp2Mode = warp2;
    osc.warp2Amt = amount2;
}

// Appends each unit in the given order, then calls syncUnitsToFirstInstances once, after the whole
// chain has been built.
void addUnits (FXBusState& bus, std::initializer_list<FXUnitType> types)
{
    for (const auto type : types)
        bus.addUnitToChain (type, true);
    bus.syncUnitsToFirstInstances();
}

// Takes the enums and casts them to the plain ints that assignModulation expects.
void addSlot (BrimlarkAudioProcessor& processor, ModSource source, ModDestination destination, float amount)
{
    processor.assignModulation ((int) source, (int) destination, amount);
}
} // namespace

// The rate and block size are set before prepareToPlay runs, and the generators are seeded after
// it, so two processors prepared this way start from identical random state.
void prepareForBench (BrimlarkAudioProcessor& processor, int hq)
{
    processor.setRateAndBufferSizeDetails (kBenchSampleRate, kBenchBlockSize);
    processor.prepareToPlay (kBenchSampleRate, kBenchBlockSize);
    processor.seedRandomGenerators (kBenchSeed);
    // `hq` is the stored index 0, 1 or 2 (kHq1x, kHq2x, kHq4x), not the factor 1, 2 or 4.
    processor.global.oversampling = hq;
}

void setUpInit8 (BrimlarkAudioProcessor& processor, int hq)
{
    prepareForBench (processor, hq);
    // Eight notes from 48 to 71, all at kHeldVelocity.
    holdNotes (processor, { 48, 52, 55, 59, 60, 64, 67, 71 });
}

void setUpHeavy (BrimlarkAudioProcessor& processor, int hq)
{
    prepareForBench (processor, hq);
    auto& p = processor;

    // A phase-stage warp in slot 1 and an output-stage warp in slot 2 on every oscillator.
    setUpOscillator (p.oscs[0], 1, 0.3f, (int) WarpMode::HardSync, 0.35f, (int) WarpMode::WaveFold, 0.25f);
    setUpOscillator (p.oscs[1], 4, 0.5f, (int) WarpMode::SkewBipolar, 0.6f, (int) WarpMode::BitStep, 0.3f);
    setUpOscillator (p.oscs[2], 7, 0.7f, (int) WarpMode::PulseWidth, 0.4f, (int) WarpMode::CrossRing, 0.3f);
    // Shifting B up seven semitones and C down an octave keeps the three oscillators off the same
    // pitch.
    p.oscs[1].semitone = 7;
    p.oscs[2].octave = -1;

    p.sub.enabled = true;
    p.sub.shape = 1;
    p.noise.enabled = true;
    p.noise.type = 2;

    // OSC A into the ladder, OSC B into the comb, OSC C into bus 1; sub and noise stay on the main bus.
    auto& ladder = p.filters[0];
    ladder.enabled = true;
    ladder.model = (int) FilterModel::LadderLp24;
    ladder.cutoffHz = 1800.0f;
    ladder.resonance = 0.45f;
    ladder.drive = 0.3f;
    ladder.keytrack = true;
    auto& comb = p.filters[1];
    comb.enabled = true;
    comb.model = (int) FilterModel::ResoCombPlus;
    comb.cutoffHz = 420.0f;
    comb.resonance = 0.5f;
    comb.mix = 0.6f;
    p.setChannelRouteDest (kChannelOscA, (int) RouteDest::Filter1);
    p.setChannelRouteDest (kChannelOscB, (int) RouteDest::Filter2);
    p.setChannelRouteDest (kChannelOscC, (int) RouteDest::Bus1);

    // Index 0 gets four units and index 1 gets two; OSC C, routed to Bus1 above, passes through
    // the second chain.
    addUnits (p.fxBuses[0], { FXUnitType::Distortion, FXUnitType::Chorus, FXUnitType::Delay, FXUnitType::Reverb });
    addUnits (p.fxBuses[1], { FXUnitType::Phaser, FXUnitType::Flanger });

    // The array has kNumMasterEQBands elements, and six gains are given here; if the constant is
    // larger, the extra bands get a gain of 0 dB, and if it is smaller, this line does not
    // compile.
    const std::array<float, kNumMasterEQBands> bandGains { 2.0f, -1.5f, 1.0f, -2.0f, 1.5f, 2.5f };
    for (int b = 0; b < kNumMasterEQBands; ++b)
    {
        auto& band = p.masterEQ.bands[(size_t) b];
        band.enabled = true;
        band.gainDb = bandGains[(size_t) b];
    }

    // The macros and the mod wheel are non-zero, so the Macro1, Macro2 and ModWheel slots below
    // produce movement.
    p.macroValues[0] = 0.4f;
    p.macroValues[1] = 0.6f;
    p.modWheelValue = 0.5f;
    // Eight slots, one per line, covering filter, oscillator and effect destinations.
    addSlot (p, ModSource::Cycle1, ModDestination::Filter1Cutoff, 0.3f);
    addSlot (p, ModSource::Macro1, ModDestination::WaveAMorph, 0.5f);
    addSlot (p, ModSource::Env2, ModDestination::Filter2Cutoff, 0.25f);
    addSlot (p, ModSource::Velocity, ModDestination::WaveBLevel, -0.2f);
    addSlot (p, ModSource::Cycle2, ModDestination::WaveCPan, 0.4f);
    addSlot (p, ModSource::ModWheel, ModDestination::WaveATwist1, 0.3f);
    addSlot (p, ModSource::Macro2, ModDestination::FxReverbMix, 0.2f);
    addSlot (p, ModSource::Cycle3, ModDestination::WaveBSpread, 0.2f);
    // Free-running rates, so these LFOs do not depend on the host tempo.
    p.lfos[1].bpmSync = false;
    p.lfos[1].rateHz = 0.7f;
    p.lfos[2].bpmSync = false;
    p.lfos[2].rateHz = 3.1f;

    // Sixteen notes from 36 to 76.
    holdNotes (p, { 36, 40, 43, 47, 48, 52, 55, 59, 60, 62, 64, 67, 69, 71, 72, 76 });
}

void renderBlocks (BrimlarkAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int numBlocks)
{
    buffer.setSize (2, kBenchBlockSize, false, false, true);
    // An empty MIDI buffer; it is cleared after each block so that any events processBlock leaves
    // in it are not fed into the next block.
    juce::MidiBuffer midi;
    for (int b = 0; b < numBlocks; ++b)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }
}

namespace
{
// A fresh processor set up by `setUp`, numBlocks blocks of kBenchBlockSize, left then right channel.
juce::AudioBuffer<float> renderFresh (void (*setUp) (BrimlarkAudioProcessor&, int), int numBlocks)
{
    // A processor is too large for the stack.
    auto owned = std::make_unique<BrimlarkAudioProcessor>();
    // renderFresh always uses kHq1x below, so the reference renders do not depend on any HQ
    // setting.
    auto& processor = *owned;
    setUp (processor, kHq1x);
    // Block b is copied to offset b * 512; for example, block 3 starts at sample 1536.
    juce::AudioBuffer<float> out (2, numBlocks * kBenchBlockSize);
    // Starts empty; renderBlocks sizes it to 2 x kBenchBlockSize on its first call.
    juce::AudioBuffer<float> block;
    for (int b = 0; b < numBlocks; ++b)
    {
        // One block per call, so each block can be copied out before the next one overwrites it.
        renderBlocks (processor, block, 1);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, b * kBenchBlockSize, block, ch, 0, kBenchBlockSize);
    }
    return out;
}
} // namespace

// 24 blocks of 512 samples is 12288 samples, which at 48 kHz is 0.256 s.
juce::AudioBuffer<float> renderHeavyReference() { return renderFresh (setUpHeavy, kReferenceBlocks); }

// 120 blocks of 512 samples is 61440 samples, which is 1.28 s.
juce::AudioBuffer<float> renderInit8() { return renderFresh (setUpInit8, kInitRenderBlocks); }

juce::AudioBuffer<float> renderChurn()
{
    auto owned = std::make_unique<BrimlarkAudioProcessor>();
    auto& p = *owned;
    // Prepares by hand rather than through prepareForBench, because this scenario uses 100-sample
    // blocks instead of 512.
    p.setRateAndBufferSizeDetails (kBenchSampleRate, kChurnBlockSize);
    p.prepareToPlay (kBenchSampleRate, kChurnBlockSize);
    p.seedRandomGenerators (kBenchSeed);
    p.global.oversampling = kHq1x;

    setUpOscillator (p.oscs[0], 2, 0.4f, (int) WarpMode::CrossFmWave, 0.3f, (int) WarpMode::WaveFold, 0.2f);
    // Overrides the maximum unison that setUpOscillator set.
    p.oscs[0].unison = 3;
    setUpOscillator (p.oscs[1], 5, 0.6f, (int) WarpMode::SubFm, 0.4f, (int) WarpMode::Off, 0.0f);
    p.oscs[1].unison = 1;
    p.oscs[2].enabled = false;
    p.sub.enabled = true;
    p.sub.shape = 3;
    p.noise.enabled = true;
    p.noise.type = 1;
    p.noise.oneShot = true;
    p.global.portaTime = 0.04f;
    // Every envelope gets the same times and curves; only the first also gets a hold stage.
    for (auto& env : p.envelopes)
    {
        env.attackSec = 0.01f;
        env.attackCurve = 0.5f;
        env.decaySec = 0.05f;
        env.decayCurve = -0.4f;
        env.sustainLevel = 0.6f;
        env.releaseSec = 0.012f;
        env.releaseCurve = 0.3f;
    }
    p.envelopes[0].holdSec = 0.02f;
    p.filters[0].enabled = true;
    p.filters[0].model = (int) FilterModel::LadderLp24;
    p.filters[0].cutoffHz = 900.0f;
    p.filters[0].resonance = 0.3f;
    // Chains the ladder into the second filter, and OSC B is routed into both filters below.
    p.filters[0].serialToFilter2 = true;
    p.filters[1].enabled = true;
    p.filters[1].model = (int) FilterModel::StateBp12;
    p.filters[1].cutoffHz = 1500.0f;
    p.setChannelRouteDest (kChannelOscA, (int) RouteDest::Filter1);
    p.setChannelRouteDest (kChannelOscB, (int) RouteDest::Filter1And2);
    p.setChannelRouteDest (kChannelNoise, (int) RouteDest::Bus1);
    p.mixerStrips[kChannelSub].sendBus2 = 0.3f;
    addUnits (p.fxBuses[1], { FXUnitType::Chorus });
    addSlot (p, ModSource::Env2, ModDestination::Filter1Cutoff, 0.4f);
    addSlot (p, ModSource::Cycle1, ModDestination::WaveAMorph, 0.3f);

    juce::AudioBuffer<float> out (2, kChurnBlocks * kChurnBlockSize);
    // A fixed 2 x 100 buffer, used directly with processBlock instead of going through
    // renderBlocks.
    juce::AudioBuffer<float> block (2, kChurnBlockSize);
    juce::MidiBuffer midi;
    // Every event goes at sample offset 0, so it lands at the start of its block; block b begins
    // at sample b * 100, so block 30 starts at 3000 samples, which is 62.5 ms at 48 kHz.
    const auto on = [&] (int note) { midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 0); };
    const auto off = [&] (int note) { midi.addEvent (juce::MidiMessage::noteOff (1, note), 0); };
    for (int b = 0; b < kChurnBlocks; ++b)
    {
        midi.clear();
        switch (b)
        {
            case 0: on (48); on (55); on (60); break;
            case 6: on (64); break;
            case 11: off (55); break;
            case 17: off (48); off (60); off (64); break;
            // Twenty note-ons, for notes 40, 42 up to 78, all in one block.
            case 30:
                for (int n = 0; n < 20; ++n)
                    on (40 + 2 * n); // more notes than voices: the oldest are taken over
                break;
            // Releases n = 0, 3, ..., 18, which is the seven notes 40, 46, 52, 58, 64, 70 and 76.
            case 55:
                for (int n = 0; n < 20; n += 3)
                    off (40 + 2 * n);
                break;
            // Releases all twenty notes, so the seven released at block 55 receive a second
            // note-off.
            case 70:
                for (int n = 0; n < 20; ++n)
                    off (40 + 2 * n);
                break;
            case 95: on (72); break;
            case 100: off (72); break;
            default: break;
        }
        // Cleared before each block, so processBlock starts from silence rather than from the
        // previous block's output.
        block.clear();
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, b * kChurnBlockSize, block, ch, 0, kChurnBlockSize);
    }
    return out;
}

std::vector<float> renderSawNote (int note, int hq, float syncAmount, double skipSeconds, int numSamples)
{
    auto owned = std::make_unique<BrimlarkAudioProcessor>();
    auto& p = *owned;
    prepareForBench (p, hq);
    // An amount of zero or less leaves the init patch's first oscillator untouched.
    if (syncAmount > 0.0f)
    {
        p.oscs[0].warp1Mode = (int) WarpMode::HardSync;
        p.oscs[0].warp1Amt = syncAmount;
    }
    holdNotes (p, { note });
    // For example, a skip of 0.3 s gives 14400 samples.
    const int skip = (int) (skipSeconds * kBenchSampleRate);
    std::vector<float> out;
    out.reserve ((size_t) numSamples);
    juce::AudioBuffer<float> block;
    // Renders whole 512-sample blocks until skip + numSamples samples have been covered; with a
    // skip of 14400 and 32768 samples wanted, that is 93 blocks.
    for (int rendered = 0; rendered < skip + numSamples; rendered += kBenchBlockSize)
    {
        renderBlocks (p, block, 1);
        for (int i = 0; i < kBenchBlockSize; ++i)
            if (rendered + i >= skip && (int) out.size() < numSamples)
                out.push_back (block.getSample (0, i));
    }
    return out;
}

namespace
{
// In-place radix-2 transform of a power-of-two length.
void transform (std::vector<std::complex<double>>& data)
{
    // The length must be a power of two. This first loop reorders the data into bit-reversed
    // order, with j stepped as a reversed counter; for n = 8, index 1 swaps with 4 and index 3
    // swaps with 6, while index 2 stays in place.
    const size_t n = data.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }
    // Butterfly stages for lengths 2, 4 and so on up to n; the twiddle factor is exp(-2*pi*i/len),
    // which gives the forward transform.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / (double) len);
        for (size_t start = 0; start < n; start += len)
        {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k, w *= step)
            {
                const auto a = data[start + k], b = data[start + k + len / 2] * w;
                data[start + k] = a + b;
                data[start + k + len / 2] = a - b;
            }
        }
    }
}
} // namespace

double aliasingDb (const std::vector<float>& samples, double sampleRate, double fundamentalHz, double upToHz)
{
    const size_t n = samples.size();
    std::vector<std::complex<double>> spectrum (n);
    // Four-term Blackman-Harris: sidelobes below -92 dB.
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    for (size_t i = 0; i < n; ++i)
    {
        // The window uses i / n rather than i / (n - 1).
        const double x = twoPi * (double) i / (double) n;
        const double w = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x);
        spectrum[i] = w * (double) samples[i];
    }
    transform (spectrum);
    // For example, 48000 / 32768 gives about 1.465 Hz per bin.
    const double binHz = sampleRate / (double) n;
    // Stops at the lower of the Nyquist bin and upToHz; 20 kHz gives bin 13653.
    const auto lastBin = (size_t) std::min ((double) n / 2, upToHz / binHz);
    double harmonic = 0.0, between = 0.0;
    for (size_t b = 0; b <= lastBin; ++b)
    {
        const double power = std::norm (spectrum[b]);
        // For C6 (1046.5 Hz), harmonics lie about 714.4 bins apart; bin 1430 rounds to h = 2, sits
        // 1.2 bins from 1428.8, and so counts as harmonic. h = 0 covers bins 0 to 6, the DC
        // region.
        const double h = std::round ((double) b * binHz / fundamentalHz);
        const bool near = std::abs ((double) b - h * fundamentalHz / binHz) <= 6.0;
        (near ? harmonic : between) += power;
    }
    // Negative when the harmonics hold more energy than the gaps between them.
    return 10.0 * std::log10 (between / harmonic);
}

} // namespace Brimlark::bench
