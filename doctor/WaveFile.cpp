// Inspecting wave files: see WaveFile.h.
//
// A wave file is a RIFF file of form WAVE: a 12-byte header, then chunks of
// an 8-byte header (four-letter name, 32-bit little-endian size) and a body,
// padded to an even length. The engine needs the "fmt " chunk (how samples
// are stored) and the "data" chunk (the samples); the rest is skipped. The
// size in the RIFF header is often wrong in files that play, so the walk is
// bounded by the file's own size instead.

#include "WaveFile.h"

#include "Text.h"

#include <cstdio>
#include <cstring>

namespace doctor {

namespace {

constexpr unsigned kPcm = 0x0001;
constexpr unsigned kIeeeFloat = 0x0003;
constexpr unsigned kExtensible = 0xFFFE;
constexpr std::uint64_t kRiffHeaderSize = 12;
constexpr std::uint64_t kChunkHeaderSize = 8;
constexpr std::uint32_t kShortestFormat = 16;
// The extensible format's sub-format tag: the first two bytes of its GUID.
constexpr std::uint32_t kSubFormatOffset = 24;
constexpr std::uint32_t kExtensibleFormat = 40;

const char* formatName(unsigned tag)
{
    static const struct {
        unsigned tag;
        const char* name;
    } kNames[] = {{kPcm, "PCM"}, {0x0002, "Microsoft ADPCM"}, {kIeeeFloat, "IEEE float"},
                  {0x0006, "A-law"}, {0x0007, "mu-law"}, {0x0011, "IMA ADPCM"},
                  {0x0055, "MPEG Layer 3"}};
    for (const auto& known : kNames) {
        if (known.tag == tag)
            return known.name;
    }
    return nullptr;
}

// Another sound format, by its first bytes; null when none is known.
const char* otherFormatOf(const unsigned char* data, size_t size)
{
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0)
        return "OGG";
    if (size >= 4 && std::memcmp(data, "fLaC", 4) == 0)
        return "FLAC";
    if ((size >= 3 && std::memcmp(data, "ID3", 3) == 0) ||
        (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0))
        return "MP3";
    if (size >= 12 && std::memcmp(data, "FORM", 4) == 0 &&
        (std::memcmp(data + 8, "AIFF", 4) == 0 || std::memcmp(data + 8, "AIFC", 4) == 0))
        return "AIFF";
    return nullptr;
}

std::string hexTag(unsigned tag)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", tag & 0xFFFFu);
    return text;
}

// The fmt chunk's body, `size` bytes of which lie in `body`.
void readFormat(const unsigned char* body, std::uint32_t size, WaveInspection& wave)
{
    if (size < kShortestFormat) {
        wave.problems.push_back("the fmt chunk is too short: " + std::to_string(size) +
                                " bytes, at least 16 needed");
        return;
    }
    wave.hasFormat = true;
    wave.formatTag = Little(body, 2);
    wave.channels = Little(body + 2, 2);
    wave.sampleRate = Little(body + 4, 4);
    wave.bitsPerSample = Little(body + 14, 2);
    if (wave.formatTag == kExtensible && size >= kExtensibleFormat)
        wave.formatTag = Little(body + kSubFormatOffset, 2);
    if (wave.channels == 0)
        wave.problems.push_back("the fmt chunk gives 0 channels");
    if (wave.sampleRate == 0)
        wave.problems.push_back("the fmt chunk gives a sample rate of 0");
    const bool uncompressed = wave.formatTag == kPcm || wave.formatTag == kIeeeFloat;
    if (uncompressed && wave.bitsPerSample == 0)
        wave.problems.push_back("the fmt chunk gives 0 bits per sample");
    if (wave.formatTag != kPcm)
        wave.notes.push_back("not plain PCM: whether it plays is up to the engine");
}

// The samples' length, and whether there are any, once both chunks are known.
void measureSamples(const unsigned char* format, WaveInspection& wave)
{
    const std::uint32_t bytesPerSecond = Little(format + 8, 4);
    const std::uint32_t blockAlign = Little(format + 12, 2);
    if (wave.dataSize == 0) {
        wave.problems.push_back("it holds no sound (the data chunk is empty)");
        return;
    }
    const bool uncompressed = wave.formatTag == kPcm || wave.formatTag == kIeeeFloat;
    if (uncompressed) {
        const std::uint64_t frameSize =
            blockAlign != 0 ? blockAlign : wave.channels * ((wave.bitsPerSample + 7u) / 8u);
        if (frameSize == 0 || wave.sampleRate == 0)
            return;  // the fmt chunk's problem is reported already
        const std::uint64_t frames = wave.dataSize / frameSize;
        if (frames == 0) {
            wave.problems.push_back("it holds no sound: the data chunk holds " +
                                    std::to_string(wave.dataSize) + " bytes, less than one frame");
            return;
        }
        // Rounded to the nearest hundredth, not cut: 1.428 s shows as 1.43 s.
        wave.centiseconds =
            static_cast<std::int64_t>((frames * 100u + wave.sampleRate / 2) / wave.sampleRate);
        return;
    }
    if (bytesPerSecond != 0)
        wave.centiseconds = static_cast<std::int64_t>(
            (std::uint64_t{wave.dataSize} * 100u + bytesPerSecond / 2) / bytesPerSecond);
}

// The chunks that matter lie past the `size` bytes read.
void leftOpen(WaveInspection& wave, size_t size)
{
    wave.partlyRead = true;
    wave.notes.push_back("only its first " + std::to_string(size) +
                         " bytes were read; the chunks after them are not checked");
}

// A walk over the chunks of a file of `fileSize` bytes, `size` of them read.
struct Walk {
    const unsigned char* data;
    size_t size;
    std::uint64_t fileSize;
    WaveInspection wave;
    bool formatSeen = false;
    const unsigned char* format = nullptr;  // a readable fmt body of 16 bytes or more
    bool truncated = false;
    bool readToTheEnd = true;
};

// The first fmt chunk, its body at `body`. False when the walk stops there.
bool onFormat(Walk& w, std::uint64_t body, std::uint32_t chunkSize, bool fits)
{
    if (!fits) {
        w.formatSeen = true;
        w.wave.problems.push_back("it is cut short before it says how its sound is stored (the fmt "
                                  "chunk runs past the end of the file)");
        return false;
    }
    const std::uint32_t needed = chunkSize < kExtensibleFormat ? chunkSize : kExtensibleFormat;
    if (body > w.size || w.size - body < needed) {
        w.readToTheEnd = false;
        return false;
    }
    w.formatSeen = true;
    readFormat(w.data + body, chunkSize, w.wave);
    w.format = w.wave.hasFormat ? w.data + body : nullptr;
    return true;
}

// The first data chunk, its body at `body`. False when the walk stops there.
bool onData(Walk& w, std::uint64_t body, std::uint32_t chunkSize, bool fits)
{
    WaveInspection& wave = w.wave;
    wave.hasData = true;
    wave.dataOffset = body;
    wave.dataSize = chunkSize;
    if ((chunkSize == 0 || chunkSize == 0xFFFFFFFFu) && w.fileSize > body) {
        // A streaming writer's unknown size: the samples run to the end of the file.
        const std::uint64_t rest = w.fileSize - body;
        wave.dataSize = rest < 0xFFFFFFFFu ? static_cast<std::uint32_t>(rest) : 0xFFFFFFFFu;
        wave.uncertain = true;
        wave.notes.push_back("its data chunk's size is not written (" + std::to_string(chunkSize) +
                             "), as a streaming writer leaves it; the samples are taken to run to "
                             "the end of the file");
        return false;
    }
    if (fits)
        return true;
    w.truncated = true;
    wave.problems.push_back("it is cut short: " + std::to_string(chunkSize) +
                            " bytes of sound promised, " + std::to_string(w.fileSize - body) +
                            " present (the data chunk runs past the end of the file)");
    return false;
}

// The chunks after the RIFF header; with `pad`, an odd-sized body is
// followed by a pad byte, which the last chunk may lack.
void walkChunks(Walk& w, bool pad)
{
    std::uint64_t offset = kRiffHeaderSize;
    // Bodies are compared with what is left of the file, so no sum can wrap.
    while (offset <= w.fileSize && w.fileSize - offset >= kChunkHeaderSize) {
        if (offset > w.size || w.size - offset < kChunkHeaderSize) {
            w.readToTheEnd = false;
            return;
        }
        const unsigned char* header = w.data + offset;
        const std::uint32_t chunkSize = Little(header + 4, 4);
        const std::uint64_t body = offset + kChunkHeaderSize;
        const bool fits = chunkSize <= w.fileSize - body;
        bool going = fits;  // past a chunk cut short nothing can follow
        if (std::memcmp(header, "fmt ", 4) == 0 && !w.formatSeen)
            going = onFormat(w, body, chunkSize, fits);
        else if (std::memcmp(header, "data", 4) == 0 && !w.wave.hasData)
            going = onData(w, body, chunkSize, fits);
        if (!going)
            return;
        offset = body + chunkSize + (pad ? (chunkSize & 1u) : 0u);
    }
}

WaveInspection inspect(const unsigned char* data, size_t size, std::uint64_t fileSize, bool pad)
{
    Walk w{data, size > fileSize ? static_cast<size_t>(fileSize) : size, fileSize, WaveInspection()};
    WaveInspection& wave = w.wave;
    if (w.size < kRiffHeaderSize && fileSize >= kRiffHeaderSize) {
        leftOpen(wave, w.size);
        return wave;
    }
    if (w.size < kRiffHeaderSize || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0) {
        wave.problems.push_back("not a wave file at all (no RIFF/WAVE header)");
        wave.notAWave = true;
        wave.otherFormat = otherFormatOf(data, w.size);
        return wave;
    }
    walkChunks(w, pad);
    if (!w.readToTheEnd && (!w.formatSeen || !wave.hasData)) {
        leftOpen(wave, w.size);
        return wave;
    }
    if (!w.formatSeen)
        wave.problems.push_back("it does not say how its sound is stored (no fmt chunk)");
    if (!wave.hasData)
        wave.problems.push_back("it holds no sound (no data chunk)");
    if (w.format != nullptr && wave.hasData && !w.truncated)
        measureSamples(w.format, wave);
    return wave;
}

}  // namespace

WaveInspection InspectWave(const unsigned char* data, size_t size, std::uint64_t fileSize)
{
    WaveInspection wave = inspect(data, size, fileSize, true);
    if (wave.problems.empty() || wave.partlyRead)
        return wave;
    // An odd-sized chunk written without its pad byte: some readers take it.
    WaveInspection unpadded = inspect(data, size, fileSize, false);
    if (unpadded.partlyRead) {
        // The file may yet read without pad bytes: the verdict stays open.
        unpadded.problems = wave.problems;
        return unpadded;
    }
    if (!unpadded.problems.empty())
        return wave;
    unpadded.uncertain = true;
    unpadded.notes.push_back("an odd-sized chunk lacks the pad byte that should follow it");
    return unpadded;
}

std::string DescribeWave(const WaveInspection& wave)
{
    std::string text;
    if (const char* name = formatName(wave.formatTag))
        text = wave.formatTag == kPcm ? name : "format tag " + hexTag(wave.formatTag) + " (" + name + ")";
    else
        text = "format tag " + hexTag(wave.formatTag);
    text += ", " + std::to_string(wave.channels) + (wave.channels == 1 ? " channel" : " channels");
    text += ", " + std::to_string(wave.sampleRate) + " Hz";
    if (wave.bitsPerSample != 0)
        text += ", " + std::to_string(wave.bitsPerSample) + " bits";
    if (wave.centiseconds >= 0) {
        const std::int64_t hundredths = wave.centiseconds % 100;
        text += ", " + std::to_string(wave.centiseconds / 100) + (hundredths < 10 ? ".0" : ".") +
                std::to_string(hundredths) + " s";
    } else {
        text += ", length unknown";
    }
    return text;
}

}  // namespace doctor
