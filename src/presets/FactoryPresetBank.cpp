// Names, categories and the program list of the factory presets.
#include "presets/FactoryPresetBank.h"

#include <array>

namespace Brimlark
{
namespace
{
// Two-letter tags, one per category, in the same order as kCategoryTitles; buildProgramList puts
// the tag at the front of each program name, so category index 1 gives names beginning "LD ".
const std::array<const char*, 8> kCategoryShortTags { "BS", "LD", "PD", "PL", "KY", "BR", "AR", "FX" };

// Display titles indexed by the same category number as the short tags, so the two arrays must
// stay in matching order; reordering one without the other pairs a tag with the wrong title.
const std::array<const char*, 8> kCategoryTitles {
    "Bass & Reese", "Leads & Synths", "Pads & Ambient", "Plucks & Mallets",
    "Keys & Organs", "Brass & Strings", "Arps & Sequences", "FX & Cinematic"
};

// A flat table laid out category by category: all sub-banks of category 0 first, then those of
// category 1, and so on, which is why getSubBankTitle reads entry c * kSubBanksPerCategory + b.
// Inserting or removing a title shifts the sub-banks of every later category by one.
const std::array<const char*, 32> kSubBankTitles {
    "Sub, 808 & Deep Bass (01-08)", "Reese, Neuro & DnB Bass (09-16)", "Acid, Synthwave & Funk Bass (17-24)", "Dubstep, Growl & Formant Bass (25-32)",
    "Hypersaw, EDM & Festival Leads (01-08)", "Analog, Synthwave & Mono Leads (09-16)", "Cyberpunk, Acid & Sync Leads (17-24)", "Expressive, Vocal & Chiptune Leads (25-32)",
    "Warm Analog & Lush Poly Pads (01-08)", "Granular Clouds & Nebula Pads (09-16)", "Spectral, Choir & Glass Pads (17-24)", "Dark Drones & Sci-Fi Soundscapes (25-32)",
    "Progressive, Trance & Analog Plucks (01-08)", "Glass, Bell & FM Plucks (09-16)", "Acoustic Harp, Guitar & Zither (17-24)", "Marimba, Kalimba & Tuned Mallets (25-32)",
    "Acoustic, Felt & Cinematic Pianos (01-08)", "Electric Pianos, Rhodes & Wurli (09-16)", "FM Keys, Clavinet & Harpsichord (17-24)", "Tonewheel B3, Pipe & Vintage Organs (25-32)",
    "Vintage Analog Synth Brass (01-08)", "Cinematic Horns & Hybrid Braaams (09-16)", "Symphonic & Chamber Strings (17-24)", "String Machines, Solo & Woodwinds (25-32)",
    "Synthwave, Outrun & Retro Arps (01-08)", "Trance, Melodic Techno & Gate Arps (09-16)", "Acid 303 & Cyberpunk Clip Sequences (17-24)", "Generative, Chaos & Chiptune Arps (25-32)",
    "Risers, Uplifters & Tension Sweeps (01-08)", "Downlifters, Sub Drops & Impacts (09-16)", "Sci-Fi Lasers, Glitch & Robot FX (17-24)", "Horror, Metallic & Portal Textures (25-32)",
};

// Names in bank order, indexed by preset number n; a preset's category is n / kPresetsPerCategory,
// so the names must stay grouped by category in the same order as the tags. The size comes from
// kNumFactoryPresets, so the compiler rejects a list with more names, and a list with fewer leaves
// the trailing pointers null.
const std::array<const char*, FactoryPresetBank::kNumFactoryPresets> kPresetNames {
    "Submarine 808 Glide", "Clean Direct Sine Sub", "Warm Moog Ladder Sub", "UK Garage Organ Roller",
    "Punchy Knock 808 Bass", "Velvet Triangle Deep Bass", "Fifth-Harmonic House Sub", "Tape-Warmth Analog Sub",
    "Cyber Reese S2", "Liquid DnB Warm Reese", "Notch-Phased Neuro Bass", "Blade Runner Hover Bass",
    "Comb-Filtered Tech Bass", "Dual-Filter Wide Reese", "Asym Wavefold Neuro", "Bode Frequency Shifted Reese",
    "Acid Pluck 303", "Outrun 1984 Octave Bass", "Juno-60 Chorus Synthbass", "Dusk Slap FM Funk Bass",
    "Prophet-5 Punchy Staccato", "K35 MS-20 Gritty Bass", "SH-101 Solid Sub-Pluck", "Minimoog Boogie Funk Bass",
    "Monster Dub Growl", "Riddim Metallic Comb Square", "Talking Vowel Formant Bass", "Triplet LFO Wobble Bass",
    "FM Bell-Tone Bass Drop", "Bitcrushed Arcade Bass", "Dual-Filter Morphing Growl", "Sub-Anchored Wavefold Bass",
    "Spectral HyperLead", "16-Voice Supernova Anthem", "Fifth-Interval Stadium Lead", "Melodic Techno Silk Lead",
    "Octave-Stack Trance Lead", "Warm Progressive Hook Lead", "Wide Ensemble 3D Synth Lead", "Velvet Dual-Filter Poly Lead",
    "Minimoog Glide Soloist", "Classic Hard-Sync Sweep Lead", "CS-80 Expressive Ribbon Lead", "Outrun Sunset PWM Solo",
    "OB-Xa Warm Brass-Lead", "Soft-Sync Velvet Lead", "Lucky Man Moog Triangle Solo", "Retro VHS Tape-Flutter Lead",
    "Cyberpunk 2077 Razor Lead", "Acid 303 Screaming Lead", "Morvane Dark Stabs", "K35 Overdriven Mono Lead",
    "Comb-Resonant Metallic Lead", "FM Cross-Mod Bell Lead", "Wasp Filter Midtempo Lead", "Bode Ringmod Cyber Lead",
    "Vocal Formant Soprano Lead", "8-Bit NES Square Solo", "Theremin Sci-Fi Sine Whistle", "Crystal FM Flute Lead",
    "Commodore SID Pulse Lead", "Glass Harmonica Pure Lead", "Granular Shimmer Soloist", "Ocarina Breath-Chiff Lead",
    "Juno-60 Lush Chorus Pad", "CS-80 Blade Runner Silk Pad", "OB-Xa Warm Velvet Poly Pad", "Warm Fifths Analog Horizon",
    "Moog Ladder Lowpass Cloud", "Twin-Filter Stereo Sweep Pad", "Retro VHS Nostalgia Tape Pad", "Deep Sub-Lined Cinema Pad",
    "Granular Nebula Pad", "Stardust Micro-Grain Cloud", "Frozen Time Crystal Pad", "Deep Ocean Granular Wash",
    "Aurora Borealis Shimmer Bed", "Weightless fifth-Cloud Pad", "Solar Wind Bandpass Grains", "Celestial Horizon Harp-Pad",
    "Angelic Spectral Choir", "Cathedral Formant Vocal Pad", "Glass Prism Harmonic Pad", "Tibetan Singing Bowls Pad",
    "Gregorian Dark Vowel Choir", "Arctic Ice Bell Atmosphere", "Pure Sine Organ-Choir Pad", "Opaline Phaser Shimmer Pad",
    "Prism SciFi Drone", "Arrakis Desert Wind Drone", "Black Hole Sub-Harmonic Hum", "Lorenz Chaos Evolving Bed",
    "Subterranean Comb Cavern", "Abandoned Spaceship Hull", "Magnetic Storm Dual-Filter", "Event Horizon Singularity",
    "Quillfox Progressive Pluck", "Anjunadeep Warm House Pluck", "Dotted-Eighth Trance Pluck", "Punchy Moog Analog Pluck",
    "Fifth-Chord Deep House Stab", "PWM Synthwave Neon Pluck", "Afterlife Melodic Pluck", "Crisp Dual-Osc Stereo Pluck",
    "Glass FM Pluck", "DX7 Tubular Church Bells", "Crystal Music Box Chime", "Celesta Fairy Bell Pluck",
    "Glockenspiel Bright Sparkle", "Bode Frequency Prism Bell", "Warm Sine Drop Pluck", "Dreamscape Shimmer FM Bell",
    "Concert Celtic Harp", "Nylon Spanish Acoustic Guitar", "Japanese Koto Silk Pluck", "Pizzicato String Ensemble",
    "Acoustic 12-String Chorus", "Muted Palm-Pluck Guitar", "Renaissance Lute & Harpsichord", "Ambient Post-Rock Clean Guitar",
    "Warm Rosewood Marimba", "African Thumb Kalimba", "Jazz Vibraphone Motor Tremolo", "Orchestral Bright Xylophone",
    "Caribbean Steelpan Drums", "Handpan Hang Drum Resonance", "Balinese Gamelan Bronze Mallet", "Zen Temple Wood Log Drum",
    "Steinway Concert Grand Piano", "Intimate Soft Felt Piano", "Tolvar Una Corda Whisper", "Cinematic Hall Grand Piano",
    "Lo-Fi Tape Flutter Upright", "Bright Pop Studio Grand", "Classic 90s House M1 Piano", "Layered Grand Piano & Strings",
    "Fender Rhodes Mark I Classic", "Suitcase 88 Stereo Tremolo EP", "Wurlitzer 200A Reed Bark EP", "Neo-Soul Warm Velvet Rhodes",
    "Lush Chorus 80s Dyno Rhodes", "70s Small-Stone Phaser EP", "Castrell Crystal Bell EP", "Lo-Fi Chillhop Dusty Rhodes",
    "DX7 Full Tines Ballad Keys", "Hohner Clavinet D6 Funk", "Auto-Wah Envelope Clavinet", "Baroque Royal Harpsichord",
    "CP-80 Electric Stereo Grand", "Prophet VS Vector Poly Keys", "Synthwave Tape Dream Keys", "Plucked Lute-Stop Virginal",
    "Hammond B3 Full Drawbar", "Jazz Club Percussive B3 (888)", "Gospel Fast-Leslie B3 Organ", "Cathedral Majestic Pipe Organ",
    "Vox Continental 60s Combo", "Farfisa Compact Vintage Organ", "Reggae Warm Bubble Organ", "Accordion Paris Musette Reed",
    "Vintage Brass CS-80", "Oberheim OB-8 Jump Poly Brass", "Kesh Africa Warm Brass", "Prophet-5 Expressive Horn",
    "Juno-60 Chorus Soft Brass", "Sovrin 1999 Funky Synth Brass", "Soft Velvet Fluegelhorn Synth", "Dual-Filter Fifths Fanfare",
    "Inception Low Brass Braaam", "Epic French Horn Ensemble", "Halvard Wagnerian Tuba", "Cinematic Trombone Swell",
    "Muted Corwin Jazz Trumpet", "Golden Fanfare Trumpet Section", "Valhalla Viking Warhorn", "Sforzando Brass Orchestra Hit",
    "Hollywood Full String Section", "Symphonic Legato Violins", "Warm Expressive Cello Section", "Dark Contrabass Low Ensemble",
    "Spiccato Short Agile Strings", "Marcato Action Strings", "Tremolo Suspense Strings", "Intimate Chamber String Quartet",
    "ARP Solina String Ensemble", "Mellotron M400 Tape Strings", "Mellotron Strawberry Flute", "Solo Expressive Cello",
    "Solo Virtuoso Violin", "Japanese Shakuhachi Bamboo Flute", "Orchestral Warm Clarinet", "Armenian Duduk & English Horn",
    "Stranger Things Analog Arp", "Outrun Turbo 1986 1/16 Arp", "Dusk Vantorro Sequence", "Miami Sunset Dotted-8th Arp",
    "Juno-60 Up/Down Chorus Arp", "Garrick Dark Horror Arp", "Italo Disco Octave Bass Arp", "Blade Runner Bell Sequencer",
    "Afterlife Melodic Techno Arp", "Euphoric 2-Octave Trance Arp", "Rennick Moog Sequence", "Trance Gate 1/16 Chord Stutter",
    "Anjunadeep Warm Pluck Cascade", "Triplet Progressive Pluck Arp", "Ibiza Sunrise Marimba Arp", "Wide Supersaw Chord Gate Arp",
    "Acid 303 Squelch Clip", "Cyberpunk Bass Riff Sequence", "Dark Ostinato 16-Step Clip", "Techno Polyrhythm 12-Step Clip",
    "Minor Seventh Chords Clip", "Future Bass Chord Stabs Clip", "Ping-Pong Glass Bell Clip", "Phrygian Acid Step 303 Arp",
    "Lorenz Chaos Evolving Arp", "Elmsby Generative Bell Arp", "8-Bit NES Speedrun 1/32 Arp", "Velocity Echo Decay Pluck Arp",
    "Crystal Raindrops Random Arp", "Kalimba Polyrhythm Thumb Arp", "Sample & Hold Modular Buchla Arp", "Starlight Music Box Sequence",
    "Supernova 4-Bar Pitch Riser", "White Noise Jet Filter Sweep", "Bode Frequency Shifter Uplifter", "Flanger Turbine Takeoff Rise",
    "Granular Cloud Shimmer Ascent", "THX Deep Note Orchestra Swell", "Acid Resonance Tension Sweep", "Dotted Delay Echo Build-Up",
    "Seismic 808 Sub Drop", "Cinema Titan Reverb Impact", "Metallic Anvil Bell Strike", "Downlifter Noise Fall Sweep",
    "Submarine Depth Charge Boom", "Braaam Low Brass Impact Hit", "Cinematic Taiko Drum Slam", "Bode Metallic Gong Impact",
    "Sci-Fi Blaster Laser Zap", "R2-D2 Modular S&H Computer", "Geiger Counter Radiation Clicks", "Robotic Formant Talkbox FX",
    "UFO Flying Saucer Pitch Wobble", "Sonar Submarine Ocean Ping", "8-Bit Arcade Powerup Coin FX", "Wormhole Ringmod Stabilizer",
    "Horror Waterphone Bowed Metal", "Dimensional Shimmer Portal", "Arctic Blizzard Howling Wind", "Cursed Cathedral Dissident Bell",
    "Deep Sea Hydrophone Sonar Bed", "Granular Ghost Choir Apparition", "Bode Nightmare Frequency Void", "Obsidian Mirror Glass Texture",
};
} // namespace

// Returns the name exactly as stored, with no category tag or number; buildProgramList adds those
// when it builds the list the host sees.
juce::String FactoryPresetBank::getRawPresetName (int n)
{
    // Any number outside 0 to kNumFactoryPresets - 1, negative ones included, gives an empty
    // string instead of reading outside the array.
    if (n < 0 || n >= kNumFactoryPresets)
        return {};
    // The stored const char* is turned into a juce::String on return, so callers get their own
    // string value.
    return kPresetNames[(size_t) n];
}

// Maps a category index to its two-letter tag; buildProgramList calls it for every preset, so the
// same range rule decides that preset's prefix.
juce::String FactoryPresetBank::getCategoryShortTag (int c)
{
    // A negative index or one at or past kNumCategories gives an empty string rather than an
    // out-of-bounds read.
    if (c < 0 || c >= kNumCategories)
        return {};
    return kCategoryShortTags[(size_t) c];
}

// The long, human-readable form of a category, looked up by the same index as the short tag.
juce::String FactoryPresetBank::getCategoryTitle (int c)
{
    // Same range rule as the short tag: an index outside the categories yields an empty string.
    if (c < 0 || c >= kNumCategories)
        return {};
    return kCategoryTitles[(size_t) c];
}

// Looks up a sub-bank title by category and by position within that category, not by a flat index.
juce::String FactoryPresetBank::getSubBankTitle (int c, int b)
{
    // Each index is checked on its own, so a b at or past kSubBanksPerCategory is rejected even
    // when the flat index would still land inside the table; it can never spill into the next
    // category's titles.
    if (c < 0 || c >= kNumCategories || b < 0 || b >= kSubBanksPerCategory)
        return {};
    // For example, c = 2 and b = 1 read entry 2 * kSubBanksPerCategory + 1, the second sub-bank
    // title of the third category, "Pads & Ambient".
    return kSubBankTitles[(size_t) (c * kSubBanksPerCategory + b)];
}

// Builds the program list for the host: the init program first, then every factory preset in
// number order, each name prefixed with its category tag and its number within that category.
juce::StringArray FactoryPresetBank::buildProgramList()
{
    // The init entry sits at list index 0, so factory preset n appears at index n + 1; code
    // mapping a program index back to a preset must subtract one.
    juce::StringArray list { kInitProgramName };
    // The tag comes from the integer quotient of n and kPresetsPerCategory, and the one-based
    // number within the category from the remainder, padded with a leading zero to two digits. For
    // n = kPresetsPerCategory + 4 that is category 1 and number 5, so the entry reads "LD 05: "
    // followed by that preset's name. A quotient past the last category gives an empty tag.
    for (int n = 0; n < kNumFactoryPresets; ++n)
        list.add (getCategoryShortTag (n / kPresetsPerCategory) + " "
                  + juce::String (n % kPresetsPerCategory + 1).paddedLeft ('0', 2) + ": " + getRawPresetName (n));
    // The finished list holds kNumFactoryPresets + 1 entries, one more than the preset count
    // because of the init program.
    return list;
}

} // namespace Brimlark
