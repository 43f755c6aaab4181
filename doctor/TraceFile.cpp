// Reading the trace: see TraceFile.h. The parser takes a line apart by the
// format's own grammar, as the connector's Trace.h defines it, so that a line
// it accepts is exactly what its parts spell when written out again.

#include "TraceFile.h"

#include "Text.h"
#include "Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace doctor {

namespace {

constexpr std::string_view kHeader = connector::kTraceHeader;
constexpr std::string_view kStoppedBefore = connector::kTraceStoppedBefore;
constexpr std::string_view kStoppedAfter = connector::kTraceStoppedAfter;
constexpr std::string_view kAnswer = connector::kTraceAnswer;
constexpr std::string_view kSeparator = connector::kTraceArgumentSeparator;
constexpr std::string_view kCut = connector::kTraceCut;
constexpr std::string_view kNull = connector::kTraceNull;
constexpr std::string_view kVessel = connector::kTraceVessel;
// The outcomes, each without the space that separates it from the answer.
constexpr std::string_view kRefused = std::string_view(connector::kTraceRefused).substr(1);
constexpr std::string_view kPath = std::string_view(connector::kTracePath).substr(1);
constexpr std::string_view kStored = std::string_view(connector::kTraceStored).substr(1);
constexpr std::string_view kEngineFound = connector::kTraceEngineFound;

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

// The arguments after "<Operation>(": null, vessel, a number or a quoted
// text, perhaps cut; `rest` moves past them, to the answer.
bool readArguments(std::string_view& rest, TraceEvent& event)
{
    for (bool first = true; !StartsWith(rest, kAnswer); first = false) {
        if (!first && !StartsWith(rest, kSeparator))
            return false;
        rest.remove_prefix(first ? 0 : kSeparator.size());
        size_t length = 0;
        if (StartsWith(rest, kNull))
            length = kNull.size();
        else if (StartsWith(rest, kVessel))
            length = kVessel.size();
        else if ((length = quotedLength(rest)) != 0)
            length += StartsWith(rest.substr(length), kCut) ? kCut.size() : 0;
        else
            length = integerLength(rest);
        if (length == 0)
            return false;
        event.arguments.push_back(rest.substr(0, length));
        rest.remove_prefix(length);
    }
    return true;
}

// The outcome after the answer and its space.
bool readOutcome(std::string_view rest, TraceEvent& event)
{
    auto after = [&](std::string_view start, TraceOutcome outcome, bool quoted) {
        if (!StartsWith(rest, start))
            return false;
        const std::string_view detail = rest.substr(start.size());
        if (detail.empty() || (quoted && quotedLength(detail) != detail.size()))
            return false;
        event.outcome = outcome;
        event.detail = quoted ? detail.substr(1, detail.size() - 2) : detail;
        return true;
    };
    return after(kRefused, TraceOutcome::Refused, false) || after(kPath, TraceOutcome::Path, true) ||
           after(kStored, TraceOutcome::Stored, true) ||
           after(kEngineFound, TraceOutcome::EngineFound, false);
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
    if (at == 0 || !StartsWith(line.substr(at), connector::kTraceArgumentsOpen))
        return false;
    event.operation = line.substr(0, at);
    std::string_view rest = line.substr(at + 1);
    if (!readArguments(rest, event))
        return false;
    rest.remove_prefix(kAnswer.size());
    const size_t answerLength = integerLength(rest, &event.answer);
    if (answerLength == 0)
        return false;
    rest.remove_prefix(answerLength);
    return rest.empty() || (rest[0] == ' ' && readOutcome(rest.substr(1), event));
}

// The length of the "[<tag>] " that starts `line`, 0 when none: 1 to 16
// lowercase hexadecimal digits, as the library writes a copy's tag.
size_t tagLength(std::string_view line)
{
    const std::string_view open = connector::kTraceTagOpen;
    const std::string_view close = connector::kTraceTagClose;
    if (!StartsWith(line, open))
        return 0;
    size_t at = open.size();
    while (at < line.size() && at - open.size() < connector::kTraceTagMaxDigits &&
           (isDigit(line[at]) || (line[at] >= 'a' && line[at] <= 'f')))
        ++at;
    return at > open.size() && StartsWith(line.substr(at), close) ? at + close.size() : 0;
}

// A tag's number: its hexadecimal digits, at most 16.
std::uint64_t tagNumber(std::string_view tag)
{
    std::uint64_t number = 0;
    for (const char c : tag)
        number = (number << 4) | static_cast<std::uint64_t>(isDigit(c) ? c - '0' : c - 'a' + 10);
    return number;
}

// FNV-1a: a library's name stands for the copy by this hash.
std::uint64_t nameHash(std::string_view name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// A process line's key as its field's text writes it: " bits=" is "bits".
constexpr std::string_view fieldKey(std::string_view field)
{
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    return field.substr(0, field.size() - 1);
}

}  // namespace

bool IsTraceStart(std::string_view line)
{
    return StartsWith(line.substr(tagLength(line)), kHeader);
}

bool IsTraceOpener(std::string_view line)
{
    return IsTraceStart(line) || StartsWith(line.substr(tagLength(line)), connector::kTraceProcess);
}

std::uint32_t TraceReader::addCopy(std::string_view library)
{
    const auto copy = static_cast<std::uint32_t>(copies_.size());
    copies_.emplace_back();
    named_.emplace_back();
    keep(named_.back().library, library);
    return copy;
}

// Keeps `text` in a copy's `field`, then forgets the oldest copies' names
// until the kept ones fit in kNamedBytes again.
void TraceReader::keep(std::string& field, std::string_view text)
{
    namedBytes_ = namedBytes_ - field.size() + text.size();
    field.assign(text);
    while (namedBytes_ > kNamedBytes && oldestNamed_ + 1 < named_.size()) {
        Named& oldest = named_[oldestNamed_++];
        namedBytes_ -= oldest.library.size() + oldest.process.size();
        oldest = Named();
    }
}

void TraceReader::bind(std::string_view tag, std::uint32_t copy)
{
    if (tag.empty())
        untaggedCopy_ = copy;
    else
        copyOfTag_[tagNumber(tag)] = copy;
}

size_t TraceReader::copyFor(std::string_view tag)
{
    if (tag.empty() && untaggedCopy_)
        return *untaggedCopy_;
    if (!tag.empty()) {
        const auto found = copyOfTag_.find(tagNumber(tag));
        if (found != copyOfTag_.end())
            return found->second;
    }
    // Lines whose header is not in this file: a copy of their own.
    const std::uint32_t copy = addCopy(std::string_view());
    bind(tag, copy);
    return copy;
}

void TraceReader::readHeader(std::string_view tag, std::string_view text)
{
    // "stopped after <count> lines": the copy's last line.
    const std::string_view stopped = kStoppedBefore.substr(kHeader.size());
    const std::string_view rest = StartsWith(text, stopped) ? text.substr(stopped.size()) : "";
    if (rest.size() > kStoppedAfter.size() &&
        rest.substr(rest.size() - kStoppedAfter.size()) == kStoppedAfter &&
        isInteger(rest.substr(0, rest.size() - kStoppedAfter.size()))) {
        copies_[copyFor(tag)].stopped = true;
        return;
    }
    const auto placed = copyOfLibrary_.emplace(nameHash(text),
                                               static_cast<std::uint32_t>(copies_.size()));
    if (placed.second)
        addCopy(text);
    else if (placed.first->second < oldestNamed_)  // its name forgotten: named again
        placed.first->second = addCopy(text);
    bind(tag, placed.first->second);
}

void TraceReader::readProcess(std::string_view tag, std::string_view text)
{
    auto copy = static_cast<std::uint32_t>(copyFor(tag));
    if (copy < named_.size() && !named_[copy].process.empty() && named_[copy].process != text) {
        // The same library in another process: a copy of its own.
        copy = addCopy(std::string(Library(copy)));
        bind(tag, copy);
    }
    if (copy >= oldestNamed_ && copy < named_.size())
        keep(named_[copy].process, text);
}

std::string_view TraceReader::Process(size_t copy) const
{
    return copy < named_.size() ? std::string_view(named_[copy].process) : std::string_view();
}

bool ReadProcessFields(std::string_view text, ProcessFields& fields)
{
    bool any = false;
    while (!text.empty()) {
        text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos || equals == 0)
            return any;
        const std::string_view key = text.substr(0, equals);
        text.remove_prefix(equals + 1);
        std::string value;
        if (!text.empty() && text[0] == '"') {
            const size_t length = quotedLength(text);
            if (length == 0)
                return false;
            value = std::string(text.substr(1, length - 2));
            text.remove_prefix(length);
        } else {
            const size_t end = std::min(text.find(' '), text.size());
            value = std::string(text.substr(0, end));
            text.remove_prefix(end);
        }
        any = true;
        if (value == connector::kTraceUnknown)
            continue;
        const unsigned long number = std::strtoul(value.c_str(), nullptr, 10);
        if (key == fieldKey(connector::kTraceFieldCodePage))
            fields.codePage = static_cast<unsigned>(number);
        else if (key == fieldKey(connector::kTraceFieldBits))
            fields.bits = number == 32 || number == 64 ? static_cast<int>(number) : 0;
        else if (key == fieldKey(connector::kTraceFieldProcessId))
            fields.pid = number;
        else if (key == fieldKey(connector::kTraceFieldStarted))
            fields.started = value;
        else if (key == fieldKey(connector::kTraceFieldProgram))
            fields.program = value;
        else if (key == fieldKey(connector::kTraceFieldFolder))
            fields.folder = value;
        else if (key == fieldKey(connector::kTraceFieldLibrary))
            fields.library = value;
    }
    return any;
}

std::string_view WithoutEngineFile(std::string_view detail, std::string_view& file)
{
    const std::string_view marker = connector::kTraceEngineFile;
    const size_t at = detail.rfind(marker);
    file = std::string_view();
    if (at == std::string_view::npos)
        return detail;
    const std::string_view quoted = detail.substr(at + marker.size());
    if (quoted.empty() || quotedLength(quoted) != quoted.size())
        return detail;
    file = quoted.substr(1, quoted.size() - 2);
    return detail.substr(0, at);
}

std::string_view TraceReader::Library(size_t copy) const
{
    return copy < named_.size() ? std::string_view(named_[copy].library) : std::string_view();
}

TraceReader::Line TraceReader::Read(std::string_view line, TraceEvent& event)
{
    const size_t tagged = tagLength(line);
    const std::string_view tag =
        tagged == 0 ? std::string_view()
                    : line.substr(1, tagged - 1 - std::string_view(connector::kTraceTagClose).size());
    line.remove_prefix(tagged);
    if (line.empty())
        return Line::Empty;
    if (StartsWith(line, kHeader)) {
        readHeader(tag, line.substr(kHeader.size()));
        return Line::Header;
    }
    const std::string_view process = connector::kTraceProcess;
    if (StartsWith(line, process)) {
        readProcess(tag, line.substr(process.size()));
        return Line::Process;
    }
    event = TraceEvent();
    event.line = line;
    if (!readEvent(line, event))
        return Line::Unreadable;
    event.tag = tag;
    event.copy = copyFor(tag);
    return Line::Event;
}

std::string ReasonRule(std::string_view reason)
{
    std::string rule;
    size_t start = 0;
    while (start <= reason.size()) {
        const size_t end = std::min(reason.find(' ', start), reason.size());
        const std::string_view word = reason.substr(start, end - start);
        const bool offending = isInteger(word) && reason.substr(end, 4) == " is ";
        if (start != 0)
            rule += ' ';
        rule += offending ? std::string_view("N") : word;
        start = end + 1;
    }
    return rule;
}

}  // namespace doctor
