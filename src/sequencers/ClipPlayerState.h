// Settings of the clip player: twelve clips of notes and the settings they share.
#pragma once

#include "engine/FixedList.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace Brimlark
{

constexpr int kNumClipSlots = 12;
constexpr int kNumClipPresets = 16;
constexpr int kMinClipLength = 4;
constexpr int kMaxRecordedClipLength = 32;
constexpr int kNumClipRateMults = 5;
// Room for 32 steps of 16-note chords. The list lives in fixed storage: the editor edits it and
// recording writes it while the audio thread plays it.
constexpr std::size_t kMaxClipNotes = 512;

enum ClipPlayMode
{
    kClipNormal,
    kClipOneShot,
    kClipPingPong,
    kClipReverse,
    kClipRandom
};

constexpr std::array<double, kNumClipRateMults> kClipRateMultipliers { 0.25, 0.5, 1.0, 2.0, 4.0 };
constexpr std::array<const char*, kNumClipRateMults> kClipRateMultNames { "1/4x", "1/2x", "1x", "2x", "4x" };
constexpr std::array<const char*, 4> kClipKbSpanNames { "Off", "1 Oct", "2 Oct", "Full" };
constexpr std::array<const char*, 5> kClipPlayModeNames { "Normal", "One-Shot", "Ping-Pong", "Reverse", "Random" };
constexpr std::array<const char*, 4> kClipTimeModeNames { "Default (Sync)", "Host Position", "Free Running",
                                                          "Note Trigger" };
constexpr std::array<const char*, 4> kClipTimeModeShortNames { "", "Host", "Free", "Note" };

struct ClipNote
{
    int stepStart = 0;
    int stepLength = 1;
    int semitone = 0; // from the clip's root
    float velocity = 1.0f;
    float gate = 0.9f; // fraction of stepLength that sounds
    float chance = 1.0f;

    bool operator== (const ClipNote&) const = default;
};

using ClipNoteList = FixedList<ClipNote, kMaxClipNotes>;

struct ClipSlotData
{
    int lengthSteps = 16; // the player uses at least 4
    int kbSpanMode = 0;
    int transposeSemis = 0;
    int playMode = kClipNormal;
    int timeMode = 0; // stored and shown; playback is the same in every mode
    bool bpmSync = true;
    int rateMultIndex = 2; // "1x": a step per sixteenth note
    float rateHz = 8.0f;
    bool triplet = false, dotted = false;
    ClipNoteList notes;

    // Steps per second at `bpm`.
    double getEffectiveStepRateHz (double bpm) const noexcept;
    // The step rate at 120 bpm, as the mirrors and the preview use it.
    double getNominalStepRateHz() const noexcept;
    // The multiplier's text, or the free rate in Hz.
    juce::String getRateString() const;
    int effectiveLength() const noexcept { return juce::jmax (kMinClipLength, lengthSteps); }
};

struct ClipPlayerState
{
    bool enabled = false;
    int bankPresetIndex = 0;
    juce::String presetName;
    bool polyTrigger = false;
    bool editAll = false;
    int activeSlot = 0;
    int launchQuantIndex = 3;
    bool retrig = false;
    bool veloTrig = false;
    bool noteGate = false; // stored and shown
    // Not saved: recording, previewing and MIDI echo are switched on per session.
    bool recordOn = false;
    bool extendOn = false;
    bool auditionOn = false;
    bool clipMidiOut = false;
    int currentStep = 0;
    float displayPosition = 0.0f;
    std::array<ClipSlotData, kNumClipSlots> slots {};

    // Mirrors of the active clip for host parameters and the editor (not saved).
    int legacyLengthSteps = 16;
    float legacyRateHz = 8.0f;
    ClipNoteList legacyNotes;

    ClipSlotData& activeSlotData() noexcept { return slots[(size_t) juce::jlimit (0, kNumClipSlots - 1, activeSlot)]; }
    const ClipSlotData& activeSlotData() const noexcept
    {
        return slots[(size_t) juce::jlimit (0, kNumClipSlots - 1, activeSlot)];
    }

    void loadPreset (int index);
    // The active clip's length and rate into the mirrors; with `withNotes`, its notes too (host
    // parameter writes refresh only the scalar mirrors).
    void syncLegacyFields (bool withNotes = true) noexcept;
    static juce::String getPresetDisplayName (int index);
};

} // namespace Brimlark
