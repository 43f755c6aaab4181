// Wave loading and stock-sound replacement: the operations that take a file
// name. Each hands the engine the composed path, never the caller's text.
//
// Each operation's rules stand in one list, from which its enum, its check
// function (the rules in order, the path composed as the path rule) and its
// table of reasons are made. The operation calls the engine on Ok, and with
// the trace on traces the path handed over or the rule the call broke.

#include "Connector.h"
#include "Trace.h"

namespace connector {

namespace {

// The rules of each operation, in the order checked (Connector.h: RULE).
// The path rule composes the path it tests. The type is the engine's to
// judge.
#define CONNECTOR_LOAD_2D_RULES(RULE)                                                   \
    RULE(EntryBound, connectorState.entries.LoadVesselWaveKelvara3 != nullptr,          \
         kReasonNotBound, kNoArgument)                                                  \
    RULE(SoundId, isSoundId(soundId), kReasonSoundId, 0)                                \
    RULE(WaveNumber, isWaveNumber(waveNumber), kReasonWaveNumber, 1)                    \
    RULE(PathFits, ComposeWavePath(fileName), kReasonPathTooLong, kNoArgument)

// Path first; then, for an engine without the 3D load, the 2D load's entry
// and limits, else the 3D load's limits and its file name: no number
// reaches an engine unchecked. The entry named is the 2D load's.
#define CONNECTOR_LOAD_3D_RULES(RULE)                                                   \
    RULE(PathFits, ComposeWavePath(fileName), kReasonPathTooLong, kNoArgument)          \
    RULE(EntryBound, has3d || connectorState.entries.LoadVesselWaveKelvara3 != nullptr, \
         kReasonNotBound, kNoArgument)                                                  \
    RULE(SoundId, isSoundId(soundId), kReasonSoundId, 0)                                \
    RULE(WaveNumber, isWaveNumber(waveNumber), kReasonWaveNumber, 1)                    \
    RULE(WaveType, !has3d || isWaveType3d(waveType), kReasonWaveType, 3)                \
    RULE(ThreeDArguments, !has3d || (arg3dA != 0 && arg3dB != 0), kReason3dArgumentZero, \
         kNoArgument)                                                                   \
    RULE(FileNameGiven, !has3d || fileName != nullptr, kReasonFileNameMissing, kNoArgument)

#define CONNECTOR_REPLACE_RULES(RULE)                                                   \
    RULE(EntryBound, connectorState.entries.ReplaceStockKelvara3 != nullptr,            \
         kReasonNotBound, kNoArgument)                                                  \
    RULE(SoundId, isSoundId(soundId), kReasonSoundId, 0)                                \
    RULE(FileNameGiven, fileName != nullptr, kReasonFileNameMissing, kNoArgument)       \
    RULE(PathFits, ComposeWavePath(fileName), kReasonPathTooLong, kNoArgument)

enum class Load2dRule { CONNECTOR_LOAD_2D_RULES(CONNECTOR_RULE_ENUMERATOR) Ok };
enum class Load3dRule { CONNECTOR_LOAD_3D_RULES(CONNECTOR_RULE_ENUMERATOR) Ok };
enum class ReplaceRule { CONNECTOR_REPLACE_RULES(CONNECTOR_RULE_ENUMERATOR) Ok };

constexpr RuleReason kLoad2dReasons[] = {CONNECTOR_LOAD_2D_RULES(CONNECTOR_RULE_REASON)};
constexpr RuleReason kLoad3dReasons[] = {CONNECTOR_LOAD_3D_RULES(CONNECTOR_RULE_REASON)};
constexpr RuleReason kReplaceReasons[] = {CONNECTOR_REPLACE_RULES(CONNECTOR_RULE_REASON)};

Load2dRule load2dRule(int soundId, int waveNumber, const char* fileName)
{
    using Rule = Load2dRule;
    CONNECTOR_LOAD_2D_RULES(CONNECTOR_RULE_CHECK)
    return Rule::Ok;
}

Load3dRule load3dRule(int soundId, int waveNumber, const char* fileName, int waveType,
                      int arg3dA, int arg3dB)
{
    using Rule = Load3dRule;
    const bool has3d = connectorState.entries.LoadVesselWave3dKelvara4 != nullptr;
    CONNECTOR_LOAD_3D_RULES(CONNECTOR_RULE_CHECK)
    return Rule::Ok;
}

ReplaceRule replaceRule(int soundId, const char* fileName)
{
    using Rule = ReplaceRule;
    CONNECTOR_REPLACE_RULES(CONNECTOR_RULE_CHECK)
    return Rule::Ok;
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
    TraceCall call = TracedCall(OperationName(Operation::LoadVesselWave3dEx), answer, soundId,
                                waveNumber, fileName, waveType, arg3dA, arg3dB);
    if (variant == 0) {
        call.operation = OperationName(Operation::LoadVesselWave3d);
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

// A 2D load with the trace on, or before its switch is read: the load,
// then its line.
CONNECTOR_COLD int loadVesselWaveTraced(int soundId, int waveNumber, const char* fileName,
                                        int waveType)
{
    const Load2dRule broken = load2dRule(soundId, waveNumber, fileName);
    const int answer = broken == Load2dRule::Ok
                           ? connectorState.entries.LoadVesselWaveKelvara3(
                                 soundId, waveNumber, connectorState.composedPath, waveType)
                           : 0;
    if (Tracing())
        traceOutcome(TracedCall(OperationName(Operation::LoadVesselWave), answer, soundId,
                                waveNumber, fileName, waveType),
                     broken, kLoad2dReasons, KELVARA_ENTRY_NAME(LoadVesselWaveKelvara3));
    return answer;
}

}  // namespace

// With the trace off, nothing of a load waits for the engine's answer, so
// the engine is the load's last call.
int LoadVesselWave(int soundId, int waveNumber, const char* fileName, int waveType)
{
    if (traceState.status != kTraceOff)
        return loadVesselWaveTraced(soundId, waveNumber, fileName, waveType);
    if (load2dRule(soundId, waveNumber, fileName) != Load2dRule::Ok)
        return 0;
    return connectorState.entries.LoadVesselWaveKelvara3(soundId, waveNumber,
                                                         connectorState.composedPath, waveType);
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
        traceOutcome(TracedCall(OperationName(Operation::ReplaceStockSound), answer, soundId,
                                fileName, stockSelector),
                     broken, kReplaceReasons, KELVARA_ENTRY_NAME(ReplaceStockKelvara3));
    return answer;
}

}  // namespace connector
