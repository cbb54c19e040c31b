// Arbitrary bytes given to the processor as a host's state blob, as a preset document's text or as
// a file imported into the user's library, then a few blocks played.
#include "fuzz/FuzzPresetInput.h"

#include "engine/OutputStage.h"
#include "plugin/BrimlarkAudioProcessor.h"
#include "presets/PresetDocument.h"

#include <cstdlib>

namespace Brimlark
{
namespace
{
constexpr int kBlock = 128;
constexpr int kBlocks = 4;

// A chord through whatever sound was loaded; every sample must be finite and inside the clip.
bool playsSafely (BrimlarkAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    for (int b = 0; b < kBlocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            for (const int note : { 48, 60, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        if (b == kBlocks - 1)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                if (! (std::abs (buffer.getSample (ch, i)) <= kSoftClipKnee + kSoftClipRange))
                    return false;
    }
    return true;
}

// Deep enough that a name climbing out of the library by a few folders still lands in the sandbox.
juce::File homeInside (const juce::File& sandbox)
{
    return sandbox.getChildFile ("a/b/c/d/e/f/home");
}

// Whether everything in `sandbox` is the input, a folder on the way to the presets root, or lies
// inside that root. Hidden entries count (a temporary sibling left behind is a stray write too);
// links are listed, never followed.
bool writesStayedInLibrary (const juce::File& sandbox, const juce::File& input, const juce::File& presetsRoot)
{
    const auto rootPath = presetsRoot.getFullPathName() + "/";
    for (const auto& entry :
         sandbox.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
    {
        if (entry == input || entry == presetsRoot || entry.getFullPathName().startsWith (rootPath))
            continue;
        if (entry.isDirectory() && ! entry.isSymbolicLink() && presetsRoot.isAChildOf (entry))
            continue;
        return false;
    }
    return true;
}
} // namespace

bool fuzzStateInput (const uint8_t* data, size_t size, BrimlarkAudioProcessor& processor)
{
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) 1 << 24));

    // The same bytes behind a valid header reach the document reader.
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (data, size);
    out.writeByte (0);
    out.flush();
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    return playsSafely (processor);
}

bool fuzzPresetDocument (const uint8_t* data, size_t size, BrimlarkAudioProcessor& processor)
{
    const auto text = textFromUtf8 (reinterpret_cast<const char*> (data), juce::jmin (size, (size_t) 1 << 24));
    if (const auto xml = parsePresetText (text))
        processor.loadPresetFromXml (*xml);
    return playsSafely (processor);
}

bool fuzzPackImport (const uint8_t* data, size_t size, BrimlarkAudioProcessor& processor, const juce::File& sandbox)
{
    const auto home = homeInside (sandbox);
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_DOCUMENTS_DIR");
    const auto presetsRoot = processor.getUserPresetsRootDir();
    if (! presetsRoot.isAChildOf (sandbox))
        return false;

    const auto input = sandbox.getChildFile ("input.blpack");
    if (! input.replaceWithData (data, juce::jmin (size, (size_t) 1 << 24)))
        return false;
    processor.userLibraryStatus.clear();
    juce::String pack;
    const int count = processor.importUserPackFromFile (input, &pack);

    bool ok = processor.userLibraryStatus.isNotEmpty() && writesStayedInLibrary (sandbox, input, presetsRoot);
    if (count > 0)
    {
        // Presets of the same name replace each other, so the files are at most the count.
        const auto folder = presetsRoot.getChildFile ("Packs").getChildFile (pack);
        const int files = folder.isDirectory() && pack.isNotEmpty() && ! pack.containsChar ('/')
                              ? folder.getNumberOfChildFiles (juce::File::findFiles, "*.blpreset")
                              : 0;
        ok = ok && files >= 1 && files <= count;
    }
    ok = playsSafely (processor) && ok;

    presetsRoot.deleteRecursively();
    input.deleteFile();
    return ok;
}

} // namespace Brimlark
