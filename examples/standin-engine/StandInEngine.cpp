// A stand-in sound engine. Built once per shape: STANDIN_WITHOUT_<n> leaves
// entry n out, so the library under test finds the engine as an older or
// partial one would look. The entry names are written out here on purpose,
// independently of the library's own list.

#include "StandInEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
// C linkage keeps each exported name as written, so a lookup by plain name finds it; with C++
// mangling the lookup would fail.
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// One record shared by all the entries: each call overwrites it. Static storage starts it zeroed,
// which gives the entry number 0 before any call. No lock guards it, so calls must not overlap.
StandInCall lastCall;
int callCount;
// One place more than the 14 entries, so an entry's number is its index without a shift.
int results[15];
// Kept apart from the results so that a result set to 0 still counts as set and does not fall back
// to the default.
bool resultSet[15];
float version = 4.5f;

int resultOf(int entry)
{
    return resultSet[entry] ? results[entry] : standInDefaultResult(entry);
}

void recordPath(const char* path)
{
    // Kept for its address only. The text is copied below because the caller's buffer may be gone
    // or changed once the call is over.
    lastCall.pathPointer = path;
    lastCall.path[0] = '\0';
    lastCall.pathLength = 0;
    // A null path and an empty one both leave empty text and length 0; only the pointer tells them
    // apart.
    if (path == nullptr)
        return;
    const size_t length = std::strlen(path);
    // Leaves room for the terminator: a path of 1500 characters is stored as its first 1023, while
    // the recorded length still says 1500.
    const size_t copied = length < kStandInPathCopy - 1 ? length : kStandInPathCopy - 1;
    std::memcpy(lastCall.path, path, copied);
    lastCall.path[copied] = '\0';
    lastCall.pathLength = static_cast<int>(length);
}

bool narrating()
{
    // Read anew at each call, so nothing is cached between calls. Only unset, empty and exactly
    // "0" mean silence; "00" or "no" turns the narration on.
    const char* setting = std::getenv(STANDIN_NARRATE_VARIABLE);
    return setting != nullptr && setting[0] != '\0' && std::strcmp(setting, "0") != 0;
}

// Where the entries that take a path have it among their arguments.
int pathPosition(int entry)
{
    return entry == 10 ? 1 : entry == 1 || entry == 12 ? 2 : -1;
}

// "engine received Name(arguments), answers result" on one line, written at
// once, so it lands among the caller's own lines where the call was made.
void narrate(const char* name, const char* answer)
{
    std::printf("    engine received %s(", name);
    const int pathAt = pathPosition(lastCall.entry);
    const char* separator = "";
    // Puts the path back among the integers. For entry 10 with integers 4 and 2, turn 0 prints 4,
    // and turn 1 prints the path and then 2. The turn at argCount prints no integer; it leaves
    // room for a path that follows the last one.
    for (int i = 0; i <= lastCall.argCount; ++i) {
        if (i == pathAt) {
            if (lastCall.pathPointer == nullptr)
                std::printf("%snull", separator);
            else
                std::printf("%s\"%s\"", separator, lastCall.path);
            separator = ", ";
        }
        if (i < lastCall.argCount) {
            std::printf("%s%d", separator, lastCall.args[i]);
            separator = ", ";
        }
    }
    // This entry records no integers, so the loop above printed nothing. The handle is told as a
    // word, since its address would differ from run to run.
    if (lastCall.entry == 9)
        std::printf("%s", lastCall.vesselHandle != nullptr ? "vessel" : "null");
    std::printf("), answers %s\n", answer);
    std::fflush(stdout);
}

void narrate(const char* name)
{
    // Fits the longest 32-bit integer, 11 characters with its sign, and the terminator.
    char answer[16];
    std::snprintf(answer, sizeof answer, "%d", lastCall.result);
    narrate(name, answer);
}

int record(int entry, const char* path, int argCount, const int* args)
{
    // Clears everything first, so no handle, path or argument of the previous call lingers in this
    // one.
    lastCall = StandInCall{};
    lastCall.entry = entry;
    lastCall.argCount = argCount;
    // The count must not exceed kStandInMaxArgs, as nothing here checks it. With a count of 0 the
    // array is not touched and may be null.
    for (int i = 0; i < argCount; ++i)
        lastCall.args[i] = args[i];
    recordPath(path);
    lastCall.result = resultOf(entry);
    ++callCount;
    return lastCall.result;
}

// Records the call and, when asked to, tells of it.
int receive(const char* name, int entry, const char* path, int argCount, const int* args)
{
    // Recording comes first because the narration reads its arguments and result from the shared
    // record.
    const int result = record(entry, path, argCount, args);
    if (narrating())
        narrate(name);
    return result;
}

}  // namespace

STANDIN_EXPORT const StandInCall* STANDIN_CALL StandInLastCall()
{
    // Points at the live record, not a copy: the next entry called changes what the caller sees
    // through it.
    return &lastCall;
}

STANDIN_EXPORT int STANDIN_CALL StandInCallCount()
{
    return callCount;
}

STANDIN_EXPORT void STANDIN_CALL StandInSetResult(int entry, int result)
{
    // Other numbers are ignored, which keeps both arrays within bounds. A result set here holds
    // for later calls; the call already recorded keeps its own.
    if (entry < 1 || entry > 14)
        return;
    results[entry] = result;
    resultSet[entry] = true;
}

STANDIN_EXPORT void STANDIN_CALL StandInSetVersion(float newVersion)
{
    version = newVersion;
}

#if !defined(STANDIN_WITHOUT_1)
STANDIN_EXPORT int STANDIN_CALL LoadVesselWaveKelvara3(int soundId, int waveNumber,
                                                       const char* path, int waveType)
{
    // The path is handed over separately, so the array holds only the integers, in their order.
    const int args[] = {soundId, waveNumber, waveType};
    return receive(__func__, 1, path, 3, args);
}
#endif

#if !defined(STANDIN_WITHOUT_2)
STANDIN_EXPORT int STANDIN_CALL PlayVesselWaveKelvara3(int soundId, int waveNumber, int play1,
                                                       int play2, int play3)
{
    const int args[] = {soundId, waveNumber, play1, play2, play3};
    return receive(__func__, 2, nullptr, 5, args);
}
#endif

#if !defined(STANDIN_WITHOUT_3)
STANDIN_EXPORT int STANDIN_CALL PlayVesselExclusiveWaveKelvara3(int soundId, int waveNumber,
                                                                int play1, int play2, int play3)
{
    const int args[] = {soundId, waveNumber, play1, play2, play3};
    return receive(__func__, 3, nullptr, 5, args);
}
#endif

#if !defined(STANDIN_WITHOUT_4)
STANDIN_EXPORT int STANDIN_CALL StopVesselWave3(int soundId, int waveNumber)
{
    const int args[] = {soundId, waveNumber};
    return receive(__func__, 4, nullptr, 2, args);
}
#endif

#if !defined(STANDIN_WITHOUT_5)
STANDIN_EXPORT int STANDIN_CALL IsPlayingVesselWave3(int soundId, int waveNumber)
{
    const int args[] = {soundId, waveNumber};
    return receive(__func__, 5, nullptr, 2, args);
}
#endif

#if !defined(STANDIN_WITHOUT_6)
STANDIN_EXPORT int STANDIN_CALL IsPlayingRadioVesselWave()
{
    return receive(__func__, 6, nullptr, 0, nullptr);
}
#endif

#if !defined(STANDIN_WITHOUT_7)
STANDIN_EXPORT int STANDIN_CALL SoundOption3(int soundId, int option, int value)
{
    const int args[] = {soundId, option, value};
    return receive(__func__, 7, nullptr, 3, args);
}
#endif

#if !defined(STANDIN_WITHOUT_8)
STANDIN_EXPORT int STANDIN_CALL SetFrequency(int value)
{
    const int args[] = {value};
    return receive(__func__, 8, nullptr, 1, args);
}
#endif

#if !defined(STANDIN_WITHOUT_9)
STANDIN_EXPORT int STANDIN_CALL GetVesselSoundID3(void* vesselHandle)
{
    // Does not go through receive: recording clears the handle, so it can be stored only
    // afterwards, yet it must be there before the narration reads it.
    const int result = record(9, nullptr, 0, nullptr);
    lastCall.vesselHandle = vesselHandle;
    if (narrating())
        narrate(__func__);
    return result;
}
#endif

#if !defined(STANDIN_WITHOUT_10)
STANDIN_EXPORT int STANDIN_CALL ReplaceStockKelvara3(int soundId, const char* path,
                                                     int stockSelector)
{
    const int args[] = {soundId, stockSelector};
    return receive(__func__, 10, path, 2, args);
}
#endif

#if !defined(STANDIN_WITHOUT_11)
STANDIN_EXPORT float STANDIN_CALL GetVersionKelvara3()
{
    record(11, nullptr, 0, nullptr);
    // Recording has just filled in an integer result, 70011 by default. This entry answers a float
    // instead, so neither that nor a value from StandInSetResult is kept.
    lastCall.result = 0;
    if (narrating()) {
        char answer[16];
        // Two decimals for the narrated line only, so 4.5 reads 4.50; the caller gets the float
        // unrounded.
        std::snprintf(answer, sizeof answer, "%.2f", static_cast<double>(version));
        narrate(__func__, answer);
    }
    return version;
}
#endif

#if !defined(STANDIN_WITHOUT_12)
STANDIN_EXPORT int STANDIN_CALL LoadVesselWave3dKelvara4(int soundId, int waveNumber,
                                                         const char* path, int waveType,
                                                         int arg3dA, int arg3dB, int variant)
{
    const int args[] = {soundId, waveNumber, waveType, arg3dA, arg3dB, variant};
    return receive(__func__, 12, path, 6, args);
}
#endif

#if !defined(STANDIN_WITHOUT_13)
STANDIN_EXPORT int STANDIN_CALL Set3dWaveParametersKelvara4(int soundId, int waveNumber,
                                                            int value1, int value2, int value3,
                                                            int value4, int value5)
{
    // Seven integers fill the record's array completely; an entry with more would need
    // kStandInMaxArgs raised.
    const int args[] = {soundId, waveNumber, value1, value2, value3, value4, value5};
    return receive(__func__, 13, nullptr, 7, args);
}
#endif

#if !defined(STANDIN_WITHOUT_14)
STANDIN_EXPORT int STANDIN_CALL IsKelvara3dKelvara4()
{
    return receive(__func__, 14, nullptr, 0, nullptr);
}
#endif
