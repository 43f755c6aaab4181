// TraceFile.h - the trace that DynamicKelvara appends to when the variable
// DYNAMICKELVARA_TRACE names a file, read back line by line in the format of
// the connector's Texts.h: "[<tag>] <Operation>(<arguments>) -> <answer>[
// <outcome>]", with a header line (and a process line) where a loaded copy
// of the library starts writing. Several copies (one per add-on) may append
// to one file at once; the tag that a copy's header introduces says which
// copy wrote a line. Libraries of earlier versions wrote no tags: their lines
// belong to the last untagged header. The file is outside input: a line that
// does not keep to the format is counted and shown, never guessed at.

#ifndef DOCTOR_TRACEFILE_H
#define DOCTOR_TRACEFILE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace doctor {

enum class TraceOutcome {
    None,         // the call went through; nothing more to say
    Refused,      // refused: <reason>
    Path,         // path "<the path handed to the engine>"
    Stored,       // stored "<the default directory as stored>"
    EngineFound,  // engine found, all entries bound | engine found, missing: <names>
};

// An event's parts, as written (without their tag and line end), pointing
// into its line.
struct TraceEvent {
    size_t copy = 0;  // the index in TraceReader::copies of the copy that wrote it
    std::string_view tag;  // empty for none
    std::string_view line;
    std::string_view operation;
    std::vector<std::string_view> arguments;  // null, vessel, a number or a quoted text
    int answer = 0;
    TraceOutcome outcome = TraceOutcome::None;
    // Refused: the reason. Path, Stored: the text inside the quotes.
    // EngineFound: what follows "engine found, ".
    std::string_view detail;
};

// A copy of the library, by what its headers name: each once per process
// it wrote in (by its process line), however many runs an old header shares.
struct TraceSource {
    bool stopped = false;  // it reached its line cap
};

// Whether `line`, a file's first line, is a trace's header.
bool IsTraceStart(std::string_view line);
// Whether `line` opens the lines of a copy: a header or a process line.
bool IsTraceOpener(std::string_view line);

// Reads a trace line by line. Its memory grows with the copies, by a few
// dozen bytes each: a copy's library is known by a hash of its name, and
// the names and process lines of the newest copies are kept, kNamedBytes of
// them at most; the oldest copies lose theirs first, as the newest run is
// the one a player asks about.
class TraceReader {
public:
    enum class Line { Empty, Header, Process, Event, Unreadable };
    static constexpr size_t kNamedBytes = 4u * 1024u * 1024u;

    // Reads the file's next line, without its line end.
    Line Read(std::string_view line, TraceEvent& event);

    const std::vector<TraceSource>& copies() const { return copies_; }
    // The library file and flavour its header names, and the text of its
    // process line after the keyword; empty when not known.
    std::string_view Library(size_t copy) const;
    std::string_view Process(size_t copy) const;

private:
    std::uint32_t addCopy(std::string_view library);
    void keep(std::string& field, std::string_view text);
    void bind(std::string_view tag, std::uint32_t copy);
    size_t copyFor(std::string_view tag);
    void readHeader(std::string_view tag, std::string_view text);
    void readProcess(std::string_view tag, std::string_view text);

    struct Named {
        std::string library;
        std::string process;
    };
    std::vector<TraceSource> copies_;
    std::vector<Named> named_;  // per copy; empty for the oldest beyond kNamedBytes
    size_t namedBytes_ = 0;
    size_t oldestNamed_ = 0;
    std::unordered_map<std::uint64_t, std::uint32_t> copyOfTag_;
    std::unordered_map<std::uint64_t, std::uint32_t> copyOfLibrary_;
    std::optional<std::uint32_t> untaggedCopy_;  // the copy of lines without a tag, once known
};

// The fields of a process line's text (after its keyword): unknown keys are
// skipped, and a field that is "?" or missing stays as it is. False when the
// text keeps to no such form.
struct ProcessFields {
    unsigned codePage = 0;
    int bits = 0;
    unsigned long pid = 0;
    std::string started;
    std::string program;
    std::string folder;
    std::string library;
};
bool ReadProcessFields(std::string_view text, ProcessFields& fields);

// A connection's outcome split from the engine file that ends it
// ("; file \"<path>\""); `file` is empty for lines of earlier versions.
std::string_view WithoutEngineFile(std::string_view detail, std::string_view& file);

// The rule a refusal's reason states, for grouping: the offending number,
// the one the reason says "is" outside its range, becomes N.
// "wave number 61 is outside 1-60" -> "wave number N is outside 1-60".
std::string ReasonRule(std::string_view reason);

}  // namespace doctor

#endif
