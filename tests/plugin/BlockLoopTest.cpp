#include "ProcessorFixture.h"

namespace Brimlark::testing
{
namespace
{
using BlockLoop = ProcessorFixture;

TEST_F (BlockLoop, ZeroLengthBlockLeavesBufferClearAndAppliesNoMidi)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    juce::AudioBuffer<float> empty (2, 0);
    processor->processBlock (empty, midi);
    EXPECT_EQ (processor->modWheelValue, 0.0f);

    renderBlock (64, midi);
    EXPECT_EQ (processor->modWheelValue, 1.0f);
}

TEST_F (BlockLoop, LowOrInvalidRatesFallBackTo44100)
{
    for (double rate : { 8000.0, 4000.0, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        prepare (rate, 512);
        EXPECT_EQ (processor->getCurrentSampleRate(), 44100.0) << rate;
        EXPECT_TRUE (allFinite (renderBlock (128)));
    }
    prepare (8001.0, 512);
    EXPECT_EQ (processor->getCurrentSampleRate(), 8001.0);
}

TEST_F (BlockLoop, TempoFallsBackTo120WhenTheHostGivesNoneAbove20)
{
    struct Case
    {
        bool report;
        std::optional<double> bpm;
        double expected;
    };
    for (const auto& c : { Case { false, {}, 120.0 }, Case { true, {}, 120.0 }, Case { true, 20.0, 120.0 },
                           Case { true, 0.0, 120.0 }, Case { true, 21.0, 21.0 }, Case { true, 140.0, 140.0 } })
    {
        playHead.reportPosition = c.report;
        playHead.bpm = c.bpm;
        renderBlock (32);
        EXPECT_EQ (processor->getCurrentBpm(), c.expected);
    }
}

TEST_F (BlockLoop, BlocksLargerThanAnnouncedAndOddSizesRenderFinite)
{
    prepare (48000.0, 64);
    for (int n : { 1, 7, 8, 9, 4096, 20000 })
    {
        const auto out = renderBlock (n);
        EXPECT_TRUE (allFinite (out)) << n;
    }
}

// Each voice mixes its sources, and adds them to the filters' inputs and sums, four samples at a
// time and any rest one by one. A source panned hard left, with nothing moving from step to step,
// must sound the same to the bit in blocks of eight and in blocks of odd lengths, and reach only the
// left side: by every kind of route, at the host rate and at twice it.
TEST (BlockLoopMixing, APannedSourceSoundsAlikeInBlocksOfAnyLength)
{
    struct Route
    {
        RouteDest dest;
        bool filtersOn;
    };
    for (const auto route : { Route { RouteDest::MainBus, false }, Route { RouteDest::Filter1, false },
                              Route { RouteDest::Filter2, false }, Route { RouteDest::Filter1And2, true } })
        for (const int hq : { 0, 1 })
        {
            std::array<std::unique_ptr<BrimlarkAudioProcessor>, 2> processors;
            for (auto& p : processors)
            {
                p = std::make_unique<BrimlarkAudioProcessor>();
                p->setRateAndBufferSizeDetails (48000.0, 512);
                p->prepareToPlay (48000.0, 512);
                p->global.oversampling = hq;
                p->oscs[0].enabled = false;
                p->sub.enabled = true;
                p->sub.pan = -1.0f;
                p->setChannelRouteDest (kChannelSub, (int) route.dest);
                p->filters[0].enabled = p->filters[1].enabled = route.filtersOn;
                p->handleMidiEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
            }
            const auto renderInBlocks = [] (BrimlarkAudioProcessor& p, const std::vector<int>& sizes)
            {
                std::vector<float> left, right;
                juce::MidiBuffer midi;
                for (const int n : sizes)
                {
                    juce::AudioBuffer<float> block (2, n);
                    block.clear();
                    p.processBlock (block, midi);
                    left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
                    right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + n);
                }
                return std::pair { left, right };
            };
            const std::vector<int> odd { 1, 2, 3, 5, 6, 7, 9, 13, 31, 3, 1, 7, 5, 11, 3, 5 }; // 112 samples in all
            const auto [oddLeft, oddRight] = renderInBlocks (*processors[0], odd);
            const auto [eightLeft, eightRight] = renderInBlocks (*processors[1], std::vector<int> (14, 8));
            ASSERT_EQ (oddLeft.size(), eightLeft.size());
            for (size_t i = 0; i < oddLeft.size(); ++i)
            {
                const auto where = "route " + std::to_string ((int) route.dest) + ", HQ " + std::to_string (hq)
                                   + ", sample " + std::to_string (i);
                ASSERT_EQ (oddLeft[i], eightLeft[i]) << where;
                ASSERT_EQ (oddRight[i], 0.0f) << where;
                ASSERT_EQ (eightRight[i], 0.0f) << where;
            }
            EXPECT_GT (std::fabs (oddLeft.back()), 0.0f);
        }
}

TEST_F (BlockLoop, GarbageMidiIsIgnoredSafely)
{
    juce::MidiBuffer midi;
    const juce::uint8 junk[][3] = { { 0x90, 0xFF, 0xFF }, { 0xE0, 0x7F, 0x7F }, { 0xF7, 0x00, 0x00 }, { 0xB0, 0x01, 0xC8 } };
    for (const auto& bytes : junk)
        midi.addEvent (bytes, 3, 0);
    const juce::uint8 single = 0x90;
    midi.addEvent (&single, 1, 0);
    const auto out = renderBlock (256, midi);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GE (processor->pitchBendValue, -1.0f);
    EXPECT_LE (processor->pitchBendValue, 1.0f);
    EXPECT_GE (processor->modWheelValue, 0.0f);
}

TEST_F (BlockLoop, ScopeAndMetersFollowTheOutput)
{
    renderBlock (300);
    // 300 samples advance the 256-entry ring position by 300 mod 256.
    EXPECT_EQ (processor->scopeWritePos, 300 % kScopeSize);
    EXPECT_EQ (processor->outputPeakLeft.load(), 0.0f);
    EXPECT_EQ (processor->activeVoiceCount.load(), 0);
}

// The output meter holds the block's loudest sample and the scope the mid signal of the last
// samples, whether the output stays below the clipper's knee or is driven into it.
TEST (BlockLoopOutput, MeterAndScopeFollowEverySample)
{
    for (const float masterGain : { 0.3f, 2.0f })
    {
        auto p = std::make_unique<BrimlarkAudioProcessor>();
        p->setRateAndBufferSizeDetails (48000.0, 512);
        p->prepareToPlay (48000.0, 512);
        // Fixed start phases: with random ones the chord's peak, and so whether it reaches the
        // clipper, changes from run to run.
        p->seedRandomGenerators (2024);
        p->global.masterGain = masterGain;
        p->oscs[1].enabled = p->oscs[2].enabled = p->sub.enabled = true;
        juce::MidiBuffer midi;
        for (const int note : { 36, 43, 48, 55, 60, 64, 67, 72 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
        juce::AudioBuffer<float> block (2, 301);
        for (int b = 0; b < 3; ++b) // the meters start from nothing only in the first block
        {
            block.clear();
            p->processBlock (block, midi);
            midi.clear();
        }
        float loudestLeft = 0.0f, loudestRight = 0.0f;
        for (const int length : { 301, 64, 100, 37, 512, 256, 129, 77 }) // the peak falls anywhere
        {
            p->outputPeakLeft.store (0.0f);
            p->outputPeakRight.store (0.0f);
            block.setSize (2, length, false, false, true);
            block.clear();
            p->processBlock (block, midi);

            loudestLeft = loudestRight = 0.0f;
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                loudestLeft = std::max (loudestLeft, std::fabs (block.getSample (0, i)));
                loudestRight = std::max (loudestRight, std::fabs (block.getSample (1, i)));
            }
            EXPECT_EQ (p->outputPeakLeft.load(), loudestLeft) << masterGain << " " << length;
            EXPECT_EQ (p->outputPeakRight.load(), loudestRight) << masterGain << " " << length;
        }
        if (masterGain > 1.0f)
        {
            EXPECT_GT (loudestLeft, 0.85f); // driven into the clipper
        }
        else
        {
            EXPECT_LT (loudestLeft, 0.85f);
        }
        for (int back = 1; back <= std::min (kScopeSize, block.getNumSamples()); ++back)
        {
            const int i = block.getNumSamples() - back;
            const auto pos = (size_t) ((p->scopeWritePos - back + kScopeSize) % kScopeSize);
            ASSERT_EQ (p->scopeRing[pos], (block.getSample (0, i) + block.getSample (1, i)) * 0.5f) << back;
        }
    }
}

// The scope ring holds the mid signal of the block's last samples wherever its position stood,
// also where the position was written from outside the ring (it is taken modulo the size).
TEST (BlockLoopOutput, ScopeRingFollowsTheOutputFromAnyPosition)
{
    struct Case
    {
        int startPos, length;
    };
    const Case cases[] { { 0, 512 }, { 1, 100 }, { 3, 300 }, { 254, 37 }, { 253, 256 }, { 300, 129 }, { -5, 64 } };
    for (const auto& c : cases)
    {
        auto p = std::make_unique<BrimlarkAudioProcessor>();
        p->setRateAndBufferSizeDetails (48000.0, 512);
        p->prepareToPlay (48000.0, 512);
        p->seedRandomGenerators (77);
        juce::MidiBuffer midi;
        for (const int note : { 45, 52, 57, 61 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        p->processBlock (block, midi);
        midi.clear();

        p->scopeRing.fill (99.0f);
        p->scopeWritePos = c.startPos;
        block.setSize (2, c.length, false, false, true);
        block.clear();
        p->processBlock (block, midi);

        const int start = (c.startPos % kScopeSize + kScopeSize) % kScopeSize;
        EXPECT_EQ (p->scopeWritePos, (start + c.length) % kScopeSize) << c.startPos;
        for (int i = 0; i < c.length; ++i)
        {
            if (c.length - i > kScopeSize)
                continue; // written over later in the block
            const auto pos = (size_t) ((start + i) % kScopeSize);
            ASSERT_EQ (p->scopeRing[pos], (block.getSample (0, i) + block.getSample (1, i)) * 0.5f)
                << c.startPos << " " << c.length << " " << i;
        }
        for (int k = c.length; k < kScopeSize; ++k)
            ASSERT_EQ (p->scopeRing[(size_t) ((start + k) % kScopeSize)], 99.0f) << c.startPos << " " << k;
        EXPECT_GT (std::fabs (block.getSample (0, c.length - 1)), 0.0f) << c.startPos;
    }
}

// Without an active slot the voices take several control steps at once. Two processors play the
// same script, one of them held to a step at a time: every sample, meter and LFO must agree, through
// attacks, glides, curved envelopes, odd block sizes, a slot switched on and off again (its EQ
// modulation must clear on the same sample) and releases that end the quiet runs.
TEST (BlockLoopRuns, SeveralStepsAtOnceSoundAsOneStepAtATime)
{
    const auto setUp = [] (BrimlarkAudioProcessor& p, bool longRuns)
    {
        p.setRateAndBufferSizeDetails (48000.0, 512);
        p.prepareToPlay (48000.0, 512);
        p.seedRandomGenerators (7);
        p.setLongVoiceRunsAllowed (longRuns);

        p.oscs[0].unison = 4;
        p.oscs[0].warp1Mode = (int) WarpMode::SkewPlus;
        p.oscs[0].warp1Amt = 0.3f;
        p.oscs[1].enabled = true;
        // An engine whose formula follows the note's clock, its copies in groups.
        p.oscs[1].mode = (int) OscEngineMode::Granular;
        p.oscs[1].unison = 3;
        p.sub.enabled = true;
        p.noise.enabled = true;
        p.setChannelRouteDest (kChannelOscB, (int) RouteDest::Filter1And2);
        p.setChannelRouteDest (kChannelSub, (int) RouteDest::Filter2);
        p.setChannelRouteDest (kChannelNoise, (int) RouteDest::Bus1);
        p.filters[0].enabled = true;
        p.filters[1].enabled = true;
        p.filters[1].model = (int) FilterModel::ResoCombPlus;
        p.fxBuses[1].addUnitToChain (FXUnitType::Delay, true);
        p.fxBuses[1].syncUnitsToFirstInstances();
        p.masterEQ.bands[1].enabled = true;
        p.masterEQ.bands[1].gainDb = 4.0f;

        p.envelopes[0] = { 0.03f, 0.01f, 0.2f, 0.6f, 0.05f, 0.4f, -0.5f, 0.3f };
        p.envelopes[1] = { 0.2f, 0.0f, 0.5f, 0.2f, 0.3f, -0.7f, 0.6f, 0.0f };
        p.global.portaTime = 0.05f;
        p.lfos[0].trigMode = kLfoFree;
        p.lfos[0].bpmSync = false;
        p.lfos[0].rateHz = 3.3f;
        p.lfos[1].delay = 0.2f;
        p.lfos[1].rise = 0.3f;
    };
    auto longRuns = std::make_unique<BrimlarkAudioProcessor>();
    auto stepByStep = std::make_unique<BrimlarkAudioProcessor>();
    setUp (*longRuns, true);
    setUp (*stepByStep, false);

    struct Block
    {
        int samples;
        std::vector<juce::MidiMessage> events;
        std::function<void (BrimlarkAudioProcessor&)> change;
    };
    const auto none = [] (BrimlarkAudioProcessor&) {};
    const auto onNote = [] (int n) { return juce::MidiMessage::noteOn (1, n, (juce::uint8) 90); };
    const auto offNote = [] (int n) { return juce::MidiMessage::noteOff (1, n); };
    const std::vector<Block> script {
        { 512, { onNote (48), onNote (55) }, none },
        { 100, {}, none },
        { 37, { onNote (60) }, none },
        { 512, {}, [] (BrimlarkAudioProcessor& p)
          { p.assignModulation ((int) ModSource::Cycle1, (int) ModDestination::MasterEqB1Freq + 3, 0.5f); } },
        { 200, {}, none },
        { 8, {}, [] (BrimlarkAudioProcessor& p) { p.modSlots[0].bypassed = true; } },
        { 13, {}, none },
        { 512, { offNote (55), juce::MidiMessage::pitchWheel (1, 12000) }, none },
        { 2048, {}, none },
        { 300, { offNote (48), offNote (60) }, none },
        { 2110, {}, none }, // the last release ends in this block's last run
        { 600, {}, none },
        { 777, { onNote (67) }, none },
        { 4096, {}, none },
    };

    for (size_t b = 0; b < script.size(); ++b)
    {
        const auto& block = script[b];
        std::array<juce::AudioBuffer<float>, 2> out;
        std::array<BrimlarkAudioProcessor*, 2> processors { longRuns.get(), stepByStep.get() };
        for (size_t k = 0; k < 2; ++k)
        {
            block.change (*processors[k]);
            juce::MidiBuffer midi;
            for (const auto& e : block.events)
                midi.addEvent (e, 0);
            out[k].setSize (2, block.samples);
            out[k].clear();
            processors[k]->processBlock (out[k], midi);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.samples; ++i)
                ASSERT_EQ (out[0].getSample (ch, i), out[1].getSample (ch, i)) << "block " << b << " sample " << i;
        for (size_t c = 0; c < kNumMixerChannels; ++c)
        {
            EXPECT_EQ (longRuns->mixerStrips[c].peakLeft, stepByStep->mixerStrips[c].peakLeft) << b << " " << c;
            EXPECT_EQ (longRuns->mixerStrips[c].peakRight, stepByStep->mixerStrips[c].peakRight) << b << " " << c;
        }
        for (size_t l = 0; l < kNumLfos; ++l)
        {
            EXPECT_EQ (longRuns->lfos[l].phase, stepByStep->lfos[l].phase) << b << " " << l;
            EXPECT_EQ (longRuns->lfos[l].output, stepByStep->lfos[l].output) << b << " " << l;
        }
        for (size_t v = 0; v < kNumVoices; ++v)
            for (size_t e = 0; e < kNumEnvelopes; ++e)
                EXPECT_EQ (longRuns->voices[v].envelopes[e].level, stepByStep->voices[v].envelopes[e].level);
    }
    EXPECT_GT (longRuns->mixerStrips[kChannelOutput].peakLeft, 0.0f);
}

} // namespace
} // namespace Brimlark::testing
