// The few declarations of the Windows SDK's windows.h that the public headers
// use, with the SDK's types, so that clang-cl can compile them as Microsoft's
// compiler would without the SDK itself (MinGW's headers need GCC's dialect).
#pragma once
#include <stddef.h>

#define WINAPI __stdcall
typedef unsigned long DWORD;
typedef int BOOL;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* HANDLE;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef ptrdiff_t INT_PTR;
typedef INT_PTR(WINAPI* FARPROC)();

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_BAD_EXE_FORMAT 193L
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT (0x00000002)
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS (0x00000004)
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

extern "C" {
__declspec(dllimport) DWORD WINAPI GetFileAttributesA(LPCSTR fileName);
__declspec(dllimport) DWORD WINAPI GetLastError(void);
__declspec(dllimport) BOOL WINAPI GetModuleHandleExA(DWORD flags, LPCSTR moduleName, HMODULE* module);
__declspec(dllimport) DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
__declspec(dllimport) HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
__declspec(dllimport) HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags);
__declspec(dllimport) BOOL WINAPI FreeLibrary(HMODULE module);
__declspec(dllimport) FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
}
