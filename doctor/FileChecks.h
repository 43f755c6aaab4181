// FileChecks.h - the few questions the doctor asks the file system.

#ifndef DOCTOR_FILECHECKS_H
#define DOCTOR_FILECHECKS_H

#include <string>

namespace doctor {

// True when `path` is a folder whose entries can be read; otherwise false,
// with the reason in `error` (missing, not a folder, no permission).
bool CheckFolder(const std::string& path, std::string& error);

// True when `path` names an existing file (not a folder).
bool IsFile(const std::string& path);

// True when `path` names an existing folder.
bool IsFolder(const std::string& path);

// `relative`, a path as the simulator uses it (either slash), under `folder`
// in the form this system's file functions take. An empty folder stands for
// the current directory.
std::string PathUnder(const std::string& folder, const std::string& relative);

// True when the simulator would find the file `relative` under `folder`.
// Windows ignores letter case in file names, so on other systems (a Wine
// prefix, say) each part of the path is matched ignoring ASCII case too.
bool SimulatorFileExists(const std::string& folder, const std::string& relative);

#if defined(_WIN32)
// The system's text for a Windows error code, on one line.
std::string WindowsErrorText(unsigned long code);
#endif

}  // namespace doctor

#endif
