// brimlark-bench: real-time factors, construction times, memory per instance and the user library
// scan, one line per scenario.
#include "BenchScenarios.h"
#include "EditorBench.h"
#include "FactoryWorst.h"

#include "wavetables/WavetableBank.h"
#include "presets/UserPresetFolders.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Brimlark::bench
{
namespace
{
constexpr int kRuns = 3;
constexpr int kWarmUpBlocks = 16;
constexpr int kConstructRuns = 5;
constexpr int kScanPacks = 100;
constexpr int kScanPresetsPerPack = 50;

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
}

double wallMilliseconds()
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

// Peak resident set of the process so far, in MiB.
double peakResidentMiB()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0; // kB
    return 0.0;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

using Render = std::function<void (BrimlarkAudioProcessor&, juce::AudioBuffer<float>&, int numBlocks)>;

// Kept out of line so a profiler can collect just the rendering (callgrind --toggle-collect).
__attribute__ ((noinline)) void timedRender (const Render& render, BrimlarkAudioProcessor& processor,
                                             juce::AudioBuffer<float>& buffer, int numBlocks)
{
    render (processor, buffer, numBlocks);
}

using SetUp = void (*) (BrimlarkAudioProcessor&, int hq);

// Seconds of audio per second of CPU on this thread, the median of kRuns renders after a warm-up.
// Held-note scenarios render blocks without MIDI; a phrase scenario passes its own render. One
// more render of the same length, untimed and outside timedRender, fills `stages`.
double realtimeFactor (SetUp setUp, int hq, double seconds, int runs, StageTally& stages,
                       const Render& render = renderBlocks)
{
    auto processor = std::make_unique<BrimlarkAudioProcessor>();
    setUp (*processor, hq);
    juce::AudioBuffer<float> buffer;
    render (*processor, buffer, kWarmUpBlocks);

    const int blocks = std::max (1, (int) (seconds * kBenchSampleRate / kBenchBlockSize));
    const double audioSeconds = blocks * kBenchBlockSize / kBenchSampleRate;
    std::vector<double> factors;
    for (int r = 0; r < runs; ++r)
    {
        const double start = threadCpuSeconds();
        timedRender (render, *processor, buffer, blocks);
        factors.push_back (audioSeconds / std::max (1.0e-9, threadCpuSeconds() - start));
    }
    processor->setStageTally (&stages);
    render (*processor, buffer, blocks);
    processor->setStageTally (nullptr);
    return median (factors);
}

// The share of the render each stage took, in percent of the time inside processBlock.
void printStages (const juce::String& scenario, const StageTally& stages)
{
    const double total = (double) std::max<std::uint64_t> (1, stages.total());
    const auto share = [&] (RenderStage stage) { return 100.0 * (double) stages.ticks[(std::size_t) stage] / total; };
    std::printf ("%s stage oscillators %.1f %%  filters %.1f %%  effects %.1f %%  eq %.1f %%  other %.1f %%\n",
                 scenario.toRawUTF8(), share (RenderStage::Sources), share (RenderStage::Filters),
                 share (RenderStage::Effects), share (RenderStage::MasterEq), share (RenderStage::Other));
    std::fflush (stdout);
}

double constructMilliseconds()
{
    const double start = wallMilliseconds();
    std::make_unique<BrimlarkAudioProcessor>().reset();
    return wallMilliseconds() - start;
}

// Milliseconds of CPU one wavetable operation takes on this thread, the median of kConstructRuns.
template <typename Operation> double operationMilliseconds (Operation&& operation)
{
    std::vector<double> times;
    for (int r = 0; r < kConstructRuns; ++r)
    {
        const double start = threadCpuSeconds();
        operation();
        times.push_back (1000.0 * (threadCpuSeconds() - start));
    }
    return median (times);
}

// A library of kScanPacks packs of kScanPresetsPerPack presets in the documents folder of the
// current (temporary) home: whole documents of different factory programs, each naming itself.
bool writeScanLibrary (BrimlarkAudioProcessor& processor)
{
    const auto packs = processor.getUserPacksRootDir();
    for (int p = 0; p < kScanPacks; ++p)
    {
        processor.loadFactoryPreset (1 + (p * 37) % 256);
        auto xml = processor.createPresetXml();
        const auto pack = "Pack " + juce::String (p + 1);
        const auto folder = packs.getChildFile (pack);
        if (! folder.createDirectory())
            return false;
        for (int n = 0; n < kScanPresetsPerPack; ++n)
        {
            const auto name = "Preset " + juce::String (p + 1) + "-" + juce::String (n + 1);
            xml->setAttribute ("presetName", name);
            xml->setAttribute ("packName", pack);
            if (! xml->writeTo (folder.getChildFile (name + kPresetFileExtension)))
                return false;
        }
    }
    return true;
}

// Wall milliseconds of scanUserPresets over the generated library, the median of `runs` scans
// (the files are in the page cache, as they are when the save dialog rescans). Negative when the
// library could not be written or the scan did not list all of it.
double scanMilliseconds (int runs)
{
    auto processor = std::make_unique<BrimlarkAudioProcessor>();
    if (! writeScanLibrary (*processor))
        return -1.0;
    std::vector<double> times;
    for (int r = 0; r < runs; ++r)
    {
        const double start = wallMilliseconds();
        processor->scanUserPresets();
        times.push_back (wallMilliseconds() - start);
        if ((int) processor->userPresets.size() != kScanPacks * kScanPresetsPerPack
            || processor->userPackNames.size() < kScanPacks)
            return -1.0;
    }
    return median (times);
}

// Ten seconds of a 441 Hz tone with a few overtones as a 16-bit 44.1 kHz WAV file in memory:
// the longest read and the cycle detection of an import.
juce::MemoryBlock tenSecondTone()
{
    juce::MemoryBlock bytes;
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
    stream.release();
    juce::AudioBuffer<float> tone (1, 441000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        const double w = 2.0 * 3.14159265358979323846 * 441.0 * i / 44100.0;
        tone.setSample (0, i, (float) (0.5 * std::sin (w) + 0.2 * std::sin (3.0 * w) + 0.1 * std::sin (7.0 * w)));
    }
    writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    return bytes;
}

void printLine (const char* scenario, const char* unit, double value)
{
    std::printf ("%s %s %.*f%s\n", scenario, unit, value < 10.0 ? 2 : 1, value,
                 std::string (unit) == "realtime" ? "x" : "");
    std::fflush (stdout);
}

int writeRender (const juce::AudioBuffer<float>& out, const juce::String& path)
{
    juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return 2;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            stream.writeFloat (out.getSample (ch, i)); // little-endian
    std::printf ("wrote %d samples x 2 channels to %s\n", out.getNumSamples(), file.getFullPathName().toRawUTF8());
    return 0;
}

// The aliasing of the init saw at three notes and of the saw with HARD SYNC at 0.5 on C6, at each
// HQ setting: energy between the harmonics against the harmonics, up to 20 kHz and up to Nyquist.
void printAliasing()
{
    constexpr int kWindow = 32768;
    constexpr double kSkipSeconds = 0.3;
    struct Case
    {
        const char* name;
        int note;
        float sync;
    };
    const Case cases[] {
        { "saw C4", 60, 0.0f }, { "saw C6", 84, 0.0f }, { "saw C7", 96, 0.0f }, { "sync C6", 84, 0.5f }
    };
    const char* hqNames[] { "1x", "2x", "4x" };
    for (int hq = kHq1x; hq <= kHq4x; ++hq)
        for (const auto& c : cases)
        {
            const auto samples = renderSawNote (c.note, hq, c.sync, kSkipSeconds, kWindow);
            const double f0 = 440.0 * std::exp2 ((c.note - 69) / 12.0);
            std::printf ("alias %s %s dB %.1f (to Nyquist %.1f)\n", hqNames[hq], c.name,
                         aliasingDb (samples, kBenchSampleRate, f0, 20000.0),
                         aliasingDb (samples, kBenchSampleRate, f0, kBenchSampleRate / 2));
            std::fflush (stdout);
        }
}

int run (const juce::StringArray& args)
{
    if (args.size() == 2 && args[0] == "--write-heavy-reference")
        return writeRender (renderHeavyReference(), args[1]);
    if (args.size() == 2 && args[0] == "--write-churn")
        return writeRender (renderChurn(), args[1]);
    if (args.size() == 2 && args[0] == "--write-init")
        return writeRender (renderInit8(), args[1]);

    // --only SCENARIO renders just that one; --seconds S sets the audio length per run.
    juce::String only;
    int onlyHq = -1;
    double seconds = -1.0;
    int runs = kRuns;
    for (int i = 0; i + 1 < args.size(); i += 2)
    {
        if (args[i] == "--only")
            only = args[i + 1];
        else if (args[i] == "--seconds")
            seconds = args[i + 1].getDoubleValue();
        else if (args[i] == "--runs")
            runs = std::max (1, args[i + 1].getIntValue());
        else if (args[i] == "--hq")
            onlyHq = args[i + 1].getIntValue() == 4 ? kHq4x : (args[i + 1].getIntValue() == 2 ? kHq2x : kHq1x);
        else
        {
            std::fprintf (stderr,
                          "usage: brimlark-bench [--only init8|heavy|factory-worst|alias|construct|memory|tables|editor|scan] [--hq 1|2|4]"
                          " [--seconds S] [--runs N]"
                          " | --write-heavy-reference FILE | --write-churn FILE | --write-init FILE\n");
            return 2;
        }
    }
    const auto wanted = [&] (const char* name) { return only.isEmpty() || only == name; };

    // Memory first: the peak resident set only ever grows.
    if (wanted ("memory"))
    {
        juce::AudioBuffer<float> buffer;
        const double before = peakResidentMiB();
        const double start = wallMilliseconds();
        auto first = std::make_unique<BrimlarkAudioProcessor>();
        printLine ("construct-first", "ms", wallMilliseconds() - start);
        setUpHeavy (*first, kHq1x);
        renderBlocks (*first, buffer, 4);
        const double afterFirst = peakResidentMiB();
        auto second = std::make_unique<BrimlarkAudioProcessor>();
        setUpHeavy (*second, kHq1x);
        renderBlocks (*second, buffer, 4);
        const double afterSecond = peakResidentMiB();
        // A further instance playing the init sound, whose rack takes no delay lines.
        auto init = std::make_unique<BrimlarkAudioProcessor>();
        setUpInit8 (*init, kHq1x);
        renderBlocks (*init, buffer, 4);
        const double afterInit = peakResidentMiB();
        printLine ("memory", "MiB", afterFirst - before);
        printLine ("memory-second", "MiB", afterSecond - afterFirst);
        printLine ("memory-second-init", "MiB", afterInit - afterSecond);
        const auto linesMiB = [] (const BrimlarkAudioProcessor& p)
        {
            std::size_t bytes = 0;
            for (const auto& bus : p.fxProcessors)
                bytes += bus->lineBytesHeld();
            return (double) bytes / (1024.0 * 1024.0);
        };
        printLine ("fx-lines-heavy", "MiB", linesMiB (*second));
        printLine ("fx-lines-init", "MiB", linesMiB (*init));
    }

    // Each at 1x, then 2x and 4x ("init8-2x"), or at the one --hq asks for.
    const char* suffixes[] { "", "-2x", "-4x" };
    for (int hq = kHq1x; hq <= kHq4x; ++hq)
    {
        if (onlyHq >= 0 && hq != onlyHq)
            continue;
        // Each speed line is followed by its stage line.
        const auto speed = [&] (const char* scenario, SetUp setUp, double defaultSeconds, const Render& render)
        {
            const auto name = juce::String (scenario) + suffixes[hq];
            StageTally stages;
            printLine (name.toRawUTF8(), "realtime",
                       realtimeFactor (setUp, hq, seconds > 0.0 ? seconds : defaultSeconds, runs, stages, render));
            printStages (name, stages);
        };
        if (wanted ("init8"))
            speed ("init8", setUpInit8, 10.0, renderBlocks);
        if (wanted ("heavy"))
            speed ("heavy", setUpHeavy, 2.0, renderBlocks);
        if (wanted ("factory-worst"))
        {
            PhraseLoop loop (kFactoryWorstProgram);
            speed ("factory-worst", setUpFactoryWorst, 4.0,
                   [&loop] (BrimlarkAudioProcessor& p, juce::AudioBuffer<float>& b, int n)
                   { loop.renderBlocks (p, b, n); });
        }
    }
    if (wanted ("alias"))
        printAliasing();

    // The wavetable editor's slowest operations, each on the message thread in one go.
    if (wanted ("tables"))
    {
        WavetableBank bank;
        printLine ("table-morph-spectral", "ms",
                   operationMilliseconds ([&] { bank.morphBetweenFramesSpectral (0, 0, 63, false); }));
        printLine ("table-morph-crossfade", "ms",
                   operationMilliseconds ([&] { bank.morphBetweenFramesCrossfade (0, 0, 63); }));
        printLine ("table-generator", "ms", operationMilliseconds ([&] { bank.applyAllFramesProcess (16); }));
        const auto tone = tenSecondTone();
        printLine ("table-import", "ms",
                   operationMilliseconds (
                       [&] { bank.importAudioDataAsWavetable (tone.getData(), tone.getSize(), "tone", nullptr); }));
    }

    if (wanted ("construct"))
    {
        std::vector<double> alone, besideFirst;
        for (int r = 0; r < kConstructRuns; ++r)
            alone.push_back (constructMilliseconds());
        const auto first = std::make_unique<BrimlarkAudioProcessor>();
        for (int r = 0; r < kConstructRuns; ++r)
            besideFirst.push_back (constructMilliseconds());
        printLine ("construct", "ms", median (alone));
        printLine ("construct-second", "ms", median (besideFirst));
    }

    if (wanted ("editor"))
        runEditorBench();
    if (wanted ("scan"))
    {
        const double ms = scanMilliseconds (runs);
        if (ms < 0.0)
        {
            std::fprintf (stderr, "scan: the generated library could not be written or was not listed whole\n");
            return 1;
        }
        printLine ("scan-5000", "ms", ms);
    }
    return 0;
}
} // namespace
} // namespace Brimlark::bench

int main (int argc, char* argv[])
{
    // Every processor scans (and creates) the user library of the home folder: a temporary one,
    // so the timings do not depend on the user's library and the scan scenario can fill it.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("brimlark-bench-home-" + juce::String (::getpid()));
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_DOCUMENTS_DIR");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceRuntime;
        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));
        result = Brimlark::bench::run (args);
    }
    home.deleteRecursively();
    return result;
}
