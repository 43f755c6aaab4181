// WaveFile.h - what a wave file holds, read from its bytes: the RIFF chunks
// are walked with every bound checked against the file's size, since a file
// cut short or damaged is just what the doctor is looking for.

#ifndef DOCTOR_WAVEFILE_H
#define DOCTOR_WAVEFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace doctor {

struct WaveInspection {
    std::vector<std::string> problems;  // each keeps the engine from playing it
    std::vector<std::string> notes;     // worth knowing, but it may well play
    // Another sound format named .wav ("OGG", "MP3", "FLAC", "AIFF"); null
    // for a wave file or a file of no format known.
    const char* otherFormat = nullptr;
    bool notAWave = false;  // no RIFF/WAVE header at all (problems says so)
    // Whether the engine plays it is not certain: it is written in a way some
    // readers take and others refuse (a note says which).
    bool uncertain = false;
    // The chunks that matter were not all among the bytes read: the verdict
    // on the rest is open (a note says so).
    bool partlyRead = false;

    // From the fmt chunk, when there is a readable one.
    bool hasFormat = false;
    unsigned formatTag = 0;  // the sub-format's tag for an extensible format
    unsigned channels = 0;
    std::uint32_t sampleRate = 0;
    unsigned bitsPerSample = 0;
    // From the data chunk, when there is one: where its samples start and how
    // many bytes of them the chunk promises.
    bool hasData = false;
    std::uint64_t dataOffset = 0;
    std::uint32_t dataSize = 0;
    // The samples' length in hundredths of a second; negative when unknown.
    std::int64_t centiseconds = -1;
};

// Inspects a file of `fileSize` bytes whose first `size` bytes are in
// `data` (size <= fileSize): the chunks that matter come first in every
// wave file seen in practice, so a very large file need not be read whole.
WaveInspection InspectWave(const unsigned char* data, size_t size, std::uint64_t fileSize);

// One line for a file without problems: "PCM, 2 channels, 44100 Hz, 16 bits, 1.50 s".
std::string DescribeWave(const WaveInspection& wave);

}  // namespace doctor

#endif
