// The report on the log Kelvara_Log.txt: see Reports.h. The log keeps every
// run's entries, newest last, so only its tail is read. In launch mode only
// what the run appended counts; otherwise an entry that the folder as it is
// now contradicts is from an earlier run, and one it does not stays a
// finding.

#include "ConnectorLog.h"
#include "FileChecks.h"
#include "LogFile.h"
#include "Report.h"
#include "Reports.h"

#include <cstdint>
#include <cstring>

namespace doctor {

namespace {

// The newest part of a log that is read: tens of thousands of entries.
constexpr std::uint64_t kLogTail = 1024u * 1024u;
constexpr const char kDirectoryMessage[] = "SetMyDefaultWaveDirectory - ";

bool startsWith(const std::string& text, const char* start)
{
    return text.compare(0, std::strlen(start), start) == 0;
}

std::string sizeText(std::uint64_t bytes)
{
    char text[48];
    if (bytes >= 1024u * 1024u)
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    return text;
}

// The finding an entry's first line stands for, if any; or, when the folder
// as it is now contradicts it, a line of history.
void findingsOf(const std::string& message)
{
    const bool timed = folderFacts.logStart >= 0;
    // The entry's code (ERR01 to ERR04) where it has one, not its words: an
    // entry that is not shown is not quoted either.
    const std::string code = message.substr(0, 5);
    const std::string evidence =
        startsWith(message, "ERR0") ? "the log (" + Shown(code) + ")" : "the log";
    auto engineCause = [&](FindingId id, bool resolved, const char* earlier) {
        if (!timed && folderFacts.checked && resolved)
            Earlier(earlier);
        else
            Find(id, "", evidence);
    };
    if (message == connector::kLogNullVesselHandle)
        Find(FindingId::NullVessel, "", evidence);
    else if (message == connector::kLogEngineNotLoaded || startsWith(message, "ERR01"))
        engineCause(FindingId::EngineNotFound, folderFacts.engineComplete,
                    "The log says a vessel could not reach the sound engine (ERR01); the "
                    "engine is in place now.");
    else if (startsWith(message, "ERR02") || startsWith(message, "ERR03"))
        engineCause(FindingId::EngineIncomplete, folderFacts.engineComplete,
                    "The log says the sound engine lacked functions (ERR02 or ERR03); the "
                    "engine now has all of them.");
    else if (startsWith(message, "ERR04"))
        engineCause(FindingId::EngineWithout3d, folderFacts.engineHas3d,
                    "The log says the sound engine had no 3D sound (ERR04); the engine now "
                    "has it.");
    else if (startsWith(message, kDirectoryMessage))
        Find(FindingId::DirectoryRefused, Shown(message.substr(std::strlen(kDirectoryMessage)), 120),
             "the log");
}

}  // namespace

void ReportLog(const std::string& path, int lastEntries)
{
    const std::string shownPath = Shown(path, 600);
    std::FILE* file = OpenFile(path, "rb");
    if (file == nullptr) {
        if (IsFile(path)) {
            Say("Log %s: cannot be read\n", shownPath.c_str());
            Find(FindingId::FoldersNotRead, "The log " + shownPath);
        } else {
            Say("Log %s: none; nothing has been logged there\n", shownPath.c_str());
        }
        return;
    }
    std::uint64_t size = 0;
    if (!FileSize(file, size)) {
        std::fclose(file);
        Say("Log %s: cannot be read\n", shownPath.c_str());
        Find(FindingId::FoldersNotRead, "The log " + shownPath);
        return;
    }
    // What counts: what this run appended (launch mode), else the newest part.
    std::uint64_t start = 0;
    const bool timed = folderFacts.logStart >= 0;
    if (timed && static_cast<std::uint64_t>(folderFacts.logStart) <= size)
        start = static_cast<std::uint64_t>(folderFacts.logStart);
    const std::uint64_t earlier = start;
    if (size - start > kLogTail)
        start = size - kLogTail;
    std::vector<unsigned char> data(static_cast<size_t>(size - start));
    const bool read = SeekTo(file, start) &&
                      (data.empty() || std::fread(data.data(), 1, data.size(), file) == data.size());
    std::fclose(file);
    if (!read) {
        Say("Log %s: cannot be read\n", shownPath.c_str());
        Find(FindingId::FoldersNotRead, "The log " + shownPath);
        return;
    }
    // A tail that starts at an entry's line of hyphens starts cleanly.
    const bool atLineStart = start == 0 || (start == earlier && timed);
    const LogFile log =
        ReadLog(reinterpret_cast<const char*>(data.data()), data.size(), atLineStart);
    const size_t count = log.entries.size();
    const size_t shown = count < static_cast<size_t>(lastEntries) ? count
                                                                  : static_cast<size_t>(lastEntries);
    if (timed)
        Say("Log %s: %zu new entr%s in this run", shownPath.c_str(), count,
            count == 1 ? "y" : "ies");
    else
        Say("Log %s: %zu entr%s", shownPath.c_str(), count, count == 1 ? "y" : "ies");
    if (start > earlier)
        Say(" in its newest %s (%s of older text not read)", sizeText(size - start).c_str(),
            sizeText(start - earlier).c_str());
    if (shown == 0)
        Say("\n");
    else
        Say(", the last %zu:\n", shown);
    for (size_t i = count - shown; i < count; ++i) {
        for (size_t j = 0; j < log.entries[i].size(); ++j)
            Say("  %s %s\n", j == 0 ? "-" : " ", Shown(log.entries[i][j]).c_str());
        if (log.entries[i].empty())
            Say("  -\n");
    }
    for (const std::vector<std::string>& entry : log.entries) {
        if (!entry.empty())
            findingsOf(entry[0]);
    }
    if (timed && earlier > 0)
        Say("  Earlier runs left %s of entries before this run's; they do not count here.\n",
            sizeText(earlier).c_str());
    else if (!timed && count > 0)
        Say("  The log keeps the entries of earlier runs too, so some of these may be old.\n");
}

}  // namespace doctor
