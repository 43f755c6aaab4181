// The trace's platform on Windows: the process's environment block, the
// system's own path rules, the module that holds this code, and
// OutputDebugStringA in the debug flavour.

#include "TraceEnvironment.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace connector {

namespace {

// Any address inside this library identifies its module.
const char ownAddress = 0;

}  // namespace

bool ReadEnvironmentVariable(const char* name, char* buffer, int size)
{
    // The answer counts the characters copied, or the room needed (with the
    // NUL) when they did not fit; 0 when the variable is unset or empty.
    const DWORD length = GetEnvironmentVariableA(name, buffer, static_cast<DWORD>(size));
    return length != 0 && length < static_cast<DWORD>(size);
}

bool MakeAbsolutePath(const char* name, char* buffer, int size)
{
    // The answer counts the characters written, or the room needed (with the
    // NUL) when they did not fit; 0 on failure.
    const DWORD length = GetFullPathNameA(name, static_cast<DWORD>(size), buffer, nullptr);
    return length != 0 && length < static_cast<DWORD>(size);
}

bool FindOwnFile(char* buffer, int size)
{
    // No reference is added: the module is the one running this code.
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            &ownAddress, &module))
        return false;
    // A path that does not fit comes back cut short, NUL included on every
    // Windows since XP.
    const DWORD length = GetModuleFileNameA(module, buffer, static_cast<DWORD>(size));
    buffer[size - 1] = '\0';
    return length != 0;
}

void SendToDebugger(const char* text)
{
#if defined(NDEBUG)
    (void)text;
#else
    OutputDebugStringA(text);
#endif
}

}  // namespace connector
