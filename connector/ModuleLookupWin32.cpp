// Module lookup on Windows: GetModuleHandleA finds a module the process has
// already loaded and adds no reference to it.

#include "ModuleLookup.h"
#include "TraceEnvironment.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace connector {

ModuleHandle FindLoadedModule(const char* moduleName)
{
    return GetModuleHandleA(moduleName);
}

EntryAddress FindModuleEntry(ModuleHandle module, const char* entryName)
{
    // Through FARPROC's plain function-pointer type, which the entry's own
    // type replaces when it is bound.
    FARPROC address = GetProcAddress(static_cast<HMODULE>(module), entryName);
    return reinterpret_cast<EntryAddress>(reinterpret_cast<void (*)()>(address));
}

bool FindModuleFile(ModuleHandle module, char* buffer, int size)
{
    // Through the wide name, which keeps every character; the ANSI one
    // would turn those outside the code page into '?'.
    wchar_t name[kWideNameSize];
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), name, kWideNameSize);
    return length != 0 && length < kWideNameSize && Utf8FromWide(name, buffer, size);
}

}  // namespace connector
