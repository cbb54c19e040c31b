// The factory-worst scenario: a real program and its phrase, so speed is measured on a shipped sound.
#include "FactoryWorst.h"

#include "BenchScenarios.h"
#include "catalogue/ProgramPhrases.h"

namespace Brimlark::bench
{

void setUpFactoryWorst (BrimlarkAudioProcessor& processor, int hq)
{
    processor.setCurrentProgram (kFactoryWorstProgram);
    prepareForBench (processor, hq);
}

PhraseLoop::PhraseLoop (int program)
{
    const auto notes = programPhraseNotes (program);
    phrase = notesToSequence (notes);
    // A second past the last release lets the releases and the effect tails run as well.
    loopSamples = (juce::int64) std::llround ((phraseEndSeconds (notes) + 1.0) * kBenchSampleRate);
    midi.ensureSize (4096);
}

void PhraseLoop::renderBlocks (BrimlarkAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int numBlocks)
{
    buffer.setSize (2, kBenchBlockSize, false, false, true);
    for (int b = 0; b < numBlocks; ++b)
    {
        midi.clear();
        const juce::int64 start = position % loopSamples;
        for (int i = 0; i < phrase.getNumEvents(); ++i)
        {
            const auto& message = phrase.getEventPointer (i)->message;
            const auto at = (juce::int64) std::llround (message.getTimeStamp() * kBenchSampleRate);
            // Events inside this block, also across the loop's wrap.
            for (const auto offset : { at - start, at + loopSamples - start })
                if (offset >= 0 && offset < kBenchBlockSize)
                    midi.addEvent (message, (int) offset);
        }
        processor.processBlock (buffer, midi);
        position += kBenchBlockSize;
    }
}

} // namespace Brimlark::bench
