// StandInEngine.h - what a stand-in sound engine records, for the programs
// that drive the library against it (tests, the sample host).
//
// A stand-in is a library named "Kelvara.dll" that exports the engine's
// entries, except those its build leaves out. Each entry records the call and
// returns a distinctive result, so a caller can tell that a result came back
// unchanged and that a refused request never arrived.
//
// When the environment variable below is set (to anything but "0"), each
// entry also tells on standard output what it received and what it answers,
// e.g. for the sample host's run:
//     engine received LoadVesselWaveKelvara3(4, 1, "Sound\_CustomVesselsSounds\MyShip\engine.wav", 1), answers 70001

#ifndef STANDIN_STANDINENGINE_H
#define STANDIN_STANDINENGINE_H

#if defined(_WIN32)
#define STANDIN_CALL __cdecl
#else
#define STANDIN_CALL
#endif

constexpr int kStandInMaxArgs = 7;
constexpr int kStandInPathCopy = 1024;

struct StandInCall {
    int entry;                   // 1 to 14 as the engine numbers its entries; 0 before any call
    int argCount;                // integer arguments recorded in args
    int args[kStandInMaxArgs];   // the integer arguments in order, the path left out
    void* vesselHandle;          // the handle given to the sound-ID entry
    const char* pathPointer;     // the address of the path received, null if none
    char path[kStandInPathCopy]; // the path's text as it was during the call
    int pathLength;              // the path's full length, even past the copy
    int result;                  // what the entry returned (the version entry: 0)
};

#define STANDIN_NARRATE_VARIABLE "DYNAMICKELVARA_STANDIN_NARRATE"

// Names and types of the stand-in's own exports.
#define STANDIN_LAST_CALL "StandInLastCall"
#define STANDIN_CALL_COUNT "StandInCallCount"
#define STANDIN_SET_RESULT "StandInSetResult"
#define STANDIN_SET_VERSION "StandInSetVersion"
using StandInLastCallFn = const StandInCall*(STANDIN_CALL*)();
using StandInCallCountFn = int(STANDIN_CALL*)();
using StandInSetResultFn = void(STANDIN_CALL*)(int entry, int result);
using StandInSetVersionFn = void(STANDIN_CALL*)(float version);

// The default result of entry n, until StandInSetResult changes it.
constexpr int standInDefaultResult(int entry)
{
    return 70000 + entry;
}

#endif
