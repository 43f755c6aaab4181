// DynamicKelvara_Loader.h - loads your add-on's own copy of DynamicKelvara.
//
// Header-only, for Windows add-ons: include it (it includes
// DynamicKelvara_DLL.h) in the add-on's sources; there is nothing to link.
// It brings in no <windows.h>, so <winsock2.h> may still come later, and
// <windows.h> may come before or after it, with or without NO_STRICT or
// WIN32_LEAN_AND_MEAN. It is plain ASCII.
//
// ======================================================================
// The interface: everything an add-on uses is in this first part.
// ======================================================================
//
//     DynamicKelvaraLibrary library;                 // starts empty; = {} works too
//     if (DynamicKelvaraLoad(&library)) {            // your copy: DynamicKelvara_MyShip.dll
//         DynamicKelvara_DLL* sound = library.createInstance();
//         ...
//         library.destroyInstance(sound);            // never delete an instance
//         DynamicKelvaraUnload(&library);
//     } else {
//         // library.path (or library.pathUtf8) says which folders were
//         // tried, why it failed and what to do: log it, fly on silently.
//     }
//
// The name. Without a name DynamicKelvaraLoad loads the add-on's own copy:
// DYNAMICKELVARA_COPY_NAME, which the property sheet and the CMake package
// define as the name they copy the DLL under, DynamicKelvara_<your DLL's
// name>.dll by default; without them, DynamicKelvara_MyShip.dll for the
// MyShip.dll whose code calls it. A name given is that of the copy you ship
// beside your add-on's DLL, or a path below that DLL's folder
// ("lib\\DynamicKelvara.dll"); a name without an extension gets ".dll", as
// Windows gives it. Names that climb out of the folder
// ("..\\Other\\DynamicKelvara.dll") and full or drive-relative paths
// ("C:\\...", "\\\\server\\...", "\\x.dll", "C:x.dll") are refused with the
// reason: the loader loads only from the two folders below. So are names
// Windows does not take as they are: a ':' (a file's NTFS stream),
// < > " | ? *, or a dot or space at the end.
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
// Your own copy. Windows binds an add-on linked the classic way (import
// library) to any module already loaded as "DynamicKelvara.dll", from any
// folder: a copy under that name may end up shared, with its connection and
// default directory. A copy named after your DLL, DynamicKelvara_MyShip.dll
// for MyShip.dll, is nobody else's; DynamicKelvaraLoad(&library) loads it.
// The authors' guide (README.md, "Which copy each add-on gets") tables which
// copy each add-on gets.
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

    DynamicKelvaraLibrary() = default;
    // Not copyable: a copy holds the same loaded library, both are unloaded,
    // and the other's createInstance then calls into a freed DLL. Keep one
    // per add-on (or per vessel) and pass a pointer or a reference to it.
    DynamicKelvaraLibrary(const DynamicKelvaraLibrary&) = delete;  // copying would unload it twice: pass a pointer
    DynamicKelvaraLibrary& operator=(const DynamicKelvaraLibrary&) = delete;  // copying would unload it twice: pass a pointer
    // Moving hands the loaded library over and leaves the source empty, as
    // if unloaded; a library moved into is unloaded first, as by
    // DynamicKelvaraLoad.
    DynamicKelvaraLibrary(DynamicKelvaraLibrary&& from) noexcept;
    DynamicKelvaraLibrary& operator=(DynamicKelvaraLibrary&& from) noexcept;
};

// Loads the copy named fileName (see "The name" and "Where it looks").
// Answers 1 with library->path the file loaded, or 0 with library->module
// null and library->path saying what was tried, why it failed and what to
// do. A library that was loaded is unloaded first, so a DynamicKelvaraLibrary
// holds at most one reference: give back its instances before loading again.
// Without a name (or with NULL) it loads DYNAMICKELVARA_COPY_NAME, the name
// the property sheet and the CMake package copy the DLL under; where that is
// not defined, "DynamicKelvara_<your DLL's name>.dll". Never throws.
static inline int DynamicKelvaraLoad(DynamicKelvaraLibrary* library, const char* fileName = nullptr);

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
#if defined(_WINDOWS_)
typedef HMODULE DynamicKelvaraLoaderModule;
#else
// HMODULE as <windows.h> will declare it: a pointer to a struct of its own,
// or with NO_STRICT a plain void*.
#if defined(NO_STRICT)
typedef void* DynamicKelvaraLoaderModule;
#else
struct HINSTANCE__;
typedef HINSTANCE__* DynamicKelvaraLoaderModule;
#endif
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
                                                       DynamicKelvaraLoaderModule* module);
__declspec(dllimport) unsigned long __stdcall GetModuleFileNameW(DynamicKelvaraLoaderModule module,
                                                                 wchar_t* fileName,
                                                                 unsigned long size);
__declspec(dllimport) unsigned long __stdcall GetFileAttributesW(const wchar_t* fileName);
__declspec(dllimport) DynamicKelvaraLoaderModule __stdcall LoadLibraryExW(const wchar_t* fileName,
                                                                          void* file,
                                                                          unsigned long flags);
__declspec(dllimport) int __stdcall FreeLibrary(DynamicKelvaraLoaderModule module);
__declspec(dllimport) DynamicKelvaraLoaderFarProc __stdcall GetProcAddress(
    DynamicKelvaraLoaderModule module, const char* name);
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

typedef DynamicKelvaraLoaderModule Module;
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
// of a file below the calling module's folder. `folderRule` is set when the
// name is a path the loader does not take, as against a name Windows does not.
static inline const char* ProblemWithName(const wchar_t* name, int* folderRule)
{
    *folderRule = 1;
    if (IsSeparator(name[0]))
        return "a full path, or one that depends on the current drive";
    if (name[0] != 0 && name[1] == L':')
        return "a full path, or one that depends on the current folder of a drive";
    // Any ".." component, between separators or at either end.
    for (const wchar_t* c = name; *c != 0; ++c) {
        const int atStart = c == name || IsSeparator(c[-1]);
        if (atStart && c[0] == L'.' && c[1] == L'.' && (c[2] == 0 || IsSeparator(c[2])))
            return "it climbs out of your DLL's folder (..)";
    }
    *folderRule = 0;
    for (const wchar_t* c = name; *c != 0; ++c) {
        if (*c == L':')
            return "a ':' cannot be part of a file name (after a file's name, Windows reads "
                   "it as the start of one of the file's NTFS streams)";
        if (*c < 32 || *c == L'<' || *c == L'>' || *c == L'"' || *c == L'|' || *c == L'?' ||
            *c == L'*')
            return "it holds a character Windows does not allow in file names (< > \" | ? * "
                   "or a control character)";
        const int atEnd = c[1] == 0 || IsSeparator(c[1]);
        const int dotFolder = *c == L'.' && (c == name || IsSeparator(c[-1]));  // ".\\"
        if (atEnd && (*c == L' ' || (*c == L'.' && !dotFolder)))
            return "a name that ends in a dot or a space, which Windows drops";
    }
    return nullptr;
}

static inline int SameText(const wchar_t* a, const wchar_t* b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// 1 when the file name at the end of `name` is a name the ZIP ships.
static inline int IsZipName(const wchar_t* name)
{
    const wchar_t* base = BaseName(name);
    return SameText(base, L"DynamicKelvara.dll") || SameText(base, L"DynamicKelvaraD.dll");
}

// The file the next step asks for: a name the ZIP ships, or the ZIP's
// DynamicKelvara.dll, to be renamed as asked (SayRenamed).
static inline void SayFileToPut(Message* message, const wchar_t* name)
{
    const char* zip = sizeof(void*) == 8 ? "win64" : "win32";
    if (IsZipName(name))
        AppendWide(message, BaseName(name));
    else
        Say(message, "DynamicKelvara.dll");
    Say(message, " from the %s ZIP", zip);
}

static inline void SayRenamed(Message* message, const wchar_t* name)
{
    if (!IsZipName(name)) {
        Say(message, ", renamed ");
        AppendWide(message, name);
    }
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
static inline void SayWhy(Message* message, const wchar_t* path, const wchar_t* name)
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
    SayFileToPut(message, name);
    Say(message, " in its place");
    SayRenamed(message, name);
    Say(message, ".");
}

// Loads the file at `path` and finds its two exports. On failure the reason
// and the next step go after what the message already says.
static inline int LoadFile(DynamicKelvaraLibrary* library, Message* message, const wchar_t* path,
                           const wchar_t* name)
{
    Module module = LoadLibraryExW(path, nullptr, kAlteredSearchPath);
    if (module == nullptr) {
        AppendWide(message, path);
        SayWhy(message, path, name);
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
        SayFileToPut(message, name);
        Say(message, " in its place");
        SayRenamed(message, name);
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

static inline void Copy(wchar_t* to, const wchar_t* from, size_t length)
{
    memcpy(to, from, length * sizeof(wchar_t));
    to[length] = 0;
}

static inline int Load(DynamicKelvaraLibrary* library, Message* message, const char* fileName)
{
#if defined(DYNAMICKELVARA_COPY_NAME)
    if (fileName == nullptr)
        fileName = DYNAMICKELVARA_COPY_NAME;
#endif
    if (fileName != nullptr && fileName[0] == '\0') {
        Say(message, "no file name given. Pass the name of your copy, such as "
                     "\"DynamicKelvara_MyShip.dll\", or no name at all for "
                     "DynamicKelvara_<your DLL's name>.dll.");
        return 0;
    }
    // The calling module's folder, then the program's; once only when they
    // are the same.
    wchar_t folders[2][kPathSize];
    if (!ModuleFile(1, folders[0])) {
        Say(message, "%s: the folder of the calling module cannot be found, or its path is too "
                     "long.", fileName != nullptr ? fileName : "DynamicKelvara");
        return 0;
    }
    // The calling module's own name, for the default name and the next step.
    wchar_t caller[kPathSize];
    const wchar_t* callerName = BaseName(folders[0]);
    Copy(caller, callerName, Length(callerName));
    folders[0][callerName - folders[0]] = 0;
    int count = 1;
    if (ModuleFile(0, folders[1])) {
        folders[1][BaseName(folders[1]) - folders[1]] = 0;
        const size_t length = Length(folders[0]);
        if (length != Length(folders[1]) || memcmp(folders[0], folders[1], length * sizeof(wchar_t)) != 0)
            count = 2;
    }

    // The name, in UTF-16 from here on; ".dll" added when it has no
    // extension, as Windows itself does.
    const size_t room = kPathSize - 5;
    wchar_t name[kPathSize];
    if (fileName == nullptr) {
        // DynamicKelvara_<the calling module's name, without extension>.dll
        const wchar_t* prefix = L"DynamicKelvara_";
        size_t stem = Length(caller);
        for (size_t i = stem; i > 0; --i)
            if (caller[i - 1] == L'.') {
                stem = i - 1;
                break;
            }
        if (Length(prefix) + stem + 4 >= kPathSize) {
            Say(message, "the path is too long (over %d characters): DynamicKelvara_",
                static_cast<int>(kPathSize - 1));
            AppendWide(message, caller);
            return 0;
        }
        Copy(name, prefix, Length(prefix));
        Copy(name + Length(prefix), caller, stem);
        Copy(name + Length(name), L".dll", 4);
    } else if (MultiByteToWideChar(kAnsiCodePage, kInvalidChars, fileName, -1, name,
                                   static_cast<int>(room)) == 0) {
        Say(message, "the path is too long (over %d characters), or not text: %.*s",
            static_cast<int>(room - 1), 200, fileName);
        return 0;
    }
    int folderRule = 0;
    if (const char* problem = ProblemWithName(name, &folderRule)) {
        AppendWide(message, name);
        if (folderRule)
            Say(message, ": %s. The loader looks only in your DLL's folder and the program's: pass "
                         "a name relative to your DLL's folder, such as "
                         "\"DynamicKelvara_MyShip.dll\".", problem);
        else
            Say(message, ": %s. Pass the name of the file beside your DLL, such as "
                         "\"DynamicKelvara_MyShip.dll\".", problem);
        return 0;
    }
    const wchar_t* base = BaseName(name);
    int hasExtension = 0;
    for (const wchar_t* c = base; *c != 0; ++c)
        hasExtension |= *c == L'.';
    if (!hasExtension)
        Copy(name + Length(name), L".dll", 4);

    wchar_t candidate[kPathSize];
    for (int i = 0; i < count; ++i) {
        const size_t folderLength = Length(folders[i]);
        const size_t nameLength = Length(name);
        if (folderLength + nameLength >= kPathSize) {
            Say(message, "the path is too long (over %d characters): ",
                static_cast<int>(kPathSize - 1));
            AppendWide(message, folders[i]);
            AppendWide(message, name);
            return 0;
        }
        Copy(candidate, folders[i], folderLength);
        Copy(candidate + folderLength, name, nameLength);
        if (!Absent(candidate)) {
            if (i > 0) {
                AppendWide(message, name);
                Say(message, ": not in ");
                AppendWide(message, folders[0]);
                Say(message, " (the folder of ");
                AppendWide(message, caller);
                Say(message, "); ");
            }
            return LoadFile(library, message, candidate, name);
        }
    }

    AppendWide(message, name);
    Say(message, ": not in ");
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
    SayFileToPut(message, name);
    Say(message, " beside ");
    AppendWide(message, caller);
    SayRenamed(message, name);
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

inline DynamicKelvaraLibrary::DynamicKelvaraLibrary(DynamicKelvaraLibrary&& from) noexcept
{
    *this = static_cast<DynamicKelvaraLibrary&&>(from);
}

inline DynamicKelvaraLibrary& DynamicKelvaraLibrary::operator=(DynamicKelvaraLibrary&& from) noexcept
{
    if (this == &from)
        return *this;
    DynamicKelvaraUnload(this);
    module = from.module;
    createInstance = from.createInstance;
    destroyInstance = from.destroyInstance;
    memcpy(path, from.path, sizeof path);
    memcpy(pathUtf8, from.pathUtf8, sizeof pathUtf8);
    from.module = nullptr;
    from.createInstance = nullptr;
    from.destroyInstance = nullptr;
    from.path[0] = '\0';
    from.pathUtf8[0] = '\0';
    return *this;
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
