// The sequencers in the processor: their step of the block loop, the editor's requests, and the
// voices, LFOs and scale they play through.
#include "plugin/BrimlarkAudioProcessor.h"

#include "sequencers/Arpeggiator.h"
#include "sequencers/ClipPlayer.h"

namespace Brimlark
{
namespace
{
// An audition request in one word, so the audio thread never reads half of one: bit 63 marks a
// request, bit 62 a start (else a stop), bits 32-47 the semitone + 32768, bits 48-61 the length
// in steps, bits 0-31 the velocity's float bits.
constexpr std::uint64_t kRequestPending = 1ull << 63;
constexpr std::uint64_t kRequestStart = 1ull << 62;
constexpr int kMaxRequestLength = (1 << 14) - 1;

std::uint64_t packAudition (int semitone, float velocity, int lengthSteps) noexcept
{
    const auto s = (std::uint64_t) (juce::jlimit (-32768, 32767, semitone) + 32768);
    const auto length = (std::uint64_t) juce::jlimit (0, kMaxRequestLength, lengthSteps);
    std::uint32_t bits = 0;
    std::memcpy (&bits, &velocity, sizeof bits);
    return kRequestPending | kRequestStart | (length << 48) | (s << 32) | bits;
}
} // namespace

void BrimlarkAudioProcessor::auditionClipNote (int semitone, float velocity, int lengthSteps) noexcept
{
    auditionRequest.store (packAudition (semitone, velocity, lengthSteps), std::memory_order_release);
}

void BrimlarkAudioProcessor::stopAuditionClipNote() noexcept
{
    auditionRequest.store (kRequestPending, std::memory_order_release);
}

void BrimlarkAudioProcessor::launchClip (int slot) noexcept
{
    clipLaunchRequest.store (juce::jlimit (0, kNumClipSlots - 1, slot) + 1, std::memory_order_release);
}

void BrimlarkAudioProcessor::applySequencerRequests()
{
    if (const int launch = clipLaunchRequest.exchange (0, std::memory_order_acq_rel); launch > 0)
        Brimlark::launchClip (clip, sequencer, launch - 1);

    const auto request = auditionRequest.exchange (0, std::memory_order_acq_rel);
    if ((request & kRequestPending) == 0)
        return;
    if ((request & kRequestStart) == 0)
    {
        stopClipAudition (sequencer, *this);
        return;
    }
    const auto bits = (std::uint32_t) (request & 0xffffffffu);
    float velocity = 0.0f;
    std::memcpy (&velocity, &bits, sizeof velocity);
    const int semitone = (int) ((request >> 32) & 0xffffu) - 32768;
    const int length = (int) ((request >> 48) & (std::uint64_t) kMaxRequestLength);
    startClipAudition (clip, sequencer, *this, semitone, velocity, length);
}

void BrimlarkAudioProcessor::runSequencers (int numSamples)
{
    const double seconds = (double) numSamples / currentSampleRate;
    applySequencerRequests();
    tickClipAudition (sequencer, *this, seconds);

    // Notes an arpeggiator switched off mid-phrase left behind would hang: they end here.
    if (! arp.enabled && ! sequencer.soundingArpNotes.empty())
        releaseArpNotes (arp, sequencer, *this);

    if (arpRunsThisBlock (arp, sequencer, *this))
        runArpeggiatorBlock (arp, sequencer, *this, currentBpm, numSamples, currentSampleRate);
    runClipPlayerBlock (clip, arp, sequencer, *this, currentBpm, numSamples, currentSampleRate);
}

bool BrimlarkAudioProcessor::sequencersHoldNotes() const noexcept
{
    return ! sequencer.soundingArpNotes.empty() || ! sequencer.activeClipNotes.empty()
           || (arp.enabled && ! sequencer.arpInputNotes.empty()) || (clip.enabled && sequencer.clipLaunched);
}

void BrimlarkAudioProcessor::startVoice (int voice, int note, float velocity, bool legato, int glideFrom) noexcept
{
    voices[(size_t) juce::jlimit (0, kNumVoices - 1, voice)].triggerNote (note, velocity, legato, (float) glideFrom,
                                                                          oscs);
}

void BrimlarkAudioProcessor::releaseVoicesPlaying (int note) noexcept
{
    for (auto& voice : voices)
        if (voice.active && voice.note == note)
            voice.releaseNote();
}

bool BrimlarkAudioProcessor::isVoiceIdle (int voice) const noexcept
{
    return ! voices[(size_t) juce::jlimit (0, kNumVoices - 1, voice)].active;
}

int BrimlarkAudioProcessor::voiceNote (int voice) const noexcept
{
    const auto& v = voices[(size_t) juce::jlimit (0, kNumVoices - 1, voice)];
    return v.active ? v.note : -1;
}

void BrimlarkAudioProcessor::restartTriggeredLfos() noexcept
{
    Brimlark::restartTriggeredLfos (lfos);
}

} // namespace Brimlark
