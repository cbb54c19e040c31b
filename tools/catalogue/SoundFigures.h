// Figures a listener reads off a rendered program: level, brightness, how long it rings, and its spectrogram.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Brimlark
{

// The level below which a tail counts as ended (about -80 dBFS).
constexpr float kTailFloor = 1.0e-4f;
// The soft clip tops out at 0.98; a sample this high sits on the clip.
constexpr float kOnClipLevel = 0.97f;

struct SoundFigures
{
    bool allFinite = true;
    float peak = 0.0f;           // over the whole render
    double rmsWhilePlayed = 0.0; // both channels, from the start to the last release
    double dcOffset = 0.0;       // the larger of the two channels' means, full scale 1
    double onClipShare = 0.0;    // share of samples at or above kOnClipLevel
    double centroidHz = 0.0;     // magnitude-weighted mean frequency while played
    double tailSeconds = 0.0;    // from the last release until the level stays under kTailFloor
    double seconds = 0.0;

    double peakDb() const;
    double rmsDb() const;
};

// `releaseSample` is where the last key of the phrase was released.
SoundFigures measureSound (const juce::AudioBuffer<float>& audio, int numSamples, double sampleRate, int releaseSample);

// Level in dB (floor -120) per column (time) and row (log frequency, 30 Hz at row 0 up to 20 kHz).
struct Spectrogram
{
    int columns = 0, rows = 0;
    std::vector<float> db; // column-major: db[column * rows + row]

    float at (int column, int row) const { return db[(size_t) (column * rows + row)]; }
};

Spectrogram computeSpectrogram (const juce::AudioBuffer<float>& audio, int numSamples, double sampleRate, int columns,
                                int rows);

} // namespace Brimlark
