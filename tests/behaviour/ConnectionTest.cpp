// Connecting a vessel: finding the engine, binding its entries, and what each
// engine shape leaves usable.

#include "HostFixture.h"

using Connection = HostTest;

TEST_F(Connection, NullHandleFailsAndStillEmptiesTheDirectory)
{
    connectTo("full");
    ASSERT_EQ(host().SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\Ship"), 1);
    EXPECT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    EXPECT_EQ(readLog(), logOf({logtext::kNullHandle}));

    // The entries bound before stay in service; the directory does not.
    EXPECT_EQ(host().LoadVesselWave(1, 1, "a.wav", 1), standInDefaultResult(1));
    EXPECT_STREQ(lastCall().path, "a.wav");
}

TEST_F(Connection, NoEngineLoadedFails)
{
    EXPECT_EQ(host().ConnectToKelvaraDLL(vessel()), -1);
    EXPECT_EQ(readLog(), logOf({logtext::kNotLoaded}));
}

TEST_F(Connection, SoundIdComesBackUnchangedForTheGivenHandle)
{
    loadEngine("full");
    for (int soundId : {0, 59, -7, 123456}) {
        setEngineResult(9, soundId);
        EXPECT_EQ(host().ConnectToKelvaraDLL(vessel()), soundId);
        EXPECT_EQ(lastCall().entry, 9);
        EXPECT_EQ(lastCall().vesselHandle, vessel());
    }
    EXPECT_FALSE(logExists());
}

// What a connection answers and logs for each shape of engine, and which
// entries serve afterwards.
struct ShapeCase {
    const char* shape;
    bool connects;
    std::vector<std::string> log;
    bool loads3d;     // slot 4 reaches the 3D load entry, not the 2D one
    bool sets3d;      // slot 6 reaches its entry
    bool answers3d;   // slot 3 reaches its entry
    bool hasVersion;  // slot 2 asks the engine
};

void PrintTo(const ShapeCase& c, std::ostream* out)
{
    *out << c.shape;
}

class ConnectionShapes : public HostTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ConnectionShapes, ResultLogAndBoundEntries)
{
    const ShapeCase& c = GetParam();
    loadEngine(c.shape);
    const int result = host().ConnectToKelvaraDLL(vessel());
    EXPECT_EQ(result, c.connects ? standInDefaultResult(9) : -1);
    EXPECT_EQ(readLog(), logOf(c.log));

    // Every shape here has the 2D load, which the 3D load falls back on.
    EXPECT_NE(host().LoadVesselWave3d(1, 2, "a.wav", 3, 4), 0);
    EXPECT_EQ(lastCall().entry, c.loads3d ? 12 : 1);
    EXPECT_EQ(host().Set3dWaveParameters(1, 2, 3, 4, 5, 6, 7) != 0, c.sets3d);
    EXPECT_EQ(host().IsKelvara3d() != 0, c.answers3d);
    setEngineVersion(4.75f);
    EXPECT_EQ(host().GetKelvaraVersion(), c.hasVersion ? 4.75f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ConnectionShapes,
    ::testing::Values(
        ShapeCase{"full", true, {}, true, true, true, true},
        ShapeCase{"no11", true, {}, true, true, true, false},
        ShapeCase{"no11to14", true, {logtext::kNo3d}, false, false, false, false},
        ShapeCase{"no12", true, {logtext::kNo3d}, false, true, true, true},
        ShapeCase{"no13", true, {logtext::kNo3d}, true, false, true, true},
        // The 3D entries are looked up before the sound ID entry.
        ShapeCase{"no9", false, {logtext::kNoSoundId}, true, true, true, true},
        // A missing required entry stops the connection before the 3D lookup.
        ShapeCase{"no6", false, {logtext::kRoutinesMissing}, false, false, false, true}),
    [](const ::testing::TestParamInfo<ShapeCase>& test) { return std::string(test.param.shape); });
