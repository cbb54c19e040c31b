// The 12 factory noise samples: their generators, names and the finishing that makes them loop.
#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Brimlark
{

namespace
{

using NoiseBuffer = std::array<float, kNoiseLength>;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 6.28318530717958647692f;
// Noises are generated at this rate whatever rate the host runs at.
constexpr float kGenerationRate = 44100.0f;
constexpr int kLoopCrossfadeLength = 512;
// Looping noises are generated this far past the loop end; that continuation is what the
// opening fades in from, so the wrap from the last sample to the first carries on the signal.
constexpr int kLoopSourceLength = kNoiseLength + kLoopCrossfadeLength;
constexpr float kNoisePeakFloor = 0.0001f;

// The kept samples followed by their continuation; on the heap, as it is over 100 KB and built
// only once, off the audio thread.
using LoopSource = std::vector<float>;

LoopSource makeLoopSource()
{
    return LoopSource ((size_t) kLoopSourceLength, 0.0f);
}

// Each noise owns one generator, so no recipe's numbers depend on another's draws.
class NoiseRandom
{
public:
    explicit NoiseRandom (std::uint64_t seed) noexcept : state (seed & kStateMask) {}

    // Exact uniform 0 <= u < 1 from the top 32 bits of the next 48-bit state.
    double draw() noexcept
    {
        state = (state * 25214903917ULL + 11ULL) & kStateMask;
        return (double) (state >> 16) * 0x1p-32;
    }

    // A draw so close to 1 that single precision would round it up.
    static bool isTopOfRange (double u) noexcept { return u > 0.9999999; }

    float uniform() noexcept { return std::min ((float) draw(), kLargestBelowOne); }

    float bipolar() noexcept
    {
        const double u = draw();
        return isTopOfRange (u) ? 0.99999976f : 2.0f * (float) u - 1.0f;
    }

    // Bit 46 of the next state.
    bool coinFlip() noexcept
    {
        draw();
        return ((state >> 46) & 1u) != 0;
    }

private:
    static constexpr std::uint64_t kStateMask = (std::uint64_t { 1 } << 48) - 1;
    static constexpr float kLargestBelowOne = 0.99999994f;
    std::uint64_t state;
};

inline float sampleTime (int i) noexcept
{
    return (float) i / kGenerationRate;
}

// The offset is that of the kept samples; the continuation loses the same offset so it still
// joins them without a step.
void removeMean (LoopSource& source) noexcept
{
    double sum = 0.0;
    for (int i = 0; i < kNoiseLength; ++i)
        sum += source[(size_t) i];

    const auto mean = (float) (sum / kNoiseLength);
    for (auto& v : source)
        v -= mean;
}

// Keeps the first 32768 samples and fades the opening in from the continuation: sample 0 is
// the sample that would have followed the last one, and by sample 512 the opening is itself.
void crossfadeLoopSeam (const LoopSource& source, NoiseBuffer& out) noexcept
{
    std::copy_n (source.begin(), kNoiseLength, out.begin());
    for (int j = 0; j < kLoopCrossfadeLength; ++j)
    {
        const float w = (float) j / (float) kLoopCrossfadeLength;
        out[(size_t) j] = w * source[(size_t) j] + (1.0f - w) * source[(size_t) (kNoiseLength + j)];
    }
}

void scaleToPeak (NoiseBuffer& buffer, float peak) noexcept
{
    float largest = kNoisePeakFloor;
    for (float v : buffer)
        largest = std::max (largest, std::abs (v));

    const float gain = peak / largest;
    for (auto& v : buffer)
        v *= gain;
}

// The common finishing of the looping noises: no DC, a seamless loop, a set peak.
void normalizeNoiseBuffer (LoopSource& source, NoiseBuffer& out, float peak) noexcept
{
    removeMean (source);
    crossfadeLoopSeam (source, out);
    scaleToPeak (out, peak);
}

void renderAcHum (NoiseBuffer& out)
{
    NoiseRandom random (1001);

    // 60 Hz at 44.1 kHz repeats every 735 samples, so one period of the harmonic mix serves
    // the whole buffer.
    constexpr int humPeriod = 735;
    std::array<float, humPeriod> harmonics {};
    for (int n = 0; n < humPeriod; ++n)
    {
        const float phi = kTwoPi * (float) n / (float) humPeriod;
        harmonics[(size_t) n] = 0.56f * std::sin (phi) + 0.24f * std::sin (2.0f * phi + 0.35f)
                                + 0.34f * std::sin (3.0f * phi - 0.2f) + 0.16f * std::sin (5.0f * phi + 0.65f)
                                + 0.11f * std::sin (7.0f * phi - 0.4f) + 0.06f * std::sin (11.0f * phi);
    }

    auto source = makeLoopSource();
    for (int i = 0; i < kLoopSourceLength; ++i)
        source[(size_t) i] = std::tanh (1.35f * (harmonics[(size_t) (i % humPeriod)] + 0.03f * random.bipolar()));

    normalizeNoiseBuffer (source, out, 0.92f);
}

void renderWhite (NoiseBuffer& out)
{
    NoiseRandom random (2002);
    auto source = makeLoopSource();
    for (auto& v : source)
        v = random.bipolar();

    normalizeNoiseBuffer (source, out, 0.94f);
}

void renderPink (NoiseBuffer& out)
{
    NoiseRandom random (3003);
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;

    auto source = makeLoopSource();
    for (auto& v : source)
    {
        const float g = random.bipolar();
        b0 = 0.99886f * b0 + 0.0555179f * g;
        b1 = 0.99332f * b1 + 0.0750759f * g;
        b2 = 0.969f * b2 + 0.153852f * g;
        b3 = 0.8665f * b3 + 0.3104856f * g;
        b4 = 0.55f * b4 + 0.5329522f * g;
        b5 = -0.7616f * b5 - 0.016898f * g;
        v = b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * g;
        b6 = 0.115926f * g;
    }

    normalizeNoiseBuffer (source, out, 0.94f);
}

void renderBrown (NoiseBuffer& out)
{
    NoiseRandom random (4004);
    float walk = 0.0f;
    float smoothed = 0.0f;

    auto source = makeLoopSource();
    for (auto& v : source)
    {
        walk = std::clamp (0.992f * walk + 0.068f * random.bipolar(), -1.0f, 1.0f);
        smoothed += 0.26f * (walk - smoothed);
        v = smoothed;
    }

    normalizeNoiseBuffer (source, out, 0.94f);
}

void renderGeiger (NoiseBuffer& out)
{
    NoiseRandom random (5005);
    auto source = makeLoopSource();
    for (int i = 0; i < kNoiseLength; ++i)
        source[(size_t) i] = 0.018f * random.bipolar();

    for (int position = 90; position <= 32703;)
    {
        const float polarity = random.coinFlip() ? 1.0f : -1.0f;
        const float amplitude = (0.55f + 0.45f * random.uniform()) * polarity;
        const int length = 14 + (int) std::floor (13.0f * random.uniform());

        for (int k = 0; k < length && position + k < kLoopSourceLength; ++k)
            source[(size_t) (position + k)] += amplitude * std::exp (-0.22f * (float) k) * std::cos (1.45f * (float) k);

        position += 110 + (int) std::floor (340.0f * random.uniform());
    }

    // The continuation's floor is drawn last so the kept samples keep the draws they always had.
    for (int i = kNoiseLength; i < kLoopSourceLength; ++i)
        source[(size_t) i] += 0.018f * random.bipolar();

    // Only the seam crossfade and the peak: this noise keeps its offset.
    crossfadeLoopSeam (source, out);
    scaleToPeak (out, 0.96f);
}

void renderTapeHiss (NoiseBuffer& out)
{
    NoiseRandom random (6006);
    float previous = 0.0f;
    float hiss = 0.0f;

    auto source = makeLoopSource();
    for (int i = 0; i < kLoopSourceLength; ++i)
    {
        const float t = sampleTime (i);
        const float n = random.bipolar();
        hiss += 0.48f * (n - 0.62f * previous - hiss);
        previous = n;
        const float hum = std::sin (kTwoPi * 80.0f * t + 0.3f * std::sin (kTwoPi * 6.0f * t));
        source[(size_t) i] = std::tanh (1.2f * (0.48f * hum + 0.42f * hiss));
    }

    normalizeNoiseBuffer (source, out, 0.92f);
}

void renderVinylDust (NoiseBuffer& out)
{
    NoiseRandom random (7007);
    float rumble = 0.0f;
    auto source = makeLoopSource();

    const auto addBed = [&] (int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            const float t = sampleTime (i);
            rumble = 0.996f * rumble + 0.025f * random.bipolar();
            source[(size_t) i] += 0.28f * std::sin (kTwoPi * 32.0f * t) + 0.14f * std::cos (kTwoPi * 74.0f * t)
                                  + 0.45f * rumble + 0.04f * random.bipolar();
        }
    };

    addBed (0, kNoiseLength);

    for (int position = 140; position <= 32727;)
    {
        const float polarity = random.uniform() > 0.3f ? 1.0f : -0.85f;
        const float amplitude = (0.65f + 0.35f * random.uniform()) * polarity;

        for (int k = 0; k < 18 && position + k < kLoopSourceLength; ++k)
        {
            const float shape = k == 0 ? 1.0f : (k <= 3 ? -0.6f : 0.25f);
            source[(size_t) (position + k)] += amplitude * std::exp (-0.3f * (float) k) * shape;
        }

        position += 220 + (int) std::floor (480.0f * random.uniform());
    }

    // The continuation's bed is drawn last so the kept samples keep the draws they always had;
    // the rumble carries on from where the kept samples left it.
    addBed (kNoiseLength, kLoopSourceLength);

    normalizeNoiseBuffer (source, out, 0.95f);
}

// Chamberlin state-variable resonator: the band-pass output of white noise.
struct BreathResonator
{
    float g;
    float q;
    float band = 0.0f;
    float low = 0.0f;

    float process (float input) noexcept
    {
        band = band + g * (input - low - q * band);
        low = low + g * band;
        return band;
    }
};

void renderAirBreath (NoiseBuffer& out)
{
    NoiseRandom random (8008);
    BreathResonator lower { 0.13098398f, 0.08f };
    BreathResonator upper { 0.3472964f, 0.1f };

    auto source = makeLoopSource();
    for (int i = 0; i < kLoopSourceLength; ++i)
    {
        const float t = sampleTime (i);
        const float r = random.bipolar();
        const float band1 = lower.process (r);
        const float band2 = upper.process (r);
        const float swell = 0.55f + 0.45f * std::sin (kTwoPi * 105.0f * t) * std::cos (kTwoPi * 37.0f * t);
        source[(size_t) i] = (0.65f * band1 + 0.35f * band2) * swell;
    }

    normalizeNoiseBuffer (source, out, 0.94f);
}

void renderBitCrunch (NoiseBuffer& out)
{
    NoiseRandom random (9009);
    int holdRemaining = 0;
    float level = 0.0f;

    auto source = makeLoopSource();
    for (auto& v : source)
    {
        if (holdRemaining <= 0)
        {
            holdRemaining = 36 + (int) std::floor (28.0f * random.uniform());
            const float r = random.bipolar();
            level = std::round (4.0f * r) / 4.0f;
            // Quantised silence would leave gaps; it becomes a half-scale step instead.
            if (std::abs (level) < 0.1f)
                level = r < 0.0f ? -0.5f : 0.5f;
        }

        v = level;
        --holdRemaining;
    }

    normalizeNoiseBuffer (source, out, 0.92f);
}

// A pitched body swept down from a high start, with a noise burst on top; silent after
// `duration` units of T = i / timeUnit.
struct DrumVoice
{
    std::uint64_t seed;
    float timeUnit;
    float duration;
    float baseHz;
    float sweepHz;
    float sweepRate;
    float drive;
    float noiseLevel;
    float noiseDecay;
    float bodyLevel;
    float bodyDecay;
};

void renderDrum (NoiseBuffer& out, const DrumVoice& drum)
{
    NoiseRandom random (drum.seed);
    float phase = 0.0f;

    for (int i = 0; i < kNoiseLength; ++i)
    {
        const float T = (float) i / drum.timeUnit;
        if (! (T < drum.duration))
        {
            out[(size_t) i] = 0.0f;
            continue;
        }

        const float noise = drum.noiseLevel * std::exp (-drum.noiseDecay * T) * random.bipolar();
        const float body = drum.bodyLevel * std::exp (-drum.bodyDecay * T) * std::sin (phase);
        out[(size_t) i] = std::tanh (drum.drive * (noise + body));

        const float frequency = drum.baseHz + drum.sweepHz * std::exp (-drum.sweepRate * T);
        phase += kTwoPi * frequency / kGenerationRate;
        if (phase >= kTwoPi)
            phase -= kTwoPi;
    }

    // One-shots start and end in silence: no mean removal and no loop crossfade.
    scaleToPeak (out, 0.96f);
}

void renderKickClick (NoiseBuffer& out)
{
    renderDrum (out, { 10010, 4600.0f, 2.5f, 75.0f, 2400.0f, 11.0f, 1.5f, 0.65f, 5.2f, 1.0f, 2.4f });
}

void renderSnareSnap (NoiseBuffer& out)
{
    renderDrum (out, { 11011, 9200.0f, 3.2f, 165.0f, 420.0f, 14.0f, 1.35f, 0.85f, 2.1f, 0.55f, 7.5f });
}

void renderRainDrops (NoiseBuffer& out)
{
    NoiseRandom random (12012);
    auto source = makeLoopSource();
    for (int i = 0; i < kNoiseLength; ++i)
        source[(size_t) i] = 0.035f * random.bipolar();

    for (int position = 180; position <= 32447;)
    {
        const double pitchDraw = random.draw();
        const float pitch = NoiseRandom::isTopOfRange (pitchDraw) ? 1670.0f : 520.0f + 1150.0f * (float) pitchDraw;
        const float amplitude = 0.55f + 0.45f * random.uniform();
        const int length = 220 + (int) std::floor (180.0f * random.uniform());

        // The window closes at x = 1 / 3.5; the rest of the drop adds nothing.
        float phase = 0.0f;
        for (int k = 0; k < length && position + k < kLoopSourceLength; ++k)
        {
            const float x = (float) k / (float) length;
            if (! (3.5f * x < 1.0f))
                break;

            const float window = std::sin (3.5f * kPi * x);
            source[(size_t) (position + k)] += amplitude * std::exp (-3.8f * x) * window * std::sin (phase);
            phase += kTwoPi * pitch * (1.0f + 0.35f * x) / kGenerationRate;
        }

        position += 480 + (int) std::floor (420.0f * random.uniform());
    }

    // The continuation's floor is drawn last so the kept samples keep the draws they always had.
    for (int i = kNoiseLength; i < kLoopSourceLength; ++i)
        source[(size_t) i] += 0.035f * random.bipolar();

    normalizeNoiseBuffer (source, out, 0.95f);
}

struct FactoryNoiseRecipe
{
    const char* name;
    const char* collection;
    bool oneShot;
    int cycleLength;
    void (*render) (NoiseBuffer&);
};

// The noise oscillator's `type` is the position in this list.
const FactoryNoiseRecipe kFactoryNoiseRecipes[kNoiseCount] = {
    { "AC hum1", "Analog & Warm", false, 1470, renderAcHum },
    { "White Nse", "Bright & Air", false, 184, renderWhite },
    { "Pink Nse", "Bright & Air", false, 552, renderPink },
    { "Brown Nse", "Analog & Warm", false, 552, renderBrown },
    { "Geiger", "Organic & Transient", false, 3680, renderGeiger },
    { "Tape Hiss", "Analog & Warm", false, 1104, renderTapeHiss },
    { "Vinyl Dust", "Analog & Warm", false, 2760, renderVinylDust },
    { "Air Breath", "Bright & Air", false, 1288, renderAirBreath },
    { "Bit Crunch", "Bright & Air", false, 736, renderBitCrunch },
    { "Kick Click", "Organic & Transient", true, 4600, renderKickClick },
    { "Snare Snap", "Organic & Transient", true, 9200, renderSnareSnap },
    { "Rain Drops", "Organic & Transient", false, 3680, renderRainDrops },
};

} // namespace

void buildFactoryNoises (std::array<NoiseSampleData, kNoiseCount>& noises)
{
    for (size_t n = 0; n < (size_t) kNoiseCount; ++n)
    {
        const auto& recipe = kFactoryNoiseRecipes[n];
        auto& noise = noises[n];
        noise.name = recipe.name;
        noise.collection = recipe.collection;
        noise.oneShot = recipe.oneShot;
        noise.cycleLength = recipe.cycleLength;
        recipe.render (noise.samples);
    }
}

} // namespace Brimlark
