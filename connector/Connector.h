// Connector.h - the sound engine connector: its module-wide state and the
// operations that the instance interface forwards to.
//
// The connector is a set of plain functions over one record. Every operation
// checks that its engine entry is bound and that its numbers are in range,
// then calls the entry and returns the entry's result unchanged. A refused
// request answers 0 and never reaches the engine.
//
// The guarded forwards that take no path are defined inline here, so that the
// boundary compiles each into a single virtual operation: dispatch, guard and
// one call through the bound entry. A refusal leaves the inline path at once,
// with the rule it broke, for a function of its own (Refusals.cpp), which
// traces it and answers 0.

#ifndef CONNECTOR_CONNECTOR_H
#define CONNECTOR_CONNECTOR_H

#include "EngineEntries.h"
#include "ModuleLookup.h"

#include <cstddef>

namespace connector {

// Both text buffers hold 511 characters and the NUL.
constexpr int kTextBufferSize = 512;
constexpr int kMaxTextLength = kTextBufferSize - 1;

// One record for the loaded library, shared by every instance. It is plain
// static data: zero when the library is loaded, never constructed or freed.
struct ConnectorState {
    ModuleHandle engineModule;
    EngineEntryTable entries;
    int defaultDirectorySet;
    int defaultDirectoryLength;  // characters in defaultDirectory, kept so no load measures it again
    char defaultDirectory[kTextBufferSize];
    // The path handed to the engine by the latest path-taking call; valid
    // until the next one.
    char composedPath[kTextBufferSize];
};

// Never exported. Saying so where it is declared lets every file of the
// library reach it directly instead of through the global offset table: one
// load fewer on each forwarded call.
#if defined(__GNUC__) && !defined(_WIN32)
#define CONNECTOR_MODULE_LOCAL __attribute__((visibility("hidden")))
#else
#define CONNECTOR_MODULE_LOCAL
#endif
extern CONNECTOR_MODULE_LOCAL ConnectorState connectorState;

// Limits of the numbers that hosts pass. Tests are on signed values.
inline bool isSoundId(int soundId) { return soundId >= 0 && soundId <= 59; }
inline bool isWaveNumber(int waveNumber) { return waveNumber >= 1 && waveNumber <= 60; }
inline bool isWaveType3d(int waveType) { return waveType >= 1 && waveType <= 7; }
inline bool isOptionNumber(int option) { return option >= 1 && option <= 24; }

// The characters of `text` before its NUL, counting no further than `limit`:
// strnlen, which on Windows is the library's own, since the oldest
// msvcrt.dll lacks it and MinGW's copy would bring its support library along.
std::size_t TextLength(const char* text, std::size_t limit);

// Connection (ConnectToKelvaraDLL.cpp).
int ConnectToKelvaraDLL(void* vesselHandle);

// Binds the engine's entries into `entries` in the connection's order and
// reports each log message the connection writes. True when the sound-ID
// entry may then be called; false when the connection fails. Entries 12 to 14
// are looked up only when every required entry is present.
bool BindEngine(EngineEntryTable& entries, ModuleHandle module,
                void (*report)(const char* message));

// Default wave directory and path composition (WaveDirectory.cpp).
int SetMyDefaultWaveDirectory(const char* directory);
// The log message that refuses this directory, or null when it is accepted.
const char* DirectoryRefusal(const char* directory);
// Fills composedPath; false, with composedPath empty, when the result would
// not fit in it. A null name gives the empty path.
bool ComposeWavePath(const char* fileName);

// Wave loading and stock-sound replacement (WaveLoading.cpp).
int LoadVesselWave(int soundId, int waveNumber, const char* fileName, int waveType);
int LoadVesselWave3d(int soundId, int waveNumber, const char* fileName, int waveType, int arg3d);
int LoadVesselWave3dEx(int soundId, int waveNumber, const char* fileName, int waveType,
                       int arg3dA, int arg3dB);
int ReplaceStockSound(int soundId, const char* fileName, int stockSelector);

// Version query (Version.cpp): the engine's answer, else the probe file.
float GetKelvaraVersion();
// The engine's configuration file, whose presence the version query reports
// when no engine answers. Relative to the host's current directory, with
// forward slashes as written.
constexpr const char kVersionProbeFile[] = "Sound/cfg/Kelvara3.cfg";

// Code that runs only on a refusal or with the trace on: the compiler keeps
// it small and lays the forwarded calls out as if it never ran. The library
// is built for size, so what a forwarded call runs is inlined by order.
#if defined(__GNUC__)
#define CONNECTOR_COLD __attribute__((cold))
#define CONNECTOR_INLINE inline __attribute__((always_inline))
#else
#define CONNECTOR_COLD
#define CONNECTOR_INLINE inline
#endif

// The rules of the forwards below, each set in the order its calls check
// them, Ok last. One function per set names the first rule a call breaks, or
// Ok; the forward branches on that value and its refusal (Refusals.cpp) turns
// the same value into the trace's reason through one table, so each rule is
// written once. The five calls on one wave keep the same rules.
enum class WaveCallRule { EntryBound, SoundId, WaveNumber, Ok };
enum class OptionRule { EntryBound, SoundId, OptionNumber, Ok };

CONNECTOR_INLINE WaveCallRule BrokenWaveCallRule(bool entryBound, int soundId, int waveNumber)
{
    return !entryBound                 ? WaveCallRule::EntryBound
           : !isSoundId(soundId)       ? WaveCallRule::SoundId
           : !isWaveNumber(waveNumber) ? WaveCallRule::WaveNumber
                                       : WaveCallRule::Ok;
}

CONNECTOR_INLINE OptionRule BrokenOptionRule(bool entryBound, int soundId, int option)
{
    return !entryBound               ? OptionRule::EntryBound
           : !isSoundId(soundId)     ? OptionRule::SoundId
           : !isOptionNumber(option) ? OptionRule::OptionNumber
                                     : OptionRule::Ok;
}

// Refusals of the forwards below (Refusals.cpp): each traces the call with
// the rule it broke and answers 0.
CONNECTOR_COLD int RefusePlayVesselWave(WaveCallRule broken, int soundId, int waveNumber,
                                        int play1, int play2, int play3);
CONNECTOR_COLD int RefusePlayVesselExclusiveWave(WaveCallRule broken, int soundId,
                                                 int waveNumber, int play);
CONNECTOR_COLD int RefuseStopVesselWave(WaveCallRule broken, int soundId, int waveNumber);
CONNECTOR_COLD int RefuseIsPlayingVesselWave(WaveCallRule broken, int soundId, int waveNumber);
CONNECTOR_COLD int RefuseSet3dWaveParameters(WaveCallRule broken, int soundId, int waveNumber,
                                             int value1, int value2, int value3, int value4,
                                             int value5);
CONNECTOR_COLD int RefuseSoundOption(OptionRule broken, int soundId, int option, int value);
CONNECTOR_COLD int RefuseIsPlayingRadioVesselWave();
CONNECTOR_COLD int RefuseSetFrequency(int value);
CONNECTOR_COLD int RefuseIsKelvara3d();

// Playback, queries and options.
CONNECTOR_INLINE int PlayVesselWave(int soundId, int waveNumber, int play1, int play2, int play3)
{
    const PlayVesselWaveKelvara3Entry play = connectorState.entries.PlayVesselWaveKelvara3;
    const WaveCallRule broken = BrokenWaveCallRule(play != nullptr, soundId, waveNumber);
    if (broken != WaveCallRule::Ok)
        return RefusePlayVesselWave(broken, soundId, waveNumber, play1, play2, play3);
    return play(soundId, waveNumber, play1, play2, play3);
}

CONNECTOR_INLINE int PlayVesselExclusiveWave(int soundId, int waveNumber, int play)
{
    const PlayVesselExclusiveWaveKelvara3Entry playExclusive =
        connectorState.entries.PlayVesselExclusiveWaveKelvara3;
    const WaveCallRule broken = BrokenWaveCallRule(playExclusive != nullptr, soundId, waveNumber);
    if (broken != WaveCallRule::Ok)
        return RefusePlayVesselExclusiveWave(broken, soundId, waveNumber, play);
    // The exclusive entry takes three play values; hosts give only the middle one.
    return playExclusive(soundId, waveNumber, 0, play, 0);
}

CONNECTOR_INLINE int StopVesselWave(int soundId, int waveNumber)
{
    const StopVesselWave3Entry stop = connectorState.entries.StopVesselWave3;
    const WaveCallRule broken = BrokenWaveCallRule(stop != nullptr, soundId, waveNumber);
    if (broken != WaveCallRule::Ok)
        return RefuseStopVesselWave(broken, soundId, waveNumber);
    return stop(soundId, waveNumber);
}

CONNECTOR_INLINE int IsPlayingVesselWave(int soundId, int waveNumber)
{
    const IsPlayingVesselWave3Entry isPlaying = connectorState.entries.IsPlayingVesselWave3;
    const WaveCallRule broken = BrokenWaveCallRule(isPlaying != nullptr, soundId, waveNumber);
    if (broken != WaveCallRule::Ok)
        return RefuseIsPlayingVesselWave(broken, soundId, waveNumber);
    return isPlaying(soundId, waveNumber);
}

CONNECTOR_INLINE int Set3dWaveParameters(int soundId, int waveNumber, int value1, int value2,
                                         int value3, int value4, int value5)
{
    // No 2D fallback: without the 3D entry there is nothing to set.
    const Set3dWaveParametersKelvara4Entry set3d =
        connectorState.entries.Set3dWaveParametersKelvara4;
    const WaveCallRule broken = BrokenWaveCallRule(set3d != nullptr, soundId, waveNumber);
    if (broken != WaveCallRule::Ok)
        return RefuseSet3dWaveParameters(broken, soundId, waveNumber, value1, value2, value3,
                                         value4, value5);
    return set3d(soundId, waveNumber, value1, value2, value3, value4, value5);
}

CONNECTOR_INLINE int SoundOption(int soundId, int option, int value)
{
    const SoundOption3Entry soundOption = connectorState.entries.SoundOption3;
    const OptionRule broken = BrokenOptionRule(soundOption != nullptr, soundId, option);
    if (broken != OptionRule::Ok)
        return RefuseSoundOption(broken, soundId, option, value);
    return soundOption(soundId, option, value);
}

CONNECTOR_INLINE int IsPlayingRadioVesselWave()
{
    const IsPlayingRadioVesselWaveEntry isPlayingRadio =
        connectorState.entries.IsPlayingRadioVesselWave;
    return isPlayingRadio == nullptr ? RefuseIsPlayingRadioVesselWave() : isPlayingRadio();
}

CONNECTOR_INLINE int SetFrequency(int value)
{
    const SetFrequencyEntry setFrequency = connectorState.entries.SetFrequency;
    return setFrequency == nullptr ? RefuseSetFrequency(value) : setFrequency(value);
}

CONNECTOR_INLINE int IsKelvara3d()
{
    const IsKelvara3dKelvara4Entry is3d = connectorState.entries.IsKelvara3dKelvara4;
    return is3d == nullptr ? RefuseIsKelvara3d() : is3d();
}

}  // namespace connector

#endif
