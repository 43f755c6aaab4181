// BenchHost.h - a host process as the measurements need it: the trivial
// engine loaded first, as the host simulator loads its engine, then the
// library, one instance of it, connected.

#ifndef BENCH_BENCHHOST_H
#define BENCH_BENCHHOST_H

#include "DynamicKelvara_DLL.h"
#include "LoadedLibrary.h"
#include "TrivialEngine.h"

#include <string>

// The load the figures quote: a 22-character name under a 34-character
// default directory (closing backslash included).
constexpr const char kBenchDirectory[] = "Sound\\_CustomVesselsSounds\\Heron1\\";
constexpr const char kBenchWaveName[] = "main_engine_ignite.wav";
static_assert(sizeof(kBenchDirectory) - 1 == 34, "the quoted directory has 34 characters");
static_assert(sizeof(kBenchWaveName) - 1 == 22, "the quoted name has 22 characters");

// The engine's play entry, called directly by the reference measurement.
using PlayEntry = int (*)(int soundId, int waveNumber, int play1, int play2, int play3);

class BenchHost {
public:
    BenchHost() = default;
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;
    ~BenchHost()
    {
        if (instance_ != nullptr)
            destroy_(instance_);
    }

    // Loads both, makes the instance and connects it; the reason on failure.
    std::string open(const std::string& libraryPath, const std::string& enginePath)
    {
        if (!engine_.open(enginePath))
            return enginePath + ": " + LoadedLibrary::lastError();
        play_ = engine_.find<PlayEntry>("PlayVesselWaveKelvara3");
        if (play_ == nullptr)
            return enginePath + ": no PlayVesselWaveKelvara3";
        if (!library_.open(libraryPath))
            return libraryPath + ": " + LoadedLibrary::lastError();
        const auto create = library_.find<DynamicKelvaraCreateInstanceFn>("CreateInstance");
        destroy_ = library_.find<DynamicKelvaraDestroyInstanceFn>("DestroyInstance");
        if (create == nullptr || destroy_ == nullptr)
            return libraryPath + ": the entry pair is missing";
        instance_ = create();
        if (instance_ == nullptr)
            return "CreateInstance answered null";
        soundId_ = instance_->ConnectToKelvaraDLL(vessel());
        if (soundId_ != kTrivialSoundId)
            return "the connection to the trivial engine failed";
        return {};
    }

    DynamicKelvara_DLL& instance() const { return *instance_; }
    PlayEntry directPlay() const { return play_; }
    int soundId() const { return soundId_; }
    static void* vessel()
    {
        static int vesselStandIn;
        return &vesselStandIn;
    }

private:
    LoadedLibrary engine_;
    LoadedLibrary library_;
    DynamicKelvaraDestroyInstanceFn destroy_ = nullptr;
    DynamicKelvara_DLL* instance_ = nullptr;
    PlayEntry play_ = nullptr;
    int soundId_ = -1;
};

#endif
