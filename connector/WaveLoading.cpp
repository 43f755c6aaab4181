// Wave loading and stock-sound replacement: the operations that take a file
// name. Each hands the engine the composed path, never the caller's text.

#include "Connector.h"

namespace connector {

namespace {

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

// variant: 0 for the one-argument load, 1 for the two-argument one.
int loadWave3d(int soundId, int waveNumber, const char* fileName, int waveType, int arg3dA,
               int arg3dB, int variant)
{
    if (!ComposeWavePath(fileName))
        return 0;
    const LoadVesselWave3dKelvara4Entry load3d = connectorState.entries.LoadVesselWave3dKelvara4;
    // An engine without 3D loads the wave as a 2D one, under the 2D load's
    // limits: no number reaches an engine unchecked.
    if (load3d == nullptr)
        return canLoad2d(soundId, waveNumber) ? loadComposed2d(soundId, waveNumber, waveType) : 0;
    if (!isSoundId(soundId) || !isWaveNumber(waveNumber) || !isWaveType3d(waveType) ||
        arg3dA == 0 || arg3dB == 0 || fileName == nullptr)
        return 0;
    return load3d(soundId, waveNumber, connectorState.composedPath, waveType, arg3dA, arg3dB,
                  variant);
}

}  // namespace

int LoadVesselWave(int soundId, int waveNumber, const char* fileName, int waveType)
{
    if (!canLoad2d(soundId, waveNumber) || !ComposeWavePath(fileName))
        return 0;
    return loadComposed2d(soundId, waveNumber, waveType);
}

int LoadVesselWave3d(int soundId, int waveNumber, const char* fileName, int waveType, int arg3d)
{
    return loadWave3d(soundId, waveNumber, fileName, waveType, arg3d, arg3d, 0);
}

int LoadVesselWave3dEx(int soundId, int waveNumber, const char* fileName, int waveType,
                       int arg3dA, int arg3dB)
{
    return loadWave3d(soundId, waveNumber, fileName, waveType, arg3dA, arg3dB, 1);
}

int ReplaceStockSound(int soundId, const char* fileName, int stockSelector)
{
    const ReplaceStockKelvara3Entry replace = connectorState.entries.ReplaceStockKelvara3;
    if (replace == nullptr || !isSoundId(soundId) || fileName == nullptr)
        return 0;
    if (!ComposeWavePath(fileName))
        return 0;
    return replace(soundId, connectorState.composedPath, stockSelector);
}

}  // namespace connector
