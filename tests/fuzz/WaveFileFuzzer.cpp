// A libFuzzer target for the doctor's wave-file reader: its input is a wave
// file, whole or damaged. Each input is inspected three ways: as a whole
// file; with only its first part read, as the doctor reads a large file;
// and as the start of a far larger file. Besides the sanitizers' checks:
// whatever the reader accepts lies inside the file, and reading less of a
// file changes no verdict, it can only leave one open.

#include "ReaderCheck.h"
#include "WaveFile.h"

#include <cstdint>

namespace {

void checkAccepted(const doctor::WaveInspection& wave, std::uint64_t fileSize)
{
    if (!wave.problems.empty())
        return;
    if (wave.hasData)
        READER_REQUIRE(wave.dataOffset <= fileSize && wave.dataSize <= fileSize - wave.dataOffset,
                       "a data chunk accepted past the end of the file");
    if (wave.hasFormat) {
        READER_REQUIRE(wave.channels > 0 && wave.sampleRate > 0, "a format accepted without sound");
        READER_REQUIRE(!doctor::DescribeWave(wave).empty(), "a file accepted without description");
    }
}

bool sameVerdict(const doctor::WaveInspection& a, const doctor::WaveInspection& b)
{
    return a.partlyRead == b.partlyRead && a.problems == b.problems && a.notes == b.notes && a.hasFormat == b.hasFormat &&
           a.formatTag == b.formatTag && a.channels == b.channels &&
           a.sampleRate == b.sampleRate && a.bitsPerSample == b.bitsPerSample &&
           a.hasData == b.hasData && a.dataOffset == b.dataOffset &&
           a.dataSize == b.dataSize && a.centiseconds == b.centiseconds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const doctor::WaveInspection whole = doctor::InspectWave(data, size, size);
    checkAccepted(whole, size);
    READER_REQUIRE(!whole.partlyRead, "a file read whole but not judged");

    // The doctor reads a long file's first part only.
    const size_t part = size / 2 + (size > 0 ? data[size - 1] % 16 : 0);
    const doctor::WaveInspection start = doctor::InspectWave(data, part < size ? part : size, size);
    checkAccepted(start, size);
    if (!start.partlyRead)
        READER_REQUIRE(sameVerdict(whole, start), "reading less of a file changed its verdict");

    // These bytes as the start of a file of 4 GiB more.
    const std::uint64_t larger = std::uint64_t{size} + 0xFFFFFFFFu + 1u;
    checkAccepted(doctor::InspectWave(data, size, larger), larger);
    return 0;
}
