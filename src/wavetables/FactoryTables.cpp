// The 19 factory wavetables: their names, collections and the formula that computes every frame.
#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace Brimlark
{

namespace
{

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 6.28318530717958647692f;

// Highest partial any factory formula reads from the precomputed rows.
constexpr int kMaxPartial = 24;

using FrameRow = std::array<float, kSamplesPerFrame>;

// Per-sample values the formulas share, computed once per build rather than once per frame:
// the cycle fraction a = i / 2048, the angle theta = 2 pi a, and sin and cos of k theta.
struct CycleRows
{
    FrameRow a {};
    FrameRow theta {};
    std::array<FrameRow, kMaxPartial + 1> sinK {}; // sinK[k][i] = sin (k theta); row 0 unused
    std::array<FrameRow, kMaxPartial + 1> cosK {};

    CycleRows()
    {
        for (int i = 0; i < kSamplesPerFrame; ++i)
        {
            a[(size_t) i] = (float) i / (float) kSamplesPerFrame;
            theta[(size_t) i] = kTwoPi * a[(size_t) i];
        }

        for (int k = 1; k <= kMaxPartial; ++k)
            for (size_t i = 0; i < (size_t) kSamplesPerFrame; ++i)
            {
                sinK[(size_t) k][i] = std::sin ((float) k * theta[i]);
                cosK[(size_t) k][i] = std::cos ((float) k * theta[i]);
            }
    }
};

// Morph position of frame f: 0 at the first frame, 1 at the last.
inline float framePosition (int f) noexcept
{
    return (float) f / (float) (kFramesPerTable - 1);
}

// Saw rising from 0 through the first half cycle, jumping to -1 at the middle.
inline float centredSaw (float a) noexcept
{
    return a < 0.5f ? 2.0f * a : 2.0f * a - 2.0f;
}

// Triangle with its positive peak at a quarter cycle.
inline float quarterPeakTriangle (float a) noexcept
{
    const float y = a - 0.25f;
    return 1.0f - 4.0f * std::abs (y - std::round (y));
}

inline float halfCycleSquare (float a) noexcept
{
    return a < 0.5f ? 1.0f : -1.0f;
}

// Ramp from -1 at the start of the cycle to just under 1 at its end.
inline float bipolarRamp (float a) noexcept
{
    return 2.0f * a - 1.0f;
}

inline float fractionalPart (float v) noexcept
{
    return v - std::floor (v);
}

// Adds coefficient x row to a partial sum: the inner loop of every additive table.
inline void addPartial (FrameRow& sum, float coefficient, const FrameRow& row) noexcept
{
    for (size_t i = 0; i < (size_t) kSamplesPerFrame; ++i)
        sum[i] += coefficient * row[i];
}

// Runs `frameBody (t, frame)` for every frame and normalises the frame while it is still in cache.
template <typename FrameBody>
void forEachFrame (TableData& table, FrameBody&& frameBody)
{
    for (int f = 0; f < kFramesPerTable; ++f)
    {
        float* frame = table.frame (f);
        frameBody (framePosition (f), frame);
        WavetableBank::normalizeFrame (frame);
    }
}

template <typename SampleFormula>
void fillFrames (TableData& table, SampleFormula&& formula)
{
    forEachFrame (table, [&] (float t, float* frame)
    {
        for (int i = 0; i < kSamplesPerFrame; ++i)
            frame[i] = formula (t, i);
    });
}

// Frames that are weighted sums of sin (k theta) and cos (k theta) rows; the sum is built in a
// local row so the compiler can see it aliases nothing.
template <typename AddPartials>
void sumPartials (TableData& table, AddPartials&& addPartials)
{
    forEachFrame (table, [&] (float t, float* frame)
    {
        FrameRow sum {};
        addPartials (t, sum);
        std::copy (sum.begin(), sum.end(), frame);
    });
}

void generateDefaultShapes (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const float a = rows.a[(size_t) i];
        const float saw = centredSaw (a);
        const float tri = quarterPeakTriangle (a);
        const float sine = rows.sinK[1][(size_t) i];
        const float sq = halfCycleSquare (a);
        // Added to the square in the last quarter: an 18 % pulse at the final frame.
        const float pulseOffset = (a >= 0.18f && a < 0.5f) ? -2.0f : 0.0f;

        if (t < 0.25f)
            return saw + 4.0f * t * (tri - saw);
        if (t < 0.5f)
            return tri + 4.0f * (t - 0.25f) * (sine - tri);
        if (t < 0.75f)
            return sine + 4.0f * (t - 0.5f) * (sq - sine);
        return sq + 4.0f * (t - 0.75f) * pulseOffset;
    });
}

void generateBasicMg (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        return std::tanh (2.2f * (bipolarRamp (rows.a[(size_t) i]) + 0.35f * rows.sinK[1][(size_t) i]
                                  + 0.8f * t * rows.sinK[2][(size_t) i]));
    });
}

void generateMonsterBass (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const float p = 2.0f + 9.0f * t;
        const float q = 2.5f * t;
        const float theta = rows.theta[(size_t) i];
        return 0.3f * (1.0f - rows.cosK[1][(size_t) i]) * std::sin (p * theta + q * rows.sinK[3][(size_t) i])
               + 0.4f * rows.sinK[1][(size_t) i];
    });
}

void generateAnalogBdSin (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const float sinTheta = rows.sinK[1][(size_t) i];
        return std::sin (rows.theta[(size_t) i] + 2.4f * t * sinTheta) + 0.3f * t * rows.sinK[3][(size_t) i];
    });
}

void generateAcidMorph (const CycleRows& rows, TableData& table)
{
    // The three decays depend on the sample only, so they are computed once for all frames.
    FrameRow mainDecay {}, envelopeDecay {}, ringDecay {};
    for (size_t i = 0; i < (size_t) kSamplesPerFrame; ++i)
    {
        const float a = rows.a[i];
        mainDecay[i] = (1.0f - 2.0f * a) * std::exp (-1.2f * a);
        envelopeDecay[i] = std::exp (-0.9f * a);
        ringDecay[i] = std::exp (-3.5f * a);
    }

    fillFrames (table, [&] (float t, int i)
    {
        const auto s = (size_t) i;
        const float envelope = rows.a[s] < 0.48f ? 1.0f : -0.85f;
        return (1.0f - t) * mainDecay[s] + t * envelope * envelopeDecay[s]
               + 0.35f * t * std::sin ((1.0f + 6.0f * t) * rows.theta[s]) * ringDecay[s];
    });
}

void generateSpectralChoir (const CycleRows& rows, TableData& table)
{
    sumPartials (table, [&] (float t, FrameRow& sum)
    {
        const float c1 = 2.0f + 4.0f * t;
        const float c2 = 6.0f + 7.0f * (1.0f - t);

        for (int k = 1; k <= 24; ++k)
        {
            const float kf = (float) k;
            const float weight = std::exp (-0.4f * (kf - c1) * (kf - c1)) + 0.65f * std::exp (-0.25f * (kf - c2) * (kf - c2))
                                 + 0.15f / kf;
            addPartial (sum, weight, rows.sinK[(size_t) k]);
        }
    });
}

void generateFmMetallic (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const float theta = rows.theta[(size_t) i];
        const float inner = std::sin (4.0f * t * rows.sinK[7][(size_t) i] + 3.0f * theta);
        return std::sin (5.0f * t * inner + theta);
    });
}

void generateCyberReese (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const float a = rows.a[(size_t) i];
        const float shiftedSaw = 2.0f * fractionalPart (a + 0.5f * t) - 1.0f;
        return std::tanh (1.6f * (0.4f * rows.sinK[1][(size_t) i] + 0.45f * bipolarRamp (a) - 0.45f * shiftedSaw));
    });
}

void generateJunoPwmSaw (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const float a = rows.a[(size_t) i];
        const float width = 0.12f + 0.76f * t;
        return 0.55f * bipolarRamp (a) + (a < width ? 0.45f : -0.45f);
    });
}

void generateGrandPiano (const CycleRows& rows, TableData& table)
{
    sumPartials (table, [&] (float t, FrameRow& sum)
    {
        const float exponent = -1.1f - 0.7f * (1.0f - t);
        for (int k = 1; k <= 12; ++k)
            addPartial (sum, std::pow ((float) k, exponent), rows.sinK[(size_t) k]);
    });
}

void generatePluckedHarp (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const auto s = (size_t) i;
        return rows.sinK[1][s] + 0.45f * (1.0f - t) * rows.sinK[2][s] + 0.28f * t * rows.sinK[3][s]
               + 0.14f * rows.sinK[5][s];
    });
}

void generateRhodesTine (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const auto s = (size_t) i;
        return std::sin (rows.theta[s] + 0.35f * t * rows.sinK[2][s]) + 0.28f * rows.sinK[2][s] + 0.12f * rows.sinK[3][s]
               + (0.15f + 0.55f * t) * rows.sinK[7][s] + 0.18f * t * rows.sinK[14][s];
    });
}

void generateDrawbarOrgan (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const auto s = (size_t) i;
        return 0.85f * rows.sinK[1][s] + 0.9f * rows.sinK[2][s] + (0.45f + 0.35f * t) * rows.sinK[3][s]
               + (0.25f + 0.55f * t) * rows.sinK[4][s] + (0.1f + 0.45f * t) * rows.sinK[6][s]
               + (0.15f + 0.5f * t) * rows.sinK[8][s] + 0.4f * t * rows.sinK[10][s] + 0.35f * t * rows.sinK[12][s]
               + 0.45f * t * rows.sinK[16][s];
    });
}

void generateCs80BrassSaw (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const auto s = (size_t) i;
        const float a = rows.a[s];
        const float saw = a < 0.08f + 0.12f * t ? -0.9f : bipolarRamp (a);
        return std::tanh (1.8f * (0.35f * t * rows.sinK[3][s] + 0.4f * rows.sinK[1][s] + saw));
    });
}

void generateSymphonicStrings (const CycleRows& rows, TableData& table)
{
    sumPartials (table, [&] (float t, FrameRow& sum)
    {
        const float c = 3.0f + 4.0f * t;

        for (int k = 1; k <= 20; ++k)
        {
            const float kf = (float) k;
            const float sign = (k % 2 == 1) ? 1.0f : -1.0f;
            const float amplitude = sign * (1.0f + 0.7f * std::exp (-0.25f * (kf - c) * (kf - c))) / std::pow (kf, 0.88f);
            // sin (k theta + phi) = sin (k theta) cos phi + cos (k theta) sin phi keeps the
            // per-sample work to the precomputed rows.
            const float phaseShift = 0.25f * t * kf;
            addPartial (sum, amplitude * std::cos (phaseShift), rows.sinK[(size_t) k]);
            addPartial (sum, amplitude * std::sin (phaseShift), rows.cosK[(size_t) k]);
        }
    });
}

void generateMarimbaKalimba (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const auto s = (size_t) i;
        const float marimba = rows.sinK[1][s] + 0.35f * rows.sinK[3][s] + 0.48f * rows.sinK[6][s] + 0.25f * rows.sinK[9][s];
        const float kalimba = rows.sinK[1][s] + 0.55f * rows.sinK[4][s] + 0.22f * rows.sinK[10][s];
        return t * marimba + (1.0f - t) * kalimba;
    });
}

void generateDxCrystalBell (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const auto s = (size_t) i;
        const float depthA = 0.6f + 2.4f * t;
        const float depthB = 0.4f + 2.2f * t;
        const float theta = rows.theta[s];
        return 0.65f * std::sin (theta + depthA * rows.sinK[2][s]) + 0.35f * std::sin (3.0f * theta + depthB * rows.sinK[7][s]);
    });
}

void generateNeuroFold (const CycleRows& rows, TableData& table)
{
    fillFrames (table, [&] (float t, int i)
    {
        const auto s = (size_t) i;
        const float fold = 1.5f + 5.5f * t;
        const float drift = 1.8f * t;
        return std::sin (fold * (0.6f * bipolarRamp (rows.a[s]) + rows.sinK[1][s]) + drift * rows.cosK[2][s]);
    });
}

void generateVocalFormant (const CycleRows& rows, TableData& table)
{
    forEachFrame (table, [&] (float t, float* frame)
    {
        // Formant multiples: 2 to 7 and back for the first, 7 rising to 16 for the second.
        const int m1 = std::clamp ((int) std::round (2.0f + 5.0f * std::sin (kPi * t)), 1, kMaxPartial);
        const int m2 = std::clamp ((int) std::round (7.0f + 9.0f * t), 1, kMaxPartial);
        const FrameRow& first = rows.sinK[(size_t) m1];
        const FrameRow& second = rows.sinK[(size_t) m2];

        for (size_t i = 0; i < (size_t) kSamplesPerFrame; ++i)
            frame[i] = 0.45f * rows.sinK[1][i] + 0.5f * (1.0f - rows.cosK[1][i]) * (0.65f * first[i] + 0.45f * second[i]);
    });
}

struct FactoryTableRecipe
{
    const char* name;
    const char* collection;
    void (*generate) (const CycleRows&, TableData&);
};

// Presets refer to these by position, so the order never changes.
const FactoryTableRecipe kFactoryTableRecipes[] = {
    { "Default Shapes", "Init / Default", generateDefaultShapes },
    { "Basic Mg", "Analog", generateBasicMg },
    { "Monster Bass 2", "Vowel & Spectral", generateMonsterBass },
    { "Analog BD Sin", "Analog", generateAnalogBdSin },
    { "Acid 303 Morph", "Analog", generateAcidMorph },
    { "Spectral Choir S2", "Vowel & Spectral", generateSpectralChoir },
    { "FM Metallic", "Digital & FM", generateFmMetallic },
    { "Cyber Reese S2", "Digital & FM", generateCyberReese },
    { "Juno PWM Saw", "Analog", generateJunoPwmSaw },
    { "Grand Piano S2", "Multisample & Acoustic", generateGrandPiano },
    { "Plucked Harp S2", "Multisample & Acoustic", generatePluckedHarp },
    { "Rhodes Tine EP", "Multisample & Acoustic", generateRhodesTine },
    { "Drawbar Organ B3", "Multisample & Acoustic", generateDrawbarOrgan },
    { "CS-80 Brass Saw", "Analog", generateCs80BrassSaw },
    { "Symphonic Strings", "Multisample & Acoustic", generateSymphonicStrings },
    { "Marimba & Kalimba", "Multisample & Acoustic", generateMarimbaKalimba },
    { "DX Crystal Bell", "Digital & FM", generateDxCrystalBell },
    { "Neuro Fold Z", "Digital & FM", generateNeuroFold },
    { "Vocal Formant S2", "Vowel & Spectral", generateVocalFormant },
};

} // namespace

void buildFactoryTables (std::vector<TableData>& tables)
{
    const auto rows = std::make_unique<CycleRows>();
    tables.reserve (tables.size() + std::size (kFactoryTableRecipes));

    for (const auto& recipe : kFactoryTableRecipes)
    {
        TableData& table = tables.emplace_back();
        table.name = recipe.name;
        table.collection = recipe.collection;
        // Every generator normalises its frames as it goes.
        recipe.generate (*rows, table);
    }
}

} // namespace Brimlark
