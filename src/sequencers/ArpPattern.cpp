// The arpeggiator's patterns: the order of notes each shape builds from the held chord, and the
// octave transpositions laid over it.
#include "sequencers/ArpPattern.h"

namespace Brimlark
{
namespace
{
// Appends notes[from..to] inclusive, stepping down when to is below from; the loop breaks on
// reaching to, so from equal to to adds exactly one note.
void addRun (ArpPatternNotes& p, const int* notes, int from, int to) noexcept
{
    const int dir = to >= from ? 1 : -1;
    for (int i = from;; i += dir)
    {
        p.add (notes[i]);
        if (i == to)
            break;
    }
}
} // namespace

ArpPatternNotes buildArpPattern (int shape, const int* sorted, const int* played, int count) noexcept
{
    ArpPatternNotes p;
    const int k = count;
    if (k <= 0)
    {
        p.add (60);
        return p;
    }
    const int last = k - 1;
    // Shapes that pair notes need two of them; with one they play the plain rising run.
    if (k < 2 && shape >= kArpPinkyUp && shape <= kArpThumbUpDown)
        shape = kArpUp;

    switch (shape)
    {
        case kArpDown:
            addRun (p, sorted, last, 0);
            break;
        case kArpUpDown:
            addRun (p, sorted, 0, last);
            addRun (p, sorted, last, 0);
            break;
        case kArpDownUp:
            addRun (p, sorted, last, 0);
            addRun (p, sorted, 0, last);
            break;
        // Rises, then falls without repeating the ends: A B C gives A B C B, and two notes give
        // just A B.
        case kArpUpAndDown:
            addRun (p, sorted, 0, last);
            if (k >= 3)
                addRun (p, sorted, last - 1, 1);
            break;
        // Each lower note alternates with the top one: A B C gives A C B C.
        case kArpPinkyUp:
            for (int i = 0; i < last; ++i)
            {
                p.add (sorted[i]);
                p.add (sorted[last]);
            }
            break;
        // Walks back down to sorted[1]: A B C D gives A D B D C D C D B D.
        case kArpPinkyUpDown:
            for (int i = 0; i < last; ++i)
            {
                p.add (sorted[i]);
                p.add (sorted[last]);
            }
            for (int i = last - 1; i >= 1; --i)
            {
                p.add (sorted[i]);
                p.add (sorted[last]);
            }
            break;
        // Pairs the lowest note with each higher one: A B C gives A B A C.
        case kArpThumbUp:
            for (int i = 1; i <= last; ++i)
            {
                p.add (sorted[0]);
                p.add (sorted[i]);
            }
            break;
        // A B C gives A B A C, then A B on the way back.
        case kArpThumbUpDown:
            for (int i = 1; i <= last; ++i)
            {
                p.add (sorted[0]);
                p.add (sorted[i]);
            }
            for (int i = last - 1; i >= 1; --i)
            {
                p.add (sorted[0]);
                p.add (sorted[i]);
            }
            break;
        case kArpOrder:
            // Uses the notes in the order they were pressed rather than by pitch.
            addRun (p, played, 0, last);
            break;
        default: // "Up", and the shapes that pick from the rising run
            addRun (p, sorted, 0, last);
            break;
    }
    return p;
}

ArpOctaveList buildArpOctaves (int transposeMode, int transposeRange) noexcept
{
    // Clamping keeps the list within kMaxArpOctaves; offsets are built as magnitudes, and the sign
    // is applied at the end.
    const int r = juce::jlimit (-kMaxArpOctaveRange, kMaxArpOctaveRange, transposeRange);
    const int m = std::abs (r);
    const int sign = r < 0 ? -1 : 1;
    ArpOctaveList list;
    switch (transposeMode)
    {
        case kArpTransposeDown:
            for (int o = m; o >= 0; --o)
                list.add (o);
            break;
        // Up/Down without repeating the ends: m = 2 gives 0 1 2 1.
        case kArpTransposeUpDown:
            for (int o = 0; o <= m; ++o)
                list.add (o);
            for (int o = m - 1; o >= 1; --o)
                list.add (o);
            break;
        // m = 2 gives 2 1 0 1; m = 0 gives just 0.
        case kArpTransposeDownUp:
            for (int o = m; o >= 0; --o)
                list.add (o);
            for (int o = 1; o <= m - 1; ++o)
                list.add (o);
            break;
        default: // "Up", "Random" and "Order" rise through the octaves
            for (int o = 0; o <= m; ++o)
                list.add (o);
            break;
    }
    // A range of -2 in Up mode ends as 0 -1 -2.
    for (int i = 0; i < list.length; ++i)
        list.values[(size_t) i] *= sign;
    return list;
}

} // namespace Brimlark
