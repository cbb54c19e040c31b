// The right-button menu of a modulatable knob: assign a source, set the polarity, remove.
#pragma once

#include "editor/widgets/Zones.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brimlark
{

class BrimlarkAudioProcessor;

namespace KnobMenuIds
{
constexpr int kAssignArmed = 100;
constexpr int kUnipolar = 90, kBipolar = 91, kRemove = 99;
} // namespace KnobMenuIds

juce::PopupMenu buildKnobModulationMenu (const BrimlarkAudioProcessor& processor, int destination, ModSource armed);

// The source an item assigns (None for the other items).
ModSource knobMenuSource (int id, ModSource armed) noexcept;

// Applies a chosen item to the matrix; identifiers of 0 or less are ignored.
void applyKnobModulationChoice (BrimlarkAudioProcessor& processor, int destination, ModSource armed, int id);

} // namespace Brimlark
