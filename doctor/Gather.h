// Gather.h - the one gathering that fills Evidence from the files a player
// has: the simulator's folder, its log, a trace, the sound files a trace or
// the options name, and whatever was given alone. It reads and records; it
// never prints and never judges.

#ifndef DOCTOR_GATHER_H
#define DOCTOR_GATHER_H

#include "Evidence.h"

#include <string>
#include <vector>

namespace doctor {

// What a route was given: every route (a double-click, a folder or files
// dropped, launch mode, options typed) fills one and calls Gather(Inputs).
struct Inputs {
    std::string folder;               // the simulator's folder (absolute); empty when none
    std::vector<std::string> traces;  // traces given; none: the folder's, by name or content
    std::vector<std::string> logs;    // logs given; none: the one in the current folder
    std::string logFolder;            // where the log is, when not the current folder
    std::vector<std::string> libraries;  // engines, copies and add-ons' libraries given alone
    std::vector<std::string> waves;      // wave files given alone
    std::vector<DroppedThing> dropped;   // other things given: recorded as they are
    // Options typed: a default directory and names as an add-on passes them
    // (UTF-8, as typed), and the simulator's bitness.
    bool hasDirectory = false;
    std::string directory;
    std::vector<std::string> waveNames;
    int bits = 0;
    LaunchFacts launch;               // launch mode: what it started and saw
    std::string launchLog;            // launch mode: the log whose length was taken
};

// Reads what `inputs` names, in one fixed order whatever the route: the
// options' requests, the traces (their headers name the simulator and its
// current folder), the folder, the logs, the files given alone, then the
// facts that need all of them (the copies' ties, the sound files, the
// add-ons' imports, where missing files went). False, with `error`, when a
// library given alone is neither readable nor a library.
bool Gather(const Inputs& inputs, Evidence& evidence, std::string& error);

// The folder of a simulator that `path` lies in (itself or a folder above
// it, up to a few levels); empty when none looks like one.
std::string SimulatorFolderAround(const std::string& path);

// Whether `folder` looks like a simulator's: a Modules folder, or the engine.
bool LooksLikeSimulatorFolder(const std::string& folder);

// The trace's and the report's files in a simulator folder.
constexpr const char kTraceFileName[] = "DynamicKelvara_Trace.txt";
constexpr const char kReportFileName[] = "kelvara-doctor-report.txt";

// The process IDs the trace's process lines name so far (launch mode waits
// for the simulator by them).
std::vector<unsigned long> TraceHostPids(const std::string& path);

// The text readers Gather calls (in Gather.cpp). GatherLog reads the log at
// `path`; in launch mode (evidence.launch.logLengthKnown) what the run
// appended is Now and the rest Earlier. GatherTrace reads the trace at
// `path`: its copies, their requests and the sound files they gave the
// engine (nothing of it when it is no trace). Each returns the file's record:
// how it was read.
FileRead GatherLog(const std::string& path, Evidence& evidence);
FileRead GatherTrace(const std::string& path, Evidence& evidence);

}  // namespace doctor

#endif
