// The modulation matrix: source values, slot evaluation against the reference voice, assignment.
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
bool isEnvelopeSource (int s) noexcept { return s >= (int) ModSource::Env1 && s <= (int) ModSource::Env4; }
bool isLfoSource (int s) noexcept { return s >= (int) ModSource::Cycle1 && s <= (int) ModSource::Cycle8; }
bool isValidSource (int s) noexcept { return s > 0 && s < kNumModSources; }
bool isValidDestination (int d) noexcept { return d > 0 && d < kNumModDestinations; }

// A NaN or infinite setting makes the slot silent instead of poisoning what it modulates.
float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
} // namespace

// Envelope sources report the highest level that envelope has across all active voices. LFO, macro
// and controller sources read shared state. Only velocity and key tracking use the voice index,
// which is clamped to 0..kNumVoices-1.
float BrimlarkAudioProcessor::getModSourceValue (int source, int voiceIndex) const noexcept
{
    // The envelope, LFO and macro helpers turn a source into an array index by subtracting the
    // first member. They rely on Env1..Env4, Cycle1..Cycle8 and Macro1..Macro8 being consecutive
    // in ModSource.
    if (isEnvelopeSource (source))
    {
        const auto env = (size_t) (source - (int) ModSource::Env1);
        // Starting at 0 means an envelope source reads 0 when no voice is active.
        float highest = 0.0f;
        for (const auto& v : voices)
            if (v.active)
                highest = juce::jmax (highest, v.envelopes[env].level);
        return highest;
    }
    if (isLfoSource (source))
        return lfos[(size_t) (source - (int) ModSource::Cycle1)].output;
    if (source >= (int) ModSource::Macro1 && source <= (int) ModSource::Macro8)
        return macroValues[(size_t) (source - (int) ModSource::Macro1)];

    const auto& voice = voices[(size_t) juce::jlimit (0, kNumVoices - 1, voiceIndex)];
    switch (source)
    {
        case (int) ModSource::Velocity:
            return velocitySourceValue (voice.velocity, global.veloCurve, global.veloStartY, global.veloEndY);
        case (int) ModSource::KeyTrack:
            return keySourceValue (voice.currentPitch, global.noteCurve, global.noteStartY, global.noteEndY);
        case (int) ModSource::ModWheel: return modWheelValue;
        // Maps pitchBendValue from -1..1 onto 0..1. A value of -1 gives 0, 0 gives 0.5 and 1 gives
        // 1.
        case (int) ModSource::PitchBend: return (1.0f + pitchBendValue) * 0.5f;
        case (int) ModSource::Flux1: return fluxValue1 (lfos);
        case (int) ModSource::Flux2: return fluxValue2 (lfos);
        default: return 0.0f; // None, Texture, and anything out of range
    }
}

// Picks the active voice whose first envelope is highest. A later voice replaces the current best
// only when its level is strictly greater, so ties keep the lower voice index. bestLevel starts at
// -1, so an active voice at level 0 can still be chosen.
void BrimlarkAudioProcessor::chooseReferenceVoice()
{
    int best = -1;
    float bestLevel = -1.0f;
    for (int v = 0; v < kNumVoices; ++v)
    {
        const auto& voice = voices[(size_t) v];
        if (voice.active && voice.envelopes[0].level > bestLevel)
        {
            best = v;
            bestLevel = voice.envelopes[0].level;
        }
    }
    if (best >= 0)
        referenceVoice = best; // with none sounding, the previous reference stays
}

// Each LFO read sets one bit of heard in Cycle1 order. For example, Cycle3 sets bit 2, which is 1u
// << 2, or 4.
float BrimlarkAudioProcessor::readSlotSource (int source, unsigned& heard) noexcept
{
    // An LFO read here is heard in the next step; one its last step skipped is brought up to date
    // first, so a slot always reads what working the output out every step gives.
    if (isLfoSource (source))
    {
        const unsigned bit = 1u << (source - (int) ModSource::Cycle1);
        heard |= bit;
        refreshLfoOutputs (lfos, staleLfoOutputs, bit);
    }
    return getModSourceValue (source, referenceVoice);
}

// Rebuilds destinationSums from zero on every call. Each slot's output is curve(source),
// optionally remapped to -1..1, times amount, the aux value and outScale. Example: a source of
// 0.75 that the curve leaves unchanged becomes 0.5 when bipolar; with amount 0.4, no aux and
// outScale 1, the slot adds 0.2 to its destination.
void BrimlarkAudioProcessor::evaluateModulationSlots()
{
    const bool anySounding = countSoundingVoices() > 0;
    destinationSums.fill (0.0f);
    unsigned heard = 0;

    for (auto& slot : modSlots)
    {
        const int source = slot.source, destination = slot.destination;
        // Skipped slots still have currentOutput zeroed, so readers of currentOutput see 0 for
        // them.
        if (! slot.isActive() || ! isValidSource (source) || ! isValidDestination (destination))
        {
            slot.currentOutput = 0.0f;
            continue;
        }
        // With no voice sounding, envelope sources output nothing. So do LFO sources whose
        // trigMode is not 2. An LFO with trigMode 2 keeps modulating.
        if (! anySounding
            && (isEnvelopeSource (source) || (isLfoSource (source) && lfos[(size_t) (source - (int) ModSource::Cycle1)].trigMode != 2)))
        {
            slot.currentOutput = 0.0f;
            continue;
        }

        float c = VoiceEnvelope::applyCurve (readSlotSource (source, heard), finiteOrZero (slot.curve));
        if (slot.bipolar)
            c = 2.0f * c - 1.0f;

        // Without an aux source the factor is 1, so the slot passes through unscaled. With
        // auxInvert, an aux reading of 0.3 scales by 0.7.
        float a = 1.0f;
        if (slot.auxSource != 0)
        {
            a = readSlotSource (slot.auxSource, heard);
            if (slot.auxInvert)
                a = 1.0f - a;
        }

        // The product is checked again because finite factors can still multiply out to infinity.
        const float out = finiteOrZero (c * finiteOrZero (slot.amount) * a * finiteOrZero (slot.outScale));
        slot.currentOutput = out;
        // Several slots aimed at one destination add together, and nothing here clamps the total.
        destinationSums[(size_t) destination] += out;
    }
    // Stored only after every slot is done, so it holds each LFO that any main or aux source read
    // in this pass.
    heardLfos = heard;
}

void BrimlarkAudioProcessor::collectVoiceEngineModulation()
{
    // Reads destinationSums, so this must run after evaluateModulationSlots in the same step.
    // Otherwise it hands the voices the previous pass's sums.
    const auto sum = [this] (int d) { return destinationSums[(size_t) d]; };

    for (int o = 0; o < kNumMainOscs; ++o)
    {
        // Each oscillator owns kOscDestinationsPerOsc consecutive destinations starting at
        // WaveAMorph, in the order morph, pitch, twist1, twist2, level, pan, spread. Oscillator
        // 1's morph is WaveAMorph + kOscDestinationsPerOsc.
        const int base = (int) ModDestination::WaveAMorph + o * kOscDestinationsPerOsc;
        auto& m = voiceModulation.sources.osc[(size_t) o];
        m.morph = sum (base);
        m.pitch = sum (base + 1);
        m.twist1 = sum (base + 2);
        m.twist2 = sum (base + 3);
        m.level = sum (base + 4);
        m.pan = sum (base + 5);
        m.spread = sum (base + 6);
    }
    voiceModulation.sources.subLevel = sum ((int) ModDestination::SubLevel);
    voiceModulation.sources.noiseLevel = sum ((int) ModDestination::TextureLevel);
    voiceModulation.sources.noiseTune = sum ((int) ModDestination::TextureTune);

    for (int f = 0; f < kNumFilters; ++f)
    {
        const int base = (int) ModDestination::Filter1Cutoff + f * kFilterDestinationsPerFilter;
        auto& m = voiceModulation.filters[(size_t) f];
        // Scales the summed cutoff into octaves: a sum of 0.2 gives 1 octave and a sum of 1.0
        // gives 5.
        m.cutoffOctaves = 5.0f * sum (base);
        m.res = sum (base + 1);
        m.pan = sum (base + 2);
        m.drive = sum (base + 3);
        m.contour = sum (base + 4);
        m.blend = sum (base + 5);
        m.gain = sum (base + 6);
    }
}

// Ignores a source or destination of 0, clamps amount to -1..1 and turns a non-finite amount into
// 0. An existing slot with the same pair is updated and un-bypassed rather than duplicated.
// Otherwise the first slot with an empty end is filled. With no such slot, nothing changes.
void BrimlarkAudioProcessor::assignModulation (int source, int destination, float amount)
{
    if (source == 0 || destination == 0)
        return;
    amount = std::isfinite (amount) ? juce::jlimit (-1.0f, 1.0f, amount) : 0.0f;

    for (auto& slot : modSlots)
    {
        if (slot.source == source && slot.destination == destination)
        {
            slot.bypassed = false;
            slot.amount = amount;
            return;
        }
    }
    for (auto& slot : modSlots)
    {
        // Only source, destination, bypass and amount are written. The reused slot's other
        // settings, such as curve and aux, stay as they were.
        if (slot.source == 0 || slot.destination == 0)
        {
            slot.source = source;
            slot.destination = destination;
            slot.bypassed = false;
            slot.amount = amount;
            return;
        }
    }
}

// Sums each active slot's currentOutput from the last evaluation pass. The destination is not
// range-checked, so an unknown destination simply sums to 0.
float BrimlarkAudioProcessor::getModulatedOffsetForDestination (int destination) const noexcept
{
    float sum = 0.0f;
    for (const auto& slot : modSlots)
        if (slot.isActive() && slot.destination == destination)
            sum += slot.currentOutput;
    return sum;
}

} // namespace Brimlark
