// LogTexts.h - the log as the tests expect to read it, in one place: the
// library's own texts, taken from the connector's header (connector/Texts.h),
// and the file they make, written out for any line end.

#ifndef TESTS_SUPPORT_LOGTEXTS_H
#define TESTS_SUPPORT_LOGTEXTS_H

#include "../../connector/Texts.h"

#include <string>
#include <vector>

namespace logtext {

// The messages as a player reads them in the log.
constexpr const char* kNullHandle = connector::kLogNullVesselHandle;
constexpr const char* kNotLoaded = connector::kLogEngineNotLoaded;
constexpr const char* kRoutinesMissing = connector::kLogRequiredEntryMissing;
constexpr const char* kNoSoundId = connector::kLogSoundIdEntryMissing;
constexpr const char* kNo3d = connector::kLogThreeDEntryMissing;
constexpr const char* kNoString = connector::kLogDirectoryNull;
constexpr const char* kMissingPrefix = connector::kLogDirectoryPrefixMissing;
constexpr const char* kTooLong = connector::kLogDirectoryTooLong;

// The banner at the head of a new log, each line ended by `newline`.
inline std::string banner(const std::string& newline)
{
    return std::string(connector::kLogBannerTitle) + newline + connector::kLogBannerRule +
           newline + newline;
}

// One entry: the separator, then each of the texts given, each ended by
// `newline`. The library's own entries are its message and an empty detail.
inline std::string entryOf(const std::vector<std::string>& texts, const std::string& newline)
{
    std::string text = std::string(connector::kLogEntrySeparator) + newline;
    for (const std::string& line : texts)
        text += line + newline;
    return text;
}

inline std::string entry(const std::string& message, const std::string& newline)
{
    return entryOf({message, ""}, newline);
}

}  // namespace logtext

#endif
