// SampleHost - how a vessel add-on uses DynamicKelvara, from loading the
// library to freeing it. Copy from here into your add-on.
//
//   SampleHost PATH-TO-DynamicKelvara.dll [PATH-TO-Kelvara.dll]
//
// In the host simulator the sound engine Kelvara.dll is already loaded when
// an add-on starts, and the add-on never loads it. This program is not inside
// the simulator, so when it is given an engine it loads it first to play the
// simulator's part. Without one, the connection fails and the program goes on
// without sound, as an add-on must.
//
// The program needs nothing but DynamicKelvara_DLL.h and the platform's
// loader. It builds for Windows (MSVC or MinGW) and, for trying it out, on
// POSIX systems, where dlopen stands in for LoadLibraryA.

#include "DynamicKelvara_DLL.h"

#include <cstdio>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
typedef void* HMODULE;
static HMODULE LoadLibraryA(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void* GetProcAddress(HMODULE library, const char* name) { return dlsym(library, name); }
static void FreeLibrary(HMODULE library) { dlclose(library); }
#endif

// An export of the library as the function type the header gives for it.
// The cast goes through a plain function-pointer type, which keeps the
// compiler's function-cast warning quiet.
template <typename Function>
static Function findExport(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// Each call is shown before it is made and its answer after it, so that
// whatever happens during the call shows in between. Run against the
// project's stand-in engine with the sample's settings, that is what the
// engine received.
static void showCall(const char* call)
{
    std::printf("%s\n", call);
    std::fflush(stdout);
}

static int showAnswer(int answer, const char* remark = "")
{
    std::printf("  -> %d%s\n", answer, remark);
    return answer;
}

// What an add-on does with its vessel's sound. Every call answers 0 when it
// refuses a request: a number out of range, a file name that would not fit,
// an engine without that function. A refused request never reaches the
// engine, and a refusal is never fatal: the add-on just carries on with
// less sound.
static void useSound(DynamicKelvara_DLL* sound, int soundId)
{
    // Wave file names are then relative to the vessel's own sound folder.
    // The library keeps the directory; the engine hears of it only in the
    // paths of later loads.
    showCall("SetMyDefaultWaveDirectory(\"Sound\\_CustomVesselsSounds\\MyShip\")");
    const int directorySet = sound->SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\MyShip");
    showAnswer(directorySet, directorySet != 0
                                 ? " (kept by the library for the loads; the engine is not called)"
                                 : " (refused: Kelvara_Log.txt says why)");

    // Load into wave numbers 1 to 60 of this vessel's sound ID.
    showCall("LoadVesselWave(id, 1, \"engine.wav\", 1)");
    const int engineLoaded = showAnswer(sound->LoadVesselWave(soundId, 1, "engine.wav", 1));
    // A 3D load falls back to a 2D load when the engine has no 3D support.
    showCall("LoadVesselWave3d(id, 2, \"rcs.wav\", 2, 10)");
    showAnswer(sound->LoadVesselWave3d(soundId, 2, "rcs.wav", 2, 10));

    if (engineLoaded != 0) {
        showCall("PlayVesselWave(id, 1, 1, 255, 0)");
        showAnswer(sound->PlayVesselWave(soundId, 1, 1, 255, 0));
        showCall("IsPlayingVesselWave(id, 1)");
        showAnswer(sound->IsPlayingVesselWave(soundId, 1));
        showCall("StopVesselWave(id, 1)");
        showAnswer(sound->StopVesselWave(soundId, 1));
    }
    showCall("SoundOption(id, 3, 1)");
    showAnswer(sound->SoundOption(soundId, 3, 1));
    showCall("GetKelvaraVersion()");
    std::printf("  -> %.2f\n", sound->GetKelvaraVersion());

    // Wave numbers run 1 to 60: this request is refused and answers 0.
    showCall("PlayVesselWave(id, 0, 1, 255, 0)");
    const int refused = sound->PlayVesselWave(soundId, 0, 1, 255, 0);
    showAnswer(refused, refused == 0 ? " (refused: no wave 0; nothing reached the engine)" : "");
}

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: SampleHost PATH-TO-DynamicKelvara.dll [PATH-TO-Kelvara.dll]\n");
        return 2;
    }

    // The simulator's part, not an add-on's: its sound engine is loaded
    // before any vessel starts.
    HMODULE engine = nullptr;
    if (argc == 3 && (engine = LoadLibraryA(argv[2])) == nullptr) {
        std::fprintf(stderr, "SampleHost: cannot load the engine %s\n", argv[2]);
        return 1;
    }
    // The project's stand-in engine answers every call with a marker value,
    // 70009 for a sound ID, unless told otherwise; make it hand out 4, a
    // sound ID as a real engine would. A real engine has no such export.
    typedef void (*StandInSetResultFn)(int entry, int result);
    if (engine != nullptr) {
        if (const auto setResult = findExport<StandInSetResultFn>(engine, "StandInSetResult"))
            setResult(9, 4);
    }

    // 1. Load the library. Ship DynamicKelvara.dll next to your module, or
    //    give LoadLibraryA its full path.
    HMODULE library = LoadLibraryA(argv[1]);
    if (library == nullptr) {
        std::fprintf(stderr, "SampleHost: cannot load %s\n", argv[1]);
        return 1;
    }
    const auto createInstance =
        findExport<DynamicKelvaraCreateInstanceFn>(library, "CreateInstance");
    const auto destroyInstance =
        findExport<DynamicKelvaraDestroyInstanceFn>(library, "DestroyInstance");
    if (createInstance == nullptr || destroyInstance == nullptr) {
        std::fprintf(stderr, "SampleHost: %s is not DynamicKelvara\n", argv[1]);
        FreeLibrary(library);
        return 1;
    }

    // 2. One instance per vessel.
    DynamicKelvara_DLL* sound = createInstance();
    if (sound != nullptr) {
        // 3. Connect with the simulator's handle of the vessel; keep the sound ID.
        int vessel = 0;  // stands for the vessel's handle
        showCall("ConnectToKelvaraDLL(vessel)");
        const int soundId = showAnswer(sound->ConnectToKelvaraDLL(&vessel));
        if (soundId == -1)
            std::printf("no sound for this vessel: Kelvara_Log.txt says why\n");
        else
            useSound(sound, soundId);

        // 4. Give the instance back; never delete it yourself.
        destroyInstance(sound);
    }

    // 5. Free the library once no instance is left.
    FreeLibrary(library);
    if (engine != nullptr)
        FreeLibrary(engine);
    return 0;
}
