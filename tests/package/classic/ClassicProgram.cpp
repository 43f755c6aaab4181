// Calls CreateInstance and DestroyInstance directly, linked through the
// package's import library; Windows loads DynamicKelvara.dll from this
// program's folder before main. Given the stand-in engine, it loads it first,
// as the simulator would, and prints what the calls answered.
//
//   ClassicProgram PATH-TO-Kelvara.dll

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "DynamicKelvara_DLL.h"

#include <cstdio>

int main(int argc, char** argv)
{
    HMODULE engine = argc == 2 ? LoadLibraryA(argv[1]) : nullptr;
    if (engine == nullptr) {
        std::fprintf(stderr, "usage: ClassicProgram PATH-TO-Kelvara.dll\n");
        return 2;
    }
    // The stand-in engine hands out sound ID 4, as a real engine would.
    FARPROC setResult = GetProcAddress(engine, "StandInSetResult");
    if (setResult != nullptr)
        reinterpret_cast<void (*)(int, int)>(reinterpret_cast<void*>(setResult))(9, 4);
    DynamicKelvara_DLL* sound = CreateInstance();
    if (sound == nullptr)
        return 1;
    static int vessel;
    const int soundId = sound->ConnectToKelvaraDLL(&vessel);
    std::printf("classic link: ConnectToKelvaraDLL -> %d\n", soundId);
    std::printf("classic link: SetMyDefaultWaveDirectory -> %d\n",
                sound->SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\Classic"));
    std::printf("classic link: LoadVesselWave -> %d\n", sound->LoadVesselWave(soundId, 1, "c.wav", 1));
    DestroyInstance(sound);
    return 0;
}
