// TraceFile.h - the trace that DynamicKelvara appends to when the variable
// DYNAMICKELVARA_TRACE names a file, read back. One event a line:
//
//   [<tag>] <Operation>(<arguments>) -> <answer>[ <outcome>]
//
// with header lines "[<tag>] DynamicKelvara trace: <library> (<flavour>)"
// where a loaded copy of the library starts writing. Several copies (one per
// add-on) may append to one file at once; the tag, which the copy's header
// introduces, says which copy wrote a line. Libraries of earlier versions
// wrote no tags: their lines belong to the last untagged header. The file
// is outside input: a line that does not keep to the format is counted and
// shown, never guessed at.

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
    size_t copy = 0;                     // the index in Trace::copies of the copy that wrote it
    std::string tag;                     // as written, without its brackets; empty for none
    std::string line;                    // as written, without its tag and line end
    std::string operation;
    std::vector<std::string> arguments;  // each as written: null, vessel, a number or a quoted text
    int answer = 0;
    TraceOutcome outcome = TraceOutcome::None;
    // Refused: the reason. Path, Stored: the text inside the quotes.
    // EngineFound: what follows "engine found, ".
    std::string detail;
};

// A copy of the library, by what its headers name; each once, however many
// runs it wrote in.
struct TraceCopy {
    std::string library;   // file and flavour; empty when no header of its tag is in the file
    bool stopped = false;  // it reached its line cap
};

struct Trace {
    std::vector<TraceCopy> copies;       // in the order of their first line
    size_t headerLines = 0;              // headers and stop lines
    bool stopped = false;                // a copy reached its line cap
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
