// TextFile.h - a text file of any size (the trace, the log) read within a
// fixed budget of bytes and lines, whatever it holds: as a stream, in any of
// Text.h's encodings, and from both ends when it is long. Its newest part is
// at its end and is always read: the tail, back from the end, as many lines
// as the budget allows; then its head, for its first copies and its header.
// What lies between is not read, and TextRead says so ("cut at its limit").

#ifndef DOCTOR_TEXTFILE_H
#define DOCTOR_TEXTFILE_H

#include "Evidence.h"
#include "Text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace doctor {

struct TextBudget {
    std::uint64_t tailBytes;  // the tail: at most this many of the last bytes,
    std::uint64_t tailLines;  // holding at most this many lines
    std::uint64_t headBytes;  // the head, when the tail is not the whole file
    std::uint64_t headLines;
    size_t maxLine;           // longer lines are cut to this many bytes
};

// The trace's budget: some 50,000 lines and 10 MB at most, so that its
// copies, requests and sound files stay far within the doctor's memory.
constexpr TextBudget kTraceBudget{8u * 1024u * 1024u, 40000, 2u * 1024u * 1024u, 10000, 4096};

// Where a text file's tail starts: the first byte of a line end (so that the
// tail's first line is a whole one) after which at most budget.tailLines
// lines and budget.tailBytes bytes follow; 0 when the whole file is within
// them. `file` is open, of `size` bytes, in `encoding`.
std::uint64_t TailStart(std::FILE* file, std::uint64_t size, TextEncoding encoding,
                        const TextBudget& budget);

// Reads the text file at `path` within `budget`: its lines in order, the
// head's and then the tail's, each handed to `each` (which answers false to
// stop). `facts` gets its size, the parts read and each limit met. False,
// with the system's words in `error`, when it cannot be opened or read.
bool ReadTextLines(const std::string& path, const TextBudget& budget,
                   const std::function<bool(std::string_view line)>& each, TextRead& facts,
                   std::string& error);

}  // namespace doctor

#endif
