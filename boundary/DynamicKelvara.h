// DynamicKelvara.h - the instance add-ons are given. It holds nothing: each
// operation is one call to the connector operation of the same name, with
// the same arguments, and returns its result unchanged.

#ifndef BOUNDARY_DYNAMICKELVARA_H
#define BOUNDARY_DYNAMICKELVARA_H

#include "DynamicKelvara_DLL.h"

#include <cstddef>

class DynamicKelvara final : public DynamicKelvara_DLL {
public:
    // The instance's own allocation, over the C run-time's malloc and free:
    // the library carries no C++ run-time, and no exception may reach the
    // add-on. Being noexcept, it may fail with null, and `new DynamicKelvara`
    // then gives null instead of constructing. The last slot, which
    // DestroyInstance and an add-on's `delete` reach through the table, frees
    // through the matching operator delete, whichever program the class is
    // built into.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* memory) noexcept;

    int ConnectToKelvaraDLL(void* vesselHandle) override;
    int SetMyDefaultWaveDirectory(const char* directory) override;
    float GetKelvaraVersion() override;
    int IsKelvara3d() override;
    int LoadVesselWave3d(int soundId, int waveNumber, const char* fileName, int waveType,
                         int arg3d) override;
    int LoadVesselWave3dEx(int soundId, int waveNumber, const char* fileName, int waveType,
                           int arg3dA, int arg3dB) override;
    int Set3dWaveParameters(int soundId, int waveNumber, int value1, int value2, int value3,
                            int value4, int value5) override;
    int LoadVesselWave(int soundId, int waveNumber, const char* fileName, int waveType) override;
    int PlayVesselWave(int soundId, int waveNumber, int play1, int play2, int play3) override;
    int StopVesselWave(int soundId, int waveNumber) override;
    int IsPlayingVesselWave(int soundId, int waveNumber) override;
    int PlayVesselExclusiveWave(int soundId, int waveNumber, int play) override;
    int ReplaceStockSound(int soundId, const char* fileName, int stockSelector) override;
    int SoundOption(int soundId, int option, int value) override;
    int IsPlayingRadioVesselWave() override;
    int SetFrequency(int value) override;

protected:
    // Slot 16: ends the instance, frees it when bit 0 of `flags` is set, and
    // answers the instance's address.
    void* ScalarDeletingDestructor(unsigned flags) override;
};

#endif
