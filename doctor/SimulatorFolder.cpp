// The check of a simulator folder: see Reports.h. The sound engine is looked
// for a few folders deep (it lives in Modules), the copies of DynamicKelvara
// anywhere an add-on may have put one.

#include "Connector.h"
#include "ExportTable.h"
#include "FileChecks.h"
#include "ProgramImage.h"
#include "Report.h"
#include "Reports.h"

#include <cstdint>
#include <string>
#include <vector>

namespace doctor {

namespace {

constexpr const char kEngineFileName[] = "Kelvara.dll";
constexpr const char kCopyPrefix[] = "DynamicKelvara";
constexpr const char kCopySuffix[] = ".dll";
// The engine lies in the folder or in Modules; add-ons nest deeper.
constexpr int kEngineDepth = 3;
constexpr int kCopyDepth = 8;
constexpr std::uint64_t kLibraryReadLimit = 64u * 1024u * 1024u;

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        x = (x >= 'A' && x <= 'Z') ? static_cast<char>(x - 'A' + 'a') : x;
        y = (y >= 'A' && y <= 'Z') ? static_cast<char>(y - 'A' + 'a') : y;
        if (x != y)
            return false;
    }
    return true;
}

bool isCopyName(const std::string& name)
{
    const size_t prefix = sizeof kCopyPrefix - 1;
    const size_t suffix = sizeof kCopySuffix - 1;
    return name.size() >= prefix + suffix &&
           equalIgnoringCase(name.substr(0, prefix), kCopyPrefix) &&
           equalIgnoringCase(name.substr(name.size() - suffix), kCopySuffix);
}

// The files under `folder`, `depth` folders deep at most, whose names pass
// `wanted`; as paths relative to `folder`, in the order found.
template <typename Wanted>
void findFiles(const std::string& folder, const std::string& relative, int depth, Wanted wanted,
               std::vector<std::string>& found)
{
    for (const FolderEntry& entry : ListFolder(PathUnder(folder, relative))) {
        const std::string path = relative.empty() ? entry.name : PathUnder(relative, entry.name);
        if (entry.folder) {
            if (depth > 0)
                findFiles(folder, path, depth - 1, wanted, found);
        } else if (wanted(entry.name)) {
            found.push_back(path);
        }
    }
}

struct Copy {
    std::string path;
    bool read = false;
    int bits = 0;
    std::string version;  // empty when unknown
    bool debug = false;
};

Copy readCopy(const std::string& path)
{
    Copy copy;
    copy.path = path;
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    if (!ReadFileStart(path, kLibraryReadLimit, data, size, error))
        return copy;
    WindowsImage image;
    if (ReadWindowsImage(data.data(), data.size(), image)) {
        copy.read = image.library;
        copy.bits = image.bits;
        copy.version = image.hasVersion ? VersionText(image) : std::string();
        copy.debug = image.debugBuild;
        return copy;
    }
    // A build for another system has no version resource.
    ExportNames names;
    std::string kind;
    copy.read = ReadExportTable(data.data(), data.size(), names, kind, copy.bits, error);
    return copy;
}

std::string describeCopy(const Copy& copy)
{
    if (!copy.read)
        return "cannot be read as a library";
    std::string text = copy.version.empty() ? "version unknown" : "version " + copy.version;
    if (copy.bits != 0)
        text += ", " + std::to_string(copy.bits) + "-bit";
    if (!copy.version.empty())
        text += copy.debug ? ", debug build" : ", release build";
    return text;
}

// The copies found, each with its version, bitness and build, and what they
// mean together and beside an engine of `engineBits` (0: unknown).
void reportCopies(const std::string& folder, int engineBits)
{
    std::vector<std::string> paths;
    findFiles(folder, "", kCopyDepth, isCopyName, paths);
    if (paths.empty()) {
        Say("Copies of DynamicKelvara: none in this folder\n");
        return;
    }
    Say("Copies of DynamicKelvara (one comes with each add-on that uses it):\n");
    std::vector<std::string> versions;
    for (const std::string& path : paths) {
        const Copy copy = readCopy(PathUnder(folder, path));
        Say("  %s: %s\n", path.c_str(), describeCopy(copy).c_str());
        if (!copy.read) {
            Find(FindingId::CopyNotReadable, path);
            continue;
        }
        if (copy.debug)
            Find(FindingId::CopyDebug, path);
        if (engineBits != 0 && copy.bits != 0 && copy.bits != engineBits)
            Find(FindingId::CopyOtherBitness,
                 path + " is " + std::to_string(copy.bits) + "-bit, but the sound engine is " +
                     std::to_string(engineBits) + "-bit");
        if (copy.version.empty())
            continue;
        bool known = false;
        for (const std::string& version : versions)
            known = known || version == copy.version;
        if (!known)
            versions.push_back(copy.version);
    }
    if (versions.size() > 1) {
        std::string list = versions[0];
        for (size_t i = 1; i < versions.size(); ++i)
            list += ", " + versions[i];
        Find(FindingId::CopiesOfDifferentVersions, list);
    }
}

}  // namespace

void ReportSimulatorFolder(const std::string& folder, const std::string& logPath,
                           const std::string& tracePath, int lastEntries)
{
    Say("Simulator folder: %s\n\n", folder.c_str());

    std::vector<std::string> engines;
    findFiles(folder, "", kEngineDepth,
              [](const std::string& name) { return equalIgnoringCase(name, kEngineFileName); },
              engines);
    int engineBits = 0;
    if (engines.empty()) {
        Say("Sound engine: %s is not in this folder nor in its subfolders\n", kEngineFileName);
        Find(FindingId::EngineNotFound);
    }
    for (const std::string& engine : engines) {
        EngineSummary summary;
        std::string error;
        if (!ReportEngine(PathUnder(folder, engine), 0, true, summary, error)) {
            Say("Sound engine: %s: %s\n", engine.c_str(), error.c_str());
            Find(FindingId::EngineNotReadable, engine);
        }
        engineBits = engineBits != 0 ? engineBits : summary.bits;
        Say("\n");
    }
    if (!engines.empty() && !SimulatorFileExists(folder, connector::kVersionProbeFile))
        Find(FindingId::VersionProbeMissing);

    reportCopies(folder, engineBits);
    Say("\n");
    ReportLog(logPath, lastEntries);
    Say("\n");
    ReportTraceIfThere(tracePath, folder);
}

void ReportLibraryCopy(const std::string& path)
{
    const Copy copy = readCopy(path);
    Say("Copy of DynamicKelvara: %s\n  %s\n", path.c_str(), describeCopy(copy).c_str());
    if (copy.debug)
        Find(FindingId::CopyDebug, path);
}

}  // namespace doctor
