// The two exported functions and the instance's operations.

#include "DynamicKelvara.h"

#include "../connector/Connector.h"

#include <cstdlib>

void* DynamicKelvara::operator new(std::size_t size) noexcept
{
    return std::malloc(size);
}

void DynamicKelvara::operator delete(void* memory) noexcept
{
    std::free(memory);
}

extern "C" DynamicKelvara_DLL* DYNAMICKELVARA_CALL CreateInstance()
{
    return new DynamicKelvara;  // null when the allocation fails
}

extern "C" void DYNAMICKELVARA_CALL DestroyInstance(DynamicKelvara_DLL* instance)
{
    // Null is fine; the connector's state stays as it is.
    if (instance != nullptr)
        instance->ScalarDeletingDestructor(1);
}

// The last slot is an ordinary member, not a C++ destructor. Most add-ons
// are built with Microsoft's C++, which gives a virtual destructor one slot: a
// member taking a flags argument (popped by the callee on x86) that frees
// the object when bit 0 is set and answers its address. That is what an
// add-on calls when it deletes an instance through a copy of the interface whose
// destructor is public. GCC and Clang would put two argument-less
// destructors there instead, so the slot is written out in Microsoft's shape
// and the compiler's own destructor stays out of the table.
void* DynamicKelvara::ScalarDeletingDestructor(unsigned flags)
{
    this->~DynamicKelvara();
    if (flags & 1u)
        DynamicKelvara::operator delete(this);
    return this;
}

int DynamicKelvara::ConnectToKelvaraDLL(void* vesselHandle)
{
    return connector::ConnectToKelvaraDLL(vesselHandle);
}

int DynamicKelvara::SetMyDefaultWaveDirectory(const char* directory)
{
    return connector::SetMyDefaultWaveDirectory(directory);
}

float DynamicKelvara::GetKelvaraVersion()
{
    return connector::GetKelvaraVersion();
}

int DynamicKelvara::IsKelvara3d()
{
    return connector::IsKelvara3d();
}

int DynamicKelvara::LoadVesselWave3d(int soundId, int waveNumber, const char* fileName,
                                     int waveType, int arg3d)
{
    return connector::LoadVesselWave3d(soundId, waveNumber, fileName, waveType, arg3d);
}

int DynamicKelvara::LoadVesselWave3dEx(int soundId, int waveNumber, const char* fileName,
                                       int waveType, int arg3dA, int arg3dB)
{
    return connector::LoadVesselWave3dEx(soundId, waveNumber, fileName, waveType, arg3dA, arg3dB);
}

int DynamicKelvara::Set3dWaveParameters(int soundId, int waveNumber, int value1, int value2,
                                        int value3, int value4, int value5)
{
    return connector::Set3dWaveParameters(soundId, waveNumber, value1, value2, value3, value4,
                                          value5);
}

int DynamicKelvara::LoadVesselWave(int soundId, int waveNumber, const char* fileName,
                                   int waveType)
{
    return connector::LoadVesselWave(soundId, waveNumber, fileName, waveType);
}

int DynamicKelvara::PlayVesselWave(int soundId, int waveNumber, int play1, int play2, int play3)
{
    return connector::PlayVesselWave(soundId, waveNumber, play1, play2, play3);
}

int DynamicKelvara::StopVesselWave(int soundId, int waveNumber)
{
    return connector::StopVesselWave(soundId, waveNumber);
}

int DynamicKelvara::IsPlayingVesselWave(int soundId, int waveNumber)
{
    return connector::IsPlayingVesselWave(soundId, waveNumber);
}

int DynamicKelvara::PlayVesselExclusiveWave(int soundId, int waveNumber, int play)
{
    return connector::PlayVesselExclusiveWave(soundId, waveNumber, play);
}

int DynamicKelvara::ReplaceStockSound(int soundId, const char* fileName, int stockSelector)
{
    return connector::ReplaceStockSound(soundId, fileName, stockSelector);
}

int DynamicKelvara::SoundOption(int soundId, int option, int value)
{
    return connector::SoundOption(soundId, option, value);
}

int DynamicKelvara::IsPlayingRadioVesselWave()
{
    return connector::IsPlayingRadioVesselWave();
}

int DynamicKelvara::SetFrequency(int value)
{
    return connector::SetFrequency(value);
}
