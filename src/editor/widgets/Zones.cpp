// The hit-zone lists and the builder every panel appends its zones with.
#include "editor/widgets/Zones.h"

#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{

// Clearing invalidates every reference the builder handed out for these zones.
void ZoneSet::clear()
{
    knobs.clear();
    clicks.clear();
    values.clear();
    sources.clear();
}

DestinationModulation findDestinationModulation (const BrimlarkAudioProcessor& processor, int destination)
{
    // Destination 0 means not modulatable and returns slot -1.
    if (destination == 0)
        return {};
    // Slots are scanned in order and the first non-bypassed slot with this destination and a
    // non-zero source wins. Later slots on the same destination are not reflected.
    for (int s = 0; s < kNumModSlots; ++s)
    {
        const auto& slot = processor.modSlots[(size_t) s];
        if (! slot.bypassed && slot.destination == destination && slot.source != 0)
            return { s, slot.amount, slot.bipolar };
    }
    return {};
}

void refreshKnobModulation (const BrimlarkAudioProcessor& processor, KnobZone& knob, bool withLive)
{
    // Knobs that cannot be modulated keep their default matrix fields.
    if (knob.destination == 0)
        return;
    const auto found = findDestinationModulation (processor, knob.destination);
    knob.hasModulation = found.slot >= 0;
    knob.modulationAmount = found.amount;
    knob.modulationBipolar = found.bipolar;
    knob.liveModulation = withLive ? processor.getModulatedOffsetForDestination (knob.destination) : 0.0f;
}

KnobZone& ZoneBuilder::addKnobZone (juce::Rectangle<float> bounds, const juce::String& label, float value,
                                    juce::Colour accent, KnobStyle style, int destination,
                                    std::function<void (float)> onChange, float defaultValue, bool hasLabelRow,
                                    bool enabled)
{
    KnobZone knob;
    knob.bounds = bounds;
    // The badge box is 15 x 15, starting 2 px above and left of the knob bounds.
    knob.modBadgeBounds = { bounds.getX() - 2.0f, bounds.getY() - 2.0f, 15.0f, 15.0f };
    knob.label = label;
    // A non-finite value becomes 0; anything else is clamped to 0..1.
    knob.value = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
    knob.accent = accent;
    knob.style = style;
    knob.destination = destination;
    knob.onChange = std::move (onChange);
    knob.defaultValue = defaultValue;
    knob.hasLabelRow = hasLabelRow;
    knob.enabled = enabled;
    // The live offset is read only while activeVoiceCount is above zero; otherwise liveModulation
    // stays 0.
    refreshKnobModulation (processor, knob, processor.activeVoiceCount.load() > 0);
    zones.knobs.push_back (std::move (knob));
    // The returned reference lives in the vector, so the next zone added may reallocate and
    // invalidate it; finish using it first.
    return zones.knobs.back();
}

KnobZone& ZoneBuilder::addRackKnobZone (const RackUnitPlacement& unit, float x, const juce::String& label, float value,
                                        float defaultValue, int destination,
                                        std::function<void (FXUnitParams&, float)> onChange)
{
    // The lambda keeps the processor by reference and the bus and position by value. It outlives
    // this call, so the processor must outlive the zone.
    auto& owner = processor;
    const int bus = unit.bus;
    const int position = unit.chainPosition;
    // Out-of-range bus or position makes the edit a silent no-op, since the chain may have shrunk
    // since the build.
    auto edit = [&owner, bus, position, change = std::move (onChange)] (float v)
    {
        // The chain may have changed since the zone was built: look the unit up again.
        if (! juce::isPositiveAndBelow (bus, kNumFXBuses))
            return;
        auto& state = owner.fxBuses[(size_t) bus];
        if (! juce::isPositiveAndBelow (position, (int) state.chainOrder.size()))
            return;
        change (state.getSlotParams ((std::size_t) position), v);
    };
    // The 22 px top offset here must match rackOffsetY below.
    auto& knob = addKnobZone ({ x, unit.unitTop + 22.0f, 46.0f, 56.0f }, label, value, unit.accent,
                              KnobStyle::Secondary, destination, std::move (edit), defaultValue, true, unit.enabled);
    // Tagged directly with the same offset tagRackUnit would compute from these bounds.
    knob.rackSlot = position;
    knob.rackOffsetY = 22.0f;
    return knob;
}

ClickZone& ZoneBuilder::addClickZone (juce::Rectangle<float> bounds, std::function<void()> action)
{
    // Click zones start untagged: rack slot -1, offset 0.
    zones.clicks.push_back ({ bounds, std::move (action), -1, 0.0f });
    return zones.clicks.back();
}

DraggableValueZone& ZoneBuilder::addValueZone (juce::Rectangle<float> bounds, float value, float minimum, float maximum,
                                               float defaultValue, float pixelsPerUnit,
                                               std::function<void (float)> onChange, std::function<void()> onClick)
{
    DraggableValueZone zone;
    zone.bounds = bounds;
    zone.value = value;
    zone.minimum = minimum;
    zone.maximum = maximum;
    zone.defaultValue = defaultValue;
    zone.pixelsPerUnit = pixelsPerUnit;
    zone.onChange = std::move (onChange);
    zone.onClick = std::move (onClick);
    zones.values.push_back (std::move (zone));
    return zones.values.back();
}

ModSourceZone& ZoneBuilder::addSourceZone (juce::Rectangle<float> bounds, ModSource source)
{
    // Source zones carry no rack tag, and Mark does not cover them.
    zones.sources.push_back ({ bounds, source });
    return zones.sources.back();
}

// Tags every zone from the counts recorded by mark() to the current end of each list. rackOffsetY
// is the zone's top minus unitTop: a knob at y 322 in a unit at 300 gets 22.
void ZoneBuilder::tagRackUnit (const Mark& since, int rackSlot, float unitTop)
{
    for (auto i = since.knobs; i < zones.knobs.size(); ++i)
    {
        zones.knobs[i].rackSlot = rackSlot;
        zones.knobs[i].rackOffsetY = zones.knobs[i].bounds.getY() - unitTop;
    }
    for (auto i = since.clicks; i < zones.clicks.size(); ++i)
    {
        zones.clicks[i].rackSlot = rackSlot;
        zones.clicks[i].rackOffsetY = zones.clicks[i].bounds.getY() - unitTop;
    }
    for (auto i = since.values; i < zones.values.size(); ++i)
    {
        zones.values[i].rackSlot = rackSlot;
        zones.values[i].rackOffsetY = zones.values[i].bounds.getY() - unitTop;
    }
}

} // namespace Brimlark
