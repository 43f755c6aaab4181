// Runs one measured loop of calls, for callgrind to count.
//
//   instruction_count_probe LIBRARY ENGINE SCENARIO CALLS
//
// SCENARIO is direct-play, forwarded-play or load-wave. Callgrind is told to
// count only inside the scenario's loop function (--toggle-collect=NAME,
// names below); the check runs each scenario at two loop lengths, so that
// what a run pays once (lazy binding, the first touch of a page) cancels out.

#include "BenchHost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define PROBE_LOOP extern "C" __attribute__((noinline))

// The reference: the engine's entry called through its address.
PROBE_LOOP int countDirectPlays(PlayEntry play, int soundId, int calls)
{
    int result = 0;
    for (int i = 0; i < calls; ++i)
        result = play(soundId, 1, 1, 255, 0);
    return result;
}

// The same play, as a host makes it: slot 8 of the instance.
PROBE_LOOP int countForwardedPlays(DynamicKelvara_DLL* instance, int soundId, int calls)
{
    int result = 0;
    for (int i = 0; i < calls; ++i)
        result = instance->PlayVesselWave(soundId, 1, 1, 255, 0);
    return result;
}

// Slot 7 with the default directory in force: composes the path each time.
PROBE_LOOP int countWaveLoads(DynamicKelvara_DLL* instance, int soundId, int calls)
{
    int result = 0;
    for (int i = 0; i < calls; ++i)
        result = instance->LoadVesselWave(soundId, 1, kBenchWaveName, 1);
    return result;
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s LIBRARY ENGINE direct-play|forwarded-play|load-wave CALLS\n",
                     argv[0]);
        return 2;
    }
    const char* scenario = argv[3];
    const int calls = std::atoi(argv[4]);

    BenchHost host;
    const std::string failure = host.open(argv[1], argv[2]);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    DynamicKelvara_DLL& instance = host.instance();
    if (instance.SetMyDefaultWaveDirectory(kBenchDirectory) != 1) {
        std::fprintf(stderr, "the default directory was refused\n");
        return 1;
    }

    int result;
    if (std::strcmp(scenario, "direct-play") == 0)
        result = countDirectPlays(host.directPlay(), host.soundId(), calls);
    else if (std::strcmp(scenario, "forwarded-play") == 0)
        result = countForwardedPlays(&instance, host.soundId(), calls);
    else if (std::strcmp(scenario, "load-wave") == 0)
        result = countWaveLoads(&instance, host.soundId(), calls);
    else {
        std::fprintf(stderr, "unknown scenario %s\n", scenario);
        return 2;
    }
    // A refused call is cheaper than a forwarded one: only calls that reached
    // the engine may be counted.
    if (calls > 0 && result != kTrivialAnswer) {
        std::fprintf(stderr, "%s: the calls did not reach the engine (%d)\n", scenario, result);
        return 1;
    }
    return 0;
}
