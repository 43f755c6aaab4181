// EngineImage.h - an engine library mapped for inspection. Its exports are
// then found through the connector's own module lookup (FindModuleEntry), so
// the doctor binds exactly as a connection would; none of its code runs.
//
// On Windows the library is mapped by the loader without being initialised
// (EngineImageWin32.cpp); a library of the other bitness, which the loader
// refuses, is read from its file. Elsewhere its file is always read and its
// export table parsed (EngineImageFile.cpp), which reads ELF shared objects
// and Windows DLLs, 32-bit (PE32) and 64-bit (PE32+) alike.

#ifndef DOCTOR_ENGINEIMAGE_H
#define DOCTOR_ENGINEIMAGE_H

#include "ModuleLookup.h"

#include <string>

namespace doctor {

struct MappedEngine {
    connector::ModuleHandle module = nullptr;
    std::string kind;  // what the file is, e.g. "32-bit Windows DLL"
    int bits = 0;      // 32 or 64 for x86 or x86-64 code; 0 for other code
};

// Maps the library at `path`. False, with a one-line reason in `error`, when
// the file is missing, unreadable or not a library.
bool MapEngine(const std::string& path, MappedEngine& engine, std::string& error);

void UnmapEngine(MappedEngine& engine);

// The file reader behind MapEngine where the file is read (EngineImageFile.cpp).
// `windowsLibrary` says whether it was a Windows DLL, not an ELF file.
bool ReadEngineFile(const std::string& path, MappedEngine& engine, bool& windowsLibrary,
                    std::string& error);
void ReleaseEngineFile(MappedEngine& engine);
// Whether an engine read from its file exports `name`.
bool EngineFileExports(connector::ModuleHandle module, const char* name);

}  // namespace doctor

#endif
