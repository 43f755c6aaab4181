// Launch.h - starting the simulator with the trace switched on, and waiting
// for it to end.

#ifndef DOCTOR_LAUNCH_H
#define DOCTOR_LAUNCH_H

#include <string>
#include <vector>

namespace doctor {

// The absolute form of `path`; `path` itself when it cannot be had.
std::string AbsolutePath(const std::string& path);

// The folder that holds the file `path` (absolute).
std::string FolderOf(const std::string& path);

// Moves an earlier trace at `trace` aside, never deleting a file: to
// <name>.previous.txt, or when that exists to <name>.previous.2.txt and on.
// True when there is none or it was moved (its new name in `movedTo`);
// false, with the reason in `error`, when it cannot be moved.
bool SetTraceAside(const std::string& trace, std::string& movedTo, std::string& error);

// Starts `program` with `arguments` in `folder`, with the environment
// variable `variable` set to `value`, and waits for it to end. False, with
// the reason in `error`, when it cannot be started; otherwise its exit status
// in `exitStatus`.
bool RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder, const char* variable, const std::string& value,
                unsigned long& exitStatus, std::string& error);

}  // namespace doctor

#endif
