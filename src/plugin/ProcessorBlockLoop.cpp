// The audio block loop: MIDI first, then every sample in a fixed order of work.
#include "plugin/BrimlarkAudioProcessor.h"

#include "engine/OutputStage.h"

namespace Brimlark
{

void BrimlarkAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    buffer.clear();
    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    mergeKeyboard (midi, numSamples);

    // Every event is applied before any sample renders; time stamps inside the block are not used.
    for (const auto metadata : midi)
        handleMidiEvent (metadata.getMessage());

    currentBpm = readHostTempo();

    renderSamples (buffer, numSamples);
}

void BrimlarkAudioProcessor::mergeKeyboard (juce::MidiBuffer& midi, int numSamples)
{
    // Takes the keyboard state's own lock: the one lock the audio thread ever holds.
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
}

double BrimlarkAudioProcessor::readHostTempo() const
{
    if (auto* playHead = getPlayHead())
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                if (*bpm > 20.0 && std::isfinite (*bpm))
                    return *bpm;
    return kFallbackBpm;
}

void BrimlarkAudioProcessor::runControlStep()
{
}

void BrimlarkAudioProcessor::renderSamples (juce::AudioBuffer<float>& buffer, int numSamples)
{
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    float blockPeakLeft = 0.0f, blockPeakRight = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        if (i % kControlInterval == 0)
            runControlStep();

        Stereo mainBus, directOut;

        Stereo out { mainBus.left + directOut.left, mainBus.right + directOut.right };

        const float gain = effectiveMasterGain (global.masterGain, getModulatedOffsetForDestination ((int) ModDestination::OutputGain));
        const float left = softClip (gain * out.left);
        const float right = softClip (gain * out.right);

        outLeft[i] = left;
        if (outRight != nullptr)
            outRight[i] = right;

        blockPeakLeft = juce::jmax (blockPeakLeft, std::abs (left));
        blockPeakRight = juce::jmax (blockPeakRight, std::abs (right));
        scopeRing[(size_t) scopeWritePos] = (left + right) * 0.5f;
        scopeWritePos = (scopeWritePos + 1) % kScopeSize;
    }

    finishBlockMeters (blockPeakLeft, blockPeakRight);
}

void BrimlarkAudioProcessor::finishBlockMeters (float blockPeakLeft, float blockPeakRight)
{
    const auto decayed = [] (float previous, float peak) { return juce::jmax (previous * kMeterDecay, peak); };

    outputPeakLeft.exchange (decayed (outputPeakLeft.load(), blockPeakLeft));
    outputPeakRight.exchange (decayed (outputPeakRight.load(), blockPeakRight));

    auto& output = mixerStrips[kChannelOutput];
    output.peakLeft = decayed (output.peakLeft, blockPeakLeft);
    output.peakRight = decayed (output.peakRight, blockPeakRight);
    for (auto& strip : mixerStrips)
    {
        if (&strip == &output)
            continue;
        strip.peakLeft *= kMeterDecay;
        strip.peakRight *= kMeterDecay;
    }

    activeVoiceCount.exchange (0);
    peakEnvelopeLevel.exchange (0.0f);
}

} // namespace Brimlark
