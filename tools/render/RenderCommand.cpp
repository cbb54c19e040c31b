// The renderer's command: arguments in, a WAV file and a summary line out.
#include "render/RenderCommand.h"

#include "plugin/BrimlarkAudioProcessor.h"
#include "presets/PresetPack.h"
#include "presets/SafeFileWrite.h"
#include "presets/XmlOutline.h"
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

// A preset file: a preset document, as the plug-in loads it. A pack is not imported here.
juce::String loadPresetFile (BrimlarkAudioProcessor& processor, const juce::File& file)
{
    FileReadStatus status;
    const auto root = readRootElement (file, kMaxPackFileBytes, status);
    if (root != nullptr && root->hasTagName (kPackRootTag))
        return "cannot render " + file.getFullPathName()
               + ": it is a preset pack; import it into the library and name one of its presets with --user-preset";
    if (! file.existsAsFile())
        return "cannot read preset " + file.getFullPathName() + ": no such file";
    if (! processor.loadPresetFromFile (file))
        return "cannot read preset " + file.getFullPathName() + ": not a Brimlark preset document";
    return {};
}

// A preset of the user's library, named "pack/name" as the menus show it.
juce::String loadUserPreset (BrimlarkAudioProcessor& processor, const juce::String& packSlashName)
{
    const int index = findUserPreset (processor.userPresets, packSlashName);
    if (index < 0)
        return "no user preset \"" + packSlashName + "\" in " + processor.getUserPresetsRootDir().getFullPathName();
    if (! processor.loadUserPreset (index))
        return "cannot load user preset \"" + packSlashName + "\": " + processor.userLibraryStatus;
    return {};
}

// The sound to render: a factory program, a preset file or a user preset, then the seed. Returns
// an error line, or nothing.
juce::String prepareSound (BrimlarkAudioProcessor& processor, const RenderOptions& options)
{
    if (options.program.has_value())
        processor.setCurrentProgram (*options.program);
    if (options.presetPath.isNotEmpty())
        if (auto error =
                loadPresetFile (processor, juce::File::getCurrentWorkingDirectory().getChildFile (options.presetPath));
            error.isNotEmpty())
            return error;
    if (options.userPreset.isNotEmpty())
        if (auto error = loadUserPreset (processor, options.userPreset); error.isNotEmpty())
            return error;
    if (options.seed.has_value())
        processor.seedRandomGenerators (*options.seed);
    return {};
}

// The audio file of --wavetable imported as a table and put on OSC A. Returns an error line, or nothing.
juce::String importWavetable (BrimlarkAudioProcessor& processor, const RenderOptions& options)
{
    if (options.wavetablePath.isEmpty())
        return {};
    const auto audio = juce::File::getCurrentWorkingDirectory().getChildFile (options.wavetablePath);
    juce::String error;
    const int index = processor.bank.importAudioFileAsWavetable (audio, &error);
    if (index < 0)
        return "cannot import wavetable " + audio.getFullPathName() + ": " + error;
    processor.oscs[0].bank = index;
    processor.oscs[0].enabled = true;
    std::printf ("%s: table %d \"%s\", 64 frames, on OSC A\n", audio.getFullPathName().toRawUTF8(), index,
                 processor.bank.table (index).name.toRawUTF8());
    return {};
}

// Writes the document of the processor's sound; an existing file is replaced only once the new
// one is complete.
bool savePreset (const BrimlarkAudioProcessor& processor, const juce::File& target)
{
    const auto xml = processor.createPresetXml();
    return xml != nullptr && writeXmlFileSafely (target, *xml);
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
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (options.exportTable.has_value())
    {
        auto processor = std::make_unique<BrimlarkAudioProcessor>();
        if (const auto error = importWavetable (*processor, options); error.isNotEmpty())
            return failWith (error);
        const int count = processor->bank.getNumTables();
        if (*options.exportTable >= count)
            return failWith ("bad --export-table number " + juce::String (*options.exportTable) + ": expected 0-"
                             + juce::String (count - 1));
        const auto target = cwd.getChildFile (options.exportPath);
        if (! processor->bank.exportTableToWavFile (*options.exportTable, target))
            return failWith ("cannot write " + target.getFullPathName());
        std::printf ("%s: table %d \"%s\", 64 frames of 2048 samples, 44100 Hz, 24-bit\n",
                     target.getFullPathName().toRawUTF8(), *options.exportTable,
                     processor->bank.table (*options.exportTable).name.toRawUTF8());
        return 0;
    }

    juce::MidiMessageSequence events;
    if (options.midiPath.isNotEmpty())
    {
        juce::String error;
        auto seq = readMidiFile (cwd.getChildFile (options.midiPath), error);
        if (! seq)
            return failWith (error);
        events = std::move (*seq);
    }
    else
    {
        events = notesToSequence (options.notes);
    }

    const auto target = cwd.getChildFile (options.outputPath);
    if (! target.getParentDirectory().isDirectory())
        return failWith ("cannot write " + target.getFullPathName() + ": no such folder");

    auto processor = std::make_unique<BrimlarkAudioProcessor>();
    if (const auto error = prepareSound (*processor, options); error.isNotEmpty())
        return failWith (error);
    // After the sound is loaded, which sets OSC A's table too.
    if (const auto error = importWavetable (*processor, options); error.isNotEmpty())
        return failWith (error);
    // The document is written before the audio, so a render never leaves a WAV without it.
    if (options.savePresetPath.isNotEmpty())
    {
        const auto presetTarget = juce::File::getCurrentWorkingDirectory().getChildFile (options.savePresetPath);
        if (! presetTarget.getParentDirectory().isDirectory() || ! savePreset (*processor, presetTarget))
            return failWith ("cannot write " + presetTarget.getFullPathName());
    }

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
