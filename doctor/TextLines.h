// TextLines.h - the line walk the doctor's readers of text files share.

#ifndef DOCTOR_TEXTLINES_H
#define DOCTOR_TEXTLINES_H

#include <cstddef>
#include <string_view>

namespace doctor {

// The line of `text` that starts at `start`, without its line end ("\n" or
// "\r\n"); `start` moves past it. Call while start < text.size().
inline std::string_view NextLine(std::string_view text, size_t& start)
{
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
        end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

}  // namespace doctor

#endif
