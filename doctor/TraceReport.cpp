// The report on a trace: see Reports.h.
//
// A sound is silenced by a connection that failed, a load or replace that
// was refused or that the engine answered 0, and a wave file that is missing
// or broken. Other refusals (plays, stops, queries, options) are listed but
// silence nothing by themselves: the load they would play has its own line.

#include "FileChecks.h"
#include "Launch.h"
#include "Report.h"
#include "Reports.h"

#include <cstdio>
#include <map>
#include <string>

namespace doctor {

namespace {

// A library writes at most 10,000 lines a run, but runs append: a trace
// this long holds dozens of runs, and reading more would take more memory
// than a 32-bit program can count on.
constexpr std::uint64_t kTraceReadLimit = 64u * 1024u * 1024u;

constexpr const char kConnection[] = "ConnectToKelvaraDLL";
// How a connection's outcome starts when the engine lacks entries.
constexpr const char kMissingEntries[] = "missing: ";
constexpr size_t kMissingEntriesLength = sizeof kMissingEntries - 1;

// The operations that hand the engine a path.
bool takesPath(const std::string& operation)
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

struct RefusalGroup {
    std::string rule;
    size_t count = 0;
    size_t silencing = 0;
    const TraceEvent* first = nullptr;
};

struct EnginePath {
    std::string path;
    size_t loads = 0;
    size_t answeredZero = 0;
};

const char* plural(size_t count, const char* one, const char* many)
{
    return count == 1 ? one : many;
}

// The copy's file as its header names it, without the flavour.
std::string copyName(const TraceCopy& copy)
{
    return copy.library.empty() ? std::string("a copy whose first line is not in this trace")
                                : copy.library;
}

// The finding for a failed connection, by its reason.
void findFailedConnection(const TraceEvent& event, const std::string& copy)
{
    if (event.detail.rfind("engine found", 0) == 0 || event.outcome == TraceOutcome::EngineFound)
        Find(FindingId::TraceEngineLacks, copy);
    else if (event.detail.find("null") != std::string::npos)
        Find(FindingId::TraceNullVessel, copy);
    else
        Find(FindingId::TraceEngineNotLoaded, copy);
}

void reportSummary(const Trace& trace, size_t copy)
{
    const std::string name = copyName(trace.copies[copy]);
    size_t events = 0;
    size_t refused = 0;
    size_t connected = 0;
    size_t failed = 0;
    std::vector<std::string> lacking;
    for (const TraceEvent& event : trace.events) {
        if (event.copy != copy)
            continue;
        ++events;
        refused += event.outcome == TraceOutcome::Refused ? 1 : 0;
        if (event.operation != kConnection)
            continue;
        if (failedConnection(event)) {
            ++failed;
            findFailedConnection(event, name);
            continue;
        }
        ++connected;
        if (event.outcome == TraceOutcome::EngineFound &&
            event.detail.compare(0, kMissingEntriesLength, kMissingEntries) == 0) {
            bool known = false;
            for (const std::string& entries : lacking)
                known = known || entries == event.detail;
            if (!known)
                lacking.push_back(event.detail);
        }
    }
    Say("  %zu %s traced, %zu refused\n", events, plural(events, "call", "calls"), refused);
    if (connected + failed > 0)
        Say("  connections: %zu answered a sound ID, %zu failed\n", connected, failed);
    for (const std::string& entries : lacking)
        Say("  connected to an engine that lacks %s\n", entries.c_str() + kMissingEntriesLength);
    if (trace.copies[copy].stopped) {
        Say("  it stopped tracing at its limit of lines: later calls are not in it\n");
        Find(FindingId::TraceStopped, name);
    }
}

void reportRefusals(const Trace& trace, size_t copy)
{
    std::vector<RefusalGroup> groups;
    std::map<std::string, size_t> groupOfRule;
    for (const TraceEvent& event : trace.events) {
        if (event.outcome != TraceOutcome::Refused || event.copy != copy)
            continue;
        const std::string rule = ReasonRule(event.detail);
        auto found = groupOfRule.find(rule);
        if (found == groupOfRule.end()) {
            found = groupOfRule.emplace(rule, groups.size()).first;
            groups.push_back(RefusalGroup{rule, 0, 0, &event});
        }
        RefusalGroup& group = groups[found->second];
        ++group.count;
        group.silencing += silences(event) ? 1 : 0;
    }
    if (groups.empty()) {
        Say("  Refused calls: none\n");
        return;
    }
    Say("  Refused calls, by reason:\n");
    const std::string name = copyName(trace.copies[copy]);
    for (const RefusalGroup& group : groups) {
        const TraceEvent& first = *group.first;
        const std::string more =
            group.count > 1 ? " (and " + std::to_string(group.count - 1) + " more like it)" : "";
        const std::string call = first.line.substr(0, first.line.find(" -> "));
        const std::string subject =
            name + " refused " + call + " because " + first.detail + more;
        if (group.silencing > 0 && !failedConnection(first))
            Find(FindingId::TraceLoadRefused, subject);
        else if (group.silencing == 0 && group.rule.find(" is not bound") == std::string::npos)
            Find(FindingId::TraceCallRefused, subject);
        std::string remark;
        if (group.silencing == group.count)
            remark = "  (silences a sound)";
        else if (group.silencing > 0)
            remark = "  (" + std::to_string(group.silencing) + " of them " +
                     plural(group.silencing, "silences", "silence") + " a sound)";
        Say("  %5zu  %s%s\n", group.count, group.rule.c_str(), remark.c_str());
        Say("         first, line %zu: %s\n", first.lineNumber, first.line.c_str());
    }
}

// Each path once, in the order the engine first got it. The number of
// files that will not play.
size_t reportEnginePaths(const Trace& trace, size_t copy, const std::string& folder)
{
    std::vector<EnginePath> paths;
    std::map<std::string, size_t> indexOfPath;
    for (const TraceEvent& event : trace.events) {
        if (event.outcome != TraceOutcome::Path || event.copy != copy)
            continue;
        const auto found = indexOfPath.emplace(event.detail, paths.size());
        if (found.second)
            paths.push_back(EnginePath{event.detail, 0, 0});
        EnginePath& path = paths[found.first->second];
        ++path.loads;
        path.answeredZero += event.answer == 0 ? 1 : 0;
    }
    if (paths.empty()) {
        Say("  Wave files the engine was given: none\n");
        return 0;
    }
    Say("  Wave files the engine was given (under %s):\n",
        folder.empty() ? "the current directory" : folder.c_str());
    size_t silent = 0;
    for (const EnginePath& path : paths) {
        const std::string remark =
            path.loads > 1 ? " (loaded " + std::to_string(path.loads) + " times)" : "";
        std::vector<std::string> problems;
        if (path.answeredZero == path.loads)
            problems.push_back("the engine answered 0: it did not load the file");
        else if (path.answeredZero > 0)
            problems.push_back("the engine answered 0 to " + std::to_string(path.answeredZero) +
                               " of these loads");
        silent += ReportWaveFile(folder, path.path, remark, problems, "    ") ? 0 : 1;
    }
    return silent;
}

}  // namespace

bool LoadTrace(const std::string& path, Trace& trace, std::string& error)
{
    std::vector<unsigned char> data;
    std::uint64_t fileSize = 0;
    if (!ReadFileStart(path, kTraceReadLimit, data, fileSize, error)) {
        if (error == "a folder")
            error = "a folder, not a trace";
        error = path + ": " + error;
        return false;
    }
    if (fileSize > kTraceReadLimit) {
        error = path + ": over 64 MiB, more than the doctor reads; delete it and trace again";
        return false;
    }
    if (!ReadTrace(reinterpret_cast<const char*>(data.data()), data.size(), trace, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool ReportTrace(const std::string& path, const Trace& trace, const std::string& folder)
{
    Say("Trace: %s\n", path.c_str());
    if (trace.unreadableLines > 0) {
        Say("  %zu %s not in the trace's format, the first (line %zu): %s\n",
            trace.unreadableLines, plural(trace.unreadableLines, "line is", "lines are"),
            trace.firstUnreadableLine, trace.firstUnreadable.c_str());
        Find(FindingId::TraceNotInFormat,
             std::to_string(trace.unreadableLines) +
                 plural(trace.unreadableLines, " line", " lines"));
    }
    if (trace.copies.empty())
        Say("  no calls traced\n");
    // Each add-on's copy on its own: one trace may hold several.
    size_t silentFiles = 0;
    for (size_t copy = 0; copy < trace.copies.size(); ++copy) {
        Say("\nCopy %zu of %zu: written by %s\n", copy + 1, trace.copies.size(),
            copyName(trace.copies[copy]).c_str());
        reportSummary(trace, copy);
        reportRefusals(trace, copy);
        silentFiles += reportEnginePaths(trace, copy, folder);
    }
    bool silenced = silentFiles > 0;
    for (const TraceEvent& event : trace.events)
        silenced = silenced || silences(event);
    return !silenced;
}

void ReportTraceIfThere(const std::string& path, const std::string& folder)
{
    if (!IsFile(path)) {
        Say("Trace: %s is not there\n", path.c_str());
        Find(FindingId::TraceMissing, AbsolutePath(path));
        return;
    }
    Trace trace;
    std::string error;
    if (!LoadTrace(path, trace, error)) {
        Say("Trace: %s\n", error.c_str());
        Find(FindingId::TraceNotInFormat, "All lines");
        return;
    }
    ReportTrace(path, trace, folder);
}

}  // namespace doctor
