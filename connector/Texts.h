// Texts.h - every text the library writes, each defined once, for the
// writers (ConnectorLog.cpp, Trace.cpp) and for every reader (the doctor, the
// tests): the log's banner and messages with their prefixes, and the trace's
// line grammar, its header's fields and their encodings, the operation
// names and the refusal reasons. A text that states a limit is made from the
// limit (Limits.h).

#ifndef CONNECTOR_TEXTS_H
#define CONNECTOR_TEXTS_H

#include "FixedText.h"
#include "Limits.h"
#include "WaveDirectory.h"

#include <cstddef>

namespace connector {

// ---------------------------------------------------------------------------
// The log: "Kelvara_Log.txt" in the host's current directory, in text mode.
//
//   Kelvara Log Started                 the banner, at the head of a new or
//   *****************************       empty file, and an empty line
//
//   --------------------------------------  each entry: the separator, then
//   <message>                               the message and its detail, each
//   <detail>                                on its own line
//
// The library writes an empty detail, so each of its entries ends in an
// empty line. The sound engine appends to the same file.

constexpr const char kLogFileName[] = "Kelvara_Log.txt";
// The sound engine's library, as the host simulator has loaded it.
constexpr const char kEngineFileName[] = "Kelvara.dll";
constexpr const char kLogBannerTitle[] = "Kelvara Log Started";
constexpr const char kLogBannerRule[] = "*****************************";
constexpr const char kLogEntrySeparator[] = "--------------------------------------";
inline constexpr auto kLogBannerText =
    Literal(kLogBannerTitle) + Literal("\n") + Literal(kLogBannerRule) + Literal("\n\n");

// Each message starts with its prefix: the code of a failed connection, or
// the operation whose directory was refused.
constexpr const char kLogConnectionFailed[] = "ERR01= ";     // no engine to connect to
constexpr const char kLogEngineOutdated[] = "ERR02= ";       // a required entry is missing
constexpr const char kLogSoundIdMissing[] = "ERR03= ";       // the sound-ID entry is missing
constexpr const char kLogThreeDMissing[] = "ERR04= ";        // a 3D entry is missing
constexpr const char kLogDirectoryRefused[] = "SetMyDefaultWaveDirectory - ";

inline constexpr auto kLogNullVesselHandleText =
    Literal(kLogConnectionFailed) +
    Literal("Vessel->ConnectToKelvaraDLL: A vessel passed a NULL handle to this function");
inline constexpr auto kLogEngineNotLoadedText =
    Literal(kLogConnectionFailed) +
    Literal("Vessel->ConnectToKelvaraDLL: Unable to connect to Kelvara - not installed or "
            "activated");
inline constexpr auto kLogRequiredEntryMissingText =
    Literal(kLogEngineOutdated) +
    Literal("ConnectToKelvaraDLL (5.0 SDK): Unable to find routines. Missing or outdated "
            "Kelvara (<5.0?)");
inline constexpr auto kLogSoundIdEntryMissingText =
    Literal(kLogSoundIdMissing) + Literal("unable to connect to GetMyID, Older Kelvara.dll ?");
inline constexpr auto kLogThreeDEntryMissingText =
    Literal(kLogThreeDMissing) +
    Literal("Error finding Kelvara 4.0 (3d) function. Reverting to Kelvara 3.5 function (2d).");
inline constexpr auto kLogDirectoryNullText = Literal(kLogDirectoryRefused) + Literal("No string");
inline constexpr auto kLogDirectoryPrefixMissingText =
    Literal(kLogDirectoryRefused) + Literal("Missing '") + Literal(kDirectoryPrefix) +
    Literal("' at start");
inline constexpr auto kLogDirectoryTooLongText =
    Literal(kLogDirectoryRefused) + Literal("Directory too long");

// The messages as C strings.
constexpr const char* kLogNullVesselHandle = kLogNullVesselHandleText.chars;
constexpr const char* kLogEngineNotLoaded = kLogEngineNotLoadedText.chars;
constexpr const char* kLogRequiredEntryMissing = kLogRequiredEntryMissingText.chars;
constexpr const char* kLogSoundIdEntryMissing = kLogSoundIdEntryMissingText.chars;
constexpr const char* kLogThreeDEntryMissing = kLogThreeDEntryMissingText.chars;
constexpr const char* kLogDirectoryNull = kLogDirectoryNullText.chars;
constexpr const char* kLogDirectoryPrefixMissing = kLogDirectoryPrefixMissingText.chars;
constexpr const char* kLogDirectoryTooLong = kLogDirectoryTooLongText.chars;

// ---------------------------------------------------------------------------
// The trace.

// The instance's operations as the trace names them, in slot order; the
// version query is never traced.
#define CONNECTOR_TRACED_OPERATIONS(OPERATION) \
    OPERATION(ConnectToKelvaraDLL)             \
    OPERATION(SetMyDefaultWaveDirectory)       \
    OPERATION(IsKelvara3d)                     \
    OPERATION(LoadVesselWave3d)                \
    OPERATION(LoadVesselWave3dEx)              \
    OPERATION(Set3dWaveParameters)             \
    OPERATION(LoadVesselWave)                  \
    OPERATION(PlayVesselWave)                  \
    OPERATION(StopVesselWave)                  \
    OPERATION(IsPlayingVesselWave)             \
    OPERATION(PlayVesselExclusiveWave)         \
    OPERATION(ReplaceStockSound)               \
    OPERATION(SoundOption)                     \
    OPERATION(IsPlayingRadioVesselWave)        \
    OPERATION(SetFrequency)

#define CONNECTOR_OPERATION_ENUMERATOR(name) name,
enum class Operation { CONNECTOR_TRACED_OPERATIONS(CONNECTOR_OPERATION_ENUMERATOR) };
#undef CONNECTOR_OPERATION_ENUMERATOR

#define CONNECTOR_OPERATION_NAME(name) #name,
constexpr const char* kOperationNames[] = {CONNECTOR_TRACED_OPERATIONS(CONNECTOR_OPERATION_NAME)};
#undef CONNECTOR_OPERATION_NAME

constexpr const char* OperationName(Operation operation)
{
    return kOperationNames[static_cast<std::size_t>(operation)];
}

constexpr const char kTraceVariable[] = "DYNAMICKELVARA_TRACE";
// Lines a loaded library writes, its header included, before its last line.
constexpr int kMaxTraceLines = 10000;

// The header: the first kTraceHeaderLines lines a loaded library writes, both
// with its tag (below).
//
//   DynamicKelvara trace: <library> (<flavour>)
//   DynamicKelvara process: codepage=<n> bits=<n> pid=<n> started=<time>
//     program=<text> folder=<text> library=<text>           (one line)
//
// The first line, kTraceHeader, is the header earlier versions wrote alone,
// unchanged: <library> is the library's file as the ANSI functions name it
// (on Windows, bytes of the host's ANSI code page), kTraceCut after it when
// it was cut; <flavour> is release or debug (kTraceFlavourRelease,
// kTraceFlavourDebug).
//
// The second line, kTraceProcess, is new: its keyword marks a header that
// says how to read the names in the lines below it. A trace without it comes
// from an earlier version, whose names are in a code page it does not say.
// Its fields stand in the order shown, each <key>=<value>, one space between
// them; a reader skips any key it does not know, which later versions may
// add at the end. A <value> is kTraceUnknown when the platform cannot tell
// it, or a text does not fit in kTraceNameSize - 1 bytes; otherwise
//   codepage  the host's ANSI code page (GetACP()), in which the host's texts
//             on the event lines (file names, directories) are written; 65001
//             (UTF-8) on POSIX systems, where a name is bytes
//   bits      32 or 64: the host process's, which is the library's
//   pid       the host process's ID, decimal
//   started   when the host process started, in UTC:
//             YYYY-MM-DDTHH:MM:SS.mmmZ
//   program   the host program's file, absolute
//   folder    the host's current folder when the header was written, against
//             which the engine opens the relative paths it is given
//   library   this library's file, absolute
// Numbers are unsigned decimals. The last three are texts: in double quotes,
// in UTF-8 made from the wide (UTF-16) names on Windows, so they keep every
// character; each control byte and double quote inside is shown as '?'.
constexpr const char kTraceHeader[] = "DynamicKelvara trace: ";
constexpr const char kTraceFlavourRelease[] = " (release)";
constexpr const char kTraceFlavourDebug[] = " (debug)";
constexpr const char kTraceProcess[] = "DynamicKelvara process: ";
constexpr int kTraceHeaderLines = 2;
constexpr const char kTraceFieldCodePage[] = "codepage=";
constexpr const char kTraceFieldBits[] = " bits=";
constexpr const char kTraceFieldProcessId[] = " pid=";
constexpr const char kTraceFieldStarted[] = " started=";
constexpr const char kTraceFieldProgram[] = " program=";
constexpr const char kTraceFieldFolder[] = " folder=";
constexpr const char kTraceFieldLibrary[] = " library=";
constexpr const char kTraceUnknown[] = "?";
// The code page a POSIX build states: its names are bytes, taken as UTF-8.
constexpr unsigned kTraceUtf8CodePage = 65001;
// Room for one name of the header or of a connection line, with its NUL.
constexpr int kTraceNameSize = 1024;
// The last line: kTraceStoppedBefore, kMaxTraceLines, kTraceStoppedAfter.
constexpr const char kTraceStoppedBefore[] = "DynamicKelvara trace: stopped after ";
constexpr const char kTraceStoppedAfter[] = " lines";
// Each line starts with "[<tag>] ", the tag in lowercase hexadecimal: the
// block of memory, of 1 << kTraceCopyTagShift bytes, that holds the writing
// copy's state. Windows maps each library at a 64 KiB boundary, other systems
// at a page boundary.
#if defined(_WIN32)
constexpr int kTraceCopyTagShift = 16;
#else
constexpr int kTraceCopyTagShift = 12;
#endif
// The parts of an event line, in the order written:
//   [<tag>] <Operation>(<argument>, <argument>) -> <answer>[ <outcome>]
// An argument is kTraceNull, kTraceVessel, a signed decimal or a quoted
// text ('?' for each control byte and double quote in it, kTraceCut after it
// when it was cut). The outcome is kTraceRefused and a reason, kTracePath or
// kTraceStored and a quoted text, or " " and what a connection found
// (kTraceAllEntriesBound, or kReasonEntriesMissing's text and the names).
// A connection that found the engine, whether it then succeeded or was
// refused for missing entries, ends in kTraceEngineFile and the engine's
// file: a text as the header's (UTF-8, absolute), or kTraceUnknown.
//   ConnectToKelvaraDLL(vessel) -> 3 engine found, all entries bound; file "C:\Sim\Kelvara.dll"
//   ConnectToKelvaraDLL(vessel) -> -1 refused: engine found, missing: SetFrequency;
//     file "C:\Sim\Kelvara.dll"                                  (one line)
// Lines of earlier versions end before kTraceEngineFile.
constexpr const char kTraceTagOpen[] = "[";
constexpr const char kTraceTagClose[] = "] ";
constexpr int kTraceTagMaxDigits = 16;  // lowercase hexadecimal
constexpr const char kTraceArgumentsOpen[] = "(";
constexpr const char kTraceArgumentSeparator[] = ", ";
constexpr const char kTraceNull[] = "null";
constexpr const char kTraceVessel[] = "vessel";
constexpr const char kTraceCut[] = " (cut)";
constexpr const char kTraceAnswer[] = ") -> ";
constexpr const char kTraceRefused[] = " refused: ";
constexpr const char kTracePath[] = " path ";
constexpr const char kTraceStored[] = " stored ";
constexpr const char kTraceEngineFound[] = "engine found, ";
constexpr const char kTraceEngineFile[] = "; file ";
// Prefixed to each line the debugger is given, before the tag.
constexpr const char kTraceDebuggerPrefix[] = "DynamicKelvara: ";

// What a reason says about the request, between its two texts.
enum class TraceValue {
    None,
    Number,          // the offending number, in signed decimal
    EntryName,       // an engine entry's exported name
    MissingEntries,  // the names of the missing entries, in entry order
};

// A reason for a refusal: `before`, the value, `after`.
struct TraceReason {
    const char* before;
    TraceValue value;
    const char* after;
};

// Connections.
constexpr TraceReason kReasonNullVessel{"the vessel handle is null", TraceValue::None, ""};
constexpr TraceReason kReasonEngineNotLoaded{"Kelvara.dll is not loaded", TraceValue::None, ""};
constexpr const char kTraceMissing[] = "missing: ";
inline constexpr auto kEngineFoundMissingText = Literal(kTraceEngineFound) + Literal(kTraceMissing);
constexpr TraceReason kReasonEntriesMissing{kEngineFoundMissingText.chars,
                                            TraceValue::MissingEntries, ""};
// A connection that reached the engine's sound-ID entry, when nothing is missing.
inline constexpr auto kAllEntriesBoundText =
    Literal(kTraceEngineFound) + Literal("all entries bound");
constexpr const char* kTraceAllEntriesBound = kAllEntriesBoundText.chars;

// Every other operation.
constexpr TraceReason kReasonNotBound{"", TraceValue::EntryName, " is not bound"};
// " is outside <first>-<last>", from the limits.
template <long long First, long long Last>
constexpr auto OutsideRange()
{
    return Literal(" is outside ") + Decimal<First>() + Literal("-") + Decimal<Last>();
}
inline constexpr auto kOutsideSoundIds = OutsideRange<kFirstSoundId, kLastSoundId>();
inline constexpr auto kOutsideWaveNumbers = OutsideRange<kFirstWaveNumber, kLastWaveNumber>();
inline constexpr auto kOutsideWaveTypes = OutsideRange<kFirstWaveType3d, kLastWaveType3d>();
inline constexpr auto kOutsideOptionNumbers =
    OutsideRange<kFirstOptionNumber, kLastOptionNumber>();
// "the <what> is longer than <kMaxTextLength> characters"
template <std::size_t N>
constexpr auto LongerThanAText(const char (&what)[N])
{
    return Literal("the ") + Literal(what) + Literal(" is longer than ") +
           Decimal<kMaxTextLength>() + Literal(" characters");
}
inline constexpr auto kPathTooLongText = LongerThanAText("path");
inline constexpr auto kDirectoryTooLongText = LongerThanAText("directory");

constexpr TraceReason kReasonSoundId{"sound ID ", TraceValue::Number, kOutsideSoundIds.chars};
constexpr TraceReason kReasonWaveNumber{"wave number ", TraceValue::Number,
                                        kOutsideWaveNumbers.chars};
constexpr TraceReason kReasonWaveType{"wave type ", TraceValue::Number, kOutsideWaveTypes.chars};
constexpr TraceReason kReasonOptionNumber{"option number ", TraceValue::Number,
                                          kOutsideOptionNumbers.chars};
constexpr TraceReason kReason3dArgumentZero{"the 3D argument is 0", TraceValue::None, ""};
constexpr TraceReason kReasonFileNameMissing{"the file name is missing", TraceValue::None, ""};
constexpr TraceReason kReasonPathTooLong{kPathTooLongText.chars, TraceValue::None, ""};
constexpr TraceReason kReasonDirectoryMissing{"the directory is missing", TraceValue::None, ""};
inline constexpr auto kDirectoryPrefixText =
    Literal("the directory does not start with \"") + Literal(kDirectoryPrefix) + Literal("\"");
constexpr TraceReason kReasonDirectoryPrefix{kDirectoryPrefixText.chars, TraceValue::None, ""};
constexpr TraceReason kReasonDirectoryTooLong{kDirectoryTooLongText.chars, TraceValue::None,
                                              ""};

}  // namespace connector

#endif
