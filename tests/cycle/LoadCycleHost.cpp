// LoadCycleHost - uses the library the way add-ons use it over a long
// session: one load per vessel. The stand-in engine is loaded once, as the
// host simulator loads the real one; then, CYCLES times, the library is
// loaded, an instance made, a vessel connected, a wave loaded, the instance
// given back and the library freed.
//
//   LoadCycleHost LIBRARY ENGINE CYCLES
//
// The environment variable DYNAMICKELVARA_LOAD_CYCLES, when set, gives the
// count instead: the memcheck leg runs a few hundred cycles, which show a
// leaking cycle as surely as ten thousand (cmake/Memcheck.cmake).
//
// Nothing of a cycle may outlast it. On Windows the host checks what a
// leaking start-up would lose: a probe TLS index taken before and after all
// cycles must be the same, and neither the process's committed private memory
// nor its working set may grow by 1 MiB or more over CYCLES cycles. Those run
// after a warm-up of their own, which brings in what the process keeps
// whoever loads the library: the loader's bookkeeping, the C run-time's file
// buffers and, where 32-bit code runs under a user-mode emulator, a full
// cache of translated code (see tests/cycle/CMakeLists.txt).
//
// On POSIX systems the host checks that each unload really unmaps the library
// (a library that cannot be unloaded keeps whatever it allocated); what leaks
// from the heap is the business of valgrind, which runs this host in the
// memcheck leg.
//
// Exit code 0 when every cycle went as it should and the checks hold.

#include "DynamicKelvara_DLL.h"

#include "../../examples/standin-engine/StandInEngine.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <psapi.h>
#else
#include <dlfcn.h>
#endif

namespace {

constexpr int kSoundIdFromEngine = 4;  // what the stand-in's sound-ID entry is told to answer
#if defined(_WIN32)
constexpr long long kMaxMemoryGrowth = 1024 * 1024;
constexpr int kWarmUpCycles = 200;

using Module = HMODULE;

Module load(const char* path)
{
    return LoadLibraryA(path);
}

void unload(Module module)
{
    FreeLibrary(module);
}

void* find(Module module, const char* name)
{
    return reinterpret_cast<void*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

bool stillLoaded(const char* path)
{
    HMODULE module = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path, &module) != 0;
}

// The lowest free TLS index: it grows by one for every index a cycle left
// allocated.
DWORD probeTlsIndex()
{
    const DWORD index = TlsAlloc();
    TlsFree(index);
    return index;
}

// Committed private memory of the whole address space: heaps, stacks and
// anything else a library allocates.
long long privateMemory()
{
    long long total = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += static_cast<long long>(region.RegionSize);
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address)
            break;  // wrapped round the top of the address space
        address = next;
    }
    return total;
}

long long workingSet()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<long long>(counters.WorkingSetSize);
}
#else
using Module = void*;

Module load(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void unload(Module module)
{
    dlclose(module);
}

void* find(Module module, const char* name)
{
    return dlsym(module, name);
}

bool stillLoaded(const char* path)
{
    void* module = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr)
        return false;
    dlclose(module);
    return true;
}
#endif

// One vessel's life: false, with the reason printed, when anything differs
// from what the stand-in engine makes a working library answer.
bool cycle(const char* libraryPath, int number)
{
    Module library = load(libraryPath);
    if (library == nullptr) {
        std::printf("cycle %d: cannot load %s\n", number, libraryPath);
        return false;
    }
    auto create = reinterpret_cast<DynamicKelvaraCreateInstanceFn>(find(library, "CreateInstance"));
    auto destroy =
        reinterpret_cast<DynamicKelvaraDestroyInstanceFn>(find(library, "DestroyInstance"));
    bool fine = create != nullptr && destroy != nullptr;
    if (fine) {
        DynamicKelvara_DLL* sound = create();
        int vessel = 0;
        const int soundId = sound != nullptr ? sound->ConnectToKelvaraDLL(&vessel) : -2;
        const int loaded =
            soundId == kSoundIdFromEngine ? sound->LoadVesselWave(soundId, 1, "engine.wav", 1) : 0;
        fine = soundId == kSoundIdFromEngine && loaded == standInDefaultResult(1);
        if (!fine)
            std::printf("cycle %d: connect answered %d, load answered %d\n", number, soundId,
                        loaded);
        destroy(sound);
    } else {
        std::printf("cycle %d: the library lacks its exports\n", number);
    }
    unload(library);
    if (fine && stillLoaded(libraryPath)) {
        std::printf("cycle %d: the library is still loaded after it was freed\n", number);
        fine = false;
    }
    return fine;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::printf("usage: LoadCycleHost LIBRARY ENGINE CYCLES\n");
        return 2;
    }
    const char* libraryPath = argv[1];
    const char* cyclesWanted = std::getenv("DYNAMICKELVARA_LOAD_CYCLES");
    const int cycles = std::atoi(cyclesWanted != nullptr ? cyclesWanted : argv[3]);
    Module engine = load(argv[2]);
    if (engine == nullptr) {
        std::printf("cannot load the engine %s\n", argv[2]);
        return 2;
    }
    auto setResult = reinterpret_cast<StandInSetResultFn>(find(engine, STANDIN_SET_RESULT));
    if (setResult == nullptr) {
        std::printf("%s is no stand-in engine\n", argv[2]);
        return 2;
    }
    setResult(9, kSoundIdFromEngine);

#if defined(_WIN32)
    const DWORD tlsBefore = probeTlsIndex();
    for (int number = 1; number <= kWarmUpCycles; ++number) {
        if (!cycle(libraryPath, number))
            return 1;
    }
    const long long privateBefore = privateMemory();
    const long long workingSetBefore = workingSet();
    for (int number = kWarmUpCycles + 1; number <= kWarmUpCycles + cycles; ++number) {
        if (!cycle(libraryPath, number))
            return 1;
    }
    const DWORD tlsAfter = probeTlsIndex();
    const long long privateGrowth = privateMemory() - privateBefore;
    const long long workingSetGrowth = workingSet() - workingSetBefore;
    std::printf("%d cycles after %d to warm up: probe TLS index %lu before, %lu after; private "
                "memory grew by %lld KiB, working set by %lld KiB\n",
                cycles, kWarmUpCycles, static_cast<unsigned long>(tlsBefore),
                static_cast<unsigned long>(tlsAfter), privateGrowth / 1024,
                workingSetGrowth / 1024);
    bool fine = true;
    if (tlsAfter != tlsBefore) {
        std::printf("FAIL the cycles left %ld TLS indexes allocated\n",
                    static_cast<long>(tlsAfter) - static_cast<long>(tlsBefore));
        fine = false;
    }
    if (privateGrowth >= kMaxMemoryGrowth) {
        std::printf("FAIL the private memory grew by 1 MiB or more\n");
        fine = false;
    }
    if (workingSetBefore < 0 || workingSetGrowth >= kMaxMemoryGrowth) {
        std::printf("FAIL the working set grew by 1 MiB or more\n");
        fine = false;
    }
#else
    for (int number = 1; number <= cycles; ++number) {
        if (!cycle(libraryPath, number))
            return 1;
    }
    std::printf("%d cycles: the library was unloaded after each\n", cycles);
    const bool fine = true;
#endif
    unload(engine);
    return fine ? 0 : 1;
}
