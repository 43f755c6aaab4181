// A libFuzzer target for the doctor's reader of program and library headers
// and version resources: its input is any file a player may drop on the
// doctor. The reader must answer without reading outside it (the sanitizers
// watch), and what it reports must make sense.

#include "Evidence.h"
#include "ProgramFile.h"
#include "ReaderCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Its headers alone, as a dropped file is told by its first bytes:
    // never cut short or damaged for what was not read.
    doctor::ProgramImage headers;
    doctor::ReadProgramImage(data, size, doctor::kHeadersOnly, headers);
    READER_REQUIRE(headers.shape != doctor::ImageShape::CutShort &&
                       headers.shape != doctor::ImageShape::Damaged,
                   "judged by its headers alone as cut short or damaged");
    READER_REQUIRE(headers.hasVersion || !headers.debugBuild, "a build without a version resource");
    READER_REQUIRE(!doctor::IsLinuxProgram(data, size) || (size >= 4 && data[0] == 0x7f),
                   "a program without its magic");

    // What the loader would make of it, read whole and as the head of a
    // file twice its size (which is never cut short or damaged for that).
    for (const std::uint64_t fileSize : {std::uint64_t{size}, std::uint64_t{size} * 2 + 1}) {
        doctor::ProgramImage program;
        doctor::ExportNames names;
        const bool loadable = doctor::ReadProgramImage(data, size, fileSize, program, &names);
        READER_REQUIRE(loadable == (program.shape == doctor::ImageShape::Program ||
                                    program.shape == doctor::ImageShape::Library),
                       "an answer that disagrees with the shape");
        READER_REQUIRE(program.shape != doctor::ImageShape::Unread, "a file left unread");
        READER_REQUIRE((program.shape == doctor::ImageShape::Empty) == (fileSize == 0),
                       "empty and not, or not empty and empty");
        READER_REQUIRE(program.bits == 0 || program.bits == 32 || program.bits == 64,
                       "a bitness that is none");
        READER_REQUIRE(program.exportsInstance ==
                           (names.count("CreateInstance") != 0 && names.count("DestroyInstance") != 0),
                       "CreateInstance and DestroyInstance said and not found");
        READER_REQUIRE(loadable || (!program.productDynamicKelvara && !program.hasVersion),
                       "a version read from a file that cannot load");
        READER_REQUIRE(program.imports.size() <= 2 * 4096, "more imports than the tables hold");
        READER_REQUIRE(names.size() <= doctor::kKeptExportNames + 2 && names.size() <= program.exportNames,
                       "names kept past their cap, or more kept than counted");
        if (fileSize > size)
            READER_REQUIRE(program.shape != doctor::ImageShape::Damaged,
                           "judged damaged by what was not read");
    }
    return 0;
}
