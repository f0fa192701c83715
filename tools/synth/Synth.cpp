/*
 * Generates and processes mono audio offline, then packs it into WAV bytes and writes files.
 * Sources and envelopes yield one value per call or per time, filters turn one sample into the
 * next output, and the buffer functions work on a whole clip in place. Oscillators, noise and
 * filters keep state between calls, so each sounding layer needs its own object, called once per
 * sample in order; the envelopes are pure functions of time. Time turns into sample counts through
 * one rounding function, and the encoder is where float samples are finally limited and rounded to
 * integers.
 */
#include "tools/synth/Synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace synth {

std::size_t Samples(double seconds) {
    // Written as a negated test so that NaN also gives 0 samples instead of reaching llround.
    if (!(seconds > 0.0)) return 0;
    return static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

Buffer MakeBuffer(double seconds) { return Buffer(Samples(seconds), 0.0f); }

// ---- Noise ----

Noise::Noise(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (state_ == 0) state_ = 0x853C49E6748FEA9Bull;  // xorshift never leaves zero
    for (int i = 0; i < 4; ++i) Next();                // spread nearby seeds apart
}

// The multiplication scrambles the returned value only; the stored state goes on from the shifts,
// so it stays non-zero.
uint64_t Noise::Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the largest
// result is just below 1.
double Noise::Uniform01() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

float Noise::White() { return static_cast<float>(Uniform01() * 2.0 - 1.0); }

// ---- Oscillator ----

namespace {

// Polynomial correction around a waveform's jump, t and dt in cycles.
double PolyBlep(double t, double dt) {
    if (dt <= 0.0) return 0.0;
    // Just after the jump the correction runs from -1 at t = 0 to 0 at t = dt; just before it,
    // from 0 up to 1. A saw therefore meets its wrap at 0 from both sides instead of leaping from
    // 1 to -1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Wrap01(double x) { return x - std::floor(x); }

}  // namespace

// Returning the phase before the step makes the first sample fall exactly on the start phase.
double Oscillator::Advance(double hz) {
    const double before = phase_;
    // Capped at half a cycle so the correction zones on either side of a jump cannot overlap; the
    // phase itself moves by the unclamped step.
    dt_ = std::clamp(std::abs(hz) / kSampleRate, 0.0, 0.5);
    phase_ = Wrap01(phase_ + hz / kSampleRate);
    return before;
}

float Oscillator::Sine(double hz) { return static_cast<float>(std::sin(kTwoPi * Advance(hz))); }

float Oscillator::Triangle(double hz) {
    const double t = Wrap01(Advance(hz) + 0.25);  // starts at zero going up, like the sine
    return static_cast<float>(1.0 - 4.0 * std::abs(t - 0.5));
}

float Oscillator::Saw(double hz) {
    const double t = Advance(hz);
    return static_cast<float>(2.0 * t - 1.0 - PolyBlep(t, dt_));
}

float Oscillator::Square(double hz, double duty) {
    const double t = Advance(hz);
    duty = std::clamp(duty, 0.05, 0.95);
    double v = t < duty ? 1.0 : -1.0;
    v += PolyBlep(t, dt_);
    // Shifts the phase so the falling edge at t = duty lands on 0, then subtracts, since this jump
    // goes down while the one at phase 0 goes up.
    v -= PolyBlep(Wrap01(t + 1.0 - duty), dt_);
    return static_cast<float>(v);
}

// ---- Shapes and envelopes ----

double ExpSweep(double from, double to, double x) {
    x = Clamp01(x);
    // A ratio needs two positive ends, so other values glide linearly.
    if (from <= 0.0 || to <= 0.0) return Lerp(from, to, x);
    // Equal steps of x multiply by equal factors: 4000 to 300 passes about 1095 at x = 0.5, where
    // a straight line would pass 2150.
    return from * std::pow(to / from, x);
}

double Lerp(double from, double to, double x) { return from + (to - from) * x; }

double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double DbToGain(double db) { return std::pow(10.0, db / 20.0); }

float Perc(double t, double attack, double decay) {
    if (t < 0.0) return 0.0f;
    // With attack 0 this branch is never taken, so there is no division by zero and the envelope
    // starts at 1.
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / std::max(decay, 1e-6)));
}

float Adsr::At(double t, double gateLength) const {
    auto held = [&](double u) {
        if (u < 0.0) return 0.0;
        if (u < attack) return u / attack;
        const double d = u - attack;
        return sustain + (1.0 - sustain) * std::exp(-d / std::max(decay, 1e-6));
    };
    if (t < 0.0) return 0.0f;
    if (t < gateLength) return static_cast<float>(held(t));
    const double r = t - gateLength;
    if (r >= release) return 0.0f;
    // Release fades from the level reached when the gate closed, so a note shorter than its attack
    // does not jump: attack 0.02 with gate 0.01 releases from 0.5.
    return static_cast<float>(held(gateLength) * (1.0 - r / release));
}

float Bump(double t, double start, double peak, double end) {
    if (t <= start || t >= end) return 0.0f;
    if (t < peak) return static_cast<float>(0.5 - 0.5 * std::cos(kPi * (t - start) / (peak - start)));
    return static_cast<float>(0.5 + 0.5 * std::cos(kPi * (t - peak) / (end - peak)));
}

// ---- Filters ----

namespace {

// Keeps cutoffs between 10 Hz and 19845 Hz, below half the sample rate, where the filter formulas
// stay usable.
double SafeHz(double hz) { return std::clamp(hz, 10.0, 0.45 * kSampleRate); }

}  // namespace

// Dividing by a0 here spares Process a division per sample. The delay state is left alone, so a
// sweep continues without a restart.
void Biquad::Set(double b0, double b1, double b2, double a0, double a1, double a2) {
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

void Biquad::SetLowpass(double hz, double q) {
    const double w = kTwoPi * SafeHz(hz) / kSampleRate;
    const double c = std::cos(w), alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
    Set((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void Biquad::SetHighpass(double hz, double q) {
    const double w = kTwoPi * SafeHz(hz) / kSampleRate;
    const double c = std::cos(w), alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
    Set((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void Biquad::SetBandpass(double hz, double q) {
    const double w = kTwoPi * SafeHz(hz) / kSampleRate;
    const double c = std::cos(w), alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
    Set(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

float Biquad::Process(float x) {
    const double y = b0_ * x + z1_;
    // z1_ takes the old z2_, so z2_ must be updated after it.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
}

void Biquad::Reset() { z1_ = z2_ = 0.0; }

void OnePole::SetLowpass(double hz) { a_ = 1.0 - std::exp(-kTwoPi * SafeHz(hz) / kSampleRate); }

float OnePole::Process(float x) {
    y_ += a_ * (x - y_);
    return static_cast<float>(y_);
}

// ---- Buffers ----

void MixInto(Buffer& dst, const Buffer& src, std::size_t offset, float gain) {
    for (std::size_t i = 0; i < src.size() && offset + i < dst.size(); ++i) dst[offset + i] += gain * src[i];
}

void MixWrapped(Buffer& dst, const Buffer& src, std::size_t offset, float gain) {
    if (dst.empty()) return;
    // Only the start needs the modulo; the loop then wraps by itself, more than once if src is
    // longer than dst.
    std::size_t j = offset % dst.size();
    for (float s : src) {
        dst[j] += gain * s;
        if (++j == dst.size()) j = 0;
    }
}

float Peak(const Buffer& buffer) {
    float peak = 0.0f;
    for (float s : buffer) peak = std::max(peak, std::abs(s));
    return peak;
}

void NormalizePeak(Buffer& buffer, double peakDbfs) {
    const float peak = Peak(buffer);
    if (peak <= 0.0f) return;
    const float gain = static_cast<float>(DbToGain(peakDbfs) / peak);
    for (float& s : buffer) s *= gain;
}

void Saturate(Buffer& buffer, double drive) {
    const float peak = Peak(buffer);
    if (drive <= 0.0 || peak <= 0.0f) return;
    // Brings the loudest sample to exactly 1 whatever it was before. With drive 2, a sample at
    // half the peak comes out near 0.79.
    const double norm = 1.0 / std::tanh(drive);
    for (float& s : buffer) s = static_cast<float>(norm * std::tanh(drive * s / peak));
}

void Fade(Buffer& buffer, double inSeconds, double outSeconds) {
    // Each fade gets at most half the clip, so the two never overlap.
    const std::size_t half = buffer.size() / 2;
    const std::size_t in = std::min(Samples(inSeconds), half);
    const std::size_t out = std::min(Samples(outSeconds), half);
    for (std::size_t i = 0; i < in; ++i)
        buffer[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / in));
    for (std::size_t i = 0; i < out; ++i) {
        // The last sample lands on exactly zero.
        const double x = static_cast<double>(i) / std::max<std::size_t>(out - 1, 1);
        buffer[buffer.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * x));
    }
}

void RemoveDc(Buffer& buffer) {
    const double r = 1.0 - kTwoPi * 15.0 / kSampleRate;
    double x1 = 0.0, y1 = 0.0;
    for (float& s : buffer) {
        const double y = s - x1 + r * y1;
        // The input must be saved before s is overwritten, as the next step needs the unfiltered
        // sample.
        x1 = s;
        y1 = y;
        s = static_cast<float>(y);
    }
}

// ---- WAV ----

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(tag[k]));
}

}  // namespace

std::vector<uint8_t> EncodeWav(const Buffer& samples, int sampleRate) {
    constexpr uint32_t kChannels = 1, kBits = 16, kBlockAlign = kChannels * kBits / 8;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size()) * kBlockAlign;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size counts all that follows this field: 36 header bytes plus the data. One second
    // gives 88200 data bytes and 88236 here.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);  // PCM format chunk size
    Put16(out, 1);   // PCM
    Put16(out, kChannels);
    Put32(out, static_cast<uint32_t>(sampleRate));
    Put32(out, static_cast<uint32_t>(sampleRate) * kBlockAlign);
    Put16(out, kBlockAlign);
    Put16(out, kBits);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float s : samples) {
        // NaN and infinities become silence; clamp would let NaN through to lround.
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        const auto v = static_cast<int16_t>(std::lround(c * 32767.0f));
        Put16(out, static_cast<uint16_t>(v));
    }
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test makes a failure of the buffered write show in the result.
    return static_cast<bool>(file.flush());
}

bool WriteFile(const std::string& path, const std::string& text) {
    return WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace synth
