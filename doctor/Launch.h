// Launch.h - starting the simulator with the trace switched on, and waiting
// for it, and for every program it starts, to end.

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

// Moves an earlier trace at `trace` aside, never deleting a file: to
// <name>.previous.txt, or when that exists to <name>.previous.2.txt and on.
// True when there is none or it was moved (its new name in `movedTo`);
// false, with the reason in `error`, when it cannot be moved.
bool SetTraceAside(const std::string& trace, std::string& movedTo, std::string& error);

// How a program ended: "ended (exit status 0)" or "crashed (Windows error
// 0xC0000005)".
struct ProgramEnd {
    unsigned long status = 0;
    bool crashed = false;
    std::string words;
};

// Starts `program` with `arguments` in `folder`, with the environment
// variable `variable` set to `value`. Once the program exists but before it
// runs, `beforeRunning` is called; when it answers false the program never
// runs. Then the doctor waits until it and every program it started have
// ended (a launcher that starts the simulator and quits is waited through).
// False, with the system's reason in `error`, when it cannot be started:
// then `beforeRunning` was not called.
bool RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder, const char* variable, const std::string& value,
                const std::function<bool()>& beforeRunning, ProgramEnd& end, std::string& error);

}  // namespace doctor

#endif
