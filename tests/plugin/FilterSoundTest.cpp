/*
 * Renders note 45 through filter 1 and reads the levels of three of its harmonics, comparing them
 * with a render where the filter is off. measure sets the filter model, or turns the filter off
 * when the model is negative, and then clears voices. It then renders half a second and measures
 * the left channel after the first 0.1 s. Each test subtracts a dry measure from a filtered one,
 * so only the filter's own gain is checked against the shape its model should have.
 */
#include "ProcessorFixture.h"
#include "TestAudio.h"

namespace Brimlark::testing
{
namespace
{
// A 110 Hz saw (table 0 at position 0) through filter 1 with its cutoff at 1 kHz; the gains
// are measured on harmonics well below, at and well above the cutoff.
class FilterSound : public ProcessorFixture
{
protected:
    static constexpr double kFundamental = 110.0;

    void SetUp() override
    {
        ProcessorFixture::SetUp();
        // Both settings are fixed so every measure call renders the same source and dry and
        // filtered results can be subtracted.
        processor->oscs[0].randPhase = 0.0f;
        processor->oscs[0].wtPos = 0.0f;
    }

    struct Response
    {
        double low, mid, high; // dB at 220 Hz, 990 Hz and 4400 Hz
    };

    Response measure (int model, float resonance = 0.0f)
    {
        auto& f = processor->filters[0];
        // A negative model switches the filter off but leaves its model unchanged, which the
        // disabled-filter test relies on.
        f.enabled = model >= 0;
        if (model >= 0)
            f.model = model;
        f.cutoffHz = 1000.0f;
        f.resonance = resonance;
        // The notes-off render and re-prepare clear the previous note and filter state, so each
        // measurement starts from silence.
        render (2400, { { 0, juce::MidiMessage::allNotesOff (1) } });
        processor->prepareToPlay (48000.0, 512);
        const auto audio = render (24000, { { 0, on (45) } });
        const auto* x = audio.getReadPointer (0);
        // The window starts at sample 4800, skipping the note's first 0.1 s, and runs to the end
        // of the render.
        return { toDb (toneMagnitude (x, 4800, 19200, 220.0, 48000.0)), toDb (toneMagnitude (x, 4800, 19200, 990.0, 48000.0)),
                 toDb (toneMagnitude (x, 4800, 19200, 4400.0, 48000.0)) };
    }
};

TEST_F (FilterSound, EachModelShapesARenderedSaw)
{
    const auto dry = measure (-1);
    enum Shape { LowPass, HighPass, BandPass, Notch, Comb, Flat };
    struct Case
    {
        int model;
        Shape shape;
    };
    const Case cases[] {
        { (int) FilterModel::LadderLp6, LowPass }, { (int) FilterModel::LadderLp12, LowPass },
        { (int) FilterModel::LadderLp18, LowPass }, { (int) FilterModel::LadderLp24, LowPass },
        { (int) FilterModel::StateLp12, LowPass }, { (int) FilterModel::StateLp24, LowPass },
        { (int) FilterModel::StateHp12, HighPass }, { (int) FilterModel::StateHp24, BandPass },
        { (int) FilterModel::StateBp12, BandPass }, { (int) FilterModel::StateBp24, BandPass },
        { (int) FilterModel::StateNotch, Notch }, { (int) FilterModel::StagePhase, Notch },
        { (int) FilterModel::ResoCombPlus, Comb }, { (int) FilterModel::ResoCombMinus, Comb },
        { (int) FilterModel::JetFlange, Comb }, { (int) FilterModel::VowelI, BandPass },
        { (int) FilterModel::VowelII, BandPass }, { (int) FilterModel::HowlLp, LowPass },
        { (int) FilterModel::Diode303, LowPass }, { (int) FilterModel::Hornet, LowPass },
        { (int) FilterModel::TiltIsolator, LowPass }, { (int) FilterModel::Ms35Lp, LowPass },
        { (int) FilterModel::ZeroDelaySvf, LowPass },
    };
    for (const auto& c : cases)
    {
        const auto r = measure (c.model);
        // Subtracting dry removes the saw's own slope: its nth harmonic has about 1/n amplitude,
        // so 4400 Hz already sits about 26 dB below 220 Hz before any filtering.
        const double low = r.low - dry.low, mid = r.mid - dry.mid, high = r.high - dry.high;
        const auto name = getFilterModelName (c.model);
        switch (c.shape)
        {
            case LowPass:
                EXPECT_GT (low, -3.0) << name;
                // A low-pass must keep 220 Hz within 3 dB and put 4400 Hz at least 5 dB below it.
                EXPECT_LT (high, low - 5.0) << name;
                break;
            case HighPass:
                EXPECT_GT (high, -3.0) << name;
                // The high-pass needs a wider 12 dB margin between its passband and 220 Hz.
                EXPECT_LT (low, high - 12.0) << name;
                break;
            case BandPass:
                EXPECT_GT (mid, low) << name;
                // The 990 Hz tone, next to the cutoff, must rise above both sides and clear 4400
                // Hz by 3 dB.
                EXPECT_GT (mid, high + 3.0) << name;
                break;
            case Notch:
                EXPECT_LT (mid, low - 12.0) << name;
                EXPECT_LT (mid, high - 12.0) << name;
                break;
            case Comb:
            case Flat:
                // The comb at 1 kHz has its teeth at multiples of 1 kHz; it changes the spectrum.
                EXPECT_GT (std::abs (low) + std::abs (mid) + std::abs (high), 1.0) << name;
                break;
        }
    }
}

TEST_F (FilterSound, SeriesFilteringStacksBothFilters)
{
    const auto dry = measure (-1);
    const auto one = measure ((int) FilterModel::StateLp12);
    // Filter 2 takes filter 1's settings. measure then sets filter 1 to the same model, and with
    // the route below the signal passes both filters in series.
    processor->filters[1] = processor->filters[0];
    processor->setChannelRouteDest (kChannelFilter1, (int) RouteDest::Filter2);
    const auto both = measure ((int) FilterModel::StateLp12);
    // If one stage takes 4400 Hz down by 20 dB, two must take it down by 40 dB, give or take 3.
    EXPECT_NEAR ((both.high - dry.high), 2.0 * (one.high - dry.high), 3.0) << "two 12 dB stages in series";
    EXPECT_LT (both.high, one.high - 15.0);
}

TEST_F (FilterSound, DisabledFilterPassesTheSourceUnchanged)
{
    const auto dry = measure (-1);
    // The filter stays off, since measure(-1) disables it again, so a model change must leave the
    // output the same to within 1e-6 dB.
    processor->filters[0].model = (int) FilterModel::StateHp24;
    const auto again = measure (-1);
    EXPECT_NEAR (again.low, dry.low, 1e-6);
    EXPECT_NEAR (again.high, dry.high, 1e-6);
}
} // namespace
} // namespace Brimlark::testing
