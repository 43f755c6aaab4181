// DynamicKelvara_Loader.h, the native builds' twin - what the shipped
// include/DynamicKelvara_Loader.h does on Windows, done with dladdr and
// dlopen, so that the project's native tests and the sample host run the
// same add-on code on Linux. It is never shipped: add-ons are Windows DLLs.
// The native tests put this folder in front of include/.
//
// The same interface and rules: a name below the calling module's folder
// (never "..", never a full path), looked for beside the calling module,
// then beside the program; the first file found is loaded or the load fails
// saying why. The name "DynamicKelvara.dll" is looked for as
// "DynamicKelvara.so": the native libraries are shared objects.

#ifndef DYNAMICKELVARA_LOADER_H
#define DYNAMICKELVARA_LOADER_H

#include "DynamicKelvara_DLL.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Counts the terminating zero, so the longest path that fits has 1023 characters.
#define DYNAMICKELVARA_LOADER_PATH_SIZE 1024

// A null module means nothing is loaded. There is no destructor, so whoever holds the struct must
// call DynamicKelvaraUnload. After a load, path holds the file loaded, or the message saying why
// it failed.
struct DynamicKelvaraLibrary {
    void* module = nullptr;
    DynamicKelvaraCreateInstanceFn createInstance = nullptr;
    DynamicKelvaraDestroyInstanceFn destroyInstance = nullptr;
    char path[DYNAMICKELVARA_LOADER_PATH_SIZE] = {};
    char pathUtf8[3 * DYNAMICKELVARA_LOADER_PATH_SIZE] = {};

    DynamicKelvaraLibrary() = default;
    DynamicKelvaraLibrary(const DynamicKelvaraLibrary&) = delete;  // copying would unload it twice: pass a pointer
    DynamicKelvaraLibrary& operator=(const DynamicKelvaraLibrary&) = delete;  // copying would unload it twice: pass a pointer
    DynamicKelvaraLibrary(DynamicKelvaraLibrary&& from) noexcept;
    DynamicKelvaraLibrary& operator=(DynamicKelvaraLibrary&& from) noexcept;
};

// Without a name: DYNAMICKELVARA_COPY_NAME, else DynamicKelvara_<the calling
// module's name>.so.
static inline int DynamicKelvaraLoad(DynamicKelvaraLibrary* library, const char* fileName = nullptr);
static inline void DynamicKelvaraUnload(DynamicKelvaraLibrary* library);

namespace DynamicKelvaraLoaderDetail {

const size_t kPathSize = DYNAMICKELVARA_LOADER_PATH_SIZE;

// Appends to library->path, which doubles as the message buffer, so a message is built up from
// several calls and the text must be cleared before a new one. Text that does not fit is cut off.
__attribute__((format(printf, 2, 3))) static inline void Say(DynamicKelvaraLibrary* library,
                                                             const char* format, ...)
{
    const size_t used = strlen(library->path);
    if (used + 1 >= sizeof library->path)
        return;
    va_list arguments;
    va_start(arguments, format);
    const int written = vsnprintf(library->path + used, sizeof library->path - used, format, arguments);
    va_end(arguments);
    // Puts the end back where it was, so a formatting failure keeps the text gathered before it.
    if (written < 0)
        library->path[used] = '\0';
}

// An address inside whichever module compiled this header. Being static, each module has its own
// copy, which is how dladdr in ModuleFile finds the caller's file and not the library's or the
// program's.
static inline const void* Anchor()
{
    static const char anchor = 0;
    return &anchor;
}

static inline const char* BaseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// The calling module's file (fromCaller = 1) or the program's.
static inline int ModuleFile(int fromCaller, char* file)
{
    if (!fromCaller) {
        // readlink writes no terminating zero and cuts silently. A result that fills the buffer
        // may be incomplete and leaves no room for the zero, so it counts as failure.
        const ssize_t length = readlink("/proc/self/exe", file, kPathSize);
        if (length <= 0 || static_cast<size_t>(length) >= kPathSize)
            return 0;
        file[length] = '\0';
        return 1;
    }
    Dl_info info;
    if (dladdr(Anchor(), &info) == 0 || info.dli_fname == nullptr)
        return 0;
    char full[PATH_MAX];
    const char* name = info.dli_fname;
    // dladdr may give a relative name; realpath makes it absolute, from the current folder.
    if (name[0] != '/') {
        if (realpath(name, full) == nullptr)
            return 0;
        name = full;
    }
    const size_t length = strlen(name);
    if (length >= kPathSize)
        return 0;
    memcpy(file, name, length + 1);
    return 1;
}

static inline int IsZipName(const char* fileName)
{
    const char* base = BaseName(fileName);
    return strcmp(base, "DynamicKelvara.so") == 0 || strcmp(base, "DynamicKelvaraD.so") == 0;
}

// A file already named as one of the two in IsZipName is only to be put in place; under another
// name the user is told to rename a copy of DynamicKelvara.so to it.
static inline void SayNextStep(DynamicKelvaraLibrary* library, const char* fileName,
                               const char* where)
{
    if (IsZipName(fileName))
        Say(library, ". Put %s %s.", fileName, where);
    else
        Say(library, ". Put DynamicKelvara.so %s, renamed %s.", where, fileName);
}

static inline void SayWhy(DynamicKelvaraLibrary* library, const char* path, const char* fileName)
{
    // Read before the file calls below, and only once: dlerror clears the error it returns.
    const char* error = dlerror();
    unsigned char header[18] = {};
    FILE* file = fopen(path, "rb");
    const size_t read = file != nullptr ? fread(header, 1, sizeof header, file) : 0;
    if (file != nullptr)
        fclose(file);
    // Byte 4 of an ELF header is its class, 1 for 32-bit and 2 for 64-bit, so times 32 it gives
    // the bits. A class 1 file in a 64-bit process gives 32 against 64 and is reported as such. A
    // file that cannot be opened falls through to dlerror's text.
    const int ownBits = static_cast<int>(sizeof(void*) * 8);
    if (file != nullptr && (read < sizeof header || memcmp(header, "\x7f" "ELF", 4) != 0))
        Say(library, ": not a shared library");
    else if (file != nullptr && (header[4] == 1 || header[4] == 2) && header[4] * 32 != ownBits)
        Say(library, ": a %d-bit library, and this module is %d-bit", header[4] * 32, ownBits);
    else
        Say(library, ": %s", error != nullptr ? error : "it does not load");
    SayNextStep(library, fileName, "in its place");
}

static inline int LoadFile(DynamicKelvaraLibrary* library, const char* path, const char* fileName)
{
    // Drops any older error, so that SayWhy reports the one from this dlopen.
    dlerror();
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        Say(library, "%s", path);
        SayWhy(library, path, fileName);
        return 0;
    }
    // Both exports are checked before the struct is touched, so a failed load leaves module and
    // both function pointers null.
    void* create = dlsym(module, "CreateInstance");
    void* destroy = dlsym(module, "DestroyInstance");
    if (create == nullptr || destroy == nullptr) {
        dlclose(module);
        Say(library, "%s: loads, but is not DynamicKelvara (no CreateInstance and "
                     "DestroyInstance exports)", path);
        SayNextStep(library, fileName, "in its place");
        return 0;
    }
    // Removes the "not in ..." note that Load may have written for the first folder, so on success
    // path is exactly the file loaded.
    library->path[0] = '\0';
    Say(library, "%s", path);
    library->module = module;
    library->createInstance = reinterpret_cast<DynamicKelvaraCreateInstanceFn>(create);
    library->destroyInstance = reinterpret_cast<DynamicKelvaraDestroyInstanceFn>(destroy);
    return 1;
}

// Settles the name first (given, then DYNAMICKELVARA_COPY_NAME, then derived from the caller),
// refuses names that could leave the folder, and then searches. Each failure leaves its reason in
// path and returns 0.
static inline int Load(DynamicKelvaraLibrary* library, const char* givenName)
{
#if defined(DYNAMICKELVARA_COPY_NAME)
    if (givenName == nullptr)
        givenName = DYNAMICKELVARA_COPY_NAME;
#endif
    char derived[kPathSize];
    if (givenName == nullptr) {
        char caller[kPathSize];
        if (!ModuleFile(1, caller)) {
            Say(library, "DynamicKelvara: the folder of the calling module cannot be found");
            return 0;
        }
        const char* base = BaseName(caller);
        // Only the last extension is dropped: "MyShip.so" has a stem of 6 characters and gives
        // "DynamicKelvara_MyShip.so".
        const char* dot = strrchr(base, '.');
        const size_t stem = dot != nullptr ? static_cast<size_t>(dot - base) : strlen(base);
        snprintf(derived, sizeof derived, "DynamicKelvara_%.*s.so", static_cast<int>(stem), base);
        givenName = derived;
    }
    if (givenName[0] == '\0') {
        Say(library, "no file name given. Pass the name of your copy, such as "
                     "\"DynamicKelvara_MyShip.dll\".");
        return 0;
    }
    char fileName[kPathSize];
    // Names of up to 1022 characters pass. A derived name that snprintf had to cut is 1023 long,
    // so it is refused here instead of being searched for in shortened form.
    if (strlen(givenName) >= kPathSize - 1) {
        Say(library, "the path is too long (over %d characters)", static_cast<int>(kPathSize - 1));
        return 0;
    }
    snprintf(fileName, sizeof fileName, "%s", givenName);
    if (strcmp(fileName, "DynamicKelvara.dll") == 0)
        snprintf(fileName, sizeof fileName, "DynamicKelvara.so");
    const char* problem = nullptr;
    if (fileName[0] == '/')
        problem = "a full path, or one that depends on the current drive or folder";
    // Refuses ".." only as a whole path component: "a/../b" is stopped at its third character,
    // while "a..b" and "..a" pass.
    for (const char* c = fileName; problem == nullptr && *c != '\0'; ++c)
        if ((c == fileName || c[-1] == '/') && c[0] == '.' && c[1] == '.' &&
            (c[2] == '\0' || c[2] == '/'))
            problem = "it climbs out of your DLL's folder (..)";
    if (problem != nullptr) {
        Say(library, "%s: %s. The loader looks only in your DLL's folder and the program's: pass "
                     "a name relative to your DLL's folder, such as \"DynamicKelvara_MyShip.dll\".",
            fileName, problem);
        return 0;
    }
    char folders[2][kPathSize];
    if (!ModuleFile(1, folders[0])) {
        Say(library, "%s: the folder of the calling module cannot be found", fileName);
        return 0;
    }
    // The caller's file name is saved for the messages before the next line cuts it off
    // folders[0].
    char caller[kPathSize];
    snprintf(caller, sizeof caller, "%s", BaseName(folders[0]));
    // Cuts after the last slash and keeps it, so "/opt/host/MyShip.so" becomes "/opt/host/" and a
    // file name can be appended directly.
    folders[0][BaseName(folders[0]) - folders[0]] = '\0';
    int count = 1;
    // Failing to find the program's folder is no error; the search then covers the caller's folder
    // alone. The same holds when both are one folder, which keeps the message from naming it
    // twice.
    if (ModuleFile(0, folders[1])) {
        folders[1][BaseName(folders[1]) - folders[1]] = '\0';
        if (strcmp(folders[0], folders[1]) != 0)
            count = 2;
    }
    const size_t nameLength = strlen(fileName);
    for (int i = 0; i < count; ++i) {
        char candidate[kPathSize];
        if (strlen(folders[i]) + nameLength >= kPathSize) {
            Say(library, "the path is too long (over %d characters): %s%s",
                static_cast<int>(kPathSize - 1), folders[i], fileName);
            return 0;
        }
        const size_t folderLength = strlen(folders[i]);
        memcpy(candidate, folders[i], folderLength);
        memcpy(candidate + folderLength, fileName, nameLength + 1);
        struct stat status;
        // Only "does not exist" moves on to the next folder. Any other stat error, such as denied
        // access, counts as found, so the load fails with a reason instead of quietly taking the
        // program's copy.
        if (stat(candidate, &status) == 0 || (errno != ENOENT && errno != ENOTDIR)) {
            if (i > 0)
                Say(library, "%s: not in %s (the folder of %s); ", fileName, folders[0], caller);
            return LoadFile(library, candidate, fileName);
        }
    }
    Say(library, "%s: not in %s (the folder of %s)", fileName, folders[0], caller);
    if (count == 2)
        Say(library, ", nor in %s (the program's folder)", folders[1]);
    // The 8 extra bytes hold "beside " (7 characters), so the longest caller name still fits.
    char beside[kPathSize + 8];
    snprintf(beside, sizeof beside, "beside %s", caller);
    SayNextStep(library, fileName, beside);
    return 0;
}

}  // namespace DynamicKelvaraLoaderDetail

// Can be called again without harm, as the pointers are cleared. It leaves path as it is.
// Instances must be destroyed first, since their code lives in the module.
static inline void DynamicKelvaraUnload(DynamicKelvaraLibrary* library)
{
    if (library == nullptr)
        return;
    if (library->module != nullptr)
        dlclose(library->module);
    library->module = nullptr;
    library->createInstance = nullptr;
    library->destroyInstance = nullptr;
}

// The member defaults have already set module to null, so the assignment finds nothing to unload.
inline DynamicKelvaraLibrary::DynamicKelvaraLibrary(DynamicKelvaraLibrary&& from) noexcept
{
    *this = static_cast<DynamicKelvaraLibrary&&>(from);
}

inline DynamicKelvaraLibrary& DynamicKelvaraLibrary::operator=(DynamicKelvaraLibrary&& from) noexcept
{
    // Without this, moving a library onto itself would unload it.
    if (this == &from)
        return *this;
    DynamicKelvaraUnload(this);
    module = from.module;
    createInstance = from.createInstance;
    destroyInstance = from.destroyInstance;
    memcpy(path, from.path, sizeof path);
    memcpy(pathUtf8, from.pathUtf8, sizeof pathUtf8);
    // Leaves the source empty, so only one struct will ever close the module.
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
    // A library loaded earlier is released even if the new load then fails. The struct must be
    // initialised, as its module is read here.
    DynamicKelvaraUnload(library);
    // The name is read only after this, so fileName must not point into library->path.
    library->path[0] = '\0';
    const int loaded = DynamicKelvaraLoaderDetail::Load(library, fileName);
    // Paths here are bytes, shown as they are.
    snprintf(library->pathUtf8, sizeof library->pathUtf8, "%s", library->path);
    return loaded;
}

#endif
