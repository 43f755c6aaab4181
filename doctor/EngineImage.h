// EngineImage.h - an engine library read for inspection: its file is read and
// the names in its export table collected (ProgramFile.h), 32-bit and 64-bit
// alike, on every system; none of its code is mapped or run. Its exports are
// then found through the connector's own module lookup (FindModuleEntry), so
// the doctor binds exactly as a connection would. The module handle is the
// set of exported names, and an export that exists answers an address that
// must never be called: the doctor only tests entries for null.

#ifndef DOCTOR_ENGINEIMAGE_H
#define DOCTOR_ENGINEIMAGE_H

#include "ModuleLookup.h"
#include "Evidence.h"
#include "ProgramFile.h"

#include <string>

namespace doctor {

struct EngineImage {
    ExportNames names;
    std::string kind;  // what the file is, e.g. "32-bit Windows DLL"
    int bits = 0;      // 32 or 64 for x86 or x86-64 code; 0 for other code

    connector::ModuleHandle module() { return &names; }
};

// Reads the program or library file at `path` as ReadProgramImage does, its
// first kProgramReadLimit bytes at most: the one way the doctor reads one.
// False, with the system's words in `error` ("a folder" for a folder), when
// it cannot be read; `image` then stays Unread.
bool ReadProgramFile(const std::string& path, ProgramImage& image, ExportNames* exports,
                     std::string& error);

// Reads the library at `path`. False, with a one-line reason in `error`, when
// the file is missing, unreadable, not a library or one the system's loader
// would refuse (damaged or cut short).
bool ReadEngine(const std::string& path, EngineImage& engine, std::string& error);

}  // namespace doctor

#endif
