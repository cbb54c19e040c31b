// Edits of a table's frames: the single-frame and all-frame processes, the crossfade morph, frame
// insertion and deletion, the frame clipboard and the horizontal nudge.
#include "wavetables/WavetableBank.h"

#include "wavetables/FormulaGenerators.h"
#include "wavetables/FrameProcesses.h"

#include <algorithm>
#include <array>

namespace Brimlark
{

namespace
{
constexpr int kLastFrame = kFramesPerTable - 1;
constexpr int kSingleFrameTaper = 64;
constexpr int kAllFramesTaper = 48;
// Nudge step without a grid; with one it is half a grid column.
constexpr int kFreeNudgeStep = 64;

void copyFrame (const float* from, float* to) noexcept
{
    std::copy (from, from + kSamplesPerFrame, to);
}
} // namespace

// Goes through editableTable, so the first edit copies a factory table into this bank's own
// storage, and every call counts a content change.
TableData& WavetableBank::editedTable()
{
    return editableTable (editTable);
}

int WavetableBank::editedFrame() const noexcept
{
    return std::clamp (editFrame, 0, kLastFrame);
}

// Resolves editTable by the index rule, so an out-of-range index analyses the same table that
// table() reads.
void WavetableBank::analyseEditedFrame()
{
    syncHarmonicsFromFrame (resolveTableIndex (editTable), editedFrame());
}

void WavetableBank::applySingleFrameProcess (int process)
{
    // Numbers outside 1..17 never reach editedTable, so they neither copy a factory table nor
    // count a change.
    if (process < 1 || process > 17)
    {
        analyseEditedFrame();
        return;
    }

    // The harmonic filters work on the analysis of the frame and rebuild it from there.
    if (process >= 7 && process <= 9)
    {
        analyseEditedFrame();
        // Element 0 holds the fundamental, so process 7 removes only it.
        if (process == 7)
            harmonicMags[0] = 0.0f;
        else
            // Element k-1 holds harmonic k: from element 1 the even harmonics 2, 4, ... go, from
            // element 2 the odd ones from 3 on (the fundamental stays).
            for (int element = process == 8 ? 1 : 2; element < kHarmonicCount; element += 2)
                harmonicMags[(size_t) element] = 0.0f;
        // The frame is rebuilt from the trimmed magnitudes, then analysed again so harmonicMags
        // and harmonicPhases describe the rebuilt frame.
        resynthesiseEditedFrame();
        analyseEditedFrame();
        return;
    }

    // The pointer is into the bank's own copy, made by editedTable, never into the shared factory
    // table.
    float* frame = editedTable().frame (editedFrame());
    switch (process)
    {
        case 1:
            normalizeFrame (frame);
            break;
        case 2:
            removeDcOffset (frame);
            break;
        case 3:
            std::transform (frame, frame + kSamplesPerFrame, frame, [] (float v) { return -v; });
            break;
        case 4:
            std::reverse (frame, frame + kSamplesPerFrame);
            break;
        case 5:
            rotateToRisingZeroCrossing (frame);
            break;
        case 6:
            taperFrameEdges (frame, kSingleFrameTaper);
            break;
        case 10:
            sineShapeFrame (frame);
            break;
        case 11:
            wavefoldFrame (frame);
            break;
        case 12:
            sampleAndHoldFrame (frame);
            break;
        case 13:
            fillSawtoothFrame (frame);
            break;
        case 14:
            fillSineFrame (frame);
            break;
        case 15:
            fillSquareFrame (frame);
            break;
        case 16:
            fillTriangleFrame (frame);
            break;
        // Only 17 reaches here, because 7 to 9 returned above and other numbers were rejected; it
        // silences the frame.
        default:
            std::fill (frame, frame + kSamplesPerFrame, 0.0f);
            break;
    }
    // Called after the frame is written, so the band-limited versions are rebuilt from the new
    // samples.
    tableChanged (editTable);
    analyseEditedFrame();
}

void WavetableBank::applyAllFramesProcess (int process)
{
    // Generator numbers are tested first, so they pass even though they fall outside 1..6.
    const bool generator = process >= kFirstFormulaGenerator && process <= kLastFormulaGenerator;
    if (! generator && (process < 1 || process > 6))
    {
        analyseEditedFrame();
        return;
    }

    TableData& table = editedTable();
    if (process == 5)
    {
        // Swaps frame f with frame 63 - f for the first half only (0 with 63, ..., 31 with 32),
        // which reverses the frame order; running over all 64 would swap each pair back.
        for (int f = 0; f < kFramesPerTable / 2; ++f)
            std::swap_ranges (table.frame (f), table.frame (f) + kSamplesPerFrame, table.frame (kLastFrame - f));
    }
    else if (process == 6)
    {
        // The source stays valid because the frames array never moves; skipping the edited frame
        // leaves it as the one original.
        const float* source = table.frame (editedFrame());
        for (int f = 0; f < kFramesPerTable; ++f)
            if (f != editedFrame())
                copyFrame (source, table.frame (f));
    }
    else
    {
        for (int f = 0; f < kFramesPerTable; ++f)
        {
            float* frame = table.frame (f);
            switch (process)
            {
                case 1:
                    normalizeFrame (frame);
                    break;
                case 2:
                    removeDcOffset (frame);
                    break;
                case 3:
                    taperFrameEdges (frame, kAllFramesTaper);
                    break;
                case 4:
                    rotateToRisingZeroCrossing (frame);
                    break;
                default:
                {
                    // Finished aside, so a voice never hears a frame before it is normalised.
                    std::array<float, kSamplesPerFrame> generated;
                    // The frame index is passed on, so a generator can make each of the 64 frames
                    // different.
                    generateFormulaFrame (process, f, generated.data());
                    copyFrame (generated.data(), frame);
                    break;
                }
            }
        }
    }
    tableChanged (editTable);
    analyseEditedFrame();
}

void WavetableBank::morphBetweenFramesCrossfade (int tableIndex, int firstFrame, int lastFrame)
{
    firstFrame = std::clamp (firstFrame, 0, kLastFrame);
    lastFrame = std::clamp (lastFrame, 0, kLastFrame);
    // Nothing happens when the key frames are adjacent, equal or given in reverse order; for
    // example, 10 and 12 write only frame 11.
    if (firstFrame + 1 >= lastFrame)
        return;

    TableData& table = editableTable (tableIndex);
    std::array<float, kSamplesPerFrame> a, b;
    copyFrame (table.frame (firstFrame), a.data());
    copyFrame (table.frame (lastFrame), b.data());

    const int span = lastFrame - firstFrame;
    std::array<float, kSamplesPerFrame> mixed;
    for (int m = 1; m < span; ++m)
    {
        // Example: first 0 and last 4 give frames 1, 2 and 3 weights 0.25, 0.5 and 0.75 of the
        // last key frame.
        const float weight = (float) m / (float) span;
        for (int i = 0; i < kSamplesPerFrame; ++i)
            mixed[(size_t) i] = weight * b[(size_t) i] + (1.0f - weight) * a[(size_t) i];
        // Each mix is normalised before it is stored, so its level does not dip between key
        // frames.
        normalizeFrame (mixed.data());
        copyFrame (mixed.data(), table.frame (firstFrame + m));
    }
    tableChanged (tableIndex);
}

void WavetableBank::duplicateAndInsertFrameAfter (int frameIndex)
{
    const int e = std::clamp (frameIndex, 0, kLastFrame);
    TableData& table = editedTable();
    std::array<float, kSamplesPerFrame> copy;
    copyFrame (table.frame (e), copy.data());

    // Frames e+1..62 move up by one; the old frame 63 is lost. From frame 62 on, the copy simply
    // lands on frame 63.
    const int target = std::min (e + 1, kLastFrame);
    // Runs from the top down, so each frame is moved before the frame below overwrites it.
    for (int f = kLastFrame - 1; f >= target; --f)
        copyFrame (table.frame (f), table.frame (f + 1));
    copyFrame (copy.data(), table.frame (target));
    tableChanged (editTable);

    // Moves the selection to the inserted copy.
    editFrame = target;
    analyseEditedFrame();
}

void WavetableBank::deleteFrame (int frameIndex)
{
    // Frame 63 is refused along with out-of-range indices.
    if (frameIndex < 0 || frameIndex >= kLastFrame)
        return;

    TableData& table = editedTable();
    // Frame 63 is only read, never written, so it remains as it was.
    for (int f = frameIndex; f < kLastFrame; ++f)
        copyFrame (table.frame (f + 1), table.frame (f));
    tableChanged (editTable);
    // editFrame is left alone; the deleted position, which now holds the former next frame, is
    // analysed.
    syncHarmonicsFromFrame (resolveTableIndex (editTable), frameIndex);
}

void WavetableBank::copyFrameToClipboard (int frameIndex)
{
    // Reads through table() rather than editedTable, so copying never makes a factory table this
    // bank's own and never counts a change.
    copyFrame (table (editTable).frame (std::clamp (frameIndex, 0, kLastFrame)), frameClipboard.data());
    hasFrameClipboard = true;
}

bool WavetableBank::pasteClipboardOverFrame (int frameIndex)
{
    if (! hasFrameClipboard)
        return false;

    const int frame = std::clamp (frameIndex, 0, kLastFrame);
    copyFrame (frameClipboard.data(), editedTable().frame (frame));
    tableChanged (editTable);
    syncHarmonicsFromFrame (resolveTableIndex (editTable), frame);
    return true;
}

void WavetableBank::nudgeFrameHorizontal (int direction)
{
    // Half a grid column: gridX 8 gives 2048 / 16 = 128 samples, and gridX 16 gives 64.
    const int step = gridX < 2 ? kFreeNudgeStep : kSamplesPerFrame / (2 * std::min (gridX, kSamplesPerFrame));
    // Any positive direction moves one step right and any negative one moves one step left.
    rotateFrame (editedTable().frame (editedFrame()), std::clamp (direction, -1, 1) * step);
    tableChanged (editTable);
    analyseEditedFrame();
}

} // namespace Brimlark
