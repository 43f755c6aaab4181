// Mapping an engine on Windows: LoadLibraryExA with DONT_RESOLVE_DLL_REFERENCES
// maps the library and its export table but neither resolves its imports (so
// the simulator's own libraries need not be there) nor calls its entry point.
// The connector's GetProcAddress lookup then reads its exports.

#include "EngineImage.h"
#include "FileChecks.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace doctor {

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
            error = "not a library (not a 32-bit Windows DLL)";
        else if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION)
            error = "cannot read: " + WindowsErrorText(code);
        else
            error = "not a library (" + WindowsErrorText(code) + ")";
        return false;
    }
    engine.module = module;
    engine.kind = "32-bit Windows library, mapped without running it";
    return true;
}

void UnmapEngine(MappedEngine& engine)
{
    if (engine.module != nullptr)
        FreeLibrary(static_cast<HMODULE>(engine.module));
    engine.module = nullptr;
}

}  // namespace doctor
