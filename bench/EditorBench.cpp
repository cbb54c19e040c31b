// The editor's cost per 16 ms tick (refresh and a full repaint into an image) on every page, and of a
// zone rebuild and a knob probe, with 16 voices and 8 matrix slots playing.
#include "EditorBench.h"
#include "BenchScenarios.h"
#include "RigServices.h"
#include "editor/BrimlarkAudioProcessorEditor.h"
#include "editor/panels/HeaderBar.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace Brimlark::bench
{
namespace
{
constexpr int kTicks = 300;
constexpr int kWarmUpTicks = 10;
constexpr int kRebuilds = 400;
constexpr int kProbes = 200;

// CPU time of the calling thread only, in milliseconds, so work done on other threads is not
// counted.
double threadCpuMs()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return 1000.0 * (double) ts.tv_sec + 1.0e-6 * (double) ts.tv_nsec;
}

// Uses index floor(fraction * size), clamped to the last element; with 300 values, 0.5 gives index
// 150 and 0.99 gives index 297.
double percentile (std::vector<double> values, double fraction)
{
    std::sort (values.begin(), values.end());
    const auto index = std::min (values.size() - 1, (std::size_t) (fraction * (double) values.size()));
    return values[index];
}

void print (const juce::String& name, double ms)
{
    std::printf ("%s ms %.3f\n", name.toRawUTF8(), ms);
    std::fflush (stdout);
}

// A page index plus an overlay index to show on top of it.
struct View
{
    const char* name;
    int page, overlay;
};
} // namespace

void runEditorBench()
{
    // Sets one named sans-serif typeface, so text in the repaints does not depend on the system's
    // default font.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("DejaVu Sans");
    auto processor = std::make_unique<BrimlarkAudioProcessor>();
    // Eight blocks are rendered before the editor is built, so it opens onto voices already
    // playing.
    setUpHeavy (*processor);
    juce::AudioBuffer<float> buffer;
    renderBlocks (*processor, buffer, 8);

    BrimlarkAudioProcessorEditor editor (*processor, std::make_unique<snap::RigServices>());
    // Stops the editor's own timer, so timerCallback runs only when the loop below calls it.
    editor.stopTimer();
    // An off-screen image the size of the editor; each tick repaints the whole editor into it.
    juce::Image image (juce::Image::ARGB, BrimlarkAudioProcessorEditor::kWidth, BrimlarkAudioProcessorEditor::kHeight,
                       false);
    const auto tick = [&]
    {
        editor.timerCallback();
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    };

    // Six views; arp-steps is page 0 with overlay 3.
    for (const auto& view : { View { "synth", 0, 0 }, View { "rack", 2, 0 }, View { "spectrum", 4, 0 },
                              View { "patchbay", 3, 0 }, View { "console", 1, 0 }, View { "arp-steps", 0, 3 } })
    {
        editor.switchToPage (view.page);
        editor.setOverlay (view.overlay);
        // Each view is timed twice: once plain, and once with zonesDirty set before every tick.
        for (const bool automated : { false, true })
        {
            std::vector<double> ms;
            for (int t = 0; t < kWarmUpTicks + kTicks; ++t)
            {
                renderBlocks (*processor, buffer, 1); // the scope and meters move between ticks
                if (automated)
                    processor->zonesDirty = true; // automation every block: a rebuild every tick
                const double start = threadCpuMs();
                tick();
                // The first kWarmUpTicks ticks are run but not recorded.
                if (t >= kWarmUpTicks)
                    ms.push_back (threadCpuMs() - start);
            }
            const juce::String name = juce::String ("editor-tick") + (automated ? "-automated-" : "-") + view.name;
            print (name, percentile (ms, 0.5));
            print (name + "-p99", percentile (ms, 0.99));
        }
    }

    // Rebuilds are timed on page 0.
    editor.switchToPage (0);
    std::vector<double> rebuilds;
    for (int r = 0; r < kRebuilds; ++r)
    {
        const double start = threadCpuMs();
        editor.rebuildInteractiveZones();
        rebuilds.push_back (threadCpuMs() - start);
    }
    print ("editor-rebuild", percentile (rebuilds, 0.5));

    // Takes the first knob, so page 0 must have at least one; the same knob is probed with its
    // current value each time.
    const auto& knob = editor.getZones().knobs.front();
    std::vector<double> probes;
    for (int r = 0; r < kProbes; ++r)
    {
        const double start = threadCpuMs();
        editor.getHostGestures().probeKnob (knob.onChange, knob.value);
        probes.push_back (threadCpuMs() - start);
    }
    print ("editor-probe", percentile (probes, 0.5));
}

} // namespace Brimlark::bench
