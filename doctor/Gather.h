// Gather.h - the readers that fill Evidence from the files a player has:
// the simulator's folder, its log, a trace, the sound files a trace or the
// options name, and a library or wave file given alone. They read and
// record; they never print and never judge.

#ifndef DOCTOR_GATHER_H
#define DOCTOR_GATHER_H

#include "Evidence.h"

#include <string>
#include <vector>

namespace doctor {

// The trace's and the report's files in a simulator folder.
constexpr const char kTraceFileName[] = "DynamicKelvara_Trace.txt";
constexpr const char kReportFileName[] = "kelvara-doctor-report.txt";

// Walks the simulator folder `folder` (absolute): its programs, the engines,
// every copy of the library by name or by content, and the add-ons' own
// libraries with their imports.
void GatherFolder(const std::string& folder, Evidence& evidence);

// Reads the log at `path`. In launch mode (evidence.launch.logLengthKnown)
// what the run appended is Now and the rest Earlier.
void GatherLog(const std::string& path, Evidence& evidence);

// Reads the trace at `path`: its copies, their requests and the sound files
// they gave the engine. False when it is no trace (nothing is recorded then).
bool GatherTrace(const std::string& path, Evidence& evidence);

// The process IDs the trace's process lines name so far (launch mode waits
// for the simulator by them).
std::vector<unsigned long> TraceHostPids(const std::string& path);

// Finds, in the simulator folder or by content, a trace that is not at
// kTraceFileName: the newest file in `folder` whose first line is a header.
std::string FindTraceIn(const std::string& folder);

// Once every file is read: marks the engine the trace names, ties the
// trace's copies to the files found, and looks at every sound file in
// evidence.waves as the engine would open it: decoded with the simulator's
// code page, joined to its current folder.
void FinishEvidence(Evidence& evidence);

// A library given alone: an engine or a copy, recorded as such. `details`
// gets its function table for the technical part. False, with `error`, when
// it is neither readable nor a library.
bool GatherLibrary(const std::string& path, Evidence& evidence, std::string& details,
                   std::string& error);

// A default directory and wave names as the options give them: judged by
// the connector's own rules, as a trace of one add-on would show them.
void GatherRequests(bool hasDirectory, const std::string& directory,
                    const std::vector<std::string>& waves, Evidence& evidence,
                    std::string& details);

// A wave file given alone.
void GatherWave(const std::string& path, Evidence& evidence);

}  // namespace doctor

#endif
