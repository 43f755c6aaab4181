// DynamicKelvara_DLL.h - the one header a vessel add-on compiles against.
//
// DynamicKelvara gives a vessel add-on of the host simulator sound through
// the sound engine "Kelvara.dll" that the simulator has already loaded. The
// add-on gets DynamicKelvara.dll (or DynamicKelvaraD.dll) one of two ways:
//   - the loader (DynamicKelvara_Loader.h): the add-on loads the copy it
//     ships beside its own DLL, by full path, at run time, and has its own
//     copy, version and state;
//   - the classic link: the add-on calls CreateInstance and DestroyInstance
//     below directly and links against the ZIP's import library
//     (lib/DynamicKelvara.lib, or lib/libDynamicKelvara.dll.a for MinGW);
//     Windows then loads the one copy in the simulator's program folder,
//     shared by every add-on linked this way.
// Either way the add-on talks to the returned instance through the virtual
// operations of DynamicKelvara_DLL.
//
// Usual order: CreateInstance, ConnectToKelvaraDLL (keep the sound ID),
// optionally SetMyDefaultWaveDirectory, load waves, play / stop / query,
// DestroyInstance.
//
// State per loaded copy. Every instance made from one loaded copy of the DLL
// shares one connection and one default wave directory: two vessels of one
// add-on share them, and the last ConnectToKelvaraDLL empties the directory.
// Set the directory right before each vessel's batch of loads.
//
// One thread at a time: the library takes no locks, so calls must not
// overlap.
//
// What the operations answer. Each one checks its arguments and that the
// engine has the entry it needs, then calls that entry and hands back the
// engine's answer unchanged. A request that breaks a check is refused: it
// answers 0 and never reaches the engine (ConnectToKelvaraDLL answers -1).
// For queries such as IsPlayingVesselWave, IsKelvara3d and
// IsPlayingRadioVesselWave, 0 is also an ordinary answer of the engine
// ("not playing", "no 3D"): a 0 alone does not tell a refusal from it. The
// trace (environment variable DYNAMICKELVARA_TRACE) names every refusal.
// Failed connections and refused directories are written to
// "Kelvara_Log.txt" in the current directory.
//
// Integers are signed 32-bit, texts are NUL-terminated 8-bit strings.
// Sound IDs run 0 to 59, wave numbers 1 to 60. A path is the default
// directory and the file name together; it must fit in 511 characters.

#ifndef DYNAMICKELVARA_DLL_H
#define DYNAMICKELVARA_DLL_H

// The release this header belongs to, the same version the DLLs' version
// resource shows (Properties, Details in Explorer).
#define DYNAMICKELVARA_VERSION_MAJOR 1
#define DYNAMICKELVARA_VERSION_MINOR 2
#define DYNAMICKELVARA_VERSION_PATCH 0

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

// Add-ons call these by position in the table of virtual operations: the
// order below is the binary contract. Never reorder, insert, overload or remove.
// Instances hold no data; every instance shares the library's one connection.
class DynamicKelvara_DLL {
public:
    // Slot 0. Finds the engine among the process's modules, binds its
    // entries and empties the default directory. Answers the engine's
    // GetVesselSoundID3 for the vessel (keep it: the other slots take it),
    // or -1 when the handle is null, the engine is not loaded or lacks a
    // required entry; the log says which.
    virtual int ConnectToKelvaraDLL(void* vesselHandle) = 0;
    // Slot 1. The directory wave file names are then relative to. It must
    // start with "Sound\_CustomVesselsSounds\" (any letter case) and fit in
    // 511 characters with a closing backslash. Answers 1 accepted, 0 refused
    // (the directory in force stays; the log says why). The engine is not
    // called.
    virtual int SetMyDefaultWaveDirectory(const char* directory) = 0;
    // Slot 2. The engine's GetVersionKelvara3, unchanged. Without that entry
    // (or before a connection): 3.0 when "Sound/cfg/Kelvara3.cfg" exists,
    // else 0.0.
    virtual float GetKelvaraVersion() = 0;
    // Slot 3. Query: the engine's IsKelvara3dKelvara4, unchanged; 0 when the
    // engine lacks it, which is also the engine's own "no 3D".
    virtual int IsKelvara3d() = 0;
    // Slot 4. Loads a 3D wave: LoadVesselWave3dKelvara4(id, wave, path, type,
    // arg3d, arg3d, 0), answer unchanged. 0 refused: id, wave, waveType 1 to
    // 7, arg3d non-zero, fileName not null, path fits. Without 3D support it
    // loads the wave as slot 7 does, with slot 7's checks.
    virtual int LoadVesselWave3d(int soundId, int waveNumber, const char* fileName, int waveType,
                                 int arg3d) = 0;
    // Slot 5. As slot 4 with two non-zero 3D arguments:
    // LoadVesselWave3dKelvara4(id, wave, path, type, arg3dA, arg3dB, 1).
    virtual int LoadVesselWave3dEx(int soundId, int waveNumber, const char* fileName,
                                   int waveType, int arg3dA, int arg3dB) = 0;
    // Slot 6. The engine's Set3dWaveParametersKelvara4 with the five values,
    // answer unchanged. 0 refused: id, wave, or no such entry (no 2D stand-in).
    virtual int Set3dWaveParameters(int soundId, int waveNumber, int value1, int value2,
                                    int value3, int value4, int value5) = 0;
    // Slot 7. Loads a wave file, prefixed with the default directory:
    // LoadVesselWaveKelvara3(id, wave, path, type), answer unchanged. 0
    // refused: id, wave, path fits (a null name hands the engine an empty path).
    virtual int LoadVesselWave(int soundId, int waveNumber, const char* fileName,
                               int waveType) = 0;
    // Slot 8. The engine's PlayVesselWaveKelvara3 with the same five values,
    // answer unchanged. 0 refused: id, wave.
    virtual int PlayVesselWave(int soundId, int waveNumber, int play1, int play2, int play3) = 0;
    // Slot 9. The engine's StopVesselWave3, answer unchanged. 0 refused: id,
    // wave.
    virtual int StopVesselWave(int soundId, int waveNumber) = 0;
    // Slot 10. Query: the engine's IsPlayingVesselWave3, answer unchanged. 0
    // refused: id, wave; 0 is also the engine's own "not playing".
    virtual int IsPlayingVesselWave(int soundId, int waveNumber) = 0;
    // Slot 11. The engine's PlayVesselExclusiveWaveKelvara3(id, wave, 0, play,
    // 0), answer unchanged. 0 refused: id, wave.
    virtual int PlayVesselExclusiveWave(int soundId, int waveNumber, int play) = 0;
    // Slot 12. Puts a file of the vessel's in place of one of the engine's
    // stock sounds: ReplaceStockKelvara3(id, path, selector), answer
    // unchanged. 0 refused: id, fileName not null, path fits.
    virtual int ReplaceStockSound(int soundId, const char* fileName, int stockSelector) = 0;
    // Slot 13. The engine's SoundOption3, answer unchanged. 0 refused: id,
    // option 1 to 24.
    virtual int SoundOption(int soundId, int option, int value) = 0;
    // Slot 14. Query: the engine's IsPlayingRadioVesselWave, unchanged; 0
    // when the engine lacks it, which is also the engine's own "not playing".
    virtual int IsPlayingRadioVesselWave() = 0;
    // Slot 15. The engine's SetFrequency, answer unchanged; 0 when the engine
    // lacks it.
    virtual int SetFrequency(int value) = 0;

protected:
    // Last slot. Protected: instances are given back through DestroyInstance,
    // which frees them inside the library that allocated them. `delete` is
    // not offered: the slot has the shape Microsoft's C++ gives a virtual
    // destructor (one member that frees the object), while MinGW's g++ puts
    // two destructors in a table and calls the second, so a delete compiled
    // by g++ would call a slot that is not there and crash.
#if defined(DYNAMICKELVARA_BUILDING)
    // The library's own build only: the slot spelt out in the shape
    // Microsoft's C++ gives a virtual destructor, which other compilers would
    // split in two. Add-ons never see this branch.
    virtual void* ScalarDeletingDestructor(unsigned flags) = 0;
    ~DynamicKelvara_DLL() = default;
#else
    virtual ~DynamicKelvara_DLL() {}
#endif
    friend void DYNAMICKELVARA_CALL DestroyInstance(DynamicKelvara_DLL* instance);
};

#endif
