// The report on a trace: see Reports.h. The file is read once, line by line,
// and each line counted where it belongs, so time grows with its lines and
// memory with its copies, whatever its size.
//
// A sound is silenced by a connection that failed, a load or replace that
// was refused or that the engine answered 0, and a wave file that is missing
// or broken. Other refusals (plays, stops, queries, options) are listed but
// silence nothing by themselves: the load they would play has its own line.

#include "FileChecks.h"
#include "Launch.h"
#include "Report.h"
#include "Reports.h"
#include "Trace.h"
#include "TraceFile.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace doctor {

namespace {

constexpr const char kConnection[] = "ConnectToKelvaraDLL";
// How a connection's outcome starts when the engine lacks entries.
constexpr std::string_view kMissingEntries = "missing: ";
constexpr std::string_view kAllBound =
    std::string_view(connector::kTraceAllEntriesBound).substr(sizeof connector::kTraceEngineFound - 1);
// The copies listed one by one; the rest count in the findings.
constexpr size_t kCopiesListed = 20;
// A line longer than this is no line the library writes.
constexpr size_t kMaxLine = 64 * 1024;
constexpr size_t kChunk = 64 * 1024;
// A line of the trace as the report shows it.
constexpr size_t kLineShown = 200;

// A refusal's rule in a player's words; the rule itself follows them.
std::string plainWords(const std::string& rule)
{
    struct Words {
        const connector::TraceReason& reason;
        const char* words;
    };
    static const Words kWords[] = {
        {connector::kReasonNullVessel, "an add-on did not say which vessel it meant"},
        {connector::kReasonEngineNotLoaded, "the sound engine was not running"},
        {connector::kReasonEntriesMissing, "the sound engine lacks functions"},
        {connector::kReasonSoundId, "a request named a vessel the engine never gave sound to"},
        {connector::kReasonWaveNumber, "a request named a sound number outside 1 to 60"},
        {connector::kReasonWaveType, "a load asked for a kind of sound that does not exist"},
        {connector::kReasonOptionNumber, "a request named a sound setting that does not exist"},
        {connector::kReason3dArgumentZero, "a 3D sound was asked for without its 3D setting"},
        {connector::kReasonFileNameMissing, "a load named no sound file"},
        {connector::kReasonPathTooLong, "a sound file's name, with its folder, is too long"},
        {connector::kReasonDirectoryMissing, "an add-on named no sound folder"},
        {connector::kReasonDirectoryPrefix, "an add-on's sound folder is not where sounds belong"},
        {connector::kReasonDirectoryTooLong, "an add-on's sound folder has too long a name"},
    };
    for (const Words& known : kWords) {
        const std::string_view before = known.reason.before;
        if (rule.compare(0, before.size(), before) == 0 &&
            (known.reason.value != connector::TraceValue::None || rule.size() == before.size()))
            return known.words;
    }
    const std::string_view after = connector::kReasonNotBound.after;
    if (rule.size() > after.size() && rule.compare(rule.size() - after.size(), after.size(), after) == 0)
        return "the sound engine lacks the function this needs";
    return "a reason this doctor does not know";
}

// The operations that hand the engine a path.
bool takesPath(std::string_view operation)
{
    return operation == "LoadVesselWave" || operation == "LoadVesselWave3d" ||
           operation == "LoadVesselWave3dEx" || operation == "ReplaceStockSound";
}

bool failedConnection(const TraceEvent& event)
{
    return event.operation == kConnection &&
           (event.outcome == TraceOutcome::Refused || event.answer == -1);
}

bool silences(const TraceEvent& event)
{
    return failedConnection(event) ||
           (takesPath(event.operation) && event.outcome == TraceOutcome::Refused);
}

const char* plural(size_t count, const char* one, const char* many)
{
    return count == 1 ? one : many;
}

struct RefusalGroup {
    std::string rule;
    size_t count = 0;
    size_t silencing = 0;
    size_t firstLineNumber = 0;
    std::string firstLine;
    std::string firstCall;    // the call as written, without its answer
    std::string firstReason;
    bool firstFailedConnection = false;
};

struct PathUse {
    size_t loads = 0;
    size_t answeredZero = 0;
};

// What one copy did, kept for the copies that are listed.
struct CopyDetail {
    size_t events = 0;
    size_t refused = 0;
    size_t connected = 0;
    size_t failed = 0;
    std::vector<std::string> lacking;
    std::vector<RefusalGroup> groups;
    std::map<std::string, size_t> groupOfRule;
    std::vector<std::string> paths;  // in the order the engine first got them
    std::map<std::string, PathUse> pathUse;
};

// The whole trace, as read.
struct TraceSummary {
    TraceReader reader;
    size_t lines = 0;
    size_t events = 0;
    size_t unreadable = 0;
    size_t firstUnreadableLine = 0;
    std::string firstUnreadable;
    std::vector<std::unique_ptr<CopyDetail>> listed;  // the first kCopiesListed copies
    std::vector<RefusalGroup> groups;                 // every copy's, by rule
    std::map<std::string, size_t> groupOfRule;
    std::vector<std::string> paths;  // every path the engine got
    std::map<std::string, PathUse> pathUse;
    std::map<std::string, size_t> firstCopyOfPath;
};

// The copy's file as its header names it.
std::string copyName(const TraceReader& reader, size_t index)
{
    const std::string_view library = reader.Library(index);
    if (!library.empty())
        return Shown(library, 600);
    const size_t header = reader.copies()[index].headerLine;
    return header == 0 ? std::string("a copy whose first line is not in this record")
                       : "the copy whose first line is line " + std::to_string(header);
}

void count(std::vector<RefusalGroup>& groups, std::map<std::string, size_t>& groupOfRule,
           const TraceEvent& event, size_t lineNumber)
{
    const std::string rule = ReasonRule(event.detail);
    auto found = groupOfRule.find(rule);
    if (found == groupOfRule.end()) {
        found = groupOfRule.emplace(rule, groups.size()).first;
        RefusalGroup group;
        group.rule = rule;
        group.firstLineNumber = lineNumber;
        group.firstLine = Shown(event.line, kLineShown);
        group.firstCall = Shown(event.line.substr(0, event.line.find(" -> ")), kLineShown);
        group.firstReason = Shown(event.detail, kLineShown);
        group.firstFailedConnection = failedConnection(event);
        groups.push_back(group);
    }
    RefusalGroup& group = groups[found->second];
    ++group.count;
    group.silencing += silences(event) ? 1 : 0;
}

void usePath(std::vector<std::string>& order, std::map<std::string, PathUse>& uses,
             const std::string& path, int answer)
{
    const auto placed = uses.emplace(path, PathUse());
    if (placed.second)
        order.push_back(path);
    ++placed.first->second.loads;
    placed.first->second.answeredZero += answer == 0 ? 1 : 0;
}

// The finding for a failed connection, by its reason: one cause whatever
// copy shows it, unless the folder as it is now shows it resolved.
void findFailedConnection(const TraceEvent& event, const std::string& copy)
{
    const std::string evidence = "the record of the run: " + copy;
    const bool resolvable = folderFacts.logStart < 0 && folderFacts.checked &&
                            folderFacts.engineComplete;
    if (event.outcome == TraceOutcome::EngineFound && event.detail == kAllBound) {
        Find(FindingId::EngineRefusedVessel, "", evidence);
    } else if (event.detail.find("null") != std::string_view::npos) {
        Find(FindingId::NullVessel, "", evidence);
    } else if (event.detail.substr(0, std::strlen(connector::kTraceEngineFound)) ==
                   connector::kTraceEngineFound ||
               event.outcome == TraceOutcome::EngineFound) {
        if (resolvable)
            Earlier("A vessel connected to a sound engine that lacked functions; the engine "
                    "now has all of them.");
        else
            Find(FindingId::EngineIncomplete, "", evidence);
    } else if (resolvable) {
        Earlier("A vessel connected while the sound engine was not loaded; the engine is in "
                "place now.");
    } else {
        Find(FindingId::EngineNotFound, "", evidence);
    }
}

void readLine(TraceSummary& trace, std::string_view line)
{
    ++trace.lines;
    TraceEvent event;
    switch (trace.reader.Read(line, trace.lines, event)) {
    case TraceReader::Line::Empty:
    case TraceReader::Line::Header:
        return;
    case TraceReader::Line::Unreadable:
        if (trace.unreadable++ == 0) {
            trace.firstUnreadableLine = trace.lines;
            trace.firstUnreadable = Shown(line, kLineShown);
        }
        return;
    case TraceReader::Line::Event:
        break;
    }
    ++trace.events;
    if (event.outcome == TraceOutcome::Refused)
        count(trace.groups, trace.groupOfRule, event, trace.lines);
    if (failedConnection(event))
        findFailedConnection(event, copyName(trace.reader, event.copy));
    if (event.outcome == TraceOutcome::Path) {
        const std::string path(event.detail);
        usePath(trace.paths, trace.pathUse, path, event.answer);
        trace.firstCopyOfPath.emplace(path, event.copy);
    }
    if (event.copy >= kCopiesListed)
        return;
    while (trace.listed.size() <= event.copy)
        trace.listed.push_back(std::make_unique<CopyDetail>());
    CopyDetail& copy = *trace.listed[event.copy];
    ++copy.events;
    copy.refused += event.outcome == TraceOutcome::Refused ? 1 : 0;
    if (event.outcome == TraceOutcome::Refused)
        count(copy.groups, copy.groupOfRule, event, trace.lines);
    if (event.outcome == TraceOutcome::Path)
        usePath(copy.paths, copy.pathUse, std::string(event.detail), event.answer);
    if (event.operation != kConnection)
        return;
    if (failedConnection(event)) {
        ++copy.failed;
        return;
    }
    ++copy.connected;
    if (event.outcome == TraceOutcome::EngineFound &&
        event.detail.substr(0, kMissingEntries.size()) == kMissingEntries) {
        const std::string entries(event.detail.substr(kMissingEntries.size()));
        bool known = false;
        for (const std::string& lacking : copy.lacking)
            known = known || lacking == entries;
        if (!known)
            copy.lacking.push_back(entries);
    }
}

// Reads the file at `path` line by line. False, with a one-line reason in
// `error`, when it cannot be read or is no trace.
bool readTrace(const std::string& path, TraceSummary* trace, std::string& error)
{
    if (IsFolder(path)) {
        error = "a folder, not a trace";
        return false;
    }
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) {
        error = IsFile(path) ? "cannot be read" : "no such file";
        return false;
    }
    std::vector<char> chunk(kChunk);
    std::string pending;  // the start of a line the chunk cut
    bool first = true;
    bool tooLong = false;
    bool isTrace = true;
    auto line = [&](std::string_view text) {
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        if (first) {
            first = false;
            if (!IsTraceStart(text)) {
                isTrace = false;
                return;
            }
        }
        if (trace != nullptr)
            readLine(*trace, text);
    };
    size_t got = 0;
    while (isTrace && (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        std::string_view rest(chunk.data(), got);
        for (size_t end; isTrace && (end = rest.find('\n')) != std::string_view::npos;) {
            if (tooLong) {
                tooLong = false;  // the end of a line too long to be one: counted below
                if (trace != nullptr)
                    readLine(*trace, std::string_view("?"));
            } else if (pending.empty()) {
                line(rest.substr(0, end));
            } else {
                pending.append(rest.data(), end);
                line(pending);
                pending.clear();
            }
            rest.remove_prefix(end + 1);
        }
        if (!tooLong)
            pending.append(rest.data(), rest.size());
        if (pending.size() > kMaxLine) {
            pending.clear();
            tooLong = true;
        }
        // Only the first line matters for the question whether it is a trace.
        if (trace == nullptr && !first)
            break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (isTrace && (!pending.empty() || tooLong))
        line(tooLong ? std::string_view("?") : std::string_view(pending));
    if (failed) {
        error = "cannot be read";
        return false;
    }
    if (first) {
        error = "not a DynamicKelvara trace (it is empty)";
        return false;
    }
    if (!isTrace) {
        error = "not a DynamicKelvara trace (its first line is not a \"DynamicKelvara trace: \" "
                "header)";
        return false;
    }
    return true;
}

// The simulator folder a trace's headers name: the first folder above a
// copy's file that holds the engine or a Modules folder, or that holds the
// first wave file the engine was given.
std::string folderNamedBy(const TraceSummary& trace)
{
    for (size_t copy = 0; copy < trace.reader.copies().size(); ++copy) {
        std::string library(trace.reader.Library(copy));
        if (library.empty())
            continue;
        for (const char* flavour : {connector::kTraceFlavourRelease, connector::kTraceFlavourDebug}) {
            const size_t length = std::strlen(flavour);
            if (library.size() > length && library.compare(library.size() - length, length, flavour) == 0)
                library.resize(library.size() - length);
        }
        std::string folder = FolderOf(library);
        for (int depth = 0; depth < 8 && !folder.empty(); ++depth) {
            if (IsFolder(folder) &&
                (IsFolder(PathUnder(folder, "Modules")) ||
                 (!trace.paths.empty() && SimulatorFileExists(folder, trace.paths[0]))))
                return folder;
            const std::string parent = FolderOf(folder);
            if (parent == folder)
                break;
            folder = parent;
        }
    }
    return std::string();
}

void reportCopy(const TraceSummary& trace, size_t index, const std::string& folder)
{
    const TraceCopy& copy = trace.reader.copies()[index];
    Say("\nCopy %zu of %zu: written by %s\n", index + 1, trace.reader.copies().size(),
        copyName(trace.reader, index).c_str());
    static const CopyDetail kNothing;
    const CopyDetail& detail = index < trace.listed.size() && trace.listed[index] != nullptr
                                   ? *trace.listed[index]
                                   : kNothing;
    Say("  %zu %s recorded, %zu refused\n", detail.events, plural(detail.events, "request", "requests"),
        detail.refused);
    if (detail.connected + detail.failed > 0)
        Say("  vessels connected to the sound engine: %zu, failed: %zu\n", detail.connected,
            detail.failed);
    for (const std::string& entries : detail.lacking)
        Say("  connected to an engine that lacks %s\n", Shown(entries).c_str());
    if (copy.stopped) {
        Say("  it stopped recording at its limit of lines: later requests are not in it\n");
        Find(FindingId::TraceStopped, copyName(trace.reader, index));
    }
    if (detail.groups.empty()) {
        Say("  Refused requests: none\n");
    } else {
        Say("  Refused requests, by reason:\n");
        for (const RefusalGroup& group : detail.groups) {
            std::string remark;
            if (group.silencing == group.count)
                remark = "  (silences a sound)";
            else if (group.silencing > 0)
                remark = "  (" + std::to_string(group.silencing) + " of them " +
                         plural(group.silencing, "silences", "silence") + " a sound)";
            Say("  %5zu  %s%s\n", group.count, plainWords(group.rule).c_str(), remark.c_str());
            Say("         %s; first, line %zu: %s\n", Shown(group.rule).c_str(),
                group.firstLineNumber, group.firstLine.c_str());
        }
    }
    if (detail.paths.empty()) {
        Say("  Sound files the engine was given: none\n");
        return;
    }
    Say("  Sound files the engine was given (under %s):\n",
        folder.empty() ? "the current folder" : Shown(folder, 600).c_str());
    for (const std::string& path : detail.paths) {
        const PathUse& use = detail.pathUse.at(path);
        const std::string remark =
            use.loads > 1 ? " (loaded " + std::to_string(use.loads) + " times)" : "";
        std::vector<std::string> problems;
        if (use.answeredZero == use.loads)
            problems.push_back("the engine answered 0: it did not load the file");
        else if (use.answeredZero > 0)
            problems.push_back("the engine answered 0 to " + std::to_string(use.answeredZero) +
                               " of these loads");
        ReportWaveFile(folder, path, remark, problems, "    ");
    }
}

}  // namespace

bool CheckTrace(const std::string& path, std::string& error)
{
    return readTrace(path, nullptr, error);
}

void ReportTrace(const std::string& path, const std::string& givenFolder)
{
    const std::string shownPath = Shown(path, 600);
    Say("Record of the run (trace): %s\n", shownPath.c_str());
    TraceSummary trace;
    std::string error;
    if (!readTrace(path, &trace, error)) {
        Say("  %s\n", error.c_str());
        if (error == "cannot be read")
            Find(FindingId::FoldersNotRead, "The record of the run " + shownPath);
        else
            Find(FindingId::TraceNotInFormat, "All lines");
        return;
    }
    std::string folder = givenFolder;
    if (folder.empty()) {
        folder = folderNamedBy(trace);
        if (folder.empty())
            folder = FolderOf(AbsolutePath(path));
    }
    const size_t copies = trace.reader.copies().size();
    Say("  %zu %s of DynamicKelvara wrote in it, %zu %s in all\n", copies,
        plural(copies, "copy", "copies"), trace.events, plural(trace.events, "request", "requests"));
    if (trace.unreadable > 0) {
        Say("  %zu %s not as DynamicKelvara writes them, the first (line %zu): %s\n",
            trace.unreadable, plural(trace.unreadable, "line is", "lines are"),
            trace.firstUnreadableLine, trace.firstUnreadable.c_str());
        Find(FindingId::TraceNotInFormat,
             std::to_string(trace.unreadable) + plural(trace.unreadable, " line", " lines"));
    }
    for (size_t copy = 0; copy < copies && copy < kCopiesListed; ++copy)
        reportCopy(trace, copy, folder);
    if (copies > kCopiesListed)
        Say("\n%zu more copies are not listed one by one; what they recorded counts in the "
            "findings below.\n",
            copies - kCopiesListed);
    // Each refusal's rule is one cause, whichever copies show it.
    for (const RefusalGroup& group : trace.groups) {
        const std::string more =
            group.count > 1 ? " (and " + std::to_string(group.count - 1) + " more like it)" : "";
        const std::string subject =
            "An add-on's request " + group.firstCall + " was refused because " +
            group.firstReason + more;
        if (group.silencing > 0 && !group.firstFailedConnection)
            Find(FindingId::LoadRefused, subject);
        else if (group.silencing == 0 && group.rule.find(" is not bound") == std::string::npos)
            Find(FindingId::CallRefused, subject);
    }
    // The sound files only later copies gave the engine are checked too.
    bool heading = false;
    for (const std::string& wave : trace.paths) {
        if (trace.firstCopyOfPath.at(wave) < kCopiesListed)
            continue;
        if (!heading)
            Say("\nSound files the other copies gave the engine (under %s):\n",
                Shown(folder, 600).c_str());
        heading = true;
        const PathUse& use = trace.pathUse.at(wave);
        std::vector<std::string> problems;
        if (use.answeredZero == use.loads)
            problems.push_back("the engine answered 0: it did not load the file");
        ReportWaveFile(folder, wave, "", problems, "  ");
    }
}

void ReportTraceIfThere(const std::string& path, const std::string& folder)
{
    if (!IsFile(path)) {
        Say("Record of the run (trace): %s is not there\n", Shown(path, 600).c_str());
        // In launch mode the reason it was never written is a finding already;
        // outside a simulator's folder there is nothing to trace.
        if (!folderFacts.launched && !folderFacts.notSimulator)
            Find(FindingId::TraceMissing, Shown(AbsolutePath(path), 600));
        return;
    }
    ReportTrace(path, folder);
}

}  // namespace doctor
