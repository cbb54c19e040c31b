// The plug-in state: the preset document the host saves with a project.
#include "plugin/BrimlarkAudioProcessor.h"

namespace Brimlark
{
namespace
{
constexpr const char* kStateRootTag = "BrimlarkS2State";

// Reads a real attribute, keeping the current value when it is absent or not finite.
void readReal (const juce::XmlElement& e, const char* name, float& field)
{
    if (! e.hasAttribute (name))
        return;
    const double v = e.getDoubleAttribute (name, (double) field);
    if (std::isfinite (v))
        field = (float) v;
}

void readInt (const juce::XmlElement& e, const char* name, int& field)
{
    field = e.getIntAttribute (name, field);
}

void readBool (const juce::XmlElement& e, const char* name, bool& field)
{
    field = e.getBoolAttribute (name, field);
}
} // namespace

std::unique_ptr<juce::XmlElement> BrimlarkAudioProcessor::createPresetXml() const
{
    auto root = std::make_unique<juce::XmlElement> (kStateRootTag);
    root->setAttribute ("version", "1.0.0");
    root->setAttribute ("presetIndex", presetIndex);
    root->setAttribute ("isUserPreset", isUserPreset ? 1 : 0);
    root->setAttribute ("presetName", presetName);
    root->setAttribute ("packName", packName);
    root->setAttribute ("categoryName", categoryName);
    root->setAttribute ("authorName", authorName);
    root->setAttribute ("description", description);

    auto* g = root->createNewChildElement ("Global");
    g->setAttribute ("oversampling", global.oversampling);
    g->setAttribute ("tuningHz", (double) global.tuningHz);
    g->setAttribute ("monoMode", global.monoMode ? 1 : 0);
    g->setAttribute ("legato", global.legato ? 1 : 0);
    g->setAttribute ("portaAlways", global.portaAlways ? 1 : 0);
    g->setAttribute ("portaTime", (double) global.portaTime);
    g->setAttribute ("portaCurve", (double) global.portaCurve);
    g->setAttribute ("veloCurve", (double) global.veloCurve);
    g->setAttribute ("veloStartY", (double) global.veloStartY);
    g->setAttribute ("veloEndY", (double) global.veloEndY);
    g->setAttribute ("noteCurve", (double) global.noteCurve);
    g->setAttribute ("noteStartY", (double) global.noteStartY);
    g->setAttribute ("noteEndY", (double) global.noteEndY);
    g->setAttribute ("bendUp", global.bendUp);
    g->setAttribute ("bendDown", global.bendDown);
    g->setAttribute ("transpose", global.transpose);
    g->setAttribute ("polyphony", global.polyphony);
    g->setAttribute ("scaleRoot", global.scaleRoot);
    g->setAttribute ("scaleMode", global.scaleMode);
    g->setAttribute ("masterGain", (double) global.masterGain);

    root->setAttribute ("masterGain", (double) global.masterGain);
    root->setAttribute ("oversampling", global.oversampling);
    root->setAttribute ("tuningHz", (double) global.tuningHz);
    return root;
}

bool BrimlarkAudioProcessor::loadPresetFromXml (const juce::XmlElement& xml)
{
    if (! xml.hasTagName (kStateRootTag))
        return false;

    // Every document starts from the init state, so fields it leaves out take their defaults.
    loadFactoryPreset (0);
    presetIndex = juce::jmax (0, xml.getIntAttribute ("presetIndex", 0));
    isUserPreset = xml.getBoolAttribute ("isUserPreset", false);
    presetName = xml.getStringAttribute ("presetName", presetName);
    packName = xml.getStringAttribute ("packName", packName);
    categoryName = xml.getStringAttribute ("categoryName", categoryName);
    authorName = xml.getStringAttribute ("authorName", authorName);
    description = xml.getStringAttribute ("description", description);

    if (const auto* g = xml.getChildByName ("Global"))
    {
        readInt (*g, "oversampling", global.oversampling);
        readReal (*g, "tuningHz", global.tuningHz);
        readBool (*g, "monoMode", global.monoMode);
        readBool (*g, "legato", global.legato);
        readBool (*g, "portaAlways", global.portaAlways);
        readReal (*g, "portaTime", global.portaTime);
        readReal (*g, "portaCurve", global.portaCurve);
        readReal (*g, "veloCurve", global.veloCurve);
        readReal (*g, "veloStartY", global.veloStartY);
        readReal (*g, "veloEndY", global.veloEndY);
        readReal (*g, "noteCurve", global.noteCurve);
        readReal (*g, "noteStartY", global.noteStartY);
        readReal (*g, "noteEndY", global.noteEndY);
        readInt (*g, "bendUp", global.bendUp);
        readInt (*g, "bendDown", global.bendDown);
        readInt (*g, "transpose", global.transpose);
        readInt (*g, "polyphony", global.polyphony);
        readInt (*g, "scaleRoot", global.scaleRoot);
        readInt (*g, "scaleMode", global.scaleMode);
        readReal (*g, "masterGain", global.masterGain);
    }

    zonesDirty.store (true);
    return true;
}

void BrimlarkAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = createPresetXml())
        copyXmlToBinary (*xml, destData);
}

void BrimlarkAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob that is not ours (or is damaged) changes nothing.
    if (data == nullptr || sizeInBytes <= 0)
        return;
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        loadPresetFromXml (*xml);
}

} // namespace Brimlark
