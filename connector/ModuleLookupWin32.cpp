// Module lookup on Windows: GetModuleHandleA finds a module the process has
// already loaded and adds no reference to it.

#include "ModuleLookup.h"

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

}  // namespace connector
