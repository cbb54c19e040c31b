// The one store of wavetables and noise samples, with the sampling every oscillator reads through.
#pragma once

#include "wavetables/BandLimitedTable.h"
#include "wavetables/TableGeometry.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace Brimlark
{

constexpr int kNoiseLength = 32768;
constexpr int kNoiseCount = 12;
// Room reserved before the factory tables are built; appends past it are refused so the
// table storage never moves under the audio thread.
constexpr int kMaxTables = 256;
constexpr int kHarmonicCount = 128;

struct TableData
{
    juce::String name;
    juce::String collection { "Analog" };
    bool hasSourceAudio = false;
    juce::String sourcePath;
    std::array<float, kFramesPerTable * kSamplesPerFrame> frames {}; // frame-major
    std::array<float, kSourceAudioLength> sourceAudio {};

    float* frame (int f) noexcept { return frames.data() + f * kSamplesPerFrame; }
    const float* frame (int f) const noexcept { return frames.data() + f * kSamplesPerFrame; }
};

struct NoiseSampleData
{
    juce::String name;
    juce::String collection;
    bool oneShot = false;
    int cycleLength = 0;
    std::array<float, kNoiseLength> samples {};
};

// The two frames a wavetable position reads and the weight of the upper one: 0..1 across the
// frames; outside it the end frames are read alone. A position that is not a finite number reads
// frame 0 (with weight 0), so garbage never picks an arbitrary frame.
struct FrameChoice
{
    int lower = 0;
    int upper = 0;
    float weight = 0.0f;
};

FrameChoice framesForPosition (float position) noexcept;

// The factory tables and noises: built once per process, then shared read-only by every bank.
struct FactoryContent
{
    std::vector<TableData> tables;
    std::array<NoiseSampleData, kNoiseCount> noises {};
};

// Fills a factory content from the recipes (what sharedFactoryContent builds once).
void buildFactoryTables (std::vector<TableData>& tables);
void buildFactoryNoises (std::array<NoiseSampleData, kNoiseCount>& noises);
std::unique_ptr<FactoryContent> buildFactoryContent();

// The process's factory content, built by the first caller (thread-safe) and kept for good.
const FactoryContent& sharedFactoryContent();

// The band-limited versions of factory table t, or nullptr while they are still being built: the
// first bank starts building them for every factory table on a thread of their own (about half a
// second), so a processor comes up at once. Any thread; never freed.
const BandLimitedTable* sharedFactoryBands (int tableIndex) noexcept;

// Waits until every factory table has its band-limited versions (prepareToPlay, tests).
void waitForSharedFactoryBands();

class WavetableBank
{
public:
    // Takes the shared factory tables, scans the external folder and analyses table 0 frame 0.
    WavetableBank();
    ~WavetableBank();

    WavetableBank (const WavetableBank&) = delete;
    WavetableBank& operator= (const WavetableBank&) = delete;

    // Bilinear read: position 0..1 across the 64 frames, phase in cycles (fraction only).
    float sample (int tableIndex, float position, float phase) const noexcept;

    // Negative means table 0, at or beyond the end means the last table.
    int resolveTableIndex (int tableIndex) const noexcept;
    const TableData& table (int tableIndex) const noexcept
    {
        return *tableSlots[(size_t) resolveTableIndex (tableIndex)].load (std::memory_order_acquire);
    }
    int getNumTables() const noexcept { return numTables.load (std::memory_order_acquire); }

    const NoiseSampleData& noise (int noiseIndex) const noexcept;

    // A table or noise this bank may change. A factory one is copied into the bank's own storage
    // the first time (the shared original stays as it is for every other bank), and the copy
    // replaces it in one pointer store, so the audio thread reads either the old or the new one.
    // Message thread only; the index must exist.
    TableData& editableTable (int tableIndex);
    NoiseSampleData& editableNoise (int noiseIndex);

    // Counts changes to the bank's content, so caches of table data know to rebuild. Every
    // editable... and appendTable call counts one; an editor calls markContentEdited after writing
    // (for a table, tableChanged, which also rebuilds what HQ reads).
    unsigned getContentGeneration() const noexcept { return contentGeneration.load (std::memory_order_acquire); }
    void markContentEdited() noexcept { contentGeneration.fetch_add (1, std::memory_order_acq_rel); }

    // The band-limited versions of a table (same index rule), or nullptr while it has none (a
    // table appended and not yet announced with tableChanged): readers then use the table itself.
    // Audio thread: only between beginAudioRead and endAudioRead.
    const BandLimitedTable* bandLimited (int tableIndex) const noexcept
    {
        const int t = resolveTableIndex (tableIndex);
        if (const auto* own = bandSlots[(size_t) t].load (std::memory_order_acquire))
            return own;
        return t < factoryCount ? sharedFactoryBands (t) : nullptr;
    }

    // Table N changed (edited, imported, replaced): rebuilds its band-limited versions here and hands
    // them to the audio thread in one pointer store; the versions they replace are freed once no
    // audio block that may have read them is still running. Message thread only; call it after
    // writing the table's frames (it also counts as a content change).
    void tableChanged (int tableIndex);

    // The audio thread brackets every block that reads band-limited versions with these, so
    // tableChanged knows when replaced versions are no longer read.
    void beginAudioRead() noexcept { audioEpoch.fetch_add (1, std::memory_order_seq_cst); }
    void endAudioRead() noexcept { audioEpoch.fetch_add (1, std::memory_order_seq_cst); }

    // Whether the table is still the shared factory one.
    bool isSharedFactoryTable (int tableIndex) const noexcept;

    void syncHarmonicsFromFrame (int tableIndex, int frameIndex);
    static void normalizeFrame (float* frame2048) noexcept;

    // ---- Editing (message thread). Single-frame work acts on frame editFrame (clamped) of table
    // editTable (by the index rule); a factory table is first copied into this bank's own storage.

    // Processes 1-17 of the single-frame menu, then analysis; any other number only analyses.
    void applySingleFrameProcess (int process);
    // Processes 1-6 and formula generators 10-17 over all 64 frames, then analysis of the edited
    // frame; any other number only analyses.
    void applyAllFramesProcess (int process);
    // Fill the frames strictly between two key frames; nothing unless first + 1 < last. Neither
    // analyses: the caller does.
    void morphBetweenFramesCrossfade (int tableIndex, int firstFrame, int lastFrame);
    void morphBetweenFramesSpectral (int tableIndex, int firstFrame, int lastFrame, bool zeroPhases);
    // Inserts a copy after the frame (later frames move up, frame 63 is lost) and selects it.
    void duplicateAndInsertFrameAfter (int frameIndex);
    // Frames after it move down; frame 63 stays as it was (so it then stands twice). Frame 63
    // itself cannot be deleted.
    void deleteFrame (int frameIndex);
    void copyFrameToClipboard (int frameIndex);
    // False (and nothing changes) while the clipboard is empty.
    bool pasteClipboardOverFrame (int frameIndex);
    // Rotates the edited frame by half a grid column (64 samples without a grid); +1 moves right.
    void nudgeFrameHorizontal (int direction);

    // ---- Harmonic editing: the edited frame is rebuilt from harmonicMags and harmonicPhases.
    // The element is 0..127 (harmonic element + 1); harmonicRepeat of 2 or more repeats the edit.
    void setHarmonicMagWithRepeat (int element, float magnitude);
    void setHarmonicPhaseWithRepeat (int element, float phase);
    int getFirstVisibleHarmonic() const noexcept;
    void resynthesiseEditedFrame();

    // ---- Painting with the pointer into the edited frame; positions are 0..1 across the frame,
    // values -1..1 (already snapped by the caller). Neither analyses: the stroke's end does.
    struct PaintPoint
    {
        float position = 0.0f;
        float value = 0.0f;
    };
    // A straight segment from the previous point; without one (a stroke's first event) it starts
    // 8 samples to the left at the same value.
    void paintFreehand (PaintPoint current, const PaintPoint* previous);
    // Fills the grid cell under the pointer (gridX cells) with the brush's shape.
    void paintGridCell (PaintPoint current);
    static juce::String getBrushName (int brushIndex);

    // ---- Files (message thread)
    // Adds up to 8 tables from the external table folders (see externalTableFolders).
    void scanInstalledExternalTables();
    // The scan over the given folders; returns how many tables it added.
    int scanExternalTableFolders (const juce::Array<juce::File>& folders);
    // Makes a table from an audio file: its index (an existing table of the same path or name is
    // replaced in place), or -1 with a one-line message in *error and the bank unchanged.
    int importAudioFileAsWavetable (const juce::File& file, juce::String* error);
    // The same for a file's bytes held in memory; fileName gives the table's name.
    int importAudioDataAsWavetable (const void* data, size_t numBytes, const juce::String& fileName,
                                    juce::String* error);
    // Writes the table as a mono 44.1 kHz 24-bit WAV of 64 x 2048 samples that declares its frame
    // size; true only when the complete file has replaced the target.
    bool exportTableToWavFile (int tableIndex, const juce::File& target) const;

    // Adds a table unless all 256 places are used; nullptr tells the caller to report it. The new
    // table is blank, or a copy of `content`, filled before the audio thread can reach it.
    TableData* appendTable (const TableData* content = nullptr);

    std::array<float, kHarmonicCount> harmonicMags {};
    std::array<float, kHarmonicCount> harmonicPhases {};
    int editOsc = 0;
    int editTable = 0;
    int editFrame = 0;
    int harmonicZoom = 1;
    float harmonicScroll = 0.0f;
    int harmonicRepeat = 1;
    int brush = 0;
    bool mirror = false;
    int gridX = 8;
    int gridY = 8;
    int thumbnailScroll = 0;
    std::array<float, kSamplesPerFrame> frameClipboard {};
    bool hasFrameClipboard = false;

private:
    // The edited table, made this bank's own, and the clamped edited frame.
    TableData& editedTable();
    int editedFrame() const noexcept;
    // Stores the edited table's resolved index and frame back and analyses that frame.
    void analyseEditedFrame();
    // Puts an imported table in place of one of the same path or name, or appends it; its index,
    // or -1 with the message in *error when all places are used.
    int storeImportedTable (const TableData& imported, juce::String* error);

    // Each place points at a shared factory table or at one of ownTables; the storage behind a
    // pointer never moves or goes away while the bank lives.
    std::array<std::atomic<const TableData*>, kMaxTables> tableSlots {};
    std::atomic<int> numTables { 0 };
    std::atomic<unsigned> contentGeneration { 0 };
    std::array<std::atomic<const NoiseSampleData*>, kNoiseCount> noiseSlots {};
    std::vector<std::unique_ptr<TableData>> ownTables;
    std::vector<std::unique_ptr<NoiseSampleData>> ownNoises;

    // Band-limited versions: each place points at one of ownBands, or is empty (a factory table
    // then reads the shared ones). Replaced own versions wait in retiredBands until the audio epoch shows that no block
    // which could have loaded them is still running.
    std::array<std::atomic<const BandLimitedTable*>, kMaxTables> bandSlots {};
    std::array<std::unique_ptr<BandLimitedTable>, kMaxTables> ownBands;
    struct RetiredBands
    {
        std::unique_ptr<BandLimitedTable> bands;
        unsigned epoch = 0; // audioEpoch when it was replaced
    };
    std::vector<RetiredBands> retiredBands;
    std::atomic<unsigned> audioEpoch { 0 }; // odd while an audio block reads
    int factoryCount = 0;
    void freeRetiredBands (bool waitForAll);
};

} // namespace Brimlark
