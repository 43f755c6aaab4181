// TraceFile.h - the trace that DynamicKelvara appends to when the variable
// DYNAMICKELVARA_TRACE names a file, read back. One event a line:
//
//   <Operation>(<arguments>) -> <answer>[ <outcome>]
//
// with header lines "DynamicKelvara trace: <library> (<flavour>)" where a
// loaded library starts writing. The file is outside input: a line that
// does not keep to the format is counted and shown, never guessed at.

#ifndef DOCTOR_TRACEFILE_H
#define DOCTOR_TRACEFILE_H

#include <cstddef>
#include <string>
#include <vector>

namespace doctor {

// Every line that is no event begins with this.
constexpr const char kTraceHeader[] = "DynamicKelvara trace: ";

enum class TraceOutcome {
    None,         // the call went through; nothing more to say
    Refused,      // refused: <reason>
    Path,         // path "<the path handed to the engine>"
    Stored,       // stored "<the default directory as stored>"
    EngineFound,  // engine found, all entries bound | engine found, missing: <names>
};

struct TraceEvent {
    size_t lineNumber = 0;
    std::string line;                    // as written, without its line end
    std::string operation;
    std::vector<std::string> arguments;  // each as written: null, vessel, a number or a quoted text
    int answer = 0;
    TraceOutcome outcome = TraceOutcome::None;
    // Refused: the reason. Path, Stored: the text inside the quotes.
    // EngineFound: what follows "engine found, ".
    std::string detail;
};

struct Trace {
    std::vector<std::string> libraries;  // what each header names, each once, as first seen
    size_t headerLines = 0;              // headers and stop lines
    bool stopped = false;                // a library reached its line cap
    std::vector<TraceEvent> events;
    size_t unreadableLines = 0;
    size_t firstUnreadableLine = 0;
    std::string firstUnreadable;
};

// Reads the trace in text[0, size). False, with a one-line reason in
// `error`, when it is not a trace: its first line is no header.
bool ReadTrace(const char* text, size_t size, Trace& trace, std::string& error);

// The rule a refusal's reason states, for grouping: the offending number,
// the one the reason says "is" outside its range, becomes N.
// "wave number 61 is outside 1-60" -> "wave number N is outside 1-60".
std::string ReasonRule(const std::string& reason);

}  // namespace doctor

#endif
