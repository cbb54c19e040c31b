// The whole sound as a preset document, and the plug-in state the host saves with a project.
#include "plugin/BrimlarkAudioProcessor.h"

#include "presets/PresetFields.h"

namespace Brimlark
{
namespace
{
// Range applied to a loaded envelope zoom. Values outside 0.08..32 are clamped to the nearer end.
constexpr float kMinEnvelopeZoom = 0.08f, kMaxEnvelopeZoom = 32.0f;

// For example, ("Osc", 2) gives "Osc2". Writer and reader build matching element and attribute
// names this way.
juce::String indexedName (const char* stem, int i)
{
    return stem + juce::String (i);
}

// A child's "index" (its leading integer) when it lies in 0..count-1, else -1.
int childIndex (const juce::XmlElement& child, const char* attribute, int count)
{
    if (! child.hasAttribute (attribute))
        return -1;
    // getIntValue reads the leading integer, so "3a" reads as 3 and text with no leading digits
    // reads as 0.
    const int i = child.getStringAttribute (attribute).getIntValue();
    return juce::isPositiveAndBelow (i, count) ? i : -1;
}

// A stored enumeration outside its table reads as its first member.
int validOrZero (int value, int count)
{
    // Applied to stored source, destination and aux numbers, so an unknown value loads as 0, which
    // the matrix treats as none.
    return juce::isPositiveAndBelow (value, count) ? value : 0;
}

void writeUnit (juce::XmlElement& element, const FXUnitParams& unit)
{
    writeFields (element, unit, kUnitFields);
}

// A document's "FXBus" element into a bus: chain, unit records and rack slots.
void loadEffectBus (const juce::XmlElement& element, FXBusState& bus)
{
    // Attributes missing from the element leave the bus's current values, which come from the
    // factory program loaded first.
    bus.presetName = readText (element, "presetName", bus.presetName);
    readReal (element, "parallelSend", bus.parallelSend);
    for (int s = 0; s < kNumRoutedChannels; ++s)
        if (const auto name = indexedName ("src", s); element.hasAttribute (name))
            bus.src[(size_t) s] = element.getBoolAttribute (name);

    // The chain is rebuilt only when the attribute is present. Blank pieces and types outside
    // 0..kNumFXUnitTypes-1 are dropped, and both lists are cleared before the rebuild.
    if (element.hasAttribute ("chainOrder"))
    {
        // The lists keep their storage: a chain longer than a rack holds is cut at its end.
        bus.chainOrder.clear();
        bus.rackSlots.clear();
        for (const auto& piece : juce::StringArray::fromTokens (element.getStringAttribute ("chainOrder"), ",", ""))
        {
            const auto text = piece.trim();
            const int type = text.getIntValue();
            if (text.isNotEmpty() && juce::isPositiveAndBelow (type, kNumFXUnitTypes))
                bus.chainOrder.push_back ((FXUnitType) type);
        }
    }

    // Unit records are keyed by their type attribute, and a missing or out-of-range type is
    // skipped. The sync runs after all units are read and before the rack slots, so the slot
    // records below overlay what the sync leaves.
    for (const auto* unit : element.getChildWithTagNameIterator ("Unit"))
        if (const int t = childIndex (*unit, "type", kNumFXUnitTypes); t >= 0)
            readFields (*unit, bus.units[(size_t) t], kUnitFields);
    bus.syncUnitsToFirstInstances();

    for (const auto* slot : element.getChildWithTagNameIterator ("RackSlot"))
    {
        // Slot positions must lie within the chain just rebuilt, so a RackSlot past the chain's
        // end is ignored.
        const int p = childIndex (*slot, "index", (int) bus.chainOrder.size());
        if (p < 0)
            continue;
        auto& record = bus.getSlotParams ((std::size_t) p);
        readFields (*slot, record, kUnitFields);
        // rackSlots gets a copy only when it is long enough to hold position p.
        if ((std::size_t) p < bus.rackSlots.size())
            bus.rackSlots[(std::size_t) p] = record;
    }
}
} // namespace

// Writes every engine record as one XML tree. loadPresetFromXml reads back the same element and
// attribute names.
std::unique_ptr<juce::XmlElement> BrimlarkAudioProcessor::createPresetXml() const
{
    auto root = std::make_unique<juce::XmlElement> (kPresetRootTag);
    root->setAttribute ("version", kPresetDocumentVersion);
    root->setAttribute ("presetIndex", presetIndex);
    root->setAttribute ("isUserPreset", isUserPreset ? 1 : 0);
    // An empty name is replaced by the display name, so a saved document always carries a readable
    // name.
    root->setAttribute ("presetName", presetName.isNotEmpty() ? presetName : getActivePresetDisplayName());
    root->setAttribute ("packName", packName);
    root->setAttribute ("categoryName", categoryName);
    root->setAttribute ("authorName", authorName);
    root->setAttribute ("description", description);

    writeFields (*root->createNewChildElement ("Global"), global, kGlobalFields);
    // These three are also written on the root. The loader reads the root copies first, then lets
    // the Global element overlay them.
    root->setAttribute ("masterGain", (double) global.masterGain);
    root->setAttribute ("oversampling", global.oversampling);
    root->setAttribute ("tuningHz", (double) global.tuningHz);

    auto* macros = root->createNewChildElement ("Macros");
    for (int i = 0; i < kNumMacros; ++i)
    {
        macros->setAttribute (indexedName ("val", i), (double) macroValues[(size_t) i]);
        macros->setAttribute (indexedName ("name", i), macroNames[(size_t) i]);
    }

    for (int o = 0; o < kNumMainOscs; ++o)
        writeFields (*root->createNewChildElement (indexedName ("Osc", o)), oscs[(size_t) o], kOscFields);
    writeFields (*root->createNewChildElement ("SubOsc"), sub, kSubFields);
    writeFields (*root->createNewChildElement ("NoiseOsc"), noise, kNoiseFields);
    for (int f = 0; f < kNumFilters; ++f)
        writeFields (*root->createNewChildElement (indexedName ("Filter", f)), filters[(size_t) f], kFilterFields);

    for (int e = 0; e < kNumEnvelopes; ++e)
    {
        auto* env = root->createNewChildElement (indexedName ("Env", e));
        writeFields (*env, envelopes[(size_t) e], kEnvelopeFields);
        env->setAttribute ("zoom", (double) envelopeZoom[(size_t) e]);
    }

    for (int l = 0; l < kNumLfos; ++l)
    {
        const auto& lfo = lfos[(size_t) l];
        auto* element = root->createNewChildElement (indexedName ("Lfo", l));
        writeFields (*element, lfo, kLfoFields);
        // Every point of the LFO's shape becomes its own Node child, in list order.
        for (const auto& point : lfo.nodes)
            writeFields (*element->createNewChildElement ("Node"), point, kLfoPointFields);
    }

    auto* matrix = root->createNewChildElement ("ModMatrix");
    for (int s = 0; s < kNumModSlots; ++s)
    {
        const auto& slot = modSlots[(size_t) s];
        // A slot whose source and destination are both 0 is not written. The loader clears the
        // matrix before reading, so such slots come back as defaults.
        if (slot.source == 0 && slot.destination == 0)
            continue;
        auto* element = matrix->createNewChildElement ("Slot");
        element->setAttribute ("index", s);
        writeFields (*element, slot, kModSlotFields);
    }

    auto* mixer = root->createNewChildElement ("Mixer");
    for (int c = 0; c < kNumMixerChannels; ++c)
    {
        auto* strip = mixer->createNewChildElement ("Strip");
        strip->setAttribute ("index", c);
        writeFields (*strip, mixerStrips[(size_t) c], kStripFields);
        // The route is written after the strip fields because the loader sends it through
        // setChannelRouteDest rather than storing it directly.
        strip->setAttribute ("dest", mixerStrips[(size_t) c].dest);
    }

    for (int b = 0; b < kNumFXBuses; ++b)
    {
        const auto& bus = fxBuses[(size_t) b];
        auto* element = root->createNewChildElement (indexedName ("FXBus", b));
        element->setAttribute ("presetName", bus.presetName);
        element->setAttribute ("parallelSend", (double) bus.parallelSend);
        for (int s = 0; s < kNumRoutedChannels; ++s)
            element->setAttribute (indexedName ("src", s), bus.src[(size_t) s] ? 1 : 0);
        juce::StringArray chain;
        for (const auto type : bus.chainOrder)
            chain.add (juce::String ((int) type));
        // The chain is a comma-separated list of unit-type integers, for example "2,0,5", read
        // back by loadEffectBus.
        element->setAttribute ("chainOrder", chain.joinIntoString (","));

        // Every unit type is written whether or not the chain uses it. Rack slots then carry their
        // effective parameters by position.
        for (int t = 0; t < kNumFXUnitTypes; ++t)
        {
            auto* unit = element->createNewChildElement ("Unit");
            unit->setAttribute ("type", t);
            writeUnit (*unit, bus.units[(size_t) t]);
        }
        for (std::size_t p = 0; p < bus.chainOrder.size(); ++p)
        {
            auto* slot = element->createNewChildElement ("RackSlot");
            slot->setAttribute ("index", (int) p);
            slot->setAttribute ("type", (int) bus.chainOrder[p]);
            writeUnit (*slot, bus.getEffectiveSlotParams (p));
        }
    }

    auto* arpElement = root->createNewChildElement ("Arp");
    writeFields (*arpElement, arp, kArpLeadFields);
    arpElement->setAttribute ("presetName", arp.presetName);
    // Lead fields, then the preset name, then the remaining fields. The loader reads them in the
    // same order.
    writeFields (*arpElement, arp, kArpFields);
    for (int s = 0; s < kNumArpSlots; ++s)
    {
        auto* slot = arpElement->createNewChildElement ("Slot");
        slot->setAttribute ("index", s);
        writeFields (*slot, arp.slots[(size_t) s], kArpSlotFields);
    }

    auto* clipElement = root->createNewChildElement ("Clip");
    writeFields (*clipElement, clip, kClipLeadFields);
    clipElement->setAttribute ("presetName", clip.presetName);
    writeFields (*clipElement, clip, kClipFields);
    for (int s = 0; s < kNumClipSlots; ++s)
    {
        const auto& data = clip.slots[(size_t) s];
        auto* slot = clipElement->createNewChildElement ("ClipSlot");
        slot->setAttribute ("index", s);
        writeFields (*slot, data, kClipSlotFields);
        for (const auto& note : data.notes)
            writeFields (*slot->createNewChildElement ("Note"), note, kClipNoteFields);
    }

    // The master equaliser travels with the sound, so a project reopens with the equaliser it had.
    auto* eq = root->createNewChildElement ("MasterEQ");
    writeFields (*eq, masterEQ, kMasterEQFields);
    for (int b = 0; b < kNumMasterEQBands; ++b)
    {
        const auto& band = masterEQ.bands[(size_t) b];
        auto* element = eq->createNewChildElement ("Band");
        element->setAttribute ("index", b);
        writeFields (*element, band, kMasterEQBandFields);
        // Stored as hex text and read back with getHexValue32.
        element->setAttribute ("colour", juce::String::toHexString ((int) band.displayColour));
    }
    return root;
}

// Returns false only for a root tag that does not match, ignoring case. Anything else loads, with
// missing or unknown parts keeping the factory values.
bool BrimlarkAudioProcessor::loadPresetFromXml (const juce::XmlElement& xml)
{
    if (! xml.getTagName().equalsIgnoreCase (kPresetRootTag))
        return false;

    // Every document overlays the factory program it was made from, so fields it leaves out
    // take that program's values.
    loadFactoryPreset (xml.getIntAttribute ("presetIndex", 0));
    // Read after loadFactoryPreset, which clears the user flag and the names, so the document's
    // values win.
    isUserPreset = xml.getBoolAttribute ("isUserPreset", false);
    presetName = readText (xml, "presetName", presetName);
    packName = readText (xml, "packName", packName);
    categoryName = readText (xml, "categoryName", categoryName);
    authorName = readText (xml, "authorName", authorName);
    description = readText (xml, "description", description);

    readReal (xml, "masterGain", global.masterGain);
    // The root's oversampling is copied as written, without a range check here.
    if (xml.hasAttribute ("oversampling"))
        global.oversampling = xml.getIntAttribute ("oversampling");
    readReal (xml, "tuningHz", global.tuningHz);
    if (const auto* g = xml.getChildByName ("Global"))
        readFields (*g, global, kGlobalFields);

    if (const auto* macros = xml.getChildByName ("Macros"))
        for (int i = 0; i < kNumMacros; ++i)
        {
            readReal (*macros, indexedName ("val", i).toRawUTF8(), macroValues[(size_t) i]);
            macroNames[(size_t) i] = readText (*macros, indexedName ("name", i).toRawUTF8(), macroNames[(size_t) i]);
        }

    for (int o = 0; o < kNumMainOscs; ++o)
        if (const auto* e = xml.getChildByName (indexedName ("Osc", o)))
            readFields (*e, oscs[(size_t) o], kOscFields);
    if (const auto* e = xml.getChildByName ("SubOsc"))
        readFields (*e, sub, kSubFields);
    if (const auto* e = xml.getChildByName ("NoiseOsc"))
    {
        readFields (*e, noise, kNoiseFields);
        // Clamped to 0..kNoiseCount-1, so an unknown noise type uses the nearest valid one.
        noise.type = juce::jlimit (0, kNoiseCount - 1, noise.type);
    }
    for (int f = 0; f < kNumFilters; ++f)
        if (const auto* e = xml.getChildByName (indexedName ("Filter", f)))
            readFields (*e, filters[(size_t) f], kFilterFields);

    for (int i = 0; i < kNumEnvelopes; ++i)
        if (const auto* e = xml.getChildByName (indexedName ("Env", i)))
        {
            readFields (*e, envelopes[(size_t) i], kEnvelopeFields);
            float zoom = 1.0f;
            readReal (*e, "zoom", zoom);
            // A missing zoom reads as 1. Out-of-range values are clamped, so 100 becomes 32.
            envelopeZoom[(size_t) i] = juce::jlimit (kMinEnvelopeZoom, kMaxEnvelopeZoom, zoom);
        }

    for (int l = 0; l < kNumLfos; ++l)
        if (const auto* e = xml.getChildByName (indexedName ("Lfo", l)))
        {
            auto& lfo = lfos[(size_t) l];
            readFields (*e, lfo, kLfoFields);
            // The point list is replaced only when the element has at least one Node child.
            // Otherwise the factory shape stays.
            if (e->getChildByName ("Node") != nullptr)
            {
                // The list keeps its storage: points past its capacity are left out.
                lfo.nodes.clear();
                for (const auto* node : e->getChildWithTagNameIterator ("Node"))
                {
                    LfoPoint point;
                    readFields (*node, point, kLfoPointFields);
                    lfo.nodes.push_back (point);
                }
            }
        }

    if (const auto* matrix = xml.getChildByName ("ModMatrix"))
    {
        // The matrix is cleared only when the document has a ModMatrix, so an older document
        // without one keeps the factory prelude assignments.
        for (auto& slot : modSlots)
            slot = {};
        for (const auto* element : matrix->getChildWithTagNameIterator ("Slot"))
        {
            // A later Slot with the same index overwrites an earlier one.
            const int s = childIndex (*element, "index", kNumModSlots);
            if (s < 0)
                continue;
            // Each slot starts from ModulationSlot's defaults, not from the factory slot it
            // replaces.
            ModulationSlot slot;
            readFields (*element, slot, kModSlotFields);
            // A source or destination this build does not know acts as none.
            slot.source = validOrZero (slot.source, kNumModSources);
            slot.destination = validOrZero (slot.destination, kNumModDestinations);
            slot.auxSource = validOrZero (slot.auxSource, kNumModSources);
            modSlots[(size_t) s] = slot;
        }
    }

    if (const auto* mixer = xml.getChildByName ("Mixer"))
        for (const auto* element : mixer->getChildWithTagNameIterator ("Strip"))
        {
            const int c = childIndex (*element, "index", kNumMixerChannels);
            if (c < 0)
                continue;
            auto& strip = mixerStrips[(size_t) c];
            readFields (*element, strip, kStripFields);
            // The strips' routes decide the routing, whatever the sources said.
            setChannelRouteDest (c, element->getIntAttribute ("dest", strip.dest));
        }

    for (int b = 0; b < kNumFXBuses; ++b)
        if (const auto* element = xml.getChildByName (indexedName ("FXBus", b)))
            loadEffectBus (*element, fxBuses[(size_t) b]);

    if (const auto* element = xml.getChildByName ("Arp"))
    {
        readFields (*element, arp, kArpLeadFields);
        arp.presetName = readText (*element, "presetName", arp.presetName);
        readFields (*element, arp, kArpFields);
        for (const auto* slot : element->getChildWithTagNameIterator ("Slot"))
            if (const int s = childIndex (*slot, "index", kNumArpSlots); s >= 0)
                readFields (*slot, arp.slots[(size_t) s], kArpSlotFields);
        // Runs after every arpeggiator field and slot has been read, so it sees the loaded values.
        arp.syncLegacyFields();
    }

    if (const auto* element = xml.getChildByName ("Clip"))
    {
        readFields (*element, clip, kClipLeadFields);
        clip.presetName = readText (*element, "presetName", clip.presetName);
        readFields (*element, clip, kClipFields);
        for (const auto* slotElement : element->getChildWithTagNameIterator ("ClipSlot"))
        {
            const int s = childIndex (*slotElement, "index", kNumClipSlots);
            if (s < 0)
                continue;
            auto& slot = clip.slots[(size_t) s];
            readFields (*slotElement, slot, kClipSlotFields);
            // Notes are cleared only for ClipSlots present in the document. Slots the document
            // omits keep their factory notes.
            slot.notes.clear();
            for (const auto* noteElement : slotElement->getChildWithTagNameIterator ("Note"))
            {
                // Default values for any note field the element leaves out.
                ClipNote note { 0, 2, 12, 0.85f, 0.9f, 1.0f };
                readFields (*noteElement, note, kClipNoteFields);
                slot.notes.push_back (note); // a clip holds at most kMaxClipNotes
            }
        }
        clip.syncLegacyFields();
    }

    if (const auto* eq = xml.getChildByName ("MasterEQ"))
    {
        readFields (*eq, masterEQ, kMasterEQFields);
        // Clamped to 0..kNumMasterEQBands-1, and a negative EQ preset index becomes 0.
        masterEQ.selectedBand = juce::jlimit (0, kNumMasterEQBands - 1, masterEQ.selectedBand);
        masterEQ.presetIndex = juce::jmax (0, masterEQ.presetIndex);
        for (const auto* element : eq->getChildWithTagNameIterator ("Band"))
        {
            const int b = childIndex (*element, "index", kNumMasterEQBands);
            if (b < 0)
                continue;
            auto& band = masterEQ.bands[(size_t) b];
            readFields (*element, band, kMasterEQBandFields);
            // Shape, slope and stereo mode are each clamped to their table, so an unknown number
            // picks the nearest end.
            band.shape = juce::jlimit (0, kNumEQShapes - 1, band.shape);
            band.slope = juce::jlimit (0, kNumEQSlopes - 1, band.slope);
            band.stereoMode = juce::jlimit (0, kNumEQStereoModes - 1, band.stereoMode);
            if (element->hasAttribute ("colour"))
                band.displayColour = (juce::uint32) element->getStringAttribute ("colour").getHexValue32();
        }
    }
    // Also true for a document with no children, which leaves the factory program as loaded.
    return true;
}

void BrimlarkAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Saves the whole sound in the same format a preset file uses.
    if (auto xml = createPresetXml())
        writeStateBlob (*xml, destData);
}

void BrimlarkAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob that is not ours, or is damaged, changes nothing.
    const auto xml = readStateBlob (data, sizeInBytes);
    // Anything without the preset root tag is ignored and leaves the current sound unchanged.
    if (xml == nullptr || ! xml->hasTagName (kPresetRootTag))
        return;
    loadPresetFromXml (*xml);
    // Set here as well, after the document has overlaid the factory program.
    zonesDirty.store (true);
}

} // namespace Brimlark
