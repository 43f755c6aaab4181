// Wave loading and stock-sound replacement: the operations that take a file
// name. Each hands the engine the composed path, never the caller's text.
//
// Each operation's rules are checked by one function, in order, which
// composes the path as its path rule and names the first rule broken, or Ok.
// The operation calls the engine on Ok, and with the trace on traces the path
// handed over or, through its table of reasons, the rule the call broke.

#include "Connector.h"
#include "Trace.h"

namespace connector {

namespace {

enum class Load2dRule { EntryBound, SoundId, WaveNumber, PathFits, Ok };
// Path first; then, for an engine without the 3D load, the 2D load's entry and
// limits, else the 3D load's limits and its file name.
enum class Load3dRule {
    PathFits,
    EntryBound,
    SoundId,
    WaveNumber,
    WaveType,
    ThreeDArguments,
    FileNameGiven,
    Ok
};
enum class ReplaceRule { EntryBound, SoundId, FileNameGiven, PathFits, Ok };

// The reasons, in each set's order. A number's argument is its place in the
// traced call: the sound ID, the wave number, the name, the wave type.
constexpr RuleReason kLoad2dReasons[] = {
    {&kReasonNotBound, kNoArgument},     // EntryBound
    {&kReasonSoundId, 0},                // SoundId
    {&kReasonWaveNumber, 1},             // WaveNumber
    {&kReasonPathTooLong, kNoArgument},  // PathFits
};

constexpr RuleReason kLoad3dReasons[] = {
    {&kReasonPathTooLong, kNoArgument},      // PathFits
    {&kReasonNotBound, kNoArgument},         // EntryBound (the 2D load's)
    {&kReasonSoundId, 0},                    // SoundId
    {&kReasonWaveNumber, 1},                 // WaveNumber
    {&kReasonWaveType, 3},                   // WaveType
    {&kReason3dArgumentZero, kNoArgument},   // ThreeDArguments
    {&kReasonFileNameMissing, kNoArgument},  // FileNameGiven
};

constexpr RuleReason kReplaceReasons[] = {
    {&kReasonNotBound, kNoArgument},         // EntryBound
    {&kReasonSoundId, 0},                    // SoundId
    {&kReasonFileNameMissing, kNoArgument},  // FileNameGiven
    {&kReasonPathTooLong, kNoArgument},      // PathFits
};

// The type is the engine's to judge.
Load2dRule load2dRule(int soundId, int waveNumber, const char* fileName)
{
    if (connectorState.entries.LoadVesselWaveKelvara3 == nullptr)
        return Load2dRule::EntryBound;
    if (!isSoundId(soundId))
        return Load2dRule::SoundId;
    if (!isWaveNumber(waveNumber))
        return Load2dRule::WaveNumber;
    return ComposeWavePath(fileName) ? Load2dRule::Ok : Load2dRule::PathFits;
}

// An engine without 3D loads the wave as a 2D one, under the 2D load's
// limits: no number reaches an engine unchecked.
Load3dRule load3dRule(int soundId, int waveNumber, const char* fileName, int waveType,
                      int arg3dA, int arg3dB)
{
    if (!ComposeWavePath(fileName))
        return Load3dRule::PathFits;
    const bool has3d = connectorState.entries.LoadVesselWave3dKelvara4 != nullptr;
    if (!has3d && connectorState.entries.LoadVesselWaveKelvara3 == nullptr)
        return Load3dRule::EntryBound;
    if (!isSoundId(soundId))
        return Load3dRule::SoundId;
    if (!isWaveNumber(waveNumber))
        return Load3dRule::WaveNumber;
    if (!has3d)
        return Load3dRule::Ok;
    if (!isWaveType3d(waveType))
        return Load3dRule::WaveType;
    if (arg3dA == 0 || arg3dB == 0)
        return Load3dRule::ThreeDArguments;
    return fileName != nullptr ? Load3dRule::Ok : Load3dRule::FileNameGiven;
}

ReplaceRule replaceRule(int soundId, const char* fileName)
{
    if (connectorState.entries.ReplaceStockKelvara3 == nullptr)
        return ReplaceRule::EntryBound;
    if (!isSoundId(soundId))
        return ReplaceRule::SoundId;
    if (fileName == nullptr)
        return ReplaceRule::FileNameGiven;
    return ComposeWavePath(fileName) ? ReplaceRule::Ok : ReplaceRule::PathFits;
}

// The call's line: the path handed over, or the rule it broke.
template <typename Rule, std::size_t Count>
CONNECTOR_COLD void traceOutcome(const TraceCall& call, Rule broken,
                                 const RuleReason (&reasons)[Count], const char* entryName)
{
    if (broken == Rule::Ok)
        TracePath(call, connectorState.composedPath);
    else
        TraceRefusal(call, RefusalFor(reasons, broken, call, entryName));
}

CONNECTOR_COLD void traceLoad3d(Load3dRule broken, int answer, int soundId, int waveNumber,
                                const char* fileName, int waveType, int arg3dA, int arg3dB,
                                int variant)
{
    // The one-argument load shows its one 3D argument.
    TraceCall call = TracedCall("LoadVesselWave3dEx", answer, soundId, waveNumber, fileName,
                                waveType, arg3dA, arg3dB);
    if (variant == 0) {
        call.operation = "LoadVesselWave3d";
        call.argumentCount -= 1;
    }
    traceOutcome(call, broken, kLoad3dReasons, KELVARA_ENTRY_NAME(LoadVesselWaveKelvara3));
}

// variant: 0 for the one-argument load, 1 for the two-argument one.
int load3d(int soundId, int waveNumber, const char* fileName, int waveType, int arg3dA,
           int arg3dB, int variant)
{
    const Load3dRule broken = load3dRule(soundId, waveNumber, fileName, waveType, arg3dA, arg3dB);
    int answer = 0;
    if (broken == Load3dRule::Ok) {
        const LoadVesselWave3dKelvara4Entry load = connectorState.entries.LoadVesselWave3dKelvara4;
        answer = load != nullptr
                     ? load(soundId, waveNumber, connectorState.composedPath, waveType, arg3dA,
                            arg3dB, variant)
                     : connectorState.entries.LoadVesselWaveKelvara3(
                           soundId, waveNumber, connectorState.composedPath, waveType);
    }
    if (Tracing())
        traceLoad3d(broken, answer, soundId, waveNumber, fileName, waveType, arg3dA, arg3dB,
                    variant);
    return answer;
}

}  // namespace

int LoadVesselWave(int soundId, int waveNumber, const char* fileName, int waveType)
{
    const Load2dRule broken = load2dRule(soundId, waveNumber, fileName);
    const int answer = broken == Load2dRule::Ok
                           ? connectorState.entries.LoadVesselWaveKelvara3(
                                 soundId, waveNumber, connectorState.composedPath, waveType)
                           : 0;
    if (Tracing())
        traceOutcome(TracedCall("LoadVesselWave", answer, soundId, waveNumber, fileName, waveType),
                     broken, kLoad2dReasons, KELVARA_ENTRY_NAME(LoadVesselWaveKelvara3));
    return answer;
}

int LoadVesselWave3d(int soundId, int waveNumber, const char* fileName, int waveType, int arg3d)
{
    return load3d(soundId, waveNumber, fileName, waveType, arg3d, arg3d, 0);
}

int LoadVesselWave3dEx(int soundId, int waveNumber, const char* fileName, int waveType,
                       int arg3dA, int arg3dB)
{
    return load3d(soundId, waveNumber, fileName, waveType, arg3dA, arg3dB, 1);
}

int ReplaceStockSound(int soundId, const char* fileName, int stockSelector)
{
    const ReplaceRule broken = replaceRule(soundId, fileName);
    const int answer =
        broken == ReplaceRule::Ok
            ? connectorState.entries.ReplaceStockKelvara3(soundId, connectorState.composedPath,
                                                           stockSelector)
            : 0;
    if (Tracing())
        traceOutcome(TracedCall("ReplaceStockSound", answer, soundId, fileName, stockSelector),
                     broken, kReplaceReasons, KELVARA_ENTRY_NAME(ReplaceStockKelvara3));
    return answer;
}

}  // namespace connector
