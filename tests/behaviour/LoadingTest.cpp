// Loading waves (2D and 3D) and replacing stock sounds.

#include "HostFixture.h"

#include <climits>

namespace {

// Copies only the arguments the call recorded, so comparing the result with a list checks their
// number as well as their values.
std::vector<int> argsOf(const StandInCall& call)
{
    return std::vector<int>(call.args, call.args + call.argCount);
}

// Sound ID and wave number pairs on both sides of their limits.
struct Numbers {
    int soundId;
    int waveNumber;
    bool inRange;
};
// Sound IDs run from 0 to 59 and wave numbers from 1 to 60. Each refused pair breaks just one of
// the two limits, so neither check can hide the lack of the other.
const Numbers kNumbers[] = {
    {0, 1, true},    {59, 60, true}, {4, 2, true},        {-1, 1, false},      {60, 1, false},
    {0, 0, false},   {0, 61, false}, {INT_MIN, 1, false}, {1, INT_MAX, false}, {75, 1, false},
};

}  // namespace

using Loading = HostTest;

// Wave type 99 must arrive unchanged: the 2D load puts no limit on it, unlike the 3D loads.
TEST_F(Loading, LoadVesselWaveChecksNumbersAndPassesTheTypeOn)
{
    connectTo("full");
    for (const Numbers& n : kNumbers) {
        for (int waveType : {0, 1, 99}) {
            SCOPED_TRACE(testing::Message() << n.soundId << "/" << n.waveNumber << "/" << waveType);
            const int callsBefore = engineCalls();
            const int result = host().LoadVesselWave(n.soundId, n.waveNumber, "a.wav", waveType);
            if (!n.inRange) {
                EXPECT_EQ(result, 0);
                // The zero alone would not show who refused; the unchanged count shows that the
                // engine was never asked.
                EXPECT_EQ(engineCalls(), callsBefore);
                continue;
            }
            EXPECT_EQ(result, standInDefaultResult(1));
            EXPECT_EQ(lastCall().entry, 1);
            EXPECT_EQ(argsOf(lastCall()), (std::vector<int>{n.soundId, n.waveNumber, waveType}));
        }
    }
}

TEST_F(Loading, EngineGetsTheLibrarysCopyAndItsResultComesBack)
{
    connectTo("full");
    const char name[] = "engine.wav";
    // An unusual negative value shows that the result is handed back as it is, not turned into a
    // success flag.
    setEngineResult(1, -12345);
    EXPECT_EQ(host().LoadVesselWave(4, 2, name, 1), -12345);
    EXPECT_STREQ(lastCall().path, "engine.wav");
    // Same text at another address: the engine was given a copy, not the caller's buffer.
    EXPECT_NE(lastCall().pathPointer, name);

    // A null name loads the empty path.
    EXPECT_EQ(host().LoadVesselWave(4, 2, nullptr, 1), -12345);
    EXPECT_NE(lastCall().pathPointer, nullptr);
    EXPECT_STREQ(lastCall().path, "");
}

// The last recorded argument tells the variants apart, 0 for LoadVesselWave3d and 1 for
// LoadVesselWave3dEx. The plain form sends its single value twice, hence -9, -9.
TEST_F(Loading, ThreeDLoadsForwardTheirArgumentsAndVariant)
{
    connectTo("full");
    // No trailing backslash here, so the library has to put one between folder and file name.
    ASSERT_EQ(host().SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\S"), 1);
    setEngineResult(12, -3);
    EXPECT_EQ(host().LoadVesselWave3d(59, 60, "a.wav", 7, -9), -3);
    EXPECT_EQ(argsOf(lastCall()), (std::vector<int>{59, 60, 7, -9, -9, 0}));
    EXPECT_STREQ(lastCall().path, "Sound\\_CustomVesselsSounds\\S\\a.wav");
    EXPECT_EQ(host().LoadVesselWave3dEx(0, 1, "b.wav", 1, 11, 22), -3);
    EXPECT_EQ(argsOf(lastCall()), (std::vector<int>{0, 1, 1, 11, 22, 1}));
    EXPECT_STREQ(lastCall().path, "Sound\\_CustomVesselsSounds\\S\\b.wav");
}

TEST_F(Loading, ThreeDLoadsRefuseWhatTheEngineMustNotSee)
{
    connectTo("full");
    struct Refused {
        int soundId, waveNumber;
        const char* name;
        int waveType, argA, argB;
    };
    // Each row breaks one rule: a wave type from 1 to 7, both further arguments nonzero, a name
    // that is not null, and the two number limits.
    const Refused cases[] = {
        {1, 1, "a.wav", 0, 1, 1}, {1, 1, "a.wav", 8, 1, 1},  {1, 1, "a.wav", 1, 0, 1},
        {1, 1, "a.wav", 1, 1, 0}, {1, 1, nullptr, 1, 1, 1},  {-1, 1, "a.wav", 1, 1, 1},
        {60, 1, "a.wav", 1, 1, 1}, {1, 0, "a.wav", 1, 1, 1}, {1, 61, "a.wav", 1, 1, 1},
    };
    for (const Refused& r : cases) {
        EXPECT_EQ(host().LoadVesselWave3dEx(r.soundId, r.waveNumber, r.name, r.waveType, r.argA,
                                            r.argB),
                  0);
        // The plain form takes one value for both arguments, so only rows where they are equal can
        // be repeated with it. Its zero case follows the loop.
        if (r.argA == r.argB) {
            EXPECT_EQ(host().LoadVesselWave3d(r.soundId, r.waveNumber, r.name, r.waveType, r.argA),
                      0);
        }
    }
    EXPECT_EQ(host().LoadVesselWave3d(1, 1, "a.wav", 1, 0), 0);
    EXPECT_EQ(engineCalls(), 1);  // the connection's own call
}

// Without the 3D load entry both 3D loads act exactly as the 2D load, limits
// included: an out-of-range sound ID never reaches the engine.
TEST_F(Loading, ThreeDLoadsFallBackToThe2DLoadWithItsLimits)
{
    connectTo("no12");
    for (const Numbers& n : kNumbers) {
        SCOPED_TRACE(testing::Message() << n.soundId << "/" << n.waveNumber);
        const int callsBefore = engineCalls();
        // Type 99 and a zero argument would be refused by the 3D rules. Here they pass, and the
        // engine sees only the three numbers of a 2D load.
        const int one = host().LoadVesselWave3d(n.soundId, n.waveNumber, "a.wav", 99, 0);
        const int two = host().LoadVesselWave3dEx(n.soundId, n.waveNumber, "a.wav", 99, 5, 0);
        if (!n.inRange) {
            EXPECT_EQ(one, 0);
            EXPECT_EQ(two, 0);
            EXPECT_EQ(engineCalls(), callsBefore);
            continue;
        }
        EXPECT_EQ(one, standInDefaultResult(1));
        EXPECT_EQ(two, standInDefaultResult(1));
        EXPECT_EQ(lastCall().entry, 1);
        EXPECT_EQ(argsOf(lastCall()), (std::vector<int>{n.soundId, n.waveNumber, 99}));
        EXPECT_STREQ(lastCall().path, "a.wav");
    }
    // A null name follows the 2D rule too: it loads the empty path instead of being refused.
    EXPECT_EQ(host().LoadVesselWave3d(1, 1, nullptr, 1, 1), standInDefaultResult(1));
    EXPECT_STREQ(lastCall().path, "");
}

// The folder already ends in a backslash and must not gain a second one. The last argument, -77,
// goes through unchanged, while a null name is refused, unlike in the 2D load.
TEST_F(Loading, ReplaceStockSoundComposesAndChecksTheSoundId)
{
    connectTo("full");
    ASSERT_EQ(host().SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\MyShip\\"), 1);
    for (int soundId : {0, 59}) {
        EXPECT_EQ(host().ReplaceStockSound(soundId, "beep.wav", -77), standInDefaultResult(10));
        EXPECT_EQ(argsOf(lastCall()), (std::vector<int>{soundId, -77}));
        EXPECT_STREQ(lastCall().path, "Sound\\_CustomVesselsSounds\\MyShip\\beep.wav");
    }
    const int callsBefore = engineCalls();
    EXPECT_EQ(host().ReplaceStockSound(-1, "beep.wav", 1), 0);
    EXPECT_EQ(host().ReplaceStockSound(60, "beep.wav", 1), 0);
    EXPECT_EQ(host().ReplaceStockSound(1, nullptr, 1), 0);
    EXPECT_EQ(engineCalls(), callsBefore);
}
