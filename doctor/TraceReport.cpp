// The report on a trace: see Reports.h.
//
// A sound is silenced by a connection that failed, a load or replace that
// was refused or that the engine answered 0, and a wave file that is missing
// or broken. Other refusals (plays, stops, queries, options) are listed but
// silence nothing by themselves: the load they would play has its own line.

#include "FileChecks.h"
#include "Reports.h"

#include <cstdio>
#include <map>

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

void reportSummary(const Trace& trace)
{
    for (const std::string& library : trace.libraries)
        std::printf("  written by %s\n", library.c_str());
    size_t refused = 0;
    size_t connected = 0;
    size_t failed = 0;
    std::vector<std::string> lacking;
    for (const TraceEvent& event : trace.events) {
        refused += event.outcome == TraceOutcome::Refused ? 1 : 0;
        if (event.operation != kConnection)
            continue;
        if (failedConnection(event)) {
            ++failed;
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
    std::printf("  %zu %s traced, %zu refused\n", trace.events.size(),
                plural(trace.events.size(), "call", "calls"), refused);
    if (connected + failed > 0)
        std::printf("  connections: %zu answered a sound ID, %zu failed\n", connected, failed);
    for (const std::string& entries : lacking)
        std::printf("  connected to an engine that lacks %s\n", entries.c_str() + kMissingEntriesLength);
    if (trace.stopped)
        std::printf("  a library stopped tracing at its limit of lines: later calls are not in it\n");
    if (trace.unreadableLines > 0)
        std::printf("  %zu %s not in the trace's format, the first (line %zu): %s\n",
                    trace.unreadableLines, plural(trace.unreadableLines, "line is", "lines are"),
                    trace.firstUnreadableLine, trace.firstUnreadable.c_str());
}

void reportRefusals(const Trace& trace)
{
    std::vector<RefusalGroup> groups;
    std::map<std::string, size_t> groupOfRule;
    for (const TraceEvent& event : trace.events) {
        if (event.outcome != TraceOutcome::Refused)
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
        std::printf("Refused calls: none\n");
        return;
    }
    std::printf("Refused calls, by reason:\n");
    for (const RefusalGroup& group : groups) {
        std::string remark;
        if (group.silencing == group.count)
            remark = "  (silences a sound)";
        else if (group.silencing > 0)
            remark = "  (" + std::to_string(group.silencing) + " of them " +
                     plural(group.silencing, "silences", "silence") + " a sound)";
        std::printf("  %5zu  %s%s\n", group.count, group.rule.c_str(), remark.c_str());
        std::printf("         first, line %zu: %s\n", group.first->lineNumber,
                    group.first->line.c_str());
    }
}

// Each path once, in the order the engine first got it. The number of
// files that will not play.
size_t reportEnginePaths(const Trace& trace, const std::string& folder)
{
    std::vector<EnginePath> paths;
    std::map<std::string, size_t> indexOfPath;
    for (const TraceEvent& event : trace.events) {
        if (event.outcome != TraceOutcome::Path)
            continue;
        const auto found = indexOfPath.emplace(event.detail, paths.size());
        if (found.second)
            paths.push_back(EnginePath{event.detail, 0, 0});
        EnginePath& path = paths[found.first->second];
        ++path.loads;
        path.answeredZero += event.answer == 0 ? 1 : 0;
    }
    if (paths.empty()) {
        std::printf("Wave files the engine was given: none\n");
        return 0;
    }
    std::printf("Wave files the engine was given (under %s):\n",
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
        silent += ReportWaveFile(folder, path.path, remark, problems) ? 0 : 1;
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
    std::printf("Trace: %s\n", path.c_str());
    reportSummary(trace);
    std::printf("\n");
    reportRefusals(trace);
    std::printf("\n");
    const size_t silentFiles = reportEnginePaths(trace, folder);

    size_t failedConnections = 0;
    size_t refusedLoads = 0;
    for (const TraceEvent& event : trace.events) {
        failedConnections += failedConnection(event) ? 1 : 0;
        refusedLoads += silences(event) && !failedConnection(event) ? 1 : 0;
    }
    std::vector<std::string> causes;
    if (failedConnections > 0)
        causes.push_back(std::to_string(failedConnections) + " failed " +
                         plural(failedConnections, "connection", "connections"));
    if (refusedLoads > 0)
        causes.push_back(std::to_string(refusedLoads) + " refused " +
                         plural(refusedLoads, "load or replace", "loads or replaces"));
    if (silentFiles > 0)
        causes.push_back(std::to_string(silentFiles) + " wave " +
                         plural(silentFiles, "file that does not play", "files that do not play"));
    std::printf("\n");
    if (causes.empty()) {
        std::printf("Verdict: nothing in the trace silences a sound.\n");
        return true;
    }
    std::string list = causes[0];
    for (size_t i = 1; i < causes.size(); ++i)
        list += (i + 1 == causes.size() ? " and " : ", ") + causes[i];
    std::printf("Verdict: sounds are silenced by %s.\n", list.c_str());
    return false;
}

}  // namespace doctor
