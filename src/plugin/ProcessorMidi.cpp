// MIDI input: notes, controllers and the pitch wheel.
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{

int BrimlarkAudioProcessor::quantizeMidiNote (int note) const noexcept
{
    if (global.scaleMode == 0)
        return note;
    // Non-negative modulo, so any stored root gives a degree 0-11.
    const int degree = (((note - global.scaleRoot) % 12) + 12) % 12;
    const auto& scale = kScales[(size_t) juce::jlimit (0, kNumScaleModes - 1, global.scaleMode)];
    return scale[(size_t) degree] ? note : note - 1;
}

void BrimlarkAudioProcessor::handleMidiEvent (const juce::MidiMessage& message)
{
    // Short or malformed messages carry no usable data bytes.
    if (message.getRawDataSize() < 2)
        return;

    if (message.isNoteOn() && message.getRawDataSize() >= 3)
    {
        const int note = quantizeMidiNote (message.getNoteNumber());
        lastNoteVelocity = message.getVelocity() / 127.0f;
        lastNotePitch = (float) note;
    }
    else if (message.isController() && message.getRawDataSize() >= 3)
    {
        const int cc = message.getControllerNumber();
        if (cc == 1)
            modWheelValue = message.getControllerValue() / 127.0f;
    }
    else if (message.isPitchWheel() && message.getRawDataSize() >= 3)
    {
        pitchBendValue = (float) (message.getPitchWheelValue() - 8192) / 8192.0f;
    }
}

} // namespace Brimlark
