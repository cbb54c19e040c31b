// The factory recipes: one per sub-bank, each parameterised by the slot within it.
#include "presets/FactoryPresetBank.h"

namespace Brimlark
{

void FactoryPresetBank::applyPreset (int, int, int, FactoryPresetTarget&)
{
    // Until the recipes are written every factory preset is the common prelude over the init sound.
}

} // namespace Brimlark
