// LogFile.h - the log Kelvara_Log.txt read back. The connector and the
// sound engine append to it: a banner line "Kelvara Log Started" where a
// writer created it, then entries, each a line of hyphens followed by its
// own lines. The file is outside input and is read as whatever it holds: a
// run of NUL bytes (as a power loss leaves) ends a line and an entry, and a
// line longer than kMaxLogLine is kept cut.

#ifndef DOCTOR_LOGFILE_H
#define DOCTOR_LOGFILE_H

#include "Evidence.h"
#include "Text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace doctor {

constexpr size_t kMaxLogLine = 1024;

struct LogFile {
    bool banner = false;  // its first line is the banner
    // Each entry's lines, without their line ends and without empty lines.
    std::vector<std::vector<std::string>> entries;
    // A log's lines hold no control character; random bytes' almost all do.
    FormatShare share;
};

// Reads the log in text[0, size). `fromStart` is false when the text is the
// tail of a longer file: then what comes before its first line end is the
// rest of a line cut in two, and is dropped.
LogFile ReadLog(const char* text, size_t size, bool fromStart = true);

// What an entry's first line says, by the log's fixed texts.
LogMessage MessageOf(std::string_view first);

// Whether text[0, size) is a log: it starts with the banner, or with an
// entry's line of hyphens.
bool LooksLikeLog(const char* text, size_t size);

}  // namespace doctor

#endif
