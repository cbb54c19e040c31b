// Host parameters of the voice engine: global settings, macros, oscillators, filters, envelopes,
// LFOs, mixer strips and matrix slots.
#include "presets/HostParameterCatalogue.h"

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
// Labels for the oversampling index. The "oversampling" parameter reads them through namesOf, and
// its range of 0 to 2 matches the three entries.
constexpr std::array<const char*, 3> kOversamplingNames { "1x", "2x", "4x" };
// Root names indexed by g.scaleRoot. The parameter range of 0 to 11 gives one entry per semitone,
// starting from C.
constexpr std::array<const char*, 12> kScaleRootNames {
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"
};
// Labels for the scale mode index. The "scale_type" parameter spans 0 to 4, one step per listed
// name.
constexpr std::array<const char*, kNumScaleModes> kScaleModeNames { "Chromatic", "Natural Minor", "Major", "Phrygian",
                                                                    "Minor Pent" };
// Six labels for the sub shape index, matching the top index of 5 that addIndexParam gets for
// "sub_shape".
constexpr std::array<const char*, 6> kSubShapeNames { "Sine", "Fat Sine", "Triangle", "Saw", "Square", "Pulse" };
// Labels for the LFO trigger mode, read by each "lfoN_trig" parameter over its range of 0 to 2.
constexpr std::array<const char*, 3> kLfoTriggerNames { "Trig", "Env", "Off (Free)" };
// Nine division labels. They are looked up from the rate parameter's normalised value only while
// the LFO is synced to tempo.
constexpr std::array<const char*, kNumLfoSyncDivisions> kLfoRateDivisionNames { "4 Bars", "2 Bars", "1 Bar",
                                                                                "1/2",    "1/4",    "1/8",
                                                                                "1/16",   "1/32",   "1/64" };

// Builds a formatter that clamps the index into 0..N-1 before the lookup, so a stray value shows
// the nearest end label and never reads outside the array. For example, namesOf
// (kOversamplingNames) given 5 limits it to 2 and shows "4x". The lambda keeps a reference to the
// array, and each caller here passes a namespace-scope table that lives as long as the program.
template <std::size_t N> HostParameterRegistry::IntFormatter namesOf (const std::array<const char*, N>& names)
{
    return [&names] (int i) { return juce::String (names[(size_t) juce::jlimit (0, (int) N - 1, i)]); };
}

// A field holding the normalised value itself, shown in degrees (the phase knobs).
void addDegreesParam (HostParameterRegistry& r, const juce::String& id, const juce::String& name, float& field,
                      float defaultNormalised)
{
    // The getter reads through a const pointer and the setter writes the field directly, so the
    // host value and the stored value are the same number in 0..1. Only the text scales it: 0.25
    // shows "90 deg" and 0.5 shows "180 deg".
    const auto* f = &field;
    r.addGenericParam (
        id, name, "deg", defaultNormalised, [f] { return *f; }, [&field] (float v) { field = v; },
        [] (float v) { return juce::String (juce::roundToInt (360.0f * v)) + " deg"; }, 0, false);
}

// Binds the global section of the processor and its two wheel values. Each call ties a host
// parameter to a field by reference, with its range and default.
void registerGlobal (HostParameterRegistry& r, BrimlarkAudioProcessor& p)
{
    auto& g = p.global;
    r.addFloatParam ("master_gain", "Master Gain", "%", g.masterGain, 0.0f, 1.0f, 0.82f);
    r.addFloatParam ("master_tune", "Master Tuning", "Hz", g.tuningHz, 430.0f, 450.0f, 440.0f);
    r.addIntParam ("oversampling", "Oversampling HQ", {}, g.oversampling, 0, 2, 0, namesOf (kOversamplingNames));
    r.addBoolParam ("mono_mode", "Voicing Mono", g.monoMode, false);
    r.addBoolParam ("legato_mode", "Voicing Legato", g.legato, false);
    // The voice count is limited to 1..16 and starts at 8.
    r.addIntParam ("polyphony", "Polyphony Voices", "v", g.polyphony, 1, 16, 8);
    r.addBoolParam ("porta_always", "Portamento Always", g.portaAlways, false);
    // Portamento time uses a square law. The setter stores v squared, the getter returns the root
    // of the stored time clamped to 0..1, and the text shows the stored value times 1000 as
    // milliseconds. Example: v 0.5 stores 0.25, shows "250 ms" and reads back as sqrt (0.25) =
    // 0.5. A stored time above 1 reads as the top of the range.
    const auto* porta = &g.portaTime;
    r.addGenericParam (
        "porta_time", "Portamento Time", "ms", 0.0f, [porta] { return std::sqrt (juce::jlimit (0.0f, 1.0f, *porta)); },
        [&g] (float v) { g.portaTime = v * v; },
        [] (float v) { return juce::String (juce::roundToInt (v * v * 1000.0f)) + " ms"; }, 0, false);
    r.addFloatParam ("porta_curve", "Portamento Curve", "%", g.portaCurve, -0.95f, 0.95f, 0.0f);
    r.addIntParam ("bend_up", "Bend Range Up", "st", g.bendUp, 1, 24, 2);
    r.addIntParam ("bend_down", "Bend Range Down", "st", g.bendDown, 1, 24, 2);
    r.addIntParam ("transpose", "Global Transpose", "st", g.transpose, -24, 24, 0);
    r.addIntParam ("scale_root", "Scale Root Key", {}, g.scaleRoot, 0, 11, 0, namesOf (kScaleRootNames));
    r.addIntParam ("scale_type", "Scale Quantize", {}, g.scaleMode, 0, 4, 0, namesOf (kScaleModeNames));
    r.addFloatParam ("velo_curve", "Velo Curve Tension", "%", g.veloCurve, -0.95f, 0.95f, 0.0f);
    r.addFloatParam ("velo_start_y", "Velo Start Level", "%", g.veloStartY, 0.0f, 1.0f, 0.0f);
    r.addFloatParam ("velo_end_y", "Velo End Level", "%", g.veloEndY, 0.0f, 1.0f, 1.0f);
    r.addFloatParam ("note_curve", "Note Curve Tension", "%", g.noteCurve, -0.95f, 0.95f, 0.0f);
    r.addFloatParam ("note_start_y", "Note Start Level", "%", g.noteStartY, 0.0f, 1.0f, 0.0f);
    r.addFloatParam ("note_end_y", "Note End Level", "%", g.noteEndY, 0.0f, 1.0f, 1.0f);
    // These two are processor members rather than global-state fields, so host automation writes
    // the live wheel positions.
    r.addFloatParam ("pitch_wheel", "Pitch Wheel", "%", p.pitchBendValue, -1.0f, 1.0f, 0.0f);
    r.addFloatParam ("mod_wheel", "Mod Wheel", "%", p.modWheelValue, 0.0f, 1.0f, 0.0f);
}

void registerMacros (HostParameterRegistry& r, BrimlarkAudioProcessor& p)
{
    // One parameter per macro, with ids macro_1 upwards. The display name takes the macro's name
    // as it is at this moment, so a later rename does not reach the host text.
    for (int m = 0; m < kNumMacros; ++m)
    {
        const auto n = juce::String (m + 1);
        r.addFloatParam ("macro_" + n, "Macro " + n + " (" + p.macroNames[(size_t) m] + ")", "%",
                         p.macroValues[(size_t) m], 0.0f, 1.0f, 0.0f);
    }
}

void registerSubAndNoise (HostParameterRegistry& r, BrimlarkAudioProcessor& p)
{
    auto& s = p.sub;
    r.addBoolParam ("sub_enabled", "Sub Enabled", s.enabled, false);
    r.addRouteParam ("sub_dest", "Sub Route Dest", kChannelSub, 0.5f);
    r.addIntParam ("sub_octave", "Sub Octave", "oct", s.octave, -4, 4, -1);
    r.addFloatParam ("sub_fine", "Sub Fine Tune", "ct", s.fine, -100.0f, 100.0f, 0.0f);
    // A top index of 5 gives six shapes, one per entry in kSubShapeNames.
    r.addIndexParam ("sub_shape", "Sub Shape", s.shape, 5, 0.0f, namesOf (kSubShapeNames));
    addDegreesParam (r, "sub_phase", "Sub Phase", s.phase, 0.0f);
    r.addFloatParam ("sub_pan", "Sub Pan", "%", s.pan, -1.0f, 1.0f, 0.0f);
    r.addFloatParam ("sub_level", "Sub Level", "%", s.level, 0.0f, 1.0f, 0.75f);

    auto& n = p.noise;
    // Names frozen at registration, like every text the host sees.
    juce::StringArray noiseNames;
    // Copies each noise name from the bank into a local list. The formatter below captures that
    // list by value, so it owns its texts after this function returns. A type index past the list
    // shows the empty string that juce::StringArray returns for an out-of-range index.
    for (int i = 0; i < kNoiseCount; ++i)
        noiseNames.add (p.bank.noise (i).name);
    r.addBoolParam ("noise_enabled", "Noise Enabled", n.enabled, false);
    r.addRouteParam ("noise_dest", "Noise Route Dest", kChannelNoise, 0.5f);
    // The index range is 0..kNoiseCount-1, one step per noise in the bank.
    r.addIndexParam ("noise_type", "Noise Type", n.type, kNoiseCount - 1, 0.0f,
                     [noiseNames] (int i) { return noiseNames[i]; });
    r.addBoolParam ("noise_oneshot", "Noise One-Shot", n.oneShot, false);
    r.addBoolParam ("noise_keytrack", "Noise Keytrack", n.keytrack, false);
    r.addFloatParam ("noise_phase", "Noise Phase", "%", n.phase, 0.0f, 1.0f, 0.0f);
    r.addFloatParam ("noise_rand_phase", "Noise Rand Phase", "%", n.randPhase, 0.0f, 1.0f, 0.0f);
    r.addFloatParam ("noise_fine", "Noise Fine Tune", "ct", n.fine, -100.0f, 100.0f, 0.0f);
    r.addFloatParam ("noise_pan", "Noise Pan", "%", n.pan, -1.0f, 1.0f, 0.0f);
    r.addFloatParam ("noise_pitch", "Noise Pitch", "%", n.pitch, 0.0f, 1.0f, 0.5f);
    r.addFloatParam ("noise_level", "Noise Level", "%", n.level, 0.0f, 1.0f, 0.25f);
}

void registerOscillators (HostParameterRegistry& r, BrimlarkAudioProcessor& p)
{
    // Three parallel tables indexed by oscillator number hold the id prefix, the display prefix
    // and the mixer channel. So OSC B gets ids like "osc_b_level" and routes through kChannelOscB.
    constexpr std::array<const char*, kNumMainOscs> kIdStems { "osc_a", "osc_b", "osc_c" };
    constexpr std::array<const char*, kNumMainOscs> kDisplayStems { "OSC A", "OSC B", "OSC C" };
    constexpr std::array<int, kNumMainOscs> kChannels { kChannelOscA, kChannelOscB, kChannelOscC };

    // At least two steps, so the wavetable parameter keeps a range even with zero or one table
    // loaded. Indices with no table name show "Default Shapes". Example: with one table the range
    // is 0..1, index 0 shows that table's name and index 1 shows "Default Shapes".
    const int numTables = juce::jmax (2, p.bank.getNumTables());
    juce::StringArray tableNames;
    for (int t = 0; t < p.bank.getNumTables(); ++t)
        tableNames.add (p.bank.table (t).name);
    // Captures tableNames by value, so every oscillator's formatter owns a copy of the names as
    // they are here.
    const auto tableName = [tableNames] (int i)
    { return juce::isPositiveAndBelow (i, tableNames.size()) ? tableNames[i] : juce::String ("Default Shapes"); };
    const auto warpName = [] (int i) { return getWarpModeName (i); };

    for (int o = 0; o < kNumMainOscs; ++o)
    {
        auto& osc = p.oscs[(size_t) o];
        const juce::String id (kIdStems[(size_t) o]), name (kDisplayStems[(size_t) o]);
        // Only OSC A starts enabled, and its route default is 0.0 where the others use 0.5.
        const bool isA = o == 0;
        r.addBoolParam (id + "_enabled", name + " Enabled", osc.enabled, isA);
        r.addIndexParam (id + "_engine", name + " Engine Mode", osc.mode, kNumOscEngineModes - 1, 0.0f,
                         [] (int i) { return getOscEngineModeName (i); });
        r.addRouteParam (id + "_dest", name + " Route Dest", kChannels[(size_t) o], isA ? 0.0f : 0.5f);
        r.addIntParam (id + "_wt_bank", name + " Wavetable", {}, osc.bank, 0, numTables - 1, 0, tableName);
        r.addIntParam (id + "_octave", name + " Octave", "oct", osc.octave, -4, 4, 0);
        r.addIntParam (id + "_semitone", name + " Semitone", "st", osc.semitone, -24, 24, 0);
        r.addFloatParam (id + "_fine", name + " Fine Tune", "ct", osc.fineCents, -100.0f, 100.0f, 0.0f);
        r.addFloatParam (id + "_coarse", name + " Coarse", "st", osc.coarseSemis, -64.0f, 64.0f, 0.0f);
        r.addFloatParam (id + "_wt_pos", name + " WT Pos", "%", osc.wtPos, 0.0f, 1.0f, 0.0f);
        // The default of 0.5 shows as 180 degrees.
        addDegreesParam (r, id + "_phase", name + " Phase", osc.phase, 0.5f);
        // Random phase starts at its full amount.
        r.addFloatParam (id + "_rand", name + " Rand Phase", "%", osc.randPhase, 0.0f, 1.0f, 1.0f);
        r.addIntParam (id + "_unison", name + " Unison Voices", "v", osc.unison, 1, 16, 1);
        r.addFloatParam (id + "_detune", name + " Unison Detune", "%", osc.detune, 0.0f, 1.0f, 0.25f);
        r.addFloatParam (id + "_blend", name + " Unison Blend", "%", osc.blend, 0.0f, 1.0f, 0.75f);
        r.addFloatParam (id + "_pan", name + " Pan", "%", osc.pan, -1.0f, 1.0f, 0.0f);
        r.addIndexParam (id + "_warp1_mode", name + " Warp 1 Mode", osc.warp1Mode, kNumWarpModes - 1, 0.0f, warpName);
        r.addFloatParam (id + "_warp1_amt", name + " Warp 1", "%", osc.warp1Amt, 0.0f, 1.0f, 0.0f);
        r.addIndexParam (id + "_warp2_mode", name + " Warp 2 Mode", osc.warp2Mode, kNumWarpModes - 1, 0.0f, warpName);
        r.addFloatParam (id + "_warp2_amt", name + " Warp 2", "%", osc.warp2Amt, 0.0f, 1.0f, 0.0f);
        r.addFloatParam (id + "_level", name + " Level", "%", osc.level, 0.0f, 1.0f, 0.75f);
    }
}

void registerFilters (HostParameterRegistry& r, BrimlarkAudioProcessor& p)
{
    // Registers each filter under "filter1", "filter2" and so on; only the first starts enabled.
    for (int i = 0; i < kNumFilters; ++i)
    {
        auto& f = p.filters[(size_t) i];
        const auto n = juce::String (i + 1);
        const juce::String id ("filter" + n), name ("Filter " + n);
        r.addBoolParam (id + "_enabled", name + " Enabled", f.enabled, i == 0);
        // The route channel is kChannelFilter1 plus the filter index, so the filter channel
        // constants must be consecutive.
        r.addRouteParam (id + "_dest", name + " Route Dest", kChannelFilter1 + i, 0.5f);
        r.addIndexParam (id + "_model", name + " Model", f.model, kNumFilterModels - 1, 0.0f,
                         [] (int m) { return getFilterModelName (m); });
        // Cutoff on a log scale from 20 Hz to 20 kHz.
        const auto* cutoff = &f.cutoffHz;
        // Normalised v maps to 20 * 1000^v Hz, so 0 is 20 Hz, 1 is 20 kHz and the default 0.5 is
        // about 632 Hz. The getter inverts this with log (c / 20) / log (1000); for example, 2000
        // Hz reads as 2/3.
        r.addGenericParam (
            id + "_cutoff", name + " Cutoff", "Hz", 0.5f,
            [cutoff]
            {
                const float c = *cutoff;
                // The negated test also sends NaN to 0, since every comparison with NaN is false.
                // Stored values below 20 Hz read as 0, and values above 20 kHz read as 1.
                if (! (c >= 20.0f))
                    return 0.0f;
                return c > 20000.0f ? 1.0f : std::log (c / 20.0f) / std::log (1000.0f);
            },
            [&f] (float v) { f.cutoffHz = 20.0f * std::pow (1000.0f, v); },
            [] (float v) { return juce::String (juce::roundToInt (20.0f * std::pow (1000.0f, v))) + " Hz"; }, 0, false);
        r.addFloatParam (id + "_res", name + " Resonance", "%", f.resonance, 0.0f, 1.0f, 0.15f);
        r.addFloatParam (id + "_pan", name + " Pan", "%", f.pan, -1.0f, 1.0f, 0.0f);
        r.addFloatParam (id + "_drive", name + " Drive", "%", f.drive, 0.0f, 1.0f, 0.1f);
        r.addFloatParam (id + "_morph", name + " Fat / Morph", "%", f.fatMorph, 0.0f, 1.0f, 0.0f);
        r.addFloatParam (id + "_mix", name + " Mix", "%", f.mix, 0.0f, 1.0f, 1.0f);
        r.addFloatParam (id + "_level", name + " Level", "%", f.level, 0.0f, 1.0f, 1.0f);
        r.addBoolParam (id + "_keytrack", name + " Keytrack", f.keytrack, false);
    }
}

// An envelope time on a square law: field = 4 v^2 + offset, no shorter than `floor`.
void addEnvelopeTimeParam (HostParameterRegistry& r, const juce::String& id, const juce::String& name, float& field,
                           float defaultNormalised, float offset, float floor)
{
    const auto* f = &field;
    // The setter and the text share this mapping, so the shown time is the stored time. For v in
    // 0..1 the time runs from max (offset, floor) up to 4 + offset seconds.
    const auto written = [offset, floor] (float v) { return juce::jmax (4.0f * v * v + offset, floor); };
    // The getter inverts without the floor, so a time held up by the floor does not read back as
    // 0. A decay at its 0.005 s floor reads as sqrt (0.005 / 4), about 0.035.
    r.addGenericParam (
        id, name, "s", defaultNormalised, [f, offset] { return std::sqrt (juce::jmax (*f - offset, 0.0f) / 4.0f); },
        [&field, written] (float v) { field = written (v); },
        [written] (float v) { return juce::String (written (v), 3) + " s"; }, 0, false);
}

void registerEnvelopes (HostParameterRegistry& r, BrimlarkAudioProcessor& p)
{
    for (int i = 0; i < kNumEnvelopes; ++i)
    {
        auto& e = p.envelopes[(size_t) i];
        const auto n = juce::String (i + 1);
        const juce::String id ("env" + n), name ("ENV " + n);
        // For attack, the default 0.05 gives 4 * 0.0025 + 0.001 = 0.011 s, and the offset keeps it
        // at 0.001 s or more.
        addEnvelopeTimeParam (r, id + "_attack", name + " Attack", e.attackSec, 0.05f, 0.001f, 0.0f);
        // Hold stays linear, from 0 to 2 s.
        r.addFloatParam (id + "_hold", name + " Hold", "s", e.holdSec, 0.0f, 2.0f, 0.0f);
        // For decay, the default 0.4 gives 0.64 s, with a floor of 0.005 s.
        addEnvelopeTimeParam (r, id + "_decay", name + " Decay", e.decaySec, 0.4f, 0.0f, 0.005f);
        r.addFloatParam (id + "_sustain", name + " Sustain", "%", e.sustainLevel, 0.0f, 1.0f, 0.8f);
        // For release, the default 0.35 gives 0.49 s, with a floor of 0.001 s.
        addEnvelopeTimeParam (r, id + "_release", name + " Release", e.releaseSec, 0.35f, 0.0f, 0.001f);
        r.addFloatParam (id + "_atk_curve", name + " Attack Curve", "%", e.attackCurve, -0.95f, 0.95f, 0.0f);
        r.addFloatParam (id + "_dec_curve", name + " Decay Curve", "%", e.decayCurve, -0.95f, 0.95f, 0.0f);
        r.addFloatParam (id + "_rel_curve", name + " Release Curve", "%", e.releaseCurve, -0.95f, 0.95f, 0.0f);
    }
}

// One host parameter whose meaning follows the LFO's bpmSync flag at each call. When synced, it
// selects a tempo division; when free, it sets the rate in hertz on a square law from 0.05 to 32
// Hz. Toggling bpmSync therefore changes what the same host value means.
void addLfoRateParam (HostParameterRegistry& r, const juce::String& id, const juce::String& name, LfoUnitState& lfo)
{
    const auto* l = &lfo;
    r.addGenericParam (
        id, name, {}, 0.5f,
        [l]
        {
            // When synced, the getter returns syncDiv over 8, spreading divisions 0..8 evenly
            // across 0..1.
            if (l->bpmSync)
                return (float) l->syncDiv / 8.0f;
            // When free, the getter inverts the setter's 31.95 v^2 + 0.05, clamped so that rates
            // outside 0.05..32 Hz read as an end of the range.
            return std::sqrt (juce::jlimit (0.0f, 1.0f, (l->rateHz - 0.05f) / 31.95f));
        },
        [&lfo] (float v)
        {
            if (lfo.bpmSync)
            {
                // The division, and the rate it gives at 120 beats per minute.
                const int i = normalisedIndex (v, 8);
                // The setter writes both the division and a matching rateHz, so rateHz still holds
                // a usable value while synced.
                lfo.syncDiv = i;
                // The rate is two beats per second (120 BPM) divided by the division's beats per
                // cycle. Triplet multiplies it by 1.5, dotted by two thirds, and the two together
                // cancel. Example: a division of 4 beats gives 0.5 Hz, or 0.75 Hz as a triplet.
                float hz = 2.0f / kBeatsPerCycle[(size_t) i];
                if (lfo.triplet)
                    hz *= 1.5f;
                if (lfo.dotted)
                    hz *= 0.6666667f;
                lfo.rateHz = juce::jlimit (0.02f, 64.0f, hz);
            }
            else
            {
                // Example: v 0.5 gives 31.95 * 0.25 + 0.05 = 8.0375 Hz, shown as "8.04 Hz".
                lfo.rateHz = 31.95f * v * v + 0.05f;
            }
        },
        [l] (float v)
        {
            // The text follows the same flag and names the division rather than a rate while
            // synced.
            if (l->bpmSync)
                return juce::String (kLfoRateDivisionNames[(size_t) normalisedIndex (v, 8)]);
            return juce::String (31.95f * v * v + 0.05f, 2) + " Hz";
        },
        0, false);
}

void registerLfos (HostParameterRegistry& r, BrimlarkAudioProcessor& p)
{
    for (int i = 0; i < kNumLfos; ++i)
    {
        auto& l = p.lfos[(size_t) i];
        const auto n = juce::String (i + 1);
        const juce::String id ("lfo" + n), name ("LFO " + n);
        // The mode index runs 0..4 and is clamped again in the formatter before the lookup.
        r.addIndexParam (id + "_mode", name + " Mode", l.mode, 4, 0.0f,
                         [] (int m) { return juce::String (kLfoModeNames[(size_t) juce::jlimit (0, 4, m)]); });
        r.addIntParam (id + "_trig", name + " Trigger Mode", {}, l.trigMode, 0, 2, 0, namesOf (kLfoTriggerNames));
        // Tempo sync and host anchoring both start on.
        r.addBoolParam (id + "_bpm_sync", name + " BPM Sync", l.bpmSync, true);
        r.addBoolParam (id + "_host_anchor", name + " Host Anchor", l.hostAnchor, true);
        r.addBoolParam (id + "_triplet", name + " Triplet", l.triplet, false);
        r.addBoolParam (id + "_dotted", name + " Dotted", l.dotted, false);
        addLfoRateParam (r, id + "_rate", name + " Rate", l);
        r.addFloatParam (id + "_rise", name + " Rise", "%", l.rise, 0.0f, 1.0f, 0.0f);
        r.addFloatParam (id + "_delay", name + " Delay", "%", l.delay, 0.0f, 1.0f, 0.0f);
        r.addFloatParam (id + "_smooth", name + " Smooth", "%", l.smooth, 0.0f, 1.0f, 0.0f);
        // The "Phase" parameter is stored in the LFO's chaosA field, with a default of 0.5.
        r.addFloatParam (id + "_phase", name + " Phase", "%", l.chaosA, 0.0f, 1.0f, 0.5f);
    }
}

void registerMixer (HostParameterRegistry& r, BrimlarkAudioProcessor& p)
{
    // Every strip gets gain (0..1.25, default 0.8), pan, mute and solo. Its ids come from
    // getMixerChannelIdStem, and its display name comes from the strip's name at this moment.
    for (int c = 0; c < kNumMixerChannels; ++c)
    {
        auto& strip = p.mixerStrips[(size_t) c];
        const juce::String id ("mix_" + getMixerChannelIdStem (c)), name ("Mix " + strip.name);
        r.addFloatParam (id + "_gain", name + " Gain", "%", strip.gain, 0.0f, 1.25f, 0.8f);
        r.addFloatParam (id + "_pan", name + " Pan", "%", strip.pan, -1.0f, 1.0f, 0.0f);
        r.addBoolParam (id + "_mute", name + " Mute", strip.mute, false);
        r.addBoolParam (id + "_solo", name + " Solo", strip.solo, false);
        // Channels below kNumRoutedChannels get the two send levels. Every other channel except
        // the output gets a route of its own instead, and the output gets neither.
        if (c < kNumRoutedChannels)
        {
            r.addFloatParam (id + "_send1", name + " Send Bus 1", "%", strip.sendBus1, 0.0f, 1.0f, 0.0f);
            r.addFloatParam (id + "_send2", name + " Send Bus 2", "%", strip.sendBus2, 0.0f, 1.0f, 0.0f);
        }
        else if (c != kChannelOutput)
        {
            r.addRouteParam (id + "_dest", name + " Route Dest", c, 0.5f);
        }
    }
}
} // namespace

// Registers each section against the processor the registry holds. The getters and setters keep
// pointers and references into that processor's fields, so the processor must outlive the
// registry's callbacks.
void registerSynthParameters (HostParameterRegistry& registry)
{
    auto& p = registry.processor;
    registerGlobal (registry, p);
    registerMacros (registry, p);
    registerSubAndNoise (registry, p);
    registerOscillators (registry, p);
    registerFilters (registry, p);
    registerEnvelopes (registry, p);
    registerLfos (registry, p);
    registerMixer (registry, p);
}

void registerModulationSlotParameters (HostParameterRegistry& registry)
{
    auto& p = registry.processor;
    // Each modulation slot exposes only its amount (-1..1) and its bipolar switch, with ids
    // mod_slot_1_amt, mod_slot_1_bip and so on.
    for (int s = 0; s < kNumModSlots; ++s)
    {
        auto& slot = p.modSlots[(size_t) s];
        const auto n = juce::String (s + 1);
        registry.addFloatParam ("mod_slot_" + n + "_amt", "Mod Slot " + n + " Amount", "%", slot.amount, -1.0f, 1.0f,
                                0.0f);
        registry.addBoolParam ("mod_slot_" + n + "_bip", "Mod Slot " + n + " Bipolar", slot.bipolar, false);
    }
}

} // namespace Brimlark
