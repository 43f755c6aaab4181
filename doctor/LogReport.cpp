// The report on the log Kelvara_Log.txt: see Reports.h. Its failed
// connections count like any other problem; since the log keeps every run's
// entries, the report says how to see only the next run's.

#include "ConnectorLog.h"
#include "FileChecks.h"
#include "LogFile.h"
#include "Report.h"
#include "Reports.h"

#include <cstdint>
#include <cstring>

namespace doctor {

namespace {

constexpr std::uint64_t kLogReadLimit = 64u * 1024u * 1024u;
constexpr const char kDirectoryMessage[] = "SetMyDefaultWaveDirectory - ";

bool startsWith(const std::string& text, const char* start)
{
    return text.compare(0, std::strlen(start), start) == 0;
}

// The finding an entry's first line stands for, if any.
void findingsOf(const std::string& message)
{
    if (message == connector::kLogEngineNotLoaded)
        Find(FindingId::LogNotInstalled);
    else if (message == connector::kLogNullVesselHandle)
        Find(FindingId::LogNullVessel);
    else if (startsWith(message, "ERR01"))
        Find(FindingId::LogNotInstalled);
    else if (startsWith(message, "ERR02"))
        Find(FindingId::LogRoutinesMissing);
    else if (startsWith(message, "ERR03"))
        Find(FindingId::LogSoundIdMissing);
    else if (startsWith(message, "ERR04"))
        Find(FindingId::LogWithout3d);
    else if (startsWith(message, kDirectoryMessage))
        Find(FindingId::LogDirectoryRefused, message.substr(std::strlen(kDirectoryMessage)));
}

}  // namespace

void ReportLog(const std::string& path, int lastEntries)
{
    if (!IsFile(path)) {
        Say("Log %s: none; nothing has been logged there\n", path.c_str());
        return;
    }
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    if (!ReadFileStart(path, kLogReadLimit, data, size, error)) {
        Say("Log %s: %s\n", path.c_str(), error.c_str());
        return;
    }
    const LogFile log = ReadLog(reinterpret_cast<const char*>(data.data()), data.size());
    const size_t count = log.entries.size();
    const size_t shown = count < static_cast<size_t>(lastEntries) ? count
                                                                  : static_cast<size_t>(lastEntries);
    Say("Log %s: %zu entr%s", path.c_str(), count, count == 1 ? "y" : "ies");
    if (shown == 0) {
        Say("\n");
        return;
    }
    Say(", the last %zu:\n", shown);
    for (size_t i = count - shown; i < count; ++i) {
        for (size_t j = 0; j < log.entries[i].size(); ++j)
            Say("  %s %s\n", j == 0 ? "-" : " ", log.entries[i][j].c_str());
        if (log.entries[i].empty())
            Say("  -\n");
    }
    for (const std::vector<std::string>& entry : log.entries) {
        if (!entry.empty())
            findingsOf(entry[0]);
    }
    Say("  The log keeps the entries of earlier runs too, so some of these may be old.\n"
        "  To see only the next run's: rename %s (to Kelvara_Log.old.txt, say),\n"
        "  run the simulator again and check again.\n",
        connector::kLogFileName);
}

}  // namespace doctor
