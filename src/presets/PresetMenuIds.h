// Item identifiers of the preset collection menu: factory programs, user presets and pack exports
// each in ranges of their own, so no library is large enough to make two items share a number.
#pragma once

namespace Brimlark::PresetMenuIds
{

constexpr int kFirstFactory = 100; // 100 + program, programs below kFactoryCount
constexpr int kFactoryCount = 4900;
constexpr int kFirstUserPreset = 5000; // 5000 + j for the first kUserPresetsInFirstRange presets
constexpr int kUserPresetsInFirstRange = 3000;
constexpr int kFirstPackExport = 8000; // 8000 + k for the first kPacksInFirstRange packs
constexpr int kPacksInFirstRange = 2000;
// Further user presets and packs continue in ranges far above, each a million numbers wide.
constexpr int kMoreUserPresets = 1'000'000; // 1'000'000 + j
constexpr int kMorePackExports = 2'000'000; // 2'000'000 + k
constexpr int kRangeWidth = 1'000'000;

// The item of user preset `index`; 0 (no item) past the last number the ranges hold.
constexpr int userPresetItem (int index) noexcept
{
    if (index < 0)
        return 0;
    if (index < kUserPresetsInFirstRange)
        return kFirstUserPreset + index;
    return index < kRangeWidth ? kMoreUserPresets + index : 0;
}

// The item that exports pack `index` of the pack names; 0 past the last number the ranges hold.
constexpr int packExportItem (int index) noexcept
{
    if (index < 0)
        return 0;
    if (index < kPacksInFirstRange)
        return kFirstPackExport + index;
    return index < kRangeWidth ? kMorePackExports + index : 0;
}

// The user preset an item loads, or -1 when it is not a user preset item.
constexpr int userPresetOfItem (int item) noexcept
{
    if (item >= kFirstUserPreset && item < kFirstUserPreset + kUserPresetsInFirstRange)
        return item - kFirstUserPreset;
    if (item >= kMoreUserPresets + kUserPresetsInFirstRange && item < kMoreUserPresets + kRangeWidth)
        return item - kMoreUserPresets;
    return -1;
}

// The pack an item exports, or -1 when it is not a pack export item.
constexpr int packOfExportItem (int item) noexcept
{
    if (item >= kFirstPackExport && item < kFirstPackExport + kPacksInFirstRange)
        return item - kFirstPackExport;
    if (item >= kMorePackExports + kPacksInFirstRange && item < kMorePackExports + kRangeWidth)
        return item - kMorePackExports;
    return -1;
}

// The factory program an item loads, or -1.
constexpr int factoryProgramOfItem (int item) noexcept
{
    return item >= kFirstFactory && item < kFirstFactory + kFactoryCount ? item - kFirstFactory : -1;
}

} // namespace Brimlark::PresetMenuIds
