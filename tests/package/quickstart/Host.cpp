// Plays the simulator for the quick start: loads the stand-in engine, which
// hands out sound ID 4, then the add-on MyShip.dll beside this program, and
// starts a vessel with the guide's quick start, then with README.md's.
//
//   QuickStartHost PATH-TO-Kelvara.dll

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    HMODULE engine = argc == 2 ? LoadLibraryA(argv[1]) : nullptr;
    if (engine == nullptr) {
        std::fprintf(stderr, "usage: QuickStartHost PATH-TO-Kelvara.dll\n");
        return 2;
    }
    FARPROC setResult = GetProcAddress(engine, "StandInSetResult");
    if (setResult != nullptr)
        reinterpret_cast<void (*)(int, int)>(reinterpret_cast<void*>(setResult))(9, 4);
    wchar_t path[1024];
    const DWORD length = GetModuleFileNameW(nullptr, path, 1024);
    if (length == 0 || length >= 1000)
        return 1;
    wchar_t* slash = wcsrchr(path, L'\\');
    wcscpy(slash != nullptr ? slash + 1 : path, L"MyShip.dll");
    HMODULE addOn = LoadLibraryW(path);
    if (addOn == nullptr) {
        std::fprintf(stderr, "QuickStartHost: cannot load MyShip.dll\n");
        return 1;
    }
    // The guide's quick start, then README.md's; each says the file it
    // loaded (library.path), shown here by its name.
    static int vessel;
    typedef const char* (*QuickStartFn)(void*);
    const char* const names[] = {"QuickStart", "QuickStartReadme"};
    const char* const shown[] = {"quick start", "README.md's quick start"};
    for (int i = 0; i < 2; ++i) {
        FARPROC quickStart = GetProcAddress(addOn, names[i]);
        if (quickStart == nullptr)
            return 1;
        const char* loaded = reinterpret_cast<QuickStartFn>(reinterpret_cast<void*>(quickStart))(&vessel);
        const char* name = std::strrchr(loaded, '\\');
        std::printf("%s: %s\n", shown[i], name != nullptr ? name + 1 : loaded);
        std::fflush(stdout);
    }
    return 0;
}
