// Trace.h - the opt-in trace of what the library did with each request, and
// every reason it gives for a refusal.
//
// Off unless the environment variable DYNAMICKELVARA_TRACE names a file
// (absolute, or relative to the current directory when the library first
// reads the variable: a later change of directory keeps one trace). Then one
// line per event is appended to it, in text mode:
//
//   [tag] Operation(arguments) -> answer[ outcome]
//
// for each connection, each default directory, each load or replace, and
// each refused call of any other operation. Successful plays, stops and
// queries, which hosts make every frame, are never traced, and the version
// query not at all. Each loaded library first writes a header line naming its
// file and flavour and introducing the tag that marks all its lines (several
// copies, one per add-on, may append to one file), and stops after
// kMaxTraceLines lines with a last line saying so. A trace file that cannot
// be opened or written is given up for the rest of the library's life, and
// the calls go on as if tracing were off; the debug flavour on Windows tells
// the debugger once. The log is never touched.
//
// The debug flavour on Windows also hands every line to the debugger,
// whether or not the variable is set (TraceEnvironment.h).
//
// With the trace off, a call pays one test of a module-wide value, and only
// on the paths that refuse or take a path: a forwarded call's success path
// pays nothing. Only the libraries hosts load and the fuzzer are built with
// DYNAMICKELVARA_WITH_TRACE; programs that reuse the connector's rules (the
// doctor) never write to a trace that a player has switched on.

#ifndef CONNECTOR_TRACE_H
#define CONNECTOR_TRACE_H

#include "Connector.h"
#include "TraceEnvironment.h"

#include <cassert>
#include <cstddef>

namespace connector {

constexpr const char kTraceVariable[] = "DYNAMICKELVARA_TRACE";
// Lines a loaded library writes, its header included, before its last line.
constexpr int kMaxTraceLines = 10000;

// The header: the first kTraceHeaderLines lines a loaded library writes, both
// with its tag (below).
//
//   DynamicKelvara trace: <library> (<flavour>)
//   DynamicKelvara process: codepage=<n> bits=<n> pid=<n> started=<time> program=<text> folder=<text> library=<text>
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
//   ConnectToKelvaraDLL(vessel) -> -1 refused: engine found, missing: SetFrequency; file "C:\Sim\Kelvara.dll"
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
constexpr TraceReason kReasonEntriesMissing{"engine found, missing: ", TraceValue::MissingEntries,
                                            ""};
// A connection that reached the engine's sound-ID entry, when nothing is missing.
constexpr const char kTraceAllEntriesBound[] = "engine found, all entries bound";

// Every other operation.
constexpr TraceReason kReasonNotBound{"", TraceValue::EntryName, " is not bound"};
constexpr TraceReason kReasonSoundId{"sound ID ", TraceValue::Number, " is outside 0-59"};
constexpr TraceReason kReasonWaveNumber{"wave number ", TraceValue::Number, " is outside 1-60"};
constexpr TraceReason kReasonWaveType{"wave type ", TraceValue::Number, " is outside 1-7"};
constexpr TraceReason kReasonOptionNumber{"option number ", TraceValue::Number,
                                          " is outside 1-24"};
constexpr TraceReason kReason3dArgumentZero{"the 3D argument is 0", TraceValue::None, ""};
constexpr TraceReason kReasonFileNameMissing{"the file name is missing", TraceValue::None, ""};
constexpr TraceReason kReasonPathTooLong{"the path is longer than 511 characters",
                                         TraceValue::None, ""};
constexpr TraceReason kReasonDirectoryMissing{"the directory is missing", TraceValue::None, ""};
constexpr TraceReason kReasonDirectoryPrefix{
    "the directory does not start with \"Sound\\_CustomVesselsSounds\\\"", TraceValue::None, ""};
constexpr TraceReason kReasonDirectoryTooLong{"the directory is longer than 511 characters",
                                              TraceValue::None, ""};

// A refusal: its reason and the value the reason names.
struct Refusal {
    const TraceReason* reason;
    int number;
    const char* entryName;
    unsigned missingEntries;  // bit n - 1 set: entry n is missing
};

inline Refusal Refused(const TraceReason& reason, int number = 0)
{
    return {&reason, number, nullptr, 0};
}

inline Refusal NotBound(const char* entryName)
{
    return {&kReasonNotBound, 0, entryName, 0};
}

inline Refusal EntriesMissing(unsigned missingEntries)
{
    return {&kReasonEntriesMissing, 0, nullptr, missingEntries};
}

// One argument of a traced call, as its line shows it.
struct TraceArgument {
    enum class Kind { Number, Text, Handle } kind;
    union {
        int number;
        const void* pointer;  // the text, or the vessel handle
    };
};

inline TraceArgument TracedArgument(int number)
{
    TraceArgument argument;
    argument.kind = TraceArgument::Kind::Number;
    argument.number = number;
    return argument;
}

inline TraceArgument TracedArgument(const char* text)
{
    TraceArgument argument;
    argument.kind = TraceArgument::Kind::Text;
    argument.pointer = text;
    return argument;
}

inline TraceArgument TracedArgument(void* vesselHandle)
{
    TraceArgument argument;
    argument.kind = TraceArgument::Kind::Handle;
    argument.pointer = vesselHandle;
    return argument;
}

constexpr int kMaxTraceArguments = 7;

// A call as its line begins: the operation, its arguments, its answer.
struct TraceCall {
    const char* operation;
    int answer;
    int argumentCount;
    TraceArgument arguments[kMaxTraceArguments];
};

template <typename... Values>
TraceCall TracedCall(const char* operation, int answer, Values... values)
{
    static_assert(sizeof...(Values) <= kMaxTraceArguments, "too many arguments to trace");
    // Only the arguments given are set: nothing reads past argumentCount.
    TraceCall call;
    call.operation = operation;
    call.answer = answer;
    call.argumentCount = 0;
    ((call.arguments[call.argumentCount++] = TracedArgument(values)), ...);
    return call;
}

// What the trace says of one broken rule of an operation: its reason and,
// for a reason that shows a number, which of the traced call's arguments
// that number is.
constexpr int kNoArgument = -1;
struct RuleReason {
    const TraceReason* reason;
    int argument;
};

// The refusal of `call` for its broken rule. `reasons` holds the reason of
// every rule of the set, in the rules' order (Ok, the last, has none);
// `entryName` is the entry a not-bound reason names.
template <typename Rule, std::size_t Count>
Refusal RefusalFor(const RuleReason (&reasons)[Count], Rule broken, const TraceCall& call,
                   const char* entryName)
{
    static_assert(Count == static_cast<std::size_t>(Rule::Ok), "one reason for every rule");
    assert(broken != Rule::Ok);
    const RuleReason& rule = reasons[static_cast<std::size_t>(broken)];
    assert(rule.argument == kNoArgument ||
           call.arguments[rule.argument].kind == TraceArgument::Kind::Number);
    const int number = rule.argument == kNoArgument ? 0 : call.arguments[rule.argument].number;
    return {rule.reason, number, entryName, 0};
}

// The lines, each ending in its outcome:
//   refused: <reason>
CONNECTOR_COLD void TraceRefusal(const TraceCall& call, const Refusal& refusal);
//   path "<path>"
CONNECTOR_COLD void TracePath(const TraceCall& call, const char* path);
//   stored "<directory>"
CONNECTOR_COLD void TraceStored(const TraceCall& call, const char* directory);
//   engine found, all entries bound; file "<engine>"
CONNECTOR_COLD void TraceEngineFound(const TraceCall& call, unsigned missingEntries,
                                     ModuleHandle engine);
// A refused connection; for one that found the engine (`engine` not null),
// the refusal ends with the engine's file.
CONNECTOR_COLD void TraceConnectionRefusal(const TraceCall& call, const Refusal& refusal,
                                           ModuleHandle engine);

// The trace's module-wide state, zero when the library is loaded.
enum : int { kTraceUnread = 0, kTraceOff, kTraceOn };
constexpr int kTraceFileNameSize = 1024;
struct TraceState {
    int status;          // whether the switch was read and what it said
    int linesWritten;    // lines that reached the file or the debugger, header included
    int headerInFile;    // the header reached the file
    int headerInDebugger;
    int stopped;         // the last line is out: nothing more is written
    FileNameChar fileName[kTraceFileNameSize];  // the trace file, absolute; empty for none
};
extern CONNECTOR_MODULE_LOCAL TraceState traceState;

// Reads the switch on first use, once per loaded library; true when lines
// are wanted.
CONNECTOR_COLD bool TraceWanted();

// Whether the caller should describe its call to the trace. With the trace
// off this is one comparison.
inline bool Tracing()
{
    return traceState.status != kTraceOff && TraceWanted();
}

}  // namespace connector

#endif
