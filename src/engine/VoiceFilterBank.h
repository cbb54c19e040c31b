// The voice filters of many voices at once: voices side by side in one vector, left and right of
// each in neighbouring lanes, so every voice computes exactly what its own StereoMultiFilter would.
#pragma once

#include "engine/FilterUnitState.h"
#include "engine/MixerRouting.h"
#include "engine/StereoMultiFilter.h"

namespace Brimlark
{

// The summed slot outputs one voice's filter hears: cutoff in octaves (already scaled by 5), then
// resonance, drive, fat/morph and mix offsets.
struct VoiceFilterModulation
{
    float cutoffOctaves = 0.0f, res = 0.0f, drive = 0.0f, fatMorph = 0.0f, mix = 0.0f;
};

// One voice's part of a bank run: its filter (state and coefficient caches), its samples, filtered
// in place, and what its cutoff follows.
struct VoiceFilterJob
{
    StereoMultiFilter* filter = nullptr;
    StereoPair* samples = nullptr;
    int count = 0;
    int note = 60;
    VoiceFilterModulation mod;
};

// Runs each job's filter over its samples with the shared settings, as
// job.filter->processStereoRun would. Jobs of equal length go through together, eight voices at a
// time where the processor has AVX-512 and more than four voices play, four where it has AVX2 and two
// otherwise; a voice left alone runs by itself. Each job's filter must be a different object.
void runVoiceFilterBank (const VoiceFilterJob* jobs, int numJobs, const FilterUnitState& settings, float sampleRate,
                         int rateFactor) noexcept;

// The same with a lane width chosen by the caller (2, 4 or 8 voices; 4 only where the processor has
// AVX2, 8 only where it has AVX-512), so every width can be checked on one machine.
void runVoiceFilterBankWithWidth (const VoiceFilterJob* jobs, int numJobs, const FilterUnitState& settings,
                                  float sampleRate, int rateFactor, int voicesPerGroup) noexcept;

} // namespace Brimlark
