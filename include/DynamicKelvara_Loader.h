// DynamicKelvara_Loader.h - loads your add-on's own copy of DynamicKelvara.
//
// Header-only, for Windows add-ons: include it (it includes
// DynamicKelvara_DLL.h) in the add-on's sources; there is nothing to link.
// It brings in no <windows.h>, so <winsock2.h> may still come later. (With
// NO_STRICT, include <windows.h> before this header.) It is plain ASCII.
//
// ======================================================================
// The interface: everything an add-on uses is in this first part.
// ======================================================================
//
//     DynamicKelvaraLibrary library;                 // starts empty; = {} works too
//     if (DynamicKelvaraLoad(&library, "DynamicKelvara_MyShip.dll")) {
//         DynamicKelvara_DLL* sound = library.createInstance();
//         ...
//         library.destroyInstance(sound);            // never delete an instance
//         DynamicKelvaraUnload(&library);
//     } else {
//         // library.path (or library.pathUtf8) says which folders were
//         // tried, why it failed and what to do: log it, fly on silently.
//     }
//
// The name. fileName is the name of the copy you ship beside your add-on's
// DLL, or a path below that DLL's folder ("lib\\DynamicKelvara.dll"). Names
// that climb out of the folder ("..\\Other\\DynamicKelvara.dll") and full
// or drive-relative paths ("C:\\...", "\\\\server\\...", "\\x.dll",
// "C:x.dll") are refused with the reason: the loader loads only from the two
// folders below.
//
// Where it looks. fileName is looked for, each time by its full path, in
//   1. the folder of the module whose code calls DynamicKelvaraLoad (your
//      add-on's DLL), then
//   2. the folder of the process's program (the host simulator's .exe).
// The first file found is loaded; when it cannot be, the load fails and says
// why, rather than go on to another copy. Nothing is ever loaded by bare
// name. Paths go through Windows' wide-character functions, so folders named
// in any script load.
//
// The module-name rule. Windows resolves a DLL's imports by module name and
// reuses a module already loaded under that name, from whatever folder it
// came. An add-on linked the classic way (import library) imports
// "DynamicKelvara.dll", so it gets
//   - the copy in the simulator's program folder when it starts before any
//     add-on has loaded a file of that name;
//   - the copy of the first add-on that loaded a file named
//     "DynamicKelvara.dll" otherwise, whatever its folder: that add-on's
//     connection and default directory are then shared with it.
// A copy under a file name of its own is one nobody else binds to: ship
// bin\DynamicKelvara.dll beside your DLL renamed DynamicKelvara_<your DLL's
// name>.dll (DynamicKelvara_MyShip.dll for MyShip.dll) and load that name.
// "DynamicKelvara.dll" still loads as it always did.
//
// The message. After a success library.path is the full path of the file
// loaded. After a failure it is one line to log: the folders tried, what was
// wrong and the next step, e.g.
//   DynamicKelvara_MyShip.dll: not in C:\Sim\Modules\MyShip\ (the folder of
//   MyShip.dll), nor in C:\Sim\ (the program's folder). Put
//   DynamicKelvara.dll from the win32 ZIP beside MyShip.dll, renamed
//   DynamicKelvara_MyShip.dll.
// library.path is in the ANSI code page, where a character the code page
// lacks shows as '?'; library.pathUtf8 is the same text in UTF-8, every
// character as it is.
//
// Where to include it. The functions are static inline: each source file
// that includes the header has its own copy, inside the module it is linked
// into, and the loader finds "its" folder from an address in that copy.
// Include it in your add-on's DLL, not in a helper DLL of your own.
//
// State per loaded copy. Every instance made from one loaded copy shares
// that copy's connection and default wave directory: set the directory
// right before each vessel's batch of loads. One thread at a time: neither
// the loader nor the library takes locks.

#ifndef DYNAMICKELVARA_LOADER_H
#define DYNAMICKELVARA_LOADER_H

#include "DynamicKelvara_DLL.h"

#if !defined(_WIN32)
#error "DynamicKelvara_Loader.h loads Windows DLLs; build the add-on for Windows"
#endif

// Room for a full path, or for the message that replaces it after a failure.
#define DYNAMICKELVARA_LOADER_PATH_SIZE 1024

struct DynamicKelvaraLibrary {
    void* module = nullptr;                                    // HMODULE; null when not loaded
    DynamicKelvaraCreateInstanceFn createInstance = nullptr;   // null when not loaded
    DynamicKelvaraDestroyInstanceFn destroyInstance = nullptr; // null when not loaded
    // The file loaded, or what was tried and why not (see "The message").
    char path[DYNAMICKELVARA_LOADER_PATH_SIZE] = {};           // ANSI code page
    char pathUtf8[3 * DYNAMICKELVARA_LOADER_PATH_SIZE] = {};   // the same in UTF-8
};

// Loads the copy named fileName (see "The name" and "Where it looks").
// Answers 1 with library->path the file loaded, or 0 with library->module
// null and library->path saying what was tried, why it failed and what to
// do. A library that was loaded is unloaded first, so a DynamicKelvaraLibrary
// holds at most one reference: give back its instances before loading again.
// Never throws.
static inline int DynamicKelvaraLoad(DynamicKelvaraLibrary* library, const char* fileName);

// Frees the library once every instance made from it has been given back
// with destroyInstance. Harmless on a library that is not loaded, and when
// called twice. library->path is kept.
static inline void DynamicKelvaraUnload(DynamicKelvaraLibrary* library);

// ======================================================================
// The implementation: nothing below this line is for add-ons to call.
// ======================================================================

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

// The few Windows functions the loader calls, declared exactly as <windows.h>
// declares them. Including all of <windows.h> here would bring in its old
// <winsock.h>, which clashes with a <winsock2.h> included later, and its
// min/max macros. When <windows.h> came first, its declarations serve.
#if !defined(_WINDOWS_)
struct HINSTANCE__;
struct _SECURITY_ATTRIBUTES;
struct _OVERLAPPED;
#if defined(_WIN64)
typedef long long(__stdcall* DynamicKelvaraLoaderFarProc)();  // FARPROC, answering INT_PTR
#else
typedef int(__stdcall* DynamicKelvaraLoaderFarProc)();
#endif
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

namespace DynamicKelvaraLoaderDetail {

typedef HINSTANCE__* Module;
const size_t kPathSize = DYNAMICKELVARA_LOADER_PATH_SIZE;

// The Windows constants used, under their <windows.h> names.
const unsigned long kFromAddress = 0x4;  // GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
const unsigned long kUnchangedRefcount = 0x2;  // GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT
const unsigned long kInvalidAttributes = 0xFFFFFFFFul;  // INVALID_FILE_ATTRIBUTES
const unsigned long kAlteredSearchPath = 0x8;  // LOAD_WITH_ALTERED_SEARCH_PATH
const unsigned long kFileNotFound = 2;  // ERROR_FILE_NOT_FOUND
const unsigned long kPathNotFound = 3;  // ERROR_PATH_NOT_FOUND
const unsigned long kModNotFound = 126;  // ERROR_MOD_NOT_FOUND
const unsigned long kBadExeFormat = 193;  // ERROR_BAD_EXE_FORMAT
const unsigned long kNameTooLong = 206;  // ERROR_FILENAME_EXCED_RANGE
const unsigned long kAnsiCodePage = 0;  // CP_ACP
const unsigned long kUtf8 = 65001;  // CP_UTF8
const unsigned long kInvalidChars = 0x8;  // MB_ERR_INVALID_CHARS
const unsigned long kNoBestFit = 0x400;  // WC_NO_BEST_FIT_CHARS
const unsigned long kGenericRead = 0x80000000ul;  // GENERIC_READ
const unsigned long kShareAll = 0x7;  // FILE_SHARE_READ | _WRITE | _DELETE
const unsigned long kOpenExisting = 3;  // OPEN_EXISTING

// The message is composed in UTF-16, so that every path keeps its characters;
// it becomes library->path and library->pathUtf8 at the end.
struct Message {
    wchar_t text[kPathSize];
    size_t length;
};

static inline void AppendWide(Message* message, const wchar_t* text)
{
    while (*text != 0 && message->length + 1 < kPathSize)
        message->text[message->length++] = *text++;
    message->text[message->length] = 0;
}

// `format` with its arguments, text in the ANSI code page, appended.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
static inline void Say(Message* message, const char* format, ...)
{
    char text[kPathSize];
    va_list arguments;
    va_start(arguments, format);
    const int written = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (written < 0)
        return;
    wchar_t wide[kPathSize];
    if (MultiByteToWideChar(kAnsiCodePage, 0, text, -1, wide, static_cast<int>(kPathSize)) != 0)
        AppendWide(message, wide);
}

// `wide` as text of the code page, cut to fit `size` bytes; '?' for what the
// ANSI code page cannot spell (a best-fit letter would name another folder).
static inline void Narrow(unsigned long codePage, const wchar_t* wide, size_t length, char* text,
                          size_t size)
{
    const unsigned long flags = codePage == kAnsiCodePage ? kNoBestFit : 0;
    // Shorter and shorter until it fits: a character may take several bytes.
    for (size_t take = length; take > 0; take = take * 3 / 4) {
        const int written = WideCharToMultiByte(codePage, flags, wide, static_cast<int>(take), text,
                                                static_cast<int>(size - 1), nullptr, nullptr);
        if (written > 0) {
            text[written] = '\0';
            return;
        }
    }
    text[0] = '\0';
}

static inline void Publish(DynamicKelvaraLibrary* library, const Message& message)
{
    Narrow(kAnsiCodePage, message.text, message.length, library->path, sizeof library->path);
    Narrow(kUtf8, message.text, message.length, library->pathUtf8, sizeof library->pathUtf8);
}

// An address inside the calling module: a variable of this header's own,
// with internal linkage, so the module that calls DynamicKelvaraLoad has it.
static inline const void* Anchor()
{
    static const char anchor = 0;
    return &anchor;
}

static inline int IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

// Where the last path component of `path` starts.
static inline const wchar_t* BaseName(const wchar_t* path)
{
    const wchar_t* base = path;
    for (const wchar_t* c = path; *c != 0; ++c)
        if (IsSeparator(*c))
            base = c + 1;
    return base;
}

static inline size_t Length(const wchar_t* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// What is wrong with the name the caller gave, or null when it is a name
// relative to the calling module's folder that stays below it.
static inline const char* ProblemWithName(const char* fileName)
{
    const int slash0 = fileName[0] == '\\' || fileName[0] == '/';
    if (slash0 || strchr(fileName, ':') != nullptr)
        return "a full path, or one that depends on the current drive or folder";
    // Any ".." component, between separators or at either end.
    for (const char* c = fileName; *c != '\0'; ++c) {
        const int atStart = c == fileName || c[-1] == '\\' || c[-1] == '/';
        if (atStart && c[0] == '.' && c[1] == '.' &&
            (c[2] == '\0' || c[2] == '\\' || c[2] == '/'))
            return "it climbs out of your DLL's folder (..)";
    }
    return nullptr;
}

// The file name at the end of `fileName`; 1 when it is a name the ZIP ships.
static inline int IsZipName(const char* fileName)
{
    const char* base = fileName;
    for (const char* c = fileName; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/')
            base = c + 1;
    return strcmp(base, "DynamicKelvara.dll") == 0 || strcmp(base, "DynamicKelvaraD.dll") == 0;
}

// The file the next step asks for: a name the ZIP ships, or the ZIP's
// DynamicKelvara.dll, to be renamed as asked (SayRenamed).
static inline void SayFileToPut(Message* message, const char* fileName)
{
    const char* zip = sizeof(void*) == 8 ? "win64" : "win32";
    if (IsZipName(fileName))
        Say(message, "%s from the %s ZIP", fileName, zip);
    else
        Say(message, "DynamicKelvara.dll from the %s ZIP", zip);
}

static inline void SayRenamed(Message* message, const char* fileName)
{
    if (!IsZipName(fileName))
        Say(message, ", renamed %s", fileName);
}

// The full file name of the calling module (fromCaller = 1) or of the
// program (0) into `file`; 0 when it cannot be found or does not fit.
static inline int ModuleFile(int fromCaller, wchar_t* file)
{
    Module module = nullptr;
    if (fromCaller && !GetModuleHandleExW(kFromAddress | kUnchangedRefcount,
                                          static_cast<const wchar_t*>(Anchor()), &module))
        return 0;
    const unsigned long length = GetModuleFileNameW(module, file, static_cast<unsigned long>(kPathSize));
    return length != 0 && length < kPathSize;
}

// 1 when the file is certainly not there, so the next folder may be tried.
static inline int Absent(const wchar_t* path)
{
    if (GetFileAttributesW(path) != kInvalidAttributes)
        return 0;
    const unsigned long error = GetLastError();
    return error == kFileNotFound || error == kPathNotFound;
}

// What a Windows program or DLL's header says: its processor and whether it
// is a DLL. 0 when the file is no such program at all.
static inline int ReadHeader(const wchar_t* path, unsigned* machine, int* isDll)
{
    void* file = CreateFileW(path, kGenericRead, kShareAll, nullptr, kOpenExisting, 0, nullptr);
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

static inline const char* MachineName(unsigned machine)
{
    switch (machine) {
    case 0x14c: return "32-bit (x86)";
    case 0x8664: return "64-bit (x64)";
    case 0xaa64: return "64-bit ARM";
    case 0x1c4: return "32-bit ARM";
    default: return nullptr;
    }
}

static inline unsigned OwnMachine()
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
static inline void SayWhy(Message* message, const wchar_t* path, const char* fileName)
{
    const unsigned long error = GetLastError();
    unsigned machine = 0;
    int isDll = 0;
    if (error == kBadExeFormat) {
        if (!ReadHeader(path, &machine, &isDll)) {
            Say(message, ": not a Windows DLL (Windows error 193)");
        } else if (machine != OwnMachine()) {
            const char* theirs = MachineName(machine);
            const char* ours = MachineName(OwnMachine());
            if (theirs != nullptr)
                Say(message, ": a %s %s, and this module is %s (Windows error 193)", theirs,
                    isDll ? "DLL" : "program", ours);
            else
                Say(message,
                    ": a DLL for another processor (machine 0x%04x), and this module is %s "
                    "(Windows error 193)",
                    machine, ours);
        } else if (!isDll) {
            Say(message, ": a Windows program, not a DLL (Windows error 193)");
        } else {
            Say(message, ": a DLL that Windows cannot load, likely damaged (Windows error 193)");
        }
    } else if (error == kNameTooLong) {
        Say(message,
            ": Windows error 206: the path is too long for Windows (%lu characters, 259 at "
            "most). Move the simulator or the add-on to a folder with a shorter path.",
            static_cast<unsigned long>(Length(path)));
        return;
    } else if (error == kModNotFound) {
        Say(message, ": Windows error 126: a DLL it needs was not found (DynamicKelvara needs "
                     "only KERNEL32.dll and msvcrt.dll)");
    } else {
        Say(message, ": Windows error %lu", error);
    }
    Say(message, ". Put ");
    SayFileToPut(message, fileName);
    Say(message, " in its place");
    SayRenamed(message, fileName);
    Say(message, ".");
}

// Loads the file at `path` and finds its two exports. On failure the reason
// and the next step go after what the message already says.
static inline int LoadFile(DynamicKelvaraLibrary* library, Message* message, const wchar_t* path,
                           const char* fileName)
{
    Module module = LoadLibraryExW(path, nullptr, kAlteredSearchPath);
    if (module == nullptr) {
        AppendWide(message, path);
        SayWhy(message, path, fileName);
        return 0;
    }
    // Handed on as plain addresses: a cast from FARPROC straight to another
    // function type trips compilers' function-cast warnings.
    void* create = reinterpret_cast<void*>(GetProcAddress(module, "CreateInstance"));
    void* destroy = reinterpret_cast<void*>(GetProcAddress(module, "DestroyInstance"));
    if (create == nullptr || destroy == nullptr) {
        FreeLibrary(module);
        AppendWide(message, path);
        Say(message, ": loads, but is not DynamicKelvara (no CreateInstance and DestroyInstance "
                     "exports). Put ");
        SayFileToPut(message, fileName);
        Say(message, " in its place");
        SayRenamed(message, fileName);
        Say(message, ".");
        return 0;
    }
    message->length = 0;
    message->text[0] = 0;
    AppendWide(message, path);
    library->module = module;
    library->createInstance = reinterpret_cast<DynamicKelvaraCreateInstanceFn>(create);
    library->destroyInstance = reinterpret_cast<DynamicKelvaraDestroyInstanceFn>(destroy);
    return 1;
}

static inline int Load(DynamicKelvaraLibrary* library, Message* message, const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        Say(message, "no file name given. Pass the name of your copy, such as "
                     "\"DynamicKelvara_MyShip.dll\".");
        return 0;
    }
    if (const char* problem = ProblemWithName(fileName)) {
        Say(message,
            "%s: %s. The loader looks only in your DLL's folder and the program's: pass a name "
            "relative to your DLL's folder, such as \"DynamicKelvara_MyShip.dll\".",
            fileName, problem);
        return 0;
    }

    // The calling module's folder, then the program's; once only when they
    // are the same.
    wchar_t folders[2][kPathSize];
    if (!ModuleFile(1, folders[0])) {
        Say(message, "%s: the folder of the calling module cannot be found, or its path is too "
                     "long.", fileName);
        return 0;
    }
    // The calling module's own name, for the next step.
    wchar_t caller[kPathSize];
    const wchar_t* callerName = BaseName(folders[0]);
    memcpy(caller, callerName, (Length(callerName) + 1) * sizeof(wchar_t));
    folders[0][callerName - folders[0]] = 0;
    int count = 1;
    if (ModuleFile(0, folders[1])) {
        folders[1][BaseName(folders[1]) - folders[1]] = 0;
        const size_t length = Length(folders[0]);
        if (length != Length(folders[1]) || memcmp(folders[0], folders[1], length * sizeof(wchar_t)) != 0)
            count = 2;
    }

    wchar_t candidate[kPathSize];
    for (int i = 0; i < count; ++i) {
        const size_t length = Length(folders[i]);
        memcpy(candidate, folders[i], length * sizeof(wchar_t));
        if (MultiByteToWideChar(kAnsiCodePage, kInvalidChars, fileName, -1, candidate + length,
                                static_cast<int>(kPathSize - length)) == 0) {
            Say(message, "the path is too long (over %d characters), or not text: ",
                static_cast<int>(kPathSize - 1));
            AppendWide(message, folders[i]);
            Say(message, "%s", fileName);
            return 0;
        }
        if (!Absent(candidate)) {
            if (i > 0) {
                Say(message, "%s: not in ", fileName);
                AppendWide(message, folders[0]);
                Say(message, " (the folder of ");
                AppendWide(message, caller);
                Say(message, "); ");
            }
            return LoadFile(library, message, candidate, fileName);
        }
    }

    Say(message, "%s: not in ", fileName);
    AppendWide(message, folders[0]);
    Say(message, " (the folder of ");
    AppendWide(message, caller);
    Say(message, ")");
    if (count == 2) {
        Say(message, ", nor in ");
        AppendWide(message, folders[1]);
        Say(message, " (the program's folder)");
    }
    Say(message, ". Put ");
    SayFileToPut(message, fileName);
    Say(message, " beside ");
    AppendWide(message, caller);
    SayRenamed(message, fileName);
    Say(message, ".");
    return 0;
}

}  // namespace DynamicKelvaraLoaderDetail

static inline void DynamicKelvaraUnload(DynamicKelvaraLibrary* library)
{
    if (library == nullptr)
        return;
    if (library->module != nullptr)
        FreeLibrary(static_cast<DynamicKelvaraLoaderDetail::Module>(library->module));
    library->module = nullptr;
    library->createInstance = nullptr;
    library->destroyInstance = nullptr;
}

static inline int DynamicKelvaraLoad(DynamicKelvaraLibrary* library, const char* fileName)
{
    if (library == nullptr)
        return 0;
    DynamicKelvaraUnload(library);
    DynamicKelvaraLoaderDetail::Message message;
    message.length = 0;
    message.text[0] = 0;
    const int loaded = DynamicKelvaraLoaderDetail::Load(library, &message, fileName);
    DynamicKelvaraLoaderDetail::Publish(library, message);
    return loaded;
}

#endif
