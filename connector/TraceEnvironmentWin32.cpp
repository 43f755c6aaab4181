// The trace's platform on Windows: the process's environment block and the
// system's own path rules through the wide functions, so the trace file's
// name keeps every character it has; the module that holds this code; and
// OutputDebugStringA in the debug flavour.

#include "TraceEnvironment.h"

#define WIN32_LEAN_AND_MEAN
#include <stdio.h>  // _wfopen
#include <windows.h>

namespace connector {

namespace {

// Any address inside this library identifies its module.
const char ownAddress = 0;

}  // namespace

bool ReadEnvironmentVariable(const char* name, FileNameChar* buffer, int size)
{
    // The variable's name is ASCII and short.
    wchar_t wideName[64];
    int i = 0;
    for (; name[i] != '\0' && i < 63; ++i)
        wideName[i] = static_cast<wchar_t>(static_cast<unsigned char>(name[i]));
    wideName[i] = L'\0';
    // The answer counts the characters copied, or the room needed (with the
    // NUL) when they did not fit; 0 when the variable is unset or empty.
    const DWORD length = GetEnvironmentVariableW(wideName, buffer, static_cast<DWORD>(size));
    return length != 0 && length < static_cast<DWORD>(size);
}

bool MakeAbsolutePath(const FileNameChar* name, FileNameChar* buffer, int size)
{
    // The answer counts the characters written, or the room needed (with the
    // NUL) when they did not fit; 0 on failure.
    const DWORD length = GetFullPathNameW(name, static_cast<DWORD>(size), buffer, nullptr);
    return length != 0 && length < static_cast<DWORD>(size);
}

std::FILE* OpenForAppending(const FileNameChar* name)
{
    return _wfopen(name, L"at");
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
