// A sound engine whose fourteen entries return at once: the cheapest engine
// the library can forward to. Built as "Kelvara.dll" so that a connection
// finds it as it finds the real one.

#include "TrivialEngine.h"

#define TRIVIAL_EXPORT extern "C" __attribute__((visibility("default")))

TRIVIAL_EXPORT int LoadVesselWaveKelvara3(int, int, const char*, int) { return kTrivialAnswer; }
TRIVIAL_EXPORT int PlayVesselWaveKelvara3(int, int, int, int, int) { return kTrivialAnswer; }
TRIVIAL_EXPORT int PlayVesselExclusiveWaveKelvara3(int, int, int, int, int)
{
    return kTrivialAnswer;
}
TRIVIAL_EXPORT int StopVesselWave3(int, int) { return kTrivialAnswer; }
TRIVIAL_EXPORT int IsPlayingVesselWave3(int, int) { return kTrivialAnswer; }
TRIVIAL_EXPORT int IsPlayingRadioVesselWave() { return kTrivialAnswer; }
TRIVIAL_EXPORT int SoundOption3(int, int, int) { return kTrivialAnswer; }
TRIVIAL_EXPORT int SetFrequency(int) { return kTrivialAnswer; }
TRIVIAL_EXPORT int GetVesselSoundID3(void*) { return kTrivialSoundId; }
TRIVIAL_EXPORT int ReplaceStockKelvara3(int, const char*, int) { return kTrivialAnswer; }
TRIVIAL_EXPORT float GetVersionKelvara3() { return kTrivialVersion; }
TRIVIAL_EXPORT int LoadVesselWave3dKelvara4(int, int, const char*, int, int, int, int)
{
    return kTrivialAnswer;
}
TRIVIAL_EXPORT int Set3dWaveParametersKelvara4(int, int, int, int, int, int, int)
{
    return kTrivialAnswer;
}
TRIVIAL_EXPORT int IsKelvara3dKelvara4() { return kTrivialAnswer; }
