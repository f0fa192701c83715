/*
 * Turns WAV data into clips of interleaved 16-bit samples and writes such clips back out as WAV.
 * ParseWav checks the chunks through a caller-supplied read function, so the same code serves
 * bytes in memory and an open file. DecodeWav converts at once, while LoadAsset stores just the
 * layout and file name in pending_, and the first data() call reads the samples and converts them.
 * The frame count is fixed from the header at load time, and data() fits the decoded samples to
 * it.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/scene/Resources.h"

namespace engine {
namespace {
uint64_t NextId() {
    static uint64_t next = 0;
    return ++next;
}

// The top byte is widened to unsigned before the shift, because a byte of 128 or more shifted by
// 24 would not fit a signed int. Bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100.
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
    // NaN and infinities become silence, and the clamp keeps the rounded value inside int16_t: 0.5
    // gives 16383.5 and rounds to 16384, while -3.0 becomes -32767.
    if (!std::isfinite(f)) f = 0;
    f = std::clamp(f, -1.0f, 1.0f);
    return static_cast<int16_t>(std::lround(f * 32767.0f));
}

// What a WAV file's chunks say: its sample format and where its samples are.
struct WavLayout {
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool hasData = false;
    size_t dataOffset = 0, dataSize = 0;
};

// Walks the chunks of a WAV image of `total` bytes; `read(offset, n, out)` gives up to n bytes at an
// offset and returns how many it gave.
template <class Read> bool ParseWav(size_t total, Read&& read, const std::string& name, WavLayout& w, std::string& error) {
    uint8_t head[12];
    if (total < 12 || read(0, 12, head) < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        error = name + ": not a WAV file";
        return false;
    }
    size_t at = 12;
    // Chunks may come in any order and unknown ones are skipped, so whether both needed chunks
    // were found is checked after the loop.
    while (at + 8 <= total) {
        uint8_t chunk[8];
        if (read(at, 8, chunk) < 8) break;
        const uint32_t size = U32(chunk + 4);
        const size_t body = at + 8;
        const size_t avail = total - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t f[40];
            // The declared size and the bytes really left are both checked, since a cut-off file
            // can declare more than it holds.
            if (size < 16 || avail < 16 || read(body, 16, f) < 16) {
                error = name + ": damaged format chunk";
                return false;
            }
            w.format = U16(f);
            w.channels = U16(f + 2);
            w.rate = static_cast<int>(U32(f + 4));
            w.bits = U16(f + 14);
            // Extensible: its sub-format.
            if (w.format == 0xFFFE && size >= 40 && avail >= 40 && read(body, 40, f) == 40) w.format = U16(f + 24);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            w.hasData = true;
            w.dataOffset = body;
            w.dataSize = std::min<size_t>(size, avail);  // a truncated file keeps what it has
        }
        // Chunks are padded to an even length: a body at 20 with size 5 puts the next chunk at 26.
        at = body + size + (size & 1);
        if (at < body) break;  // overflow on a damaged size
    }
    if (!w.format) {
        error = name + ": no format chunk";
        return false;
    }
    if (!w.hasData) {
        error = name + ": no data chunk";
        return false;
    }
    // Passing this check also guarantees a sample width of at least one byte, which SampleCount
    // divides by.
    const bool intPcm = w.format == 1 && (w.bits == 8 || w.bits == 16 || w.bits == 24 || w.bits == 32);
    const bool floatPcm = w.format == 3 && w.bits == 32;
    if (!intPcm && !floatPcm) {
        error = name + ": unsupported sample format (" + std::to_string(w.format) + ", " + std::to_string(w.bits) + " bits)";
        return false;
    }
    // Rules out zero channels too, which LoadAsset relies on when it divides the sample count by
    // the channel count.
    if (w.channels < 1 || w.channels > 8 || w.rate < 1000 || w.rate > 384000) {
        error = name + ": unsupported channel count or sample rate";
        return false;
    }
    return true;
}

// The division drops a partial last sample: 7 bytes of 24-bit data hold 2 samples.
size_t SampleCount(const WavLayout& w) { return w.dataSize / static_cast<size_t>(w.bits / 8); }

std::vector<int16_t> ConvertPcm(const uint8_t* pcm, const WavLayout& w) {
    const bool floatPcm = w.format == 3;
    const size_t width = static_cast<size_t>(w.bits / 8);
    const size_t count = SampleCount(w);
    std::vector<int16_t> data;
    data.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = pcm + i * width;
        int16_t v = 0;
        if (floatPcm) {
            float f;
            // Copied bytewise because the sample's address need not be aligned for a float.
            std::memcpy(&f, s, 4);
            v = FromFloat(f);
        } else if (w.bits == 8) {
            // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
            // and 255 becomes 32512.
            v = static_cast<int16_t>((static_cast<int>(s[0]) - 128) << 8);
        } else {
            // The top two bytes of a little-endian sample are its 16-bit value.
            v = static_cast<int16_t>(U16(s + width - 2));
        }
        data.push_back(v);
    }
    return data;
}
}  // namespace

struct AudioClip::Pending {
    std::string file;
    WavLayout layout;
};

AudioClip::AudioClip() : id_(NextId()) {}

// Needs channels to be set and positive beforehand. An incomplete last frame is cut off: 7 stereo
// samples become 6, which makes 3 frames.
void AudioClip::SetData(std::vector<int16_t> samples) {
    data_ = std::move(samples);
    data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels));
    frames_ = static_cast<int64_t>(data_.size()) / channels;
}

const std::vector<int16_t>& AudioClip::data() const {
    if (!pending_) return data_;
    // pending_ is given up before the read, so a failure is logged once and not retried: later
    // calls return the empty data_, while samples() and length() still report what the header
    // said.
    const std::shared_ptr<Pending> p = std::move(pending_);
    pending_.reset();
    std::ifstream in(p->file, std::ios::binary);
    std::vector<uint8_t> pcm(p->layout.dataSize);
    in.seekg(static_cast<std::streamoff>(p->layout.dataOffset));
    in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
    if (!in) {
        LogError(p->file + ": cannot be read again to decode it; the clip stays silent");
        return data_;
    }
    data_ = ConvertPcm(pcm.data(), p->layout);
    // The length was told from the header: the samples match it.
    data_.resize(static_cast<size_t>(frames_) * static_cast<size_t>(channels), 0);
    return data_;
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int frequency, int channels, std::vector<int16_t> data) {
    auto clip = std::make_shared<AudioClip>();
    clip->assetPath = name;
    // Unusable values are replaced before SetData runs, as it divides by channels.
    clip->frequency = frequency > 0 ? frequency : 44100;
    clip->channels = channels > 0 ? channels : 1;
    clip->SetData(std::move(data));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::DecodeWav(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error) {
    WavLayout w;
    auto read = [&bytes](size_t offset, size_t n, uint8_t* out) {
        // The offset test comes first because the unsigned subtraction would wrap for an offset
        // past the end.
        const size_t got = offset < bytes.size() ? std::min(n, bytes.size() - offset) : 0;
        if (got) std::memcpy(out, bytes.data() + offset, got);
        return got;
    };
    if (!ParseWav(bytes.size(), read, name, w, error)) return nullptr;
    // ParseWav has limited dataSize to the bytes present, so the conversion stays inside the
    // buffer.
    return Create(name, w.rate, w.channels, ConvertPcm(bytes.data() + w.dataOffset, w));
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(const std::string& path, std::string& error) {
    const std::string file = Resources::Resolve(path, ".wav");
    if (file.empty()) {
        error = path + ".wav: not found";
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file + ": cannot be read";
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) {
        error = file + ": cannot be read";
        return nullptr;
    }
    auto read = [&in](size_t offset, size_t n, uint8_t* out) -> size_t {
        // An earlier read that hit the end of the file leaves error flags set, and the next read
        // would fail without clearing them.
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        return static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0));
    };
    WavLayout w;
    if (!ParseWav(static_cast<size_t>(end), read, file, w, error)) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->assetPath = path;
    clip->frequency = w.rate;
    clip->channels = w.channels;
    // Known without decoding: 176400 bytes of 16-bit stereo are 88200 samples, or 44100 frames.
    clip->frames_ = static_cast<int64_t>(SampleCount(w) / static_cast<size_t>(w.channels));
    // The stream closes on return, so the file has to stay readable at this path until the first
    // data() call.
    clip->pending_ = std::make_shared<Pending>(Pending{file, w});
    return clip;
}

std::vector<uint8_t> AudioClip::EncodeWav() const {
    std::vector<uint8_t> out;
    // Goes through data() rather than data_, so a clip not yet decoded is decoded here first.
    const std::vector<int16_t>& samples = data();
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header contributes 36.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(frequency));
    Put32(out, static_cast<uint32_t>(frequency * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace engine
