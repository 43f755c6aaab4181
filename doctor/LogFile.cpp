// Reading the log: see LogFile.h.

#include "LogFile.h"
#include "TextLines.h"

#include <string_view>

namespace doctor {

namespace {

bool isSeparatorLine(std::string_view line)
{
    return line.size() >= 10 && line.find_first_not_of('-') == std::string_view::npos;
}

std::string_view firstLine(std::string_view text)
{
    size_t start = 0;
    return NextLine(text, start);
}

}  // namespace

LogFile ReadLog(const char* text, size_t size, bool fromStart)
{
    LogFile log;
    const std::string_view all(text, size);
    size_t start = 0;
    if (!fromStart) {
        const size_t end = all.find_first_of(std::string_view("\n\0", 2));
        start = end == std::string_view::npos ? all.size() : end;
    } else {
        log.banner = firstLine(all) == kLogBanner;
    }
    bool entryOpen = false;
    bool afterNuls = false;
    while (start < all.size()) {
        if (all[start] == '\0') {
            // A run of NULs: whatever follows starts an entry of its own.
            while (start < all.size() && all[start] == '\0')
                ++start;
            entryOpen = false;
            afterNuls = true;
            continue;
        }
        size_t end = all.find_first_of(std::string_view("\n\0", 2), start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end < all.size() && all[end] == '\n' ? end + 1 : end;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (isSeparatorLine(line)) {
            log.entries.emplace_back();
            entryOpen = true;
            continue;
        }
        if (line.empty())
            continue;
        // The banner, and what stands before the first entry (in a tail, the
        // rest of an entry whose start was not read).
        if (!entryOpen && log.entries.empty() && !afterNuls)
            continue;
        if (!entryOpen) {
            log.entries.emplace_back();
            entryOpen = true;
        }
        log.entries.back().emplace_back(line.substr(0, kMaxLogLine));
    }
    return log;
}

bool LooksLikeLog(const char* text, size_t size)
{
    const std::string_view line = firstLine(std::string_view(text, size));
    return line == kLogBanner || isSeparatorLine(line);
}

}  // namespace doctor
