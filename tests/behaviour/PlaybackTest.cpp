// Playback, queries, options and the version.

#include "HostFixture.h"

#include <climits>

namespace {

// Copies only the argCount values in use, so comparing the result with an expected vector checks
// the number of arguments as well as their values.
std::vector<int> argsOf(const StandInCall& call)
{
    return std::vector<int>(call.args, call.args + call.argCount);
}

}  // namespace

// One guarded forward: a call through the interface, the entry it must reach
// and the arguments that entry must receive.
struct ForwardCase {
    const char* name;
    // A plain function pointer, which the captureless lambdas of the table convert to; they cannot
    // capture the host, so it comes in as a parameter.
    int (*call)(DynamicKelvara_DLL&, int first, int second);
    int entry;
    std::vector<int> (*expected)(int first, int second);
    bool guardsWaveNumber;  // second number is a wave number, else an option number
};

void PrintTo(const ForwardCase& c, std::ostream* out)
{
    *out << c.name;
}

class Forwards : public HostTest, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(Forwards, ReachTheirEntryOnlyInsideTheLimits)
{
    const ForwardCase& c = GetParam();
    connectTo("full");
    // -424242 is neither the 0 of a refused call nor an entry's default result, so getting it back
    // shows that the engine's answer is passed on unchanged.
    setEngineResult(c.entry, -424242);

    // Both corners of the accepted range are tried: sound 0 with number 1, and sound 59 with
    // number 60 for a wave or 24 for an option.
    const int lastSecond = c.guardsWaveNumber ? 60 : 24;
    for (auto [first, second] : {std::pair{0, 1}, std::pair{59, lastSecond}}) {
        EXPECT_EQ(c.call(host(), first, second), -424242);
        EXPECT_EQ(lastCall().entry, c.entry);
        EXPECT_EQ(argsOf(lastCall()), c.expected(first, second));
    }
    // Connecting has already reached the engine, so the count is taken here and must not move
    // during the refusals. Each pair breaks one limit: -1 and 60 lie just outside 0-59, and 0 and
    // 61 (25 for an option) just outside 1-60 (1-24).
    const int callsBefore = engineCalls();
    for (auto [first, second] : {std::pair{-1, 1}, std::pair{60, 1}, std::pair{INT_MIN, 1},
                                 std::pair{0, 0}, std::pair{0, lastSecond + 1},
                                 std::pair{0, INT_MAX}})
        EXPECT_EQ(c.call(host(), first, second), 0) << first << "/" << second;
    EXPECT_EQ(engineCalls(), callsBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Playback, Forwards,
    ::testing::Values(
        ForwardCase{"Play",
                    [](DynamicKelvara_DLL& h, int s, int w) { return h.PlayVesselWave(s, w, 7, -8, 9); },
                    2, [](int s, int w) { return std::vector<int>{s, w, 7, -8, 9}; }, true},
        ForwardCase{"PlayExclusive",
                    [](DynamicKelvara_DLL& h, int s, int w) { return h.PlayVesselExclusiveWave(s, w, 200); },
                    3, [](int s, int w) { return std::vector<int>{s, w, 0, 200, 0}; }, true},
        ForwardCase{"Stop",
                    [](DynamicKelvara_DLL& h, int s, int w) { return h.StopVesselWave(s, w); },
                    4, [](int s, int w) { return std::vector<int>{s, w}; }, true},
        ForwardCase{"IsPlaying",
                    [](DynamicKelvara_DLL& h, int s, int w) { return h.IsPlayingVesselWave(s, w); },
                    5, [](int s, int w) { return std::vector<int>{s, w}; }, true},
        ForwardCase{"Set3dParameters",
                    [](DynamicKelvara_DLL& h, int s, int w) {
                        // The extremes among the later arguments must arrive as they are: only the
                        // first two numbers have limits.
                        return h.Set3dWaveParameters(s, w, 1, -2, 3, INT_MIN, INT_MAX);
                    },
                    13, [](int s, int w) { return std::vector<int>{s, w, 1, -2, 3, INT_MIN, INT_MAX}; },
                    true},
        ForwardCase{"SoundOption",
                    [](DynamicKelvara_DLL& h, int s, int o) { return h.SoundOption(s, o, -1); },
                    7, [](int s, int o) { return std::vector<int>{s, o, -1}; }, false}),
    [](const ::testing::TestParamInfo<ForwardCase>& test) { return std::string(test.param.name); });

TEST_F(HostTest, UnguardedQueriesPassAnyValue)
{
    connectTo("full");
    for (int value : {INT_MIN, -1, 0, 44100, INT_MAX}) {
        EXPECT_EQ(host().SetFrequency(value), standInDefaultResult(8));
        EXPECT_EQ(argsOf(lastCall()), std::vector<int>{value});
    }
    setEngineResult(6, -6);
    EXPECT_EQ(host().IsPlayingRadioVesselWave(), -6);
    EXPECT_EQ(lastCall().entry, 6);
    // 0 is also the answer of a refused call, so it is the recorded entry number that proves the
    // engine was asked.
    setEngineResult(14, 0);
    EXPECT_EQ(host().IsKelvara3d(), 0);
    EXPECT_EQ(lastCall().entry, 14);
}

TEST_F(HostTest, VersionComesFromTheEngineOrTheProbeFile)
{
    // Without an engine the answer is 0 until the probe file exists and 3 afterwards. The file
    // stays for the rest of the test, so the last step also shows that an engine's own version
    // wins over it.
    EXPECT_EQ(host().GetKelvaraVersion(), 0.0f);
    createProbeFile();
    EXPECT_EQ(host().GetKelvaraVersion(), 3.0f);

    // An engine without the version entry leaves the probe file to decide.
    connectTo("no11to14");
    EXPECT_EQ(host().GetKelvaraVersion(), 3.0f);
    // Still entry 9, the one the connection calls: the version query reached no entry after it.
    EXPECT_EQ(lastCall().entry, 9);

    connectTo("full");
    setEngineVersion(5.25f);
    EXPECT_EQ(host().GetKelvaraVersion(), 5.25f);
    EXPECT_EQ(lastCall().entry, 11);
}
