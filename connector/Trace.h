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
// query not at all. Each loaded library first writes its header (two lines,
// Texts.h: its file and flavour, then the process and how to read names),
// which introduces the tag that marks all its lines (several copies, one
// per add-on, may append to one file), and stops after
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
#include "Texts.h"
#include "TraceEnvironment.h"

#include <cassert>
#include <cstddef>

namespace connector {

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
CONNECTOR_INLINE bool Tracing()
{
    return traceState.status != kTraceOff && TraceWanted();
}

}  // namespace connector

#endif
