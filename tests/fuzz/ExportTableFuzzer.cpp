// A libFuzzer target for the doctor's export-table reader: its input is a
// library file, ELF or Windows DLL, whole or damaged. The reader must answer
// every one without reading outside it (the sanitizers watch), and what it
// reports must make sense.

#include "ProgramFile.h"
#include "ReaderCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    doctor::ExportNames names;
    std::string kind;
    std::string error;
    int bits = -1;
    if (doctor::ReadExportTable(data, size, names, kind, bits, error)) {
        READER_REQUIRE(error.empty(), "an error beside a library that was read");
        READER_REQUIRE(!kind.empty(), "a library read without saying what it is");
        READER_REQUIRE(bits == 0 || bits == 32 || bits == 64, "a bitness that is none");
        for (const std::string& name : names)
            READER_REQUIRE(!name.empty() && name.size() < size, "a name the file cannot hold");
    } else {
        READER_REQUIRE(!error.empty() && error.find('\n') == std::string::npos,
                       "a refusal without its one-line reason");
    }
    return 0;
}
