// EngineEntries.h - the sound engine's fourteen entry points, in one list.
//
// ENTRY(number, name, group, result, parameters)
//   number      position in the order of binding (1 to 14)
//   name        the exported name, also the table field
//   group       how a connection treats the entry when it is missing
//   result      the entry's result type
//   parameters  the entry's parameter list
//
// Everything about the entries (the table, the binder, the missing-entry
// tests, the list tools read) is generated from this list, so an entry is
// added or renamed here and nowhere else. The engine's entries are plain C
// functions.

#ifndef CONNECTOR_ENGINEENTRIES_H
#define CONNECTOR_ENGINEENTRIES_H

#if defined(_WIN32)
#define KELVARA_ENGINE_CALL __cdecl
#else
#define KELVARA_ENGINE_CALL
#endif

// clang-format off
#define KELVARA_ENGINE_ENTRIES(ENTRY)                                                                              \
    ENTRY( 1, LoadVesselWaveKelvara3,          Required, int,   (int soundId, int waveNumber, const char* path, int waveType)) \
    ENTRY( 2, PlayVesselWaveKelvara3,          Required, int,   (int soundId, int waveNumber, int play1, int play2, int play3)) \
    ENTRY( 3, PlayVesselExclusiveWaveKelvara3, Required, int,   (int soundId, int waveNumber, int play1, int play2, int play3)) \
    ENTRY( 4, StopVesselWave3,                 Required, int,   (int soundId, int waveNumber))                      \
    ENTRY( 5, IsPlayingVesselWave3,            Required, int,   (int soundId, int waveNumber))                      \
    ENTRY( 6, IsPlayingRadioVesselWave,        Required, int,   ())                                                 \
    ENTRY( 7, SoundOption3,                    Required, int,   (int soundId, int option, int value))               \
    ENTRY( 8, SetFrequency,                    Required, int,   (int value))                                        \
    ENTRY( 9, GetVesselSoundID3,               SoundId,  int,   (void* vesselHandle))                               \
    ENTRY(10, ReplaceStockKelvara3,            Required, int,   (int soundId, const char* path, int stockSelector)) \
    ENTRY(11, GetVersionKelvara3,              Optional, float, ())                                                 \
    ENTRY(12, LoadVesselWave3dKelvara4,        ThreeD,   int,   (int soundId, int waveNumber, const char* path, int waveType, int arg3dA, int arg3dB, int variant)) \
    ENTRY(13, Set3dWaveParametersKelvara4,     ThreeD,   int,   (int soundId, int waveNumber, int value1, int value2, int value3, int value4, int value5)) \
    ENTRY(14, IsKelvara3dKelvara4,             ThreeD,   int,   ())
// clang-format on

namespace connector {

// How a connection treats a missing entry.
enum class EntryGroup {
    Required,  // the connection fails (ERR02)
    SoundId,   // the connection fails after the 3D lookup (ERR03)
    Optional,  // nothing is said
    ThreeD,    // ERR04 is logged and the connection goes on
};

constexpr int kEngineEntryCount = 14;
constexpr int kFirstThreeDEntry = 12;

#define KELVARA_ENTRY_TYPE(number, name, group, result, parameters) \
    using name##Entry = result(KELVARA_ENGINE_CALL*) parameters;
KELVARA_ENGINE_ENTRIES(KELVARA_ENTRY_TYPE)
#undef KELVARA_ENTRY_TYPE

// The bound entry points; null where the engine does not export the name.
struct EngineEntryTable {
#define KELVARA_ENTRY_FIELD(number, name, group, result, parameters) name##Entry name;
    KELVARA_ENGINE_ENTRIES(KELVARA_ENTRY_FIELD)
#undef KELVARA_ENTRY_FIELD
};

// An entry's exported name as a text, for messages; the compiler checks that
// the table has the entry.
#define KELVARA_ENTRY_NAME(name) \
    (static_cast<void>(sizeof(::connector::EngineEntryTable::name)), #name)

struct EngineEntryInfo {
    int number;
    const char* name;
    EntryGroup group;
};

// The list above as data, in the order of binding, for tools that report on
// an engine without connecting to it.
extern const EngineEntryInfo kEngineEntries[kEngineEntryCount];

}  // namespace connector

#endif
