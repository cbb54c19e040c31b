// Writes random values, hostile ones included, into every field of every engine record.
#include "robust/EngineFieldRandomiser.h"

#include <limits>

namespace Brimlark::testing
{

// Picks one of sixteen equally likely cases, so each named case comes up one time in sixteen and
// the default covers the other eight. For example, a draw of 12 falls to the default and returns
// an ordinary value in [0, 1), which keeps half the fields plausible.
float EngineFieldRandomiser::hostileFloat()
{
    // Case 1 uses this with a random sign, so both infinities are produced.
    constexpr float inf = std::numeric_limits<float>::infinity();
    switch (random.nextInt (16))
    {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return random.nextBool() ? inf : -inf;
        // Both values are finite, but either one overflows to infinity once it is scaled or
        // squared, which can lead a later stage to NaN.
        case 2: return random.nextBool() ? std::numeric_limits<float>::max() : -1.0e30f;
        // The smallest denormal and negative zero: each looks like zero but differs from it in
        // division, sign tests and the cost of denormal arithmetic.
        case 3: return random.nextBool() ? std::numeric_limits<float>::denorm_min() : -0.0f;
        case 4: return (random.nextFloat() * 2.0f - 1.0f) * 100.0f;
        case 5: return random.nextFloat() * 25000.0f; // the span of frequencies in Hz
        // Spans ±1e6, far past any audio range but still finite.
        case 6: return (random.nextFloat() * 2.0f - 1.0f) * 1.0e6f;
        case 7: return random.nextFloat() * 2.0f - 1.0f;
        default: return random.nextFloat();
    }
}

// Twelve equally likely cases. Cases 0–4 each come up one time in twelve, and the default, taken
// seven times in twelve, gives a small index in [0, 32) that often lands inside real enum and
// array ranges.
int EngineFieldRandomiser::hostileInt()
{
    switch (random.nextInt (12))
    {
        case 0: return std::numeric_limits<int>::min();
        case 1: return std::numeric_limits<int>::max();
        // With no bound this yields any 32-bit value of either sign.
        case 2: return random.nextInt();
        // The range end is exclusive, so this gives -1000 to 999.
        case 3: return random.nextInt ({ -1000, 1000 });
        // Minus one is the usual sentinel or off-by-one index.
        case 4: return -1;
        default: return random.nextInt (32);
    }
}

// The same rule holds in every overload below: int fields take hostileInt, float fields take
// hostileFloat, and flags take the class's nextBool. A field added to a record stays untested
// until a line is added here.
void EngineFieldRandomiser::randomise (GlobalSynthState& g)
{
    g.oversampling = hostileInt();
    g.tuningHz = hostileFloat();
    g.monoMode = nextBool();
    g.legato = nextBool();
    g.portaAlways = nextBool();
    g.portaTime = hostileFloat();
    g.portaCurve = hostileFloat();
    g.veloCurve = hostileFloat();
    g.veloStartY = hostileFloat();
    g.veloEndY = hostileFloat();
    g.noteCurve = hostileFloat();
    g.noteStartY = hostileFloat();
    g.noteEndY = hostileFloat();
    g.bendUp = hostileInt();
    g.bendDown = hostileInt();
    g.transpose = hostileInt();
    g.polyphony = hostileInt();
    g.scaleRoot = hostileInt();
    g.scaleMode = hostileInt();
    g.masterGain = hostileFloat();
}

// Every oscillator field is randomised, including view3D, which is only a display flag.
void EngineFieldRandomiser::randomise (MainOscState& o)
{
    o.enabled = nextBool();
    o.mode = hostileInt();
    o.bank = hostileInt();
    o.octave = hostileInt();
    o.semitone = hostileInt();
    o.fineCents = hostileFloat();
    o.coarseSemis = hostileFloat();
    o.unison = hostileInt();
    o.detune = hostileFloat();
    o.blend = hostileFloat();
    o.width = hostileFloat();
    o.detuneMode = hostileInt();
    o.unisonStack = hostileInt();
    o.wtPos = hostileFloat();
    o.warp1Mode = hostileInt();
    o.warp2Mode = hostileInt();
    o.warp1Amt = hostileFloat();
    o.warp2Amt = hostileFloat();
    o.phase = hostileFloat();
    o.randPhase = hostileFloat();
    o.pan = hostileFloat();
    o.level = hostileFloat();
    o.dest = hostileInt();
    o.grainDensity = hostileFloat();
    o.grainSize = hostileFloat();
    o.spectralMorph = hostileFloat();
    o.spectralTilt = hostileFloat();
    o.view3D = nextBool();
}

void EngineFieldRandomiser::randomise (SubOscState& s)
{
    s.enabled = nextBool();
    s.shape = hostileInt();
    s.octave = hostileInt();
    s.fine = hostileFloat();
    s.phase = hostileFloat();
    s.pan = hostileFloat();
    s.level = hostileFloat();
    s.directOut = nextBool();
    s.dest = hostileInt();
}

void EngineFieldRandomiser::randomise (NoiseOscState& n)
{
    n.enabled = nextBool();
    n.type = hostileInt();
    n.pitch = hostileFloat();
    n.fine = hostileFloat();
    n.phase = hostileFloat();
    n.randPhase = hostileFloat();
    n.pan = hostileFloat();
    n.level = hostileFloat();
    n.oneShot = nextBool();
    n.keytrack = nextBool();
    n.dest = hostileInt();
}

// The route flags and serialToFilter2 are each drawn on their own, so any routing combination can
// occur, including one that feeds no source.
void EngineFieldRandomiser::randomise (FilterUnitState& f)
{
    f.enabled = nextBool();
    f.model = hostileInt();
    f.cutoffHz = hostileFloat();
    f.resonance = hostileFloat();
    f.drive = hostileFloat();
    f.fatMorph = hostileFloat();
    f.mix = hostileFloat();
    f.pan = hostileFloat();
    f.level = hostileFloat();
    f.keytrack = nextBool();
    f.routeOscA = nextBool();
    f.routeOscB = nextBool();
    f.routeOscC = nextBool();
    f.routeNoise = nextBool();
    f.routeSub = nextBool();
    f.serialToFilter2 = nextBool();
    f.dest = hostileInt();
}

// Times, levels and curve shapes can all come out negative, infinite or NaN.
void EngineFieldRandomiser::randomise (EnvelopeState& e)
{
    e.attackSec = hostileFloat();
    e.holdSec = hostileFloat();
    e.decaySec = hostileFloat();
    e.sustainLevel = hostileFloat();
    e.releaseSec = hostileFloat();
    e.attackCurve = hostileFloat();
    e.decayCurve = hostileFloat();
    e.releaseCurve = hostileFloat();
}

// Mixes settings with running state. The running fields from phase onwards are randomised too,
// even though restoreSettings later keeps the running values rather than the snapshot's.
void EngineFieldRandomiser::randomise (LfoUnitState& l)
{
    l.mode = hostileInt();
    l.rateHz = hostileFloat();
    l.trigMode = hostileInt();
    l.mono = nextBool();
    l.presetShape = hostileInt();
    l.hostAnchor = nextBool();
    l.bpmSync = nextBool();
    l.syncDiv = hostileInt();
    l.triplet = nextBool();
    l.dotted = nextBool();
    l.smooth = hostileFloat();
    l.delay = hostileFloat();
    l.rise = hostileFloat();
    l.chaosA = hostileFloat();
    l.chaosB = hostileFloat();

    // Any count up to the capacity, points in any order, positions and tensions of any value.
    l.nodes.clear();
    // nextInt's bound is exclusive, so the extra one makes both an empty list and a completely
    // full list possible.
    const int count = random.nextInt ((int) LfoPointList::capacity() + 1);
    for (int i = 0; i < count; ++i)
        l.nodes.push_back ({ hostileFloat(), hostileFloat(), hostileFloat() });

    l.phase = hostileFloat();
    l.output = hostileFloat();
    l.delayTimer = hostileFloat();
    l.fade = hostileFloat();
    l.chaosX = hostileFloat();
    l.chaosY = hostileFloat();
    l.chaosZ = hostileFloat();
    // Each trail point is overwritten, and trailIndex below may lie far outside the trail's
    // bounds.
    for (auto& point : l.trail)
        point = { hostileFloat(), hostileFloat() };
    l.trailIndex = hostileInt();
}

void EngineFieldRandomiser::randomise (ModulationSlot& s)
{
    s.source = hostileInt();
    // Half the time the destination falls in [0, kNumModDestinations + 1], which includes the two
    // values at and just past the count. The other half it is a fully hostile int.
    s.destination = random.nextBool() ? random.nextInt (kNumModDestinations + 2) : hostileInt();
    s.amount = hostileFloat();
    s.curve = hostileFloat();
    s.auxSource = hostileInt();
    s.auxCurve = hostileFloat();
    s.bipolar = nextBool();
    s.auxInvert = nextBool();
    s.outScale = hostileFloat();
    s.bypassed = nextBool();
    s.currentOutput = hostileFloat();
}

void EngineFieldRandomiser::randomise (MixerStrip& m)
{
    m.gain = hostileFloat();
    m.pan = hostileFloat();
    m.filterBalance = hostileFloat();
    m.sendBus1 = hostileFloat();
    m.sendBus2 = hostileFloat();
    // Mostly audible, or the stress would rarely reach the buses.
    m.mute = random.nextInt (4) == 0;
    // Solo is likewise on only one time in four, and it is drawn independently of mute.
    m.solo = random.nextInt (4) == 0;
    m.dest = hostileInt();
    m.peakLeft = hostileFloat();
    m.peakRight = hostileFloat();
}

void EngineFieldRandomiser::randomise (FXUnitParams& u)
{
    // Units are enabled three times in four so that their hostile parameters are actually
    // processed.
    u.enabled = random.nextInt (4) != 0;
    u.mode = hostileInt();
    u.subMode1 = hostileInt();
    u.subMode2 = hostileInt();
    u.flag1 = nextBool();
    u.flag2 = nextBool();
    u.param1 = hostileFloat();
    u.param2 = hostileFloat();
    u.param3 = hostileFloat();
    u.param4 = hostileFloat();
    u.param5 = hostileFloat();
    u.param6 = hostileFloat();
    u.param7 = hostileFloat();
    u.param8 = hostileFloat();
    u.mix = hostileFloat();
}

// The fixed units, the chain list and the rack list are each sized and filled independently, so
// their lengths need not agree.
void EngineFieldRandomiser::randomise (FXBusState& b)
{
    for (auto& unit : b.units)
        randomise (unit);

    // Chain and rack lists of independent lengths, with unit types far outside the known twelve.
    b.chainOrder.clear();
    // Gives a length from 0 to kMaxChainUnits inclusive.
    const int chainLength = random.nextInt (kMaxChainUnits + 1);
    for (int i = 0; i < chainLength; ++i)
        b.chainOrder.push_back ((FXUnitType) (random.nextBool() ? random.nextInt (kNumFXUnitTypes) : hostileInt()));

    b.rackSlots.clear();
    const int rackLength = random.nextInt (kMaxChainUnits + 1);
    for (int i = 0; i < rackLength; ++i)
    {
        // A fresh record for each slot, fully overwritten by randomise, so nothing carries over
        // from the previous slot.
        FXUnitParams params;
        randomise (params);
        b.rackSlots.push_back (params);
    }

    for (auto& flag : b.src)
        flag = nextBool();
    b.parallelSend = hostileFloat();
}

void EngineFieldRandomiser::randomise (MasterEQBand& b)
{
    b.enabled = nextBool();
    b.shape = hostileInt();
    b.slope = hostileInt();
    b.freqHz = hostileFloat();
    b.gainDb = hostileFloat();
    b.q = hostileFloat();
    b.dynRange = hostileFloat();
    b.stereoMode = hostileInt();
    b.dynEnvelope = hostileFloat();
    // The signed draw is reinterpreted as an unsigned value, so every 32-bit colour, alpha
    // included, is possible.
    b.displayColour = (juce::uint32) random.nextInt();
    b.freqMod = hostileFloat();
    b.gainMod = hostileFloat();
    b.qMod = hostileFloat();
}

void EngineFieldRandomiser::randomise (MasterEQState& s)
{
    s.enabled = nextBool();
    s.autoGain = nextBool();
    s.analyserMode = hostileInt();
    s.selectedBand = hostileInt();
    s.presetIndex = hostileInt();
    // The band array and both spectrum arrays are filled element by element, whatever their
    // lengths.
    for (auto& band : s.bands)
        randomise (band);
    for (auto& v : s.preSpectrum)
        v = hostileFloat();
    for (auto& v : s.postSpectrum)
        v = hostileFloat();
}

void EngineFieldRandomiser::randomise (ArpSlotParams& s)
{
    s.shape = hostileInt();
    s.bpmSync = nextBool();
    s.rateSyncIndex = hostileInt();
    s.rateHz = hostileFloat();
    s.triplet = nextBool();
    s.dotted = nextBool();
    s.transposeMode = hostileInt();
    s.transposeShift = hostileInt();
    s.transposeRange = hostileInt();
    s.stepOffset = hostileInt();
    s.repeats = hostileInt();
    // Scaling gives percentages: a default draw of 0.37 becomes 37, while NaN and infinity stay as
    // they are and float max overflows to infinity.
    s.gatePct = hostileFloat() * 100.0f;
    s.chancePct = hostileFloat() * 100.0f;
}

void EngineFieldRandomiser::randomise (ArpState& a)
{
    a.enabled = nextBool();
    a.bankPresetIndex = hostileInt();
    a.launchQuantIndex = hostileInt();
    a.editAll = nextBool();
    a.latch = nextBool();
    a.thru = nextBool();
    a.retrigLaunch = nextBool();
    a.retrigRateOn = nextBool();
    a.retrigRateIndex = hostileInt();
    a.retrigNote = nextBool();
    a.retrigFirst = nextBool();
    a.velocityEnabled = nextBool();
    a.velocityRetrig = nextBool();
    a.velocityDecay = hostileFloat();
    a.velocityTarget = hostileFloat();
    a.midiOut = nextBool();
    a.swing = hostileFloat();
    a.activeSlot = hostileInt();
    a.displayStep = hostileInt();
    for (auto& slot : a.slots)
        randomise (slot);
}

void EngineFieldRandomiser::randomise (ClipNote& n)
{
    // Half the starts land on a plausible step in [0, 40), and the rest are hostile.
    n.stepStart = random.nextBool() ? random.nextInt (40) : hostileInt();
    n.stepLength = hostileInt();
    n.semitone = hostileInt();
    n.velocity = hostileFloat();
    n.gate = hostileFloat();
    n.chance = hostileFloat();
}

void EngineFieldRandomiser::randomise (ClipSlotData& c)
{
    c.lengthSteps = hostileInt();
    c.kbSpanMode = hostileInt();
    c.transposeSemis = hostileInt();
    c.playMode = hostileInt();
    c.timeMode = hostileInt();
    c.bpmSync = nextBool();
    c.rateMultIndex = hostileInt();
    c.rateHz = hostileFloat();
    c.triplet = nextBool();
    c.dotted = nextBool();
    c.notes.clear();
    // One time in six the list is ten notes longer than kMaxClipNotes. Otherwise it holds 0 to 39
    // notes.
    const int count = random.nextInt (6) == 0 ? (int) kMaxClipNotes + 10 : random.nextInt (40);
    for (int i = 0; i < count; ++i)
    {
        ClipNote n;
        randomise (n);
        c.notes.push_back (n);
    }
}

void EngineFieldRandomiser::randomise (ClipPlayerState& c)
{
    c.enabled = nextBool();
    c.bankPresetIndex = hostileInt();
    c.polyTrigger = nextBool();
    c.editAll = nextBool();
    c.activeSlot = hostileInt();
    c.launchQuantIndex = hostileInt();
    c.retrig = nextBool();
    c.veloTrig = nextBool();
    c.noteGate = nextBool();
    c.recordOn = nextBool();
    c.extendOn = nextBool();
    c.auditionOn = nextBool();
    c.clipMidiOut = nextBool();
    c.currentStep = hostileInt();
    c.displayPosition = hostileFloat();
    for (auto& slot : c.slots)
        randomise (slot);
}

// Covers each engine record the processor exposes here, iterating every element of each array
// member. Processor fields outside these records are left alone.
void EngineFieldRandomiser::randomiseAll (BrimlarkAudioProcessor& p)
{
    randomise (p.global);
    for (auto& osc : p.oscs)
        randomise (osc);
    randomise (p.sub);
    randomise (p.noise);
    for (auto& filter : p.filters)
        randomise (filter);
    for (auto& envelope : p.envelopes)
        randomise (envelope);
    for (auto& zoom : p.envelopeZoom)
        zoom = hostileFloat();
    for (auto& lfo : p.lfos)
        randomise (lfo);
    for (auto& macro : p.macroValues)
        macro = hostileFloat();
    for (auto& slot : p.modSlots)
        randomise (slot);
    for (auto& strip : p.mixerStrips)
        randomise (strip);
    for (auto& bus : p.fxBuses)
        randomise (bus);
    randomise (p.masterEQ);
    randomise (p.arp);
    randomise (p.clip);
}

// Aggregate initialisation is positional, so this list must follow the member order of
// EngineSettingsSnapshot. Everything is copied as is, including running fields such as LFO phase
// and meter peaks.
EngineSettingsSnapshot captureSettings (const BrimlarkAudioProcessor& p)
{
    return { p.oscs,     p.sub,         p.noise,   p.filters, p.envelopes, p.envelopeZoom, p.lfos, p.macroValues,
             p.modSlots, p.mixerStrips, p.fxBuses, p.global,  p.masterEQ,  p.arp,          p.clip };
}

// Puts back the snapshot's settings while keeping the running state the engine has advanced since
// the capture: the clip step, each LFO's phase, chaos and trail, each slot's output, the strip
// peaks and the EQ spectra and band modulation. The snapshot's arrays are indexed by the
// processor's sizes, so they must be at least as long.
void restoreSettings (BrimlarkAudioProcessor& p, const EngineSettingsSnapshot& s)
{
    p.oscs = s.oscs;
    p.sub = s.sub;
    p.noise = s.noise;
    p.filters = s.filters;
    p.envelopes = s.envelopes;
    p.envelopeZoom = s.envelopeZoom;
    p.macroValues = s.macroValues;
    p.global = s.global;
    p.fxBuses = s.fxBuses;
    p.arp = s.arp;
    // The step is read before the whole clip record is replaced, and written back right after.
    const int clipStep = p.clip.currentStep;
    p.clip = s.clip;
    p.clip.currentStep = clipStep;

    for (size_t i = 0; i < p.lfos.size(); ++i)
    {
        auto& lfo = p.lfos[i];
        // A full copy of the running LFO is taken before it is overwritten, so its running fields
        // can be copied back afterwards.
        const auto running = lfo;
        lfo = s.lfos[i];
        lfo.phase = running.phase;
        lfo.output = running.output;
        lfo.delayTimer = running.delayTimer;
        lfo.fade = running.fade;
        lfo.chaosX = running.chaosX;
        lfo.chaosY = running.chaosY;
        lfo.chaosZ = running.chaosZ;
        lfo.trail = running.trail;
        lfo.trailIndex = running.trailIndex;
    }

    for (size_t i = 0; i < p.modSlots.size(); ++i)
    {
        // Only currentOutput survives. Source, destination, amount and bypass all come from the
        // snapshot.
        const float output = p.modSlots[i].currentOutput;
        p.modSlots[i] = s.modSlots[i];
        p.modSlots[i].currentOutput = output;
    }

    for (size_t i = 0; i < p.mixerStrips.size(); ++i)
    {
        auto& strip = p.mixerStrips[i];
        const float left = strip.peakLeft, right = strip.peakRight;
        strip = s.mixerStrips[i];
        strip.peakLeft = left;
        strip.peakRight = right;
    }

    // The EQ is copied before it is replaced, so the spectra and each band's dynamic envelope and
    // modulation offsets can be taken from the running state.
    const auto runningEQ = p.masterEQ;
    p.masterEQ = s.masterEQ;
    p.masterEQ.preSpectrum = runningEQ.preSpectrum;
    p.masterEQ.postSpectrum = runningEQ.postSpectrum;
    for (size_t b = 0; b < p.masterEQ.bands.size(); ++b)
    {
        auto& band = p.masterEQ.bands[b];
        const auto& running = runningEQ.bands[b];
        band.dynEnvelope = running.dynEnvelope;
        band.freqMod = running.freqMod;
        band.gainMod = running.gainMod;
        band.qMod = running.qMod;
    }
}

} // namespace Brimlark::testing
