// TraceFile.h - the trace that DynamicKelvara appends to when the variable
// DYNAMICKELVARA_TRACE names a file, read back line by line, in the format
// the connector's Trace.h defines:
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
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace doctor {

enum class TraceOutcome {
    None,         // the call went through; nothing more to say
    Refused,      // refused: <reason>
    Path,         // path "<the path handed to the engine>"
    Stored,       // stored "<the default directory as stored>"
    EngineFound,  // engine found, all entries bound | engine found, missing: <names>
};

struct TraceEvent {
    size_t copy = 0;                     // the index in TraceReader::copies of the copy that wrote it
    std::string_view tag;                // as written, without its brackets; empty for none
    std::string_view line;               // as written, without its tag and line end
    std::string_view operation;
    std::vector<std::string_view> arguments;  // each as written: null, vessel, a number or a quoted text
    int answer = 0;
    TraceOutcome outcome = TraceOutcome::None;
    // Refused: the reason. Path, Stored: the text inside the quotes.
    // EngineFound: what follows "engine found, ".
    std::string_view detail;
};

// A copy of the library, by what its headers name; each once, however many
// runs it wrote in.
struct TraceCopy {
    std::string library;   // file and flavour; empty when no header of its tag is in the file
    bool stopped = false;  // it reached its line cap
};

// Whether `line`, a file's first line, is a trace's header.
bool IsTraceStart(std::string_view line);

class TraceReader {
public:
    enum class Line { Empty, Header, Event, Unreadable };

    // Reads the next line of the file, without its line end. For an event,
    // `event` holds its parts, which point into `line`.
    Line Read(std::string_view line, TraceEvent& event);

    const std::vector<TraceCopy>& copies() const { return copies_; }
    bool stopped() const { return stopped_; }

private:
    size_t copyFor(std::string_view tag);
    void readHeader(std::string_view tag, std::string_view text);

    std::vector<TraceCopy> copies_;
    std::map<std::string, size_t, std::less<>> copyOfTag_;
    std::map<std::string, size_t, std::less<>> copyOfLibrary_;
    bool stopped_ = false;
};

// The rule a refusal's reason states, for grouping: the offending number,
// the one the reason says "is" outside its range, becomes N.
// "wave number 61 is outside 1-60" -> "wave number N is outside 1-60".
std::string ReasonRule(std::string_view reason);

}  // namespace doctor

#endif
