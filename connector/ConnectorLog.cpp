// The connector log: "Kelvara_Log.txt", opened and closed for every entry and
// always in text mode, so each newline becomes the platform's line end.

#include "ConnectorLog.h"

#include <cstdio>

namespace connector {

int logEntryCount;

namespace {

// fputs, not the printf family: with the C++ headers, MinGW's own printf would
// come along into the DLL.
void writeLine(std::FILE* file, const char* text)
{
    std::fputs(text, file);
    std::fputc('\n', file);
}

}  // namespace

void WriteConnectorLog(const char* message, const char* detail)
{
    if (logEntryCount >= kMaxLogEntries)
        return;
    // The entry counts whether or not it could be written.
    ++logEntryCount;
    // Opened for appending only, so no fault of the file can empty it: the
    // log is the player's record of earlier runs too.
    std::FILE* file = std::fopen(kLogFileName, "at");
    if (file == nullptr)
        return;
    if (std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == 0)
        std::fputs(kLogBannerText.chars, file);
    writeLine(file, kLogEntrySeparator);
    if (message != nullptr)
        writeLine(file, message);
    if (detail != nullptr)
        writeLine(file, detail);
    std::fclose(file);
}

}  // namespace connector
