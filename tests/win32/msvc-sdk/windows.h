// The part of the Windows SDK's windows.h that the public headers' users
// meet, spelt with the SDK's own types and guard, so that clang-cl can compile
// the headers as Microsoft's compiler would without the SDK itself (MinGW's
// headers need GCC's dialect). The loader declares what it calls itself; an
// add-on may include this before or after it.
#pragma once
#ifndef _WINDOWS_
#define _WINDOWS_
#include <stddef.h>

#define WINAPI __stdcall
#define WINBASEAPI __declspec(dllimport)
typedef unsigned long DWORD;
typedef int BOOL;
typedef long LONG;
typedef unsigned int UINT;
typedef char CHAR;
typedef wchar_t WCHAR;
typedef const CHAR *LPCSTR, *LPCCH;
typedef CHAR* LPSTR;
typedef const WCHAR *LPCWSTR, *LPCWCH;
typedef WCHAR* LPWSTR;
typedef void* HANDLE;
typedef void* LPVOID;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef BOOL* LPBOOL;
// Handles are pointers to structs of their own, or with NO_STRICT plain
// HANDLEs, as the SDK's DECLARE_HANDLE makes them.
#if !defined(STRICT) && !defined(NO_STRICT)
#define STRICT 1
#endif
#if defined(STRICT)
struct HINSTANCE__ {
    int unused;
};
typedef struct HINSTANCE__* HINSTANCE;
#else
typedef HANDLE HINSTANCE;
#endif
typedef HINSTANCE HMODULE;
#if defined(_WIN64)
typedef __int64 INT_PTR;
#else
typedef int INT_PTR;
#endif
typedef INT_PTR(WINAPI* FARPROC)();
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
typedef struct _OVERLAPPED {
    DWORD Internal[4];
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// Without WIN32_LEAN_AND_MEAN <windows.h> brings in the old <winsock.h>,
// whose declarations clash with a <winsock2.h> included later.
#if !defined(WIN32_LEAN_AND_MEAN)
#define _WINSOCKAPI_
typedef unsigned int SOCKET;
#endif

// The macros that make <windows.h> awkward to include from a library header.
#define min(a, b) (((a) < (b)) ? (a) : (b))
#define max(a, b) (((a) > (b)) ? (a) : (b))
#if defined(UNICODE)
#define LoadLibraryEx LoadLibraryExW
#define GetModuleFileName GetModuleFileNameW
#endif

extern "C" {
WINBASEAPI BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE* phModule);
WINBASEAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
WINBASEAPI DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
WINBASEAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
WINBASEAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);
WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
WINBASEAPI DWORD WINAPI GetLastError(void);
WINBASEAPI int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr,
                                          int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
WINBASEAPI int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr,
                                          int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                          LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar);
WINBASEAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                     LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                     DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                                     HANDLE hTemplateFile);
WINBASEAPI DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                       DWORD dwMoveMethod);
WINBASEAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                                LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);
}
#endif
