// The right-button menu of a modulatable knob.
#include "editor/menus/KnobModulationMenu.h"

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
// Every source assigned from this menu starts with this amount, whichever source it is.
constexpr float kAssignedAmount = 0.5f;
}

// The item identifiers here (envelopes from 1, cycles from 10, macros from 20, 40 to 42, 90, 91,
// 99 and 100) are decoded again in knobMenuSource. The two functions must change together.
juce::PopupMenu buildKnobModulationMenu (const BrimlarkAudioProcessor& processor, int destination, ModSource armed)
{
    using namespace KnobMenuIds;
    juce::PopupMenu menu;
    menu.addSectionHeader ("MODULATE: " + getModDestName (destination));
    if (armed != ModSource::None)
        menu.addItem (kAssignArmed, "Assign armed source (" + getModSourceName (armed) + ")");

    juce::PopupMenu envelopes, cycles, macros;
    // knobMenuSource maps identifiers 1 to 4 directly to ModSource values, so envelope items only
    // assign a source when that numbering holds.
    for (int i = 0; i < kNumEnvelopes; ++i)
        envelopes.addItem (1 + i, "ENV " + juce::String (i + 1));
    for (int i = 0; i < 8; ++i)
        cycles.addItem (10 + i, "CYCLE " + juce::String (i + 1));
    // Each macro item is labelled with its number and the processor's current name for it; macro
    // index 2 shows as "M3 " followed by that name.
    for (int i = 0; i < kNumMacros; ++i)
        macros.addItem (20 + i, "M" + juce::String (i + 1) + " " + processor.macroNames[(size_t) i]);
    menu.addSubMenu ("Envelopes (ENV 1-4)", envelopes);
    menu.addSubMenu ("Cycles (CYCLE 1-8)", cycles);
    menu.addSubMenu ("Perform Macros (1-8)", macros);
    menu.addItem (40, "VELO");
    menu.addItem (41, "KEY (KEYTRACK)");
    menu.addItem (42, "MOD WHEEL");

    // The polarity and remove items appear only when some slot already targets this destination.
    // The two ticks mirror that slot's bipolar flag.
    const auto active = findDestinationModulation (processor, destination);
    if (active.slot >= 0)
    {
        menu.addSeparator();
        menu.addSectionHeader (
            juce::String (juce::CharPointer_UTF8 ("MODULATION POLARITY (OR CLICK \xe2\x88\xa9 BADGE / SHIFT+CLICK)")));
        menu.addItem (kUnipolar, "Mode 1: Unipolar (One-way ->)", true, ! active.bipolar);
        menu.addItem (kBipolar, "Mode 2: Bipolar (Two-way <->)", true, active.bipolar);
        menu.addSeparator();
        menu.addItem (kRemove, "Remove Modulations from this Knob");
    }
    return menu;
}

// Relies on the cycle, macro and velocity enumerators each being consecutive. For example,
// identifier 12 gives Cycle1 + 2, and identifier 41 gives Velocity + 1.
ModSource knobMenuSource (int id, ModSource armed) noexcept
{
    if (id >= 1 && id <= 4)
        return (ModSource) id;
    if (id >= 10 && id <= 17)
        return (ModSource) ((int) ModSource::Cycle1 + id - 10);
    if (id >= 20 && id <= 27)
        return (ModSource) ((int) ModSource::Macro1 + id - 20);
    if (id >= 40 && id <= 42)
        return (ModSource) ((int) ModSource::Velocity + id - 40);
    if (id == KnobMenuIds::kAssignArmed)
        return armed;
    return ModSource::None;
}

void applyKnobModulationChoice (BrimlarkAudioProcessor& processor, int destination, ModSource armed, int id)
{
    using namespace KnobMenuIds;
    if (id <= 0 || destination == 0)
        return;
    // Source items are checked first, so any identifier that maps to a source assigns it and the
    // polarity and remove branches are skipped.
    if (const auto source = knobMenuSource (id, armed); source != ModSource::None)
    {
        processor.assignModulation ((int) source, destination, kAssignedAmount);
        return;
    }
    if (id == kUnipolar || id == kBipolar)
    {
        const auto active = findDestinationModulation (processor, destination);
        // Polarity changes only the one slot findDestinationModulation returns, even when several
        // slots target this destination.
        if (active.slot >= 0)
            processor.modSlots[(size_t) active.slot].bipolar = id == kBipolar;
        return;
    }
    // Remove, unlike polarity, resets every slot aimed at this destination to a default
    // ModulationSlot.
    if (id == kRemove)
        for (auto& slot : processor.modSlots)
            if (slot.destination == destination)
                slot = ModulationSlot {};
}

} // namespace Brimlark
