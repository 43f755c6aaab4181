// A libFuzzer target for the doctor's trace reader: its input is a trace
// file, as the library writes it or not, read line by line as the doctor
// reads it. Besides the sanitizers' checks: an event is exactly what its
// parts spell when written out again, so the reader neither drops nor
// invents a part of a line; every event belongs to a copy of the library the
// trace knows, by a tag the library could write; and a refusal's rule is its
// reason with a number taken out.

#include "ReaderCheck.h"
#include "Text.h"
#include "TraceFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string spelled(const doctor::TraceEvent& event)
{
    std::string line = std::string(event.operation) + "(";
    for (size_t i = 0; i < event.arguments.size(); ++i)
        line += std::string(i == 0 ? "" : ", ") + std::string(event.arguments[i]);
    line += ") -> " + std::to_string(event.answer);
    const std::string detail(event.detail);
    switch (event.outcome) {
    case doctor::TraceOutcome::None:
        break;
    case doctor::TraceOutcome::Refused:
        line += " refused: " + detail;
        break;
    case doctor::TraceOutcome::Path:
        line += " path \"" + detail + "\"";
        break;
    case doctor::TraceOutcome::Stored:
        line += " stored \"" + detail + "\"";
        break;
    case doctor::TraceOutcome::EngineFound:
        line += " engine found, " + detail;
        break;
    }
    return line;
}

size_t words(std::string_view text)
{
    size_t count = 1;
    for (const char c : text)
        count += c == ' ' ? 1 : 0;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    doctor::TraceReader reader;
    size_t start = 0;
    size_t number = 0;
    while (start < all.size()) {
        const std::string_view line = doctor::NextLine(all, start);
        doctor::TraceEvent event;
        if (reader.Read(line, ++number, event) != doctor::TraceReader::Line::Event)
            continue;
        READER_REQUIRE(spelled(event) == event.line, "an event that does not spell its line");
        READER_REQUIRE(event.copy < reader.copies().size(), "an event of no copy");
        READER_REQUIRE(event.tag.size() <= 16 &&
                           event.tag.find_first_not_of("0123456789abcdef") == std::string::npos,
                       "a tag the library never writes");
        if (event.outcome == doctor::TraceOutcome::Refused)
            READER_REQUIRE(words(doctor::ReasonRule(event.detail)) == words(event.detail),
                           "a rule that is not its reason with a number taken out");
    }
    return 0;
}
