// One effect bus: the shared record of each unit type, the rack chain and its editing operations.
#pragma once

#include "effects/FXUnitChain.h"
#include "effects/FXUnitParams.h"
#include "engine/FixedList.h"
#include "engine/SynthEnums.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace Brimlark
{

constexpr int kNumChainPresets = 7;

// Texts of the chain preset menu, items 1..7.
extern const std::array<const char*, kNumChainPresets> kChainPresetMenuTexts;

// Texts of the three rack actions of the add-effect menu.
constexpr const char* kMountAllEffectsText = "Mount All 12 Effects in Rack";
constexpr const char* kClassicRackText = "Classic Rack (Prism Shift + Compressor + Equalizer)";
constexpr const char* kClearRackText = "Clear Rack Chain (- Init Empty -)";
constexpr const char* kInitEmptyPresetName = "- Init Empty -";

struct FXBusState
{
    // Indexed by FXUnitType: the first instance of a type in the chain uses this record and the
    // bus's host parameters are bound to it.
    std::array<FXUnitParams, kNumFXUnitTypes> units = makeFXUnitDefaultsTable();
    // Fixed storage: the audio thread reads these while the message thread edits them. The chain
    // takes each unit's memory from the bus processor it is linked to before showing the unit.
    FXUnitChain chainOrder;
    FixedList<FXUnitParams, kMaxChainUnits> rackSlots;
    std::array<bool, kNumRoutedChannels> src {}; // mixer channels 0..6 routed into this bus
    juce::String presetName { kInitEmptyPresetName };
    float parallelSend = 0.0f; // buses 1 and 2: share of the main bus input added here

    // busIndex 0 routes every channel here, a positive index none, a negative one keeps src.
    void resetToDefaultChain (int busIndex);
    void syncUnitsToFirstInstances();

    // Message thread: the record in effect at a chain position (units record for a first
    // instance, the position's own record otherwise); past the end, the units record of type 0.
    FXUnitParams& getSlotParams (std::size_t slot);
    // Audio thread: the same answer without touching the lists; a short rackSlots falls back to
    // the units record of the position's type.
    const FXUnitParams& getEffectiveSlotParams (std::size_t slot) const noexcept;

    void addUnitToChain (FXUnitType type, bool enabled);
    void moveUnitInChain (int from, int to);
    void removeUnitFromChain (int position);
    void applyChainPreset (int chainPresetIndex);

    // The add-effect menu's rack actions.
    void mountAllEffects();
    void classicRack();
    void clearRack();

    int countUnitsOfType (FXUnitType type) const noexcept;
    bool isFirstInstance (std::size_t position) const noexcept;

    // The add-effect menu item of a unit type, with its count in this rack.
    juce::String getAddEffectMenuText (FXUnitType type) const;

private:
    void resetUnitsAndChain();
    void matchSlotsToChain();
    void copyFirstInstancesIntoUnits();
};

// "NAME", or "NAME (xN in Rack — Click for +1)" once the rack holds the type.
juce::String formatAddEffectMenuText (const juce::String& unitName, int countInRack);

inline juce::String FXBusState::getAddEffectMenuText (FXUnitType type) const
{
    return formatAddEffectMenuText (getFXUnitName (type), countUnitsOfType (type));
}

} // namespace Brimlark
