// A libFuzzer target for the doctor's log reader: its input is a log file,
// as the connector and the engine write it or not. Every entry it reads is
// made of lines the file holds, none empty.

#include "LogFile.h"
#include "ReaderCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const doctor::LogFile log = doctor::ReadLog(text, size);
    const std::string all(text, size);
    size_t lines = 0;
    for (const std::vector<std::string>& entry : log.entries) {
        for (const std::string& line : entry) {
            READER_REQUIRE(!line.empty() && all.find(line) != std::string::npos,
                           "an entry's line the file does not hold");
            READER_REQUIRE(line.find('\n') == std::string::npos, "a line with its line end");
            ++lines;
        }
    }
    READER_REQUIRE(lines + log.entries.size() <= size, "more lines than bytes");
    READER_REQUIRE(!log.banner || doctor::LooksLikeLog(text, size), "a banner that is no log");
    return 0;
}
