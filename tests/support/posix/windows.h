// windows.h, the native builds' stand-in - the four calls of <windows.h>
// the sample host makes to play the simulator's part (loading the engine),
// on dlopen, so that the sample's one Windows source also runs natively.
// Never shipped; the native builds put this folder in front of include/.

#ifndef TESTS_SUPPORT_POSIX_WINDOWS_H
#define TESTS_SUPPORT_POSIX_WINDOWS_H

#include <dlfcn.h>

typedef void* HMODULE;
typedef void (*FARPROC)();

inline HMODULE LoadLibraryA(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

inline FARPROC GetProcAddress(HMODULE module, const char* name)
{
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

inline int FreeLibrary(HMODULE module)
{
    return dlclose(module) == 0;
}

#endif
