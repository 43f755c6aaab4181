// The check of a simulator folder: see Reports.h. One walk through it, which
// never follows a link or junction, finds the sound engine a few folders deep
// (it lives in Modules) and the copies of DynamicKelvara anywhere an add-on
// may have put one, and counts what it had to leave out.

#include "Connector.h"
#include "ProgramFile.h"
#include "FileChecks.h"
#include "Report.h"
#include "Reports.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace doctor {

namespace {

// Examines a simulator folder and reports what is in it. ReportSimulatorFolder first has walk
// gather paths and counts into a Walk, then reports the engines, the copies of DynamicKelvara,
// what was left out, and last the log and the trace. The order matters: the engine loop fills
// folderFacts, against which the log and the trace are read, and yields the bitness that
// reportCopies compares each copy with. readCopy and describeCopy serve both the folder check and
// ReportLibraryCopy, which handles one copy given by its path.
constexpr const char kEngineFileName[] = "Kelvara.dll";
constexpr const char kCopyPrefix[] = "DynamicKelvara";
constexpr const char kCopySuffix[] = ".dll";
// The engine lies in the folder or in Modules; add-ons nest deeper.
constexpr int kEngineDepth = 3;
// Levels below the starting folder. A folder 8 levels down is still listed; its subfolders, at
// level 9, are only counted in tooDeep.
constexpr int kCopyDepth = 8;
// 67,108,864 bytes, the bound given to ReadFileStart for one copy.
constexpr std::uint64_t kLibraryReadLimit = 64u * 1024u * 1024u;

}  // namespace

// Stands outside the unnamed namespaces because Reports.h declares it extern; inside one it would
// be a different variable.
FolderFacts folderFacts;

namespace {

// Folds only A to Z and compares all other bytes exactly, so the result does not depend on the
// locale, and letters outside ASCII must match in case.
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

// The name may have anything between prefix and suffix: "dynamickelvara64.dll" counts. The length
// test comes first because it keeps `name.size() - suffix` from wrapping below zero and stops the
// two parts from overlapping; the shortest match has 14 + 4 = 18 characters.
bool isCopyName(const std::string& name)
{
    const size_t prefix = sizeof kCopyPrefix - 1;
    const size_t suffix = sizeof kCopySuffix - 1;
    return name.size() >= prefix + suffix &&
           equalIgnoringCase(name.substr(0, prefix), kCopyPrefix) &&
           equalIgnoringCase(name.substr(name.size() - suffix), kCopySuffix);
}

// What one walk through the folder found and left out.
struct Walk {
    std::vector<std::string> engines;  // relative paths, in the order found
    std::vector<std::string> copies;
    // Set only for a folder of that name directly in the simulator folder, as `program` is only
    // for an .exe there.
    bool modulesFolder = false;
    bool program = false;
    // Counts the starting folder too, and also the folders that then could not be read.
    size_t folders = 0;
    size_t links = 0;        // links and junctions, never followed
    size_t tooDeep = 0;      // folders below the depth looked into
    size_t tooLong = 0;      // files and folders whose paths are too long
    size_t notRead = 0;      // folders that could not be read
    // Relative to the simulator folder, or the full path when that folder itself could not be
    // read.
    std::string firstNotRead;
};

bool hasSuffix(const std::string& name, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return name.size() >= length && equalIgnoringCase(name.substr(name.size() - length), suffix);
}

// The characters of a UTF-8 path, as the system counts a path's length.
size_t pathLength(const std::string& path)
{
    size_t count = 0;
    for (const char c : path)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// Walks `folder`/`relative`, `depth` levels deep, never through a link.
void walk(const std::string& folder, const std::string& relative, int depth, Walk& found)
{
    std::vector<FolderEntry> entries;
    const std::string here = relative.empty() ? folder : PathUnder(folder, relative);
    ++found.folders;
    // A folder that cannot be listed ends only its own branch; the walk goes on with its
    // neighbours.
    if (!ListFolder(here, entries)) {
        if (found.notRead++ == 0)
            found.firstNotRead = relative.empty() ? here : relative;
        return;
    }
    for (const FolderEntry& entry : entries) {
        const std::string path = relative.empty() ? entry.name : PathUnder(relative, entry.name);
        // Tested before anything else, so a link to a parent folder cannot send the walk in
        // circles. Linked files are passed over as well, even if they bear the engine's name.
        if (entry.link) {
            ++found.links;
            continue;
        }
        // The full path is measured, not the relative one. A folder that fails here is not
        // entered, so it counts once, whatever lies under it.
        if (pathLength(PathUnder(folder, path)) > kMaxPathLength) {
            ++found.tooLong;
            continue;
        }
        if (entry.folder) {
            if (relative.empty() && equalIgnoringCase(entry.name, "Modules"))
                found.modulesFolder = true;
            if (depth > 0)
                walk(folder, path, depth - 1, found);
            else
                ++found.tooDeep;
            continue;
        }
        if (relative.empty() && hasSuffix(entry.name, ".exe"))
            found.program = true;
        // `depth` counts down, so kCopyDepth - depth is the level of the folder being listed: 0 at
        // the top, 8 - 5 = 3 at the deepest place where an engine is accepted. An engine file
        // deeper than that is not listed at all, as its name does not fit isCopyName either.
        if (equalIgnoringCase(entry.name, kEngineFileName) && kCopyDepth - depth <= kEngineDepth)
            found.engines.push_back(path);
        else if (isCopyName(entry.name))
            found.copies.push_back(path);
    }
}

struct Copy {
    std::string path;
    // Stays false unless the file proves to be a library; the other fields mean something only
    // when it is true.
    bool read = false;
    int bits = 0;
    std::string version;  // empty when unknown
    bool debug = false;
};

// Tries the file as a Windows image first and falls back to its export table. A file that cannot
// be read comes back with only its path set.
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
        // A Windows image that is not a library, such as a program renamed to .dll, is recognised
        // here but still counts as not readable.
        copy.read = image.library;
        copy.bits = image.bits;
        copy.version = image.hasVersion ? VersionText(image) : std::string();
        copy.debug = image.debugBuild;
        return copy;
    }
    // A build for another system has no version resource.
    ExportNames names;
    std::string kind;
    // The version stays empty on this path, so describeCopy says "version unknown" and
    // reportCopies leaves the copy out of its comparison of versions.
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
    // Without a version the build kind is left unsaid: `debug` is false by default, and "release
    // build" would then be a claim nothing supports. A full line reads like "version 1.2, 64-bit,
    // release build".
    if (!copy.version.empty())
        text += copy.debug ? ", debug build" : ", release build";
    return text;
}

// The copies found, each with its version, bitness and build, and what they
// mean together and beside an engine of `engineBits` (0: unknown).
void reportCopies(const std::string& folder, const std::vector<std::string>& paths,
                  int engineBits)
{
    if (paths.empty()) {
        Say("Copies of DynamicKelvara: none in this folder\n");
        return;
    }
    Say("Copies of DynamicKelvara (one comes with each add-on that uses it):\n");
    std::vector<std::string> versions;
    for (const std::string& path : paths) {
        const Copy copy = readCopy(PathUnder(folder, path));
        Say("  %s: %s\n", Shown(path, 600).c_str(), describeCopy(copy).c_str());
        if (!copy.read) {
            Find(FindingId::CopyNotReadable, Shown(path, 600));
            continue;
        }
        if (copy.debug)
            Find(FindingId::CopyDebug, Shown(path, 600));
        // Zero means unknown on either side, and an unknown bitness is no mismatch.
        if (engineBits != 0 && copy.bits != 0 && copy.bits != engineBits)
            Find(FindingId::CopyOtherBitness,
                 Shown(path, 600) + " is " + std::to_string(copy.bits) + "-bit, but the sound engine is " +
                     std::to_string(engineBits) + "-bit");
        if (copy.version.empty())
            continue;
        // Keeps each version text once, in the order found. Copies of 1.2, 1.3 and 1.2 leave "1.2,
        // 1.3"; three copies of 1.2 leave one entry and so no finding.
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
        // The whole list is the subject, so differing versions make one finding however many
        // copies there are.
        Find(FindingId::CopiesOfDifferentVersions, list);
    }
}

}  // namespace

void ReportSimulatorFolder(const std::string& folder, const std::string& logPath,
                           const std::string& tracePath, int lastEntries)
{
    Say("Simulator folder: %s\n\n", Shown(folder, 600).c_str());
    Walk found;
    // An empty relative path marks the top level, which the tests for Modules and for a program
    // rely on.
    walk(folder, "", kCopyDepth, found);
    folderFacts.checked = true;

    int engineBits = 0;
    bool versionAnswered = false;
    if (found.engines.empty()) {
        Say("Sound engine: %s is not in this folder nor in its subfolders\n", kEngineFileName);
        // A log or a trace says the simulator ran here all the same.
        folderFacts.notSimulator =
            !found.modulesFolder && !found.program && !IsFile(logPath) && !IsFile(tracePath);
        if (folderFacts.notSimulator)
            Find(FindingId::NotASimulatorFolder);
        else
            Find(FindingId::EngineNotFound, "", "this folder: no " + std::string(kEngineFileName));
    }
    // More than one engine may have been found, for instance one in the folder and one in Modules,
    // so the facts are joined over all of them.
    for (const std::string& engine : found.engines) {
        EngineSummary summary;
        std::string error;
        if (!ReportEngine(PathUnder(folder, engine), folderFacts.libraryBits, true, summary,
                          error)) {
            Say("Sound engine: %s: %s\n", Shown(engine, 600).c_str(), error.c_str());
            Find(FindingId::EngineDamaged, Shown(engine, 600));
        }
        // One engine that connects is enough, and a later one that does not cannot undo it. 3D
        // counts only from an engine that also connects.
        folderFacts.engineComplete = folderFacts.engineComplete || summary.connects;
        folderFacts.engineHas3d = folderFacts.engineHas3d || (summary.connects && summary.has3d);
        versionAnswered = versionAnswered || summary.hasVersion;
        // The first known bitness wins; with engines of 64 and then 32 bits the copies are
        // compared with 64.
        engineBits = engineBits != 0 ? engineBits : summary.bits;
        Say("\n");
    }
    // The file matters only when a usable engine exists and none of the engines answers the
    // version query itself.
    if (folderFacts.engineComplete && !versionAnswered &&
        !SimulatorFileExists(folder, connector::kVersionProbeFile))
        Find(FindingId::VersionFileMissing);

    reportCopies(folder, found.copies, engineBits);
    Say("Looked through %zu %s", found.folders, found.folders == 1 ? "folder" : "folders");
    if (found.links > 0)
        Say("; %zu %s to other places not followed", found.links,
            found.links == 1 ? "link" : "links");
    Say("\n");
    // The two reasons are joined into one finding, for example "2 folders more than 8 levels down
    // and 1 file or folder with paths over" the limit.
    if (found.tooDeep + found.tooLong > 0) {
        std::string what;
        if (found.tooDeep > 0)
            what = std::to_string(found.tooDeep) + (found.tooDeep == 1 ? " folder" : " folders") +
                   " more than " + std::to_string(kCopyDepth) + " levels down";
        if (found.tooLong > 0)
            what += (what.empty() ? "" : " and ") + std::to_string(found.tooLong) +
                    (found.tooLong == 1 ? " file or folder" : " files or folders") +
                    " with paths over " + std::to_string(kMaxPathLength) + " characters";
        Say("  Not looked into: %s\n", what.c_str());
        Find(FindingId::FoldersSkipped, what);
    }
    // Only the first such folder is named, so that a long run of them does not swamp the report.
    if (found.notRead > 0) {
        const std::string what =
            std::to_string(found.notRead) + (found.notRead == 1 ? " folder" : " folders") +
            " (the first: " + Shown(found.firstNotRead, 300) + ")";
        Say("  Could not be read: %s\n", what.c_str());
        Find(FindingId::FoldersNotRead, what);
    }
    Say("\n");
    // The log and the trace come last because folderFacts must be complete by then: an entry that
    // the folder contradicts is taken to be from an earlier run.
    ReportLog(logPath, lastEntries);
    Say("\n");
    ReportTraceIfThere(tracePath, folder);
}

// There is no engine to compare with here, so the bitness is shown but not judged.
void ReportLibraryCopy(const std::string& path)
{
    const Copy copy = readCopy(path);
    Say("Copy of DynamicKelvara: %s\n  %s\n", Shown(path, 600).c_str(),
        describeCopy(copy).c_str());
    if (copy.debug)
        Find(FindingId::CopyDebug, Shown(path, 600));
}

}  // namespace doctor
