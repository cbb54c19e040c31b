#include "render/OfflineRenderer.h"
#include "render/RenderCommand.h"
#include "render/RenderOptions.h"

#include "plugin/BrimlarkAudioProcessor.h"
#include "presets/UserLibraryFixture.h"

#include <gtest/gtest.h>

namespace Brimlark
{
namespace
{
juce::StringArray args (std::initializer_list<const char*> items)
{
    juce::StringArray a;
    for (const auto* i : items)
        a.add (i);
    return a;
}

TEST (RenderArguments, DefaultsAndEveryOption)
{
    const auto plain = parseRenderArguments (args ({ "--notes", "60:0:1,64:0.5:1:90", "-o", "x.wav" }));
    ASSERT_TRUE (plain.options.has_value()) << plain.error;
    EXPECT_EQ (plain.options->sampleRate, 48000.0);
    EXPECT_EQ (plain.options->blockSize, 512);
    EXPECT_EQ (plain.options->tempo, 120.0);
    EXPECT_FALSE (plain.options->seconds.has_value());
    EXPECT_TRUE (plain.options->floatFormat);
    ASSERT_EQ (plain.options->notes.size(), 2u);
    EXPECT_EQ (plain.options->notes[0].velocity, 100);
    EXPECT_EQ (plain.options->notes[1].note, 64);
    EXPECT_EQ (plain.options->notes[1].start, 0.5);
    EXPECT_EQ (plain.options->notes[1].velocity, 90);

    const auto full = parseRenderArguments (args ({ "--midi", "song.mid", "-o", "y.wav", "--rate", "96000", "--block", "64",
                                                    "--tempo", "90", "--seconds", "2.5", "--format", "24" }));
    ASSERT_TRUE (full.options.has_value()) << full.error;
    EXPECT_EQ (full.options->midiPath, "song.mid");
    EXPECT_EQ (full.options->sampleRate, 96000.0);
    EXPECT_EQ (full.options->blockSize, 64);
    EXPECT_EQ (full.options->tempo, 90.0);
    EXPECT_EQ (*full.options->seconds, 2.5);
    EXPECT_FALSE (full.options->floatFormat);
}

TEST (RenderArguments, WavetableOptions)
{
    const auto play = parseRenderArguments (args ({ "--wavetable", "table.flac", "--notes", "60:0:1", "-o", "x.wav" }));
    ASSERT_TRUE (play.options.has_value()) << play.error;
    EXPECT_EQ (play.options->wavetablePath, "table.flac");
    EXPECT_FALSE (play.options->exportTable.has_value());

    const auto convert = parseRenderArguments (args ({ "--wavetable", "in.ogg", "--export-table", "19", "out.wav" }));
    ASSERT_TRUE (convert.options.has_value()) << convert.error;
    EXPECT_EQ (convert.options->exportTable, 19);
    EXPECT_EQ (convert.options->exportPath, "out.wav");
    EXPECT_TRUE (convert.options->outputPath.isEmpty());
}

TEST (RenderArguments, BadInputGivesOneClearLine)
{
    struct Case
    {
        juce::StringArray a;
        const char* mentions;
    };
    const Case cases[] {
        { args ({ "-o", "x.wav" }), "--midi or --notes" },
        { args ({ "--notes", "60:0:1", "--midi", "a.mid", "-o", "x.wav" }), "--midi or --notes" },
        { args ({ "--notes", "60:0:1" }), "-o" },
        { args ({ "--notes", "60:0", "-o", "x.wav" }), "note:start:length" },
        { args ({ "--notes", "128:0:1", "-o", "x.wav" }), "note number" },
        { args ({ "--notes", "60:-1:1", "-o", "x.wav" }), "start" },
        { args ({ "--notes", "60:0:0", "-o", "x.wav" }), "length" },
        { args ({ "--notes", "60:0:1:0", "-o", "x.wav" }), "velocity" },
        { args ({ "--notes", "60:0:1:abc", "-o", "x.wav" }), "velocity" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--rate", "0" }), "--rate" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--block", "0" }), "--block" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--tempo", "fast" }), "--tempo" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--seconds", "-2" }), "--seconds" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--format", "16" }), "--format" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--loud", "1" }), "unknown option" },
        { args ({ "--notes", "60:0:1", "-o" }), "missing value" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--program", "257" }), "--program" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--program", "one" }), "--program" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--program", "2", "--preset", "a.xml" }),
          "at most one of --preset, --program or --user-preset" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--user-preset", "Bass/Sub", "--preset", "a.xml" }),
          "at most one of --preset, --program or --user-preset" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--user-preset", "NoPack" }), "PACK/NAME" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--seed", "1.5" }), "--seed" },
        { args ({ "--notes", "60:0:1", "-o", "x.wav", "--seed", "99999999999999999999" }), "--seed" },
        { args ({ "--export-table", "3" }), "--export-table needs" },
        { args ({ "--export-table", "-1", "t.wav" }), "bad --export-table number" },
        { args ({ "--export-table", "two", "t.wav" }), "bad --export-table number" },
        { args ({ "--export-table", "1", "t.wav", "--notes", "60:0:1" }), "renders nothing" },
        { args ({ "-o", "x.wav", "--export-table", "1", "t.wav" }), "renders nothing" },
        { args ({ "--wavetable", "a.wav", "-o", "x.wav" }), "--midi or --notes" },
    };
    for (const auto& c : cases)
    {
        const auto r = parseRenderArguments (c.a);
        EXPECT_FALSE (r.options.has_value()) << c.a.joinIntoString (" ");
        EXPECT_TRUE (r.error.contains (c.mentions)) << r.error;
        EXPECT_FALSE (r.error.containsChar ('\n'));
    }
}

class RenderCommandFiles : public ::testing::Test
{
protected:
    juce::TemporaryFile dir;
    juce::File folder;

    void SetUp() override
    {
        folder = dir.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (RenderCommandFiles, UnreadableInputExitsWithTwoAndLeavesNoFile)
{
    const auto out = folder.getChildFile ("out.wav");
    const auto garbage = folder.getChildFile ("garbage.mid");
    garbage.replaceWithText ("MThd this is not really a MIDI file");

    for (const auto& midi : { folder.getChildFile ("missing.mid"), garbage })
    {
        const int status = runRenderCommand (args ({ "--midi", midi.getFullPathName().toRawUTF8(), "-o", out.getFullPathName().toRawUTF8() }));
        EXPECT_EQ (status, kRenderBadInput);
        EXPECT_FALSE (out.exists());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "only the garbage input remains";
    }

    EXPECT_EQ (runRenderCommand (args ({ "--notes", "60:0:1", "-o", folder.getChildFile ("no/such/dir.wav").getFullPathName().toRawUTF8() })),
               kRenderBadInput);
}

TEST_F (RenderCommandFiles, WritesAWavOfTheRequestedLengthAndFormat)
{
    const auto out = folder.getChildFile ("short.wav");
    ASSERT_EQ (runRenderCommand (args ({ "--notes", "69:0:0.2", "-o", out.getFullPathName().toRawUTF8(), "--seconds", "0.5",
                                         "--rate", "44100", "--format", "24" })),
               0);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 22050);
}

TEST_F (RenderCommandFiles, ASavedSoundRendersTheSameSamplesFromItsDocument)
{
    const auto first = folder.getChildFile ("first.wav"), second = folder.getChildFile ("second.wav");
    const auto preset = folder.getChildFile ("sound.xml");
    const auto path = [] (const juce::File& f) { return f.getFullPathName().toRawUTF8(); };
    ASSERT_EQ (runRenderCommand (args ({ "--program", "40", "--notes", "60:0:0.3,67:0.1:0.3", "--seconds", "0.6",
                                         "--seed", "11", "--save-preset", path (preset), "-o", path (first) })),
               0);
    ASSERT_TRUE (preset.existsAsFile());
    ASSERT_EQ (runRenderCommand (args ({ "--preset", path (preset), "--notes", "60:0:0.3,67:0.1:0.3", "--seconds",
                                         "0.6", "--seed", "11", "-o", path (second) })),
               0);
    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.loadFileAsData (a));
    ASSERT_TRUE (second.loadFileAsData (b));
    EXPECT_TRUE (a == b) << "the same sound and seed give the same file";

    // A document that is not ours is refused before anything is written.
    const auto other = folder.getChildFile ("other.xml"), out = folder.getChildFile ("refused.wav");
    other.replaceWithText ("<SomethingElse/>");
    EXPECT_EQ (runRenderCommand (args ({ "--preset", path (other), "--notes", "60:0:1", "-o", path (out) })),
               kRenderBadInput);
    EXPECT_FALSE (out.exists());
}

TEST_F (RenderCommandFiles, ExportsATableAndImportsOneToPlayOrConvert)
{
    const auto table = folder.getChildFile ("table 4.wav");
    ASSERT_EQ (runRenderCommand (args ({ "--export-table", "4", table.getFullPathName().toRawUTF8() })), 0);
    auto bank = std::make_unique<WavetableBank>();
    juce::String error;
    const int index = bank->importAudioFileAsWavetable (table, &error);
    ASSERT_GE (index, 0) << error;
    EXPECT_NEAR (bank->table (index).frame (50)[700], sharedFactoryContent().tables[4].frame (50)[700], 1.0e-6f);

    // Imported and played on OSC A; and imported and written out again, frame for frame.
    const auto out = folder.getChildFile ("played.wav");
    ASSERT_EQ (runRenderCommand (args ({ "--wavetable", table.getFullPathName().toRawUTF8(), "--notes", "57:0:0.3",
                                         "-o", out.getFullPathName().toRawUTF8(), "--seconds", "0.4" })),
               0);
    EXPECT_TRUE (out.existsAsFile());
    const auto converted = folder.getChildFile ("converted.wav");
    ASSERT_EQ (runRenderCommand (args ({ "--wavetable", table.getFullPathName().toRawUTF8(), "--export-table",
                                         juce::String (bank->getNumTables() - 1).toRawUTF8(),
                                         converted.getFullPathName().toRawUTF8() })),
               0);
    EXPECT_EQ (converted.getSize(), table.getSize());
}

TEST_F (RenderCommandFiles, BadTablesAndTableNumbersExitWithTwo)
{
    const auto out = folder.getChildFile ("out.wav");
    const auto notAudio = folder.getChildFile ("text.wav");
    notAudio.replaceWithText ("not a sound");
    for (const auto& audio : { folder.getChildFile ("missing.wav"), notAudio })
    {
        EXPECT_EQ (runRenderCommand (args ({ "--wavetable", audio.getFullPathName().toRawUTF8(), "--notes", "60:0:1",
                                             "-o", out.getFullPathName().toRawUTF8() })),
                   kRenderBadInput);
        EXPECT_FALSE (out.exists());
    }
    EXPECT_EQ (runRenderCommand (args ({ "--export-table", "999", out.getFullPathName().toRawUTF8() })),
               kRenderBadInput);
    EXPECT_EQ (runRenderCommand (
                   args ({ "--export-table", "0", folder.getChildFile ("no/dir.wav").getFullPathName().toRawUTF8() })),
               kRenderBadInput);
    EXPECT_FALSE (out.exists());
}

TEST_F (RenderCommandFiles, AUserPresetRendersByPackAndName)
{
    const auto home = folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    testing::ScopedHome scopedHome (home);
    {
        BrimlarkAudioProcessor plugin;
        plugin.loadFactoryPreset (40);
        plugin.oscs[0].detune = 0.33f;
        ASSERT_TRUE (plugin.savePresetToPack ("Night", "Leads", {}, {}, {}));
    }
    const auto preset = home.getChildFile ("Documents/Brimlark Presets/Packs/Leads/Night.blpreset");
    ASSERT_TRUE (preset.existsAsFile());

    const auto path = [] (const juce::File& f) { return f.getFullPathName().toRawUTF8(); };
    const auto render = [&] (const char* option, const char* value, const juce::File& out)
    {
        return runRenderCommand (
            args ({ option, value, "--notes", "60:0:0.3", "--seconds", "0.4", "--seed", "3", "-o", path (out) }));
    };
    const auto fromFile = folder.getChildFile ("file.wav"), fromLibrary = folder.getChildFile ("library.wav"),
               anyCase = folder.getChildFile ("case.wav");
    ASSERT_EQ (render ("--preset", path (preset), fromFile), 0);
    ASSERT_EQ (render ("--user-preset", "Leads/Night", fromLibrary), 0);
    ASSERT_EQ (render ("--user-preset", "leads/NIGHT", anyCase), 0);
    juce::MemoryBlock a, b, c;
    ASSERT_TRUE (fromFile.loadFileAsData (a));
    ASSERT_TRUE (fromLibrary.loadFileAsData (b));
    ASSERT_TRUE (anyCase.loadFileAsData (c));
    EXPECT_TRUE (a == b && b == c) << "the file and its library entry are the same sound";

    // An unknown name, and a pack (which the renderer does not import) are refused unwritten.
    const auto refused = folder.getChildFile ("refused.wav");
    EXPECT_EQ (render ("--user-preset", "Leads/Nothing", refused), kRenderBadInput);
    const auto pack = folder.getChildFile ("pack.blpack");
    ASSERT_TRUE (pack.replaceWithText ("<BrimlarkPresetPack><BrimlarkS2State/></BrimlarkPresetPack>"));
    EXPECT_EQ (render ("--preset", path (pack), refused), kRenderBadInput);
    EXPECT_FALSE (refused.exists());
    EXPECT_FALSE (home.getChildFile ("Documents/Brimlark Presets/Packs/pack").exists());
}

TEST (OfflineRenderer, AutomaticLengthEndsAfterTheLastEventOnceSilent)
{
    auto processor = std::make_unique<BrimlarkAudioProcessor>();
    OfflineRenderSettings settings;
    OfflineRenderStats stats;
    std::vector<RenderNote> notes { { 60, 0.0, 0.5, 100 } };
    const auto audio = renderToBuffer (*processor, notesToSequence (notes), settings, &stats);
    EXPECT_TRUE (stats.allFinite);
    EXPECT_GE (stats.seconds, 0.5);
    EXPECT_LT (stats.seconds, 60.0);
    EXPECT_EQ (audio.getNumSamples(), stats.samples);
}
} // namespace
} // namespace Brimlark
