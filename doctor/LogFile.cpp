// Reading the log: see LogFile.h.

#include "LogFile.h"
#include "Text.h"

#include "ConnectorLog.h"
#include "Texts.h"

#include <algorithm>
#include <string_view>

namespace doctor {

namespace {

bool isSeparatorLine(std::string_view line)
{
    // The engine's own separators may be shorter than the library's.
    constexpr size_t kShortest = 10;
    return line.size() >= kShortest &&
           line.find_first_not_of(connector::kLogEntrySeparator[0]) == std::string_view::npos;
}

std::string_view firstLine(std::string_view text)
{
    size_t start = 0;
    return NextLine(text, start);
}

// One line of the log: an entry's separator opens the next entry; what
// stands before the first entry (the banner, or in a tail the rest of an
// entry whose start was not read) is left out, unless NULs stood before it.
void readLine(std::string_view line, bool& entryOpen, bool afterNuls, LogFile& log)
{
    if (!line.empty()) {
        ++log.share.lines;
        log.share.foreign += HasControlCharacters(line) ? 1 : 0;
    }
    if (isSeparatorLine(line)) {
        log.entries.emplace_back();
        entryOpen = true;
    } else if (!line.empty() && (entryOpen || !log.entries.empty() || afterNuls)) {
        if (!entryOpen)
            log.entries.emplace_back();
        entryOpen = true;
        log.entries.back().emplace_back(line.substr(0, kMaxLogLine));
    }
}

}  // namespace

LogFile ReadLog(const char* text, size_t size, bool fromStart)
{
    LogFile log;
    const std::string_view all(text, size);
    size_t start = 0;
    if (fromStart)
        log.banner = firstLine(all) == connector::kLogBannerTitle;
    else
        start = std::min(all.find_first_of(std::string_view("\r\n\0", 3)), all.size());
    bool entryOpen = false;
    bool afterNuls = false;
    while (start < all.size()) {
        // A run of NULs (as a power loss leaves) ends a line and an entry.
        const std::string_view part = all.substr(0, std::min(all.find('\0', start), all.size()));
        while (start < part.size())
            readLine(NextLine(part, start), entryOpen, afterNuls, log);
        for (; start < all.size() && all[start] == '\0'; ++start) {
            entryOpen = false;
            afterNuls = true;
        }
    }
    return log;
}

LogMessage MessageOf(std::string_view first)
{
    struct Known {
        const char* text;
        LogMessage message;
        bool prefix;  // the engine's and older versions' words after the code vary
    };
    static const Known kKnown[] = {
        {connector::kLogNullVesselHandle, LogMessage::NullVessel, false},
        {connector::kLogEngineNotLoaded, LogMessage::EngineNotLoaded, false},
        {connector::kLogDirectoryNull, LogMessage::DirectoryNull, false},
        {connector::kLogDirectoryPrefixMissing, LogMessage::DirectoryPrefix, false},
        {connector::kLogDirectoryTooLong, LogMessage::DirectoryTooLong, false},
        {connector::kLogConnectionFailed, LogMessage::EngineNotLoaded, true},
        {connector::kLogEngineOutdated, LogMessage::EntriesMissing, true},
        {connector::kLogSoundIdMissing, LogMessage::SoundIdMissing, true},
        {connector::kLogThreeDMissing, LogMessage::No3d, true},
    };
    for (const Known& known : kKnown) {
        const std::string_view text = known.text;
        if (known.prefix ? first.substr(0, text.size()) == text : first == text)
            return known.message;
    }
    return LogMessage::Other;
}

bool LooksLikeLog(const char* text, size_t size)
{
    const std::string_view line = firstLine(std::string_view(text, size));
    return line == connector::kLogBannerTitle || isSeparatorLine(line);
}

}  // namespace doctor
