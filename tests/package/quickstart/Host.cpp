// Plays the simulator for the quick start: loads the stand-in engine, which
// hands out sound ID 4, then the add-on MyShip.dll beside this program, and
// starts a vessel with it.
//
//   QuickStartHost PATH-TO-Kelvara.dll

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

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
    FARPROC start = addOn != nullptr ? GetProcAddress(addOn, "QuickStart") : nullptr;
    if (start == nullptr) {
        std::fprintf(stderr, "QuickStartHost: cannot load MyShip.dll\n");
        return 1;
    }
    static int vessel;
    const char* message =
        reinterpret_cast<const char* (*)(void*)>(reinterpret_cast<void*>(start))(&vessel);
    std::printf("quick start: %s\n", message);
    std::fflush(stdout);
    return 0;
}
