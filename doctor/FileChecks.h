// FileChecks.h - the few questions the doctor asks the file system.

#ifndef DOCTOR_FILECHECKS_H
#define DOCTOR_FILECHECKS_H

#include <cstdint>
#include <string>
#include <vector>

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

// The file the simulator would find as `relative` under `folder`, in the
// form this system's file functions take; empty when there is none.
// Windows ignores letter case in file names, so on other systems (a Wine
// prefix, say) each part of the path is matched ignoring ASCII case too.
std::string FindSimulatorFile(const std::string& folder, const std::string& relative);

// True when the simulator would find the file `relative` under `folder`.
bool SimulatorFileExists(const std::string& folder, const std::string& relative);

// Reads the first `limit` bytes of the file at `path` (all of it when it is
// shorter) into `data`, and its whole size into `fileSize`. False, with the
// reason in `error`, when it is missing ("no such file"), a folder ("a
// folder") or cannot be read ("cannot read: ...").
bool ReadFileStart(const std::string& path, std::uint64_t limit, std::vector<unsigned char>& data,
                   std::uint64_t& fileSize, std::string& error);

// One entry of a folder.
struct FolderEntry {
    std::string name;
    bool folder = false;
};

// The entries of `folder`, without "." and ".."; none when it cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder);

#if defined(_WIN32)
// The system's text for a Windows error code, on one line.
std::string WindowsErrorText(unsigned long code);
#endif

}  // namespace doctor

#endif
