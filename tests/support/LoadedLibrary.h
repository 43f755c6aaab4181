// LoadedLibrary.h - loads a shared library by path and finds its exports, as
// a host does, on Windows and on POSIX systems.

#ifndef TESTS_SUPPORT_LOADEDLIBRARY_H
#define TESTS_SUPPORT_LOADEDLIBRARY_H

#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

class LoadedLibrary {
public:
    LoadedLibrary() = default;
    explicit LoadedLibrary(const std::string& path) { open(path); }
    ~LoadedLibrary() { close(); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool open(const std::string& path)
    {
        close();
#if defined(_WIN32)
        handle_ = LoadLibraryA(path.c_str());
#else
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        return handle_ != nullptr;
    }

    // Takes over a module the caller loaded; false when it is null.
    bool adopt(void* handle)
    {
        close();
        handle_ = handle;
        return handle_ != nullptr;
    }

    void close()
    {
        if (handle_ == nullptr)
            return;
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(handle_));
#else
        dlclose(handle_);
#endif
        handle_ = nullptr;
    }

    bool isOpen() const { return handle_ != nullptr; }

    // The export as the given function-pointer type, or null.
    template <typename Function>
    Function find(const char* name) const
    {
        if (handle_ == nullptr)
            return nullptr;
#if defined(_WIN32)
        FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
#else
        return reinterpret_cast<Function>(dlsym(handle_, name));
#endif
    }

    static std::string lastError()
    {
#if defined(_WIN32)
        return "error " + std::to_string(GetLastError());
#else
        const char* error = dlerror();
        return error != nullptr ? error : "unknown error";
#endif
    }

private:
    void* handle_ = nullptr;
};

#endif
