// Reading the log: see LogFile.h.

#include "LogFile.h"

#include <string_view>

namespace doctor {

namespace {

bool isSeparatorLine(std::string_view line)
{
    return line.size() >= 10 && line.find_first_not_of('-') == std::string_view::npos;
}

std::string_view firstLine(std::string_view text)
{
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

}  // namespace

LogFile ReadLog(const char* text, size_t size)
{
    LogFile log;
    const std::string_view all(text, size);
    log.banner = firstLine(all) == kLogBanner;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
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
