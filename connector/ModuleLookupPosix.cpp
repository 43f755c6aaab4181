// Module lookup on POSIX systems: an object already loaded in the process,
// found by its file name or soname. RTLD_NOLOAD never loads anything; the
// reference that a successful lookup adds is dropped at once, so the
// connector holds none, as on Windows.

#include "ModuleLookup.h"

#include <dlfcn.h>

namespace connector {

ModuleHandle FindLoadedModule(const char* moduleName)
{
    void* module = dlopen(moduleName, RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr)
        dlclose(module);
    return module;
}

EntryAddress FindModuleEntry(ModuleHandle module, const char* entryName)
{
    return reinterpret_cast<EntryAddress>(dlsym(module, entryName));
}

}  // namespace connector
