// EngineImage.h - a program or library file read from disk for inspection
// (ProgramFile.h), 32-bit and 64-bit alike, on every system; none of its
// code is mapped or run. An engine's exports are then found through the
// connector's own module lookup (FindModuleEntry), so the doctor binds
// exactly as a connection would: the module handle is the set of exported
// names, and an export that exists answers an address never called.

#ifndef DOCTOR_ENGINEIMAGE_H
#define DOCTOR_ENGINEIMAGE_H

#include "ModuleLookup.h"
#include "ProgramFile.h"

#include <string>

namespace doctor {

// Reads the program or library file at `path` as ReadProgramImage does, its
// first kProgramReadLimit bytes at most: the one way the doctor reads one.
// False, with the system's words in `error` ("a folder" for a folder), when
// it cannot be read; `image` then stays Unread.
bool ReadProgramFile(const std::string& path, ProgramImage& image, ExportNames* exports,
                     std::string& error);

// Reads the engine at `path`: its exports, and in `kind` what it is
// (DescribeLibrary). False, with a one-line reason in `error`, when it is
// missing, unreadable, not a library or one the system's loader would refuse.
bool ReadEngine(const std::string& path, ExportNames& exports, std::string& kind,
                std::string& error);

// The module handle of a library whose exports are `names`.
inline connector::ModuleHandle ModuleOf(ExportNames& names)
{
    return &names;
}

}  // namespace doctor

#endif
