// The text readers Gather calls: see Gather.h. Both read through
// TextFile.h's or FileChecks.h's one file reader, and hand over facts.

#include "Gather.h"

#include "FileChecks.h"
#include "LogFile.h"
#include "Progress.h"
#include "Text.h"
#include "TextFile.h"
#include "Texts.h"
#include "TraceFile.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace doctor {

namespace {

// The newest part of a log that is read: tens of thousands of entries.
constexpr std::uint64_t kLogTail = 1024u * 1024u;

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The parts of a log read: the newest bytes before the launch (Earlier, or
// Unknown outside launch mode) and those the run appended (Now).
struct LogPart {
    std::uint64_t from;
    std::uint64_t to;
    When when;
    bool fromLineStart;  // else its first bytes are the rest of a line cut in two
};

// Each part's newest bytes only, as many characters in every encoding; the
// bytes left out are recorded in e.logText.
std::vector<LogPart> logParts(std::uint64_t size, TextEncoding encoding, Evidence& e)
{
    const bool bytes = encoding == TextEncoding::Bytes || encoding == TextEncoding::Utf8Bom;
    const std::uint64_t tail = bytes ? kLogTail : 2 * kLogTail;
    auto tailOf = [&](std::uint64_t from, std::uint64_t to) {
        from = to - from > tail ? to - tail : from;
        return bytes ? from : from & ~std::uint64_t{1};  // UTF-16: whole units
    };
    const LaunchFacts& launch = e.launch;
    const bool split = launch.logLengthKnown && launch.logLengthAtStart <= size;
    const std::uint64_t now = split ? launch.logLengthAtStart : size;
    const std::uint64_t from = tailOf(0, now);
    const When before = launch.logLengthKnown ? When::Earlier : When::Unknown;
    std::vector<LogPart> parts{{from, now, before, from == 0}};
    TextRead& text = e.logText;
    text.read = true;
    text.size = size;
    text.tailStart = from;
    if (from != 0)
        text.cuts.push_back({TextRead::Limit::Bytes, from, tail});
    if (now < size) {
        // The run's own part starts where the file ended before it.
        const std::uint64_t start = tailOf(now, size);
        parts.push_back({start, size, When::Now, start == now});
        if (start != now)
            text.cuts.push_back({TextRead::Limit::Bytes, start - now, tail});
    }
    return parts;
}

// Reads one part's entries; false on a read error.
bool readLogPart(std::FILE* file, const LogPart& part, TextEncoding encoding, Evidence& e,
                 FormatShare& share)
{
    std::vector<unsigned char> data(static_cast<size_t>(part.to - part.from));
    if (!SeekTo(file, part.from) || std::fread(data.data(), 1, data.size(), file) != data.size())
        return false;
    // A byte order mark is only at the file's start.
    const bool bom = encoding == TextEncoding::Utf8Bom && part.from != 0;
    const std::string text = TextAs(data.data(), data.size(), bom ? TextEncoding::Bytes : encoding);
    data = std::vector<unsigned char>();
    const bool cr = text.find('\r') != std::string::npos, lf = text.find('\n') != std::string::npos;
    e.log.crOnly = e.log.crOnly || (cr && !lf);
    const LogFile log = ReadLog(text.data(), text.size(), part.fromLineStart);
    share.lines += log.share.lines;
    share.foreign += log.share.foreign;
    for (const std::vector<std::string>& entry : log.entries) {
        const LogMessage message = entry.empty() ? LogMessage::Other : MessageOf(entry[0]);
        if (message != LogMessage::Other)
            e.logEntries.push_back(LogEntry{message, entry[0], part.when, 1});
        else if (!entry.empty())
            ++e.log.otherEntries;
    }
    return true;
}

}  // namespace

FileRead GatherLog(const std::string& path, Evidence& e)
{
    FileRead record{static_cast<unsigned char>(Unread::What::Log), path, ReadState::NotFound, "", 0};
    e.log.path = path;
    if (!IsFile(path) && !IsFolder(path))
        return record;
    std::uint64_t size = 0;
    std::FILE* file = OpenForReading(path, size, record.detail);
    if (file == nullptr) {
        record.state = IsFolder(path) ? ReadState::IsFolder : ReadState::Locked;
        record.detail = record.state == ReadState::IsFolder ? std::string() : record.detail;
        return record;
    }
    record.state = size == 0 ? ReadState::Empty : ReadState::Read;
    e.logRead = true;
    e.log.present = true;
    unsigned char start[256] = {};
    const TextEncoding encoding = EncodingOf(start, std::fread(start, 1, sizeof start, file));
    e.log.encoding = static_cast<LogFacts::Encoding>(encoding);
    const size_t entriesBefore = e.logEntries.size();
    const size_t otherBefore = e.log.otherEntries;
    FormatShare share;
    for (const LogPart& part : logParts(size, encoding, e)) {
        if (part.to > part.from && !readLogPart(file, part, encoding, e, share)) {
            record = {record.what, path, ReadState::Locked, "cannot read: read error", 0};
            break;
        }
    }
    std::fclose(file);
    // Mostly not a log (random bytes, another file under its name): it could
    // not be read, and none of it counts as entries.
    if (share.lines != 0 && share.MostlyForeign()) {
        e.logText.notInFormat = true;
        e.logEntries.resize(entriesBefore);
        e.log.otherEntries = otherBefore;
        e.logRead = false;
        record.state = ReadState::NotInFormat;
    }
    return record;
}

namespace {

Operation operationOf(std::string_view name)
{
    using Traced = connector::Operation;
    auto is = [name](Traced operation) { return name == connector::OperationName(operation); };
    if (is(Traced::ConnectToKelvaraDLL))
        return Operation::Connect;
    if (is(Traced::SetMyDefaultWaveDirectory))
        return Operation::SetDirectory;
    if (is(Traced::LoadVesselWave) || is(Traced::LoadVesselWave3d) ||
        is(Traced::LoadVesselWave3dEx) || is(Traced::ReplaceStockSound))
        return Operation::Load;
    return Operation::Other;
}

Refusal refusalOf(std::string_view reason)
{
    struct Known {
        const connector::TraceReason& reason;
        Refusal refusal;
    };
    static const Known kKnown[] = {
        {connector::kReasonNullVessel, Refusal::NullVessel},
        {connector::kReasonEngineNotLoaded, Refusal::EngineNotLoaded},
        {connector::kReasonEntriesMissing, Refusal::EntriesMissing},
        {connector::kReasonSoundId, Refusal::SoundId},
        {connector::kReasonWaveNumber, Refusal::WaveNumber},
        {connector::kReasonWaveType, Refusal::WaveType},
        {connector::kReasonOptionNumber, Refusal::OptionNumber},
        {connector::kReason3dArgumentZero, Refusal::ThreeDArgumentZero},
        {connector::kReasonFileNameMissing, Refusal::FileNameMissing},
        {connector::kReasonPathTooLong, Refusal::PathTooLong},
        {connector::kReasonDirectoryMissing, Refusal::DirectoryMissing},
        {connector::kReasonDirectoryPrefix, Refusal::DirectoryPrefix},
        {connector::kReasonDirectoryTooLong, Refusal::DirectoryTooLong},
    };
    for (const Known& known : kKnown) {
        const std::string_view before = known.reason.before;
        const std::string_view after = known.reason.after;
        if (StartsWith(reason, before) &&
            (known.reason.value != connector::TraceValue::None || reason.size() == before.size()) &&
            reason.size() >= before.size() + after.size() && endsWith(reason, after))
            return known.refusal;
    }
    const std::string_view notBound = connector::kReasonNotBound.after;
    if (reason.size() > notBound.size() && endsWith(reason, notBound))
        return Refusal::NotBound;
    return Refusal::Unknown;
}

Request requestOf(const TraceEvent& event, size_t copy)
{
    Request request;
    request.copy = copy;
    request.operation = operationOf(event.operation);
    request.answer = event.answer;
    request.line = std::string(event.line);
    request.soundIdMinusOne = !event.arguments.empty() && event.arguments[0] == "-1";
    if (event.outcome != TraceOutcome::EngineFound && event.outcome != TraceOutcome::Refused)
        return request;
    std::string_view file;
    const std::string_view rest = WithoutEngineFile(event.detail, file);
    request.engineFile = std::string(file);
    if (event.outcome == TraceOutcome::Refused)
        request.refusal = refusalOf(rest);
    else
        request.engineWithout3d = StartsWith(rest, connector::kTraceMissing);
    return request;
}

// One trace read line by line into Evidence. Its copies' indices start
// after those already recorded.
struct TraceGathering {
    explicit TraceGathering(Evidence& evidence) : e(evidence) {}
    Evidence& e;
    const size_t base = e.traceCopies.size();
    const size_t requestsBefore = e.requests.size();
    const size_t wavesBefore = e.waves.size();
    TraceReader reader;
    bool started = false;  // its header was seen
    FormatShare share;
    // Requests of one copy with the same line are one, with a count. A path
    // given to the engine is one sound file for every copy of the same
    // library, run after run; for a copy whose name is not known, its own.
    std::map<std::pair<size_t, std::string>, size_t> requestOf;
    std::map<std::pair<std::string, std::string>, size_t> waveOf;
    std::vector<std::pair<size_t, size_t>> pending;  // (request, copy): waves to attach
};

void addTraceEvent(TraceGathering& t, const TraceEvent& event)
{
    Evidence& e = t.e;
    const Request request = requestOf(event, t.base + event.copy);
    const auto key = std::make_pair(request.copy, request.line);
    const auto placed = t.requestOf.emplace(key, e.requests.size());
    if (placed.second)
        e.requests.push_back(request);
    else
        ++e.requests[placed.first->second].count;
    if (event.outcome != TraceOutcome::Path)
        return;
    const size_t index = placed.first->second;
    const std::string passed(event.detail);
    const std::string_view library = t.reader.Library(event.copy);
    const std::string whose = library.empty() ? "#" + std::to_string(event.copy) : std::string(library);
    const auto wave = t.waveOf.emplace(std::make_pair(passed, whose), e.waves.size());
    if (wave.second) {
        e.waves.emplace_back();
        e.waves.back().passed = passed;
    }
    Wave& found = e.waves[wave.first->second];
    ++found.loads;
    found.answeredZero += event.answer == 0 ? 1 : 0;
    e.requests[index].wave = wave.first->second;
    t.pending.push_back({index, event.copy});
}

// One line of the trace; false when its first line shows that it is none.
bool readTraceLine(TraceGathering& t, std::string_view line)
{
    if (!t.started && line.empty())
        return true;
    if (!t.started && !IsTraceStart(line)) {
        t.share.lines = t.share.foreign = 1;
        return false;
    }
    t.started = true;
    TraceEvent event;
    const TraceReader::Line kind = t.reader.Read(line, event);
    t.share.lines += kind == TraceReader::Line::Empty ? 0 : 1;
    t.share.foreign += kind == TraceReader::Line::Unreadable ? 1 : 0;
    if (kind == TraceReader::Line::Event)
        addTraceEvent(t, event);
    return true;
}

// The copies that wrote in the trace, with what their process lines say;
// answers the newest start time among them.
std::string addTraceCopies(const TraceReader& reader, Evidence& e)
{
    const char* const flavours[] = {connector::kTraceFlavourRelease, connector::kTraceFlavourDebug};
    std::string newest;
    for (size_t c = 0; c < reader.copies().size(); ++c) {
        TraceCopy copy;
        std::string library(reader.Library(c));
        for (const char* flavour : flavours) {
            const size_t length = std::strlen(flavour);
            if (library.size() > length && endsWith(library, flavour)) {
                copy.debug = flavour == connector::kTraceFlavourDebug;
                library.resize(library.size() - length);
            }
        }
        copy.library = library;
        copy.stopped = reader.copies()[c].stopped;
        ProcessFields fields;
        if (ReadProcessFields(reader.Process(c), fields)) {
            copy.newHeader = true;
            copy.codePage = fields.codePage;
            copy.hostBits = fields.bits;
            copy.startTime = fields.started;
            copy.hostProgram = fields.program;
            copy.hostCurrentFolder = fields.folder;
            if (!fields.library.empty())
                copy.library = fields.library;
            newest = std::max(newest, fields.started);
        }
        e.traceCopies.push_back(copy);
        ++filesLookedAt;
    }
    return newest;
}

// Now and earlier, by the processes' start times or launch mode's own; each
// copy's requests and sound files with it.
void timeTraceCopies(const TraceGathering& t, const std::string& newest)
{
    Evidence& e = t.e;
    for (size_t c = t.base; c < e.traceCopies.size(); ++c) {
        TraceCopy& copy = e.traceCopies[c];
        if (e.launch.launched)
            copy.when = When::Now;
        else if (!newest.empty() && !copy.startTime.empty())
            copy.when = copy.startTime == newest ? When::Now : When::Earlier;
    }
    for (Request& request : e.requests) {
        if (request.copy >= t.base && request.copy < e.traceCopies.size())
            request.when = e.traceCopies[request.copy].when;
    }
    // A sound file loaded in several runs is now when any of them is, not
    // known when one of them is not, and else earlier.
    auto later = [](When a, When b) {
        return a == When::Now || b == When::Now ? When::Now : std::min(a, b);
    };
    std::vector<bool> dated(e.waves.size(), false);
    for (const auto& [request, copy] : t.pending) {
        const TraceCopy& traceCopy = e.traceCopies[t.base + copy];
        const size_t w = e.requests[request].wave;
        Wave& wave = e.waves[w];
        wave.addOn = AddOnOf(traceCopy.library, traceCopy.codePage);
        wave.when = dated[w] ? later(wave.when, traceCopy.when) : traceCopy.when;
        dated[w] = true;
    }
}

// The simulator, as the newest headers name it.
void simulatorFromTrace(Evidence& e)
{
    for (const TraceCopy& copy : e.traceCopies) {
        if (!copy.newHeader || copy.when == When::Earlier)
            continue;
        if (!copy.hostProgram.empty() && e.simulator.program.empty())
            e.simulator.program = copy.hostProgram;
        if (!copy.hostCurrentFolder.empty())
            e.simulator.currentFolder = copy.hostCurrentFolder;
        if (copy.hostBits != 0)
            e.simulator.bits = copy.hostBits;
        if (copy.codePage != 0)
            e.simulator.codePage = copy.codePage;
    }
}

}  // namespace

std::vector<unsigned long> TraceHostPids(const std::string& path)
{
    std::vector<unsigned long> pids;
    TextRead facts;
    std::string error;
    const std::string_view keyword = connector::kTraceProcess;
    ReadTextLines(path, kTraceBudget, [&](std::string_view line) {
        const size_t at = line.find(keyword);
        ProcessFields fields;
        if (at != std::string_view::npos &&
            ReadProcessFields(line.substr(at + keyword.size()), fields) && fields.pid != 0 &&
            std::find(pids.begin(), pids.end(), fields.pid) == pids.end())
            pids.push_back(fields.pid);
        return true;
    }, facts, error);
    return pids;
}

FileRead GatherTrace(const std::string& path, Evidence& e)
{
    FileRead record{static_cast<unsigned char>(Unread::What::Trace), path, ReadState::IsFolder, "", 0};
    if (IsFolder(path))
        return record;
    // Read within its budget, the newest lines at its end always among them.
    TraceGathering t(e);
    auto each = [&t](std::string_view line) { return readTraceLine(t, line); };
    if (!ReadTextLines(path, kTraceBudget, each, e.traceText, record.detail)) {
        record.state = IsFile(path) ? ReadState::Locked : ReadState::NotFound;
        return record;
    }
    // A file mostly not as the library writes it (random bytes, another
    // text under the trace's name) could not be read: none of it counts.
    if (t.share.lines != 0 && t.share.MostlyForeign()) {
        e.traceText.notInFormat = true;
        e.traceCopies.resize(t.base);
        e.requests.resize(t.requestsBefore);
        e.waves.resize(t.wavesBefore);
        record.state = ReadState::NotInFormat;
        return record;
    }
    // Nothing but empty lines: no trace, though not empty.
    record.state = t.started ? ReadState::Read : e.traceText.size > 0 ? ReadState::NotInFormat
                                                                       : ReadState::Empty;
    if (!t.started)
        return record;
    e.traceRead = true;
    timeTraceCopies(t, addTraceCopies(t.reader, e));
    record.linesNotInFormat = t.share.foreign;
    simulatorFromTrace(e);
    return record;
}

}  // namespace doctor
