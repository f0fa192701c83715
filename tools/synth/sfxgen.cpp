// sfxgen: writes every sound effect and the music loop of the game as WAV files, plus the sound data
// that names them, so the game ships only sounds of its own making. Usage: sfxgen OUTPUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tools/synth/Synth.h"

namespace {

using namespace synth;

// ---------------------------------------------------------------------------------------------------
// Building blocks shared by the designs.

// A decaying sine partial: the stuff of clangs, knocks and bells.
void AddMode(Buffer& b, double hz, double amp, double decay, double start = 0.0, double attack = 0.0008) {
    // Each partial gets its own oscillator, so it starts at phase zero, and it is added to what
    // the buffer already holds. A start past the buffer's end adds nothing.
    Oscillator osc;
    const std::size_t s0 = Samples(start);
    for (std::size_t i = s0; i < b.size(); ++i) {
        const double t = TimeOf(i - s0);
        const float e = Perc(t, attack, decay);
        // Stops once the partial is inaudible, about 11.5 decay times after the attack. The test
        // on t is needed because the envelope is also 0 at the very first sample, which would end
        // the loop at once.
        if (t > attack && e < 1e-5f) break;
        b[i] += static_cast<float>(amp) * e * osc.Sine(hz);
    }
}

// A sine gliding down in pitch: the body of thuds, kicks and booms.
void AddDrop(Buffer& b, double fromHz, double toHz, double sweep, double amp, double attack, double decay,
             double start = 0.0) {
    Oscillator osc;
    const std::size_t s0 = Samples(start);
    for (std::size_t i = s0; i < b.size(); ++i) {
        const double t = TimeOf(i - s0);
        const float e = Perc(t, attack, decay);
        if (t > attack && e < 1e-5f) break;
        // The glide clamps its position, so after `sweep` seconds the pitch rests at toHz while
        // the envelope goes on decaying. The oscillator accumulates phase, so the moving pitch
        // causes no jumps in the wave.
        b[i] += static_cast<float>(amp) * e * osc.Sine(ExpSweep(fromHz, toHz, t / sweep));
    }
}

enum class Pass { Low, High, Band };
using Curve = std::function<double(double)>;

// The returned function holds its own copy of the value, as the other curve makers below do with
// their arguments, so a curve may outlive the call that built it.
Curve Const(double v) {
    return [v](double) { return v; };
}

// Noise through a filter whose cutoff may move, shaped by an amplitude curve over time.
void AddNoise(Buffer& b, uint64_t seed, Pass pass, const Curve& hz, double q, const Curve& amp,
              double start = 0.0) {
    Noise noise(seed);
    Biquad filter;
    const std::size_t s0 = Samples(start);
    for (std::size_t i = s0; i < b.size(); ++i) {
        const double t = TimeOf(i - s0);
        // Counting from s0 rather than from 0 makes the first noise sample set the filter; until
        // then a new Biquad passes its input unchanged. After that the cutoff moves every 16
        // samples, about 0.36 ms.
        if (((i - s0) & 15) == 0) {  // moving filters need no per-sample update to sound smooth
            const double f = hz(t);
            if (pass == Pass::Low) filter.SetLowpass(f, q);
            else if (pass == Pass::High) filter.SetHighpass(f, q);
            else filter.SetBandpass(f, q);
        }
        // The amplitude is read on every sample, unlike the cutoff, because attacks can be as
        // short as 0.0003 s, which is 13 samples.
        b[i] += static_cast<float>(amp(t)) * filter.Process(noise.White());
    }
}

// Gains may be above 1, since FinishEffect sets the final level of an effect; within one design
// only the balance between layers counts.
Curve PercCurve(double gain, double attack, double decay) {
    return [=](double t) { return gain * Perc(t, attack, decay); };
}

Curve BumpCurve(double gain, double start, double peak, double end) {
    return [=](double t) { return gain * Bump(t, start, peak, end); };
}

// Time is counted from the start of the layer, and the curve stays at `to` once `over` seconds
// have passed.
Curve SweepCurve(double from, double to, double over) {
    return [=](double t) { return ExpSweep(from, to, t / over); };
}

// Seeds from the effect's number and variant, so a clip does not change when others are added.
uint64_t Seed(int number, int variant, int layer = 0) {
    // The multipliers keep the seeds apart: Seed(5, 0, 0) is 5012360 and Seed(5, 0, 1) is 5117089.
    // With up to three takes and three layers the offsets stay below 1000003, so they never reach
    // the next effect's range. Changing a constant changes the noise of every effect that uses it.
    return static_cast<uint64_t>(number) * 1000003ull + static_cast<uint64_t>(variant) * 7919ull +
           static_cast<uint64_t>(layer) * 104729ull + 12345ull;
}

// Keyframed value: linear, or exponential for pitches and frequencies.
struct Keys {
    // Pairs of time and value, which must be in rising time order because At stops at the first
    // key that is not before t.
    std::vector<std::pair<double, double>> points;
    bool exponential = false;

    double At(double t) const {
        // No keys means 0, so a voice that leaves its growl unset has no roughness.
        if (points.empty()) return 0.0;
        if (t <= points.front().first) return points.front().second;
        for (std::size_t k = 1; k < points.size(); ++k) {
            // The value holds at the first key before it and at the last key after it. Between
            // {0.12, 235} and {0.5, 150}, t = 0.31 gives x = 0.5: about 187.7 when exponential,
            // 192.5 when linear.
            if (t <= points[k].first) {
                const auto& [t0, v0] = points[k - 1];
                const auto& [t1, v1] = points[k];
                const double x = (t - t0) / std::max(t1 - t0, 1e-9);
                return exponential ? ExpSweep(v0, v1, x) : Lerp(v0, v1, x);
            }
        }
        return points.back().second;
    }
};

// Bell-like tone for jingles: harmonic partials with the upper ones dying first.
void AddBell(Buffer& b, double hz, double start, double amp, double decay) {
    // Each partial above the first is quieter and shorter: with decay 0.45 they last 0.45, 0.225,
    // 0.135 and 0.09. The top one sits at 4.16 times the pitch, a little off the harmonic series,
    // which gives the strike a metallic edge.
    AddMode(b, hz, amp, decay, start, 0.002);
    AddMode(b, 2.0 * hz, 0.35 * amp, decay * 0.5, start, 0.002);
    AddMode(b, 3.0 * hz, 0.12 * amp, decay * 0.3, start, 0.002);
    AddMode(b, 4.16 * hz, 0.06 * amp, decay * 0.2, start, 0.001);
}

// Soft chip-tune square: band-limited, low-passed, with an envelope over the note.
void AddChip(Buffer& b, double hz, double start, double length, double amp, double duty = 0.5) {
    Oscillator osc;
    OnePole tone;
    // The cutoff follows the note so that low and high notes keep a similar tone; the 9000 Hz cap
    // takes over for notes from 1800 Hz up.
    tone.SetLowpass(std::min(hz * 5.0, 9000.0));
    const Adsr env{0.004, 0.12, 0.55, 0.06};
    const std::size_t s0 = Samples(start);
    // The loop runs through the release as well as the gate, so `length` is the time until the
    // note is let go, not until it is silent. Whatever passes the buffer's end is cut.
    const std::size_t n = Samples(env.Length(length));
    for (std::size_t i = 0; i < n && s0 + i < b.size(); ++i)
        b[s0 + i] += static_cast<float>(amp) * env.At(TimeOf(i), length) * tone.Process(osc.Square(hz, duty));
}

// A few high, quiet pings after a jingle: the sparkle of a reward.
void AddSparkle(Buffer& b, uint64_t seed, double from, double to, int count, double amp) {
    Noise pick(seed);
    for (int k = 0; k < count; ++k) {
        const double at = Lerp(from, to, pick.Uniform01());
        // The floor picks one of twelve whole semitones, MIDI notes 88 to 99, so the pings are
        // tuned to the scale of the jingle's notes rather than to arbitrary pitches.
        const double hz = MidiToHz(88.0 + std::floor(pick.Uniform01() * 12.0));
        AddMode(b, hz, amp * (0.5 + 0.5 * pick.Uniform01()), 0.08, at, 0.001);
    }
}

// ---------------------------------------------------------------------------------------------------
// Voices: a buzzing source through three moving formant filters, with breath noise for "h" sounds.

struct Vowel {
    // The centre frequencies in Hz of the three band-pass filters in Voice, before the scaling by
    // formantScale.
    double f1, f2, f3;
};
constexpr Vowel kA{730, 1090, 2440};   // "ah"
constexpr Vowel kE{530, 1840, 2480};   // "eh"
constexpr Vowel kI{300, 2300, 3000};   // "ee"
constexpr Vowel kO{570, 840, 2410};    // "oh"
constexpr Vowel kU{320, 870, 2240};    // "oo"
constexpr Vowel kUh{640, 1190, 2390};  // "uh"
constexpr Vowel kR{490, 1350, 1690};   // "rr", the growl of anger

// Works like Keys but blends three values at once. There must be at least one point, since At
// reads the first without checking; a single point holds one vowel for the whole voice.
struct VowelKeys {
    std::vector<std::pair<double, Vowel>> points;
    Vowel At(double t) const {
        if (t <= points.front().first) return points.front().second;
        for (std::size_t k = 1; k < points.size(); ++k) {
            if (t <= points[k].first) {
                const auto& [t0, a] = points[k - 1];
                const auto& [t1, c] = points[k];
                const double x = (t - t0) / std::max(t1 - t0, 1e-9);
                return {Lerp(a.f1, c.f1, x), Lerp(a.f2, c.f2, x), Lerp(a.f3, c.f3, x)};
            }
        }
        return points.back().second;
    }
};

struct VoiceShape {
    double length = 0.5;
    // The exponential flag is set here, so designs fill in pitch.points and leave the object
    // itself in place. Assigning a fresh Keys would turn the glides linear.
    Keys pitch{{}, true};
    VowelKeys vowel;
    Keys voiced;  // loudness of the buzz
    Keys breath;  // loudness of the breath noise
    double formantScale = 1.0;  // female voices: shorter vocal tract, higher formants
    double vibratoHz = 5.5;
    double vibratoDepth = 0.012;
    // Voice clamps this to 0..1 and uses the one value for both the sub-octave and the flutter.
    Keys growl;  // roughness: a flutter and a sub-octave, for anger and pain
    uint64_t seed = 1;
};

// Moves the first formant of "ah" from 730 to about 861 Hz, and brightens the buzz too, as its
// low-pass scales by the same factor.
constexpr double kFemale = 1.18;

Buffer Voice(const VoiceShape& v) {
    Buffer b = MakeBuffer(v.length);
    Oscillator glottis, sub, vibrato, flutter;
    // One generator feeds both the pitch jitter and the breath, two draws per sample in that
    // order. An added or removed draw would change the sound of every voice.
    Noise noise(v.seed);
    OnePole tilt, jitterSmooth;
    tilt.SetLowpass(1800.0 * v.formantScale);
    jitterSmooth.SetLowpass(18.0);
    Biquad f1, f2, f3;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        // Filters are retuned every 8 samples, and on sample 0 before they are first used.
        if ((i & 7) == 0) {
            const Vowel w = v.vowel.At(t);
            const double s = v.formantScale;
            // Q is the centre divided by a bandwidth, so the band stays about 90 Hz wide wherever
            // the vowel moves it: 730 / 90 is about 8.1. The upper formants get wider bands of 110
            // and 150 Hz.
            f1.SetBandpass(w.f1 * s, w.f1 * s / 90.0);
            f2.SetBandpass(w.f2 * s, w.f2 * s / 110.0);
            f3.SetBandpass(w.f3 * s, w.f3 * s / 150.0);
        }
        // White noise smoothed below 18 Hz becomes a slow random drift. It stays within 3 percent
        // of the pitch, as the smoother cannot exceed its input's range.
        const double jitter = 0.03 * jitterSmooth.Process(noise.White());
        const double hz = v.pitch.At(t) * (1.0 + v.vibratoDepth * vibrato.Sine(v.vibratoHz) + jitter);
        const double rough = Clamp01(v.growl.At(t));
        // The second saw runs at half the pitch, an octave down, and only sounds as far as the
        // growl asks for it.
        double buzz = glottis.Saw(hz) + 0.5 * rough * sub.Saw(hz * 0.5);
        // Full roughness makes the loudness swing between 0.4 and 1 at 31 times a second; with no
        // roughness the factor is exactly 1.
        buzz *= 1.0 - 0.6 * rough * (0.5 + 0.5 * flutter.Sine(31.0));
        // Only the buzz passes the tilt filter, so the breath keeps its high frequencies. Both
        // then go through the same formants, which is why an "h" takes on the colour of its vowel.
        const double source = tilt.Process(static_cast<float>(buzz)) * v.voiced.At(t) +
                              0.6 * noise.White() * v.breath.At(t);
        const auto x = static_cast<float>(source);
        // The three filters work side by side on the same source, the upper ones mixed in more
        // quietly. The sum may exceed 1, because the level is set later.
        b[i] = f1.Process(x) + 0.7f * f2.Process(x) + 0.35f * f3.Process(x);
    }
    return b;
}

// Envelope helpers for voices: a syllable rises, holds and falls over [start, end].
Keys Syllable(double start, double end, double attack = 0.03, double release = 0.12) {
    // Syllable(0.0, 0.35, 0.015, 0.1) gives 0 at 0 s, 1 at 0.015, 0.85 at 0.25 and 0 at 0.35. The
    // attack and release must fit inside the syllable, or the keys would be out of time order.
    return Keys{{{start, 0.0}, {start + attack, 1.0}, {end - release, 0.85}, {end, 0.0}}};
}

// ---------------------------------------------------------------------------------------------------
// The designs: one function per effect, variant k picks a take.

Buffer Click(int) {
    // The take number is ignored because the table lists one take; the parameter is there so every
    // design fits the same function pointer.
    Buffer b = MakeBuffer(0.05);
    AddMode(b, 2400, 0.6, 0.004);
    AddMode(b, 1150, 0.5, 0.009);
    AddNoise(b, Seed(0, 0), Pass::High, Const(3000), 0.7, PercCurve(0.5, 0.0003, 0.0015));
    return b;
}

Buffer Pop(int) {
    Buffer b = MakeBuffer(0.15);
    // The overtone needs its own oscillator: each call advances the phase, so calling one twice
    // per sample would play it at the wrong pitch.
    Oscillator osc, over;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        const double hz = ExpSweep(320, 1150, t / 0.045);
        b[i] = Perc(t, 0.002, 0.035) * (osc.Sine(hz) + 0.2f * over.Sine(2.0 * hz));
    }
    AddNoise(b, Seed(1, 0), Pass::Band, Const(2500), 1.0, PercCurve(0.2, 0.0003, 0.002));
    return b;
}

Buffer Win(int) {
    Buffer b = MakeBuffer(1.35);
    const double notes[] = {72, 76, 79, 84};  // C E G C, rising
    for (int k = 0; k < 4; ++k) {
        // Notes start 0.09 s apart, which puts the last at 0.27 s. The two extra chord bells below
        // use that same time, so they must move if the spacing does.
        const double at = 0.09 * k;
        const bool last = k == 3;
        AddBell(b, MidiToHz(notes[k]), at, 0.6, last ? 0.45 : 0.18);
        AddChip(b, MidiToHz(notes[k]), at, last ? 0.45 : 0.08, 0.18, 0.25);
    }
    AddBell(b, MidiToHz(88), 0.27, 0.25, 0.4);  // the chord on top of the last note
    AddBell(b, MidiToHz(91), 0.27, 0.2, 0.4);
    AddSparkle(b, Seed(2, 0), 0.32, 0.9, 7, 0.12);
    return b;
}

Buffer Lose(int) {
    Buffer b = MakeBuffer(1.4);
    const double notes[] = {67, 66, 65, 64};  // a sliding "wah wah wah waah"
    const double starts[] = {0.0, 0.3, 0.6, 0.9};
    const double lengths[] = {0.24, 0.24, 0.24, 0.42};
    for (int k = 0; k < 4; ++k) {
        // Made anew for each note, so all four start at phase zero with an empty filter, and
        // nothing carries over from the note before.
        Oscillator osc, vib;
        Biquad wah;
        const Adsr env{0.02, 0.1, 0.8, 0.07};
        const std::size_t s0 = Samples(starts[k]);
        const std::size_t n = Samples(env.Length(lengths[k]));
        for (std::size_t i = 0; i < n && s0 + i < b.size(); ++i) {
            const double t = TimeOf(i);
            // Only the last note gets a wide vibrato, and it grows to 2.5 percent over 0.15 s; the
            // others waver by 0.4 percent.
            const double depth = k == 3 ? 0.025 * Clamp01(t / 0.15) : 0.004;
            const double hz = MidiToHz(notes[k]) * (1.0 + depth * vib.Sine(6.0));
            // The "wah": the cutoff opens from 400 to 1900 Hz in 80 ms, then closes by the end of
            // the note. The 0.07 matches the release in env, so the filter shuts just as the sound
            // dies.
            if ((i & 15) == 0) wah.SetLowpass(400.0 + 1500.0 * Bump(t, 0.0, 0.08, lengths[k] + 0.07), 2.0);
            b[s0 + i] += 0.5f * env.At(t, lengths[k]) * wah.Process(osc.Saw(hz));
        }
    }
    return b;
}

Buffer Buy(int) {
    Buffer b = MakeBuffer(0.6);
    AddChip(b, MidiToHz(83), 0.0, 0.07, 0.35);  // B then E: the coin's two notes
    AddBell(b, MidiToHz(83), 0.0, 0.35, 0.08);
    // Starts just after the first note's 0.07 s gate closes, so the first note's release overlaps
    // the attack of the second and the pair sounds joined.
    AddChip(b, MidiToHz(88), 0.075, 0.3, 0.35);
    AddBell(b, MidiToHz(88), 0.075, 0.5, 0.3);
    AddSparkle(b, Seed(4, 0), 0.12, 0.45, 5, 0.1);
    return b;
}

Buffer SniperLoad(int) {
    Buffer b = MakeBuffer(0.5);
    // Bolt back: a bright click and the slide.
    AddNoise(b, Seed(5, 0, 0), Pass::Band, Const(3200), 2.0, PercCurve(0.9, 0.0005, 0.004));
    AddMode(b, 2300, 0.3, 0.02);
    AddMode(b, 3700, 0.22, 0.015);
    AddMode(b, 5100, 0.15, 0.01);
    AddNoise(b, Seed(5, 0, 1), Pass::Band, SweepCurve(1200, 2000, 0.12), 1.5, BumpCurve(0.18, 0.02, 0.07, 0.17));
    // Bolt home: a heavier clack.
    const double home = 0.24;
    // All layers of the second half start at `home`; each has its own seed so its noise is not a
    // copy of the click's.
    AddNoise(b, Seed(5, 0, 2), Pass::Band, Const(1800), 1.2, PercCurve(1.0, 0.0005, 0.006), home);
    AddMode(b, 900, 0.4, 0.03, home);
    AddMode(b, 1450, 0.3, 0.025, home);
    AddMode(b, 2600, 0.2, 0.02, home);
    AddMode(b, 260, 0.4, 0.04, home);
    return b;
}

Buffer SniperShoot(int) {
    Buffer b = MakeBuffer(0.9);
    AddNoise(b, Seed(6, 0, 0), Pass::High, Const(1500), 0.7, PercCurve(1.0, 0.0003, 0.006));
    // The cutoff falls from 4000 to 300 Hz while the level decays, so the blast turns from bright
    // to dull as it fades.
    AddNoise(b, Seed(6, 0, 1), Pass::Low, SweepCurve(4000, 300, 0.15), 0.7, PercCurve(0.9, 0.001, 0.07));
    AddDrop(b, 140, 45, 0.12, 0.9, 0.001, 0.1);
    AddNoise(b, Seed(6, 0, 2), Pass::Low, Const(500), 0.7, PercCurve(0.3, 0.02, 0.25), 0.05);  // the echo
    return b;
}

Buffer DuskhandThrow(int v) {
    const double length = v == 0 ? 0.38 : 0.32;
    const double top = v == 0 ? 2200 : 2700;
    Buffer b = MakeBuffer(length);
    // Up and back down, as the disc passes the ear.
    const Curve centre = [=](double t) {
        // Rises for the first 45 percent and falls for the rest, meeting at `top` on both sides so
        // the pitch does not jump. The loudness below peaks at the same moment, 0.171 s in the
        // first take.
        const double x = t / length;
        return x < 0.45 ? ExpSweep(350, top, x / 0.45) : ExpSweep(top, 700, (x - 0.45) / 0.55);
    };
    AddNoise(b, Seed(100, v, 0), Pass::Band, centre, 1.6, BumpCurve(1.0, 0.0, 0.45 * length, length));
    // Keeps its own copy of the centre curve and runs 1.4 times above it, peaking at 3080 Hz in
    // the first take. The high Q makes this layer almost a tone, while the first stays a broad
    // rush of air.
    const Curve whistle = [=](double t) { return 1.4 * centre(t); };
    AddNoise(b, Seed(100, v, 1), Pass::Band, whistle, 7.0, BumpCurve(0.5, 0.05 * length, 0.45 * length, length));
    return b;
}

Buffer HookdiscHitMetal(int v) {
    // The base pitch sets the whole plate, since the partials are ratios of it. The 1.004 twin of
    // 620 Hz lies 2.48 Hz away, so the ring swells about two and a half times a second.
    const double f0 = v == 0 ? 620 : 790;
    Buffer b = MakeBuffer(1.0);
    // Plate-like, inharmonic partials; the near-twin of the first beats against it.
    const double ratio[] = {1.0, 1.004, 2.41, 3.89, 5.43, 6.87, 8.97};
    const double amp[] = {0.9, 0.55, 0.7, 0.5, 0.35, 0.25, 0.15};
    const double decay[] = {0.55, 0.5, 0.35, 0.22, 0.15, 0.1, 0.07};
    for (int k = 0; k < 7; ++k) AddMode(b, f0 * ratio[k], amp[k], decay[k]);
    AddNoise(b, Seed(101, v), Pass::High, Const(2500), 0.7, PercCurve(0.8, 0.0003, 0.004));
    AddMode(b, 180, 0.3, 0.03);
    return b;
}

Buffer HookdiscHitImpaling(int v) {
    const double s = v == 0 ? 1.0 : 0.88;
    Buffer b = MakeBuffer(0.6);
    AddNoise(b, Seed(102, v), Pass::Band, Const(1800 * s), 1.0, PercCurve(0.7, 0.0005, 0.008));
    AddMode(b, 230 * s, 0.7, 0.05);
    AddMode(b, 540 * s, 0.4, 0.035);
    AddMode(b, 910 * s, 0.25, 0.025);
    // The stuck disc quivers: a wobbling twang.
    Oscillator twang, over, wobble;
    const double hz = 320 * s;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        // One wobble drives both loudness and pitch, so they move together: from 0.2 to 1 in level
        // and 2 percent either way in pitch.
        const double w = wobble.Sine(14.0);
        // Shifting the time delays the twang until 5 ms after the impact, as the envelope is 0 for
        // negative times.
        const double env = Perc(t - 0.005, 0.003, 0.18) * (0.6 + 0.4 * w);
        b[i] += static_cast<float>(env * (0.35 * twang.Sine(hz * (1.0 + 0.02 * w)) + 0.1 * over.Sine(2.7 * hz)));
    }
    return b;
}

Buffer HookdiscEquip(int) {
    Buffer b = MakeBuffer(0.6);
    AddNoise(b, Seed(103, 0), Pass::Band, SweepCurve(2500, 7000, 0.25), 3.0, BumpCurve(0.6, 0.0, 0.05, 0.3));
    const double ring[] = {2093, 3322, 4850, 6400};
    const double amp[] = {0.3, 0.25, 0.18, 0.1};
    const double decay[] = {0.3, 0.22, 0.15, 0.1};
    // The ringing starts 30 ms in and takes 10 ms to rise, so it grows out of the rush of noise
    // instead of striking with it.
    for (int k = 0; k < 4; ++k) AddMode(b, ring[k], amp[k], decay[k], 0.03, 0.01);
    AddMode(b, 700, 0.3, 0.01);
    return b;
}

Buffer HookdiscPrepare(int) {
    const double length = 0.45;
    Buffer b = MakeBuffer(length);
    Oscillator tone, spin;
    OnePole soft;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        const double hz = ExpSweep(160, 520, t / 0.4);
        // Set on every sample so the low-pass stays at four times the gliding pitch, from 640 up
        // to 2080 Hz, and the tone keeps its colour as it climbs.
        soft.SetLowpass(4.0 * hz);
        const double tremolo = 0.6 + 0.4 * spin.Sine(ExpSweep(8, 28, t / 0.4));
        b[i] = static_cast<float>(0.4 * Bump(t, 0.0, 0.3, length) * tremolo) * soft.Process(tone.Saw(hz));
    }
    // Follows the tone's glide at three times its pitch, so the range and the 0.4 s here must
    // match those in the loop above.
    AddNoise(
        b, Seed(104, 0), Pass::Band, [](double t) { return 3.0 * ExpSweep(160, 520, t / 0.4); }, 2.0,
        BumpCurve(0.3, 0.0, 0.3, length));
    return b;
}

Buffer HookdiscHitWall(int v) {
    const double s[] = {1.0, 0.85, 1.18};
    // One pitch factor per take, indexed directly. The array length must cover the take count in
    // the table, here and in the other designs that do the same.
    const double k = s[v];
    Buffer b = MakeBuffer(0.35);
    AddDrop(b, 150 * k, 55 * k, 0.06, 1.0, 0.001, 0.07);
    AddNoise(b, Seed(105, v, 0), Pass::Low, SweepCurve(1500 * k, 200, 0.05), 0.7, PercCurve(0.7, 0.0005, 0.025));
    AddNoise(b, Seed(105, v, 1), Pass::Band, Const(2500 * k), 1.0, PercCurve(0.3, 0.0003, 0.004));
    AddMode(b, 2900 * k, 0.08, 0.03);  // the disc's own tick
    return b;
}

Buffer HookdiscHitCharacter(int v) {
    const double s[] = {1.0, 0.9, 1.12};
    const double k = s[v];
    Buffer b = MakeBuffer(0.32);
    AddNoise(b, Seed(106, v, 0), Pass::Band, Const(1300 * k), 0.9, PercCurve(0.9, 0.0005, 0.018));
    AddDrop(b, 160 * k, 80 * k, 0.05, 0.7, 0.001, 0.05);
    AddNoise(b, Seed(106, v, 1), Pass::Low, SweepCurve(2500 * k, 300, 0.15), 2.5, BumpCurve(0.35, 0.005, 0.03, 0.2));
    // Only the first take has this extra high slap; the others differ from it by pitch and seed
    // alone.
    if (v == 0) AddNoise(b, Seed(106, v, 2), Pass::High, Const(4000), 0.7, PercCurve(0.3, 0.0005, 0.012));
    return b;
}

Buffer CharacterHitGround(int v) {
    const double s[] = {1.0, 0.9, 1.12};
    const double k = s[v];
    Buffer b = MakeBuffer(0.5);
    AddDrop(b, 110 * k, 45 * k, 0.08, 1.0, 0.002, 0.09);
    AddNoise(b, Seed(201, v, 0), Pass::Low, SweepCurve(900 * k, 150, 0.08), 0.6, PercCurve(0.7, 0.001, 0.04));
    if (v == 1) {  // the body bounces once
        // The bounce is a quieter, shorter drop at 0.13 s, with its noise at the same moment so
        // the two are heard as one hit.
        AddDrop(b, 100, 45, 0.06, 0.35, 0.002, 0.06, 0.13);
        AddNoise(b, Seed(201, v, 1), Pass::Low, Const(600), 0.6, PercCurve(0.25, 0.001, 0.03), 0.13);
    }
    if (v == 2)  // clothes and limbs settling
        AddNoise(b, Seed(201, v, 2), Pass::Band, Const(1200), 0.8, BumpCurve(0.12, 0.0, 0.02, 0.15));
    return b;
}

Buffer CharacterDie(int v) {
    VoiceShape s;
    s.seed = Seed(200, v);
    if (v == 0) {  // "aaargh"
        s.length = 0.85;
        // The last key sits at the clip's length, so the pitch falls until the very end.
        s.pitch.points = {{0, 210}, {0.12, 235}, {0.5, 150}, {0.85, 95}};
        s.vowel.points = {{0, kA}, {0.45, kA}, {0.85, kO}};
        s.voiced = Syllable(0.0, 0.85, 0.03, 0.3);
        s.breath = Keys{{{0, 0.4}, {0.05, 0.08}, {0.85, 0.1}}};
        s.growl.points = {{0, 0.0}, {0.4, 0.2}, {0.85, 0.7}};
        s.vibratoDepth = 0.025;
    } else if (v == 1) {  // "oof ... uhh"
        s.length = 0.7;
        s.pitch.points = {{0, 180}, {0.15, 140}, {0.22, 150}, {0.7, 90}};
        s.vowel.points = {{0, kU}, {0.15, kU}, {0.22, kUh}};
        // The dip to 0.1 at 0.16 s splits the voice into two syllables, and the breath swells
        // around 0.14 s to fill the gap. The vowel changes in the same gap, between 0.15 and 0.22
        // s.
        s.voiced = Keys{{{0, 0}, {0.02, 1}, {0.12, 0.8}, {0.16, 0.1}, {0.24, 0.9}, {0.5, 0.7}, {0.7, 0}}};
        s.breath = Keys{{{0, 0.5}, {0.03, 0.1}, {0.14, 0.3}, {0.2, 0.05}, {0.7, 0.1}}};
        s.growl.points = {{0, 0.1}, {0.7, 0.5}};
    } else {  // "aah", higher and shorter
        s.length = 0.7;
        s.pitch.points = {{0, 280}, {0.08, 300}, {0.7, 120}};
        s.vowel.points = {{0, kA}, {0.7, kUh}};
        s.voiced = Syllable(0.0, 0.7, 0.02, 0.25);
        // A single key is a constant: the breath stays at 0.08 for the whole clip.
        s.breath = Keys{{{0, 0.08}}};
        s.growl.points = {{0, 0.0}, {0.7, 0.3}};
    }
    return Voice(s);
}

Buffer CharacterFemaleDie(int v) {
    VoiceShape s;
    s.seed = Seed(202, v);
    // Only the formants and the tilt scale with this; the higher pitch is written into each take's
    // own keys.
    s.formantScale = kFemale;
    if (v == 0) {  // "aaah"
        s.length = 0.8;
        s.pitch.points = {{0, 420}, {0.1, 470}, {0.5, 300}, {0.8, 210}};
        s.vowel.points = {{0, kA}, {0.45, kA}, {0.8, kO}};
        s.voiced = Syllable(0.0, 0.8, 0.03, 0.3);
        s.breath = Keys{{{0, 0.3}, {0.05, 0.1}, {0.8, 0.15}}};
        s.vibratoDepth = 0.03;
    } else {  // "ohh"
        s.length = 0.65;
        s.pitch.points = {{0, 380}, {0.1, 400}, {0.65, 240}};
        s.vowel.points = {{0, kO}, {0.65, kU}};
        s.voiced = Syllable(0.0, 0.65, 0.03, 0.25);
        s.breath = Keys{{{0, 0.15}}};
    }
    return Voice(s);
}

Buffer CharacterScare(int v) {
    VoiceShape s;
    s.seed = Seed(203, v);
    if (v == 0) {  // "whoa!"
        s.length = 0.5;
        s.pitch.points = {{0, 160}, {0.15, 260}, {0.5, 190}};
        s.vowel.points = {{0, kU}, {0.12, kO}, {0.3, kA}};
        s.voiced = Syllable(0.0, 0.5, 0.02, 0.15);
        s.breath = Keys{{{0, 0.1}}};
    } else {  // "huh?!"
        s.length = 0.35;
        s.pitch.points = {{0.04, 150}, {0.35, 300}};
        s.vowel.points = {{0, kUh}};
        s.voiced = Syllable(0.04, 0.35, 0.02, 0.1);
        // The breath peaks at 0.01 s and has dropped to 0.05 by 0.05 s, while the voice starts at
        // 0.04 s. That order is what makes the "h" heard before the vowel.
        s.breath = Keys{{{0, 0.0}, {0.01, 0.8}, {0.05, 0.05}}};
    }
    return Voice(s);
}

Buffer CharacterFemaleScare(int v) {
    VoiceShape s;
    s.seed = Seed(204, v);
    s.formantScale = kFemale;
    if (v == 0) {  // "eek!"
        s.length = 0.35;
        s.pitch.points = {{0, 620}, {0.1, 900}, {0.35, 800}};
        s.vowel.points = {{0, kI}};
        s.voiced = Syllable(0.0, 0.35, 0.015, 0.1);
        s.breath = Keys{{{0, 0.1}}};
    } else {  // "oh!"
        s.length = 0.4;
        s.pitch.points = {{0, 420}, {0.12, 650}, {0.4, 560}};
        s.vowel.points = {{0, kO}, {0.25, kA}};
        s.voiced = Syllable(0.0, 0.4, 0.02, 0.12);
        s.breath = Keys{{{0, 0.3}, {0.04, 0.08}}};
    }
    return Voice(s);
}

Buffer HeroAngry(int v) {
    VoiceShape s;
    s.seed = Seed(205, v);
    if (v == 0) {  // "grr-hmph"
        s.length = 0.75;
        s.pitch.points = {{0, 130}, {0.3, 145}, {0.75, 105}};
        s.vowel.points = {{0, kUh}, {0.5, kR}};
        s.voiced = Syllable(0.0, 0.75, 0.04, 0.2);
        s.breath = Keys{{{0, 0.15}}};
        // A steady growl of 0.7 mixes in the sub-octave at 0.35 and lets the flutter pull the buzz
        // down to 0.58 of its level.
        s.growl = Keys{{{0, 0.7}}};
    } else {  // "argh!"
        s.length = 0.55;
        s.pitch.points = {{0, 170}, {0.1, 185}, {0.55, 120}};
        s.vowel.points = {{0, kA}, {0.4, kR}};
        s.voiced = Syllable(0.0, 0.55, 0.02, 0.18);
        s.breath = Keys{{{0, 0.4}, {0.04, 0.1}}};
        s.growl = Keys{{{0, 0.5}}};
    }
    return Voice(s);
}

Buffer HeroHappy(int v) {
    VoiceShape s;
    s.seed = Seed(206, v);
    if (v == 0) {  // "yeah!"
        s.length = 0.55;
        s.pitch.points = {{0, 190}, {0.2, 260}, {0.55, 230}};
        s.vowel.points = {{0, kI}, {0.1, kE}, {0.3, kA}};
        s.voiced = Syllable(0.0, 0.55, 0.02, 0.15);
        s.breath = Keys{{{0, 0.08}}};
    } else if (v == 1) {  // "woo-hoo!"
        s.length = 0.8;
        s.pitch.points = {{0, 220}, {0.28, 300}, {0.36, 280}, {0.55, 380}, {0.8, 340}};
        s.vowel.points = {{0, kU}, {0.2, kO}, {0.34, kU}, {0.55, kU}};
        // Silent from 0.3 to 0.38 s, between "woo" and "hoo"; the breath peaks at 0.35 s inside
        // that gap and supplies the second "h".
        s.voiced = Keys{{{0, 0}, {0.03, 1}, {0.25, 0.9}, {0.3, 0}, {0.38, 0}, {0.42, 1}, {0.65, 0.85}, {0.8, 0}}};
        s.breath = Keys{{{0, 0.08}, {0.32, 0.08}, {0.35, 0.7}, {0.41, 0.08}}};
    } else {  // "hey!"
        s.length = 0.4;
        s.pitch.points = {{0.04, 210}, {0.2, 290}, {0.4, 270}};
        s.vowel.points = {{0, kE}, {0.25, kE}, {0.4, kI}};
        s.voiced = Syllable(0.04, 0.4, 0.02, 0.12);
        s.breath = Keys{{{0, 0.0}, {0.01, 0.8}, {0.05, 0.06}}};
    }
    return Voice(s);
}

// "ha-ha-ha": each syllable an "h" of breath then a short vowel, pitch falling a little each time.
VoiceShape Laugh(double basePitch, Vowel vowel, int syllables, double gap, double formantScale, uint64_t seed) {
    VoiceShape s;
    s.seed = seed;
    s.formantScale = formantScale;
    s.vowel.points = {{0, vowel}};
    // Starts loudness at zero; each syllable then appends its own keys. The gap must be longer
    // than 0.15 s, where a syllable's voice ends, or the keys of neighbouring syllables would be
    // out of order.
    s.voiced.points = {{0, 0}};
    s.breath.points = {{0, 0}};
    for (int k = 0; k < syllables; ++k) {
        const double at = gap * k;
        // Each syllable is 5 percent of the base lower than the one before: 150, 142.5, 135,
        // 127.5. Within a syllable the pitch also slides down, from 1.05 to 0.92 of that value.
        const double hz = basePitch * (1.0 - 0.05 * k);
        s.pitch.points.push_back({at, hz * 1.05});
        s.pitch.points.push_back({at + 0.13, hz * 0.92});
        s.breath.points.insert(s.breath.points.end(), {{at, 0}, {at + 0.01, 0.8}, {at + 0.04, 0.05}});
        s.voiced.points.insert(s.voiced.points.end(), {{at + 0.025, 0}, {at + 0.045, 1}, {at + 0.12, 0.7}, {at + 0.15, 0}});
    }
    // Leaves 0.05 s after the last syllable's voice ends: four syllables 0.17 s apart give 0.71 s,
    // with the voice stopping at 0.66.
    s.length = gap * (syllables - 1) + 0.2;
    s.voiced.points.push_back({s.length, 0});
    s.breath.points.push_back({s.length, 0});
    s.vibratoDepth = 0.0;
    return s;
}

Buffer EnemyHappy(int v) {
    VoiceShape s = v == 0 ? Laugh(150, kA, 4, 0.17, 1.0, Seed(207, v)) : Laugh(135, kE, 3, 0.18, 1.0, Seed(207, v));
    // Added after the call because Laugh leaves the growl empty.
    s.growl = Keys{{{0, 0.2}}};  // a villain's laugh is a little rough
    return Voice(s);
}

Buffer EnemyFemaleHappy(int v) {
    const VoiceShape s = v == 0 ? Laugh(380, kI, 3, 0.16, kFemale, Seed(208, v))
                                : Laugh(330, kA, 3, 0.17, kFemale, Seed(208, v));
    return Voice(s);
}

// Sparse crackle of debris: short high clicks, thinning out as the blast dies.
void AddCrackle(Buffer& b, uint64_t seed, double from, double to, int count, double amp, double fade) {
    Noise pick(seed);
    for (int k = 0; k < count; ++k) {
        // The power pulls the clicks towards the start: a draw of 0.5 becomes 0.33, so between
        // 0.05 and 0.9 s it lands at about 0.33 s and not at 0.475.
        const double at = Lerp(from, to, std::pow(pick.Uniform01(), 1.6));
        const double hz = Lerp(800, 3500, pick.Uniform01());
        const double gain = amp * (0.3 + 0.7 * pick.Uniform01()) * std::exp(-at / fade);
        // Each click takes a new seed from the generator; sharing one would make all of them
        // filter the same burst of noise.
        AddNoise(b, pick.Next(), Pass::Band, Const(hz), 3.0, PercCurve(gain, 0.0005, 0.006), at);
    }
}

Buffer TntExplosion(int v) {
    const double k = v == 0 ? 1.0 : 0.85;
    Buffer b = MakeBuffer(1.5);
    AddDrop(b, 160 * k, 38 * k, 0.6, 0.7, 0.004, 0.38);
    // The noise outweighs the 0.7 of the drop. The sum can go well past 1 here, and the soft
    // clipping of FinishEffect then folds it back.
    AddNoise(b, Seed(300, v, 0), Pass::Low, SweepCurve(3200 * k, 120, 1.0), 0.8, PercCurve(1.5, 0.004, 0.35));
    AddNoise(b, Seed(300, v, 1), Pass::High, Const(1200), 0.7, PercCurve(0.9, 0.0003, 0.012));
    AddCrackle(b, Seed(300, v, 2), 0.05, 0.9, 18, 0.25, 0.4);
    return b;
}

Buffer WoodBreak(int v) {
    const double s[] = {1.0, 0.88, 1.12};
    const double k = s[v];
    Buffer b = MakeBuffer(0.65);
    AddNoise(b, Seed(301, v, 0), Pass::High, Const(1800 * k), 0.7, PercCurve(1.0, 0.0003, 0.005));
    AddNoise(b, Seed(301, v, 1), Pass::Low, Const(700 * k), 0.7, PercCurve(0.5, 0.001, 0.06));
    // The plank's hollow body.
    const double modes[] = {380, 870, 1530, 2450};
    const double amp[] = {0.7, 0.5, 0.35, 0.2};
    const double decay[] = {0.06, 0.045, 0.03, 0.02};
    for (int m = 0; m < 4; ++m) AddMode(b, modes[m] * k, amp[m], decay[m]);
    // Splinters cracking after the first break, then small bits landing.
    Noise pick(Seed(301, v, 2));
    for (int c = 0; c < 5; ++c) {
        const double at = Lerp(0.02, 0.22, pick.Uniform01());
        const double gain = Lerp(0.3, 0.7, pick.Uniform01());
        AddNoise(b, pick.Next(), Pass::Band, Const(Lerp(1500, 4000, pick.Uniform01())), 1.5,
                 PercCurve(gain, 0.0003, 0.004), at);
        // The splinters reuse the plank's own modes, detuned a little, so they sound like the same
        // wood. The modulo lets the fifth one return to the first mode.
        AddMode(b, modes[c % 4] * k * Lerp(0.9, 1.2, pick.Uniform01()), 0.3 * gain, 0.03, at);
    }
    for (int c = 0; c < 10; ++c) {
        const double at = Lerp(0.15, 0.55, pick.Uniform01());
        // Later bits are quieter: one landing at 0.35 s is scaled by exp(-1), so it reaches at
        // most about 0.055.
        const double gain = 0.15 * std::exp(-(at - 0.15) / 0.2) * Lerp(0.4, 1.0, pick.Uniform01());
        AddMode(b, Lerp(600, 2000, pick.Uniform01()), gain, 0.01, at);
        AddNoise(b, pick.Next(), Pass::Band, Const(3000), 1.0, PercCurve(0.5 * gain, 0.0003, 0.002), at);
    }
    return b;
}

Buffer RocketExplosion(int) {
    Buffer b = MakeBuffer(1.3);
    AddDrop(b, 180, 45, 0.5, 0.7, 0.003, 0.3);
    AddNoise(b, Seed(420, 0, 0), Pass::Low, SweepCurve(5000, 200, 0.8), 0.9, PercCurve(1.5, 0.003, 0.28));
    AddNoise(b, Seed(420, 0, 1), Pass::High, Const(1500), 0.7, PercCurve(1.0, 0.0003, 0.01));
    AddCrackle(b, Seed(420, 0, 2), 0.04, 0.7, 12, 0.2, 0.3);
    return b;
}

Buffer RocketLaunch(int) {
    const double length = 1.1;
    Buffer b = MakeBuffer(length);
    AddNoise(b, Seed(421, 0, 0), Pass::Band, Const(900), 1.0, PercCurve(0.6, 0.001, 0.03));  // ignition
    AddDrop(b, 90, 60, 0.1, 0.5, 0.002, 0.1);
    AddNoise(b, Seed(421, 0, 1), Pass::Band, SweepCurve(500, 3500, 1.0), 0.9, BumpCurve(0.8, 0.0, 0.12, length));
    const Curve rumble = [length](double t) {
        // Shakes the level by 30 percent, 23 times a second. The bump ends 0.2 s before the clip
        // does, so the hiss is heard alone at the end.
        return 0.7 * Bump(t, 0.0, 0.1, length - 0.2) * (1.0 + 0.3 * std::sin(kTwoPi * 23.0 * t));
    };
    AddNoise(b, Seed(421, 0, 2), Pass::Low, Const(180), 0.7, rumble);
    return b;
}

Buffer RocketPrepare(int) {
    Buffer b = MakeBuffer(0.5);
    const double starts[] = {0.0, 0.14, 0.28};
    const double notes[] = {1320, 1320, 1760};  // lock-on beeps, the last one higher
    for (int k = 0; k < 3; ++k) {
        // Gate and release add up to 0.13 s, just under the 0.14 s between starts, so the square
        // beeps stay separate.
        AddChip(b, notes[k], starts[k], 0.07, 0.3);
        AddMode(b, notes[k], 0.5, 0.06, starts[k], 0.003);
    }
    return b;
}

// ---------------------------------------------------------------------------------------------------
// The table of effects: name and number as in the game's Sfx enumeration, how many takes, and the
// default volume the game plays them at.

struct SfxDesign {
    const char* name;
    // Goes into the sound data. The designs repeat the number by hand in their Seed calls, so
    // changing it here alone does not change the sound.
    int number;
    // The design is called with 0 up to this count minus 1.
    int variants;
    // Written to the sound data only; the samples themselves are not scaled by it.
    double volume;
    double drive;  // soft clipping for hits and blasts, 0 for clean tones
    Buffer (*make)(int variant);
};

// The row order is the order of the entries in the sound data. The table lives as long as the
// program, so clip entries can point into it.
const SfxDesign kDesigns[] = {
    {"Click", 0, 1, 0.7, 0.0, Click},
    {"Pop", 1, 1, 0.8, 0.0, Pop},
    {"Win", 2, 1, 0.9, 0.0, Win},
    {"Lose", 3, 1, 0.8, 0.0, Lose},
    {"Buy", 4, 1, 0.8, 0.0, Buy},
    {"SniperLoad", 5, 1, 0.8, 1.5, SniperLoad},
    {"SniperShoot", 6, 1, 1.0, 3.0, SniperShoot},
    {"DuskhandThrow", 100, 2, 0.8, 0.0, DuskhandThrow},
    {"HookdiscHitMetal", 101, 2, 0.8, 1.2, HookdiscHitMetal},
    {"HookdiscHitImpaling", 102, 2, 0.9, 2.0, HookdiscHitImpaling},
    {"HookdiscEquip", 103, 1, 0.7, 0.0, HookdiscEquip},
    {"HookdiscPrepare", 104, 1, 0.6, 0.0, HookdiscPrepare},
    {"HookdiscHitWall", 105, 3, 0.8, 2.0, HookdiscHitWall},
    {"HookdiscHitCharacter", 106, 3, 0.9, 2.0, HookdiscHitCharacter},
    {"CharacterDie", 200, 3, 0.9, 0.0, CharacterDie},
    {"CharacterHitGround", 201, 3, 0.8, 2.0, CharacterHitGround},
    {"CharacterFemaleDie", 202, 2, 0.9, 0.0, CharacterFemaleDie},
    {"CharacterScare", 203, 2, 0.8, 0.0, CharacterScare},
    {"CharacterFemaleScare", 204, 2, 0.8, 0.0, CharacterFemaleScare},
    {"HeroAngry", 205, 2, 0.9, 0.0, HeroAngry},
    {"HeroHappy", 206, 3, 0.9, 0.0, HeroHappy},
    {"EnemyHappy", 207, 2, 0.8, 0.0, EnemyHappy},
    {"EnemyFemaleHappy", 208, 2, 0.8, 0.0, EnemyFemaleHappy},
    {"TntExplosion", 300, 2, 1.0, 2.5, TntExplosion},
    {"WoodBreak", 301, 3, 0.9, 2.5, WoodBreak},
    {"RocketExplosion", 420, 1, 1.0, 2.5, RocketExplosion},
    {"RocketLaunch", 421, 1, 0.8, 1.0, RocketLaunch},
    {"RocketPrepare", 422, 1, 0.7, 0.0, RocketPrepare},
};

// About 0.708 of full scale, used for the effects and the music alike.
constexpr double kEffectPeakDb = -3.0;

// Every effect leaves here centred, faded at both ends and at the same peak level.
void FinishEffect(Buffer& b, double drive) {
    // The order matters. Clipping can add an offset, so DC removal follows it; that filter can
    // move the ends off zero, so the fades come next. Normalising is last because each earlier
    // step changes the peak, and scaling keeps the faded ends at zero.
    Saturate(b, drive);
    RemoveDc(b);
    // Clips shorter than 0.15 s get a fifth of their length as fade-out instead of 30 ms: 10 ms
    // for the 0.05 s click.
    Fade(b, 0.0015, std::min(0.03, 0.2 * TimeOf(b.size())));
    NormalizePeak(b, kEffectPeakDb);
}

// ---------------------------------------------------------------------------------------------------
// The music loop: 8 bars at 120 beats a minute in C major, I-V-vi-IV twice, the last bar turning back
// to the first. Every note is mixed with wrap-around, so tails ring over the seam into the top and the
// loop plays on without a click.

constexpr double kBeatSeconds = 0.5;
constexpr int kBars = 8;
constexpr int kBeatsPerBar = 4;
// 32 beats, which is 16 s or 705600 samples.
constexpr double kLoopBeats = kBars * kBeatsPerBar;

// Converts the position from the start of the loop, not step by step, so rounding never adds up
// and parts on the same beat hit the same sample.
std::size_t BeatSample(double beat) { return Samples(beat * kBeatSeconds); }

// Start and length are in beats, pitch is a MIDI note number. The melody counts beats from the
// start of the loop, the bass from the start of its bar.
struct Note {
    double beat, length, midi;
};

// Soft triangle lead with a mallet tick on top.
Buffer LeadNote(double hz, double seconds) {
    const Adsr env{0.005, 0.25, 0.35, 0.12};
    Buffer b = MakeBuffer(env.Length(seconds));
    Oscillator body, tick;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        // The tick is two octaves above the note and mostly gone within a tenth of a second, so it
        // marks the attack without colouring the held tone.
        b[i] = env.At(t, seconds) * body.Triangle(hz) + 0.15f * Perc(t, 0.001, 0.04) * tick.Sine(4.0 * hz);
    }
    return b;
}

// Plucked string (Karplus-Strong) with an all-pass for exact tuning: the ukulele of the chords.
Buffer Pluck(double hz, double seconds, double decaySeconds, uint64_t seed) {
    const double period = kSampleRate / hz - 0.5;  // the two-point average adds half a sample
    // The delay line can only hold whole samples, so the all-pass supplies the rest. At 261.63 Hz
    // the period is 168.06; the remainder 0.06 is too small, so the line becomes 167 long with
    // 1.06 left over. Line, all-pass and averaging then add up to the full 168.56 samples. The
    // pitch must be low enough to leave at least one sample in the line.
    int n = static_cast<int>(std::floor(period));
    double frac = period - n;
    if (frac < 0.1) {  // keep the all-pass in its well-behaved range
        n -= 1;
        frac += 1.0;
    }
    const double a = (1.0 - frac) / (1.0 + frac);
    // The gain for one trip round the line, chosen so that the losses of all trips within
    // decaySeconds multiply to 1/e. The averaging below takes a bit more from the high partials.
    const double loss = std::exp(-(kSampleRate / hz) / (kSampleRate * decaySeconds));
    Noise noise(seed);
    OnePole soft;
    soft.SetLowpass(2500.0);
    std::vector<double> line(static_cast<std::size_t>(n));
    double mean = 0.0;
    // Fills the line with softened noise, the pluck itself, and sums it in the same pass.
    for (double& v : line) mean += (v = soft.Process(noise.White()));
    mean /= n;
    // An offset in the line would pass the averaging untouched and fade only as slowly as `loss`
    // allows, so it is taken out before the string starts.
    for (double& v : line) v -= mean;
    const double release = 0.04;
    Buffer b = MakeBuffer(seconds + release);
    std::size_t idx = 0;
    double prev = 0.0, apIn = 0.0, apOut = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double x = line[idx];
        const double t = TimeOf(i);
        // The string would still be ringing at the end of the buffer, so it is faded to zero over
        // the last 40 ms.
        const double gate = t < seconds ? 1.0 : 1.0 - (t - seconds) / release;
        b[i] = static_cast<float>(x * gate);
        // Averaging neighbouring samples is a gentle low-pass applied on every trip, so the bright
        // partials die first, as on a real string.
        const double avg = 0.5 * (x + prev);
        prev = x;
        const double ap = a * avg + apIn - a * apOut;
        apIn = avg;
        apOut = ap;
        // Overwrites the slot just read; it is heard again one full line later.
        line[idx] = loss * ap;
        if (++idx == line.size()) idx = 0;
    }
    return b;
}

Buffer BassNote(double hz, double seconds) {
    const Adsr env{0.004, 0.18, 0.5, 0.05};
    Buffer b = MakeBuffer(env.Length(seconds));
    Oscillator tri, saw;
    OnePole warm;
    warm.SetLowpass(900.0);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = TimeOf(i);
        // The triangle carries the note unfiltered, while the saw is held below about 900 Hz and
        // only adds some body.
        b[i] = env.At(t, seconds) * (tri.Triangle(hz) + 0.5f * warm.Process(saw.Saw(hz)));
    }
    return b;
}

Buffer Kick() {
    Buffer b = MakeBuffer(0.35);
    AddDrop(b, 130, 48, 0.08, 1.0, 0.001, 0.12);
    AddMode(b, 1800, 0.08, 0.004);
    return b;
}

Buffer Snare(uint64_t seed) {
    Buffer b = MakeBuffer(0.3);
    AddNoise(b, seed, Pass::Band, Const(1900), 0.8, PercCurve(1.0, 0.001, 0.07));
    AddDrop(b, 220, 180, 0.05, 0.6, 0.001, 0.05);
    return b;
}

Buffer Hat(uint64_t seed) {
    Buffer b = MakeBuffer(0.12);
    AddNoise(b, seed, Pass::High, Const(8000), 0.7, PercCurve(1.0, 0.0005, 0.02));
    return b;
}

Buffer Music() {
    const std::size_t loop = BeatSample(kLoopBeats);
    Buffer mix(loop, 0.0f);
    // The melody gets its own buffer so that the echo below repeats the lead and nothing else.
    Buffer lead(loop, 0.0f);

    const Note melody[] = {
        // C
        {0, 1, 76}, {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 1, 72}, {3, 0.5, 74}, {3.5, 0.5, 76},
        // G
        {4, 1, 74}, {5, 0.5, 71}, {5.5, 0.5, 74}, {6, 1.5, 79}, {7.5, 0.5, 77},
        // Am
        {8, 1, 76}, {9, 0.5, 72}, {9.5, 0.5, 76}, {10, 1.5, 81}, {11.5, 0.5, 79},
        // F
        {12, 1, 77}, {13, 0.5, 81}, {13.5, 0.5, 79}, {14, 1, 77}, {15, 0.5, 76}, {15.5, 0.5, 74},
        // C
        {16, 0.5, 76}, {16.5, 0.5, 79}, {17, 1, 84}, {18, 0.5, 83}, {18.5, 0.5, 81}, {19, 1, 79},
        // G
        {20, 1, 79}, {21, 0.5, 74}, {21.5, 0.5, 79}, {22, 1, 83}, {23, 0.5, 81}, {23.5, 0.5, 79},
        // F
        {24, 1, 81}, {25, 0.5, 77}, {25.5, 0.5, 81}, {26, 1, 84}, {27, 1, 81},
        // G, leading back to the top
        {28, 1, 79}, {29, 0.5, 77}, {29.5, 0.5, 76}, {30, 1, 74}, {31, 0.5, 71}, {31.5, 0.5, 74},
    };
    // The gate is 90 percent of the written length, but the 0.12 s release runs on past it: a
    // one-beat note closes at 0.45 s and ends at 0.57 s, slightly over the next.
    for (const Note& n : melody)
        MixWrapped(lead, LeadNote(MidiToHz(n.midi), 0.9 * n.length * kBeatSeconds), BeatSample(n.beat));
    // A dotted-eighth echo, read round the loop so the seam stays continuous.
    const std::size_t d1 = BeatSample(0.75), d2 = BeatSample(1.5);
    for (std::size_t i = 0; i < loop; ++i) {
        // Adding `loop` before subtracting keeps the unsigned index from going below zero. At i =
        // 0 the first echo reads from the end of the loop, 0.375 s before the seam.
        mix[i] += 0.5f * lead[i] + 0.14f * lead[(i + loop - d1) % loop] + 0.06f * lead[(i + loop - d2) % loop];
    }

    // `root` is the bass note; the three others are the strummed strings, kept between MIDI 59 and
    // 69 so the hand position hardly moves from chord to chord.
    struct Chord {
        double root;
        double notes[3];
    };
    const Chord bars[kBars] = {
        {48, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {60, 64, 69}}, {41, {60, 65, 69}},
        {48, {60, 64, 67}}, {43, {59, 62, 67}}, {41, {60, 65, 69}}, {43, {59, 62, 67}},
    };
    // Raised before each string, so all 96 plucks of the loop start from different noise.
    uint64_t pluckSeed = 777;
    for (int bar = 0; bar < kBars; ++bar) {
        const double b0 = bar * kBeatsPerBar;
        const Chord& c = bars[bar];
        // Off-beat strums, strings a few milliseconds apart.
        for (int k = 0; k < kBeatsPerBar; ++k) {
            const std::size_t at = BeatSample(b0 + k + 0.5);
            for (int s = 0; s < 3; ++s)
                MixWrapped(mix, Pluck(MidiToHz(c.notes[s]), 0.4, 0.25, ++pluckSeed), at + Samples(0.008 * s), 0.14f);
        }
        // Bouncy bass: root, root, fifth, root, octave.
        const Note bass[] = {{0, 0.9, c.root}, {1.5, 0.4, c.root}, {2, 0.9, c.root + 7},
                             {3, 0.4, c.root}, {3.5, 0.4, c.root + 12}};
        // Bass pitches follow the bar's root: over root 43 they are 43, 43, 50, 43 and 55.
        for (const Note& n : bass)
            MixWrapped(mix, BassNote(MidiToHz(n.midi), n.length * kBeatSeconds), BeatSample(b0 + n.beat), 0.3f);
        // Soft drums: kick on one and three, snare on two and four, hats on every eighth.
        MixWrapped(mix, Kick(), BeatSample(b0), 0.45f);
        MixWrapped(mix, Kick(), BeatSample(b0 + 2), 0.45f);
        // Two seeds per bar, 900 to 915 over the loop, so no two of these backbeats are
        // sample-for-sample alike.
        MixWrapped(mix, Snare(900 + bar * 2), BeatSample(b0 + 1), 0.22f);
        MixWrapped(mix, Snare(901 + bar * 2), BeatSample(b0 + 3), 0.22f);
        if (bar == kBars - 1) MixWrapped(mix, Snare(999), BeatSample(b0 + 3.5), 0.12f);  // a small pickup
        // Odd steps are the off-beats and are played louder, together with the strums.
        for (int e = 0; e < 2 * kBeatsPerBar; ++e)
            MixWrapped(mix, Hat(500 + bar * 8 + e), BeatSample(b0 + 0.5 * e), e % 2 ? 0.07f : 0.045f);
    }

    // Centre it: subtracting the mean keeps the loop periodic, which a filter would not.
    double mean = 0.0;
    // Summed in double because a float total over some 700000 samples would lose precision.
    for (float s : mix) mean += s;
    mean /= static_cast<double>(mix.size());
    for (float& s : mix) s -= static_cast<float>(mean);
    // Start the file at a quiet zero crossing just before the first downbeat: the loop stays the same
    // cycle, and the very first play starts from silence without a click.
    const std::size_t window = Samples(0.04);
    std::size_t best = 0;
    // The score is the level of a sample plus its step from the one before, so the lowest is both
    // quiet and smooth. Sample 0 is compared with the last one, its neighbour when the loop
    // repeats.
    double bestScore = std::abs(mix[0]) + std::abs(mix[0] - mix[loop - 1]);
    // Searches only the last 40 ms, so the first downbeat comes at most that long after the file
    // starts. Sample 0 remains the choice if nothing there scores lower.
    for (std::size_t i = loop - window; i < loop; ++i) {
        const double score = std::abs(mix[i]) + std::abs(mix[i] - mix[i - 1]);
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    // Moves the samples before `best` to the end. No fade follows, as it would open a dip at the
    // seam; scaling the whole loop leaves the join intact.
    std::rotate(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(best), mix.end());
    NormalizePeak(mix, kEffectPeakDb);
    return mix;
}

// ---------------------------------------------------------------------------------------------------
// Output.

struct ClipEntry {
    // Points into kDesigns and owns nothing.
    const SfxDesign* design;
    std::string clip;
};

std::string FormatVolume(double v) {
    char text[32];
    // Always two decimals, so 0.7 becomes 0.70. The program sets no locale, so the separator is a
    // point, as JSON requires.
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The sound data: one entry per clip, in enumeration order; several entries of one effect are its
// variants, of which the game picks one at random.
std::string SoundDataJson(const std::vector<ClipEntry>& clips, const std::string& music) {
    std::string out = "{\n  \"sampleRate\": " + std::to_string(kSampleRate) + ",\n  \"sfxData\": [\n";
    for (std::size_t k = 0; k < clips.size(); ++k) {
        const ClipEntry& c = clips[k];
        // Names are inserted as they are, without escaping, so the table must not contain quotes
        // or backslashes.
        out += "    {\"sfx\": \"" + std::string(c.design->name) + "\", \"number\": " +
               std::to_string(c.design->number) + ", \"audioClip\": \"" + c.clip +
               "\", \"volume\": " + FormatVolume(c.design->volume) + "}";
        out += k + 1 < clips.size() ? ",\n" : "\n";
    }
    out += "  ],\n  \"music\": {\"audioClip\": \"" + music + "\", \"loop\": true, \"volume\": 0.60}\n}\n";
    return out;
}

// `clip` is relative to the root and has no extension; the same string goes into the sound data,
// so the two always agree.
bool WriteClip(const std::filesystem::path& root, const std::string& clip, const Buffer& samples) {
    const std::filesystem::path path = root / (clip + ".wav");
    if (WriteFile(path.string(), EncodeWav(samples))) return true;
    std::fprintf(stderr, "sfxgen: error: cannot write %s\n", path.string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage returns 2, failures while writing return 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: sfxgen OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const char* folder : {"Sounds", "Data"}) {
        std::error_code error;
        // With an error code the call does not throw, and a folder that is already there is no
        // error, so the tool can run again over its old output.
        std::filesystem::create_directories(root / folder, error);
        if (error) {
            std::fprintf(stderr, "sfxgen: error: cannot create %s: %s\n", (root / folder).string().c_str(),
                         error.message().c_str());
            return 1;
        }
    }

    std::vector<ClipEntry> clips;
    for (const SfxDesign& design : kDesigns) {
        for (int v = 0; v < design.variants; ++v) {
            Buffer samples = design.make(v);
            // The designs return raw levels, so this must come before writing.
            FinishEffect(samples, design.drive);
            // For example Sounds/Click_0; the take number is added even when there is only one.
            const std::string clip = "Sounds/" + std::string(design.name) + "_" + std::to_string(v);
            // Stops at the first failure and leaves the clips already written in place.
            if (!WriteClip(root, clip, samples)) return 1;
            clips.push_back({&design, clip});
        }
    }
    const std::string music = "Sounds/Music";
    if (!WriteClip(root, music, Music())) return 1;

    const std::filesystem::path data = root / "Data" / "SoundData.json";
    // Written last, after every clip and the music have succeeded, so a new data file never names
    // a clip that this run failed to write.
    if (!WriteFile(data.string(), SoundDataJson(clips, music))) {
        std::fprintf(stderr, "sfxgen: error: cannot write %s\n", data.string().c_str());
        return 1;
    }
    std::printf("sfxgen: %zu effect clips and the music loop written to %s\n", clips.size(), root.string().c_str());
    return 0;
}
