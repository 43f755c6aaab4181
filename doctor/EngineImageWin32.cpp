// Mapping an engine on Windows: LoadLibraryExA with DONT_RESOLVE_DLL_REFERENCES
// maps the library and its export table but neither resolves its imports (so
// the simulator's own libraries need not be there) nor calls its entry point.
// GetProcAddress then finds its exports.
//
// The loader maps only libraries of the doctor's own bitness. One of the other
// bitness (a 64-bit engine for the 32-bit doctor, or the other way round) is
// read from its file instead (EngineImageFile.cpp), and its exports are looked
// up among the names read.
//
// This file is also the doctor's module lookup on Windows, for both kinds.

#include "EngineImage.h"
#include "FileChecks.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace doctor {

namespace {

constexpr int kOwnBits = static_cast<int>(sizeof(void*)) * 8;

// The engine read from its file, if the last one was; null otherwise.
connector::ModuleHandle engineReadFromFile = nullptr;

// Stands for every export a file read names; the doctor never calls an entry.
void neverCalled() {}

// The loader refused the file: a library of the other bitness is read from it.
bool readOtherBitness(const std::string& path, MappedEngine& engine, std::string& error)
{
    bool windowsLibrary = false;
    if (!ReadEngineFile(path, engine, windowsLibrary, error))
        return false;
    if (!windowsLibrary || engine.bits == kOwnBits) {
        ReleaseEngineFile(engine);
        engine = MappedEngine();
        error = "not a library (not a Windows DLL the loader can map)";
        return false;
    }
    engineReadFromFile = engine.module;
    engine.kind += ", read from its file (a " + std::to_string(kOwnBits) +
                   "-bit program cannot map it)";
    return true;
}

}  // namespace

bool MapEngine(const std::string& path, MappedEngine& engine, std::string& error)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        error = (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
                    ? "no such file"
                    : "cannot read: " + WindowsErrorText(code);
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error = "a folder, not a library";
        return false;
    }
    // No message box for a file the loader cannot use.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    const DWORD code = GetLastError();
    SetErrorMode(previousMode);
    if (module == nullptr) {
        if (code == ERROR_BAD_EXE_FORMAT || code == ERROR_INVALID_DATA)
            return readOtherBitness(path, engine, error);
        if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION)
            error = "cannot read: " + WindowsErrorText(code);
        else
            error = "not a library (" + WindowsErrorText(code) + ")";
        return false;
    }
    engine.module = module;
    engine.bits = kOwnBits;
    engine.kind = std::to_string(kOwnBits) + "-bit Windows library, mapped without running it";
    return true;
}

void UnmapEngine(MappedEngine& engine)
{
    if (engine.module != nullptr && engine.module == engineReadFromFile) {
        ReleaseEngineFile(engine);
        engineReadFromFile = nullptr;
    } else if (engine.module != nullptr) {
        FreeLibrary(static_cast<HMODULE>(engine.module));
    }
    engine.module = nullptr;
}

}  // namespace doctor

namespace connector {

// The doctor never connects, so it never looks for a loaded engine.
ModuleHandle FindLoadedModule(const char*)
{
    return nullptr;
}

EntryAddress FindModuleEntry(ModuleHandle module, const char* entryName)
{
    if (module != nullptr && module == doctor::engineReadFromFile)
        return doctor::EngineFileExports(module, entryName) ? &doctor::neverCalled : nullptr;
    // Through FARPROC's plain function-pointer type, which the entry's own
    // type replaces when it is bound.
    FARPROC address = GetProcAddress(static_cast<HMODULE>(module), entryName);
    return reinterpret_cast<EntryAddress>(reinterpret_cast<void (*)()>(address));
}

}  // namespace connector
