// The one store of wavetables and noise samples, with the sampling every oscillator reads through.
#pragma once

#include "wavetables/TableGeometry.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace Brimlark
{

constexpr int kSourceAudioLength = 16384;
constexpr int kNoiseLength = 32768;
constexpr int kNoiseCount = 12;
// Room reserved before the factory tables are built; appends past it are refused so the
// table storage never moves under the audio thread.
constexpr int kMaxTables = 256;
constexpr int kHarmonicCount = 128;

struct TableData
{
    juce::String name;
    juce::String collection { "Analog" };
    bool hasSourceAudio = false;
    juce::String sourcePath;
    std::array<float, kFramesPerTable * kSamplesPerFrame> frames {}; // frame-major
    std::array<float, kSourceAudioLength> sourceAudio {};

    float* frame (int f) noexcept { return frames.data() + f * kSamplesPerFrame; }
    const float* frame (int f) const noexcept { return frames.data() + f * kSamplesPerFrame; }
};

struct NoiseSampleData
{
    juce::String name;
    juce::String collection;
    bool oneShot = false;
    int cycleLength = 0;
    std::array<float, kNoiseLength> samples {};
};

class WavetableBank
{
public:
    // Builds the factory tables, scans the external folder, builds the noises and analyses
    // table 0 frame 0, in that order.
    WavetableBank();

    // Bilinear read: position 0..1 across the 64 frames, phase in cycles (fraction only).
    float sample (int tableIndex, float position, float phase) const noexcept;

    // Negative means table 0, at or beyond the end means the last table.
    int resolveTableIndex (int tableIndex) const noexcept;
    const TableData& table (int tableIndex) const noexcept { return tables[(size_t) resolveTableIndex (tableIndex)]; }
    int getNumTables() const noexcept { return (int) tables.size(); }

    void syncHarmonicsFromFrame (int tableIndex, int frameIndex);
    static void normalizeFrame (float* frame2048) noexcept;

    void buildFactoryTables();
    void buildFactoryNoises();
    void scanInstalledExternalTables() {}

    // Adds a blank table in place unless the reserved room is used up; nullptr tells the
    // caller to report it. Tables are built in place because one is over half a megabyte.
    TableData* appendTable();

    std::array<float, kHarmonicCount> harmonicMags {};
    std::array<float, kHarmonicCount> harmonicPhases {};
    int editOsc = 0;
    int editTable = 0;
    int editFrame = 0;
    int harmonicZoom = 1;
    float harmonicScroll = 0.0f;
    int harmonicRepeat = 1;
    int brush = 0;
    bool mirror = false;
    int gridX = 8;
    int gridY = 8;
    int thumbnailScroll = 0;
    std::array<float, kSamplesPerFrame> frameClipboard {};
    bool hasFrameClipboard = false;
    std::vector<TableData> tables;
    std::array<NoiseSampleData, kNoiseCount> noises {};
};

} // namespace Brimlark
