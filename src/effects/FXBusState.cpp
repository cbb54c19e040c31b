// Chain management of an effect bus: reset, sync, add, move, remove, chain presets, rack actions.
#include "effects/FXBusState.h"

#include <algorithm>
#include <initializer_list>

namespace Brimlark
{

// Entry k names the chain applyChainPreset builds for index k + 1. Entry 0 is the empty rack,
// which index 1 or any unknown index gives, and entry 2 is every type in enum order (index 3).
const std::array<const char*, kNumChainPresets> kChainPresetMenuTexts {
    "- Init Empty - (Empty Rack)",
    "Classic Studio (Prism Shift + Compressor + Equalizer)",
    "Full Studio Rack (All 12 Effects)",
    "Monster Bass Chain (Ensemble 3D + Distortion + OTT + Stereo Imager + EQ)",
    "Lush Wide Synthwave (Ensemble 3D + Chorus + Stereo Imager + Delay + Reverb)",
    "Sci-Fi Prism Modulation (Prism Shift + Phaser + Flanger + Delay)",
    "Filter Sweep & Drive (Filter FX + Distortion + Compressor)",
};

namespace
{
    // No bounds check: each caller here either tests isValidFXUnitType first or passes a named
    // enumerator.
    FXUnitParams& unitsRecord (std::array<FXUnitParams, kNumFXUnitTypes>& units, FXUnitType type)
    {
        return units[(std::size_t) type];
    }
} // namespace

// Only the shared per-type records, the chain, the per-position records, the name and the parallel
// send are reset. src is left as it was.
void FXBusState::resetUnitsAndChain()
{
    units = makeFXUnitDefaultsTable();
    chainOrder.clear();
    rackSlots.clear();
    presetName = kInitEmptyPresetName;
    parallelSend = 0.0f;
}

// A negative busIndex, as the rack actions pass, leaves src untouched. Otherwise every entry
// becomes true on bus 0 and false on any other bus.
void FXBusState::resetToDefaultChain (int busIndex)
{
    resetUnitsAndChain();
    if (busIndex >= 0)
        src.fill (busIndex == 0);
}

// A position is the first instance when no earlier position holds the same type. In {Delay,
// Reverb, Delay}, positions 0 and 1 are first instances and position 2 is not. A position past the
// chain never is.
bool FXBusState::isFirstInstance (std::size_t position) const noexcept
{
    const auto n = chainOrder.size();
    if (position >= n)
        return false;
    for (std::size_t q = 0; q < position; ++q)
        if (chainOrder[q] == chainOrder[position])
            return false;
    return true;
}

int FXBusState::countUnitsOfType (FXUnitType type) const noexcept
{
    int count = 0;
    for (auto t : chainOrder)
        count += (t == type) ? 1 : 0;
    return count;
}

void FXBusState::matchSlotsToChain()
{
    // One record per position; a repeated type starts from its defaults, switched on.
    const auto n = chainOrder.size();
    while (rackSlots.size() < n)
    {
        const auto p = rackSlots.size();
        const auto type = chainOrder[p];
        FXUnitParams record = makeFXUnitDefaults ((int) type);
        // A repeated type starts from its defaults, switched on. A first instance of a valid type
        // copies its shared record. An invalid first instance keeps the defaults as made.
        if (! isFirstInstance (p))
            record.enabled = true;
        else if (isValidFXUnitType ((int) type))
            record = unitsRecord (units, type);
        rackSlots.push_back (record);
    }
    // Drops the records past the chain when the chain has shrunk.
    rackSlots.truncate (n);
}

// Copies from units into rackSlots, the reverse of copyFirstInstancesIntoUnits. The mutators call
// it first so rackSlots has exactly one record per position before they erase or insert at the
// same index in both arrays.
void FXBusState::syncUnitsToFirstInstances()
{
    matchSlotsToChain();
    // The first instance of each type mirrors the shared record.
    const auto n = chainOrder.size();
    for (std::size_t p = 0; p < n; ++p)
        if (isValidFXUnitType ((int) chainOrder[p]) && isFirstInstance (p))
            rackSlots[p] = unitsRecord (units, chainOrder[p]);
}

// Past the chain this gives units[0]. For a first instance it gives the shared record, so edits
// land there; later instances are edited in their own record.
FXUnitParams& FXBusState::getSlotParams (std::size_t slot)
{
    matchSlotsToChain();
    if (slot >= chainOrder.size())
        return units[0];
    const auto type = chainOrder[slot];
    if (isValidFXUnitType ((int) type) && isFirstInstance (slot))
        return unitsRecord (units, type);
    return rackSlots[slot];
}

// Being const, this cannot call matchSlotsToChain. When rackSlots is shorter than the chain, it
// falls back to the type's shared record, or to units[0] for an invalid type.
const FXUnitParams& FXBusState::getEffectiveSlotParams (std::size_t slot) const noexcept
{
    const auto n = chainOrder.size();
    if (slot >= n)
        return units[0];
    const auto type = (int) chainOrder[slot];
    const bool valid = isValidFXUnitType (type);
    if (valid && isFirstInstance (slot))
        return units[(std::size_t) type];
    if (slot < rackSlots.size())
        return rackSlots[slot];
    return valid ? units[(std::size_t) type] : units[0];
}

void FXBusState::addUnitToChain (FXUnitType type, bool enabled)
{
    syncUnitsToFirstInstances();
    if (chainOrder.full())
        return;

    // Counted before the push, so the new entry does not count itself.
    const bool alreadyInChain = countUnitsOfType (type) > 0;
    chainOrder.push_back (type);

    if (alreadyInChain || ! isValidFXUnitType ((int) type))
    {
        FXUnitParams record = makeFXUnitDefaults ((int) type);
        record.enabled = enabled;
        rackSlots.push_back (record);
        return;
    }

    // A type that was removed and is added again keeps its settings, but never comes back silent.
    auto& shared = unitsRecord (units, type);
    shared.enabled = enabled;
    // A shared record left at mix 0.0 comes back at 0.5. Any other settings it had are kept.
    if (shared.mix < 0.05f)
        shared.mix = 0.5f;
    rackSlots.push_back (shared);
}

// Copies from rackSlots into units, bounded by the shorter of the two arrays.
void FXBusState::copyFirstInstancesIntoUnits()
{
    const auto n = std::min (chainOrder.size(), rackSlots.size());
    for (std::size_t p = 0; p < n; ++p)
        if (isValidFXUnitType ((int) chainOrder[p]) && isFirstInstance (p))
            unitsRecord (units, chainOrder[p]) = rackSlots[p];
}

void FXBusState::moveUnitInChain (int from, int to)
{
    syncUnitsToFirstInstances();
    const int n = (int) chainOrder.size();
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return;

    const auto type = chainOrder[(std::size_t) from];
    const auto record = rackSlots[(std::size_t) from];
    // Erase then insert, so `to` is an index in the final chain: {A, B, C} with 0 to 2 gives {B,
    // C, A}. The record travels with its type.
    chainOrder.erase ((std::size_t) from);
    rackSlots.erase ((std::size_t) from);
    chainOrder.insert ((std::size_t) to, type);
    rackSlots.insert ((std::size_t) to, record);

    // Whichever instance is now first becomes the record the host parameters address.
    copyFirstInstancesIntoUnits();
}

void FXBusState::removeUnitFromChain (int position)
{
    syncUnitsToFirstInstances();
    if (position < 0 || position >= (int) chainOrder.size())
        return;

    const auto type = chainOrder[(std::size_t) position];
    chainOrder.erase ((std::size_t) position);
    rackSlots.erase ((std::size_t) position);

    // If another instance remains, the new first one becomes the shared record. Otherwise the
    // shared record is only disabled, keeping its settings for a later addUnitToChain.
    if (countUnitsOfType (type) > 0)
        copyFirstInstancesIntoUnits();
    else if (isValidFXUnitType ((int) type))
        unitsRecord (units, type).enabled = false;
}

void FXBusState::applyChainPreset (int chainPresetIndex)
{
    using T = FXUnitType;
    resetUnitsAndChain();

    auto addAll = [this] (std::initializer_list<FXUnitType> types) {
        for (auto t : types)
            addUnitToChain (t, true);
    };

    switch (chainPresetIndex)
    {
        case 2:
            addAll ({ T::PrismShift, T::Compressor, T::Equalizer });
            presetName = "Classic Studio";
            break;
        case 3:
            for (int t = 0; t < kNumFXUnitTypes; ++t)
                addUnitToChain ((FXUnitType) t, true);
            presetName = "Full Studio Rack";
            break;
        case 4:
            addAll ({ T::Ensemble3D, T::Distortion, T::Compressor, T::StereoImager, T::Equalizer });
            presetName = "Monster Bass Chain";
            // These edits reach the shared records after addUnitToChain has already pushed copies
            // of them into rackSlots.
            unitsRecord (units, T::Compressor).mode = 1; // multiband
            unitsRecord (units, T::Distortion).param1 = 0.65f;
            unitsRecord (units, T::Equalizer).param3 = 0.65f;
            unitsRecord (units, T::Equalizer).param6 = 0.62f;
            break;
        case 5:
            addAll ({ T::Ensemble3D, T::Chorus, T::StereoImager, T::Delay, T::Reverb });
            presetName = "Lush Synthwave";
            break;
        case 6:
            addAll ({ T::PrismShift, T::Phaser, T::Flanger, T::Delay });
            presetName = "Sci-Fi Modulation";
            unitsRecord (units, T::PrismShift).param1 = 0.64f;
            unitsRecord (units, T::PrismShift).param6 = 0.45f;
            break;
        case 7:
            addAll ({ T::Filter, T::Distortion, T::Compressor });
            presetName = "Filter & Drive";
            break;
        default: // 1 and unknown indexes: the empty rack
            break;
    }

    // Copies the edited shared records back over those first-instance copies; without it, the
    // positions would keep the values from before the edits.
    syncUnitsToFirstInstances();
}

// Adds only the types not already in the chain, in enum order, keeping the existing chain. Any
// addition is ignored once the chain is full.
void FXBusState::mountAllEffects()
{
    for (int t = 0; t < kNumFXUnitTypes; ++t)
        if (countUnitsOfType ((FXUnitType) t) == 0)
            addUnitToChain ((FXUnitType) t, true);
    presetName = "All 12 FX";
}

// The same three units as preset index 2, but src is kept and the name differs.
void FXBusState::classicRack()
{
    resetToDefaultChain (-1);
    addUnitToChain (FXUnitType::PrismShift, true);
    addUnitToChain (FXUnitType::Compressor, true);
    addUnitToChain (FXUnitType::Equalizer, true);
    presetName = "Classic 3-Unit";
}

void FXBusState::clearRack() { resetToDefaultChain (-1); }

// A count of zero or less returns the name alone. With "Delay" and 2, it returns "Delay (x2 in
// Rack", then the UTF-8 suffix, ending in "Click for +1)".
juce::String formatAddEffectMenuText (const juce::String& unitName, int countInRack)
{
    if (countInRack <= 0)
        return unitName;
    return unitName + " (x" + juce::String (countInRack)
           + juce::String (juce::CharPointer_UTF8 (" in Rack \xe2\x80\x94 Click for +1)"));
}

} // namespace Brimlark
