// EngineImage.h - an engine library mapped for inspection. Its exports are
// then found through the connector's own module lookup (FindModuleEntry), so
// the doctor binds exactly as a connection would; none of its code runs.
//
// On Windows the library is mapped by the loader without being initialised
// (EngineImageWin32.cpp). Elsewhere its file is read and its export table
// parsed (EngineImageFile.cpp), which also reads Windows DLLs.

#ifndef DOCTOR_ENGINEIMAGE_H
#define DOCTOR_ENGINEIMAGE_H

#include "ModuleLookup.h"

#include <string>

namespace doctor {

struct MappedEngine {
    connector::ModuleHandle module = nullptr;
    std::string kind;  // what the file is, e.g. "32-bit Windows DLL"
};

// Maps the library at `path`. False, with a one-line reason in `error`, when
// the file is missing, unreadable or not a library.
bool MapEngine(const std::string& path, MappedEngine& engine, std::string& error);

void UnmapEngine(MappedEngine& engine);

}  // namespace doctor

#endif
