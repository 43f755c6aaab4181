// Times calls through the release library, as a host makes them, against the
// same engine entry called directly, all in one run, and prints each as a
// ratio to the direct call. The engine is the trivial one, so the ratios show
// what the library adds. Read the ratios rather than the times: they survive
// a noisy machine far better.
//
//   forwarding_benchmark [--library=PATH] [--engine=PATH] [Google Benchmark flags]

#include "BenchHost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>  // getpid, isatty

namespace fs = std::filesystem;

namespace {

// The library again, from a copy of its file: a module of its own whose
// connector has never seen an engine, as in a process without one.
class UnconnectedLibrary {
public:
    UnconnectedLibrary() = default;
    UnconnectedLibrary(const UnconnectedLibrary&) = delete;
    UnconnectedLibrary& operator=(const UnconnectedLibrary&) = delete;
    ~UnconnectedLibrary()
    {
        if (instance_ != nullptr)
            destroy_(instance_);
        library_.close();
        if (!folder_.empty()) {
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
        }
    }

    std::string open(const std::string& libraryPath)
    {
        std::error_code error;
        folder_ = fs::temp_directory_path(error) /
                  ("dynamickelvara-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_, error);
        const fs::path copy = folder_ / fs::path(libraryPath).filename();
        if (error || !fs::copy_file(libraryPath, copy, fs::copy_options::overwrite_existing, error))
            return "cannot copy " + libraryPath + ": " + error.message();
        if (!library_.open(copy.string()))
            return copy.string() + ": " + LoadedLibrary::lastError();
        const auto create = library_.find<DynamicKelvaraCreateInstanceFn>("CreateInstance");
        destroy_ = library_.find<DynamicKelvaraDestroyInstanceFn>("DestroyInstance");
        instance_ = create != nullptr && destroy_ != nullptr ? create() : nullptr;
        return instance_ != nullptr ? std::string() : "no instance from the copy";
    }

    DynamicKelvara_DLL& instance() const { return *instance_; }

private:
    fs::path folder_;
    LoadedLibrary library_;
    DynamicKelvaraDestroyInstanceFn destroy_ = nullptr;
    DynamicKelvara_DLL* instance_ = nullptr;
};

BenchHost* host;
UnconnectedLibrary* unconnected;

constexpr const char kReference[] = "PlayVesselWave/direct";

void directPlay(benchmark::State& state)
{
    const PlayEntry play = host->directPlay();
    const int soundId = host->soundId();
    for (auto _ : state)
        benchmark::DoNotOptimize(play(soundId, 1, 1, 255, 0));
}

void forwardedPlay(benchmark::State& state)
{
    DynamicKelvara_DLL& sound = host->instance();
    const int soundId = host->soundId();
    for (auto _ : state)
        benchmark::DoNotOptimize(sound.PlayVesselWave(soundId, 1, 1, 255, 0));
}

void refusedPlay(benchmark::State& state)
{
    DynamicKelvara_DLL& sound = host->instance();
    const int soundId = host->soundId();
    for (auto _ : state)
        benchmark::DoNotOptimize(sound.PlayVesselWave(soundId, 0, 1, 255, 0));  // wave 0
}

void loadUnderDirectory(benchmark::State& state)
{
    DynamicKelvara_DLL& sound = host->instance();
    const int soundId = host->soundId();
    if (sound.SetMyDefaultWaveDirectory(kBenchDirectory) != 1) {
        state.SkipWithError("the default directory was refused");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(sound.LoadVesselWave(soundId, 1, kBenchWaveName, 1));
}

void connect(benchmark::State& state)
{
    DynamicKelvara_DLL& sound = host->instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(sound.ConnectToKelvaraDLL(BenchHost::vessel()));
}

void versionWithoutEngine(benchmark::State& state)
{
    DynamicKelvara_DLL& sound = unconnected->instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(sound.GetKelvaraVersion());
}

// The console table, then each benchmark's time as a ratio to the reference.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    RatioReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // With repetitions, the median stands for the benchmark.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const std::string& name = run.run_name.function_name;
            if (nanoseconds_.count(name) == 0)
                order_.push_back(name);
            // CPU time: on a busy machine it counts only this program's work.
            nanoseconds_[name] = run.GetAdjustedCPUTime() /
                                 benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        }
    }

    void printRatios() const
    {
        const auto reference = nanoseconds_.find(kReference);
        if (reference == nanoseconds_.end() || reference->second <= 0) {
            std::printf("\n(no ratios: %s was not run)\n", kReference);
            return;
        }
        std::printf("\nEach call as a ratio to the engine entry called directly (CPU time):\n");
        for (const std::string& name : order_) {
            const double nanoseconds = nanoseconds_.at(name);
            std::printf("  %-32s %10.1f ns %10.2f\n", name.c_str(), nanoseconds,
                        nanoseconds / reference->second);
        }
    }

private:
    std::vector<std::string> order_;
    std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string libraryPath = DYNAMICKELVARA_BENCH_LIBRARY;
    std::string enginePath = DYNAMICKELVARA_BENCH_ENGINE;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--library=", 10) == 0)
            libraryPath = argv[i] + 10;
        else if (std::strncmp(argv[i], "--engine=", 9) == 0)
            enginePath = argv[i] + 9;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    BenchHost connected;
    UnconnectedLibrary withoutEngine;
    std::string failure = connected.open(libraryPath, enginePath);
    if (failure.empty())
        failure = withoutEngine.open(libraryPath);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }
    host = &connected;
    unconnected = &withoutEngine;

    benchmark::RegisterBenchmark(kReference, directPlay);
    benchmark::RegisterBenchmark("PlayVesselWave/forwarded", forwardedPlay);
    benchmark::RegisterBenchmark("PlayVesselWave/refused", refusedPlay);
    benchmark::RegisterBenchmark("LoadVesselWave/underDirectory", loadUnderDirectory);
    benchmark::RegisterBenchmark("ConnectToKelvaraDLL", connect);
    benchmark::RegisterBenchmark("GetKelvaraVersion/noEngine", versionWithoutEngine);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
