// The factory recipes' dispatcher: category c runs its sub-bank's recipe for the slot.
#include "presets/FactoryPresetBank.h"
#include "presets/recipes/RecipeKit.h"

namespace Brimlark
{

// Returns without touching the target when the sub-bank, slot or category is out of range, so a
// bad index leaves the engine as the caller left it.
void FactoryPresetBank::applyPreset (int category, int subBank, int slot, FactoryPresetTarget& target)
{
    if (subBank < 0 || subBank >= kSubBanksPerCategory || slot < 0 || slot >= 8)
        return;

    using ApplyCategory = void (*) (int, int, FactoryPresetTarget&);
    // The array position is the category number, so this order decides which recipe each category
    // runs.
    constexpr std::array<ApplyCategory, kNumCategories> kCategoryRecipes {
        recipes::applyBass, recipes::applyLeads, recipes::applyPads, recipes::applyPlucks,
        recipes::applyKeys, recipes::applyBrass, recipes::applyArps, recipes::applyFx,
    };
    // For example, category 2, sub-bank 1, slot 5 calls recipes::applyPads (1, 5, target).
    if (category >= 0 && category < kNumCategories)
        kCategoryRecipes[(size_t) category](subBank, slot, target);
}

} // namespace Brimlark
