// Reports.h - the parts of the doctor's report, each adding its findings
// (Report.h) as it goes: an engine, a simulator folder, a directory and wave
// files, the log and a trace.

#ifndef DOCTOR_REPORTS_H
#define DOCTOR_REPORTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace doctor {

// The trace's and the report's files in a simulator folder.
constexpr const char kTraceFileName[] = "DynamicKelvara_Trace.txt";
constexpr const char kReportFileName[] = "kelvara-doctor-report.txt";

// What the check of the folder found, against which the log and the trace
// are read: an entry that today's folder contradicts is from an earlier run.
struct FolderFacts {
    bool checked = false;       // a simulator folder was checked
    bool engineComplete = false;  // an engine with every entry a connection needs
    bool engineHas3d = false;
    // Launch mode: the log's length before the run. Only what was appended
    // since counts; without it (-1) an entry the folder contradicts is old.
    std::int64_t logStart = -1;
    bool launched = false;  // launch mode: the trace is this run's, or was never written
    bool notSimulator = false;  // the folder does not look like a simulator's
    int libraryBits = 0;    // the DynamicKelvara build the engine is checked against; 0: none
};
extern FolderFacts folderFacts;

struct EngineSummary {
    bool connects = false;  // a connection would answer a sound ID
    bool has3d = false;
    bool hasVersion = false;  // it answers the version query itself
    int bits = 0;
};

// The engine at `path`: its entries and what a connection would answer.
// `libraryBits` is the DynamicKelvara build to compare its bitness with, 0
// for none. `brief`: an engine that has every entry gets one line, not the
// table. False, with a one-line reason in `error`, when it cannot be read.
bool ReportEngine(const std::string& path, int libraryBits, bool brief, EngineSummary& summary,
                  std::string& error);

// Checks the wave file that the engine, given `enginePath`, would open from
// the simulator's folder `folder` (empty: the current directory), and
// reports its entry: "found" with its format, "MISSING", or "BROKEN" with
// each problem. `problems` are further ones the caller knows of; `remark`
// follows the path; `indent` starts each line. False when the file would not
// play.
bool ReportWaveFile(const std::string& folder, const std::string& enginePath,
                    const std::string& remark, std::vector<std::string> problems,
                    const char* indent);

// One wave file given by its own path.
bool ReportWaveAlone(const std::string& path);

// The directory an add-on would set: false when it would be refused.
bool ReportDirectory(const std::string& directory);

// The paths the engine would be given for `waves` under `folder`: false
// when one is refused, or its file missing or broken.
bool ReportWaves(const std::vector<std::string>& waves, const std::string& folder,
                 bool directoryRefused);

// The log file at `path`: its newest part read, its last `lastEntries`
// entries shown.
void ReportLog(const std::string& path, int lastEntries);

// Whether the file at `path` is a trace: its first line is a header. False,
// with a one-line reason in `error`, when it is missing, unreadable or no
// trace.
bool CheckTrace(const std::string& path, std::string& error);

// The report on the trace at `path`, read line by line, copy by copy: its
// refusals grouped by rule and every wave file it says went to the engine,
// checked under `folder` (empty: the simulator folder its headers name,
// else the trace's own folder).
void ReportTrace(const std::string& path, const std::string& folder);

// The trace at `path` in a simulator's folder: reported when it is there,
// explained when it is not.
void ReportTraceIfThere(const std::string& path, const std::string& folder);

// A whole simulator folder: its engine, the copies of DynamicKelvara under
// it, the log at `logPath` (its own, unless the log was asked for elsewhere)
// and the trace at `tracePath`.
void ReportSimulatorFolder(const std::string& folder, const std::string& logPath,
                           const std::string& tracePath, int lastEntries);

// A copy of DynamicKelvara given by its own path.
void ReportLibraryCopy(const std::string& path);

}  // namespace doctor

#endif
