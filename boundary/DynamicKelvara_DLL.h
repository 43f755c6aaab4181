// DynamicKelvara_DLL.h - the one header a host compiles against.
//
// DynamicKelvara gives a vessel add-on sound through the sound engine
// "Kelvara.dll" that the host simulator has already loaded. A host loads
// DynamicKelvara.dll (or DynamicKelvaraD.dll) at run time, looks up the two
// exported functions below by name and talks to the returned instance through
// the virtual operations of DynamicKelvara_DLL.
//
// Usual order: CreateInstance, ConnectToKelvaraDLL (keep the sound ID),
// optionally SetMyDefaultWaveDirectory, load waves, play / stop / query,
// DestroyInstance. Every operation answers 0 when it refuses a request or
// when the engine lacks the entry it needs; ConnectToKelvaraDLL answers -1
// when the connection fails. Failed connections and refused directories are
// written to "Kelvara_Log.txt" in the current directory.
//
// Integers are signed 32-bit, texts are NUL-terminated 8-bit strings.
// Sound IDs run 0 to 59, wave numbers 1 to 60.

#ifndef DYNAMICKELVARA_DLL_H
#define DYNAMICKELVARA_DLL_H

#if defined(_WIN32)
#define DYNAMICKELVARA_CALL __cdecl
#else
#define DYNAMICKELVARA_CALL
#endif

#if defined(DYNAMICKELVARA_BUILDING)
#if defined(_WIN32)
#define DYNAMICKELVARA_EXPORT __declspec(dllexport)
#else
#define DYNAMICKELVARA_EXPORT __attribute__((visibility("default")))
#endif
#else
#define DYNAMICKELVARA_EXPORT
#endif

class DynamicKelvara_DLL;

extern "C" {
// Makes a new instance; null when it cannot be allocated.
DYNAMICKELVARA_EXPORT DynamicKelvara_DLL* DYNAMICKELVARA_CALL CreateInstance();
// Gives an instance back. Null is ignored. Never delete an instance yourself.
DYNAMICKELVARA_EXPORT void DYNAMICKELVARA_CALL DestroyInstance(DynamicKelvara_DLL* instance);
}

// The types to cast the results of GetProcAddress / dlsym to.
typedef DynamicKelvara_DLL*(DYNAMICKELVARA_CALL* DynamicKelvaraCreateInstanceFn)();
typedef void(DYNAMICKELVARA_CALL* DynamicKelvaraDestroyInstanceFn)(DynamicKelvara_DLL*);

// Hosts call these by position in the table of virtual operations: the order
// below is the binary contract. Never reorder, insert, overload or remove.
// Instances hold no data; every instance shares the library's one connection.
class DynamicKelvara_DLL {
public:
    // Slot 0. Binds the engine's entries and empties the default directory.
    // Returns the vessel's sound ID as the engine gives it, or -1.
    virtual int ConnectToKelvaraDLL(void* vesselHandle) = 0;
    // Slot 1. The directory must start with "Sound\_CustomVesselsSounds\"
    // (any letter case). 1 accepted, 0 refused (the directory in force stays).
    virtual int SetMyDefaultWaveDirectory(const char* directory) = 0;
    // Slot 2. The engine's version; without a connected engine 3.0 when
    // "Sound/cfg/Kelvara3.cfg" exists, else 0.0.
    virtual float GetKelvaraVersion() = 0;
    // Slot 3. The engine's answer, 0 when the engine has no 3D support.
    virtual int IsKelvara3d() = 0;
    // Slot 4. Loads a 3D wave; waveType 1 to 7, arg3d non-zero. Without 3D
    // support it loads the wave as LoadVesselWave would.
    virtual int LoadVesselWave3d(int soundId, int waveNumber, const char* fileName, int waveType,
                                 int arg3d) = 0;
    // Slot 5. As slot 4 with two non-zero 3D arguments.
    virtual int LoadVesselWave3dEx(int soundId, int waveNumber, const char* fileName,
                                   int waveType, int arg3dA, int arg3dB) = 0;
    // Slot 6. Five values handed to the engine's 3D parameters.
    virtual int Set3dWaveParameters(int soundId, int waveNumber, int value1, int value2,
                                    int value3, int value4, int value5) = 0;
    // Slot 7. Loads a wave file (prefixed with the default directory) into a slot.
    virtual int LoadVesselWave(int soundId, int waveNumber, const char* fileName,
                               int waveType) = 0;
    // Slot 8.
    virtual int PlayVesselWave(int soundId, int waveNumber, int play1, int play2, int play3) = 0;
    // Slot 9.
    virtual int StopVesselWave(int soundId, int waveNumber) = 0;
    // Slot 10.
    virtual int IsPlayingVesselWave(int soundId, int waveNumber) = 0;
    // Slot 11.
    virtual int PlayVesselExclusiveWave(int soundId, int waveNumber, int play) = 0;
    // Slot 12. Puts a file of the vessel's in place of one of the engine's stock sounds.
    virtual int ReplaceStockSound(int soundId, const char* fileName, int stockSelector) = 0;
    // Slot 13. Option numbers 1 to 24.
    virtual int SoundOption(int soundId, int option, int value) = 0;
    // Slot 14.
    virtual int IsPlayingRadioVesselWave() = 0;
    // Slot 15.
    virtual int SetFrequency(int value) = 0;

protected:
    // Last slot. Protected: instances are given back through DestroyInstance,
    // which frees them inside the library that allocated them.
#if defined(DYNAMICKELVARA_BUILDING)
    // The library's own build only: the slot spelt out in the shape
    // Microsoft's C++ gives a virtual destructor (boundary/DynamicKelvara.cpp),
    // which other compilers would split in two. Hosts never see this branch.
    virtual void* ScalarDeletingDestructor(unsigned flags) = 0;
    ~DynamicKelvara_DLL() = default;
#else
    virtual ~DynamicKelvara_DLL() {}
#endif
    friend void DYNAMICKELVARA_CALL DestroyInstance(DynamicKelvara_DLL* instance);
};

#endif
