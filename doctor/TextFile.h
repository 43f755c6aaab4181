// TextFile.h - a text file of any size (the trace, the log) read within a
// fixed budget of bytes and lines, as a stream in any of Text.h's encodings.
// Its newest part, at its end, is always read: the tail, back from the end,
// as many lines as the budget allows; then its head, for its first copies.
// What lies between is not read, and TextRead says so ("cut at its limit"),
// save the last lines in it that open what later lines belong to (a trace's
// headers): a newest run longer than the tail keeps its header.

#ifndef DOCTOR_TEXTFILE_H
#define DOCTOR_TEXTFILE_H

#include "Evidence.h"
#include "Text.h"
#include "TraceFile.h"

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
    // The lines that open what later lines belong to: of those between the
    // head and the tail, within the tail's bytes, the last `openers` are
    // handed out just before the tail. None when null.
    bool (*opens)(std::string_view line) = nullptr;
    size_t openers = 0;
};

// The trace's budget: some 50,000 lines and 10 MB at most, so that its
// copies, requests and sound files stay far within the doctor's memory, and
// the headers of the last copies that started before its tail.
constexpr TextBudget kTraceBudget{8u * 1024u * 1024u, 40000, 2u * 1024u * 1024u, 10000, 4096,
                                  IsTraceOpener, 256};

// Reads the text file at `path` within `budget`: its lines in order (the
// head's, the openers', the tail's), each handed to `each`, which answers
// false to stop. `facts` gets its size, the parts read and each limit met.
// False, with the system's words in `error`, when it cannot be opened or read.
bool ReadTextLines(const std::string& path, const TextBudget& budget,
                   const std::function<bool(std::string_view line)>& each, TextRead& facts,
                   std::string& error);

}  // namespace doctor

#endif
