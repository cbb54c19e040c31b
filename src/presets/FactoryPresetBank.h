// The factory preset library: numbering, names and the program list the host sees.
#pragma once

#include <juce_core/juce_core.h>

namespace Brimlark
{

struct FactoryPresetBank
{
    static constexpr int kNumFactoryPresets = 256;
    static constexpr int kNumCategories = 8;
    static constexpr int kPresetsPerCategory = 32;
    static constexpr int kSubBanksPerCategory = 4;
    static constexpr const char* kInitProgramName = "00: Init Brimlark S2";
    static constexpr const char* kInitPresetName = "Init Brimlark S2";

    static juce::String getRawPresetName (int n);
    static juce::String getCategoryShortTag (int c);
    static juce::String getCategoryTitle (int c);
    static juce::String getSubBankTitle (int c, int b);

    // Entry 0 is the init program, entry p the factory preset p ("BS 01: ...").
    static juce::StringArray buildProgramList();
};

} // namespace Brimlark
