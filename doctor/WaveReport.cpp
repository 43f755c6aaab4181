// The entry of one wave file in a report: see Reports.h.

#include "FileChecks.h"
#include "Reports.h"
#include "WaveFile.h"

#include <cstdio>

namespace doctor {

namespace {

// The chunks that matter lie at the start of a wave file; a longer one is
// inspected from this much of it.
constexpr std::uint64_t kWaveReadLimit = 16u * 1024u * 1024u;

constexpr const char kDetailIndent[] = "             ";

}  // namespace

bool ReportWaveFile(const std::string& folder, const std::string& enginePath,
                    const std::string& remark, std::vector<std::string> problems)
{
    const std::string file = FindSimulatorFile(folder, enginePath);
    if (file.empty()) {
        std::printf("  MISSING  %s%s\n", enginePath.c_str(), remark.c_str());
        for (const std::string& problem : problems)
            std::printf("%s%s\n", kDetailIndent, problem.c_str());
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
    problems.insert(problems.begin(), wave.problems.begin(), wave.problems.end());

    std::printf("  %-7s  %s%s\n", playable ? "found" : "BROKEN", enginePath.c_str(), remark.c_str());
    if (playable && wave.hasFormat)
        std::printf("%s%s\n", kDetailIndent, DescribeWave(wave).c_str());
    for (const std::string& problem : problems)
        std::printf("%s%s\n", kDetailIndent, problem.c_str());
    for (const std::string& note : wave.notes)
        std::printf("%snote: %s\n", kDetailIndent, note.c_str());
    return problems.empty();
}

}  // namespace doctor
