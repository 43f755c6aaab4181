// ModuleLookup.h - the connector's only contact with the platform's loader.
//
// Three functions, one implementation per platform, chosen at build time
// (ModuleLookupWin32.cpp, ModuleLookupPosix.cpp). Tests may link a fake in
// their place. Neither function loads anything or keeps a reference: the
// host simulator owns the engine library and keeps it loaded.

#ifndef CONNECTOR_MODULELOOKUP_H
#define CONNECTOR_MODULELOOKUP_H

namespace connector {

using ModuleHandle = void*;
// An exported entry as the loader hands it out, before it is given its type.
using EntryAddress = void (*)();

// The module of that name already loaded in the process, or null.
ModuleHandle FindLoadedModule(const char* moduleName);

// The address of the named export of `module`, or null.
EntryAddress FindModuleEntry(ModuleHandle module, const char* entryName);

// Copies the absolute name of the file `module` was loaded from, in UTF-8,
// and its NUL into `buffer`. False when the platform cannot tell or the name
// does not fit. Only the trace asks (a connection's line names the engine it
// found), so only builds with the trace need it.
bool FindModuleFile(ModuleHandle module, char* buffer, int size);

}  // namespace connector

#endif
