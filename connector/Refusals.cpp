// The refusals of the guarded forwards that take no path. The forwards
// themselves are inline in Connector.h and come here only when they refuse,
// so the trace costs their success path nothing. Each names the first rule
// the call broke, in the order the forward checks them.

#include "Connector.h"
#include "Trace.h"

namespace connector {

namespace {

// Whether the forward's entry is bound, and its name.
#define REFUSED_ENTRY(name) \
    (connectorState.entries.name != nullptr), KELVARA_ENTRY_NAME(name)

}  // namespace

Refusal WaveRefusal(bool entryBound, const char* entryName, int soundId, int waveNumber)
{
    if (!entryBound)
        return NotBound(entryName);
    if (!isSoundId(soundId))
        return Refused(kReasonSoundId, soundId);
    return Refused(kReasonWaveNumber, waveNumber);
}

int RefusePlayVesselWave(int soundId, int waveNumber, int play1, int play2, int play3)
{
    if (Tracing())
        TraceRefusal(TracedCall("PlayVesselWave", 0, soundId, waveNumber, play1, play2, play3),
                     WaveRefusal(REFUSED_ENTRY(PlayVesselWaveKelvara3), soundId, waveNumber));
    return 0;
}

int RefusePlayVesselExclusiveWave(int soundId, int waveNumber, int play)
{
    if (Tracing())
        TraceRefusal(TracedCall("PlayVesselExclusiveWave", 0, soundId, waveNumber, play),
                     WaveRefusal(REFUSED_ENTRY(PlayVesselExclusiveWaveKelvara3), soundId,
                                 waveNumber));
    return 0;
}

int RefuseStopVesselWave(int soundId, int waveNumber)
{
    if (Tracing())
        TraceRefusal(TracedCall("StopVesselWave", 0, soundId, waveNumber),
                     WaveRefusal(REFUSED_ENTRY(StopVesselWave3), soundId, waveNumber));
    return 0;
}

int RefuseIsPlayingVesselWave(int soundId, int waveNumber)
{
    if (Tracing())
        TraceRefusal(TracedCall("IsPlayingVesselWave", 0, soundId, waveNumber),
                     WaveRefusal(REFUSED_ENTRY(IsPlayingVesselWave3), soundId, waveNumber));
    return 0;
}

int RefuseSet3dWaveParameters(int soundId, int waveNumber, int value1, int value2, int value3,
                              int value4, int value5)
{
    if (Tracing())
        TraceRefusal(TracedCall("Set3dWaveParameters", 0, soundId, waveNumber, value1, value2,
                                value3, value4, value5),
                     WaveRefusal(REFUSED_ENTRY(Set3dWaveParametersKelvara4), soundId, waveNumber));
    return 0;
}

int RefuseSoundOption(int soundId, int option, int value)
{
    if (!Tracing())
        return 0;
    const bool bound = connectorState.entries.SoundOption3 != nullptr;
    const Refusal refusal = !bound                ? NotBound(KELVARA_ENTRY_NAME(SoundOption3))
                            : !isSoundId(soundId) ? Refused(kReasonSoundId, soundId)
                                                  : Refused(kReasonOptionNumber, option);
    TraceRefusal(TracedCall("SoundOption", 0, soundId, option, value), refusal);
    return 0;
}

// The forwards below check only their entry.
int RefuseIsPlayingRadioVesselWave()
{
    if (Tracing())
        TraceRefusal(TracedCall("IsPlayingRadioVesselWave", 0),
                     NotBound(KELVARA_ENTRY_NAME(IsPlayingRadioVesselWave)));
    return 0;
}

int RefuseSetFrequency(int value)
{
    if (Tracing())
        TraceRefusal(TracedCall("SetFrequency", 0, value),
                     NotBound(KELVARA_ENTRY_NAME(SetFrequency)));
    return 0;
}

int RefuseIsKelvara3d()
{
    if (Tracing())
        TraceRefusal(TracedCall("IsKelvara3d", 0),
                     NotBound(KELVARA_ENTRY_NAME(IsKelvara3dKelvara4)));
    return 0;
}

}  // namespace connector
