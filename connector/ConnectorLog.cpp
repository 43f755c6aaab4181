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

// The file is never truncated once it exists, so earlier runs' entries stay.
void writeBannerIfNew()
{
    std::FILE* file = std::fopen(kLogFileName, "rt");
    if (file == nullptr) {
        file = std::fopen(kLogFileName, "wt");
        if (file == nullptr)
            return;
        std::fprintf(file, "%s", kBanner);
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
    std::fprintf(file, "%s\n", kEntrySeparator);
    if (message != nullptr)
        std::fprintf(file, "%s\n", message);
    if (detail != nullptr)
        std::fprintf(file, "%s\n", detail);
    std::fclose(file);
}

}  // namespace connector
