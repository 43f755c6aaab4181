// Reports.h - the doctor's reports on wave files and on a trace, shared by
// the command line's checks (KelvaraDoctor.cpp).

#ifndef DOCTOR_REPORTS_H
#define DOCTOR_REPORTS_H

#include "TraceFile.h"

#include <string>
#include <vector>

namespace doctor {

// Checks the wave file that the engine, given `enginePath`, would open from
// the simulator's folder `folder` (empty: the current directory), and
// prints its entry: "found" with its format, "MISSING", or "BROKEN" with
// each problem. `problems` are further ones the caller knows of; `remark`
// follows the path. False when the file would not play.
bool ReportWaveFile(const std::string& folder, const std::string& enginePath,
                    const std::string& remark, std::vector<std::string> problems);

// Reads the trace file at `path` into `trace`. False, with a one-line
// reason in `error`, when it is missing, unreadable or no trace.
bool LoadTrace(const std::string& path, Trace& trace, std::string& error);

// The report on a trace read from `path`: its refusals grouped by rule and
// every wave file it says went to the engine, checked under `folder`. False
// when something in it silences a sound.
bool ReportTrace(const std::string& path, const Trace& trace, const std::string& folder);

}  // namespace doctor

#endif
