// The exported pair and the instances they hand out.

#include "HostFixture.h"

using Boundary = HostTest;

TEST_F(Boundary, InstancesAreDistinctAndNullIsIgnoredOnDestroy)
{
    DynamicKelvara_DLL* first = newInstance();
    DynamicKelvara_DLL* second = newInstance();
    EXPECT_NE(first, second);

    destroyInstance()(nullptr);
    EXPECT_EQ(first->IsPlayingRadioVesselWave(), 0);
}

TEST_F(Boundary, InstancesShareOneConnection)
{
    loadEngine("full");
    DynamicKelvara_DLL* first = newInstance();
    DynamicKelvara_DLL* second = newInstance();
    ASSERT_EQ(first->ConnectToKelvaraDLL(vessel()), standInDefaultResult(9));

    // A directory set through one instance is used by the other.
    ASSERT_EQ(first->SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\MyShip"), 1);
    EXPECT_EQ(second->LoadVesselWave(4, 2, "engine.wav", 1), standInDefaultResult(1));
    EXPECT_STREQ(lastCall().path, "Sound\\_CustomVesselsSounds\\MyShip\\engine.wav");

    // Connecting through the other one empties it for both.
    ASSERT_EQ(second->ConnectToKelvaraDLL(vessel()), standInDefaultResult(9));
    EXPECT_EQ(first->LoadVesselWave(4, 2, "engine.wav", 1), standInDefaultResult(1));
    EXPECT_STREQ(lastCall().path, "engine.wav");
}

TEST_F(Boundary, ConnectionOutlivesEveryInstance)
{
    loadEngine("full");
    const auto create = createInstance();
    const auto destroy = destroyInstance();

    DynamicKelvara_DLL* first = create();
    ASSERT_EQ(first->ConnectToKelvaraDLL(vessel()), standInDefaultResult(9));
    ASSERT_EQ(first->SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\A\\"), 1);
    destroy(first);

    DynamicKelvara_DLL* later = create();
    EXPECT_EQ(later->PlayVesselWave(1, 1, 0, 0, 0), standInDefaultResult(2));
    EXPECT_EQ(later->LoadVesselWave(1, 1, "b.wav", 0), standInDefaultResult(1));
    EXPECT_STREQ(lastCall().path, "Sound\\_CustomVesselsSounds\\A\\b.wav");
    destroy(later);
}

TEST_F(Boundary, EverySlotRefusesBeforeAnyConnection)
{
    loadEngine("full");
    DynamicKelvara_DLL& h = host();
    EXPECT_EQ(h.IsKelvara3d(), 0);
    EXPECT_EQ(h.LoadVesselWave3d(1, 1, "a.wav", 1, 1), 0);
    EXPECT_EQ(h.LoadVesselWave3dEx(1, 1, "a.wav", 1, 1, 1), 0);
    EXPECT_EQ(h.Set3dWaveParameters(1, 1, 1, 2, 3, 4, 5), 0);
    EXPECT_EQ(h.LoadVesselWave(1, 1, "a.wav", 1), 0);
    EXPECT_EQ(h.PlayVesselWave(1, 1, 1, 1, 1), 0);
    EXPECT_EQ(h.StopVesselWave(1, 1), 0);
    EXPECT_EQ(h.IsPlayingVesselWave(1, 1), 0);
    EXPECT_EQ(h.PlayVesselExclusiveWave(1, 1, 1), 0);
    EXPECT_EQ(h.ReplaceStockSound(1, "a.wav", 1), 0);
    EXPECT_EQ(h.SoundOption(1, 1, 1), 0);
    EXPECT_EQ(h.IsPlayingRadioVesselWave(), 0);
    EXPECT_EQ(h.SetFrequency(440), 0);
    EXPECT_EQ(h.GetKelvaraVersion(), 0.0f);
    EXPECT_EQ(engineCalls(), 0);
    EXPECT_FALSE(logExists());
}
