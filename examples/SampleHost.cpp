// SampleHost - a test program that stands in for the host simulator, so you
// can try DynamicKelvara without the simulator:
//
//   SampleHost [PATH-TO-Kelvara.dll]
//   SampleHost standin-engine\Kelvara.dll     (in the ZIP's examples folder)
//
// It does two jobs that in real life belong to two different programs:
//   - the simulator's: it loads the sound engine (loadEngine below). Here that
//     is the stand-in engine shipped in standin-engine/ (source and DLL),
//     which tells on standard output what each call handed it when
//     DYNAMICKELVARA_STANDIN_NARRATE is set. Never do this in an add-on: the
//     player's simulator loads the real Kelvara.dll, and an add-on never
//     loads, ships or frees it.
//   - the add-on's: everything from "1. Load the library" to "5. Free the
//     library", and useSound. Copy from there into your add-on.
// Without an engine the connection fails and the program goes on without
// sound, as an add-on must.
//
// The library is loaded with DynamicKelvara_Loader.h, from the folder of the
// module that calls it: in an add-on, the folder of the add-on's DLL; here,
// this program's folder. The program needs nothing but the two headers
// DynamicKelvara_DLL.h and DynamicKelvara_Loader.h, and builds with Visual
// Studio, clang-cl or MinGW.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>  // the simulator's part only: loading the engine

#include "DynamicKelvara_Loader.h"  // includes DynamicKelvara_DLL.h

#include <cstdio>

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

// The simulator's part, never an add-on's: its sound engine is loaded before
// any vessel starts, and freed after the last. The stand-in engine answers
// every call with a marker value, 70009 for a sound ID, unless told
// otherwise; it is told to hand out 4, a sound ID as a real engine would. A
// real engine has no such export.
static HMODULE engine;
static bool loadEngine(const char* path)
{
    engine = LoadLibraryA(path);
    FARPROC setResult = engine != nullptr ? GetProcAddress(engine, "StandInSetResult") : nullptr;
    if (setResult != nullptr)
        reinterpret_cast<void (*)(int, int)>(reinterpret_cast<void*>(setResult))(9, 4);
    return engine != nullptr;
}
static void freeEngine()
{
    if (engine != nullptr)
        FreeLibrary(engine);
}

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: SampleHost [PATH-TO-Kelvara.dll]\n");
        return 2;
    }
    if (argc == 2 && !loadEngine(argv[1])) {
        std::fprintf(stderr, "SampleHost: cannot load the engine %s\n", argv[1]);
        return 1;
    }

    // 1. Load the library: this module's own copy beside it, by full path.
    // Without a name DynamicKelvaraLoad loads DYNAMICKELVARA_COPY_NAME, the
    // name the build copied the DLL under (DynamicKelvara_SampleHost.dll
    // here, DynamicKelvara_MyShip.dll for MyShip.dll): a copy no add-on
    // linked the classic way binds to (README.md, "Two ways to get the DLL").
    DynamicKelvaraLibrary library;
    if (!DynamicKelvaraLoad(&library)) {
        // library.path says what was tried and why; an add-on logs it and
        // goes on without sound.
        std::fprintf(stderr, "SampleHost: no sound: %s\n", library.path);
        freeEngine();
        return 1;
    }
    std::printf("loaded %s\n", library.path);

    // 2. One instance per vessel.
    DynamicKelvara_DLL* sound = library.createInstance();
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
        library.destroyInstance(sound);
    }

    // 5. Free the library once no instance is left.
    DynamicKelvaraUnload(&library);
    freeEngine();
    return 0;
}
