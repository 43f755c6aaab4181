// Wave loading and stock-sound replacement: the operations that take a file
// name. Each hands the engine the composed path, never the caller's text.
//
// Each operation is written once, reporting whether the request reached the
// engine. Unless the trace is known to be off, a wrapper of its own makes the
// call and traces it with the path handed over or the reason it was refused.
// Keeping the trace's work out of line leaves a load without the trace what
// it was: the guard, the path and one call.

#include "Connector.h"
#include "Trace.h"

namespace connector {

namespace {

// The 2D load is written once: inlined where the trace is off, so that
// nothing is left of `reached` on the measured path, and kept whole in its
// traced wrapper, out of the way.
#define LOADS_INLINE inline __attribute__((always_inline))
#define LOADS_NOINLINE CONNECTOR_COLD __attribute__((noinline))

bool canLoad2d(int soundId, int waveNumber)
{
    return connectorState.entries.LoadVesselWaveKelvara3 != nullptr && isSoundId(soundId) &&
           isWaveNumber(waveNumber);
}

// The type is the engine's to judge.
int loadComposed2d(int soundId, int waveNumber, int waveType)
{
    return connectorState.entries.LoadVesselWaveKelvara3(soundId, waveNumber,
                                                         connectorState.composedPath, waveType);
}

LOADS_INLINE int load2d(int soundId, int waveNumber, const char* fileName, int waveType,
                        bool& reached)
{
    reached = canLoad2d(soundId, waveNumber) && ComposeWavePath(fileName);
    return reached ? loadComposed2d(soundId, waveNumber, waveType) : 0;
}

// Why a 2D load was refused, in the order of its checks: the entry and the
// numbers, then the path.
Refusal load2dRefusal(int soundId, int waveNumber)
{
    if (canLoad2d(soundId, waveNumber))
        return Refused(kReasonPathTooLong);
    return WaveRefusal(connectorState.entries.LoadVesselWaveKelvara3 != nullptr,
                       KELVARA_ENTRY_NAME(LoadVesselWaveKelvara3), soundId, waveNumber);
}

bool canLoad3d(int soundId, int waveNumber, const char* fileName, int waveType, int arg3dA,
               int arg3dB)
{
    return isSoundId(soundId) && isWaveNumber(waveNumber) && isWaveType3d(waveType) &&
           arg3dA != 0 && arg3dB != 0 && fileName != nullptr;
}

// variant: 0 for the one-argument load, 1 for the two-argument one.
int load3d(int soundId, int waveNumber, const char* fileName, int waveType, int arg3dA,
           int arg3dB, int variant, bool& pathFits, bool& reached)
{
    reached = false;
    pathFits = ComposeWavePath(fileName);
    if (!pathFits)
        return 0;
    const LoadVesselWave3dKelvara4Entry load = connectorState.entries.LoadVesselWave3dKelvara4;
    // An engine without 3D loads the wave as a 2D one, under the 2D load's
    // limits: no number reaches an engine unchecked.
    if (load == nullptr) {
        reached = canLoad2d(soundId, waveNumber);
        return reached ? loadComposed2d(soundId, waveNumber, waveType) : 0;
    }
    reached = canLoad3d(soundId, waveNumber, fileName, waveType, arg3dA, arg3dB);
    return reached ? load(soundId, waveNumber, connectorState.composedPath, waveType, arg3dA,
                          arg3dB, variant)
                   : 0;
}

// Why a 3D load was refused, in the order of its checks: the path first,
// then the 2D load's rules when the engine has no 3D load, else the 3D ones;
// whatever rule is left is the file name's.
Refusal load3dRefusal(bool pathFits, int soundId, int waveNumber, int waveType, int arg3dA,
                      int arg3dB)
{
    if (!pathFits)
        return Refused(kReasonPathTooLong);
    if (connectorState.entries.LoadVesselWave3dKelvara4 == nullptr)
        return load2dRefusal(soundId, waveNumber);
    if (!isSoundId(soundId))
        return Refused(kReasonSoundId, soundId);
    if (!isWaveNumber(waveNumber))
        return Refused(kReasonWaveNumber, waveNumber);
    if (!isWaveType3d(waveType))
        return Refused(kReasonWaveType, waveType);
    if (arg3dA == 0 || arg3dB == 0)
        return Refused(kReason3dArgumentZero);
    return Refused(kReasonFileNameMissing);
}

int replaceStock(int soundId, const char* fileName, int stockSelector, bool& reached)
{
    const ReplaceStockKelvara3Entry replace = connectorState.entries.ReplaceStockKelvara3;
    reached = replace != nullptr && isSoundId(soundId) && fileName != nullptr &&
              ComposeWavePath(fileName);
    return reached ? replace(soundId, connectorState.composedPath, stockSelector) : 0;
}

// Why a replace was refused, in the order of its checks.
Refusal replaceRefusal(int soundId, const char* fileName)
{
    if (connectorState.entries.ReplaceStockKelvara3 == nullptr)
        return NotBound(KELVARA_ENTRY_NAME(ReplaceStockKelvara3));
    if (!isSoundId(soundId))
        return Refused(kReasonSoundId, soundId);
    if (fileName == nullptr)
        return Refused(kReasonFileNameMissing);
    return Refused(kReasonPathTooLong);
}

void traceOutcome(const TraceCall& call, bool reached, const Refusal& refusal)
{
    if (reached)
        TracePath(call, connectorState.composedPath);
    else
        TraceRefusal(call, refusal);
}

LOADS_NOINLINE int tracedLoad2d(int soundId, int waveNumber, const char* fileName, int waveType)
{
    bool reached;
    const int answer = load2d(soundId, waveNumber, fileName, waveType, reached);
    if (Tracing())
        traceOutcome(TracedCall("LoadVesselWave", answer, soundId, waveNumber, fileName, waveType),
                     reached, reached ? Refusal{} : load2dRefusal(soundId, waveNumber));
    return answer;
}

LOADS_NOINLINE int tracedLoad3d(int soundId, int waveNumber, const char* fileName, int waveType,
                                int arg3dA, int arg3dB, int variant)
{
    bool pathFits, reached;
    const int answer = load3d(soundId, waveNumber, fileName, waveType, arg3dA, arg3dB, variant,
                              pathFits, reached);
    if (!Tracing())
        return answer;
    // The one-argument load shows its one 3D argument.
    TraceCall call = TracedCall("LoadVesselWave3dEx", answer, soundId, waveNumber, fileName,
                                waveType, arg3dA, arg3dB);
    if (variant == 0) {
        call.operation = "LoadVesselWave3d";
        call.argumentCount -= 1;
    }
    traceOutcome(call, reached,
                 reached ? Refusal{}
                         : load3dRefusal(pathFits, soundId, waveNumber, waveType, arg3dA, arg3dB));
    return answer;
}

LOADS_NOINLINE int tracedReplace(int soundId, const char* fileName, int stockSelector)
{
    bool reached;
    const int answer = replaceStock(soundId, fileName, stockSelector, reached);
    if (Tracing())
        traceOutcome(TracedCall("ReplaceStockSound", answer, soundId, fileName, stockSelector),
                     reached, reached ? Refusal{} : replaceRefusal(soundId, fileName));
    return answer;
}

}  // namespace

int LoadVesselWave(int soundId, int waveNumber, const char* fileName, int waveType)
{
    if (!TraceOff())
        return tracedLoad2d(soundId, waveNumber, fileName, waveType);
    bool reached;
    return load2d(soundId, waveNumber, fileName, waveType, reached);
}

int LoadVesselWave3d(int soundId, int waveNumber, const char* fileName, int waveType, int arg3d)
{
    if (!TraceOff())
        return tracedLoad3d(soundId, waveNumber, fileName, waveType, arg3d, arg3d, 0);
    bool pathFits, reached;
    return load3d(soundId, waveNumber, fileName, waveType, arg3d, arg3d, 0, pathFits, reached);
}

int LoadVesselWave3dEx(int soundId, int waveNumber, const char* fileName, int waveType,
                       int arg3dA, int arg3dB)
{
    if (!TraceOff())
        return tracedLoad3d(soundId, waveNumber, fileName, waveType, arg3dA, arg3dB, 1);
    bool pathFits, reached;
    return load3d(soundId, waveNumber, fileName, waveType, arg3dA, arg3dB, 1, pathFits, reached);
}

int ReplaceStockSound(int soundId, const char* fileName, int stockSelector)
{
    if (!TraceOff())
        return tracedReplace(soundId, fileName, stockSelector);
    bool reached;
    return replaceStock(soundId, fileName, stockSelector, reached);
}

}  // namespace connector
