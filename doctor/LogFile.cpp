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

LogFile ReadLog(const char* text, size_t size)
{
    LogFile log;
    const std::string_view all(text, size);
    log.banner = firstLine(all) == kLogBanner;
    size_t start = 0;
    while (start < all.size()) {
        const std::string_view line = NextLine(all, start);
        if (isSeparatorLine(line))
            log.entries.emplace_back();
        else if (!log.entries.empty() && !line.empty())
            log.entries.back().emplace_back(line);
    }
    return log;
}

bool LooksLikeLog(const char* text, size_t size)
{
    const std::string_view line = firstLine(std::string_view(text, size));
    return line == kLogBanner || isSeparatorLine(line);
}

}  // namespace doctor
