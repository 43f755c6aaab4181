// A libFuzzer target for the doctor's reading of a library's export table
// and what it says of it: its input is a library file, ELF or Windows DLL,
// whole or damaged. The reader must answer every one without reading
// outside it (the sanitizers watch), and what it reports must make sense.

#include "Evidence.h"
#include "ProgramFile.h"
#include "ReaderCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    doctor::ProgramImage image;
    doctor::ExportNames names;
    std::string words;
    doctor::ReadProgramImage(data, size, size, image, &names);
    if (doctor::DescribeLibrary(image, words)) {
        READER_REQUIRE(words.rfind("not a library", 0) != 0, "a refusal beside a library that was read");
        READER_REQUIRE(!words.empty(), "a library read without saying what it is");
        READER_REQUIRE(image.bits == 0 || image.bits == 32 || image.bits == 64, "a bitness that is none");
        for (const std::string& name : names)
            READER_REQUIRE(!name.empty() && name.size() < size, "a name the file cannot hold");
    } else {
        READER_REQUIRE(words.rfind("not a library", 0) == 0 && words.find('\n') == std::string::npos,
                       "a refusal without its one-line reason");
    }
    return 0;
}
