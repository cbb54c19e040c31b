// MIDI input: notes pick and start voices, controllers and the pitch wheel set performance values.
#include "plugin/BrimlarkAudioProcessor.h"

#include "sequencers/Arpeggiator.h"
#include "sequencers/ClipPlayer.h"

namespace Brimlark
{
int BrimlarkAudioProcessor::quantizeMidiNote (int note) const noexcept
{
    if (global.scaleMode == 0)
        return note;
    // Non-negative modulo, so any stored root gives a degree 0-11; the root is reduced first so
    // the subtraction cannot overflow whatever is stored.
    const int degree = ((note - global.scaleRoot % 12) % 12 + 12) % 12;
    const auto& scale = kScales[(size_t) juce::jlimit (0, kNumScaleModes - 1, global.scaleMode)];
    return scale[(size_t) degree] ? note : note - 1;
}

void BrimlarkAudioProcessor::handleMidiEvent (const juce::MidiMessage& message)
{
    // Channel voice messages need both data bytes; anything shorter is ignored.
    if (message.getRawDataSize() < 3 || message.isSysEx() || message.isMetaEvent())
        return;

    if (message.isNoteOn())
        noteOn (message.getNoteNumber(), message.getVelocity());
    else if (message.isNoteOff (true))
        noteOff (message.getNoteNumber());
    else if (message.isController())
    {
        const int cc = message.getControllerNumber();
        if (cc == 1)
            modWheelValue = (float) juce::jlimit (0, 127, message.getControllerValue()) / 127.0f;
        else if (cc == 120 || cc == 123)
        {
            // Everything held and everything the sequencers started ends; voices release, not cut.
            sequencer.heldKeys.clear();
            sequencer.arpInputNotes.clear();
            sequencer.soundingArpNotes.clear();
            sequencer.currentArpNote = -1;
            sequencer.arpNotesOn = false;
            sequencer.activeClipNotes.clear();
            releaseAllVoices();
        }
    }
    else if (message.isPitchWheel())
    {
        // Data bytes with their top bit set (a malformed message) could push the wheel past its end.
        pitchBendValue = (float) (juce::jlimit (0, 16383, message.getPitchWheelValue()) - 8192) / 8192.0f;
    }
}

void BrimlarkAudioProcessor::noteOn (int rawNote, int velocity)
{
    const int note = quantizeMidiNote (juce::jlimit (0, 127, rawNote));
    const float vel = (float) juce::jlimit (0, 127, velocity) / 127.0f;
    lastNoteVelocity = vel;
    const auto key = sequencerKeyDown (arp, sequencer, note, velocity);

    // An enabled sequencer takes the key; it sounds directly only through the arpeggiator's thru
    // or while it is being recorded into a clip.
    bool soundsDirectly = true;
    if (arp.enabled)
    {
        arpNoteOn (arp, sequencer, key);
        soundsDirectly = arp.thru;
    }
    if (clip.enabled)
    {
        if (clip.recordOn)
            recordClipNote (clip, note, velocity);
        else if (!arp.enabled)
        {
            clipNoteOn (clip, sequencer, key);
            soundsDirectly = false;
        }
    }
    if (!soundsDirectly)
        return;

    restartLfosForNote (lfos);

    if (global.monoMode)
    {
        voices[0].triggerNote (note, vel, global.legato, lastNotePitch, oscs);
        for (int v = 1; v < kNumVoices; ++v)
            voices[(size_t) v].reset();
    }
    else
    {
        int chosen = -1;
        for (int v = 0; v < kNumVoices && chosen < 0; ++v)
            if (voices[(size_t) v].active && voices[(size_t) v].note == note)
                chosen = v;
        for (int v = 0; v < kNumVoices && chosen < 0; ++v)
            if (! voices[(size_t) v].active)
                chosen = v;
        // Every voice busy: voice 0 is stolen.
        voices[(size_t) juce::jmax (chosen, 0)].triggerNote (note, vel, false, lastNotePitch, oscs);
    }
    lastNotePitch = (float) note;
}

void BrimlarkAudioProcessor::noteOff (int rawNote)
{
    const int note = quantizeMidiNote (juce::jlimit (0, 127, rawNote));
    sequencerKeyUp (arp, sequencer, note);

    if (!arp.enabled || arp.thru)
        for (auto& voice : voices)
            if (voice.active && (voice.note == note || voice.note == rawNote))
                voice.releaseNote();
    if (arp.enabled)
        arpNoteOff (arp, sequencer, *this);
    else if (clip.enabled)
        clipNoteOff (clip, sequencer, *this);
}

void BrimlarkAudioProcessor::releaseAllVoices()
{
    for (auto& voice : voices)
        voice.releaseNote();
}

int BrimlarkAudioProcessor::countSoundingVoices() const noexcept
{
    int n = 0;
    for (const auto& voice : voices)
        n += voice.active ? 1 : 0;
    return n;
}

} // namespace Brimlark
