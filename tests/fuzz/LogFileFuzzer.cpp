// A libFuzzer target for the doctor's log reader: its input is a log file,
// as the connector and the engine write it or not, read whole and as a tail.
// Every entry it reads is made of lines the file holds, none empty, none
// holding a line end or a NUL, none longer than the reader keeps.

#include "LogFile.h"
#include "ReaderCheck.h"

#include <cstdint>
#include <string>

namespace {

void check(const char* text, size_t size, bool fromStart)
{
    const doctor::LogFile log = doctor::ReadLog(text, size, fromStart);
    const std::string all(text, size);
    size_t lines = 0;
    for (const std::vector<std::string>& entry : log.entries) {
        for (const std::string& line : entry) {
            READER_REQUIRE(!line.empty() && all.find(line) != std::string::npos,
                           "an entry's line the file does not hold");
            READER_REQUIRE(line.find('\n') == std::string::npos, "a line with its line end");
            READER_REQUIRE(line.find('\0') == std::string::npos, "a line with a NUL");
            READER_REQUIRE(line.size() <= doctor::kMaxLogLine, "a line kept whole past its limit");
            ++lines;
        }
    }
    READER_REQUIRE(lines + log.entries.size() <= size, "more lines than bytes");
    READER_REQUIRE(log.share.foreign <= log.share.lines && lines <= log.share.lines,
                   "more foreign lines than lines, or entries' lines not counted");
    READER_REQUIRE(!log.banner || (fromStart && doctor::LooksLikeLog(text, size)),
                   "a banner that is no log");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    check(text, size, true);
    check(text, size, false);
    return 0;
}
