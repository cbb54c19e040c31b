// The factory programs: what chosen recipes set, and that all 256 load repeatably and sound sane when played.
#include "TestAudio.h"
#include "catalogue/ProgramChecks.h"
#include "catalogue/ProgramPhrases.h"
#include "catalogue/ProgramRender.h"
#include "effects/EffectTails.h"
#include "plugin/ProcessorFixture.h"
#include "presets/FactoryPresetBank.h"

#include <functional>

namespace Brimlark::testing
{
namespace
{
using P = BrimlarkAudioProcessor;

// One modulation-matrix slot in typed form, for comparing a recipe's slots field by field.
struct SlotExpectation
{
    ModSource source;
    ModDestination destination;
    float amount;
};

// The matrix slots in use, in order, as (source, destination, amount).
std::vector<SlotExpectation> usedSlots (const P& p)
{
    // A slot counts as used when its source or its destination is non-zero. Used slots keep their
    // matrix order, and empty ones are skipped.
    std::vector<SlotExpectation> out;
    for (const auto& slot : p.modSlots)
        if (slot.source != 0 || slot.destination != 0)
            out.push_back ({ (ModSource) slot.source, (ModDestination) slot.destination, slot.amount });
    return out;
}

// Copies bus 0's chain order into a vector, so a check can compare both content and order against
// a braced list.
std::vector<FXUnitType> mainChain (const P& p)
{
    const auto& chain = p.fxBuses[0].chainOrder;
    return { chain.begin(), chain.end() };
}

// Indexes bus 0's units by the numeric value of the type. Whether that unit is in the chain is
// checked separately, through mainChain.
const FXUnitParams& unitOf (const P& p, FXUnitType type)
{
    return p.fxBuses[0].units[(size_t) type];
}

// Nine used slots come before a recipe's own slots. Program 1 expects 9 + 3 = 12 used slots and
// reads its three from index 9.
constexpr int kPreludeSlots = 9;

// The program number as passed to setCurrentProgram, a label for the failure trace, and a check
// run on the processor once that program has loaded.
struct RecipeCase
{
    int program;
    const char* what;
    std::function<void (const P&)> check;
};

// Each check reads only chosen fields. Fields a recipe leaves alone are covered by the whole-bank
// test further down.
const std::vector<RecipeCase> kRecipeCases {
    { 1, "sub 808 glide: legato glide, direct sub, valve drive, deep ladder, its own three slots",
      [] (const P& p)
      {
          // The name, category and description strings are compared exactly.
          EXPECT_EQ (p.presetName, "Submarine 808 Glide");
          EXPECT_EQ (p.categoryName, "Bass & Reese");
          EXPECT_EQ (p.description, "Sub, 808 & Deep Bass (01-08)");
          EXPECT_TRUE (p.global.monoMode);
          EXPECT_EQ (p.global.polyphony, 1);
          EXPECT_FLOAT_EQ (p.global.masterGain, 0.76f);
          EXPECT_TRUE (p.global.legato);
          EXPECT_TRUE (p.global.portaAlways);
          EXPECT_FLOAT_EQ (p.global.portaTime, 0.065f);
          EXPECT_TRUE (p.sub.enabled);
          EXPECT_EQ (p.sub.shape, 0);
          EXPECT_EQ (p.sub.dest, (int) RouteDest::DirectOut);
          EXPECT_EQ (p.oscs[0].warp1Mode, (int) WarpMode::ValveDrive);
          EXPECT_FALSE (p.oscs[1].enabled);
          EXPECT_EQ (p.filters[0].model, (int) FilterModel::LadderLp24);
          EXPECT_FLOAT_EQ (p.filters[0].cutoffHz, 155.0f);
          const auto slots = usedSlots (p);
          // An ASSERT inside the lambda returns only from the lambda. A wrong count therefore
          // skips the indexed reads below, while the outer loop goes on to the next program.
          ASSERT_EQ (slots.size(), (size_t) kPreludeSlots + 3);
          const SlotExpectation own[] { { ModSource::Env2, ModDestination::Filter1Cutoff, 0.28f },
                                        { ModSource::Velocity, ModDestination::Filter1Cutoff, 0.36f },
                                        { ModSource::Env3, ModDestination::WaveAPitch, 0.14f } };
          for (size_t i = 0; i < 3; ++i)
          {
              EXPECT_EQ (slots[kPreludeSlots + i].source, own[i].source) << i;
              EXPECT_EQ (slots[kPreludeSlots + i].destination, own[i].destination) << i;
              EXPECT_FLOAT_EQ (slots[kPreludeSlots + i].amount, own[i].amount) << i;
          }
          EXPECT_TRUE (mainChain (p).empty());
          // The arpeggiator and clip player have preset indices stored even while both are
          // disabled.
          EXPECT_EQ (p.arp.bankPresetIndex, 4);
          EXPECT_FALSE (p.arp.enabled);
          EXPECT_EQ (p.clip.bankPresetIndex, 5);
          EXPECT_FALSE (p.clip.enabled);
      } },
    { 4, "organ roller: OSC B a fifth up into filter 1, legato off",
      [] (const P& p)
      {
          EXPECT_FALSE (p.global.legato);
          EXPECT_TRUE (p.oscs[1].enabled);
          EXPECT_EQ (p.oscs[1].semitone, 7);
          EXPECT_EQ (p.oscs[1].dest, (int) RouteDest::Filter1);
          EXPECT_EQ (p.filters[0].model, (int) FilterModel::LadderLp18);
          EXPECT_EQ (p.sub.dest, (int) RouteDest::Filter1);
          EXPECT_FLOAT_EQ (p.modSlots[kPreludeSlots].amount, 0.48f);
      } },
    { 9, "cyber reese: seven copies, synced LFO at 1/2, chorus then imager",
      [] (const P& p)
      {
          EXPECT_EQ (p.oscs[0].unison, 7);
          EXPECT_FLOAT_EQ (p.oscs[0].wtPos, 0.18f);
          EXPECT_TRUE (p.lfos[0].bpmSync);
          EXPECT_EQ (p.lfos[0].syncDiv, 2);
          // Comparing whole vectors fails on a missing or extra unit, and on the same units in
          // another order.
          EXPECT_EQ (mainChain (p), (std::vector<FXUnitType> { FXUnitType::Chorus, FXUnitType::StereoImager }));
          EXPECT_FLOAT_EQ (unitOf (p, FXUnitType::Chorus).mix, 0.28f);
          EXPECT_TRUE (p.fxBuses[0].rackSlots[0].enabled);
      } },
    { 14, "dual-filter reese: OSC B through a panned band-pass filter 2",
      [] (const P& p)
      {
          EXPECT_EQ (p.oscs[1].dest, (int) RouteDest::Filter2);
          EXPECT_TRUE (p.filters[1].enabled);
          EXPECT_EQ (p.filters[1].model, (int) FilterModel::StateBp12);
          EXPECT_FLOAT_EQ (p.filters[1].pan, 0.35f);
          EXPECT_FLOAT_EQ (p.filters[0].pan, -0.35f);
          // Worked: 0.18 + 0.08 × 5 = 0.58.
          EXPECT_FLOAT_EQ (p.oscs[0].wtPos, 0.18f + 0.08f * 5.0f);
          EXPECT_FLOAT_EQ (p.oscs[1].fineCents, 19.0f);
      } },
    { 16, "frequency-shifted reese: chorus, prism shift, imager",
      [] (const P& p)
      {
          EXPECT_EQ (mainChain (p), (std::vector<FXUnitType> { FXUnitType::Chorus, FXUnitType::PrismShift,
                                                               FXUnitType::StereoImager }));
          EXPECT_FLOAT_EQ (unitOf (p, FXUnitType::PrismShift).param1, 0.53f);
          EXPECT_FLOAT_EQ (p.fxBuses[0].rackSlots[1].mix, 0.32f);
      } },
    { 17, "acid pluck: no sub, diode filter, one copy",
      [] (const P& p)
      {
          EXPECT_FALSE (p.sub.enabled);
          // EXPECT_FLOAT_EQ is not used for enum fields; routes are compared as their int values.
          EXPECT_EQ (p.sub.dest, (int) RouteDest::Filter1); // routed even though silent
          EXPECT_EQ (p.filters[0].model, (int) FilterModel::Diode303);
          EXPECT_FLOAT_EQ (p.filters[0].resonance, 0.68f);
          EXPECT_EQ (p.oscs[0].unison, 1);
          EXPECT_TRUE (p.global.legato);
      } },
    { 28, "triplet wobble: a drawn three-point LFO at 1/2 triplet",
      [] (const P& p)
      {
          const auto& lfo = p.lfos[0];
          EXPECT_TRUE (lfo.triplet);
          EXPECT_EQ (lfo.syncDiv, 3);
          // Guards the reads of nodes[1], which need at least two nodes.
          ASSERT_EQ (lfo.nodes.size(), 3u);
          EXPECT_FLOAT_EQ (lfo.nodes[1].x, 0.5f);
          EXPECT_FLOAT_EQ (lfo.nodes[1].y, 1.0f);
          EXPECT_EQ (p.oscs[0].warp1Mode, (int) WarpMode::PulseWidth);
          EXPECT_EQ (mainChain (p), (std::vector<FXUnitType> { FXUnitType::Ensemble3D, FXUnitType::Compressor }));
      } },
    { 35, "stadium lead: mono, stacked fifths, OSC B a fifth up",
      [] (const P& p)
      {
          EXPECT_TRUE (p.global.monoMode);
          EXPECT_EQ (p.oscs[0].unisonStack, 3);
          EXPECT_EQ (p.oscs[1].semitone, 7);
          EXPECT_EQ (p.oscs[1].bank, 1);
          EXPECT_EQ (mainChain (p).size(), 3u);
      } },
    { 42, "hard-sync sweep: sync at 0.38, envelope 2 on twist",
      [] (const P& p)
      {
          EXPECT_EQ (p.oscs[0].warp1Mode, (int) WarpMode::HardSync);
          EXPECT_FLOAT_EQ (p.oscs[0].warp1Amt, 0.38f);
          EXPECT_FLOAT_EQ (p.filters[0].resonance, 0.35f);
          // back() is the last used slot, which is the recipe's own final slot.
          EXPECT_EQ (usedSlots (p).back().destination, ModDestination::WaveATwist1);
          EXPECT_FLOAT_EQ (p.lfos[0].delay, 0.22f);
      } },
    { 47, "triangle solo: OSC A alone with its warp off",
      [] (const P& p)
      {
          EXPECT_FALSE (p.oscs[1].enabled);
          EXPECT_EQ (p.oscs[1].dest, (int) RouteDest::Filter1);
          EXPECT_EQ (p.oscs[0].warp1Mode, (int) WarpMode::Off);
          EXPECT_FLOAT_EQ (p.filters[0].cutoffHz, 2600.0f);
      } },
    { 64, "ocarina: granular voice with pink breath into filter 1",
      [] (const P& p)
      {
          EXPECT_TRUE (p.noise.enabled);
          EXPECT_EQ (p.noise.type, 2);
          EXPECT_EQ (p.noise.dest, (int) RouteDest::Filter1);
          EXPECT_TRUE (p.global.monoMode);
          EXPECT_FLOAT_EQ (p.oscs[0].wtPos, 0.48f);
      } },
    { 72, "sub-lined pad: slowest attack and release of its bank, free LFO",
      [] (const P& p)
      {
          // Worked: the attack is 0.28 + 0.63 = 0.91 s and the release is 1.15 + 1.26 = 2.41 s.
          // This is the 2.41 s release the tail test relies on.
          EXPECT_FLOAT_EQ (p.envelopes[0].attackSec, 0.28f + 0.09f * 7.0f);
          EXPECT_FLOAT_EQ (p.envelopes[0].releaseSec, 1.15f + 0.18f * 7.0f);
          // Envelope 2 scales envelope 1: 1.2 × 0.91 = 1.092 s for the attack and 0.9 × 2.41 =
          // 2.169 s for the release.
          EXPECT_FLOAT_EQ (p.envelopes[1].attackSec, 1.2f * (0.28f + 0.09f * 7.0f));
          EXPECT_FLOAT_EQ (p.envelopes[1].releaseSec, 0.9f * (1.15f + 0.18f * 7.0f));
          EXPECT_EQ (p.lfos[0].trigMode, kLfoFree);
          EXPECT_FALSE (p.lfos[0].bpmSync);
          // Worked: 0.2 + 0.35 = 0.55 Hz.
          EXPECT_FLOAT_EQ (p.lfos[0].rateHz, 0.2f + 0.05f * 7.0f);
          EXPECT_TRUE (p.sub.enabled);
          EXPECT_FLOAT_EQ (unitOf (p, FXUnitType::Reverb).param1, 0.78f);
      } },
    { 75, "frozen crystal: OSC B reads the table three entries on",
      [] (const P& p)
      {
          EXPECT_EQ (p.oscs[0].bank, 10);
          EXPECT_EQ (p.oscs[1].bank, 9); // entry (2 + 3) mod 8 of 5, 16, 10, 18, 14, 9, 5, 10
          EXPECT_EQ (p.oscs[1].octave, 1);
          // Worked: 0.55 + 0.1 = 0.65.
          EXPECT_FLOAT_EQ (p.oscs[0].grainDensity, 0.55f + 0.05f * 2.0f);
          EXPECT_EQ (unitOf (p, FXUnitType::Reverb).mode, 2);
      } },
    { 89, "drone: attractors on LFO 1 and 2; the pads' LFO rate is overwritten",
      [] (const P& p)
      {
          EXPECT_EQ (p.lfos[0].mode, kLfoModeLorenz);
          EXPECT_FLOAT_EQ (p.lfos[0].rateHz, 0.55f);
          EXPECT_EQ (p.lfos[1].mode, kLfoModeRossler);
          EXPECT_FLOAT_EQ (p.lfos[1].rateHz, 0.42f);
          // LFO 2 keeps its tempo sync: its speed is the division's, not the stored rate.
          EXPECT_TRUE (p.lfos[1].bpmSync);
          // At 120 BPM the division gives 120 / 60 = 2 Hz, whatever the stored 0.42 Hz says.
          EXPECT_FLOAT_EQ (p.lfos[1].getEffectiveRateHz (120.0f), 120.0f / 60.0f);
          EXPECT_EQ (mainChain (p), (std::vector<FXUnitType> { FXUnitType::PrismShift, FXUnitType::Reverb }));
      } },
    { 93, "comb cavern: the comb model, no prism shift",
      [] (const P& p)
      {
          EXPECT_EQ (p.filters[0].model, (int) FilterModel::ResoCombMinus);
          EXPECT_EQ (p.oscs[0].bank, 6);
          EXPECT_EQ (mainChain (p), (std::vector<FXUnitType> { FXUnitType::Reverb }));
          EXPECT_EQ (p.lfos[0].mode, kLfoModeLorenz);
      } },
    { 96, "event horizon: fifth on OSC B, prism shift back",
      [] (const P& p)
      {
          EXPECT_EQ (p.oscs[1].semitone, 7);
          EXPECT_EQ (p.oscs[0].bank, 9);
          EXPECT_EQ (mainChain (p).size(), 2u);
          EXPECT_FLOAT_EQ (p.lfos[1].rateHz, 0.42f);
      } },
    { 99, "trance pluck: ping delay, envelope 2 at 0.65 of the decay",
      [] (const P& p)
      {
          // Worked: 0.65 × 0.28 = 0.182 s.
          EXPECT_FLOAT_EQ (p.envelopes[1].decaySec, 0.65f * 0.28f);
          EXPECT_EQ (unitOf (p, FXUnitType::Delay).mode, 1);
          EXPECT_EQ (p.oscs[1].octave, 1);
          EXPECT_EQ (usedSlots (p)[kPreludeSlots].source, ModSource::Velocity); // the category's slot comes first
      } },
    { 111, "warm sine drop: no FM and no OSC B",
      [] (const P& p)
      {
          EXPECT_EQ (p.oscs[0].warp1Mode, (int) WarpMode::Off);
          EXPECT_FALSE (p.oscs[1].enabled);
          EXPECT_FLOAT_EQ (p.envelopes[0].releaseSec, 0.4f);
      } },
    { 115, "koto: a resonant comb at 1850 Hz and a one-shot pick",
      [] (const P& p)
      {
          EXPECT_EQ (p.filters[0].model, (int) FilterModel::ResoCombPlus);
          EXPECT_FLOAT_EQ (p.filters[0].cutoffHz, 1850.0f);
          EXPECT_TRUE (p.noise.oneShot);
          EXPECT_EQ (p.oscs[0].mode, (int) OscEngineMode::Multisample);
      } },
    { 123, "vibraphone: tremolo on level and filter pan, room reverb",
      [] (const P& p)
      {
          EXPECT_FALSE (p.lfos[0].bpmSync);
          EXPECT_FLOAT_EQ (p.lfos[0].rateHz, 5.2f);
          const auto slots = usedSlots (p);
          // size() - 2 is the second-to-last used slot, just before the recipe's last one.
          EXPECT_EQ (slots[slots.size() - 2].destination, ModDestination::WaveALevel);
          EXPECT_EQ (slots.back().destination, ModDestination::Filter1Pan);
          EXPECT_EQ (unitOf (p, FXUnitType::Reverb).mode, 3);
          // Worked: 0.65 × 1.15 = 0.7475 s.
          EXPECT_FLOAT_EQ (p.envelopes[0].releaseSec, 0.65f * 1.15f);
      } },
    { 133, "tape upright: wow on the pitch",
      [] (const P& p)
      {
          EXPECT_FLOAT_EQ (p.oscs[0].detune, 0.14f);
          EXPECT_FLOAT_EQ (p.lfos[0].rateHz, 1.8f);
          EXPECT_EQ (usedSlots (p).back().destination, ModDestination::WaveAPitch);
          EXPECT_EQ (p.global.polyphony, 14);
      } },
    { 145, "DX7 keys: 2400 Hz with no drive",
      [] (const P& p)
      {
          EXPECT_EQ (p.filters[0].model, (int) FilterModel::StateLp12);
          EXPECT_FLOAT_EQ (p.filters[0].cutoffHz, 2400.0f);
          EXPECT_FLOAT_EQ (p.filters[0].drive, 0.0f);
          EXPECT_EQ (p.oscs[0].bank, 16);
      } },
    { 146, "clavinet: 1100 Hz with drive 0.18",
      [] (const P& p)
      {
          EXPECT_EQ (p.filters[0].model, (int) FilterModel::StateLp12);
          EXPECT_FLOAT_EQ (p.filters[0].cutoffHz, 1100.0f);
          EXPECT_FLOAT_EQ (p.filters[0].drive, 0.18f);
          EXPECT_EQ (p.oscs[0].warp1Mode, (int) WarpMode::PulseWidth);
          EXPECT_EQ (p.oscs[1].bank, 4);
      } },
    { 156, "pipe organ: the organs' table, long release, big reverb",
      [] (const P& p)
      {
          EXPECT_FLOAT_EQ (p.oscs[0].wtPos, 1.0f);
          EXPECT_FLOAT_EQ (p.filters[0].cutoffHz, 4200.0f);
          EXPECT_FLOAT_EQ (p.envelopes[0].releaseSec, 0.55f);
          EXPECT_FLOAT_EQ (unitOf (p, FXUnitType::Reverb).param1, 0.86f);
      } },
    { 177, "string section: the 24-entry envelope table read at +16 and +8",
      [] (const P& p)
      {
          EXPECT_FLOAT_EQ (p.envelopes[0].attackSec, 0.26f);
          EXPECT_FLOAT_EQ (p.envelopes[0].decaySec, 1.4f);
          EXPECT_FLOAT_EQ (p.envelopes[0].sustainLevel, 0.86f);
          EXPECT_FLOAT_EQ (p.envelopes[1].attackSec, 0.26f);
          EXPECT_EQ (p.oscs[1].octave, -1);
      } },
    { 181, "spiccato: short envelope with no sustain",
      [] (const P& p)
      {
          EXPECT_FLOAT_EQ (p.envelopes[0].attackSec, 0.005f);
          EXPECT_FLOAT_EQ (p.envelopes[0].decaySec, 0.22f);
          EXPECT_FLOAT_EQ (p.envelopes[0].sustainLevel, 0.0f);
          EXPECT_FLOAT_EQ (p.envelopes[0].releaseSec, 0.18f);
      } },
    { 183, "tremolo strings: the LFO on the level",
      [] (const P& p)
      {
          EXPECT_FLOAT_EQ (p.lfos[0].rateHz, 7.8f);
          EXPECT_FLOAT_EQ (p.lfos[0].rise, 0.05f);
          EXPECT_EQ (usedSlots (p).back().destination, ModDestination::WaveALevel);
      } },
    { 185, "string machine: poly, phaser and chorus before the reverb",
      [] (const P& p)
      {
          EXPECT_FALSE (p.global.monoMode);
          EXPECT_EQ (mainChain (p),
                     (std::vector<FXUnitType> { FXUnitType::Phaser, FXUnitType::Chorus, FXUnitType::Reverb }));
      } },
    { 186, "mellotron strings: legato on, mono off",
      [] (const P& p)
      {
          EXPECT_FALSE (p.global.monoMode);
          EXPECT_TRUE (p.global.legato);
          EXPECT_FLOAT_EQ (p.filters[0].cutoffHz, 1150.0f);
      } },
    { 187, "strawberry flute: legato and mono",
      [] (const P& p)
      {
          EXPECT_TRUE (p.global.monoMode);
          EXPECT_TRUE (p.global.legato);
          EXPECT_TRUE (p.noise.enabled);
      } },
    { 196, "dotted-eighth arp: the slot at 1/8 dotted, two octaves",
      [] (const P& p)
      {
          EXPECT_TRUE (p.arp.enabled);
          EXPECT_EQ (p.arp.bankPresetIndex, 4);
          // Reads the arpeggiator slot that is currently active, which is the one the recipe's
          // slot fields went to.
          const auto& slot = p.arp.activeSlotParams();
          EXPECT_EQ (slot.rateSyncIndex, 3);
          EXPECT_TRUE (slot.dotted);
          EXPECT_EQ (slot.transposeRange, 2);
          EXPECT_FLOAT_EQ (slot.gatePct, 68.0f);
          EXPECT_EQ (p.arp.legacyShape, 0);
      } },
    { 204, "trance gate: chord shape stays in its octave",
      [] (const P& p)
      {
          EXPECT_EQ (p.arp.activeSlotParams().shape, (int) kArpTranceGate);
          EXPECT_EQ (p.arp.activeSlotParams().transposeRange, 0);
          EXPECT_FALSE (p.clip.enabled);
      } },
    { 209, "acid clip: the clip player on clip preset 4, the arpeggiator off",
      [] (const P& p)
      {
          EXPECT_TRUE (p.clip.enabled);
          EXPECT_EQ (p.clip.bankPresetIndex, 4);
          EXPECT_FALSE (p.arp.enabled);
          EXPECT_EQ (p.filters[0].model, (int) FilterModel::Diode303);
      } },
    { 216, "phrygian acid arp: the arpeggiator on preset 10, the clip player off",
      [] (const P& p)
      {
          EXPECT_TRUE (p.arp.enabled);
          EXPECT_EQ (p.arp.bankPresetIndex, 10);
          EXPECT_FALSE (p.clip.enabled);
          EXPECT_EQ (p.oscs[0].unison, 1);
      } },
    { 219, "chiptune arp: generative preset 15 over a square-ish table",
      [] (const P& p)
      {
          EXPECT_EQ (p.arp.bankPresetIndex, 15);
          EXPECT_TRUE (p.arp.enabled);
          EXPECT_FLOAT_EQ (p.oscs[0].wtPos, 0.78f);
          EXPECT_EQ (p.lfos[0].mode, kLfoModeLorenz);
      } },
    { 226, "noise jet: OSC A off, white noise through a band-pass",
      [] (const P& p)
      {
          EXPECT_FALSE (p.oscs[0].enabled);
          EXPECT_TRUE (p.noise.enabled);
          EXPECT_EQ (p.noise.type, 1);
          EXPECT_EQ (p.lfos[0].trigMode, kLfoOneShot);
          EXPECT_EQ (p.lfos[0].syncDiv, 1);
      } },
    { 235, "anvil: no sub, a bright table an octave higher",
      [] (const P& p)
      {
          EXPECT_FALSE (p.sub.enabled);
          EXPECT_EQ (p.oscs[0].bank, 16);
          EXPECT_EQ (p.oscs[0].octave, 0);
          EXPECT_FLOAT_EQ (usedSlots (p)[kPreludeSlots].amount, 0.12f);
      } },
    { 243, "Geiger counter: clicks alone",
      [] (const P& p)
      {
          EXPECT_FALSE (p.oscs[0].enabled);
          EXPECT_EQ (p.noise.type, 4);
          EXPECT_EQ (p.lfos[0].mode, kLfoModeCurve);
          EXPECT_FLOAT_EQ (p.lfos[0].rateHz, 11.0f);
      } },
    { 248, "wormhole: cross-ring warp",
      [] (const P& p)
      {
          EXPECT_EQ (p.oscs[0].warp1Mode, (int) WarpMode::CrossRing);
          EXPECT_EQ (mainChain (p), (std::vector<FXUnitType> { FXUnitType::Delay }));
      } },
    { 251, "blizzard: pink noise through a band-pass, OSC A off",
      [] (const P& p)
      {
          EXPECT_FALSE (p.oscs[0].enabled);
          EXPECT_FLOAT_EQ (p.noise.level, 0.48f);
          EXPECT_EQ (p.filters[0].model, (int) FilterModel::StateBp12);
          EXPECT_EQ (p.lfos[0].mode, kLfoModeRossler);
      } },
};

// Adds nothing to ProcessorFixture. It gives the tests below their own suite name.
class FactoryRecipes : public ProcessorFixture
{
};

TEST_F (FactoryRecipes, ChosenProgramsSetWhatTheirRecipesGive)
{
    for (const auto& c : kRecipeCases)
    {
        // Failures inside a check are tagged with the program number and its label, so one run can
        // report several programs.
        SCOPED_TRACE (juce::String (c.program) + " " + c.what);
        processor->setCurrentProgram (c.program);
        c.check (*processor);
        // Buses 1 and 2 never carry a factory chain.
        EXPECT_TRUE (processor->fxBuses[1].chainOrder.empty());
        EXPECT_TRUE (processor->fxBuses[2].chainOrder.empty());
    }
}

TEST_F (FactoryRecipes, ArpSlotFieldsFollowEditAll)
{
    ArpState preset;
    // Loaded on a separate ArpState to know what the slots untouched by program 193 should hold.
    preset.loadPreset (1); // what program 193 loads before writing its slot fields
    // These must differ from the program's values, or the test could not tell a slot that was
    // written from one that was left alone.
    ASSERT_NE (preset.slots[0].shape, (int) kArpUpDown);
    ASSERT_NE (preset.slots[0].gatePct, 68.0f);

    auto& arp = processor->arp;
    arp.activeSlot = 3;
    arp.editAll = false;
    // With editAll off and slot 3 active, only slot 3 should take the program's slot fields.
    processor->loadFactoryPreset (193);
    for (int i = 0; i < kNumArpSlots; ++i)
    {
        const auto& slot = arp.slots[(size_t) i];
        // The designated initializer leaves every other field at its default. Only shape, gate and
        // transpose range are compared, so those defaults do not matter.
        const auto& want = i == 3 ? ArpSlotParams { .shape = kArpUpDown, .transposeRange = 1, .gatePct = 68.0f }
                                  : preset.slots[(size_t) i];
        EXPECT_EQ (slot.shape, want.shape) << i;
        EXPECT_FLOAT_EQ (slot.gatePct, want.gatePct) << i;
        EXPECT_EQ (slot.transposeRange, want.transposeRange) << i;
    }
    // The legacy shape follows the program in both modes.
    EXPECT_EQ (arp.legacyShape, (int) kArpUpDown);

    arp.editAll = true;
    // With editAll on, the same load writes every slot, including a rate sync index that the first
    // pass did not check.
    processor->loadFactoryPreset (193);
    for (const auto& slot : arp.slots)
    {
        EXPECT_EQ (slot.shape, (int) kArpUpDown);
        EXPECT_FLOAT_EQ (slot.gatePct, 68.0f);
        EXPECT_EQ (slot.transposeRange, 1);
        EXPECT_EQ (slot.rateSyncIndex, 4);
    }
}

TEST_F (FactoryRecipes, ProgramsFollowTheirCategoryCommonParts)
{
    struct Common
    {
        int firstProgram;
        float masterGain;
        int polyphony;
    };
    // Six categories of 32 programs each, starting at these numbers. The loop takes every seventh
    // program: for 65 that is 65, 72, 79, 86 and 93.
    const Common kCommons[] { { 1, 0.76f, 1 },    { 65, 0.72f, 12 },  { 97, 0.76f, 12 },
                              { 129, 0.74f, 14 }, { 161, 0.74f, 12 }, { 193, 0.75f, 10 } };
    for (const auto& c : kCommons)
        for (int p = c.firstProgram; p < c.firstProgram + 32; p += 7)
        {
            processor->setCurrentProgram (p);
            EXPECT_FLOAT_EQ (processor->global.masterGain, c.masterGain) << p;
            EXPECT_EQ (processor->global.polyphony, c.polyphony) << p;
        }
    // The categories from 33 and from 225 are checked for gain only, on every fifth program.
    for (int p = 33; p <= 64; p += 5)
    {
        processor->setCurrentProgram (p);
        EXPECT_FLOAT_EQ (processor->global.masterGain, 0.75f) << p;
    }
    for (int p = 225; p <= 256; p += 5)
    {
        processor->setCurrentProgram (p);
        EXPECT_FLOAT_EQ (processor->global.masterGain, 0.72f) << p;
    }
    // The drones' sub-bank replaces the rate the pads' common part gave LFO 1, in every slot.
    for (int p = 89; p <= 96; ++p)
    {
        processor->setCurrentProgram (p);
        EXPECT_EQ (processor->lfos[0].mode, kLfoModeLorenz) << p;
        EXPECT_FLOAT_EQ (processor->lfos[0].rateHz, 0.55f) << p;
        EXPECT_EQ (processor->lfos[1].mode, kLfoModeRossler) << p;
        EXPECT_FLOAT_EQ (processor->lfos[1].rateHz, 0.42f) << p;
    }
}

// Every program, read back from the processor: loading it twice gives the same document, and its
// phrase plays finite, audible audio, off the clip, without DC, whose tail ends within the tail
// time the plug-in reports.
TEST_F (FactoryRecipes, AllProgramsLoadRepeatablyAndSoundSane)
{
    // Failures are collected rather than asserted one by one, so a single run lists every failing
    // program.
    juce::StringArray failures;
    for (int p = 1; p <= FactoryPresetBank::kNumFactoryPresets; ++p)
    {
        processor->setCurrentProgram (p);
        // The first load follows the previous program's state, and the second follows this
        // program's own. Any difference means loading depends on what was there before.
        const auto first = processor->createPresetXml();
        processor->setCurrentProgram (p);
        const auto second = processor->createPresetXml();
        // A null document counts as a failure too, rather than being dereferenced.
        if (first == nullptr || second == nullptr || first->toString() != second->toString())
            failures.add (juce::String (p) + ": loads differently the second time");

        // A quarter second past the reported tail shows whether anything still sounds there.
        const double tailLimit = processor->getTailLengthSeconds();
        const auto notes = programPhraseNotes (p);
        // The render runs to the phrase's end, plus the reported tail, plus 0.25 s. The tail check
        // therefore has a stretch beyond the reported tail to measure.
        const auto render = renderProgramPhrase (*processor, p, phraseEndSeconds (notes) + tailLimit + 0.25);
        // The release sample is passed along so the figures can separate the played part from the
        // tail.
        const auto figures = measureSound (render.audio, render.numSamples, kProgramRenderRate, render.releaseSample);
        // An empty fault list means the program passed. The if-initializer keeps the list scoped
        // to this program.
        if (const auto faults = programFaults (figures, tailLimit); ! faults.isEmpty())
            failures.add (juce::String (p) + " " + FactoryPresetBank::getRawPresetName (p - 1) + ": "
                          + faults.joinIntoString (", "));
        // Checked separately from the figures, because denormal values are finite and would pass a
        // finiteness check.
        if (! allFiniteAndNormal (render.audio))
            failures.add (juce::String (p) + ": denormal output");
    }
    EXPECT_TRUE (failures.isEmpty()) << failures.size() << " programs fail:\n" << failures.joinIntoString ("\n");
}

TEST_F (FactoryRecipes, TheReportedTailFollowsTheSound)
{
    // 1.5 s is the tail with no long release or effects. Program 1 returns to this value at the
    // end.
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 1.5) << "the init sound";
    processor->setCurrentProgram (72); // a 2.41 s release into chorus and a large reverb
    const double pad = processor->getTailLengthSeconds();
    // The tail must cover at least the 2.41 s release plus the 1.5 s base, so 3.91 s.
    EXPECT_GT (pad, 2.41 + 1.5);
    EXPECT_LT (pad, 10.0);
    // An echo on bus 1 rings into the main bus's reverb: the two add up.
    processor->fxBuses[1].addUnitToChain (FXUnitType::Delay, true);
    processor->fxBuses[1].syncUnitsToFirstInstances();
    // Bus 1's own tail is measured at 120 BPM and 48 kHz, so it can be added to the pad's tail
    // below.
    const float echo = effectBusTailSeconds (processor->fxBuses[1], 120.0f, 48000.0f);
    EXPECT_GT (echo, 0.5f);
    EXPECT_NEAR (processor->getTailLengthSeconds(), pad + echo, 0.01);
    // Getting 1.5 s back shows that loading a program also clears the delay added to bus 1.
    processor->setCurrentProgram (1); // a short release and no effects
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 1.5);
}

TEST (ProgramPhrases, EachCategoryPlaysItsPhrase)
{
    struct Case
    {
        int program;
        PhraseKind kind;
        size_t notes;
    };
    // The category is (program - 1) / 32: 40 gives 1, 128 gives 3, 129 gives 4, 192 gives 5, 200
    // gives 6 and 256 gives 7.
    const Case kCases[] { { 1, PhraseKind::BassLine, 8 },    { 40, PhraseKind::Melody, 8 },
                          { 65, PhraseKind::HeldChord, 4 },  { 128, PhraseKind::Staccato, 7 },
                          { 129, PhraseKind::HeldChord, 4 }, { 192, PhraseKind::HeldChord, 4 },
                          { 200, PhraseKind::ArpChord, 4 },  { 256, PhraseKind::LongNote, 1 } };
    for (const auto& c : kCases)
    {
        const auto notes = programPhraseNotes (c.program);
        EXPECT_EQ (notes.size(), c.notes) << c.program;
        EXPECT_EQ (phraseKindForCategory ((c.program - 1) / 32), c.kind) << c.program;
        // Every phrase lasts over a second, which leaves the sound checks something to measure.
        EXPECT_GT (phraseEndSeconds (notes), 1.0) << c.program;
    }
}

} // namespace
} // namespace Brimlark::testing
