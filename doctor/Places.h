// Places.h - where files really are, as Windows finds them: what a shortcut
// starts, the VirtualStore copy of a file under Program Files, and the links
// and junctions a folder walk goes through. Each answers plain data.

#ifndef DOCTOR_PLACES_H
#define DOCTOR_PLACES_H

#include "Evidence.h"

#include <cstdint>
#include <string>
#include <vector>

namespace doctor {

// What the shortcut (.lnk) `lnk` starts: the program, its arguments (one
// command-line text) and the folder it starts in (empty when it names none).
// False, with the system's reason in `error`, when it cannot be read or
// names no file (an app or a web page); always false on POSIX systems.
bool ReadShortcut(const std::string& lnk, std::string& target, std::string& arguments,
                  std::string& startFolder, std::string& error);

// Where Windows puts what a program without a manifest writes to `path` in
// a folder only administrators may change (Program Files, the Windows
// folder, ProgramData): the same path under %LOCALAPPDATA%\VirtualStore.
// The twin's path when it exists, else "" (always on POSIX systems).
std::string VirtualStoreTwin(const std::string& path);

// The rule itself, for any system: `path`'s twin under `virtualStore` when it
// lies below one of `protectedFolders` (all absolute, compared without regard
// to case, '\' or '/' as separators), else "".
std::string VirtualStorePath(const std::string& path, const std::string& virtualStore,
                             const std::vector<std::string>& protectedFolders);

// The folders a walk has entered, by the identity of the folder itself
// (volume and file index on Windows, device and inode elsewhere), so that
// a link back to a folder already walked is not walked again.
struct FolderVisits {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;  // sorted

    // Marks the folder of that identity visited: false, with `why` a loop,
    // when it already was.
    bool Visit(std::uint64_t volume, std::uint64_t file, LinkNotFollowed& why);
};

// Whether a walk should go into the folder `path`, following a link or
// junction as Windows does. True marks it visited. False fills `why`: the
// path, where it points, and why not (a loop, a missing target, no right).
bool EnterFolder(const std::string& path, bool isLink, FolderVisits& visited,
                 LinkNotFollowed& why);

}  // namespace doctor

#endif
