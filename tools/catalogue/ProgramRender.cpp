// A program's phrase rendered offline at 48 kHz in 512-sample blocks, timed on the rendering thread.
#include "catalogue/ProgramRender.h"

#include "catalogue/ProgramPhrases.h"
#include "render/OfflineRenderer.h"

#include <ctime>

namespace Brimlark
{
namespace
{
// CPU time of the calling thread only, through the POSIX thread clock; work done on other threads
// is not counted.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
}
} // namespace

ProgramRender renderProgramPhrase (BrimlarkAudioProcessor& processor, int program, std::optional<double> seconds)
{
    // Program first, then the seed, so the render's random draws start from kProgramRenderSeed
    // whatever loading the program itself did.
    processor.setCurrentProgram (program);
    processor.seedRandomGenerators (kProgramRenderSeed);

    const auto notes = programPhraseNotes (program);
    OfflineRenderSettings settings;
    settings.sampleRate = kProgramRenderRate;
    settings.blockSize = kProgramRenderBlock;
    settings.tempo = kPhraseTempo;
    settings.seconds = seconds;

    ProgramRender r;
    const double start = threadCpuSeconds();
    r.audio = renderToBuffer (processor, notesToSequence (notes), settings);
    r.cpuSeconds = threadCpuSeconds() - start;
    r.numSamples = r.audio.getNumSamples();
    // Example: the bass line ends at 1.95 s, so releaseSample is 93600 at 48 kHz.
    r.releaseSample = (int) std::llround (phraseEndSeconds (notes) * kProgramRenderRate);
    return r;
}

} // namespace Brimlark
