// The fuzzer's engine and the module lookup that hands it to the connector.
// The entry names are written out here, independently of the connector's own
// list.

#include "FuzzEngine.h"

#include "ModuleLookup.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string.h>  // strnlen

namespace fuzzengine {

// The one state shared by the entry functions, the module lookup and the fuzz target. The target
// sets `loaded`, `missingEntries`, `result`, `version` and `directory` before a call, and reads
// `callCount` and `lastCall` after it.
Engine engine;

// Ends the process with abort(), so a check placed before `record` stops a bad call before it is
// counted.
void fail(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("broken promise: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
    std::abort();
}

namespace {

constexpr int kPathBufferSize = 512;

void requireSoundId(int entry, int soundId)
{
    FUZZ_REQUIRE(soundId >= 0 && soundId <= 59, "entry %d got sound ID %d", entry, soundId);
}

// Sound IDs count from 0 and wave numbers from 1, so sound 0 with wave 60 passes, while sound 60
// or wave 0 aborts.
void requireWave(int entry, int soundId, int waveNumber)
{
    requireSoundId(entry, soundId);
    FUZZ_REQUIRE(waveNumber >= 1 && waveNumber <= 60, "entry %d got wave number %d", entry,
                 waveNumber);
}

// The checks depend on their order: null is ruled out before `strnlen` reads the text, and the NUL
// is found before the text is compared or printed with %s. The longest path accepted has 511
// characters. While no directory is in force, `engine.directory` is empty and the comparison of
// zero characters accepts any path.
void requirePath(int entry, const char* path)
{
    FUZZ_REQUIRE(path != nullptr, "entry %d got a null path", entry);
    // strnlen reads no further than the NUL, so a short text is safe here
    // and a text without a NUL in its first 512 bytes is caught.
    const size_t length = ::strnlen(path, kPathBufferSize);
    FUZZ_REQUIRE(length < kPathBufferSize, "entry %d got a path without a NUL in 512 bytes", entry);
    // A null name is loaded as the empty path, the one path without the
    // directory.
    FUZZ_REQUIRE(length == 0 ||
                     std::strncmp(path, engine.directory.c_str(), engine.directory.size()) == 0,
                 "entry %d got path '%s' outside the directory '%s'", entry, path,
                 engine.directory.c_str());
}

// Starts from a fresh `Call`, so nothing of the previous call survives in `lastCall`. `args` holds
// seven numbers, which `set3d` fills completely; a longer list would write past its end.
int record(int entry, const char* path, std::initializer_list<int> args)
{
    Call call;
    call.entry = entry;
    for (int value : args)
        call.args[call.argCount++] = value;
    if (path != nullptr) {
        call.hasPath = true;
        call.path = path;
    }
    engine.lastCall = call;
    ++engine.callCount;
    return engine.result;
}

int load2d(int soundId, int waveNumber, const char* path, int waveType)
{
    requireWave(1, soundId, waveNumber);
    requirePath(1, path);
    return record(1, path, {soundId, waveNumber, waveType});
}

int play(int soundId, int waveNumber, int play1, int play2, int play3)
{
    requireWave(2, soundId, waveNumber);
    return record(2, nullptr, {soundId, waveNumber, play1, play2, play3});
}

int playExclusive(int soundId, int waveNumber, int play1, int play2, int play3)
{
    requireWave(3, soundId, waveNumber);
    return record(3, nullptr, {soundId, waveNumber, play1, play2, play3});
}

int stop(int soundId, int waveNumber)
{
    requireWave(4, soundId, waveNumber);
    return record(4, nullptr, {soundId, waveNumber});
}

int isPlaying(int soundId, int waveNumber)
{
    requireWave(5, soundId, waveNumber);
    return record(5, nullptr, {soundId, waveNumber});
}

int isPlayingRadio()
{
    return record(6, nullptr, {});
}

// Only the sound ID and the option are limited; `value` is recorded as it came.
int soundOption(int soundId, int option, int value)
{
    requireSoundId(7, soundId);
    FUZZ_REQUIRE(option >= 1 && option <= 24, "entry 7 got option %d", option);
    return record(7, nullptr, {soundId, option, value});
}

int setFrequency(int value)
{
    return record(8, nullptr, {value});
}

int getSoundId(void* vesselHandle)
{
    FUZZ_REQUIRE(vesselHandle != nullptr, "entry 9 got a null vessel handle");
    const int result = record(9, nullptr, {});
    // Has to follow `record`, which replaces the whole of `lastCall` and would reset the handle to
    // null.
    engine.lastCall.vesselHandle = vesselHandle;
    return result;
}

int replaceStock(int soundId, const char* path, int stockSelector)
{
    requireSoundId(10, soundId);
    requirePath(10, path);
    return record(10, path, {soundId, stockSelector});
}

// The answer is a float, so the integer that `record` returns is dropped and `engine.version` is
// given instead.
float version()
{
    record(11, nullptr, {});
    return engine.version;
}

// Unlike `load2d`, which records any wave type, this entry insists on 1 to 7 and on two nonzero 3D
// arguments.
int load3d(int soundId, int waveNumber, const char* path, int waveType, int arg3dA, int arg3dB,
           int variant)
{
    requireWave(12, soundId, waveNumber);
    requirePath(12, path);
    FUZZ_REQUIRE(waveType >= 1 && waveType <= 7, "entry 12 got wave type %d", waveType);
    FUZZ_REQUIRE(arg3dA != 0 && arg3dB != 0, "entry 12 got a zero 3D argument");
    FUZZ_REQUIRE(variant == 0 || variant == 1, "entry 12 got variant %d", variant);
    return record(12, path, {soundId, waveNumber, waveType, arg3dA, arg3dB, variant});
}

int set3d(int soundId, int waveNumber, int value1, int value2, int value3, int value4, int value5)
{
    requireWave(13, soundId, waveNumber);
    return record(13, nullptr, {soundId, waveNumber, value1, value2, value3, value4, value5});
}

int is3d()
{
    return record(14, nullptr, {});
}

struct Export {
    const char* name;
    connector::EntryAddress address;
};

// Brings functions of different signatures to one pointer type for the table. A caller must cast
// back to the exact signature before calling, so changing an entry's parameters here means
// changing them there too.
template <typename Function>
connector::EntryAddress address(Function function)
{
    return reinterpret_cast<connector::EntryAddress>(function);
}

// The order matters: index i is entry i + 1, the number its function passes to `record`, and bit i
// of `missingEntries` hides it. For example, 0x100 sets bit 8 and hides GetVesselSoundID3, entry
// 9.
const Export kExports[14] = {
    {"LoadVesselWaveKelvara3", address(&load2d)},
    {"PlayVesselWaveKelvara3", address(&play)},
    {"PlayVesselExclusiveWaveKelvara3", address(&playExclusive)},
    {"StopVesselWave3", address(&stop)},
    {"IsPlayingVesselWave3", address(&isPlaying)},
    {"IsPlayingRadioVesselWave", address(&isPlayingRadio)},
    {"SoundOption3", address(&soundOption)},
    {"SetFrequency", address(&setFrequency)},
    {"GetVesselSoundID3", address(&getSoundId)},
    {"ReplaceStockKelvara3", address(&replaceStock)},
    {"GetVersionKelvara3", address(&version)},
    {"LoadVesselWave3dKelvara4", address(&load3d)},
    {"Set3dWaveParametersKelvara4", address(&set3d)},
    {"IsKelvara3dKelvara4", address(&is3d)},
};

// Only its address is used, as the module handle that the lookups below compare against.
int moduleTag;

}  // namespace

}  // namespace fuzzengine

namespace connector {

ModuleHandle FindLoadedModule(const char* moduleName)
{
    if (!fuzzengine::engine.loaded || std::strcmp(moduleName, "Kelvara.dll") != 0)
        return nullptr;
    return &fuzzengine::moduleTag;
}

// A known name gives its address, or null when its bit in `missingEntries` is set. An unknown name
// aborts instead of returning null, so a misspelled name cannot pass for an entry the engine
// lacks.
EntryAddress FindModuleEntry(ModuleHandle module, const char* entryName)
{
    FUZZ_REQUIRE(module == &fuzzengine::moduleTag, "an entry was looked up in another module");
    for (unsigned i = 0; i < 14; ++i) {
        if (std::strcmp(entryName, fuzzengine::kExports[i].name) == 0)
            return (fuzzengine::engine.missingEntries & (1u << i)) ? nullptr
                                                                   : fuzzengine::kExports[i].address;
    }
    fuzzengine::fail("unknown entry '%s' looked up", entryName);
}

bool FindModuleFile(ModuleHandle module, char* buffer, int size)
{
    FUZZ_REQUIRE(module == &fuzzengine::moduleTag, "the file of another module was asked for");
    const size_t length = std::strlen(fuzzengine::kEngineFile);
    // Strictly less, to leave room for the NUL that the copy includes: the 25 characters of
    // `kEngineFile` need a buffer of at least 26.
    FUZZ_REQUIRE(length < static_cast<size_t>(size), "no room for the engine's file");
    std::memcpy(buffer, fuzzengine::kEngineFile, length + 1);
    return true;
}

}  // namespace connector
