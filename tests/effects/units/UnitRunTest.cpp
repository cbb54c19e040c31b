// Every unit's run form against its sample function: the bus plays runs, the unit tests call the
// sample function, and both must give the same samples to the last bit.
#include "effects/units/Chorus.h"
#include "effects/units/Compressor.h"
#include "effects/units/Delay.h"
#include "effects/units/Distortion.h"
#include "effects/units/Ensemble3D.h"
#include "effects/units/Equalizer.h"
#include "effects/units/FilterUnit.h"
#include "effects/units/Flanger.h"
#include "effects/units/Phaser.h"
#include "effects/units/PrismShift.h"
#include "effects/units/Reverb.h"
#include "effects/units/StereoImager.h"

#include "../EffectTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace Brimlark
{
namespace
{
using namespace test;
using T = FXUnitType;
constexpr float kBpm = 128.0f;

using SampleFunction = void (*) (float&, float&, const FXUnitParams&, SingleFXSlotProcessor&, float);

struct UnitForms
{
    T type;
    SampleFunction sample;
    UnitRunFunction run;
};

// The sample functions that take a tempo, at kBpm.
template <void (*Process) (float&, float&, const FXUnitParams&, SingleFXSlotProcessor&, float, float) noexcept>
void atTempo (float& l, float& r, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr)
{
    Process (l, r, p, s, sr, kBpm);
}

template <void (*Process) (float&, float&, const FXUnitParams&, SingleFXSlotProcessor&, float) noexcept>
void untimed (float& l, float& r, const FXUnitParams& p, SingleFXSlotProcessor& s, float sr)
{
    Process (l, r, p, s, sr);
}

const UnitForms kUnits[] = {
    { T::Chorus, untimed<processChorus>, processChorusRun },
    { T::Compressor, untimed<processCompressor>, processCompressorRun },
    { T::Delay, atTempo<processDelay>, processDelayRun },
    { T::Distortion, untimed<processDistortion>, processDistortionRun },
    { T::Ensemble3D, untimed<processEnsemble3D>, processEnsemble3DRun },
    { T::Equalizer, untimed<processEqualizer>, processEqualizerRun },
    { T::Filter, untimed<processFilterUnit>, processFilterUnitRun },
    { T::Flanger, atTempo<processFlanger>, processFlangerRun },
    { T::Phaser, atTempo<processPhaser>, processPhaserRun },
    { T::PrismShift, atTempo<processPrismShift>, processPrismShiftRun },
    { T::Reverb, untimed<processReverb>, processReverbRun },
    { T::StereoImager, untimed<processStereoImager>, processStereoImagerRun },
};

std::unique_ptr<SingleFXSlotProcessor> stateFor (T type)
{
    auto state = std::make_unique<SingleFXSlotProcessor>();
    state->takeLines ((int) type);
    state->attachLines ((int) type);
    return state;
}
} // namespace

TEST (UnitRunTest, RunsGiveWhatTheSampleFunctionGives)
{
    // Runs shorter and longer than a bus's, one sample alone, and lengths that split unevenly.
    const int lengths[] = { 16, 1, 40, 5, 23, 16, 3 };
    for (const auto& unit : kUnits)
    {
        auto p = makeFXUnitDefaults ((int) unit.type);
        p.enabled = true;
        p.mix = 0.8f;
        auto bySample = stateFor (unit.type), byRun = stateFor (unit.type);
        // Long enough for the modulated taps of the chorus and the ensemble to reach back into the signal.
        Stereo in { makeNoise (0.7f, 2000, 5), makeNoise (0.7f, 2000, 9) };
        const Stereo expected = renderUnit (unit.sample, p, in, bySample.get());

        Stereo out = in;
        int at = 0;
        for (std::size_t k = 0; at < (int) in.l.size(); ++k)
        {
            const int end = std::min (at + lengths[k % std::size (lengths)], (int) in.l.size());
            ASSERT_EQ (unit.run (out.l.data(), out.r.data(), at, end, p, *byRun, kSampleRate, kBpm), end);
            at = end;
        }
        EXPECT_EQ (out.l, expected.l) << (int) unit.type;
        EXPECT_EQ (out.r, expected.r) << (int) unit.type;
        EXPECT_GT (rms (out.l, 0, out.l.size()), 0.0f) << (int) unit.type;
    }
}

} // namespace Brimlark
