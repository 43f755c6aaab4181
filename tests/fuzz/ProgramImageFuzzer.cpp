// A libFuzzer target for the doctor's reader of program and library headers
// and version resources: its input is any file a player may drop on the
// doctor. The reader must answer without reading outside it (the sanitizers
// watch), and what it reports must make sense.

#include "ProgramFile.h"
#include "ReaderCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    doctor::WindowsImage image;
    if (doctor::ReadWindowsImage(data, size, image)) {
        READER_REQUIRE(image.bits == 0 || image.bits == 32 || image.bits == 64,
                       "a bitness that is none");
        READER_REQUIRE(image.hasVersion || !image.debugBuild, "a build without a version resource");
        READER_REQUIRE(!doctor::VersionText(image).empty(), "a version without text");
    } else {
        READER_REQUIRE(!image.hasVersion && image.bits == 0, "a refusal with findings");
    }
    READER_REQUIRE(!doctor::IsLinuxProgram(data, size) || (size >= 4 && data[0] == 0x7f),
                   "a program without its magic");
    return 0;
}
