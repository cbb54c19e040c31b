// Settings of the arpeggiator: its twelve pattern slots and the settings they share.
#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace Brimlark
{

constexpr int kNumArpSlots = 12;
constexpr int kNumArpShapes = 15;
constexpr int kNumArpPresets = 16;
constexpr int kNumArpRateDivisions = 7;
constexpr int kNumArpTransposeModes = 6;
constexpr int kNumArpRetrigRates = 6;
constexpr int kNumLaunchQuantSteps = 8;
constexpr int kMaxArpOctaveRange = 4;

enum ArpShape
{
    kArpUp,
    kArpDown,
    kArpUpDown,
    kArpDownUp,
    kArpUpAndDown,
    kArpPinkyUp,
    kArpPinkyUpDown,
    kArpThumbUp,
    kArpThumbUpDown,
    kArpRandom,
    kArpRandomOnce,
    kArpOrder,
    kArpChord,
    kArpAcidStep,
    kArpTranceGate
};

enum ArpTransposeMode
{
    kArpTransposeUp,
    kArpTransposeDown,
    kArpTransposeUpDown,
    kArpTransposeDownUp,
    kArpTransposeRandom,
    kArpTransposeOrder
};

// Steps per beat of each synced rate, indexed by `rateSyncIndex` ("1/1" to "1/64").
constexpr std::array<double, kNumArpRateDivisions> kArpStepsPerBeat { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0 };
constexpr std::array<const char*, kNumArpRateDivisions> kArpRateDivisionNames { "1/1",  "1/2",  "1/4", "1/8",
                                                                                "1/16", "1/32", "1/64" };
// Beats of each periodic restart, indexed by `retrigRateIndex`.
constexpr std::array<double, kNumArpRetrigRates> kArpRetrigBeats { 4.0, 2.0, 1.0, 0.5, 8.0, 16.0 };

struct ArpSlotParams
{
    int shape = kArpUp;
    bool bpmSync = true;
    int rateSyncIndex = 4; // "1/16"
    float rateHz = 8.0f;   // steps per second when not synced
    bool triplet = false, dotted = false;
    int transposeMode = kArpTransposeUp;
    int transposeShift = 0; // semitones
    int transposeRange = 1; // extra octaves, negative goes down
    int stepOffset = 0;
    int repeats = 0; // passes before falling silent; below 1 is endless
    float gatePct = 65.0f;
    float chancePct = 100.0f;
};

struct ArpState
{
    bool enabled = false;
    int bankPresetIndex = 0;
    juce::String presetName;
    int launchQuantIndex = 3; // only off (0) against on matters to the engine
    bool editAll = false;
    bool latch = false;
    bool thru = false;
    bool retrigLaunch = true;
    bool retrigRateOn = false;
    int retrigRateIndex = 0;
    bool retrigNote = false;
    bool retrigFirst = false;
    bool velocityEnabled = false;
    bool velocityRetrig = false;
    float velocityDecay = 0.0f;
    float velocityTarget = 0.0f;
    bool midiOut = false;
    float swing = 0.0f; // the clip player swings by it too
    int activeSlot = 0;
    int displayStep = 0; // for the editor, not saved
    std::array<ArpSlotParams, kNumArpSlots> slots {};

    // Mirrors of the active slot for the single-value host parameters (not saved).
    int legacyShape = 0;
    int legacyOctaves = 2;
    float legacyRateHz = 8.0f;
    float legacyGate = 0.65f;

    // The slot that plays; a stored index outside 0-11 reads the nearest slot.
    ArpSlotParams& activeSlotParams() noexcept
    {
        return slots[(size_t) juce::jlimit (0, kNumArpSlots - 1, activeSlot)];
    }
    const ArpSlotParams& activeSlotParams() const noexcept
    {
        return slots[(size_t) juce::jlimit (0, kNumArpSlots - 1, activeSlot)];
    }

    // Loads built-in preset `index` (0-15) into all twelve slots and the shared settings.
    void loadPreset (int index);
    void syncLegacyFields() noexcept;
    static juce::String getPresetDisplayName (int index);
};

juce::String getArpShapeName (int shape);
juce::String getArpRetrigRateName (int index);
juce::String getArpLaunchQuantName (int index);
juce::String getArpTransposeModeName (int mode);
juce::String getArpRateDivisionName (int index);

} // namespace Brimlark
