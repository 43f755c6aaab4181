// DynamicKelvara_Loader.h - loads the add-on's own copy of DynamicKelvara.dll.
//
// Header-only: include it (after or instead of DynamicKelvara_DLL.h) in one
// or more of the add-on's source files; there is nothing to link.
//
//     DynamicKelvaraLibrary library;
//     if (!DynamicKelvaraLoad(&library, "DynamicKelvara.dll")) {
//         // library.path says what was tried and why it failed: log it and
//         // go on without sound.
//     } else {
//         DynamicKelvara_DLL* sound = library.createInstance();
//         ...
//         library.destroyInstance(sound);
//         DynamicKelvaraUnload(&library);
//     }
//
// Why a full path. Windows never looks for a bare name such as
// LoadLibraryA("DynamicKelvara.dll") in the folder of the add-on that asks:
// it looks in the simulator's program folder, the system folders, the
// current directory and PATH. And once any add-on has loaded a module of that
// name, a bare-name load anywhere in the process returns that module, another
// add-on's copy, perhaps of another version, with that add-on's connection and
// default wave directory. DynamicKelvaraLoad finds the folder of the module
// whose code calls it (the add-on's own DLL) and loads the file from there by
// its full path, so each add-on gets the copy it ships beside itself, and its
// own state. Only when no such file is there does it load by bare name, which
// finds a copy in the simulator's folder (the classic install).
//
// On POSIX systems the same is done with dladdr and dlopen, so the project's
// native builds and tests use this header too.

#ifndef DYNAMICKELVARA_LOADER_H
#define DYNAMICKELVARA_LOADER_H

#include "DynamicKelvara_DLL.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#endif

// Room for a full path, or for the message that replaces it after a failure.
#define DYNAMICKELVARA_LOADER_PATH_SIZE 1024

struct DynamicKelvaraLibrary {
    void* module;                                    // HMODULE; null when not loaded
    DynamicKelvaraCreateInstanceFn createInstance;   // null when not loaded
    DynamicKelvaraDestroyInstanceFn destroyInstance; // null when not loaded
    // After a successful load, the full path of the file loaded. After a
    // failure, what was tried and why, in one line to log, e.g.
    //   C:\Sim\Modules\MyShip\DynamicKelvara.dll: Windows error 193 (...)
    char path[DYNAMICKELVARA_LOADER_PATH_SIZE];
};

// The functions are static inline: every source file that includes this
// header has its own copy, inside the module it is linked into. An address
// inside that copy therefore always lies in the calling add-on's module,
// even where a platform would otherwise let one module's copy of an inline
// function stand in for another's (ELF's symbol interposition).

// The text of `format` with its arguments into library->path, cut to fit.
static inline void DynamicKelvaraLoaderSay(DynamicKelvaraLibrary* library, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int written = vsnprintf(library->path, sizeof library->path, format, arguments);
    va_end(arguments);
    if (written < 0)
        library->path[0] = '\0';
}

// An address inside the calling module: a variable of this header's own,
// with internal linkage, so the module that calls DynamicKelvaraLoad has it.
static inline const void* DynamicKelvaraLoaderAnchor()
{
    static const char anchor = 0;
    return &anchor;
}

// Finds the two exports of the loaded module; when either is missing, frees
// the module and says that the file is not DynamicKelvara.
static inline int DynamicKelvaraLoaderBind(DynamicKelvaraLibrary* library);

// The folder of the calling module, with its closing separator, into
// `folder`; 0 when it cannot be found or does not fit.
static inline int DynamicKelvaraLoaderOwnFolder(char* folder, size_t size);

static inline int DynamicKelvaraLoaderIsFullPath(const char* fileName);

// Empties `library`, then puts into `fullPath` the file beside the calling
// module (`folder`), or fileName itself when it is a full path (`folder`
// empty). Both arrays hold DYNAMICKELVARA_LOADER_PATH_SIZE characters. 0,
// with the reason in library->path, when that cannot be done.
static inline int DynamicKelvaraLoaderStart(DynamicKelvaraLibrary* library, const char* fileName,
                                            char* folder, char* fullPath)
{
    library->module = NULL;
    library->createInstance = NULL;
    library->destroyInstance = NULL;
    library->path[0] = '\0';
    if (fileName == NULL || fileName[0] == '\0') {
        DynamicKelvaraLoaderSay(library, "no file name given");
        return 0;
    }
    if (DynamicKelvaraLoaderIsFullPath(fileName)) {
        folder[0] = '\0';
    } else if (!DynamicKelvaraLoaderOwnFolder(folder, DYNAMICKELVARA_LOADER_PATH_SIZE)) {
        DynamicKelvaraLoaderSay(library,
                                "%s: the calling module's folder cannot be found or is too long",
                                fileName);
        return 0;
    }
    const int composed =
        snprintf(fullPath, DYNAMICKELVARA_LOADER_PATH_SIZE, "%s%s", folder, fileName);
    if (composed < 0 || composed >= DYNAMICKELVARA_LOADER_PATH_SIZE) {
        // The reason first: the path itself may not fit in library->path.
        DynamicKelvaraLoaderSay(library, "the path is too long (%d characters): %s%s", composed,
                                folder, fileName);
        return 0;
    }
    return 1;
}

#if defined(_WIN32)

static inline int DynamicKelvaraLoaderOwnFolder(char* folder, size_t size)
{
    HMODULE self = NULL;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(DynamicKelvaraLoaderAnchor()), &self))
        return 0;
    const DWORD length = GetModuleFileNameA(self, folder, static_cast<DWORD>(size));
    if (length == 0 || length >= size)
        return 0;
    size_t end = length;
    while (end > 0 && folder[end - 1] != '\\' && folder[end - 1] != '/')
        --end;
    folder[end] = '\0';
    return end > 0;
}

static inline int DynamicKelvaraLoaderIsFullPath(const char* fileName)
{
    return fileName[0] == '\\' || fileName[0] == '/' ||
           (fileName[0] != '\0' && fileName[1] == ':');
}

// Why a file did not load: the Windows error code, and what it most likely
// means. `folder` is empty when the file was loaded by its full path, else
// the folder it was not found in before the bare name was tried.
static inline void DynamicKelvaraLoaderFailed(DynamicKelvaraLibrary* library, const char* tried,
                                              const char* folder, DWORD error)
{
    char detail[200];
    const int bits = static_cast<int>(sizeof(void*) * 8);
    if (error == ERROR_BAD_EXE_FORMAT)
        snprintf(detail, sizeof detail,
                 "Windows error 193: not a DLL a %d-bit module can load, most likely the wrong "
                 "bitness (take DynamicKelvara.dll from the win%d ZIP)",
                 bits, bits);
    else if (error == ERROR_MOD_NOT_FOUND)
        snprintf(detail, sizeof detail,
                 "Windows error 126: the file, or a DLL it needs, was not found");
    else
        snprintf(detail, sizeof detail, "Windows error %lu", static_cast<unsigned long>(error));
    if (folder[0] == '\0')
        DynamicKelvaraLoaderSay(library, "%s: %s", tried, detail);
    else
        DynamicKelvaraLoaderSay(library, "%s: not in %s, and loading it by name failed: %s",
                                tried, folder, detail);
}

static inline int DynamicKelvaraLoad(DynamicKelvaraLibrary* library, const char* fileName)
{
    if (library == NULL)
        return 0;
    char folder[DYNAMICKELVARA_LOADER_PATH_SIZE];
    char fullPath[DYNAMICKELVARA_LOADER_PATH_SIZE];
    if (!DynamicKelvaraLoaderStart(library, fileName, folder, fullPath))
        return 0;

    // Beside the calling module, by full path; by bare name only when no
    // such file is there at all.
    const DWORD attributes = GetFileAttributesA(fullPath);
    const DWORD lookupError = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
    const int absent = attributes == INVALID_FILE_ATTRIBUTES &&
                       (lookupError == ERROR_FILE_NOT_FOUND || lookupError == ERROR_PATH_NOT_FOUND);
    if (!absent || folder[0] == '\0') {
        HMODULE module = LoadLibraryExA(fullPath, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module == NULL) {
            DynamicKelvaraLoaderFailed(library, fullPath, "", GetLastError());
            return 0;
        }
        library->module = module;
        DynamicKelvaraLoaderSay(library, "%s", fullPath);
        return DynamicKelvaraLoaderBind(library);
    }

    HMODULE module = LoadLibraryA(fileName);
    if (module == NULL) {
        DynamicKelvaraLoaderFailed(library, fileName, folder, GetLastError());
        return 0;
    }
    library->module = module;
    const DWORD length =
        GetModuleFileNameA(module, library->path, static_cast<DWORD>(sizeof library->path));
    if (length == 0 || length >= sizeof library->path)
        DynamicKelvaraLoaderSay(library, "%s", fileName);
    return DynamicKelvaraLoaderBind(library);
}

static inline void* DynamicKelvaraLoaderExport(void* module, const char* name)
{
    // Handed on as a plain address: a cast from FARPROC straight to another
    // function type trips compilers' function-cast warnings.
    FARPROC address = GetProcAddress(static_cast<HMODULE>(module), name);
    return reinterpret_cast<void*>(address);
}

static inline void DynamicKelvaraLoaderFree(void* module)
{
    FreeLibrary(static_cast<HMODULE>(module));
}

#else  // POSIX: dladdr and dlopen in place of the Windows loader

static inline int DynamicKelvaraLoaderIsFullPath(const char* fileName)
{
    return fileName[0] == '/';
}

static inline int DynamicKelvaraLoaderOwnFolder(char* folder, size_t size)
{
    Dl_info info;
    if (dladdr(DynamicKelvaraLoaderAnchor(), &info) == 0 || info.dli_fname == NULL)
        return 0;
    const size_t length = strlen(info.dli_fname);
    if (length >= size)
        return 0;
    memcpy(folder, info.dli_fname, length + 1);
    size_t end = length;
    while (end > 0 && folder[end - 1] != '/')
        --end;
    folder[end] = '\0';
    return end > 0;
}

static inline int DynamicKelvaraLoad(DynamicKelvaraLibrary* library, const char* fileName)
{
    if (library == NULL)
        return 0;
    char folder[DYNAMICKELVARA_LOADER_PATH_SIZE];
    char fullPath[DYNAMICKELVARA_LOADER_PATH_SIZE];
    if (!DynamicKelvaraLoaderStart(library, fileName, folder, fullPath))
        return 0;

    struct stat status;
    const int absent = folder[0] != '\0' && stat(fullPath, &status) != 0;
    // A bare name without a slash is looked up on the library path.
    void* module = dlopen(absent ? fileName : fullPath, RTLD_NOW | RTLD_LOCAL);
    if (module == NULL) {
        const char* error = dlerror();
        if (absent) {
            DynamicKelvaraLoaderSay(library, "%s: not in %s, and loading it by name failed: %s",
                                    fileName, folder, error != NULL ? error : "");
        } else {
            DynamicKelvaraLoaderSay(library, "%s: %s", fullPath, error != NULL ? error : "");
        }
        return 0;
    }
    library->module = module;
    DynamicKelvaraLoaderSay(library, "%s", absent ? fileName : fullPath);
    if (absent) {
        // The file the bare name found.
        void* create = dlsym(module, "CreateInstance");
        Dl_info info;
        if (create != NULL && dladdr(create, &info) != 0 && info.dli_fname != NULL)
            DynamicKelvaraLoaderSay(library, "%s", info.dli_fname);
    }
    return DynamicKelvaraLoaderBind(library);
}

static inline void* DynamicKelvaraLoaderExport(void* module, const char* name)
{
    return dlsym(module, name);
}

static inline void DynamicKelvaraLoaderFree(void* module)
{
    dlclose(module);
}

#endif

static inline int DynamicKelvaraLoaderBind(DynamicKelvaraLibrary* library)
{
    void* create = DynamicKelvaraLoaderExport(library->module, "CreateInstance");
    void* destroy = DynamicKelvaraLoaderExport(library->module, "DestroyInstance");
    if (create == NULL || destroy == NULL) {
        DynamicKelvaraLoaderFree(library->module);
        library->module = NULL;
        char tried[DYNAMICKELVARA_LOADER_PATH_SIZE];
        memcpy(tried, library->path, sizeof tried);
        DynamicKelvaraLoaderSay(library, "%s: %s", tried,
                                "loads, but is not DynamicKelvara (no CreateInstance and "
                                "DestroyInstance exports)");
        return 0;
    }
    library->createInstance = reinterpret_cast<DynamicKelvaraCreateInstanceFn>(create);
    library->destroyInstance = reinterpret_cast<DynamicKelvaraDestroyInstanceFn>(destroy);
    return 1;
}

// Frees the library loaded by DynamicKelvaraLoad once every instance made
// from it has been given back with destroyInstance. Harmless on a library
// that is not loaded, and when called twice.
static inline void DynamicKelvaraUnload(DynamicKelvaraLibrary* library)
{
    if (library == NULL)
        return;
    if (library->module != NULL)
        DynamicKelvaraLoaderFree(library->module);
    library->module = NULL;
    library->createInstance = NULL;
    library->destroyInstance = NULL;
}

#endif
