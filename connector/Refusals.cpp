// The refusals of the guarded forwards that take no path. The forwards
// themselves are inline in Connector.h and come here only when they refuse,
// with the rule the call broke, so the trace costs their success path
// nothing. Each rule's reason is in one table per set of rules.

#include "Connector.h"
#include "Trace.h"

namespace connector {

namespace {

// The reasons of WaveCallRule and OptionRule, in their order. A number's
// argument is its place in the traced call: the sound ID first, then the
// wave or option number.
constexpr RuleReason kWaveCallReasons[] = {
    {&kReasonNotBound, kNoArgument},  // EntryBound
    {&kReasonSoundId, 0},             // SoundId
    {&kReasonWaveNumber, 1},          // WaveNumber
};

constexpr RuleReason kOptionReasons[] = {
    {&kReasonNotBound, kNoArgument},  // EntryBound
    {&kReasonSoundId, 0},             // SoundId
    {&kReasonOptionNumber, 1},        // OptionNumber
};

void traceWaveCall(const TraceCall& call, WaveCallRule broken, const char* entryName)
{
    TraceRefusal(call, RefusalFor(kWaveCallReasons, broken, call, entryName));
}

}  // namespace

int RefusePlayVesselWave(WaveCallRule broken, int soundId, int waveNumber, int play1, int play2,
                         int play3)
{
    if (Tracing())
        traceWaveCall(TracedCall("PlayVesselWave", 0, soundId, waveNumber, play1, play2, play3),
                      broken, KELVARA_ENTRY_NAME(PlayVesselWaveKelvara3));
    return 0;
}

int RefusePlayVesselExclusiveWave(WaveCallRule broken, int soundId, int waveNumber, int play)
{
    if (Tracing())
        traceWaveCall(TracedCall("PlayVesselExclusiveWave", 0, soundId, waveNumber, play), broken,
                      KELVARA_ENTRY_NAME(PlayVesselExclusiveWaveKelvara3));
    return 0;
}

int RefuseStopVesselWave(WaveCallRule broken, int soundId, int waveNumber)
{
    if (Tracing())
        traceWaveCall(TracedCall("StopVesselWave", 0, soundId, waveNumber), broken,
                      KELVARA_ENTRY_NAME(StopVesselWave3));
    return 0;
}

int RefuseIsPlayingVesselWave(WaveCallRule broken, int soundId, int waveNumber)
{
    if (Tracing())
        traceWaveCall(TracedCall("IsPlayingVesselWave", 0, soundId, waveNumber), broken,
                      KELVARA_ENTRY_NAME(IsPlayingVesselWave3));
    return 0;
}

int RefuseSet3dWaveParameters(WaveCallRule broken, int soundId, int waveNumber, int value1,
                              int value2, int value3, int value4, int value5)
{
    if (Tracing())
        traceWaveCall(TracedCall("Set3dWaveParameters", 0, soundId, waveNumber, value1, value2,
                                 value3, value4, value5),
                      broken, KELVARA_ENTRY_NAME(Set3dWaveParametersKelvara4));
    return 0;
}

int RefuseSoundOption(OptionRule broken, int soundId, int option, int value)
{
    if (Tracing()) {
        const TraceCall call = TracedCall("SoundOption", 0, soundId, option, value);
        TraceRefusal(call,
                     RefusalFor(kOptionReasons, broken, call, KELVARA_ENTRY_NAME(SoundOption3)));
    }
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
