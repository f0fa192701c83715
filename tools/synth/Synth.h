#pragma once
// A tiny offline synthesiser for the build-time sound tool: oscillators, envelopes, noise, filters,
// buffer helpers and a 16-bit PCM WAV writer. Standard library only, so the tool builds anywhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// Mono samples, nominally in [-1, 1].
using Buffer = std::vector<float>;

// Sample count of a duration, rounded to the nearest sample (never negative).
std::size_t Samples(double seconds);
Buffer MakeBuffer(double seconds);
inline double TimeOf(std::size_t index) { return static_cast<double>(index) / kSampleRate; }

// Seeded white noise (xorshift64*): every build writes the same bytes.
class Noise {
public:
    explicit Noise(uint64_t seed);
    uint64_t Next();
    // Uniform in [0, 1).
    double Uniform01();
    // Uniform in [-1, 1).
    float White();

private:
    uint64_t state_;
};

// A phase accumulator that follows a frequency changing from sample to sample. Saw and square are
// band-limited (PolyBLEP) so high notes do not alias into a buzz.
class Oscillator {
public:
    explicit Oscillator(double startPhase = 0.0) : phase_(startPhase) {}
    float Sine(double hz);
    float Triangle(double hz);
    float Saw(double hz);
    float Square(double hz, double duty = 0.5);
    // Phase in cycles, in [0, 1).
    double phase() const { return phase_; }

private:
    // Steps the phase by one sample at hz; returns the phase before the step and keeps the step in dt_.
    double Advance(double hz);
    double phase_;
    double dt_ = 0.0;
};

// Exponential glide from one value to another as x goes 0..1 (pitch and cutoff sweeps sound even).
double ExpSweep(double from, double to, double x);
double Lerp(double from, double to, double x);
double Clamp01(double x);
double MidiToHz(double note);
double DbToGain(double db);

// Percussive envelope: a linear rise over `attack` seconds, then exp(-t/decay).
float Perc(double t, double attack, double decay);
// Attack, decay to sustain level, hold while the gate is open, linear release after it closes.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;
    float At(double t, double gateLength) const;
    double Length(double gateLength) const { return gateLength + release; }
};
// Smooth bump: 0 at the edges of [start, end], 1 at peak, raised-cosine shaped on both sides.
float Bump(double t, double start, double peak, double end);

// RBJ biquad in transposed direct form II; coefficients may be changed every sample for sweeps.
class Biquad {
public:
    void SetLowpass(double hz, double q);
    void SetHighpass(double hz, double q);
    // Band-pass with 0 dB at the centre, so the gain of a band does not depend on its width.
    void SetBandpass(double hz, double q);
    float Process(float x);
    void Reset();

private:
    void Set(double b0, double b1, double b2, double a0, double a1, double a2);
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double z1_ = 0.0, z2_ = 0.0;
};

// One-pole low-pass, for gentle tone shaping and smoothing.
class OnePole {
public:
    void SetLowpass(double hz);
    float Process(float x);
    // High-passed output of the same pole (input minus low-pass).
    float ProcessHighpass(float x) { return x - Process(x); }

private:
    double a_ = 1.0;
    double y_ = 0.0;
};

// Adds src into dst starting at a sample offset; samples past dst's end are dropped.
void MixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain = 1.0f);
// Adds src into dst, wrapping past the end back to the start: a loop's tails ring into its head.
void MixWrapped(Buffer& dst, const Buffer& src, std::size_t offset, float gain = 1.0f);
float Peak(const Buffer& buffer);
// Scales so the highest absolute sample sits at the given level (a silent buffer is left alone).
void NormalizePeak(Buffer& buffer, double peakDbfs);
// Soft clipping (tanh) after scaling the peak to 1: tames the first transient of a hit so its body
// sounds louder at the same peak. drive <= 0 leaves the buffer alone.
void Saturate(Buffer& buffer, double drive);
// Raised-cosine fade-in and fade-out, so a clip starts and ends at zero without a click.
void Fade(Buffer& buffer, double inSeconds, double outSeconds);
// Removes DC and sub-audio drift with a gentle high-pass (explosions' noise can lean to one side).
void RemoveDc(Buffer& buffer);

// A 16-bit PCM mono RIFF/WAVE file; samples are clamped to [-1, 1] and rounded.
std::vector<uint8_t> EncodeWav(const Buffer& samples, int sampleRate = kSampleRate);
// Writes bytes to a file, replacing it; false when the file cannot be written.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteFile(const std::string& path, const std::string& text);

}  // namespace synth
