// What every factory program must pass when its phrase is played: the figures and the limits they are held to.
#pragma once

#include "catalogue/SoundFigures.h"

#include <juce_core/juce_core.h>

namespace Brimlark
{

constexpr double kMinPlayedRmsDb = -60.0;
constexpr double kMaxOnClipShare = 0.01;
constexpr double kMaxDcOffset = 0.01;

// The faults of a measured program as short texts ("silent", "tail 2.31 s"), empty when it passes.
// `tailLimitSeconds` is the tail length the plug-in reports to the host.
inline juce::StringArray programFaults (const SoundFigures& f, double tailLimitSeconds)
{
    juce::StringArray faults;
    if (! f.allFinite)
        faults.add ("not finite");
    if (f.rmsDb() <= kMinPlayedRmsDb)
        faults.add ("silent (" + juce::String (f.rmsDb(), 1) + " dBFS)");
    if (f.onClipShare > kMaxOnClipShare)
        faults.add ("on the clip " + juce::String (100.0 * f.onClipShare, 1) + " %");
    if (f.dcOffset > kMaxDcOffset)
        faults.add ("DC " + juce::String (100.0 * f.dcOffset, 2) + " %");
    if (f.tailSeconds > tailLimitSeconds)
        faults.add ("tail " + juce::String (f.tailSeconds, 2) + " s");
    return faults;
}

} // namespace Brimlark
