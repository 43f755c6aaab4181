// The report on a default directory and wave files: see Reports.h. The
// directory and path rules are the connector's own (DirectoryRefusal,
// SetMyDefaultWaveDirectory, ComposeWavePath), called in ways that never
// write its log.

#include "Connector.h"
#include "FileChecks.h"
#include "Report.h"
#include "Reports.h"
#include "WaveFile.h"

namespace doctor {

namespace {

// The chunks that matter lie at the start of a wave file; a longer one is
// inspected from this much of it.
constexpr std::uint64_t kWaveReadLimit = 1024u * 1024u;

// What follows an entry's first line stands under its path.
constexpr const char kDetailIndent[] = "           ";

// The entry of the wave file `file` (empty: missing), shown as `shownPath`,
// its lines starting with `indent`.
bool reportWave(const std::string& file, const std::string& path, const std::string& remark,
                std::vector<std::string> problems, const char* indent)
{
    const std::string shownPath = Shown(path, 600);
    if (file.empty()) {
        Say("%sMISSING  %s%s\n", indent, shownPath.c_str(), remark.c_str());
        for (const std::string& problem : problems)
            Say("%s%s%s\n", indent, kDetailIndent, problem.c_str());
        Find(FindingId::WaveMissing, shownPath);
        return false;
    }
    std::vector<unsigned char> data;
    std::uint64_t fileSize = 0;
    std::string error;
    WaveInspection wave;
    if (ReadFileStart(file, kWaveReadLimit, data, fileSize, error))
        wave = InspectWave(data.data(), data.size(), fileSize);
    else
        wave.problems.push_back(error);
    const bool playable = wave.problems.empty();
    const bool engineRefused = !problems.empty();
    problems.insert(problems.begin(), wave.problems.begin(), wave.problems.end());

    Say("%s%-7s  %s%s\n", indent, playable ? "found" : "BROKEN", shownPath.c_str(),
        remark.c_str());
    if (playable && wave.hasFormat)
        Say("%s%s%s\n", indent, kDetailIndent, DescribeWave(wave).c_str());
    for (const std::string& problem : problems)
        Say("%s%s%s\n", indent, kDetailIndent, problem.c_str());
    for (const std::string& note : wave.notes)
        Say("%s%snote: %s\n", indent, kDetailIndent, note.c_str());
    if (!playable)
        Find(FindingId::WaveBroken, shownPath + " is damaged: " + wave.problems[0]);
    else if (engineRefused)
        Find(FindingId::WaveNotLoadedByEngine, shownPath);
    return problems.empty();
}

}  // namespace

bool ReportWaveFile(const std::string& folder, const std::string& enginePath,
                    const std::string& remark, std::vector<std::string> problems,
                    const char* indent)
{
    return reportWave(FindSimulatorFile(folder, enginePath), enginePath, remark, problems, indent);
}

bool ReportWaveAlone(const std::string& path)
{
    Say("Wave file:\n");
    return reportWave(IsFile(path) ? path : std::string(), path, "", {}, "  ");
}

bool ReportDirectory(const std::string& directory)
{
    Say("Default directory: %s\n", Shown(directory, 600).c_str());
    if (const char* refusal = connector::DirectoryRefusal(directory.c_str())) {
        Say("  refused; SetMyDefaultWaveDirectory answers 0 and the log says:\n");
        Say("  %s\n", refusal);
        Find(FindingId::DirectoryRefused, Shown(directory, 600) + " (" + refusal + ")");
        return false;
    }
    // Accepted, so this stores it without writing to the log.
    connector::SetMyDefaultWaveDirectory(directory.c_str());
    Say("  accepted; waves load from %s\n", connector::connectorState.defaultDirectory);
    return true;
}

bool ReportWaves(const std::vector<std::string>& waves, const std::string& folder,
                 bool directoryRefused)
{
    Say("Wave files (under %s%s):\n",
        folder.empty() ? "the current directory" : Shown(folder, 600).c_str(),
        directoryRefused ? "; no default directory in force, it was refused" : "");
    bool allPlay = true;
    for (const std::string& wave : waves) {
        if (!connector::ComposeWavePath(wave.c_str())) {
            Say("  refused  %s: directory and name exceed %d characters; the load answers 0\n",
                Shown(wave, 600).c_str(), connector::kMaxTextLength);
            Find(FindingId::WavePathTooLong, Shown(wave, 600));
            allPlay = false;
            continue;
        }
        allPlay =
            ReportWaveFile(folder, connector::connectorState.composedPath, "", {}, "  ") && allPlay;
    }
    return allPlay;
}

}  // namespace doctor
