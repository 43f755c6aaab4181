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

// The last slot as hosts built with Microsoft's C++ call it when they delete
// an instance through an interface whose destructor is public: one member
// taking flags, freeing when bit 0 is set, answering the instance's address.
class DeletingSlot {
public:
    virtual void slot0() = 0;
    virtual void slot1() = 0;
    virtual void slot2() = 0;
    virtual void slot3() = 0;
    virtual void slot4() = 0;
    virtual void slot5() = 0;
    virtual void slot6() = 0;
    virtual void slot7() = 0;
    virtual void slot8() = 0;
    virtual void slot9() = 0;
    virtual void slot10() = 0;
    virtual void slot11() = 0;
    virtual void slot12() = 0;
    virtual void slot13() = 0;
    virtual void slot14() = 0;
    virtual void slot15() = 0;
    virtual void* scalarDeletingDestructor(unsigned flags) = 0;

protected:
    ~DeletingSlot() = default;
};

TEST_F(Boundary, LastSlotFreesOnlyWithBitZeroAndAnswersTheInstance)
{
    loadEngine("full");
    for (int i = 0; i < 1000; ++i) {
        DynamicKelvara_DLL* instance = createInstance()();
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->ConnectToKelvaraDLL(vessel()), standInDefaultResult(9));
        auto* slots = reinterpret_cast<DeletingSlot*>(instance);
        // Without bit 0 nothing is freed (a double free below otherwise,
        // which the sanitizers and memcheck legs report); the instance holds
        // nothing, so it stays usable until it is freed.
        ASSERT_EQ(slots->scalarDeletingDestructor(0), instance);
        ASSERT_EQ(instance->IsPlayingRadioVesselWave(), standInDefaultResult(6));
        ASSERT_EQ(slots->scalarDeletingDestructor(i % 2 == 0 ? 1u : 3u), instance);
    }
    // The connection belongs to the library, not to the instances.
    EXPECT_EQ(host().PlayVesselWave(1, 1, 0, 0, 0), standInDefaultResult(2));
}
