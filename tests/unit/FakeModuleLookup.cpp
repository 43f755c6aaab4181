/*
 * Implements the connector's two lookup functions over a fake engine held in memory, so tests can
 * run connections without a real module. FindLoadedModule hands out a handle, FindModuleEntry
 * turns a name into the address of a stub, and each stub records its call in the shared `module`.
 * Tests set that object up before connecting and read its records afterwards.
 */
#include "FakeModuleLookup.h"

#include "ModuleLookup.h"

#include <cstring>

namespace fake {

Module module;

// The order is binding: index i here, case i in entryAddress, bit i of missingEntries and the
// number i + 1 a stub passes to called() all mean the same entry.
const char* const kEntryNames[14] = {
    "LoadVesselWaveKelvara3",   "PlayVesselWaveKelvara3", "PlayVesselExclusiveWaveKelvara3",
    "StopVesselWave3",          "IsPlayingVesselWave3",   "IsPlayingRadioVesselWave",
    "SoundOption3",             "SetFrequency",           "GetVesselSoundID3",
    "ReplaceStockKelvara3",     "GetVersionKelvara3",     "LoadVesselWave3dKelvara4",
    "Set3dWaveParametersKelvara4", "IsKelvara3dKelvara4",
};

namespace {

int called(int entry)
{
    module.calledEntries.push_back(entry);
    // A distinct answer per entry shows which stub was reached: stop gives 1004.
    return 1000 + entry;
}

// lastPath copies the text, so the path must not be null.
int load2d(int, int, const char* path, int) { module.lastPath = path; return called(1); }
int play(int, int, int, int, int) { return called(2); }
int playExclusive(int, int, int, int, int) { return called(3); }
int stop(int, int) { return called(4); }
int isPlaying(int, int) { return called(5); }
int isPlayingRadio() { return called(6); }
int soundOption(int, int, int) { return called(7); }
int setFrequency(int) { return called(8); }
// Drops the 1009 from called() and answers the ID the test chose.
int getSoundId(void*) { called(9); return module.soundId; }
int replace(int, const char* path, int) { module.lastPath = path; return called(10); }
float version() { called(11); return 4.0f; }
int load3d(int, int, const char* path, int, int, int, int) { module.lastPath = path; return called(12); }
int set3d(int, int, int, int, int, int, int) { return called(13); }
int is3d() { return called(14); }

// Only its address matters, as a non-null handle that FindModuleEntry can recognise.
int moduleTag;

}  // namespace

connector::EntryAddress entryAddress(int index)
{
    using connector::EntryAddress;
    switch (index) {
    case 0: return reinterpret_cast<EntryAddress>(&load2d);
    case 1: return reinterpret_cast<EntryAddress>(&play);
    case 2: return reinterpret_cast<EntryAddress>(&playExclusive);
    case 3: return reinterpret_cast<EntryAddress>(&stop);
    case 4: return reinterpret_cast<EntryAddress>(&isPlaying);
    case 5: return reinterpret_cast<EntryAddress>(&isPlayingRadio);
    case 6: return reinterpret_cast<EntryAddress>(&soundOption);
    case 7: return reinterpret_cast<EntryAddress>(&setFrequency);
    case 8: return reinterpret_cast<EntryAddress>(&getSoundId);
    case 9: return reinterpret_cast<EntryAddress>(&replace);
    case 10: return reinterpret_cast<EntryAddress>(&version);
    case 11: return reinterpret_cast<EntryAddress>(&load3d);
    case 12: return reinterpret_cast<EntryAddress>(&set3d);
    case 13: return reinterpret_cast<EntryAddress>(&is3d);
    }
    return nullptr;
}

}  // namespace fake

namespace connector {

ModuleHandle FindLoadedModule(const char* moduleName)
{
    if (!fake::module.loaded || std::strcmp(moduleName, "Kelvara.dll") != 0)
        return nullptr;
    return &fake::moduleTag;
}

EntryAddress FindModuleEntry(ModuleHandle handle, const char* entryName)
{
    if (handle != &fake::moduleTag)
        return nullptr;
    // Recorded before the name is matched, so lookups of missing or unknown names count too.
    fake::module.lookups.push_back(entryName);
    for (int i = 0; i < 14; ++i) {
        if (std::strcmp(entryName, fake::kEntryNames[i]) == 0)
            return (fake::module.missingEntries & (1u << i)) ? nullptr : fake::entryAddress(i);
    }
    return nullptr;
}

}  // namespace connector
