// What the sequencers need from the synthesizer around them: voices to start and release, the
// LFO restart, the scale and a random generator.
#pragma once

#include <juce_core/juce_core.h>

namespace Brimlark
{

class SequencerHost
{
public:
    virtual ~SequencerHost() = default;

    // Starts `note` on voice `voice` (0-15); a sounding voice glides from `glideFrom`.
    virtual void startVoice (int voice, int note, float velocity, bool legato, int glideFrom) noexcept = 0;
    // Every sounding voice playing `note` enters release.
    virtual void releaseVoicesPlaying (int note) noexcept = 0;
    virtual bool isVoiceIdle (int voice) const noexcept = 0;
    virtual int voiceNote (int voice) const noexcept = 0;
    // Every LFO in a note-triggered mode starts its cycle again.
    virtual void restartTriggeredLfos() noexcept = 0;
    // The scale quantiser of the keyboard input.
    virtual int quantizeNote (int note) const noexcept = 0;
    virtual juce::Random& sequencerRandom() noexcept = 0;
};

// Sequenced notes stay inside the range every oscillator and table handles well.
constexpr int kMinSequencedNote = 12;
constexpr int kMaxSequencedNote = 108;

// A tempo the sequencers can run at: the host's, limited to 20-300 bpm.
inline double sequencerTempo (double bpm) noexcept
{
    return std::isfinite (bpm) ? juce::jlimit (20.0, 300.0, bpm) : 120.0;
}

// `value` limited to lo..hi, with a NaN reading lo.
template <typename T> T limitFinite (T value, T lo, T hi) noexcept
{
    return value >= lo ? (value <= hi ? value : hi) : lo;
}

} // namespace Brimlark
