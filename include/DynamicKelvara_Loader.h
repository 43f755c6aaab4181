// DynamicKelvara_Loader.h - loads the add-on's own copy of DynamicKelvara.dll.
//
// Header-only: include it (after or instead of DynamicKelvara_DLL.h) in one
// or more of the add-on's source files; there is nothing to link. It needs
// no <windows.h> and brings none in, so <winsock2.h> may still come later.
//
//     DynamicKelvaraLibrary library;       // starts empty; = {} works too
//     if (!DynamicKelvaraLoad(&library, "DynamicKelvara.dll")) {
//         // library.path says which folders were tried, why it failed and
//         // what to do: log it and go on without sound.
//     } else {
//         DynamicKelvara_DLL* sound = library.createInstance();
//         ...
//         library.destroyInstance(sound);
//         DynamicKelvaraUnload(&library);
//     }
//
// Where it looks. A name such as "DynamicKelvara.dll" is looked for, each
// time by its full path, in
//   1. the folder of the module whose code calls DynamicKelvaraLoad (the
//      add-on's own DLL), then
//   2. the folder of the process's program (the host simulator's .exe).
// The first file found is loaded; when it cannot be, the load fails and says
// why, rather than go on to another copy. Nothing is ever loaded by bare
// name: Windows would look in the system folders, the current directory and
// PATH, never beside the add-on, and once any add-on has loaded a module of
// that name, a bare name anywhere in the process returns that module, another
// add-on's copy with that add-on's connection and default wave directory.
// Paths go through Windows' wide-character functions, so folders named
// outside the ANSI code page (Greek, Chinese, Polish...) load as well. The
// header itself is plain ASCII, for compilers that read it in any code page.
//
// State per loaded copy. Every instance made from one loaded copy shares that
// copy's connection and default wave directory. Two vessels of one add-on
// that share a copy share them too: set the directory right before each
// vessel's batch of loads.
//
// One thread at a time: neither the loader nor the library takes locks.
//
// On POSIX systems the same is done with dladdr and dlopen, so the project's
// native builds and tests use this header too.

#ifndef DYNAMICKELVARA_LOADER_H
#define DYNAMICKELVARA_LOADER_H

#include "DynamicKelvara_DLL.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#if defined(_WIN32)
// The few Windows functions the loader calls, declared exactly as <windows.h>
// declares them. Including all of <windows.h> here would bring in its old
// <winsock.h>, which clashes with a <winsock2.h> included later, and its
// min/max macros. When <windows.h> came first, its declarations serve.
// (With NO_STRICT, include <windows.h> before this header.)
#if defined(_WINDOWS_)
typedef HMODULE DynamicKelvaraModuleHandle;
#else
struct HINSTANCE__;
struct _SECURITY_ATTRIBUTES;
struct _OVERLAPPED;
typedef HINSTANCE__* DynamicKelvaraModuleHandle;
#if defined(_WIN64)
typedef long long DynamicKelvaraLoaderIntPtr;  // INT_PTR, as FARPROC answers it
#else
typedef int DynamicKelvaraLoaderIntPtr;
#endif
typedef DynamicKelvaraLoaderIntPtr(__stdcall* DynamicKelvaraLoaderFarProc)();
extern "C" {
__declspec(dllimport) int __stdcall GetModuleHandleExW(unsigned long flags,
                                                       const wchar_t* moduleName,
                                                       HINSTANCE__** module);
__declspec(dllimport) unsigned long __stdcall GetModuleFileNameW(HINSTANCE__* module,
                                                                 wchar_t* fileName,
                                                                 unsigned long size);
__declspec(dllimport) unsigned long __stdcall GetFileAttributesW(const wchar_t* fileName);
__declspec(dllimport) HINSTANCE__* __stdcall LoadLibraryExW(const wchar_t* fileName, void* file,
                                                           unsigned long flags);
__declspec(dllimport) int __stdcall FreeLibrary(HINSTANCE__* module);
__declspec(dllimport) DynamicKelvaraLoaderFarProc __stdcall GetProcAddress(HINSTANCE__* module,
                                                                          const char* name);
__declspec(dllimport) unsigned long __stdcall GetLastError(void);
__declspec(dllimport) int __stdcall MultiByteToWideChar(unsigned int codePage, unsigned long flags,
                                                        const char* text, int textSize,
                                                        wchar_t* wide, int wideSize);
__declspec(dllimport) int __stdcall WideCharToMultiByte(unsigned int codePage, unsigned long flags,
                                                        const wchar_t* wide, int wideSize,
                                                        char* text, int textSize,
                                                        const char* defaultChar, int* usedDefault);
__declspec(dllimport) void* __stdcall CreateFileW(const wchar_t* fileName, unsigned long access,
                                                  unsigned long share,
                                                  _SECURITY_ATTRIBUTES* security,
                                                  unsigned long disposition, unsigned long flags,
                                                  void* templateFile);
__declspec(dllimport) unsigned long __stdcall SetFilePointer(void* file, long distance,
                                                             long* distanceHigh,
                                                             unsigned long method);
__declspec(dllimport) int __stdcall ReadFile(void* file, void* buffer, unsigned long size,
                                             unsigned long* read, _OVERLAPPED* overlapped);
__declspec(dllimport) int __stdcall CloseHandle(void* object);
}
#endif
#else
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Room for a full path, or for the message that replaces it after a failure.
#define DYNAMICKELVARA_LOADER_PATH_SIZE 1024

struct DynamicKelvaraLibrary {
    void* module = nullptr;                                    // HMODULE; null when not loaded
    DynamicKelvaraCreateInstanceFn createInstance = nullptr;   // null when not loaded
    DynamicKelvaraDestroyInstanceFn destroyInstance = nullptr; // null when not loaded
    // After a successful load, the full path of the file loaded. After a
    // failure, one line to log: the folders tried, what was wrong and the
    // next step, e.g.
    //   DynamicKelvara.dll: not in C:\Sim\Modules\MyShip\ (the folder of
    //   MyShip.dll), nor in C:\Sim\ (the program's folder). Put
    //   DynamicKelvara.dll from the win32 ZIP beside MyShip.dll.
    // Characters outside the ANSI code page show as '?': the text is for
    // people, and is never used to load anything.
    char path[DYNAMICKELVARA_LOADER_PATH_SIZE] = {};
};

// The functions are static inline: every source file that includes this
// header has its own copy, inside the module it is linked into. An address
// inside that copy therefore always lies in the calling add-on's module,
// even where a platform would otherwise let one module's copy of an inline
// function stand in for another's (ELF's symbol interposition).

// Paths are wide on Windows, where the ANSI code page cannot spell every
// folder name, and plain bytes elsewhere.
#if defined(_WIN32)
typedef wchar_t DynamicKelvaraLoaderChar;
#define DYNAMICKELVARA_LOADER_BACKSLASH 1
#define DYNAMICKELVARA_LOADER_FILE "DynamicKelvara.dll"
#else
typedef char DynamicKelvaraLoaderChar;
#define DYNAMICKELVARA_LOADER_BACKSLASH 0
#define DYNAMICKELVARA_LOADER_FILE "DynamicKelvara.so"
#endif

// The text of `format` with its arguments appended to library->path, cut to
// fit.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
static inline void DynamicKelvaraLoaderSay(DynamicKelvaraLibrary* library, const char* format, ...)
{
    const size_t used = strlen(library->path);
    if (used + 1 >= sizeof library->path)
        return;
    va_list arguments;
    va_start(arguments, format);
    const int written =
        vsnprintf(library->path + used, sizeof library->path - used, format, arguments);
    va_end(arguments);
    if (written < 0)
        library->path[used] = '\0';
}

// A path of the loader's own as text for people to read, into `text` of
// `size` bytes, cut to fit.
static inline void DynamicKelvaraLoaderShow(const DynamicKelvaraLoaderChar* path, char* text,
                                            size_t size);

static inline void DynamicKelvaraLoaderSayPath(DynamicKelvaraLibrary* library,
                                               const DynamicKelvaraLoaderChar* path)
{
    const size_t used = strlen(library->path);
    DynamicKelvaraLoaderShow(path, library->path + used, sizeof library->path - used);
}

// An address inside the calling module: a variable of this header's own,
// with internal linkage, so the module that calls DynamicKelvaraLoad has it.
static inline const void* DynamicKelvaraLoaderAnchor()
{
    static const char anchor = 0;
    return &anchor;
}

static inline int DynamicKelvaraLoaderIsSeparator(DynamicKelvaraLoaderChar c)
{
    return c == '/' || (DYNAMICKELVARA_LOADER_BACKSLASH && c == '\\');
}

// Where the last path component of `path` starts.
static inline const DynamicKelvaraLoaderChar*
DynamicKelvaraLoaderBaseName(const DynamicKelvaraLoaderChar* path)
{
    const DynamicKelvaraLoaderChar* base = path;
    for (const DynamicKelvaraLoaderChar* c = path; *c != 0; ++c)
        if (DynamicKelvaraLoaderIsSeparator(*c))
            base = c + 1;
    return base;
}

// Cuts `path` after its last separator, leaving its folder; 0 when it has none.
static inline size_t DynamicKelvaraLoaderCutToFolder(DynamicKelvaraLoaderChar* path)
{
    const size_t end = static_cast<size_t>(DynamicKelvaraLoaderBaseName(path) - path);
    path[end] = 0;
    return end;
}

static inline size_t DynamicKelvaraLoaderLength(const DynamicKelvaraLoaderChar* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// The name the caller gave: a full path, a name relative to the calling
// module's folder, or neither (Windows' "C:x.dll" and "\x.dll", which depend
// on the current drive or directory).
enum DynamicKelvaraLoaderNameKind {
    DynamicKelvaraLoaderFullPath,
    DynamicKelvaraLoaderRelativeName,
    DynamicKelvaraLoaderUnsettledName
};

static inline DynamicKelvaraLoaderNameKind DynamicKelvaraLoaderKindOf(const char* fileName)
{
#if defined(_WIN32)
    const int slash0 = fileName[0] == '\\' || fileName[0] == '/';
    const int slash1 = fileName[0] != '\0' && (fileName[1] == '\\' || fileName[1] == '/');
    if (slash0 && slash1)
        return DynamicKelvaraLoaderFullPath;  // \\server\share\..., \\?\C:\...
    const int drive = ((fileName[0] >= 'A' && fileName[0] <= 'Z') ||
                       (fileName[0] >= 'a' && fileName[0] <= 'z')) &&
                      fileName[1] == ':';
    if (drive)
        return fileName[2] == '\\' || fileName[2] == '/' ? DynamicKelvaraLoaderFullPath
                                                         : DynamicKelvaraLoaderUnsettledName;
    return slash0 ? DynamicKelvaraLoaderUnsettledName : DynamicKelvaraLoaderRelativeName;
#else
    return fileName[0] == '/' ? DynamicKelvaraLoaderFullPath : DynamicKelvaraLoaderRelativeName;
#endif
}

// Where the next step sends the author for the right file.
static inline const char* DynamicKelvaraLoaderSource()
{
#if defined(_WIN32)
    return sizeof(void*) == 8 ? " from the win64 ZIP" : " from the win32 ZIP";
#else
    return "";
#endif
}

// ---------------------------------------------------------------------------
// The platform's part: the calling module's and the program's files, whether
// a file is there, loading, finding an export, freeing, and what a file that
// would not load is.

#if defined(_WIN32)

enum DynamicKelvaraLoaderWindows : unsigned long {
    DynamicKelvaraLoaderFromAddress = 0x4,          // GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
    DynamicKelvaraLoaderUnchangedRefcount = 0x2,    // GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT
    DynamicKelvaraLoaderInvalidAttributes = 0xFFFFFFFFul,  // INVALID_FILE_ATTRIBUTES
    DynamicKelvaraLoaderAlteredSearchPath = 0x8,    // LOAD_WITH_ALTERED_SEARCH_PATH
    DynamicKelvaraLoaderFileNotFound = 2,           // ERROR_FILE_NOT_FOUND
    DynamicKelvaraLoaderPathNotFound = 3,           // ERROR_PATH_NOT_FOUND
    DynamicKelvaraLoaderModNotFound = 126,          // ERROR_MOD_NOT_FOUND
    DynamicKelvaraLoaderBadExeFormat = 193,         // ERROR_BAD_EXE_FORMAT
    DynamicKelvaraLoaderNameTooLong = 206,          // ERROR_FILENAME_EXCED_RANGE
    DynamicKelvaraLoaderAnsiCodePage = 0,           // CP_ACP
    DynamicKelvaraLoaderInvalidChars = 0x8,         // MB_ERR_INVALID_CHARS
    DynamicKelvaraLoaderNoBestFit = 0x400,          // WC_NO_BEST_FIT_CHARS
    DynamicKelvaraLoaderGenericRead = 0x80000000ul, // GENERIC_READ
    DynamicKelvaraLoaderShareAll = 0x7,             // FILE_SHARE_READ | _WRITE | _DELETE
    DynamicKelvaraLoaderOpenExisting = 3            // OPEN_EXISTING
};

static inline void DynamicKelvaraLoaderShow(const wchar_t* path, char* text, size_t size)
{
    if (size == 0)
        return;
    // A best-fit spelling (an L for a Polish L with stroke) would name another
    // folder; '?' shows plainly that a character could not be shown.
    if (WideCharToMultiByte(DynamicKelvaraLoaderAnsiCodePage, DynamicKelvaraLoaderNoBestFit, path,
                            -1, text, static_cast<int>(size), nullptr, nullptr) == 0)
        snprintf(text, size, "%s", "(a path too long to show)");
}

// The full file name of the calling module (from = 1) or of the program
// (from = 0) into `file`, which holds `size` characters; 0 when it cannot be
// found or does not fit.
static inline int DynamicKelvaraLoaderModuleFile(int fromCaller, wchar_t* file, size_t size)
{
    DynamicKelvaraModuleHandle module = nullptr;
    if (fromCaller &&
        !GetModuleHandleExW(DynamicKelvaraLoaderFromAddress | DynamicKelvaraLoaderUnchangedRefcount,
                            static_cast<const wchar_t*>(DynamicKelvaraLoaderAnchor()), &module))
        return 0;
    const unsigned long length = GetModuleFileNameW(module, file, static_cast<unsigned long>(size));
    return length != 0 && length < size;
}

// 1 when the file is certainly not there, so the next folder may be tried.
static inline int DynamicKelvaraLoaderAbsent(const wchar_t* path)
{
    if (GetFileAttributesW(path) != DynamicKelvaraLoaderInvalidAttributes)
        return 0;
    const unsigned long error = GetLastError();
    return error == DynamicKelvaraLoaderFileNotFound || error == DynamicKelvaraLoaderPathNotFound;
}

static inline int DynamicKelvaraLoaderWiden(const char* text, wchar_t* wide, size_t size)
{
    return MultiByteToWideChar(DynamicKelvaraLoaderAnsiCodePage, DynamicKelvaraLoaderInvalidChars,
                               text, -1, wide, static_cast<int>(size)) != 0;
}

static inline void* DynamicKelvaraLoaderOpen(const wchar_t* path)
{
    return LoadLibraryExW(path, nullptr, DynamicKelvaraLoaderAlteredSearchPath);
}

static inline void* DynamicKelvaraLoaderExport(void* module, const char* name)
{
    // Handed on as a plain address: a cast from FARPROC straight to another
    // function type trips compilers' function-cast warnings.
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<DynamicKelvaraModuleHandle>(module), name));
}

static inline void DynamicKelvaraLoaderFree(void* module)
{
    FreeLibrary(static_cast<DynamicKelvaraModuleHandle>(module));
}

// What a Windows program or DLL's header says: its processor and whether it
// is a DLL. 0 when the file is no such program at all.
static inline int DynamicKelvaraLoaderReadHeader(const wchar_t* path, unsigned* machine, int* isDll)
{
    void* file = CreateFileW(path, DynamicKelvaraLoaderGenericRead, DynamicKelvaraLoaderShareAll,
                             nullptr, DynamicKelvaraLoaderOpenExisting, 0, nullptr);
    const ptrdiff_t invalidHandle = -1;  // INVALID_HANDLE_VALUE
    if (file == reinterpret_cast<void*>(invalidHandle))
        return 0;
    unsigned char dos[64];
    unsigned char pe[24];
    unsigned long read = 0;
    int valid = ReadFile(file, dos, sizeof dos, &read, nullptr) && read == sizeof dos &&
                dos[0] == 'M' && dos[1] == 'Z';
    if (valid) {
        // Where the PE header lies, as the DOS header's last field says.
        const unsigned long offset =
            static_cast<unsigned long>(dos[60]) | static_cast<unsigned long>(dos[61]) << 8 |
            static_cast<unsigned long>(dos[62]) << 16 | static_cast<unsigned long>(dos[63]) << 24;
        valid = offset < 0x10000000ul &&
                SetFilePointer(file, static_cast<long>(offset), nullptr, 0) == offset &&
                ReadFile(file, pe, sizeof pe, &read, nullptr) && read == sizeof pe &&
                pe[0] == 'P' && pe[1] == 'E' && pe[2] == 0 && pe[3] == 0;
    }
    CloseHandle(file);
    if (!valid)
        return 0;
    *machine = static_cast<unsigned>(pe[4]) | static_cast<unsigned>(pe[5]) << 8;
    *isDll = (pe[23] & 0x20) != 0;  // IMAGE_FILE_DLL, 0x2000 in the characteristics
    return 1;
}

static inline const char* DynamicKelvaraLoaderMachineName(unsigned machine)
{
    switch (machine) {
    case 0x14c: return "32-bit (x86)";
    case 0x8664: return "64-bit (x64)";
    case 0xaa64: return "64-bit ARM";
    case 0x1c4: return "32-bit ARM";
    default: return nullptr;
    }
}

static inline unsigned DynamicKelvaraLoaderOwnMachine()
{
#if defined(_M_X64) || defined(__x86_64__)
    return 0x8664;
#elif defined(_M_ARM64) || defined(__aarch64__)
    return 0xaa64;
#elif defined(_M_ARM) || defined(__arm__)
    return 0x1c4;
#else
    return 0x14c;
#endif
}

// Why `path`, which is there, did not load; the next step follows.
static inline void DynamicKelvaraLoaderSayWhy(DynamicKelvaraLibrary* library, const wchar_t* path)
{
    const unsigned long error = GetLastError();
    unsigned machine = 0;
    int isDll = 0;
    if (error == DynamicKelvaraLoaderBadExeFormat) {
        if (!DynamicKelvaraLoaderReadHeader(path, &machine, &isDll)) {
            DynamicKelvaraLoaderSay(library, ": not a Windows DLL (Windows error 193)");
        } else if (machine != DynamicKelvaraLoaderOwnMachine()) {
            const char* theirs = DynamicKelvaraLoaderMachineName(machine);
            const char* ours = DynamicKelvaraLoaderMachineName(DynamicKelvaraLoaderOwnMachine());
            if (theirs != nullptr)
                DynamicKelvaraLoaderSay(library, ": a %s %s, and this module is %s (Windows error 193)",
                                        theirs, isDll ? "DLL" : "program", ours);
            else
                DynamicKelvaraLoaderSay(library,
                                        ": a DLL for another processor (machine 0x%04x), and this "
                                        "module is %s (Windows error 193)",
                                        machine, ours);
        } else if (!isDll) {
            DynamicKelvaraLoaderSay(library, ": a Windows program, not a DLL (Windows error 193)");
        } else {
            DynamicKelvaraLoaderSay(library,
                                    ": a DLL that Windows cannot load, likely damaged (Windows "
                                    "error 193)");
        }
    } else if (error == DynamicKelvaraLoaderNameTooLong) {
        DynamicKelvaraLoaderSay(library,
                                ": Windows error 206: the path is too long for Windows (%lu "
                                "characters, 259 at most). Move the simulator or the add-on to a "
                                "folder with a shorter path.",
                                static_cast<unsigned long>(DynamicKelvaraLoaderLength(path)));
        return;
    } else if (error == DynamicKelvaraLoaderModNotFound) {
        DynamicKelvaraLoaderSay(library,
                                ": Windows error 126: a DLL it needs was not found (DynamicKelvara "
                                "needs only KERNEL32.dll and msvcrt.dll)");
    } else {
        DynamicKelvaraLoaderSay(library, ": Windows error %lu", error);
    }
    DynamicKelvaraLoaderSay(library, ". Put " DYNAMICKELVARA_LOADER_FILE "%s in its place.",
                            DynamicKelvaraLoaderSource());
}

#else  // POSIX: dladdr and dlopen in place of the Windows loader

static inline void DynamicKelvaraLoaderShow(const char* path, char* text, size_t size)
{
    if (size != 0)
        snprintf(text, size, "%s", path);
}

static inline int DynamicKelvaraLoaderModuleFile(int fromCaller, char* file, size_t size)
{
    if (!fromCaller) {
        const ssize_t length = readlink("/proc/self/exe", file, size);
        if (length <= 0 || static_cast<size_t>(length) >= size)
            return 0;
        file[length] = '\0';
        return 1;
    }
    Dl_info info;
    if (dladdr(DynamicKelvaraLoaderAnchor(), &info) == 0 || info.dli_fname == nullptr)
        return 0;
    // A module loaded by a relative path is named so; its folder must be a
    // full one all the same.
    char full[PATH_MAX];
    const char* name = info.dli_fname;
    if (name[0] != '/') {
        if (realpath(name, full) == nullptr)
            return 0;
        name = full;
    }
    const size_t length = strlen(name);
    if (length >= size)
        return 0;
    memcpy(file, name, length + 1);
    return 1;
}

static inline int DynamicKelvaraLoaderAbsent(const char* path)
{
    struct stat status;
    return stat(path, &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

static inline int DynamicKelvaraLoaderWiden(const char* text, char* copy, size_t size)
{
    const size_t length = strlen(text);
    if (length >= size)
        return 0;
    memcpy(copy, text, length + 1);
    return 1;
}

static inline void* DynamicKelvaraLoaderOpen(const char* path)
{
    dlerror();
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

static inline void* DynamicKelvaraLoaderExport(void* module, const char* name)
{
    return dlsym(module, name);
}

static inline void DynamicKelvaraLoaderFree(void* module)
{
    dlclose(module);
}

// Why `path`, which is there, did not load, by its ELF header where that
// tells; the next step follows.
static inline void DynamicKelvaraLoaderSayWhy(DynamicKelvaraLibrary* library, const char* path)
{
    const char* error = dlerror();
    unsigned char header[18] = {};
    FILE* file = fopen(path, "rb");
    const size_t read = file != nullptr ? fread(header, 1, sizeof header, file) : 0;
    if (file != nullptr)
        fclose(file);
    const int ownBits = static_cast<int>(sizeof(void*) * 8);
    if (file != nullptr && (read < sizeof header || memcmp(header, "\x7f" "ELF", 4) != 0)) {
        DynamicKelvaraLoaderSay(library, ": not a shared library");
    } else if (file != nullptr && (header[4] == 1 || header[4] == 2) &&
               header[4] * 32 != ownBits) {
        DynamicKelvaraLoaderSay(library, ": a %d-bit library, and this module is %d-bit",
                                header[4] * 32, ownBits);
    } else {
        DynamicKelvaraLoaderSay(library, ": %s", error != nullptr ? error : "it does not load");
    }
    DynamicKelvaraLoaderSay(library, ". Put " DYNAMICKELVARA_LOADER_FILE "%s in its place.",
                            DynamicKelvaraLoaderSource());
}

#endif

// ---------------------------------------------------------------------------

// Frees the library loaded by DynamicKelvaraLoad once every instance made
// from it has been given back with destroyInstance. Harmless on a library
// that is not loaded, and when called twice. library->path is kept.
static inline void DynamicKelvaraUnload(DynamicKelvaraLibrary* library)
{
    if (library == nullptr)
        return;
    if (library->module != nullptr)
        DynamicKelvaraLoaderFree(library->module);
    library->module = nullptr;
    library->createInstance = nullptr;
    library->destroyInstance = nullptr;
}

// Loads the file at `path` and finds its two exports. On failure the reason
// and the next step go after what library->path already says.
static inline int DynamicKelvaraLoaderLoadFile(DynamicKelvaraLibrary* library,
                                               const DynamicKelvaraLoaderChar* path)
{
    void* module = DynamicKelvaraLoaderOpen(path);
    if (module == nullptr) {
        DynamicKelvaraLoaderSayPath(library, path);
        DynamicKelvaraLoaderSayWhy(library, path);
        return 0;
    }
    void* create = DynamicKelvaraLoaderExport(module, "CreateInstance");
    void* destroy = DynamicKelvaraLoaderExport(module, "DestroyInstance");
    if (create == nullptr || destroy == nullptr) {
        DynamicKelvaraLoaderFree(module);
        DynamicKelvaraLoaderSayPath(library, path);
        DynamicKelvaraLoaderSay(library,
                                ": loads, but is not DynamicKelvara (no CreateInstance and "
                                "DestroyInstance exports). Put " DYNAMICKELVARA_LOADER_FILE
                                "%s in its place.",
                                DynamicKelvaraLoaderSource());
        return 0;
    }
    library->path[0] = '\0';
    DynamicKelvaraLoaderSayPath(library, path);
    library->module = module;
    library->createInstance = reinterpret_cast<DynamicKelvaraCreateInstanceFn>(create);
    library->destroyInstance = reinterpret_cast<DynamicKelvaraDestroyInstanceFn>(destroy);
    return 1;
}

// Loads DynamicKelvara: `fileName` ("DynamicKelvara.dll", or a path below the
// calling module's folder such as "lib\\DynamicKelvara.dll") from the calling
// module's folder or else the program's, or `fileName` itself when it is a
// full path. Answers 1 with library->path the file loaded, or 0 with
// library->module null and library->path saying what was tried, why it
// failed and what to do. A library that was loaded is unloaded first, so a
// DynamicKelvaraLibrary holds at most one reference: give back its instances
// before loading again.
static inline int DynamicKelvaraLoad(DynamicKelvaraLibrary* library, const char* fileName)
{
    if (library == nullptr)
        return 0;
    DynamicKelvaraUnload(library);
    library->path[0] = '\0';
    if (fileName == nullptr || fileName[0] == '\0') {
        DynamicKelvaraLoaderSay(library, "no file name given. Pass \"" DYNAMICKELVARA_LOADER_FILE
                                "\".");
        return 0;
    }
    const DynamicKelvaraLoaderNameKind kind = DynamicKelvaraLoaderKindOf(fileName);
    if (kind == DynamicKelvaraLoaderUnsettledName) {
        DynamicKelvaraLoaderSay(library,
                                "%s: neither a full path nor a name relative to your DLL's "
                                "folder. Pass a name such as \"DynamicKelvara.dll\".",
                                fileName);
        return 0;
    }

    const size_t size = DYNAMICKELVARA_LOADER_PATH_SIZE;
    DynamicKelvaraLoaderChar candidate[DYNAMICKELVARA_LOADER_PATH_SIZE];
    if (kind == DynamicKelvaraLoaderFullPath) {
        if (!DynamicKelvaraLoaderWiden(fileName, candidate, size)) {
            DynamicKelvaraLoaderSay(library, "the path is too long, or not text: %s", fileName);
            return 0;
        }
        return DynamicKelvaraLoaderLoadFile(library, candidate);
    }

    // The calling module's folder, then the program's; once only when they
    // are the same.
    DynamicKelvaraLoaderChar folders[2][DYNAMICKELVARA_LOADER_PATH_SIZE];
    if (!DynamicKelvaraLoaderModuleFile(1, folders[0], size)) {
        DynamicKelvaraLoaderSay(library,
                                "%s: the folder of the calling module cannot be found, or its "
                                "path is too long. Pass the full path of the file.",
                                fileName);
        return 0;
    }
    // The calling module's own name, for the next step.
    char caller[256];
    DynamicKelvaraLoaderShow(DynamicKelvaraLoaderBaseName(folders[0]), caller, sizeof caller);
    DynamicKelvaraLoaderCutToFolder(folders[0]);
    int count = 1;
    if (DynamicKelvaraLoaderModuleFile(0, folders[1], size)) {
        DynamicKelvaraLoaderCutToFolder(folders[1]);
        const size_t length = DynamicKelvaraLoaderLength(folders[0]);
        if (length != DynamicKelvaraLoaderLength(folders[1]) ||
            memcmp(folders[0], folders[1], length * sizeof(DynamicKelvaraLoaderChar)) != 0)
            count = 2;
    }

    for (int i = 0; i < count; ++i) {
        const size_t length = DynamicKelvaraLoaderLength(folders[i]);
        memcpy(candidate, folders[i], length * sizeof(DynamicKelvaraLoaderChar));
        if (!DynamicKelvaraLoaderWiden(fileName, candidate + length, size - length)) {
            DynamicKelvaraLoaderSay(library, "the path is too long (over %d characters): ",
                                    DYNAMICKELVARA_LOADER_PATH_SIZE - 1);
            DynamicKelvaraLoaderSayPath(library, folders[i]);
            DynamicKelvaraLoaderSay(library, "%s", fileName);
            return 0;
        }
        if (!DynamicKelvaraLoaderAbsent(candidate)) {
            if (i > 0) {
                DynamicKelvaraLoaderSay(library, "%s: not in ", fileName);
                DynamicKelvaraLoaderSayPath(library, folders[0]);
                DynamicKelvaraLoaderSay(library, " (the folder of %s); ", caller);
            }
            return DynamicKelvaraLoaderLoadFile(library, candidate);
        }
    }

    DynamicKelvaraLoaderSay(library, "%s: not in ", fileName);
    DynamicKelvaraLoaderSayPath(library, folders[0]);
    DynamicKelvaraLoaderSay(library, " (the folder of %s)", caller);
    if (count == 2) {
        DynamicKelvaraLoaderSay(library, ", nor in ");
        DynamicKelvaraLoaderSayPath(library, folders[1]);
        DynamicKelvaraLoaderSay(library, " (the program's folder)");
    }
    DynamicKelvaraLoaderSay(library, ". Put %s%s beside %s.", fileName,
                            DynamicKelvaraLoaderSource(), caller);
    return 0;
}

#endif
