// Module lookup on POSIX systems: an object already loaded in the process,
// found by its file name or soname. RTLD_NOLOAD never loads anything; the
// reference that a successful lookup adds is dropped at once, so the
// connector holds none, as on Windows.

#include "ModuleLookup.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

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

bool FindModuleFile(ModuleHandle module, char* buffer, int size)
{
    // The handle stays good without a reference: the host keeps the module
    // loaded, as FindModuleEntry relies on too.
    struct link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr ||
        map->l_name[0] == '\0')
        return false;
    // The name as it was loaded, which may be relative: made absolute.
    char* absolute = realpath(map->l_name, nullptr);
    const char* name = absolute != nullptr ? absolute : map->l_name;
    const std::size_t length = std::strlen(name);
    const bool fits = name[0] == '/' && length < static_cast<std::size_t>(size);
    if (fits)
        std::memcpy(buffer, name, length + 1);
    std::free(absolute);
    return fits;
}

}  // namespace connector
