// A libFuzzer target for the doctor's trace reader: its input is a trace
// file, as the library writes it or not, read line by line as the doctor
// reads it. Besides the sanitizers' checks: an event is exactly what its
// parts spell when written out again, so the reader neither drops nor
// invents a part of a line; every event belongs to a copy of the library the
// trace knows, by a tag the library could write; and a refusal's rule is its
// reason with a number taken out. The same bytes read as a stream, a few at
// a time and with a small line limit, give the same lines, each cut to that
// limit.

#include "ReaderCheck.h"
#include "Text.h"
#include "TraceFile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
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

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
};

size_t fewBytes(void* context, unsigned char* buffer, size_t size)
{
    Source& source = *static_cast<Source*>(context);
    size_t length = source.size - source.at < 7 ? source.size - source.at : 7;
    length = length < size ? length : size;
    std::memcpy(buffer, source.data + source.at, length);
    source.at += length;
    return length;
}

void checkStream(const std::string_view all)
{
    constexpr size_t kLimit = 64;
    std::vector<std::string_view> walked;
    for (size_t start = 0; start < all.size();)
        walked.push_back(doctor::NextLine(all, start).substr(0, kLimit));
    Source source{reinterpret_cast<const uint8_t*>(all.data()), all.size(), 0};
    doctor::LineStream stream(fewBytes, &source, doctor::TextEncoding::Bytes, kLimit, false);
    std::string_view line;
    size_t count = 0;
    while (stream.Next(line)) {
        READER_REQUIRE(count < walked.size() && line == walked[count], "a streamed line unlike the walked one");
        ++count;
    }
    READER_REQUIRE(count == walked.size(), "a stream that lost lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    doctor::TraceReader reader;
    size_t start = 0;
    while (start < all.size()) {
        const std::string_view line = doctor::NextLine(all, start);
        doctor::TraceEvent event;
        if (reader.Read(line, event) != doctor::TraceReader::Line::Event)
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
    checkStream(all);
    return 0;
}
