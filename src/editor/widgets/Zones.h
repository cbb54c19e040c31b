// The hit-zones of the current view: knobs, clickable areas, draggable value fields and modulation
// sources, and the builder every panel appends its zones with.
#pragma once

#include "editor/look/SynthTheme.h"
#include "effects/FXUnitParams.h"
#include "engine/SynthEnums.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace Brimlark
{

class BrimlarkAudioProcessor;

// The painter tells only Primary apart from the other two.
enum class KnobStyle : int
{
    Primary = 0, // oscillator, sub, noise and filter knobs of the synth page
    Secondary,   // lower panel, equalisers and effect-rack knobs
    Master       // the header's OUTPUT knob
};

struct KnobZone
{
    juce::Rectangle<float> bounds;
    juce::Rectangle<float> modBadgeBounds; // 15 x 15 at the top-left corner
    juce::String label;
    float value = 0.0f; // 0..1, a snapshot taken at the rebuild (or moved by the knob's own drag)
    // Refreshed every frame from the matrix.
    float liveModulation = 0.0f;
    float modulationAmount = 0.0f;
    bool hasModulation = false;
    bool modulationBipolar = false;
    juce::Colour accent;
    KnobStyle style = KnobStyle::Primary;
    int destination = 0; // ModDestination; 0 for knobs that cannot be modulated
    std::function<void (float)> onChange;
    float defaultValue = 0.0f;
    bool hasLabelRow = true; // the bottom 12 px hold the label
    bool enabled = true;
    int rackSlot = -1; // the effect-rack chain position whose unit holds the knob, or -1
    float rackOffsetY = 0.0f;
};

struct ClickZone
{
    juce::Rectangle<float> bounds;
    std::function<void()> action;
    int rackSlot = -1;
    float rackOffsetY = 0.0f;
};

// A numeric field changed by dragging vertically, in the field's own units.
struct DraggableValueZone
{
    juce::Rectangle<float> bounds;
    float value = 0.0f, minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
    float pixelsPerUnit = 1.0f; // vertical pointer travel that changes the value by 1
    std::function<void (float)> onChange;
    std::function<void()> onClick; // optional: a click without a drag
    int rackSlot = -1;
    float rackOffsetY = 0.0f;
};

struct ModSourceZone
{
    juce::Rectangle<float> bounds;
    ModSource source = ModSource::None;
};

// The four lists in hit-test order: the first zone that contains the pointer wins.
struct ZoneSet
{
    std::vector<KnobZone> knobs;
    std::vector<ClickZone> clicks;
    std::vector<DraggableValueZone> values;
    std::vector<ModSourceZone> sources;

    void clear();
};

// What the matrix says about one destination: the first active slot aimed at it.
struct DestinationModulation
{
    int slot = -1; // -1 when no active slot targets the destination
    float amount = 0.0f;
    bool bipolar = false;
};
DestinationModulation findDestinationModulation (const BrimlarkAudioProcessor& processor, int destination);

// The matrix fields of a knob; the live value only when `withLive`.
void refreshKnobModulation (const BrimlarkAudioProcessor& processor, KnobZone& knob, bool withLive);

// Where a rack unit's knobs sit and what they edit (the rack page fills it per unit).
struct RackUnitPlacement
{
    int bus = 0;
    int chainPosition = 0;
    float unitTop = 0.0f;
    juce::Colour accent;
    bool enabled = true;
};

// Appends zones with the defaults and derived fields every panel shares.
class ZoneBuilder
{
public:
    ZoneBuilder (BrimlarkAudioProcessor& processor, ZoneSet& zones) : processor (processor), zones (zones) {}

    KnobZone& addKnobZone (juce::Rectangle<float> bounds, const juce::String& label, float value, juce::Colour accent,
                           KnobStyle style, int destination, std::function<void (float)> onChange, float defaultValue,
                           bool hasLabelRow = true, bool enabled = true);
    // A knob of an effect-rack unit: bounds (x, unit top + 22, 46, 56); its onChange edits the record
    // of the unit's chain position, looked up again (and bounds-checked) on every change.
    KnobZone& addRackKnobZone (const RackUnitPlacement& unit, float x, const juce::String& label, float value,
                               float defaultValue, int destination,
                               std::function<void (FXUnitParams&, float)> onChange);
    ClickZone& addClickZone (juce::Rectangle<float> bounds, std::function<void()> action);
    DraggableValueZone& addValueZone (juce::Rectangle<float> bounds, float value, float minimum, float maximum,
                                      float defaultValue, float pixelsPerUnit, std::function<void (float)> onChange,
                                      std::function<void()> onClick = {});
    ModSourceZone& addSourceZone (juce::Rectangle<float> bounds, ModSource source);

    // Gives every zone added since `mark` the unit's rack slot and its offset from the unit's top.
    struct Mark
    {
        std::size_t knobs = 0, clicks = 0, values = 0;
    };
    Mark mark() const { return { zones.knobs.size(), zones.clicks.size(), zones.values.size() }; }
    void tagRackUnit (const Mark& since, int rackSlot, float unitTop);

    BrimlarkAudioProcessor& processor;
    ZoneSet& zones;
};

} // namespace Brimlark
