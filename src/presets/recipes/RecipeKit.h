// What the factory recipes share: the per-category entry points and small writers for envelopes,
// effect units, LFO shapes and slot tests, so each recipe reads as the list of what it sets.
#pragma once

#include "presets/FactoryPresetBank.h"

#include <array>
#include <initializer_list>
#include <optional>

namespace Brimlark::recipes
{

// One function per category; each dispatches to the recipe of its sub-bank (0-3) for slot s (0-7).
void applyBass (int subBank, int s, FactoryPresetTarget& t);
void applyLeads (int subBank, int s, FactoryPresetTarget& t);
void applyPads (int subBank, int s, FactoryPresetTarget& t);
void applyPlucks (int subBank, int s, FactoryPresetTarget& t);
void applyKeys (int subBank, int s, FactoryPresetTarget& t);
void applyBrass (int subBank, int s, FactoryPresetTarget& t);
void applyArps (int subBank, int s, FactoryPresetTarget& t);
void applyFx (int subBank, int s, FactoryPresetTarget& t);

// A data table of a sub-bank: one entry per slot.
template <typename T> using SlotTable = std::array<T, 8>;

// A category's four sub-banks, each a recipe for slot s; any sub-bank outside 0-2 takes the last.
using SubBankRecipe = void (*) (int s, FactoryPresetTarget& t);

inline void applySubBank (int subBank, int s, FactoryPresetTarget& t, const std::array<SubBankRecipe, 4>& recipes)
{
    recipes[subBank >= 0 && subBank < 3 ? (size_t) subBank : 3](s, t);
}

inline bool isOneOf (int s, std::initializer_list<int> slots) noexcept
{
    for (const int x : slots)
        if (s == x)
            return true;
    return false;
}

inline bool isEven (int s) noexcept
{
    return s % 2 == 0;
}

// An envelope in the order the recipes list it.
struct EnvelopeValues
{
    float attackSec, holdSec, decaySec, sustainLevel, releaseSec, attackCurve, decayCurve, releaseCurve;
};

inline void setEnvelope (EnvelopeState& e, const EnvelopeValues& v) noexcept
{
    e.attackSec = v.attackSec;
    e.holdSec = v.holdSec;
    e.decaySec = v.decaySec;
    e.sustainLevel = v.sustainLevel;
    e.releaseSec = v.releaseSec;
    e.attackCurve = v.attackCurve;
    e.decayCurve = v.decayCurve;
    e.releaseCurve = v.releaseCurve;
}

// The unit fields a recipe may give; the others keep the type's defaults.
struct UnitValues
{
    std::optional<float> mix {};
    std::optional<int> mode {};
    std::optional<float> param1 {};
};

// Writes the values into the main bus's record of that type and adds the unit to its chain, enabled.
inline void addMainBusUnit (FactoryPresetTarget& t, FXUnitType type, const UnitValues& v = {})
{
    auto& bus = t.fxBuses[0];
    auto& unit = bus.units[(size_t) type];
    if (v.mix)
        unit.mix = *v.mix;
    if (v.mode)
        unit.mode = *v.mode;
    if (v.param1)
        unit.param1 = *v.param1;
    bus.addUnitToChain (type, true);
}

inline void setWarp1 (MainOscState& osc, WarpMode mode, float amount) noexcept
{
    osc.warp1Mode = (int) mode;
    osc.warp1Amt = amount;
}

inline void setFilter (FilterUnitState& f, FilterModel model, float cutoffHz, float resonance, float drive) noexcept
{
    f.model = (int) model;
    f.cutoffHz = cutoffHz;
    f.resonance = resonance;
    f.drive = drive;
}

// A free-running LFO on one of the preset shapes.
inline void setFreeLfo (LfoUnitState& lfo, float rateHz, int shape) noexcept
{
    lfo.bpmSync = false;
    lfo.rateHz = rateHz;
    lfo.setPresetShape (shape);
}

} // namespace Brimlark::recipes
