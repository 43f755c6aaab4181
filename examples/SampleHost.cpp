// SampleHost - a vessel add-on's use of DynamicKelvara, step by step.
//
//   SampleHost PATH-TO-DynamicKelvara PATH-TO-Kelvara.dll
//
// In the host simulator, the sound engine Kelvara.dll is already loaded when
// an add-on starts; here the program loads a stand-in engine first to play
// that part, and after each step prints what the engine received.

#include "DynamicKelvara_DLL.h"

#include "../tests/standin/StandInEngine.h"
#include "../tests/support/LoadedLibrary.h"

#include <cstdio>

namespace {

StandInLastCallFn engineLastCall;

// What the stand-in engine was last asked to do.
void showEngineCall()
{
    const StandInCall* call = engineLastCall();
    std::printf("    engine received: entry %d (", call->entry);
    for (int i = 0; i < call->argCount; ++i)
        std::printf("%s%d", i == 0 ? "" : ", ", call->args[i]);
    if (call->pathPointer != nullptr)
        std::printf(") path \"%s\"\n", call->path);
    else
        std::printf(")\n");
}

void step(const char* what, int result)
{
    std::printf("%-52s -> %d\n", what, result);
    showEngineCall();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: SampleHost PATH-TO-DynamicKelvara PATH-TO-Kelvara.dll\n");
        return 2;
    }

    // The host simulator's part: its sound engine is loaded before any add-on.
    LoadedLibrary engine(argv[2]);
    engineLastCall = engine.find<StandInLastCallFn>(STANDIN_LAST_CALL);
    auto engineSetResult = engine.find<StandInSetResultFn>(STANDIN_SET_RESULT);
    if (engineLastCall == nullptr || engineSetResult == nullptr) {
        std::fprintf(stderr, "cannot load the stand-in engine %s: %s\n", argv[2],
                     LoadedLibrary::lastError().c_str());
        return 1;
    }
    engineSetResult(9, 4);  // the sound ID the engine gives the vessel

    // The add-on's part.
    LoadedLibrary library(argv[1]);
    auto createInstance = library.find<DynamicKelvaraCreateInstanceFn>("CreateInstance");
    auto destroyInstance = library.find<DynamicKelvaraDestroyInstanceFn>("DestroyInstance");
    if (createInstance == nullptr || destroyInstance == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], LoadedLibrary::lastError().c_str());
        return 1;
    }
    DynamicKelvara_DLL* sound = createInstance();
    if (sound == nullptr) {
        std::fprintf(stderr, "no instance\n");
        return 1;
    }

    int vessel = 0;  // stands for the simulator's handle of this vessel
    const int soundId = sound->ConnectToKelvaraDLL(&vessel);
    step("ConnectToKelvaraDLL(vessel)", soundId);
    if (soundId == -1) {
        std::printf("no sound engine: see Kelvara_Log.txt\n");
        destroyInstance(sound);
        return 1;
    }
    std::printf("%-52s -> %d\n", "SetMyDefaultWaveDirectory(\"Sound\\_CustomVesselsSounds\\MyShip\")",
                sound->SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\MyShip"));
    step("LoadVesselWave(4, 1, \"engine.wav\", 1)",
         sound->LoadVesselWave(soundId, 1, "engine.wav", 1));
    step("LoadVesselWave3d(4, 2, \"rcs.wav\", 2, 10)",
         sound->LoadVesselWave3d(soundId, 2, "rcs.wav", 2, 10));
    step("PlayVesselWave(4, 1, 1, 255, 0)", sound->PlayVesselWave(soundId, 1, 1, 255, 0));
    step("IsPlayingVesselWave(4, 1)", sound->IsPlayingVesselWave(soundId, 1));
    step("SoundOption(4, 3, 1)", sound->SoundOption(soundId, 3, 1));
    step("StopVesselWave(4, 1)", sound->StopVesselWave(soundId, 1));
    std::printf("%-52s -> %.2f\n", "GetKelvaraVersion()", sound->GetKelvaraVersion());
    showEngineCall();
    std::printf("%-52s -> %d (refused: wave numbers run 1 to 60)\n", "PlayVesselWave(4, 0, 1, 255, 0)",
                sound->PlayVesselWave(soundId, 0, 1, 255, 0));

    destroyInstance(sound);
    std::printf("DestroyInstance(sound)\n");
    return 0;
}
