// Host parameters of the arpeggiator and the clip player. Slot fields read the active slot and
// write it, or every slot while "edit all" is on; the host-facing mirrors follow each write.
#include "presets/HostParameterCatalogue.h"

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
constexpr std::array<const char*, kNumLaunchQuantSteps> kLaunchQuantNames { "Off", "1/64", "1/32", "1/16",
                                                                            "1/8", "1/4",  "1/2",  "1 Bar" };

// Applies `write` to the slots a write reaches, then refreshes the mirrors.
template <typename Write> void writeArpSlots (ArpState& arp, Write&& write)
{
    // Reads always come from the active slot. With edit-all off, the host sees and writes only the
    // active slot; with it on, one host write overwrites that field in every slot.
    if (arp.editAll)
        for (auto& slot : arp.slots)
            write (slot);
    else
        write (arp.activeSlotParams());
    // Runs once after all slot writes, so the mirrors pick up the final values.
    arp.syncLegacyFields();
}

template <typename Write> void writeClipSlots (ClipPlayerState& clip, Write&& write)
{
    if (clip.editAll)
        for (auto& slot : clip.slots)
            write (slot);
    else
        write (clip.activeSlotData());
    clip.syncLegacyFields (false); // the note mirror is the editor's to refresh
}

// An integer slot field stored as clamp(roundToInt(span v - offset), -offset, span - offset) and
// read as (value + offset) / span; texts fall back to the normalised position.
void addArpSlotInt (HostParameterRegistry& r, ArpState& arp, const juce::String& id, const juce::String& name,
                    const juce::String& label, int ArpSlotParams::*field, int span, int offset, float defaultNormalised)
{
    // The reader holds a const pointer and the writer holds a reference, both to the same
    // arpeggiator, which must outlive these parameters.
    const auto* a = &arp;
    r.addGenericParam (
        id, name, label, defaultNormalised,
        [a, field, span, offset] { return (float) ((double) (a->activeSlotParams().*field) + offset) / (float) span; },
        [&arp, field, span, offset] (float v)
        {
            // For the transpose shift (span 48, offset 24), v = 0.5 gives roundToInt (24 - 24) =
            // 0, v = 0 gives -24 and v = 1 gives +24. The reader maps 0 back to (0 + 24) / 48 =
            // 0.5.
            const int value =
                juce::jlimit (-offset, span - offset, juce::roundToInt ((float) span * v - (float) offset));
            // The value is captured by copy, so every slot that is written receives the same
            // integer.
            writeArpSlots (arp, [=] (ArpSlotParams& s) { s.*field = value; });
        },
        {}, span + 1, false);
}

void addArpSlotIndex (HostParameterRegistry& r, ArpState& arp, const juce::String& id, const juce::String& name,
                      int ArpSlotParams::*field, int n, std::function<juce::String (int)> nameOf)
{
    const auto* a = &arp;
    r.addGenericParam (
        id, name, {}, 0.0f, [a, field, n] { return (float) (a->activeSlotParams().*field) / (float) n; },
        [&arp, field, n] (float v)
        {
            // Uses the same snapping as addIndexParam, but writes through writeArpSlots so
            // edit-all and the mirrors are honoured.
            const int value = normalisedIndex (v, n);
            writeArpSlots (arp, [=] (ArpSlotParams& s) { s.*field = value; });
        },
        [nameOf, n] (float v) { return nameOf (normalisedIndex (v, n)); }, n + 1, false);
}

void addClipSlotIndex (HostParameterRegistry& r, ClipPlayerState& clip, const juce::String& id,
                       const juce::String& name, const juce::String& label, int ClipSlotData::*field, int n, int offset,
                       float defaultNormalised)
{
    const auto* c = &clip;
    r.addGenericParam (
        id, name, label, defaultNormalised,
        [c, field, n, offset] { return (float) ((double) (c->activeSlotData().*field) + offset) / (float) n; },
        [&clip, field, n, offset] (float v)
        {
            // Uses the same mapping as addArpSlotInt. For the clip transpose (span 48, offset 24),
            // v = 0.25 gives roundToInt (12 - 24) = -12 semitones.
            const int value = juce::jlimit (-offset, n - offset, juce::roundToInt ((float) n * v - (float) offset));
            writeClipSlots (clip, [=] (ClipSlotData& s) { s.*field = value; });
        },
        {}, n + 1, false);
}

// Whole-arpeggiator settings bind straight to ArpState fields. Per-slot settings go through the
// slot helpers, so edit-all applies to them. Registration order is the host index order.
void registerArpeggiator (HostParameterRegistry& r, ArpState& arp)
{
    const auto* a = &arp;
    r.addBoolParam ("arp_enabled", "Arp Enabled", arp.enabled, false);
    r.addBoolParam ("arp_latch", "Arp Latch", arp.latch, false);
    r.addBoolParam ("arp_thru", "Arp Thru", arp.thru, false);
    // Because the range is 0.75, which is at most 2, the text shows v as a percentage: a swing of
    // 0.75 displays as "100 %".
    r.addFloatParam ("arp_swing", "Arp Swing", "%", arp.swing, 0.0f, 0.75f, 0.0f);
    // The default of 3 displays as "1/16".
    r.addIntParam ("arp_launch_quant", "Arp Launch Quant", {}, arp.launchQuantIndex, 0, 7, 3,
                   [] (int i) { return juce::String (kLaunchQuantNames[(size_t) juce::jlimit (0, 7, i)]); });
    // Setting n to the shape count minus one gives exactly one position per shape.
    addArpSlotIndex (r, arp, "arp_shape", "Arp Shape", &ArpSlotParams::shape, kNumArpShapes - 1,
                     [] (int i) { return getArpShapeName (i); });
    // Defaults to on, and with edit-all it writes to every slot.
    r.addSwitchParam (
        "arp_bpm_sync", "Arp BPM Sync", 1.0f, [a] { return a->activeSlotParams().bpmSync ? 1.0f : 0.0f; },
        [&arp] (float v) { writeArpSlots (arp, [on = v >= 0.5f] (ArpSlotParams& s) { s.bpmSync = on; }); });
    // The rate has two meanings. When the active slot is synced, the reader shows its division
    // index divided by 6. Otherwise it shows sqrt ((Hz - 0.5) / 31.5), so 8.375 Hz reads as 0.5.
    r.addGenericParam (
        "arp_rate", "Arp Rate", {}, 0.6666667f,
        [a]
        {
            const auto& s = a->activeSlotParams();
            if (s.bpmSync)
                return (float) s.rateSyncIndex / 6.0f;
            return std::sqrt (juce::jlimit (0.0f, 1.0f, (s.rateHz - 0.5f) / 31.5f));
        },
        [&arp] (float v)
        {
            // The writer computes both candidates, and each slot then keeps the one that matches
            // its own bpmSync, so a mix of synced and free slots is handled slot by slot under
            // edit-all.
            const int division = normalisedIndex (v, kNumArpRateDivisions - 1);
            // A square law over 0.5..32 Hz gives finer steps at low rates. For example, v = 0.5
            // gives 31.5 * 0.25 + 0.5 = 8.375 Hz.
            const float hz = 31.5f * v * v + 0.5f;
            writeArpSlots (arp,
                           [=] (ArpSlotParams& s)
                           {
                               if (s.bpmSync)
                                   s.rateSyncIndex = division;
                               else
                                   s.rateHz = hz;
                           });
        },
        {}, 0, false);
    r.addSwitchParam (
        "arp_triplet", "Arp Triplet", 0.0f, [a] { return a->activeSlotParams().triplet ? 1.0f : 0.0f; },
        [&arp] (float v)
        {
            writeArpSlots (arp,
                           [on = v >= 0.5f] (ArpSlotParams& s)
                           {
                               // Triplet and dotted exclude each other: turning triplet on clears
                               // dotted, while turning it off leaves dotted unchanged.
                               s.triplet = on;
                               s.dotted = s.dotted && ! on;
                           });
        });
    r.addSwitchParam (
        "arp_dotted", "Arp Dotted", 0.0f, [a] { return a->activeSlotParams().dotted ? 1.0f : 0.0f; },
        [&arp] (float v)
        {
            writeArpSlots (arp,
                           [on = v >= 0.5f] (ArpSlotParams& s)
                           {
                               // This is the mirror of the triplet rule: turning dotted on clears
                               // triplet.
                               s.dotted = on;
                               s.triplet = s.triplet && ! on;
                           });
        });
    addArpSlotIndex (r, arp, "arp_trans_mode", "Arp Transpose Mode", &ArpSlotParams::transposeMode,
                     kNumArpTransposeModes - 1, [] (int i) { return getArpTransposeModeName (i); });
    // Covers ±24 semitones and defaults to 0.
    addArpSlotInt (r, arp, "arp_trans_shift", "Arp Transpose Shift", "st", &ArpSlotParams::transposeShift, 48, 24,
                   0.5f);
    // Covers ±4 octaves; the 0.5 default maps to 0.
    addArpSlotInt (r, arp, "arp_trans_range", "Arp Octave Range", "oct", &ArpSlotParams::transposeRange, 8, 4, 0.5f);
    // Covers ±12 semitones and defaults to 0.
    addArpSlotInt (r, arp, "arp_step_offset", "Arp Step Offset", "st", &ArpSlotParams::stepOffset, 24, 12, 0.5f);
    // Has no offset, so it covers 0..16 repeats.
    addArpSlotInt (r, arp, "arp_repeats", "Arp Repeats", {}, &ArpSlotParams::repeats, 16, 0, 0.0f);
    // The writer clamps to 5..200 %, so any v below 0.025 still writes 5 %. For example, v = 0.5
    // gives 100 %, and the reader returns 100 / 200 = 0.5.
    r.addGenericParam (
        "arp_gate", "Arp Gate", "%", 0.5f,
        [a] { return juce::jlimit (0.0f, 1.0f, a->activeSlotParams().gatePct / 200.0f); },
        [&arp] (float v) {
            writeArpSlots (arp,
                           [pct = juce::jlimit (5.0f, 200.0f, 200.0f * v)] (ArpSlotParams& s) { s.gatePct = pct; });
        },
        {}, 0, false);
    // Linear over 0..100 %, defaulting to full chance.
    r.addGenericParam (
        "arp_chance", "Arp Chance", "%", 1.0f,
        [a] { return juce::jlimit (0.0f, 1.0f, a->activeSlotParams().chancePct / 100.0f); },
        [&arp] (float v) {
            writeArpSlots (arp,
                           [pct = juce::jlimit (0.0f, 100.0f, 100.0f * v)] (ArpSlotParams& s) { s.chancePct = pct; });
        },
        {}, 0, false);
    // The retrigger and velocity settings below bind straight to ArpState fields, so edit-all does
    // not affect them.
    r.addBoolParam ("arp_retrig_launch", "Arp Retrig Launch", arp.retrigLaunch, true);
    r.addBoolParam ("arp_retrig_rate_on", "Arp Retrig Rate On", arp.retrigRateOn, false);
    r.addIntParam ("arp_retrig_rate", "Arp Retrig Rate", {}, arp.retrigRateIndex, 0, 5, 0);
    r.addBoolParam ("arp_retrig_note", "Arp Retrig Note", arp.retrigNote, false);
    r.addBoolParam ("arp_retrig_first", "Arp Retrig First", arp.retrigFirst, false);
    r.addBoolParam ("arp_vel_on", "Arp Velocity On", arp.velocityEnabled, true);
    r.addBoolParam ("arp_vel_retrig", "Arp Velocity Retrig", arp.velocityRetrig, false);
    r.addFloatParam ("arp_vel_decay", "Arp Velocity Decay", "%", arp.velocityDecay, 0.0f, 1.0f, 0.0f);
    r.addFloatParam ("arp_vel_target", "Arp Velocity Target", "%", arp.velocityTarget, 0.0f, 1.0f, 0.0f);
}

void registerClipPlayer (HostParameterRegistry& r, ClipPlayerState& clip)
{
    const auto* c = &clip;
    r.addBoolParam ("clip_enabled", "Clip Player Enabled", clip.enabled, false);
    r.addBoolParam ("clip_poly_trig", "Clip Poly Trigger", clip.polyTrigger, true);
    // Unlike the arpeggiator's launch quantise, there is no formatter here, so the text is the
    // bare index 0..7.
    r.addIntParam ("clip_launch_quant", "Clip Launch Quant", {}, clip.launchQuantIndex, 0, 7, 3);
    // The reader places the length on a 28-step span above kMinClipLength. The default of
    // 0.42857143 (12/28) makes the writer compute 12 + 4 = 16 steps.
    r.addGenericParam (
        "clip_length", "Clip Length Steps", "steps", 0.42857143f,
        [c] { return (float) ((double) c->activeSlotData().lengthSteps - kMinClipLength) / 28.0f; },
        [&clip] (float v)
        {
            // Clips keep an even number of steps.
            const int length =
                juce::jlimit (kMinClipLength, kMaxRecordedClipLength, (juce::roundToInt (28.0f * v + 4.0f) / 2) * 2);
            // An odd rounded value drops to the even number below: v = 0.55 gives roundToInt
            // (19.4) = 19, which becomes 18. The result is then clamped to
            // kMinClipLength..kMaxRecordedClipLength.
            writeClipSlots (clip, [=] (ClipSlotData& s) { s.lengthSteps = length; });
        },
        {}, 15, false);
    // Has four positions, 0..3, defaulting to 0.
    addClipSlotIndex (r, clip, "clip_kb_span", "Clip KB Span", {}, &ClipSlotData::kbSpanMode, 3, 0, 0.0f);
    // Covers ±24 semitones, and the 0.5 default maps to 0.
    addClipSlotIndex (r, clip, "clip_transpose", "Clip Transpose", "st", &ClipSlotData::transposeSemis, 48, 24, 0.5f);
    addClipSlotIndex (r, clip, "clip_play_mode", "Clip Play Mode", {}, &ClipSlotData::playMode, 4, 0, 0.0f);
    addClipSlotIndex (r, clip, "clip_time_mode", "Clip Time Mode", {}, &ClipSlotData::timeMode, 3, 0, 0.0f);
    // Has five positions; the 0.5 default gives roundToInt (2.0) = 2.
    addClipSlotIndex (r, clip, "clip_rate_mult", "Clip Rate Multiplier", {}, &ClipSlotData::rateMultIndex, 4, 0, 0.5f);
    // Defaults to on, and goes through writeClipSlots like the other per-slot fields.
    r.addSwitchParam (
        "clip_bpm_sync", "Clip BPM Sync", 1.0f, [c] { return c->activeSlotData().bpmSync ? 1.0f : 0.0f; },
        [&clip] (float v) { writeClipSlots (clip, [on = v >= 0.5f] (ClipSlotData& s) { s.bpmSync = on; }); });
    // These three bind straight to ClipPlayerState fields, so they bypass edit-all.
    r.addBoolParam ("clip_retrig", "Clip Retrig", clip.retrig, true);
    r.addBoolParam ("clip_velo_trig", "Clip Velo Trig", clip.veloTrig, false);
    r.addBoolParam ("clip_note_gate", "Clip Note Gate", clip.noteGate, true);
}
} // namespace

void registerSequencerParameters (HostParameterRegistry& registry)
{
    // The arpeggiator registers before the clip player, and this order fixes their host indices.
    registerArpeggiator (registry, registry.processor.arp);
    registerClipPlayer (registry, registry.processor.clip);
}

} // namespace Brimlark
