// Launch.h - starting the simulator with the trace switched on, and waiting
// for it: the process the trace's header names, wherever the program,
// shortcut or batch file given starts it from.

#ifndef DOCTOR_LAUNCH_H
#define DOCTOR_LAUNCH_H

#include <functional>
#include <string>
#include <vector>

namespace doctor {

// The absolute form of `path`; `path` itself when it cannot be had.
std::string AbsolutePath(const std::string& path);

// The folder that holds the file `path` (absolute).
std::string FolderOf(const std::string& path);

// Whether `path` is this very program.
bool IsThisProgram(const std::string& path);

// A name for a new trace beside `trace` that no file has:
// <name>.2.txt, <name>.3.txt and on; empty when none is free.
std::string FreeTraceName(const std::string& trace);

struct LaunchFacts;  // Evidence.h

// What launch mode is asked to start.
struct LaunchRequest {
    std::string given;  // a program, a shortcut (.lnk), a batch file (.bat, .cmd) or a .url
    std::vector<std::string> arguments;  // added to what a shortcut holds
    std::string tracePath;  // the trace's file: DYNAMICKELVARA_TRACE names it; an earlier one is set aside
    std::string logPath;    // the log, whose length is taken just before the simulator runs
    // Called with what the doctor waits for: first what it started, then the
    // simulator's program once the trace names it.
    std::function<void(const std::string& waitingFor)> waiting;
    // The process IDs the trace's headers name so far (TraceHostPids).
    std::function<std::vector<unsigned long>(const std::string& trace)> hostPids;
};

// Starts what `request` names with the trace switched on, and waits: for
// the process the trace's header names (the simulator, whichever program of
// the launch it is), or, while no header has appeared, for every program
// the launch started. Ctrl+C stops the wait at once (facts.ended stays
// false); nothing started is ever ended by the doctor. A batch file runs in
// a console of its own through the system's cmd.exe, from its own folder; a
// shortcut starts its target with its arguments in its start folder; a .url
// is opened by the shell and waited for until a header appears or 30
// seconds pass. Fills `facts`. False, with the reason in `error`, only when
// nothing could be started (then facts.launched is false).
bool Launch(const LaunchRequest& request, LaunchFacts& facts, std::string& error);

// Stops a Launch that is waiting, as Ctrl+C does (Windows; elsewhere it does
// nothing): safe to call from any thread, and while no Launch waits.
void StopWaiting();

// The steps of Launch that are the same on every system:
// - the trace the run writes: `request.tracePath`, or when another program
//   holds an earlier one open there, a free name (facts.traceInstead); empty,
//   with the reason in `error`, when none is free;
std::string TraceForRun(const LaunchRequest& request, LaunchFacts& facts, std::string& error);
// - just before the simulator runs, the log's length taken, and an earlier
//   trace moved aside, never deleted, to <name>.previous.txt or the first
//   free <name>.previous.N.txt (facts.traceSetAsideTo); false, with the
//   reason in `error`, when it cannot be moved;
bool ReadyForRun(const LaunchRequest& request, const std::string& trace, LaunchFacts& facts,
                 std::string& error);
// - the simulator among the process IDs the trace's headers name: the last
//   one of the launch's own processes, else the first; 0 when none is named.
unsigned long SimulatorAmong(const std::vector<unsigned long>& ids,
                             const std::function<bool(unsigned long)>& ofTheLaunch);

// The command line that runs the batch file `batch` with `arguments`
// through the command processor `cmd`: /d (no AutoRun commands), /v:off (a
// ! is no variable), /s and the whole command in one more pair of quotes, so
// that cmd.exe keeps the quotes around a path with spaces; /c ends cmd.exe
// with the batch file. `rawArguments` (a shortcut's, as written) go first,
// as Windows would hand them on. Each argument is BatchArgument's.
std::string BatchCommandLine(const std::string& cmd, const std::string& batch,
                             const std::vector<std::string>& arguments,
                             const std::string& rawArguments = std::string());

// One argument of a batch file as cmd.exe must be given it to hand it on
// unchanged: in quotes when it holds a space or anything cmd.exe acts on
// (& | < > ^ ( ) , ; = ! and %, which is written so that it expands nothing).
// A line break cannot be handed on at all: Launch refuses it.
std::string BatchArgument(const std::string& argument);

// One argument as a program's C run-time splits its command line again.
std::string QuotedArgument(const std::string& argument);

}  // namespace doctor

#endif
