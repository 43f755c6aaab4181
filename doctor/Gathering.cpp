// The one gathering every route calls: see Gather(Inputs) in Gather.h. The
// readers it calls are in Gather.cpp; the add-ons' imports in
// AddOnImports.cpp; where missing files went in Whereabouts.cpp.

#include "Gather.h"

#include "AddOnImports.h"
#include "ConnectorLog.h"
#include "FileChecks.h"
#include "Launch.h"
#include "Places.h"
#include "ProgramFile.h"
#include "Texts.h"
#include "Whereabouts.h"

#include <cstring>

namespace doctor {

namespace {

// How far above a dropped path the simulator's folder is looked for:
// Sim\Sound\_CustomVesselsSounds\MyShip\engine.wav is four.
constexpr int kLevelsUp = 5;

std::string lower(std::string text)
{
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

std::string namePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Of a program-folder file and its VirtualStore twin, when both exist, the
// newer is the one the simulator wrote last: that one is read, and the
// choice recorded.
std::string newerOfTwins(const std::string& path, Unread::What what, Evidence& e)
{
    if (!IsFile(path))
        return path;  // the readers take the twin of a missing file themselves
    const std::string twin = VirtualStoreTwin(path);
    std::uint64_t own = 0, twins = 0;
    if (twin.empty() || !IsFile(twin) || !ModifiedTime(path, own) || !ModifiedTime(twin, twins))
        return path;
    const bool twinNewer = twins > own;
    VirtualStoreChoice choice;
    choice.what = static_cast<unsigned char>(what);
    choice.read = twinNewer ? twin : path;
    choice.other = twinNewer ? path : twin;
    choice.readIsVirtualStore = twinNewer;
    e.virtualStoreChoices.push_back(choice);
    if (twinNewer)
        e.virtualStoreUsed = true;
    return choice.read;
}

bool nonEmptyFile(const std::string& path)
{
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    return ReadFileStart(path, 1, data, size, error) && size > 0;
}

bool recordedUnread(const Evidence& e, const std::string& path)
{
    for (const Unread& unread : e.unread)
        if (unread.path == path)
            return true;
    return false;
}

// The record of a file looked for, from what the reader left.
void recordFile(Unread::What what, const std::string& path, bool read, Evidence& e)
{
    FileRead file;
    file.what = static_cast<unsigned char>(what);
    file.path = path;
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    const bool there = ReadFileStart(path, 1, data, size, error);
    if (IsFolder(path))
        file.state = ReadState::IsFolder;
    else if (!IsFile(path))
        file.state = ReadState::NotFound;
    else if (!there)
        file.state = ReadState::Locked;
    else if (size == 0)
        file.state = ReadState::Empty;
    else if (!read)
        file.state = ReadState::NotInFormat;
    else if (what == Unread::What::Log && e.log.bytesNotRead > 0)
        file.state = ReadState::CutAtLimit;
    else
        file.state = ReadState::Read;
    for (const FileRead& known : e.files)
        if (known.path == path)
            return;  // one record per file
    e.files.push_back(file);
}

void gatherTrace(const std::string& given, Evidence& e)
{
    const std::string path = newerOfTwins(given, Unread::What::Trace, e);
    const bool read = GatherTrace(path, e);
    recordFile(Unread::What::Trace, path, read, e);
    if (read || !IsFile(path) || recordedUnread(e, path))
        return;
    // Bytes that are not a trace where a trace is: could not be read, which
    // is not the same as a trace of no run.
    if (nonEmptyFile(path))
        e.unread.push_back({Unread::What::Trace, Unread::Why::Damaged, path,
                            "not a DynamicKelvara trace"});
}

void gatherLog(const std::string& given, Evidence& e)
{
    std::string path = newerOfTwins(given, Unread::What::Log, e);
    GatherLog(path, e);
    if (!e.log.path.empty())
        path = e.log.path;  // the twin, for a log only in the VirtualStore
    recordFile(Unread::What::Log, path, e.log.present, e);
}

// The trace in a simulator's folder: by its name, else by its content.
std::string traceIn(const std::string& folder)
{
    const std::string named = PathUnder(folder, kTraceFileName);
    if (IsFile(named) || IsFolder(named) || !VirtualStoreTwin(named).empty())
        return named;
    return FindTraceIn(folder);
}

// An add-on's library given alone: found in the walk of its simulator's
// folder, or read here with the copy beside it.
void gatherAddOn(const std::string& path, Evidence& e)
{
    for (AddOn& addOn : e.addOns) {
        if (lower(addOn.path) == lower(path)) {
            addOn.dropped = true;
            return;
        }
    }
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    if (!ReadFileStart(path, 16u * 1024u * 1024u, data, size, error))
        return;
    ProgramImage image;
    ReadProgramImage(data.data(), data.size(), size, image);
    AddOn addOn;
    addOn.path = path;
    addOn.name = namePart(path);
    addOn.bits = image.bits;
    addOn.dropped = true;
    for (const std::string& import : image.imports) {
        if (lower(import).compare(0, 14, "dynamickelvara") == 0) {
            addOn.classic = true;
            addOn.importName = import;
        }
    }
    e.addOns.push_back(addOn);
    // The copy it gets: beside it, under the name it imports or the shared one.
    const std::string beside = PathUnder(FolderOf(path), addOn.classic ? addOn.importName
                                                                       : "DynamicKelvara.dll");
    const std::string copyPath = FindSimulatorFile(FolderOf(path), namePart(beside));
    if (copyPath.empty())
        return;
    LibraryCopy copy;
    copy.path = copyPath;
    copy.fileName = namePart(copyPath);
    copy.place = Place::AddOnFolder;
    if (ReadFileStart(copyPath, 16u * 1024u * 1024u, data, size, error))
        ReadProgramImage(data.data(), data.size(), size, copy.image);
    copy.privateName = lower(copy.fileName) != "dynamickelvara.dll" &&
                       lower(copy.fileName) != "dynamickelvarad.dll";
    e.copies.push_back(copy);  // the judge ties it to the add-on beside it
}

}  // namespace

bool LooksLikeSimulatorFolder(const std::string& folder)
{
    return IsFolder(PathUnder(folder, "Modules")) ||
           IsFile(PathUnder(folder, connector::kEngineFileName));
}

std::string SimulatorFolderAround(const std::string& path)
{
    std::string folder = IsFolder(path) ? path : FolderOf(path);
    for (int level = 0; level <= kLevelsUp; ++level) {
        if (LooksLikeSimulatorFolder(folder))
            return folder;
        const std::string up = FolderOf(folder);
        if (up == folder || up.empty() || up == ".")
            break;
        folder = up;
    }
    return std::string();
}

bool Gather(const Inputs& in, Evidence& e, std::string& details, std::string& error)
{
    e.launch = in.launch;
    e.dropped = in.dropped;
    if (in.bits != 0)
        e.simulator.bits = in.bits;
    std::string folder = in.folder;
    if (!folder.empty())
        e.simulator.folder = folder;
    if (!folder.empty() && !in.launch.launched)
        e.simulator.currentFolder = folder;
    // 1. Requests typed as options: the names as an add-on would pass them,
    // in the system's ANSI code page.
    if (in.hasDirectory || !in.waveNames.empty()) {
        std::string directory;
        EncodeName(in.directory, 0, directory);
        std::vector<std::string> names;
        for (const std::string& name : in.waveNames) {
            names.emplace_back();
            EncodeName(name, 0, names.back());
        }
        // The technical part is UTF-8: what the requests added, back from
        // the code page.
        std::string added;
        GatherRequests(in.hasDirectory, directory, names, e, added);
        std::string shown;
        details += DecodeName(added, 0, shown) ? shown : added;
    }
    // 2. The traces: their headers name the simulator and its current folder.
    std::vector<std::string> traces = in.traces;
    if (traces.empty() && !folder.empty()) {
        const std::string found = traceIn(folder);
        if (!found.empty())
            traces.push_back(found);
        else
            recordFile(Unread::What::Trace, PathUnder(folder, kTraceFileName), false, e);
    }
    for (const std::string& trace : traces)
        gatherTrace(trace, e);
    if (e.simulator.codePage != 0 && !CodePageKnown(e.simulator.codePage)) {
        e.simulator.codePageUnknown = e.simulator.codePage;
        e.simulator.codePage = 0;
    }
    if (in.launch.launched) {
        e.launch.simulatorSeen = e.launch.simulatorSeen || !e.traceCopies.empty();
        if (!e.simulator.program.empty())
            folder = FolderOf(e.simulator.program);
    }
    // 3. The simulator's folder.
    if (!folder.empty())
        GatherFolder(folder, e);
    // 4. The logs: given, else the one in the simulator's current folder.
    std::vector<std::string> logs = in.logs;
    if (logs.empty() && (!folder.empty() || !in.logFolder.empty())) {
        const std::string& current = !in.logFolder.empty()            ? in.logFolder
                                     : !e.simulator.currentFolder.empty() ? e.simulator.currentFolder
                                                                          : folder;
        std::string log = PathUnder(current, connector::kLogFileName);
        if (in.launch.launched && !in.launchLog.empty() && log != in.launchLog) {
            if (!IsFile(log))
                log = in.launchLog;
            else
                e.launch.logLengthKnown = false;  // measured beside the launcher, not here
        }
        logs.push_back(log);
    }
    for (const std::string& log : logs)
        gatherLog(log, e);
    // 5. Files given alone.
    for (const std::string& library : in.libraries) {
        if (!GatherLibrary(library, e, details, error)) {
            error = library + ": " + error;
            return false;
        }
    }
    for (const DroppedThing& thing : in.dropped) {
        if (thing.kind == DroppedKind::AddOnLibrary)
            gatherAddOn(thing.path, e);
    }
    for (const std::string& wave : in.waves)
        GatherWave(wave, e);
    // A trace alone: the folder it lies in stands for the current folder.
    if (folder.empty() && e.simulator.currentFolder.empty() && !traces.empty())
        e.simulator.currentFolder = FolderOf(AbsolutePath(traces[0]));
    // 6. What needs all of it.
    FinishEvidence(e);
    FindMissingImports(e);
    FindWhereabouts(e);
    return true;
}

}  // namespace doctor
