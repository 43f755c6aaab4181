// The readers that fill Evidence: see Gather.h. Every file is read through
// FileChecks.h's one file reader, every text through Text.h's line walk.

#include "Gather.h"

#include "Connector.h"
#include "ConnectorLog.h"
#include "EngineEntries.h"
#include "EngineImage.h"
#include "FileChecks.h"
#include "LogFile.h"
#include "Places.h"
#include "ProgramFile.h"
#include "Progress.h"
#include "Text.h"
#include "TextFile.h"
#include "Texts.h"
#include "Trace.h"
#include "TraceFile.h"
#include "WaveFile.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace doctor {

namespace {

using connector::kEngineFileName;
constexpr const char kCopyPrefix[] = "dynamickelvara";
// Add-ons nest a few folders deep under Modules.
constexpr int kDepth = 8;
// The newest part of a log that is read: tens of thousands of entries.
constexpr std::uint64_t kLogTail = 1024u * 1024u;
constexpr std::uint64_t kWaveReadLimit = 1024u * 1024u;
constexpr size_t kMaxAnsiPath = 259;

std::string lower(std::string text)
{
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

bool endsWith(const std::string& text, const char* end)
{
    const size_t length = std::strlen(end);
    return text.size() >= length && lower(text.substr(text.size() - length)) == end;
}

// The characters of UTF-8 `text`, as the system counts a path's length.
size_t characters(const std::string& text)
{
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string namePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads a library: its image and which engine entries it exports.
ProgramImage readImage(const std::string& path, Evidence& evidence, Unread::What what)
{
    ProgramImage image;
    ExportNames exports;
    std::string error;
    if (!ReadProgramFile(path, image, &exports, error)) {
        evidence.unread.push_back({what, error == "a folder" ? Unread::Why::IsFolder : Unread::Why::Denied,
                                   path, error});
        return image;
    }
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries) {
        if (exports.count(entry.name) != 0)
            image.engineEntries |= 1u << (entry.number - 1);
    }
    return image;
}

struct Walk {
    Evidence& evidence;
    std::string root;
    FolderVisits visits;  // folders entered, by file ID: a link back is not walked again
    std::vector<int> programBits;
    std::vector<std::string> addOnImports;  // per add-on, lower case
};

void walk(Walk& found, const std::string& relative, int depth)
{
    Evidence& e = found.evidence;
    const std::string here = relative.empty() ? found.root : PathUnder(found.root, relative);
    std::vector<FolderEntry> entries;
    if (!ListFolder(here, entries)) {
        e.unread.push_back({Unread::What::Folder, Unread::Why::Denied, here, ""});
        return;
    }
    // The same order on every system.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    for (const FolderEntry& entry : entries) {
        ++filesLookedAt;
        const std::string path = relative.empty() ? entry.name : PathUnder(relative, entry.name);
        const std::string full = PathUnder(found.root, path);
        if (entry.link || entry.folder) {
            // Links and junctions are followed as Windows follows them, each
            // folder once.
            LinkNotFollowed why;
            if (!EnterFolder(full, entry.link, found.visits, why)) {
                if (entry.link)
                    e.links.push_back(why);
                continue;
            }
        }
        if (entry.folder) {
            if (relative.empty() && lower(entry.name) == "modules")
                e.simulator.folderLooksLikeSimulator = true;
            if (depth > 0)
                walk(found, path, depth - 1);
            else
                e.unread.push_back({Unread::What::Folder, Unread::Why::TooDeep, full, ""});
            continue;
        }
        const std::string name = lower(entry.name);
        if (relative.empty() && endsWith(name, ".exe")) {
            const ProgramImage image = readImage(full, e, Unread::What::Program);
            // The doctor itself is no simulator.
            if (image.shape == ImageShape::Program && !image.productDynamicKelvara) {
                e.simulator.folderLooksLikeSimulator = true;
                found.programBits.push_back(image.bits);
            }
            continue;
        }
        if (!endsWith(name, ".dll") && !(endsWith(name, ".so") && name.find("kelvara") != std::string::npos))
            continue;
        const bool namedEngine = name == lower(kEngineFileName);
        const bool namedCopy = name.compare(0, std::strlen(kCopyPrefix), kCopyPrefix) == 0;
        if (!namedEngine && !namedCopy && depth < kDepth - 3 && !relative.empty() &&
            lower(relative).compare(0, 7, "modules") != 0)
            continue;  // deep outside Modules: no add-on lives there
        const ProgramImage image = readImage(full, e, namedEngine ? Unread::What::Engine
                                                                  : Unread::What::Copy);
        const bool copyByContent = image.exportsInstance && image.productDynamicKelvara;
        if (namedEngine && !image.exportsInstance) {
            Engine engine;
            engine.path = full;
            engine.image = image;
            engine.place = relative.empty()                 ? Place::ProgramFolder
                           : lower(relative) == "modules" ? Place::Modules
                                                            : Place::Elsewhere;
            e.engines.push_back(engine);
        } else if (namedCopy || copyByContent) {
            LibraryCopy copy;
            copy.path = full;
            copy.fileName = entry.name;
            copy.image = image;
            copy.place = relative.empty() ? Place::ProgramFolder : Place::AddOnFolder;
            // Under a name of its own (DynamicKelvara_<AddOn>.dll, say): no
            // other add-on binds to it by name.
            copy.privateName = name != "dynamickelvara.dll" && name != "dynamickelvarad.dll";
            e.copies.push_back(copy);
        } else if (image.shape == ImageShape::Library && !relative.empty()) {
            AddOn addOn;
            addOn.path = full;
            addOn.name = entry.name;
            addOn.bits = image.bits;
            for (const std::string& import : image.imports) {
                if (lower(import).compare(0, std::strlen(kCopyPrefix), kCopyPrefix) == 0) {
                    addOn.classic = true;
                    addOn.importName = import;
                }
            }
            e.addOns.push_back(addOn);
        }
    }
}

}  // namespace

void GatherFolder(const std::string& folder, Evidence& e)
{
    e.folderChecked = true;
    e.simulator.folder = folder;
    if (e.simulator.currentFolder.empty())
        e.simulator.currentFolder = folder;
    e.simulator.folderLooksLikeSimulator = false;
    Walk found{e, folder, {}, {}, {}};
    LinkNotFollowed ignored;
    EnterFolder(folder, false, found.visits, ignored);
    walk(found, "", kDepth);
    if (!found.programBits.empty() && e.simulator.bits == 0) {
        const int bits = found.programBits[0];
        bool agree = true;
        for (const int other : found.programBits)
            agree = agree && other == bits;
        e.simulator.bits = agree ? bits : 0;
    }
    if (!e.engines.empty() || IsFile(PathUnder(folder, connector::kLogFileName)) ||
        IsFile(PathUnder(folder, kTraceFileName)))
        e.simulator.folderLooksLikeSimulator = true;
    e.simulator.folderWritable = CanWriteIn(e.simulator.currentFolder);
}

void GatherLog(const std::string& given, Evidence& e)
{
    // A 32-bit simulator without a manifest under Program Files writes to
    // the user's VirtualStore instead.
    std::string path = given;
    if (!IsFile(path) && !IsFolder(path)) {
        const std::string twin = VirtualStoreTwin(path);
        if (!twin.empty()) {
            path = twin;
            e.log.fromVirtualStore = true;
            e.virtualStoreUsed = true;
        }
    }
    e.log.path = path;
    if (IsFolder(path)) {
        e.unread.push_back({Unread::What::Log, Unread::Why::IsFolder, path, ""});
        return;
    }
    if (!IsFile(path))
        return;
    std::FILE* file = OpenFile(path, "rb");
    std::uint64_t size = 0;
    if (file == nullptr || !FileSize(file, size)) {
        if (file != nullptr)
            std::fclose(file);
        e.unread.push_back({Unread::What::Log, Unread::Why::Denied, path, "cannot be opened"});
        return;
    }
    e.logRead = true;
    e.log.present = true;
    e.log.size = size;
    // The encoding, from the file's first bytes.
    unsigned char start[256] = {};
    const size_t got = std::fread(start, 1, sizeof start, file);
    const TextEncoding encoding = EncodingOf(start, got);
    const bool bytes = encoding == TextEncoding::Bytes || encoding == TextEncoding::Utf8Bom;
    // The parts read: Earlier before the launch's start, Now after it.
    const std::uint64_t now = e.launch.logLengthKnown && e.launch.logLengthAtStart <= size
                                  ? e.launch.logLengthAtStart
                                  : size;
    struct Part {
        std::uint64_t from;
        std::uint64_t to;
        When when;
    };
    std::vector<Part> parts;
    const When before = e.launch.logLengthKnown ? When::Earlier : When::Unknown;
    // Each part's newest bytes only, as many characters in every encoding.
    const std::uint64_t tail = bytes ? kLogTail : 2 * kLogTail;
    auto tailOf = [&](std::uint64_t from, std::uint64_t to) {
        from = to - from > tail ? to - tail : from;
        return bytes ? from : from & ~std::uint64_t{1};  // UTF-16: whole units
    };
    const std::uint64_t from = tailOf(0, now);
    e.log.bytesNotRead = from;
    parts.push_back({from, now, before});
    if (now < size)
        parts.push_back({tailOf(now, size), size, When::Now});
    e.log.encoding = static_cast<LogFacts::Encoding>(encoding);
    e.logText.read = true;
    e.logText.size = size;
    e.logText.headEnd = 0;
    e.logText.tailStart = from;
    if (from != 0)
        e.logText.cuts.push_back({TextRead::Limit::Bytes, from, tail});
    if (parts.size() > 1 && parts[1].from != now)
        e.logText.cuts.push_back({TextRead::Limit::Bytes, parts[1].from - now, tail});
    const size_t entriesBefore = e.logEntries.size();
    const size_t otherBefore = e.log.otherEntries;
    FormatShare share;
    for (const Part& part : parts) {
        if (part.to <= part.from)
            continue;
        std::vector<unsigned char> data(static_cast<size_t>(part.to - part.from));
        if (!SeekTo(file, part.from) || std::fread(data.data(), 1, data.size(), file) != data.size()) {
            e.unread.push_back({Unread::What::Log, Unread::Why::Denied, path, "read error"});
            break;
        }
        const std::string text = TextAs(data.data(), data.size(), part.from == 0 ? encoding
                                        : encoding == TextEncoding::Utf8Bom ? TextEncoding::Bytes
                                                                            : encoding);
        data = std::vector<unsigned char>();
        e.log.crOnly = e.log.crOnly || (text.find('\r') != std::string::npos &&
                                        text.find('\n') == std::string::npos);
        // A part from the middle of the file starts inside a line, except
        // the run's own, which starts where the file ended before it.
        const bool fromStart = part.from == 0 || (part.when == When::Now && part.from == now);
        const LogFile log = ReadLog(text.data(), text.size(), fromStart);
        share.lines += log.share.lines;
        share.foreign += log.share.foreign;
        for (const std::vector<std::string>& entry : log.entries) {
            if (entry.empty())
                continue;
            const LogMessage message = MessageOf(entry[0]);
            if (message == LogMessage::Other) {
                ++e.log.otherEntries;
                continue;
            }
            e.logEntries.push_back(LogEntry{message, entry[0], part.when, 1});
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
        e.unread.push_back({Unread::What::Log, Unread::Why::Damaged, path, "not in the library's format"});
    }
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
        if (reason.substr(0, before.size()) == before &&
            (known.reason.value != connector::TraceValue::None || reason.size() == before.size()) &&
            reason.size() >= before.size() + after.size() &&
            reason.substr(reason.size() - after.size()) == after)
            return known.refusal;
    }
    const std::string_view notBound = connector::kReasonNotBound.after;
    if (reason.size() > notBound.size() && reason.substr(reason.size() - notBound.size()) == notBound)
        return Refusal::NotBound;
    return Refusal::Unknown;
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
        if (at != std::string_view::npos && ReadProcessFields(line.substr(at + keyword.size()), fields) &&
            fields.pid != 0 && std::find(pids.begin(), pids.end(), fields.pid) == pids.end())
            pids.push_back(fields.pid);
        return true;
    }, facts, error);
    return pids;
}

bool GatherTrace(const std::string& given, Evidence& e)
{
    std::string path = given;
    if (!IsFile(path) && !IsFolder(path)) {
        const std::string twin = VirtualStoreTwin(path);
        if (!twin.empty()) {
            path = twin;
            e.virtualStoreUsed = true;
        }
    }
    if (IsFolder(path)) {
        e.unread.push_back({Unread::What::Trace, Unread::Why::IsFolder, path, ""});
        return false;
    }
    TraceReader reader;
    // Indices of this trace's copies start after those already recorded.
    const size_t base = e.traceCopies.size();
    const size_t requestsBefore = e.requests.size();
    const size_t wavesBefore = e.waves.size();
    const size_t foreignBefore = e.traceLinesNotInFormat;
    size_t number = 0;
    bool first = true;
    FormatShare share;
    // Requests of one copy with the same line are one, with a count.
    std::map<std::pair<size_t, std::string>, size_t> requestOf;
    std::map<std::pair<std::string, size_t>, size_t> waveOf;
    std::vector<std::pair<size_t, size_t>> pending;  // (request, copy): waves to attach
    // Read within its budget, the newest lines at its end always among them.
    std::string error;
    const bool opened = ReadTextLines(path, kTraceBudget, [&](std::string_view line) {
        ++number;
        if (first) {
            if (line.empty())
                return true;
            if (!IsTraceStart(line)) {
                share.lines = share.foreign = 1;  // no trace at all
                return false;
            }
            first = false;
        }
        TraceEvent event;
        const TraceReader::Line kind = reader.Read(line, number, event);
        share.lines += kind == TraceReader::Line::Empty ? 0 : 1;
        if (kind == TraceReader::Line::Unreadable) {
            ++share.foreign;
            ++e.traceLinesNotInFormat;
            return true;
        }
        if (kind != TraceReader::Line::Event)
            return true;
        Request request;
        request.copy = base + event.copy;
        request.operation = operationOf(event.operation);
        request.answer = event.answer;
        request.line = std::string(event.line);
        if (event.outcome == TraceOutcome::Refused)
            request.refusal = refusalOf(event.detail);
        if (event.outcome == TraceOutcome::EngineFound || event.outcome == TraceOutcome::Refused) {
            std::string_view file;
            const std::string_view rest = WithoutEngineFile(event.detail, file);
            request.engineFile = std::string(file);
            if (event.outcome == TraceOutcome::Refused)
                request.refusal = refusalOf(rest);
            request.engineWithout3d = event.outcome == TraceOutcome::EngineFound &&
                                      rest.substr(0, std::strlen(connector::kTraceMissing)) == connector::kTraceMissing;
        }
        request.soundIdMinusOne = !event.arguments.empty() && event.arguments[0] == "-1";
        const auto placed = requestOf.emplace(std::make_pair(request.copy, request.line),
                                              e.requests.size());
        if (!placed.second) {
            ++e.requests[placed.first->second].count;
        } else {
            e.requests.push_back(request);
        }
        const size_t index = placed.first->second;
        if (event.outcome == TraceOutcome::Path) {
            const std::pair<std::string, size_t> key(std::string(event.detail), event.copy);
            const auto wave = waveOf.emplace(key, kNone);
            if (wave.second) {
                Wave found;
                found.passed = key.first;
                wave.first->second = e.waves.size();
                e.waves.push_back(found);
            }
            Wave& found = e.waves[wave.first->second];
            ++found.loads;
            found.answeredZero += event.answer == 0 ? 1 : 0;
            e.requests[index].wave = wave.first->second;
            pending.push_back({index, event.copy});
        }
        return true;
    }, e.traceText, error);
    if (!opened) {
        if (IsFile(path))
            e.unread.push_back({Unread::What::Trace, Unread::Why::Denied, path, error});
        return false;
    }
    // A file mostly not as the library writes it (random bytes, another
    // text under the trace's name) could not be read: none of it counts.
    if (share.lines != 0 && share.MostlyForeign()) {
        e.traceText.notInFormat = true;
        e.traceCopies.resize(base);
        e.requests.resize(requestsBefore);
        e.waves.resize(wavesBefore);
        e.traceLinesNotInFormat = foreignBefore;
        e.unread.push_back({Unread::What::Trace, Unread::Why::Damaged, path, "not in the library's format"});
        return false;
    }
    if (first)
        return false;
    e.traceRead = true;
    // The copies, with what their process lines say.
    std::string newest;
    for (size_t c = 0; c < reader.copies().size(); ++c) {
        TraceCopy copy;
        std::string library(reader.Library(c));
        for (const char* flavour : {connector::kTraceFlavourRelease, connector::kTraceFlavourDebug}) {
            const size_t length = std::strlen(flavour);
            if (library.size() > length && library.compare(library.size() - length, length, flavour) == 0) {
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
    // Now and earlier: by the processes' start times, or launch mode's own.
    for (size_t c = base; c < e.traceCopies.size(); ++c) {
        TraceCopy& copy = e.traceCopies[c];
        if (e.launch.launched)
            copy.when = When::Now;
        else if (!newest.empty() && !copy.startTime.empty())
            copy.when = copy.startTime == newest ? When::Now : When::Earlier;
    }
    for (size_t r = 0; r < e.requests.size(); ++r) {
        Request& request = e.requests[r];
        if (request.copy >= base && request.copy < e.traceCopies.size())
            request.when = e.traceCopies[request.copy].when;
    }
    for (const auto& [request, copy] : pending) {
        Wave& wave = e.waves[e.requests[request].wave];
        wave.addOn = AddOnOf(e.traceCopies[base + copy].library, e.traceCopies[base + copy].codePage);
        wave.when = e.traceCopies[base + copy].when;
    }
    if (e.traceLinesNotInFormat > 0)
        e.unread.push_back({Unread::What::Trace, Unread::Why::Damaged, path,
                            std::to_string(e.traceLinesNotInFormat) +
                                (e.traceLinesNotInFormat == 1 ? " line" : " lines") +
                                " not as the library writes them"});
    // The simulator, as the newest header names it.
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
    return true;
}

std::string FindTraceIn(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries))
        return std::string();
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    for (const FolderEntry& entry : entries) {
        if (entry.folder || entry.link || lower(entry.name) == lower(kReportFileName) ||
            lower(entry.name) == lower(connector::kLogFileName))
            continue;
        const std::string path = PathUnder(folder, entry.name);
        std::vector<unsigned char> data;
        std::uint64_t size = 0;
        std::string error;
        if (!ReadFileStart(path, 4096, data, size, error))
            continue;
        TextEncoding encoding = TextEncoding::Bytes;
        const std::string text = TextOf(data.data(), data.size(), encoding);
        size_t start = 0;
        if (!text.empty() && IsTraceStart(NextLine(text, start)))
            return path;
    }
    return std::string();
}

namespace {

void inspectInto(const std::string& file, Wave& wave)
{
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    if (!ReadFileStart(file, kWaveReadLimit, data, size, error)) {
        wave.shape = WaveShape::Unreadable;
        wave.detail = error;
        return;
    }
    const WaveInspection inspection = InspectWave(data.data(), data.size(), size);
    if (inspection.otherFormat != nullptr) {
        wave.shape = WaveShape::OtherFormat;
        wave.format = inspection.otherFormat;
        wave.detail = std::string("an ") + inspection.otherFormat + " file, not RIFF/WAVE";
        return;
    }
    if (!inspection.problems.empty()) {
        wave.shape = inspection.notAWave ? WaveShape::NotAWave : WaveShape::Damaged;
        wave.detail = inspection.problems[0];
        return;
    }
    wave.shape = inspection.uncertain ? WaveShape::MayNotPlay : WaveShape::Fine;
    if (inspection.hasFormat)
        wave.format = DescribeWave(inspection);
    for (const std::string& note : inspection.notes)
        wave.detail += (wave.detail.empty() ? "" : "; ") + note;
}

}  // namespace

void FinishEvidence(Evidence& e)
{
    // The engine file the library found, when the trace's lines say.
    for (const Request& request : e.requests) {
        if (request.engineFile.empty())
            continue;
        for (Engine& engine : e.engines) {
            if (lower(engine.path) == lower(request.engineFile))
                engine.namedByTrace = true;
        }
    }
    for (Wave& wave : e.waves) {
        // The code page the add-on's bytes are in: the trace's, else our own.
        unsigned codePage = e.simulator.codePage != 0 ? e.simulator.codePage : OwnCodePage();
        std::string decoded;
        if (!DecodeName(wave.passed, codePage, decoded)) {
            wave.name = NameTrouble::DoesNotDecode;
            wave.shown = wave.passed;  // shown with a ? for each byte that is no text
            continue;
        }
        wave.shown = decoded;
        const std::string& folder = e.simulator.currentFolder;
        const bool absolute = decoded.size() > 1 && (decoded[0] == '/' || decoded[1] == ':' ||
                                                     (decoded[0] == '\\' && decoded[1] == '\\'));
        wave.path = absolute ? decoded : PathUnder(folder, decoded);
        if (characters(wave.path) > kMaxAnsiPath) {
            wave.name = NameTrouble::TooLong;
            continue;
        }
        std::string file = absolute ? (IsFile(decoded) ? decoded : std::string())
                                    : FindSimulatorFile(folder, decoded);
        if (file.empty() && IsFolder(wave.path)) {
            wave.shape = WaveShape::Unreadable;
            wave.detail = "a folder";
            continue;
        }
        if (file.empty()) {
            // Its bytes read as UTF-8 may name a file that is there.
            wave.foundAsUtf8 = IsUtf8BeyondAscii(wave.passed) &&
                               !FindSimulatorFile(folder, wave.passed).empty();
            wave.shape = WaveShape::Missing;
            continue;
        }
        inspectInto(file, wave);
    }
}

namespace {

// What BindEngine would write to the log.
std::vector<std::string>& boundLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void collectBound(const char* message)
{
    boundLines().push_back(message);
}

}  // namespace

bool GatherLibrary(const std::string& path, Evidence& e, std::string& details, std::string& error)
{
    EngineImage engine;
    if (!ReadEngine(path, engine, error))
        return false;
    const ProgramImage image = readImage(path, e, Unread::What::Engine);
    if (image.exportsInstance) {
        LibraryCopy copy;
        copy.path = path;
        copy.fileName = namePart(path);
        copy.image = image;
        copy.place = Place::Elsewhere;
        e.copies.push_back(copy);
        return true;
    }
    Engine found;
    found.path = path;
    found.image = image;
    found.place = Place::Modules;  // judged as the engine a simulator would load
    e.engines.push_back(found);
    details += "  " + engine.kind + "\n";
    details += "  The functions DynamicKelvara looks for in it:\n";
    details += "   #  Function                         Group     Found\n";
    static const char* const kGroups[] = {"required", "sound ID", "optional", "3D"};
    std::string missing;
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries) {
        const bool present = (image.engineEntries >> (entry.number - 1)) & 1u;
        char line[128];
        std::snprintf(line, sizeof line, "  %2d  %-32s %-9s %s\n", entry.number, entry.name,
                      kGroups[static_cast<int>(entry.group)], present ? "present" : "MISSING");
        details += line;
        if (!present)
            missing += std::string(missing.empty() ? "" : ", ") + entry.name;
    }
    details += "  Missing functions: " + (missing.empty() ? std::string("none") : missing) + "\n";
    // What a connection would write and answer, by the connector's own binding.
    connector::EngineEntryTable table{};
    boundLines().clear();
    const bool connects = connector::BindEngine(table, engine.module(), collectBound);
    if (boundLines().empty()) {
        details += "  A connection would write nothing to the log.\n";
    } else {
        details += "  A connection would write to the log:\n";
        for (const std::string& line : boundLines())
            details += "    " + line + "\n";
    }
    details += connects ? "  It would then call GetVesselSoundID3 and answer the vessel's sound ID.\n"
                        : "  It would fail: ConnectToKelvaraDLL answers -1 and the vessel is silent.\n";
    return true;
}

void GatherRequests(bool hasDirectory, const std::string& directory,
                    const std::vector<std::string>& waves, Evidence& e, std::string& details)
{
    TraceCopy copy;  // the options stand for one add-on, unnamed
    e.traceCopies.push_back(copy);
    const size_t index = e.traceCopies.size() - 1;
    if (hasDirectory) {
        Request request;
        request.copy = index;
        request.operation = Operation::SetDirectory;
        const std::string operationName = connector::OperationName(connector::Operation::SetMyDefaultWaveDirectory);
        if (const char* refusal = connector::DirectoryRefusal(directory.c_str())) {
            request.refusal = std::strcmp(refusal, connector::kLogDirectoryNull) == 0 ? Refusal::DirectoryMissing
                              : std::strcmp(refusal, connector::kLogDirectoryTooLong) == 0
                                  ? Refusal::DirectoryTooLong
                                  : Refusal::DirectoryPrefix;
            request.line = operationName + "(\"" + directory + "\"): " + refusal;
            details += "  Default directory " + directory + ": refused; the log says: " + refusal + "\n";
        } else {
            connector::SetMyDefaultWaveDirectory(directory.c_str());
            request.answer = 1;
            request.line = operationName + "(\"" + directory + "\") accepted";
            details += "  Default directory " + directory + ": accepted; waves load from " +
                       connector::connectorState.defaultDirectory + "\n";
        }
        e.requests.push_back(request);
    }
    for (const std::string& name : waves) {
        Request request;
        request.copy = index;
        request.operation = Operation::Load;
        request.line = std::string(connector::OperationName(connector::Operation::LoadVesselWave)) + "(\"" + name + "\")";
        if (!connector::ComposeWavePath(name.c_str())) {
            request.refusal = Refusal::PathTooLong;
            details += "  Wave " + name + ": directory and name exceed " +
                       std::to_string(connector::kMaxTextLength) + " characters; the load answers 0\n";
            e.requests.push_back(request);
            continue;
        }
        Wave wave;
        wave.passed = connector::connectorState.composedPath;
        details += "  Wave " + name + ": the engine is given " + wave.passed + "\n";
        wave.addOn = copy.library;
        wave.loads = 1;
        request.answer = 1;
        request.wave = e.waves.size();
        e.waves.push_back(wave);
        e.requests.push_back(request);
    }
}

void GatherWave(const std::string& path, Evidence& e)
{
    Wave wave;
    wave.passed = path;
    wave.shown = path;
    wave.path = path;
    wave.addOn = "";
    if (IsFile(path))
        inspectInto(path, wave);
    else
        wave.shape = WaveShape::Missing;
    e.waves.push_back(wave);
}

}  // namespace doctor
