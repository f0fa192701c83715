/*
 * Turns WAV bytes into interleaved 16-bit samples and back. LoadAsset resolves and reads a file
 * and passes its bytes to DecodeWav, which first walks the chunks, then checks the format,
 * converts each sample and ends in Create, where the clip's fields are made consistent. Failures
 * return null and set the error text. EncodeWav writes a clip as a file that DecodeWav can read
 * back.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/scene/Resources.h"

namespace engine {
namespace {
uint64_t NextId() {
    static uint64_t next = 0;
    return ++next;
}

// Built byte by byte, so neither alignment nor the host's byte order matters: 44 AC 00 00 (hex)
// gives 44100. The top byte is cast first because shifting an int by 24 could reach its sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
int16_t FromFloat(float f) {
    // NaN would pass through clamp and has no defined result in lround, so it becomes silence, as
    // do infinities. Otherwise 0.5 gives 16384 and -1 gives -32767.
    if (!std::isfinite(f)) f = 0;
    f = std::clamp(f, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(f * 32767.0f));
}
}  // namespace

AudioClip::AudioClip() : id_(NextId()) {}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int frequency, int channels, std::vector<int16_t> data) {
    auto clip = std::make_shared<AudioClip>();
    clip->assetPath = name;
    clip->frequency = frequency > 0 ? frequency : 44100;
    clip->channels = channels > 0 ? channels : 1;
    clip->data = std::move(data);
    // Drops an incomplete last sample frame: 7 values in 2 channels become 6.
    clip->data.resize(clip->data.size() - clip->data.size() % static_cast<size_t>(clip->channels));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::DecodeWav(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error) {
    const uint8_t* b = bytes.data();
    if (bytes.size() < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        error = name + ": not a WAV file";
        return nullptr;
    }
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* pcm = nullptr;
    size_t pcmSize = 0;
    size_t at = 12;
    // Chunks may come in any order, since the samples are only located here and converted after
    // the loop. The condition guarantees a whole chunk header and keeps avail from going below
    // zero.
    while (at + 8 <= bytes.size()) {
        const uint32_t size = U32(b + at + 4);
        const size_t body = at + 8;
        const size_t avail = bytes.size() - body;
        if (std::memcmp(b + at, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) {
                error = name + ": damaged format chunk";
                return nullptr;
            }
            format = U16(b + body);
            channels = U16(b + body + 2);
            rate = static_cast<int>(U32(b + body + 4));
            bits = U16(b + body + 14);
            if (format == 0xFFFE && size >= 40 && avail >= 40) format = U16(b + body + 24);  // extensible: its sub-format
        } else if (std::memcmp(b + at, "data", 4) == 0) {
            pcm = b + body;
            pcmSize = std::min<size_t>(size, avail);  // a truncated file keeps what it has
        }
        // Chunks are padded to an even length: a 5-byte body starting at 20 puts the next header
        // at 26.
        at = body + size + (size & 1);
        if (at < body) break;  // overflow on a damaged size
    }
    if (!format) {
        error = name + ": no format chunk";
        return nullptr;
    }
    if (!pcm) {
        error = name + ": no data chunk";
        return nullptr;
    }
    const bool intPcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floatPcm = format == 3 && bits == 32;
    if (!intPcm && !floatPcm) {
        error = name + ": unsupported sample format (" + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
        return nullptr;
    }
    // A stored rate above the int range has turned negative by now and fails the lower bound.
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
        error = name + ": unsupported channel count or sample rate";
        return nullptr;
    }
    const size_t width = static_cast<size_t>(bits / 8);
    // Bytes short of a whole sample are dropped here, and Create trims to whole frames: 100 bytes
    // of 24-bit stereo give 33 samples, then 32.
    const size_t count = pcmSize / width;
    std::vector<int16_t> data;
    data.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = pcm + i * width;
        int16_t v = 0;
        if (floatPcm) {
            float f;
            std::memcpy(&f, s, 4);
            v = FromFloat(f);
        } else if (bits == 8) {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            v = static_cast<int16_t>((static_cast<int>(s[0]) - 128) << 8);
        } else {
            // The top two bytes of a little-endian sample are its 16-bit value.
            v = static_cast<int16_t>(U16(s + width - 2));
        }
        data.push_back(v);
    }
    return Create(name, rate, channels, std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& path, std::string& error) {
    const std::string file = Resources::Resolve(path, ".wav");
    if (file.empty()) {
        error = path + ".wav: not found";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Catches a file that failed to open. An empty one passes and is turned down by DecodeWav for
    // its size.
    if (!in.good() && !in.eof()) {
        error = file + ": cannot be read";
        return nullptr;
    }
    auto clip = DecodeWav(bytes, file, error);
    // DecodeWav was given the file name so that its errors point at the file; the clip itself
    // carries the resource path.
    if (clip) clip->assetPath = path;
    return clip;
}

std::vector<uint8_t> AudioClip::EncodeWav() const {
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(data.size() * 2);
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size field leaves out the 8 bytes before its end, hence 36 of the 44 header bytes. One
    // second of 44100 Hz mono has 88200 data bytes and stores 88236.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(frequency));
    // Bytes per second, then bytes per sample frame: 176400 and 4 for 44100 Hz stereo.
    Put32(out, static_cast<uint32_t>(frequency * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    // Two bytes per sample keep the data length even, so no padding byte follows.
    for (int16_t s : data) Put16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace engine
