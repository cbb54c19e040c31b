// The renderer's command: arguments in, a WAV file and a summary line out.
#include "render/RenderCommand.h"

#include "plugin/BrimlarkAudioProcessor.h"
#include "render/OfflineRenderer.h"
#include "render/RenderOptions.h"

#include <cstdio>
#include <unistd.h>

namespace Brimlark
{
namespace
{
int failWith (const juce::String& message)
{
    std::fprintf (stderr, "brimlark-render: %s\n", message.toRawUTF8());
    return kRenderBadInput;
}

} // namespace

int runRenderCommand (const juce::StringArray& args)
{
    const auto parsed = parseRenderArguments (args);
    if (parsed.helpRequested)
    {
        std::printf ("%s\n", renderUsage().toRawUTF8());
        return 0;
    }
    if (! parsed.options)
        return failWith (parsed.error);
    const auto& options = *parsed.options;

    juce::MidiMessageSequence events;
    if (options.midiPath.isNotEmpty())
    {
        juce::String error;
        auto seq = readMidiFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.midiPath), error);
        if (! seq)
            return failWith (error);
        events = std::move (*seq);
    }
    else
    {
        events = notesToSequence (options.notes);
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (options.outputPath);
    if (! target.getParentDirectory().isDirectory())
        return failWith ("cannot write " + target.getFullPathName() + ": no such folder");

    // Written next to the target and moved over it only once complete, so a failed render
    // leaves no file behind and never damages an existing one.
    const juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    auto stream = temp.getFile().createOutputStream();
    if (stream == nullptr)
        return failWith ("cannot write " + target.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), options.sampleRate, 2,
                                                                          options.floatFormat ? 32 : 24, {}, 0));
    if (writer == nullptr)
        return failWith ("cannot write a WAV file at " + juce::String (options.sampleRate) + " Hz");
    stream.release(); // the writer owns the stream now

    OfflineRenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.tempo = options.tempo;
    settings.seconds = options.seconds;

    const bool showProgress = isatty (STDERR_FILENO) != 0;
    int lastPercent = -1;
    const auto progress = [&] (double fraction) {
        const int percent = (int) (fraction * 100.0);
        if (showProgress && percent != lastPercent)
        {
            std::fprintf (stderr, "\rrendering %3d%%", percent);
            lastPercent = percent;
        }
    };

    bool writeOk = true;
    auto processor = std::make_unique<BrimlarkAudioProcessor>();
    const auto stats = renderSequence (*processor, events, settings,
                                       [&] (const juce::AudioBuffer<float>& block, int n) {
                                           writeOk = writeOk && writer->writeFromAudioSampleBuffer (block, 0, n);
                                       },
                                       settings.seconds.value_or (settings.maxSeconds) > 3.0 ? progress : RenderProgress {});
    if (showProgress && lastPercent >= 0)
        std::fprintf (stderr, "\r              \r");

    writer.reset(); // flushes and closes the file
    if (! writeOk || ! temp.overwriteTargetFileWithTemporary())
        return failWith ("cannot write " + target.getFullPathName());

    std::printf ("%s: %.3f s, peak %.2f dBFS, RMS %.2f dBFS\n", target.getFullPathName().toRawUTF8(), stats.seconds,
                 (double) stats.peakDb(), (double) stats.rmsDb());
    return 0;
}

} // namespace Brimlark
