// AddOn - a vessel add-on as the loader tests need one: a module of its own
// that loads DynamicKelvara with DynamicKelvaraLoad, from its own folder.
// The tests copy it into several add-on folders under several names; each
// copy is a separate module with its own DynamicKelvaraLibrary.

#include "DynamicKelvara_Loader.h"

#include <new>

#if defined(_WIN32)
#define ADDON_EXPORT extern "C" __declspec(dllexport)
#else
#define ADDON_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

DynamicKelvaraLibrary library;
DynamicKelvara_DLL* sound;
int soundId = -1;

}  // namespace

// Loads the library under the name given and connects a vessel. Answers
// what DynamicKelvaraLoad answered; AddOnLibraryPath then tells what was
// loaded, or tried and why not.
ADDON_EXPORT int AddOnStartWith(const char* fileName)
{
    if (!DynamicKelvaraLoad(&library, fileName))
        return 0;
    sound = library.createInstance();
    static int vessel;
    if (sound != nullptr)
        soundId = sound->ConnectToKelvaraDLL(&vessel);
    return 1;
}

// The same with the name the tests' layout gives every add-on's copy.
ADDON_EXPORT int AddOnStart()
{
    return AddOnStartWith(LOADER_TEST_LIBRARY_FILE);
}

// Loads the library by the name given, without making an instance: for the
// names the loader must turn away without touching memory it does not own,
// and for loading twice into one DynamicKelvaraLibrary.
ADDON_EXPORT int AddOnStartNamed(const char* fileName)
{
    return DynamicKelvaraLoad(&library, fileName);
}

// A DynamicKelvaraLibrary made without an initialiser in memory full of
// leftovers, as a local variable is: 1 when it starts empty, and unloading it
// then is harmless.
ADDON_EXPORT int AddOnFreshLibraryIsEmpty()
{
    alignas(DynamicKelvaraLibrary) unsigned char memory[sizeof(DynamicKelvaraLibrary)];
    for (unsigned char& byte : memory)
        byte = 0xA5;
    DynamicKelvaraLibrary* fresh = new (memory) DynamicKelvaraLibrary;
    const int empty = fresh->module == nullptr && fresh->createInstance == nullptr &&
                      fresh->destroyInstance == nullptr && fresh->path[0] == '\0';
    if (empty)
        DynamicKelvaraUnload(fresh);
    fresh->~DynamicKelvaraLibrary();
    return empty;
}

// Moves the loaded library into another DynamicKelvaraLibrary and back: 1
// when each move hands over the module and leaves its source empty, and the
// library still makes instances.
ADDON_EXPORT int AddOnMoveLibrary()
{
    void* const loaded = library.module;
    DynamicKelvaraLibrary moved(static_cast<DynamicKelvaraLibrary&&>(library));
    int held = moved.module == loaded && library.module == nullptr &&
               library.createInstance == nullptr && library.destroyInstance == nullptr;
    library = static_cast<DynamicKelvaraLibrary&&>(moved);
    held = held && library.module == loaded && moved.module == nullptr && moved.createInstance == nullptr;
    DynamicKelvaraUnload(&moved);  // harmless: moved holds nothing
    DynamicKelvara_DLL* instance = library.createInstance != nullptr ? library.createInstance() : nullptr;
    if (instance != nullptr)
        library.destroyInstance(instance);
    return held && instance != nullptr;
}

ADDON_EXPORT const char* AddOnLibraryPath()
{
    return library.path;
}

ADDON_EXPORT const char* AddOnLibraryPathUtf8()
{
    return library.pathUtf8;
}

ADDON_EXPORT void* AddOnLibraryModule()
{
    return library.module;
}

ADDON_EXPORT int AddOnSetDirectory(const char* directory)
{
    return sound != nullptr ? sound->SetMyDefaultWaveDirectory(directory) : 0;
}

ADDON_EXPORT int AddOnLoadWave(const char* fileName)
{
    return sound != nullptr ? sound->LoadVesselWave(soundId, 1, fileName, 1) : 0;
}

ADDON_EXPORT void AddOnStop()
{
    if (sound != nullptr)
        library.destroyInstance(sound);
    sound = nullptr;
    DynamicKelvaraUnload(&library);
    DynamicKelvaraUnload(&library);  // a second unload does nothing
}
