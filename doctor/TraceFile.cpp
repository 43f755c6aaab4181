// Reading the trace: see TraceFile.h. The parser takes a line apart by the
// format's own grammar, so that a line it accepts is exactly what its parts
// spell when written out again.

#include "TraceFile.h"
#include "TextLines.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string_view>

namespace doctor {

namespace {

constexpr std::string_view kStopped = "stopped after ";
constexpr std::string_view kStoppedEnd = " lines";
constexpr std::string_view kAnswer = ") -> ";
constexpr std::string_view kRefused = "refused: ";
constexpr std::string_view kPath = "path \"";
constexpr std::string_view kStored = "stored \"";
constexpr std::string_view kEngineFound = "engine found, ";
constexpr std::string_view kCut = " (cut)";

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the signed decimal at the start of `text`, written as the
// library writes one (no plus sign, no leading zeros, no "-0"), that fits
// in 32 bits; 0 when there is none.
size_t integerLength(std::string_view text, int* value = nullptr)
{
    size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t first = at;
    std::int64_t magnitude = 0;
    while (at < text.size() && isDigit(text[at]) && at - first < 11) {
        magnitude = magnitude * 10 + (text[at] - '0');
        ++at;
    }
    const size_t digits = at - first;
    if (digits == 0 || (digits > 1 && text[first] == '0') || (first == 1 && magnitude == 0))
        return 0;
    const std::int64_t number = first == 1 ? -magnitude : magnitude;
    if (number < INT32_MIN || number > INT32_MAX)
        return 0;
    if (value != nullptr)
        *value = static_cast<int>(number);
    return at;
}

bool isInteger(std::string_view text)
{
    return !text.empty() && integerLength(text) == text.size();
}

// The length of a quoted text at the start of `text`, quotes included: no
// quote and no byte below 0x20 inside (the library writes '?' for them).
size_t quotedLength(std::string_view text)
{
    if (text.empty() || text[0] != '"')
        return 0;
    for (size_t at = 1; at < text.size(); ++at) {
        if (text[at] == '"')
            return at + 1;
        if (static_cast<unsigned char>(text[at]) < 0x20)
            return 0;
    }
    return 0;
}

// "<Operation>(<arguments>) -> <answer>[ <outcome>]". False when the line
// keeps not to it.
bool readEvent(std::string_view line, TraceEvent& event)
{
    size_t at = 0;
    while (at < line.size() && (isDigit(line[at]) || line[at] == '_' ||
                                (line[at] >= 'A' && line[at] <= 'Z') ||
                                (line[at] >= 'a' && line[at] <= 'z')))
        ++at;
    if (at == 0 || at >= line.size() || line[at] != '(')
        return false;
    event.operation = std::string(line.substr(0, at));
    std::string_view rest = line.substr(at + 1);

    // Arguments: null, vessel, a number or a quoted text, perhaps cut.
    bool first = true;
    while (!startsWith(rest, kAnswer)) {
        if (!first) {
            if (!startsWith(rest, ", "))
                return false;
            rest.remove_prefix(2);
        }
        first = false;
        size_t length = 0;
        if (startsWith(rest, "null"))
            length = 4;
        else if (startsWith(rest, "vessel"))
            length = 6;
        else if ((length = quotedLength(rest)) != 0) {
            if (startsWith(rest.substr(length), kCut))
                length += kCut.size();
        } else
            length = integerLength(rest);
        if (length == 0)
            return false;
        event.arguments.emplace_back(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    rest.remove_prefix(kAnswer.size());
    const size_t answerLength = integerLength(rest, &event.answer);
    if (answerLength == 0)
        return false;
    rest.remove_prefix(answerLength);
    if (rest.empty())
        return true;
    if (rest[0] != ' ')
        return false;
    rest.remove_prefix(1);

    auto quotedTo = [&](std::string_view start, TraceOutcome outcome) {
        const std::string_view quoted = rest.substr(start.size() - 1);
        if (quotedLength(quoted) != quoted.size())
            return false;
        event.outcome = outcome;
        event.detail = std::string(quoted.substr(1, quoted.size() - 2));
        return true;
    };
    if (startsWith(rest, kRefused) && rest.size() > kRefused.size()) {
        event.outcome = TraceOutcome::Refused;
        event.detail = std::string(rest.substr(kRefused.size()));
        return true;
    }
    if (startsWith(rest, kPath))
        return quotedTo(kPath, TraceOutcome::Path);
    if (startsWith(rest, kStored))
        return quotedTo(kStored, TraceOutcome::Stored);
    if (startsWith(rest, kEngineFound) && rest.size() > kEngineFound.size()) {
        event.outcome = TraceOutcome::EngineFound;
        event.detail = std::string(rest.substr(kEngineFound.size()));
        return true;
    }
    return false;
}

// The length of the "[<tag>] " that starts `line`, 0 when none: 1 to 16
// lowercase hexadecimal digits, as the library writes a copy's tag.
size_t tagLength(std::string_view line)
{
    if (line.empty() || line[0] != '[')
        return 0;
    size_t at = 1;
    while (at < line.size() && at <= 16 &&
           (isDigit(line[at]) || (line[at] >= 'a' && line[at] <= 'f')))
        ++at;
    return at > 1 && line.substr(at, 2) == "] " ? at + 2 : 0;
}

// Which copy wrote each tag's lines, as the headers so far say.
struct CopiesByTag {
    std::map<std::string, size_t, std::less<>> copyOfTag;

    size_t copyFor(std::string_view tag, Trace& trace)
    {
        const auto found = copyOfTag.find(tag);
        if (found != copyOfTag.end())
            return found->second;
        // Lines whose header is not in this file: a copy of their own.
        trace.copies.emplace_back();
        return copyOfTag[std::string(tag)] = trace.copies.size() - 1;
    }

    void readHeader(std::string_view tag, std::string_view text, Trace& trace)
    {
        ++trace.headerLines;
        if (startsWith(text, kStopped) && text.size() > kStopped.size() + kStoppedEnd.size() &&
            text.substr(text.size() - kStoppedEnd.size()) == kStoppedEnd &&
            isInteger(text.substr(kStopped.size(),
                                  text.size() - kStopped.size() - kStoppedEnd.size()))) {
            trace.stopped = true;
            trace.copies[copyFor(tag, trace)].stopped = true;
            return;
        }
        size_t copy = 0;
        while (copy < trace.copies.size() && trace.copies[copy].library != text)
            ++copy;
        if (copy == trace.copies.size())
            trace.copies.push_back(TraceCopy{std::string(text), false});
        copyOfTag[std::string(tag)] = copy;
    }
};

}  // namespace

bool ReadTrace(const char* text, size_t size, Trace& trace, std::string& error)
{
    const std::string_view all(text, size);
    const std::string_view header = kTraceHeader;
    CopiesByTag copies;
    size_t start = 0;
    size_t lineNumber = 0;
    while (start < all.size()) {
        std::string_view line = NextLine(all, start);
        ++lineNumber;
        const size_t tagged = tagLength(line);
        const std::string_view tag = tagged == 0 ? std::string_view() : line.substr(1, tagged - 3);
        line.remove_prefix(tagged);
        if (lineNumber == 1 && !startsWith(line, header)) {
            error = "not a DynamicKelvara trace (its first line is not a \"DynamicKelvara trace: \" header)";
            return false;
        }
        if (line.empty())
            continue;
        if (startsWith(line, header)) {
            copies.readHeader(tag, line.substr(header.size()), trace);
            continue;
        }
        TraceEvent event;
        event.lineNumber = lineNumber;
        event.line = std::string(line);
        if (readEvent(line, event)) {
            event.tag = std::string(tag);
            event.copy = copies.copyFor(tag, trace);
            trace.events.push_back(std::move(event));
        } else if (trace.unreadableLines++ == 0) {
            trace.firstUnreadableLine = lineNumber;
            trace.firstUnreadable = std::string(line);
        }
    }
    if (lineNumber == 0) {
        error = "not a DynamicKelvara trace (it is empty)";
        return false;
    }
    return true;
}

std::string ReasonRule(const std::string& reason)
{
    std::string rule;
    size_t start = 0;
    while (start <= reason.size()) {
        size_t end = reason.find(' ', start);
        if (end == std::string::npos)
            end = reason.size();
        const std::string_view word = std::string_view(reason).substr(start, end - start);
        const bool offending =
            isInteger(word) && std::string_view(reason).substr(end, 4) == " is ";
        if (start != 0)
            rule += ' ';
        rule += offending ? std::string_view("N") : word;
        start = end + 1;
    }
    return rule;
}

}  // namespace doctor
