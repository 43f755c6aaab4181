// The connector log: "Kelvara_Log.txt", opened and closed for every entry and
// always in text mode, so each newline becomes the platform's line end.

#include "ConnectorLog.h"

#include <cstdio>

namespace connector {

int logEntryCount;

namespace {

// Written once, when this writer creates the file.
constexpr const char kBanner[] =
    "Kelvara Log Started\n"
    "*****************************\n"
    "\n";

constexpr const char kEntrySeparator[] = "--------------------------------------";

// fputs, not the printf family: with the C++ headers, MinGW's own printf would
// come along into the DLL.
void writeLine(std::FILE* file, const char* text)
{
    std::fputs(text, file);
    std::fputc('\n', file);
}

// The file is never truncated once it exists, so earlier runs' entries stay.
void writeBannerIfNew()
{
    std::FILE* file = std::fopen(kLogFileName, "rt");
    if (file == nullptr) {
        file = std::fopen(kLogFileName, "wt");
        if (file == nullptr)
            return;
        std::fputs(kBanner, file);
    }
    std::fclose(file);
}

}  // namespace

void WriteConnectorLog(const char* message, const char* detail)
{
    if (logEntryCount >= kMaxLogEntries)
        return;
    writeBannerIfNew();
    // The entry counts whether or not it could be written.
    ++logEntryCount;
    std::FILE* file = std::fopen(kLogFileName, "at");
    if (file == nullptr)
        return;
    writeLine(file, kEntrySeparator);
    if (message != nullptr)
        writeLine(file, message);
    if (detail != nullptr)
        writeLine(file, detail);
    std::fclose(file);
}

}  // namespace connector
