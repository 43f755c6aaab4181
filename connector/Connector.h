// Connector.h - the sound engine connector: its module-wide state and the
// operations that the instance interface forwards to.
//
// The connector is a set of plain functions over one record. Every operation
// checks that its engine entry is bound and that its numbers are in range,
// then calls the entry and returns the entry's result unchanged. A refused
// request answers 0 and never reaches the engine.
//
// The guarded forwards that take no path are defined inline here, so that the
// boundary compiles each into a single virtual operation: dispatch, guard and
// one call through the bound entry. A refusal leaves the inline path at once,
// with the rule it broke, for a function of its own (Refusals.cpp), which
// traces it and answers 0.

#ifndef CONNECTOR_CONNECTOR_H
#define CONNECTOR_CONNECTOR_H

#include "EngineEntries.h"
#include "Limits.h"
#include "ModuleLookup.h"
#include "Texts.h"

#include <cstddef>

namespace connector {

// One record for the loaded library, shared by every instance. It is plain
// static data: zero when the library is loaded, never constructed or freed.
struct ConnectorState {
    ModuleHandle engineModule;
    EngineEntryTable entries;
    int defaultDirectorySet;
    int defaultDirectoryLength;  // characters in defaultDirectory, kept so no load measures it again
    char defaultDirectory[kTextBufferSize];
    // The path handed to the engine by the latest path-taking call; valid
    // until the next one.
    char composedPath[kTextBufferSize];
    // composedPath starts with the default directory in force, so that a
    // load copies only its name after it; 0 when it must be copied again.
    int composedHoldsDirectory;
};

// Never exported. Saying so where it is declared lets every file of the
// library reach it directly instead of through the global offset table: one
// load fewer on each forwarded call.
#if defined(__GNUC__) && !defined(_WIN32)
#define CONNECTOR_MODULE_LOCAL __attribute__((visibility("hidden")))
#else
#define CONNECTOR_MODULE_LOCAL
#endif
extern CONNECTOR_MODULE_LOCAL ConnectorState connectorState;

// The characters of `text` before its NUL, counting no further than `limit`:
// strnlen, which on Windows is the library's own, since the oldest
// msvcrt.dll lacks it and MinGW's copy would bring its support library along.
std::size_t TextLength(const char* text, std::size_t limit);

// Connection (ConnectToKelvaraDLL.cpp).
int ConnectToKelvaraDLL(void* vesselHandle);

// Binds the engine's entries into `entries` in the connection's order and
// reports each log message the connection writes. True when the sound-ID
// entry may then be called; false when the connection fails. Entries 12 to 14
// are looked up only when every required entry is present.
bool BindEngine(EngineEntryTable& entries, ModuleHandle module,
                void (*report)(const char* message));

// Default wave directory and path composition (WaveDirectory.cpp).
int SetMyDefaultWaveDirectory(const char* directory);
// The log message that refuses this directory, or null when it is accepted.
const char* DirectoryRefusal(const char* directory);
// Fills composedPath; false, with composedPath empty, when the result would
// not fit in it. A null name gives the empty path.
bool ComposeWavePath(const char* fileName);

// Wave loading and stock-sound replacement (WaveLoading.cpp).
int LoadVesselWave(int soundId, int waveNumber, const char* fileName, int waveType);
int LoadVesselWave3d(int soundId, int waveNumber, const char* fileName, int waveType, int arg3d);
int LoadVesselWave3dEx(int soundId, int waveNumber, const char* fileName, int waveType,
                       int arg3dA, int arg3dB);
int ReplaceStockSound(int soundId, const char* fileName, int stockSelector);

// Version query (Version.cpp): the engine's answer, else the probe file.
float GetKelvaraVersion();
// The engine's configuration file, whose presence the version query reports
// when no engine answers. Relative to the host's current directory, with
// forward slashes as written.
constexpr const char kVersionProbeFile[] = "Sound/cfg/Kelvara3.cfg";

// Code that runs only on a refusal or with the trace on: the compiler keeps
// it small and lays the forwarded calls out as if it never ran. The library
// is built for size, so what a forwarded call runs is inlined by order.
#if defined(__GNUC__)
#define CONNECTOR_COLD __attribute__((cold))
#define CONNECTOR_INLINE inline __attribute__((always_inline))
#else
#define CONNECTOR_COLD
#define CONNECTOR_INLINE inline
#endif
// Out of line, and called as declared: no analysis across the call (GCC's
// noipa) may change how its arguments are passed, as passing them in
// registers, or by value where they are declared by reference.
#if defined(__GNUC__) && !defined(__clang__)
#define CONNECTOR_OUT_OF_LINE __attribute__((cold, noipa))
#elif defined(__GNUC__)
#define CONNECTOR_OUT_OF_LINE __attribute__((cold, noinline))
#else
#define CONNECTOR_OUT_OF_LINE
#endif

// The rules of each operation, one list per set of rules, in the order a
// call checks them:
//
//   RULE(Name, passes, reason, argument)
//
//   Name      the rule, an enumerator of the set's enum (Ok follows the last)
//   passes    the test a call keeps, over the check function's parameters
//   reason    what the trace says of a call that broke it (Texts.h)
//   argument  for a reason that shows a number, which of the traced call's
//             arguments that number is; kNoArgument otherwise
//
// The enum, the function that names the first rule a call breaks, and the
// table of reasons are all made from the list, so a rule's place in it is
// its place in all three. A test (tests/unit) checks the order.
#define CONNECTOR_RULE_ENUMERATOR(name, passes, reason, argument) name,
#define CONNECTOR_RULE_CHECK(name, passes, reason, argument) \
    if (!(passes))                                             \
        return Rule::name;
#define CONNECTOR_RULE_REASON(name, passes, reason, argument) {&reason, argument},
#define CONNECTOR_RULE_NAME(name, passes, reason, argument) #name,

// The five calls on one wave: PlayVesselWave, PlayVesselExclusiveWave,
// StopVesselWave, IsPlayingVesselWave and Set3dWaveParameters. The numbers
// are the call's first two arguments.
#define CONNECTOR_WAVE_CALL_RULES(RULE)                      \
    RULE(EntryBound, entryBound, kReasonNotBound, kNoArgument) \
    RULE(SoundId, isSoundId(soundId), kReasonSoundId, 0)       \
    RULE(WaveNumber, isWaveNumber(waveNumber), kReasonWaveNumber, 1)

// SoundOption.
#define CONNECTOR_OPTION_RULES(RULE)                         \
    RULE(EntryBound, entryBound, kReasonNotBound, kNoArgument) \
    RULE(SoundId, isSoundId(soundId), kReasonSoundId, 0)       \
    RULE(OptionNumber, isOptionNumber(option), kReasonOptionNumber, 1)

// The calls that only need their entry: IsPlayingRadioVesselWave,
// SetFrequency, IsKelvara3d.
#define CONNECTOR_ENTRY_RULES(RULE) RULE(EntryBound, entryBound, kReasonNotBound, kNoArgument)

constexpr int kNoArgument = -1;

enum class WaveCallRule { CONNECTOR_WAVE_CALL_RULES(CONNECTOR_RULE_ENUMERATOR) Ok };
enum class OptionRule { CONNECTOR_OPTION_RULES(CONNECTOR_RULE_ENUMERATOR) Ok };
enum class EntryRule { CONNECTOR_ENTRY_RULES(CONNECTOR_RULE_ENUMERATOR) Ok };

inline WaveCallRule BrokenWaveCallRule(bool entryBound, int soundId, int waveNumber)
{
    using Rule = WaveCallRule;
    CONNECTOR_WAVE_CALL_RULES(CONNECTOR_RULE_CHECK)
    return Rule::Ok;
}

inline OptionRule BrokenOptionRule(bool entryBound, int soundId, int option)
{
    using Rule = OptionRule;
    CONNECTOR_OPTION_RULES(CONNECTOR_RULE_CHECK)
    return Rule::Ok;
}

inline EntryRule BrokenEntryRule(bool entryBound)
{
    using Rule = EntryRule;
    CONNECTOR_ENTRY_RULES(CONNECTOR_RULE_CHECK)
    return Rule::Ok;
}

// The forwards that take no path, each with its entry and its set of rules:
//
//   FORWARD(Operation, entry, rules)
#define CONNECTOR_FORWARDS(FORWARD)                                    \
    FORWARD(PlayVesselWave, PlayVesselWaveKelvara3, WaveCall)          \
    FORWARD(PlayVesselExclusiveWave, PlayVesselExclusiveWaveKelvara3, WaveCall) \
    FORWARD(StopVesselWave, StopVesselWave3, WaveCall)                 \
    FORWARD(IsPlayingVesselWave, IsPlayingVesselWave3, WaveCall)       \
    FORWARD(Set3dWaveParameters, Set3dWaveParametersKelvara4, WaveCall) \
    FORWARD(SoundOption, SoundOption3, Option)                         \
    FORWARD(IsPlayingRadioVesselWave, IsPlayingRadioVesselWave, Entry) \
    FORWARD(SetFrequency, SetFrequency, Entry)                         \
    FORWARD(IsKelvara3d, IsKelvara3dKelvara4, Entry)

// The one refusal of those forwards (Refusals.cpp): traces the call with
// the first rule of its list that it broke, and answers 0. `numbers` are the
// call's arguments, `count` of them.
CONNECTOR_COLD int RefuseCall(Operation operation, const int* numbers, int count);

// How a forward hands its arguments to its refusal. On 32-bit x86 the host's
// arguments lie on the stack, where the forward's call to the engine pushes
// them from; handing the refusal their addresses keeps them there, and the
// compiler then pushes each straight from its place. Given by value, they
// would be loaded into registers on entry, for both paths, and the common
// path would pay a frame and a copy of each. Elsewhere the arguments come in
// registers and are handed on by value, and the refusal is a jump.
// The forwards below take the host's numbers as HostNumber: on 32-bit x86 a
// reference, which, once inlined into the instance's operation, is the
// operation's own argument in its place on the stack.
#if defined(__i386__)
#define CONNECTOR_REFUSED_ARGUMENTS(Values) const Values&
using HostNumber = const int&;
#else
#define CONNECTOR_REFUSED_ARGUMENTS(Values) Values
using HostNumber = int;
#endif

// The refusal of one forward: packs its arguments for RefuseCall. Out of
// line and cold, so that the forward's common path does not pay for it.
template <Operation kOperation, typename... Values>
CONNECTOR_OUT_OF_LINE int Refuse(CONNECTOR_REFUSED_ARGUMENTS(Values)... values)
{
    const int numbers[] = {values..., 0};
    return RefuseCall(kOperation, numbers, static_cast<int>(sizeof...(Values)));
}

// The entries the forwards call, one per forward: the engine's entry where
// one is bound, and where none is, the forward's refusal in the entry's shape
// (Refusals.cpp). Never null, so a forward's common path calls it without
// testing it: an unbound entry refuses the call as the list's first rule
// says. The table starts out holding the refusals, as constant data that the
// loader fills in, with no code run; every connection refreshes it.
struct ForwardEntries {
#define CONNECTOR_FORWARD_FIELD(name, entry, rules) entry##Entry entry;
    CONNECTOR_FORWARDS(CONNECTOR_FORWARD_FIELD)
#undef CONNECTOR_FORWARD_FIELD
};
extern CONNECTOR_MODULE_LOCAL ForwardEntries forwardEntries;

// Sets forwardEntries from connectorState.entries.
void RefreshForwardEntries();

// Playback, queries and options. Each forward's common path tests the
// numbers of its list, then calls its entry from forwardEntries, which
// refuses for an unbound one; which rule a refused call names is the list's
// business, in the list's order (RefuseCall).
CONNECTOR_INLINE int PlayVesselWave(HostNumber soundId, HostNumber waveNumber, HostNumber play1,
                                    HostNumber play2, HostNumber play3)
{
    if (isSoundId(soundId) && isWaveNumber(waveNumber))
        return forwardEntries.PlayVesselWaveKelvara3(soundId, waveNumber, play1, play2, play3);
    return Refuse<Operation::PlayVesselWave>(soundId, waveNumber, play1, play2, play3);
}

CONNECTOR_INLINE int PlayVesselExclusiveWave(HostNumber soundId, HostNumber waveNumber,
                                             HostNumber play)
{
    // The exclusive entry takes three play values; hosts give only the middle one.
    if (isSoundId(soundId) && isWaveNumber(waveNumber))
        return forwardEntries.PlayVesselExclusiveWaveKelvara3(soundId, waveNumber, 0, play, 0);
    return Refuse<Operation::PlayVesselExclusiveWave>(soundId, waveNumber, play);
}

CONNECTOR_INLINE int StopVesselWave(HostNumber soundId, HostNumber waveNumber)
{
    if (isSoundId(soundId) && isWaveNumber(waveNumber))
        return forwardEntries.StopVesselWave3(soundId, waveNumber);
    return Refuse<Operation::StopVesselWave>(soundId, waveNumber);
}

CONNECTOR_INLINE int IsPlayingVesselWave(HostNumber soundId, HostNumber waveNumber)
{
    if (isSoundId(soundId) && isWaveNumber(waveNumber))
        return forwardEntries.IsPlayingVesselWave3(soundId, waveNumber);
    return Refuse<Operation::IsPlayingVesselWave>(soundId, waveNumber);
}

CONNECTOR_INLINE int Set3dWaveParameters(HostNumber soundId, HostNumber waveNumber,
                                         HostNumber value1, HostNumber value2, HostNumber value3,
                                         HostNumber value4, HostNumber value5)
{
    // No 2D fallback: without the 3D entry there is nothing to set.
    if (isSoundId(soundId) && isWaveNumber(waveNumber))
        return forwardEntries.Set3dWaveParametersKelvara4(soundId, waveNumber, value1, value2,
                                                          value3, value4, value5);
    return Refuse<Operation::Set3dWaveParameters>(soundId, waveNumber, value1, value2, value3,
                                                  value4, value5);
}

CONNECTOR_INLINE int SoundOption(HostNumber soundId, HostNumber option, HostNumber value)
{
    if (isSoundId(soundId) && isOptionNumber(option))
        return forwardEntries.SoundOption3(soundId, option, value);
    return Refuse<Operation::SoundOption>(soundId, option, value);
}

CONNECTOR_INLINE int IsPlayingRadioVesselWave()
{
    return forwardEntries.IsPlayingRadioVesselWave();
}

CONNECTOR_INLINE int SetFrequency(HostNumber value)
{
    return forwardEntries.SetFrequency(value);
}

CONNECTOR_INLINE int IsKelvara3d()
{
    return forwardEntries.IsKelvara3dKelvara4();
}

}  // namespace connector

#endif
