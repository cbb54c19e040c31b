// The arpeggiator's built-in presets, its host-parameter mirrors and its display names.
#include "sequencers/ArpState.h"

namespace Brimlark
{
namespace
{
// Looked up by shape value, so the order must follow the shape constants; out-of-range shapes show
// "Up".
constexpr std::array<const char*, kNumArpShapes> kArpShapeNames { "Up",        "Down",      "Up/Down",     "Down/Up",
                                                                  "Up & Down", "Pinky Up",  "Pinky U/D",   "Thumb Up",
                                                                  "Thumb U/D", "Random",    "Random Once", "Order",
                                                                  "Chord",     "Acid Step", "Trance Gate" };
constexpr std::array<const char*, kNumArpRetrigRates> kArpRetrigRateNames { "1 Bar", "1/2",    "1/4",
                                                                            "1/8",   "2 Bars", "4 Bars" };
constexpr std::array<const char*, kNumLaunchQuantSteps> kLaunchQuantNames { "Off", "1/64", "1/32", "1/16",
                                                                            "1/8", "1/4",  "1/2",  "1 Bar" };
constexpr std::array<const char*, kNumArpTransposeModes> kArpTransposeModeNames { "Up",      "Down",   "Up/Down",
                                                                                  "Down/Up", "Random", "Order" };

// Entry 0 is the init preset: loadPreset stores an empty name for it, while getPresetDisplayName
// shows it and falls back to it.
constexpr std::array<const char*, kNumArpPresets> kArpPresetNames {
    "- Init -",           "Classic Up 2 Oct",   "Downhill Cascade",     "Up/Down Pendulum",     "Pinky Arp 1/16",
    "Thumb Bassline",     "Stutter Chord 1/16", "Triplet Pluck Chords", "Dotted 8th Synthwave", "Trance Gate 1/16",
    "Acid 303 Sequence",  "Cyberpunk Random",   "Generative Dice",      "Pluck Decay Echoes",   "Multi-Slot Prog (1-4)",
    "Hyper Chiptune 1/32"
};

// One preset's slot values; fields a preset leaves out keep these defaults.
struct ArpPresetSlot
{
    // Defaults give a rising shape on division index 4, Up transpose over one octave, a 65% gate
    // and 100% chance.
    int shape = kArpUp;
    int division = 4;
    bool triplet = false, dotted = false;
    int mode = kArpTransposeUp;
    int shift = 0;
    int range = 1;
    int offset = 0;
    int repeats = 0;
    float gate = 65.0f;
    float chance = 100.0f;
};

// Each case sets only the fields that preset changes; index 14 matches index 1 here, and
// loadPreset then builds its progression. Unknown indexes return the defaults.
ArpPresetSlot presetSlot (int index)
{
    ArpPresetSlot s;
    switch (index)
    {
        case 0:
            // Init: full gate and range 0, so there are no extra octaves.
            s.gate = 100.0f;
            s.range = 0;
            break;
        case 1:
            s.gate = 80.0f;
            break;
        case 2:
            s.shape = kArpDown;
            s.gate = 75.0f;
            s.mode = kArpTransposeDown;
            s.range = 2;
            break;
        case 3:
            s.shape = kArpUpDown;
            s.gate = 85.0f;
            s.mode = kArpTransposeUpDown;
            break;
        case 4:
            s.shape = kArpPinkyUp;
            s.gate = 70.0f;
            break;
        case 5:
            s.shape = kArpThumbUp;
            s.shift = -12;
            break;
        case 6:
            s.shape = kArpChord;
            s.gate = 45.0f;
            s.range = 0;
            break;
        case 7:
            s.shape = kArpChord;
            s.division = 3;
            s.triplet = true;
            s.gate = 55.0f;
            break;
        case 8:
            s.division = 3;
            s.dotted = true;
            s.gate = 90.0f;
            break;
        case 9:
            s.shape = kArpTranceGate;
            s.gate = 60.0f;
            s.range = 0;
            break;
        case 10:
            s.shape = kArpAcidStep;
            s.gate = 55.0f;
            s.shift = -12;
            break;
        case 11:
            s.shape = kArpRandom;
            s.gate = 70.0f;
            s.chance = 85.0f;
            s.mode = kArpTransposeRandom;
            s.range = 2;
            break;
        case 12:
            s.shape = kArpRandomOnce;
            s.triplet = true;
            s.chance = 78.0f;
            s.range = 2;
            s.offset = 2;
            break;
        case 13:
            s.repeats = 6;
            s.gate = 60.0f;
            s.range = 2;
            break;
        case 14:
            s.gate = 80.0f;
            break;
        case 15:
            // Division index 5 with a 95% gate over two octaves.
            s.division = 5;
            s.gate = 95.0f;
            s.range = 2;
            break;
        default:
            break;
    }
    return s;
}

void applyPresetSlot (ArpSlotParams& slot, const ArpPresetSlot& s)
{
    slot.shape = s.shape;
    // Every slot is forced to tempo sync; the 8 Hz rateHz is read only by the free-rate branch of
    // syncLegacyFields.
    slot.bpmSync = true;
    slot.rateSyncIndex = s.division;
    slot.rateHz = 8.0f;
    slot.triplet = s.triplet;
    slot.dotted = s.dotted;
    slot.transposeMode = s.mode;
    slot.transposeShift = s.shift;
    slot.transposeRange = s.range;
    slot.stepOffset = s.offset;
    slot.repeats = s.repeats;
    slot.gatePct = s.gate;
    slot.chancePct = s.chance;
}

juce::String nameFrom (const auto& table, int index, const char* fallback)
{
    // Out-of-range indexes, negative ones included, return the fallback instead of reading past
    // the table.
    return juce::isPositiveAndBelow (index, (int) table.size()) ? table[(size_t) index] : fallback;
}
} // namespace

void ArpState::loadPreset (int index)
{
    // Clamped, so -3 loads the init preset and any index past the end loads the last one.
    index = juce::jlimit (0, kNumArpPresets - 1, index);
    bankPresetIndex = index;
    presetName = index == 0 ? juce::String() : juce::String (kArpPresetNames[(size_t) index]);
    // Index 3 selects "1/16" in kLaunchQuantNames.
    launchQuantIndex = 3;
    retrigLaunch = true;
    // Rate retrigger only on preset 12, note retrigger only on 13, first-note retrigger only on 6;
    // rate index 0 is "1 Bar".
    retrigRateOn = index == 12;
    retrigRateIndex = 0;
    retrigNote = index == 13;
    retrigFirst = index == 6;
    velocityEnabled = index == 6 || index == 13;
    velocityRetrig = index == 6 || index == 13;
    // Preset 6 uses decay 0.45 and target 0.35, preset 13 uses 0.65 and 0.12, and all others use
    // zero.
    velocityDecay = index == 6 ? 0.45f : (index == 13 ? 0.65f : 0.0f);
    velocityTarget = index == 6 ? 0.35f : (index == 13 ? 0.12f : 0.0f);

    const auto values = presetSlot (index);
    // Every slot gets the same values, so the slots play alike unless index 14 edits them below.
    for (auto& slot : slots)
        applyPresetSlot (slot, values);

    if (index == 14) // a progression over the first four slots
    {
        // Slot 1 becomes Up/Down triplet, slot 2 Down on division 3, slot 3 Chord; slot 0 keeps
        // the Up defaults with an 80% gate.
        slots[1].shape = kArpUpDown;
        slots[1].triplet = true;
        slots[2].shape = kArpDown;
        slots[2].rateSyncIndex = 3;
        slots[3].shape = kArpChord;
    }
    // Runs last so the legacy mirrors read the slot values just written.
    syncLegacyFields();
}

void ArpState::syncLegacyFields() noexcept
{
    const auto& slot = activeSlotParams();
    legacyShape = slot.shape;
    // Counts the base octave too, so a range of 2 or -2 gives 3.
    legacyOctaves = std::abs (juce::jlimit (-kMaxArpOctaveRange, kMaxArpOctaveRange, slot.transposeRange)) + 1;
    if (slot.bpmSync)
    {
        // The steps-per-beat value is doubled; triplet wins over dotted if both are set. If the
        // table gave 4, the rate would be 8, 12 with triplet, or about 5.33 dotted.
        double rate = kArpStepsPerBeat[(size_t) juce::jlimit (0, kNumArpRateDivisions - 1, slot.rateSyncIndex)] * 2.0;
        if (slot.triplet)
            rate *= 1.5;
        else if (slot.dotted)
            rate *= 2.0 / 3.0;
        legacyRateHz = (float) juce::jlimit (0.2, 64.0, rate);
    }
    else
    {
        // A free rate is held to 0.5-48 Hz; a NaN fails the test and becomes 0.5.
        legacyRateHz = slot.rateHz >= 0.5f ? juce::jmin (slot.rateHz, 48.0f) : 0.5f;
    }
    const float gate = slot.gatePct / 100.0f;
    // The percent becomes a fraction held to 0.05-2.0: 65% gives 0.65 and 300% gives 2.0.
    legacyGate = gate >= 0.05f ? juce::jmin (gate, 2.0f) : 0.05f;
}

juce::String ArpState::getPresetDisplayName (int index)
{
    // Falls back to the init preset's name.
    return nameFrom (kArpPresetNames, index, kArpPresetNames[0]);
}

juce::String getArpShapeName (int shape)
{
    return nameFrom (kArpShapeNames, shape, "Up");
}

juce::String getArpRetrigRateName (int index)
{
    return nameFrom (kArpRetrigRateNames, index, kArpRetrigRateNames[0]);
}

juce::String getArpLaunchQuantName (int index)
{
    return nameFrom (kLaunchQuantNames, index, kLaunchQuantNames[0]);
}

juce::String getArpTransposeModeName (int mode)
{
    return nameFrom (kArpTransposeModeNames, mode, kArpTransposeModeNames[0]);
}

juce::String getArpRateDivisionName (int index)
{
    // Out-of-range divisions show entry 4 of kArpRateDivisionNames.
    return nameFrom (kArpRateDivisionNames, index, kArpRateDivisionNames[4]);
}

} // namespace Brimlark
