// A libFuzzer target for the doctor's trace reader: its input is a trace
// file, as the library writes it or not. Besides the sanitizers' checks:
// every line is an event, a header or counted as not understood, and an
// event is exactly what its parts spell when written out again, so the
// reader neither drops nor invents a part of a line; and every event belongs
// to a copy of the library the trace knows, by a tag the library could write.

#include "ReaderCheck.h"
#include "TraceFile.h"

#include <cstdint>
#include <string>

namespace {

std::string spelled(const doctor::TraceEvent& event)
{
    std::string line = event.operation + "(";
    for (size_t i = 0; i < event.arguments.size(); ++i)
        line += (i == 0 ? "" : ", ") + event.arguments[i];
    line += ") -> " + std::to_string(event.answer);
    switch (event.outcome) {
    case doctor::TraceOutcome::None:
        break;
    case doctor::TraceOutcome::Refused:
        line += " refused: " + event.detail;
        break;
    case doctor::TraceOutcome::Path:
        line += " path \"" + event.detail + "\"";
        break;
    case doctor::TraceOutcome::Stored:
        line += " stored \"" + event.detail + "\"";
        break;
    case doctor::TraceOutcome::EngineFound:
        line += " engine found, " + event.detail;
        break;
    }
    return line;
}

size_t words(const std::string& text)
{
    size_t count = 1;
    for (const char c : text)
        count += c == ' ' ? 1 : 0;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    doctor::Trace trace;
    std::string error;
    if (!doctor::ReadTrace(reinterpret_cast<const char*>(data), size, trace, error)) {
        READER_REQUIRE(!error.empty(), "a refusal without its reason");
        return 0;
    }
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' ? 1 : 0;
    lines += size > 0 && data[size - 1] != '\n' ? 1 : 0;
    READER_REQUIRE(trace.events.size() + trace.headerLines + trace.unreadableLines <= lines,
                   "more lines read than the file has");
    READER_REQUIRE(trace.headerLines >= 1, "a trace read without its header");
    size_t previous = 0;
    for (const doctor::TraceEvent& event : trace.events) {
        READER_REQUIRE(spelled(event) == event.line, "an event that does not spell its line");
        READER_REQUIRE(event.copy < trace.copies.size(), "an event of no copy");
        READER_REQUIRE(event.tag.size() <= 16 &&
                           event.tag.find_first_not_of("0123456789abcdef") == std::string::npos,
                       "a tag the library never writes");
        READER_REQUIRE(event.lineNumber > previous && event.lineNumber <= lines,
                       "events out of order");
        previous = event.lineNumber;
        if (event.outcome == doctor::TraceOutcome::Refused)
            READER_REQUIRE(words(doctor::ReasonRule(event.detail)) == words(event.detail),
                           "a rule that is not its reason with a number taken out");
    }
    return 0;
}
