// The one gathering every route calls, and the readers of the folder, the
// libraries, the options and the sound files: see Gather.h. The log and the
// trace are read in Gather.cpp; the add-ons' imports in AddOnImports.cpp;
// where missing files went in Whereabouts.cpp.

#include "Gather.h"

#include "AddOnImports.h"
#include "Connector.h"
#include "EngineEntries.h"
#include "FileChecks.h"
#include "Launch.h"
#include "Places.h"
#include "ProgramFile.h"
#include "Progress.h"
#include "Text.h"
#include "TraceFile.h"
#include "Texts.h"
#include "WaveDirectory.h"
#include "WaveFile.h"
#include "Whereabouts.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace doctor {

namespace {

// How far above a dropped path the simulator's folder is looked for:
// Sim\Sound\_CustomVesselsSounds\MyShip\engine.wav is four.
constexpr int kLevelsUp = 5;

using connector::kEngineFileName;
// Add-ons nest a few folders deep under Modules.
constexpr int kDepth = 8;
constexpr std::uint64_t kWaveReadLimit = 1024u * 1024u;
constexpr size_t kMaxAnsiPath = 259;

// The characters of UTF-8 `text`, as the system counts a path's length.
size_t characters(const std::string& text)
{
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string namePart(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder's entries by name: the same order on every system.
bool listSorted(const std::string& folder, std::vector<FolderEntry>& entries)
{
    if (!ListFolder(folder, entries))
        return false;
    filesLookedAt += static_cast<unsigned long>(entries.size());
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return true;
}

// Reads a library: its image and which engine entries it exports.
ProgramImage readImage(const std::string& path, Evidence& e, Unread::What what)
{
    ProgramImage image;
    ExportNames exports;
    std::string error;
    if (!ReadProgramFile(path, image, &exports, error)) {
        const bool folder = IsFolder(path);
        e.unread.push_back({what, folder ? Unread::Why::IsFolder : Unread::Why::Denied, path,
                            folder ? std::string() : error});
        return image;
    }
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries) {
        if (exports.count(entry.name) != 0)
            image.engineEntries |= 1u << (entry.number - 1);
    }
    return image;
}

// An add-on's own library, told by its imports: a classic one imports a
// copy of the library by name.
AddOn addOnOf(const std::string& path, const ProgramImage& image)
{
    AddOn addOn;
    addOn.path = path;
    addOn.name = namePart(path);
    addOn.bits = image.bits;
    for (const std::string& import : image.imports) {
        if (IsCopyName(import)) {
            addOn.classic = true;
            addOn.importName = import;
        }
    }
    addOn.loader = !addOn.classic && image.carriesLoader;
    return addOn;
}

LibraryCopy copyOf(const std::string& path, const ProgramImage& image, Place place)
{
    LibraryCopy copy;
    copy.path = path;
    copy.fileName = namePart(path);
    copy.image = image;
    copy.place = place;
    // Under a name of its own (DynamicKelvara_<AddOn>.dll, say): no other
    // add-on binds to it by name.
    const std::string name = Lower(copy.fileName);
    copy.privateName = name != "dynamickelvara.dll" && name != "dynamickelvarad.dll";
    return copy;
}

struct Walk {
    Evidence& evidence;
    std::string root;
    FolderVisits visits;  // folders entered, by file ID: a link back is not walked again
    std::vector<int> programBits;
};

// A program in the simulator's folder: the simulator, unless it is the doctor.
void walkProgram(Walk& found, const std::string& full)
{
    const ProgramImage image = readImage(full, found.evidence, Unread::What::Program);
    if (image.shape == ImageShape::Program && !image.productDynamicKelvara) {
        found.evidence.simulator.folderLooksLikeSimulator = true;
        found.programBits.push_back(image.bits);
    }
}

// A library: an engine by its name, a copy by its name or content, or an
// add-on's own library.
void walkLibrary(Walk& found, const std::string& relative, const std::string& full, int depth)
{
    Evidence& e = found.evidence;
    const std::string name = Lower(namePart(full));
    const bool sharedObject =
        NameEndsWith(name, ".so") && name.find("kelvara") != std::string::npos;
    if (!NameEndsWith(name, ".dll") && !sharedObject)
        return;
    const bool namedEngine = name == Lower(kEngineFileName);
    const bool namedCopy = IsCopyName(name);
    if (!namedEngine && !namedCopy && depth < kDepth - 3 && !relative.empty() &&
        !StartsWith(Lower(relative), "modules"))
        return;  // deep outside Modules: no add-on lives there
    const ProgramImage image =
        readImage(full, e, namedEngine ? Unread::What::Engine : Unread::What::Copy);
    if (namedEngine && !image.exportsInstance) {
        Engine engine;
        engine.path = full;
        engine.image = image;
        engine.place = relative.empty()                 ? Place::ProgramFolder
                       : Lower(relative) == "modules" ? Place::Modules
                                                        : Place::Elsewhere;
        e.engines.push_back(engine);
    } else if (namedCopy || (image.exportsInstance && image.productDynamicKelvara)) {
        const Place place = relative.empty() ? Place::ProgramFolder : Place::AddOnFolder;
        e.copies.push_back(copyOf(full, image, place));
    } else if (image.shape == ImageShape::Library && !relative.empty()) {
        e.addOns.push_back(addOnOf(full, image));
    }
}

void walk(Walk& found, const std::string& relative, int depth)
{
    Evidence& e = found.evidence;
    const std::string here = relative.empty() ? found.root : PathUnder(found.root, relative);
    std::vector<FolderEntry> entries;
    if (!listSorted(here, entries)) {
        e.unread.push_back({Unread::What::Folder, Unread::Why::Denied, here, ""});
        return;
    }
    for (const FolderEntry& entry : entries) {
        const std::string path = relative.empty() ? entry.name : PathUnder(relative, entry.name);
        const std::string full = PathUnder(found.root, path);
        // Links and junctions are followed as Windows follows them, each
        // folder once.
        LinkNotFollowed why;
        if ((entry.link || entry.folder) && !EnterFolder(full, entry.link, found.visits, why)) {
            if (entry.link)
                e.links.push_back(why);
            continue;
        }
        if (entry.folder && relative.empty() && Lower(entry.name) == "modules")
            e.simulator.folderLooksLikeSimulator = true;
        if (entry.folder && depth > 0)
            walk(found, path, depth - 1);
        else if (entry.folder)
            e.unread.push_back({Unread::What::Folder, Unread::Why::TooDeep, full, ""});
        else if (relative.empty() && NameEndsWith(entry.name, ".exe"))
            walkProgram(found, full);
        else
            walkLibrary(found, relative, full, depth);
    }
}

void gatherFolder(const std::string& folder, Evidence& e)
{
    e.folderChecked = true;
    e.simulator.folder = folder;
    if (e.simulator.currentFolder.empty())
        e.simulator.currentFolder = folder;
    e.simulator.folderLooksLikeSimulator = false;
    Walk found{e, folder, {}, {}};
    LinkNotFollowed ignored;
    EnterFolder(folder, false, found.visits, ignored);
    walk(found, "", kDepth);
    // The simulator's bitness, when its programs agree on it.
    const std::vector<int>& bits = found.programBits;
    const auto same = [&bits](int b) { return b == bits[0]; };
    if (!bits.empty() && e.simulator.bits == 0 && std::all_of(bits.begin(), bits.end(), same))
        e.simulator.bits = bits[0];
    if (!e.engines.empty() || IsFile(PathUnder(folder, connector::kLogFileName)) ||
        IsFile(PathUnder(folder, kTraceFileName)))
        e.simulator.folderLooksLikeSimulator = true;
    e.simulator.folderWritable = CanWriteIn(e.simulator.currentFolder);
}

void gatherAddOn(const std::string& path, Evidence& e)
{
    for (AddOn& addOn : e.addOns) {
        if (Lower(addOn.path) == Lower(path)) {
            addOn.dropped = true;
            return;
        }
    }
    ProgramImage image;
    std::string error;
    if (!ReadProgramFile(path, image, nullptr, error))
        return;
    e.addOns.push_back(addOnOf(path, image));
    e.addOns.back().dropped = true;
    // The copy it gets: beside it, under the name it imports or the shared one.
    const AddOn& addOn = e.addOns.back();
    const std::string name = addOn.classic ? addOn.importName : "DynamicKelvara.dll";
    const std::string copyPath = FindSimulatorFile(FolderOf(path), name);
    if (copyPath.empty())
        return;
    ProgramImage copy;
    ReadProgramFile(copyPath, copy, nullptr, error);
    // The judge ties it to the add-on.
    e.copies.push_back(copyOf(copyPath, copy, Place::AddOnFolder));
}

std::string findTraceIn(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    listSorted(folder, entries);
    for (const FolderEntry& entry : entries) {
        if (entry.folder || entry.link || Lower(entry.name) == Lower(kReportFileName) ||
            Lower(entry.name) == Lower(connector::kLogFileName))
            continue;
        const std::string path = PathUnder(folder, entry.name);
        std::vector<unsigned char> data;
        std::uint64_t size = 0;
        std::string error;
        if (!ReadFileStart(path, 4096, data, size, error))
            continue;
        TextEncoding encoding = TextEncoding::Bytes;
        const std::string text = TextOf(data.data(), data.size(), encoding);
        size_t start = 0;
        if (!text.empty() && IsTraceStart(NextLine(text, start)))
            return path;
    }
    return std::string();
}

void inspectInto(const std::string& file, Wave& wave)
{
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    if (!ReadFileStart(file, kWaveReadLimit, data, size, error)) {
        wave.shape = WaveShape::Unreadable;
        wave.detail = error;
        return;
    }
    const WaveInspection inspection = InspectWave(data.data(), data.size(), size);
    if (inspection.otherFormat != nullptr) {
        wave.shape = WaveShape::OtherFormat;
        wave.format = inspection.otherFormat;
        wave.detail = std::string("an ") + inspection.otherFormat + " file, not RIFF/WAVE";
        return;
    }
    if (!inspection.problems.empty()) {
        wave.shape = inspection.notAWave ? WaveShape::NotAWave : WaveShape::Damaged;
        wave.detail = inspection.problems[0];
        return;
    }
    wave.shape = inspection.uncertain ? WaveShape::MayNotPlay : WaveShape::Fine;
    if (inspection.hasFormat)
        wave.format = DescribeWave(inspection);
    for (const std::string& note : inspection.notes)
        wave.detail += (wave.detail.empty() ? "" : "; ") + note;
}

// A sound file a trace or the options name, as the engine would open it:
// decoded with the simulator's code page, joined to its current folder.
void lookAt(Wave& wave, const Simulator& simulator)
{
    const unsigned codePage = simulator.codePage != 0 ? simulator.codePage : OwnCodePage();
    std::string decoded;
    if (!DecodeName(wave.passed, codePage, decoded)) {
        wave.name = NameTrouble::DoesNotDecode;
        wave.shown = wave.passed;  // shown with a ? for each byte that is no text
        return;
    }
    wave.shown = decoded;
    const std::string& folder = simulator.currentFolder;
    const bool absolute = decoded.size() > 1 && (decoded[0] == '/' || decoded[1] == ':' ||
                                                 (decoded[0] == '\\' && decoded[1] == '\\'));
    wave.path = absolute ? decoded : PathUnder(folder, decoded);
    if (characters(wave.path) > kMaxAnsiPath) {
        wave.name = NameTrouble::TooLong;
        return;
    }
    if (!absolute && simulator.currentFolderGone)
        return;  // unchecked
    const std::string file = absolute ? (IsFile(decoded) ? decoded : std::string())
                                      : FindSimulatorFile(folder, decoded);
    if (!file.empty()) {
        inspectInto(file, wave);
    } else if (IsFolder(wave.path)) {
        inspectInto(wave.path, wave);  // unreadable: a folder
    } else {
        // Its bytes read as UTF-8 may name a file that is there.
        const bool utf8 = IsUtf8BeyondAscii(wave.passed);
        wave.foundAsUtf8 = utf8 && !FindSimulatorFile(folder, wave.passed).empty();
        wave.shape = WaveShape::Missing;
    }
}

void finishEvidence(Evidence& e)
{
    // The engine file the library found, when the trace's lines say.
    for (const Request& request : e.requests) {
        for (Engine& engine : e.engines) {
            if (!request.engineFile.empty() && Lower(engine.path) == Lower(request.engineFile))
                engine.namedByTrace = true;
        }
    }
    const std::string& current = e.simulator.currentFolder;
    e.simulator.currentFolderGone = !e.waves.empty() && !current.empty() && !IsFolder(current);
    for (Wave& wave : e.waves)
        lookAt(wave, e.simulator);
}

bool gatherLibrary(const std::string& path, Evidence& e, std::string& error)
{
    ExportNames exports;
    std::string kind;
    if (!ReadEngine(path, exports, kind, error))
        return false;
    const ProgramImage image = readImage(path, e, Unread::What::Engine);
    if (image.exportsInstance) {
        e.copies.push_back(copyOf(path, image, Place::Elsewhere));
        return true;
    }
    Engine found;
    found.path = path;
    found.image = image;
    found.place = Place::Modules;  // judged as the engine a simulator would load
    // What a connection would write and answer, by the connector's own binding.
    found.givenAlone = true;
    connector::EngineEntryTable table{};
    static std::vector<std::string> written;  // what BindEngine would write to the log
    written.clear();
    found.connects = connector::BindEngine(table, ModuleOf(exports),
                                           [](const char* line) { written.push_back(line); });
    found.connectionLog = written;
    e.engines.push_back(found);
    return true;
}

// A request typed as an option, as a trace of one add-on would show it;
// `bytes` gets the text in the system's ANSI code page, as an add-on passes it.
Request typedRequest(Evidence& e, connector::Operation called, const std::string& typed,
                     std::string& bytes)
{
    EncodeName(typed, 0, bytes);
    Request request;
    request.copy = e.traceCopies.size() - 1;
    request.typed = true;
    request.typedText = typed;
    request.line = connector::OperationName(called) + ("(\"" + bytes + "\")");
    return request;
}

void gatherRequests(const Inputs& in, Evidence& e)
{
    e.traceCopies.emplace_back();  // the options stand for one add-on, unnamed
    std::string bytes;
    if (in.hasDirectory) {
        Request request = typedRequest(e, connector::Operation::SetMyDefaultWaveDirectory,
                                       in.directory, bytes);
        request.operation = Operation::SetDirectory;
        if (const char* refusal = connector::DirectoryRefusal(bytes.c_str())) {
            const bool null = std::strcmp(refusal, connector::kLogDirectoryNull) == 0;
            const bool tooLong = std::strcmp(refusal, connector::kLogDirectoryTooLong) == 0;
            request.refusal = null      ? Refusal::DirectoryMissing
                              : tooLong ? Refusal::DirectoryTooLong
                                        : Refusal::DirectoryPrefix;
            request.line += std::string(": ") + refusal;
        } else {
            connector::SetMyDefaultWaveDirectory(bytes.c_str());
            request.answer = 1;
            request.line += " accepted";
            DecodeName(connector::connectorState.defaultDirectory, 0, request.directoryHeld);
        }
        e.requests.push_back(request);
    }
    for (const std::string& name : in.waveNames) {
        Request request = typedRequest(e, connector::Operation::LoadVesselWave, name, bytes);
        request.operation = Operation::Load;
        if (!connector::ComposeWavePath(bytes.c_str())) {
            request.refusal = Refusal::PathTooLong;
        } else {
            request.answer = 1;
            request.wave = e.waves.size();
            e.waves.emplace_back();
            e.waves.back().passed = connector::connectorState.composedPath;
            e.waves.back().loads = 1;
        }
        e.requests.push_back(request);
    }
}

void gatherWave(const std::string& path, Evidence& e)
{
    Wave wave;
    wave.passed = path;
    wave.shown = path;
    wave.path = path;
    if (IsFile(path))
        inspectInto(path, wave);
    else
        wave.shape = WaveShape::Missing;
    e.waves.push_back(wave);
}

// Of a log or trace and its VirtualStore twin (where a 32-bit simulator
// without a manifest writes under Program Files), the one the simulator
// wrote: the twin when only it is there; of two, the newer, and the choice
// is recorded.
std::string twinToRead(const std::string& path, Evidence& e)
{
    const std::string twin = VirtualStoreTwin(path);
    if (twin.empty())
        return path;
    if (!IsFile(path) && !IsFolder(path)) {
        e.virtualStoreUsed = true;
        return twin;
    }
    std::uint64_t own = 0, twins = 0;
    if (!IsFile(path) || !IsFile(twin) || !ModifiedTime(path, own) || !ModifiedTime(twin, twins))
        return path;
    const bool twinNewer = twins > own;
    e.virtualStoreChoices.push_back({twinNewer ? twin : path, twinNewer ? path : twin, twinNewer});
    e.virtualStoreUsed = e.virtualStoreUsed || twinNewer;
    return e.virtualStoreChoices.back().read;
}

// Reads each log or trace of `paths` (or its twin) once, whichever routes
// name it: one record per file.
void readEach(Unread::What what, const std::vector<std::string>& paths,
              FileRead (*reader)(const std::string&, Evidence&), Evidence& e)
{
    for (const std::string& given : paths) {
        const std::string path = twinToRead(given, e);
        const auto known = [&](const FileRead& file) {
            return file.path == path && file.what == static_cast<unsigned char>(what);
        };
        if (std::none_of(e.files.begin(), e.files.end(), known))
            e.files.push_back(reader(path, e));
    }
}

// The traces given, else the one in the simulator's folder: by its name,
// else by its content. Their headers name the simulator and its current
// folder.
std::vector<std::string> gatherTraces(const Inputs& in, Evidence& e)
{
    std::vector<std::string> traces = in.traces;
    if (traces.empty() && !in.folder.empty()) {
        const std::string named = PathUnder(in.folder, kTraceFileName);
        const bool byName = IsFile(named) || IsFolder(named) || !VirtualStoreTwin(named).empty();
        const std::string found = byName ? named : findTraceIn(in.folder);
        if (found.empty())
            e.files.push_back(
                {static_cast<unsigned char>(Unread::What::Trace), named, ReadState::NotFound, "", 0});
        else
            traces.push_back(found);
    }
    readEach(Unread::What::Trace, traces, GatherTrace, e);
    if (e.simulator.codePage != 0 && !CodePageKnown(e.simulator.codePage)) {
        e.simulator.codePageUnknown = e.simulator.codePage;
        e.simulator.codePage = 0;
    }
    return traces;
}

// The logs given, else the one in the simulator's current folder.
void gatherLogs(const Inputs& in, const std::string& folder, Evidence& e)
{
    std::vector<std::string> logs = in.logs;
    if (logs.empty() && (!folder.empty() || !in.logFolder.empty())) {
        std::string current = in.logFolder;
        if (current.empty())
            current = e.simulator.currentFolder.empty() ? folder : e.simulator.currentFolder;
        std::string log = PathUnder(current, connector::kLogFileName);
        if (in.launch.launched && !in.launchLog.empty() && log != in.launchLog) {
            if (!IsFile(log))
                log = in.launchLog;
            else
                e.launch.logLengthKnown = false;  // measured beside the launcher, not here
        }
        logs.push_back(log);
    }
    readEach(Unread::What::Log, logs, GatherLog, e);
}

// The wave files in a folder dropped inside the simulator's, and in its
// folders below, each once: `seen` holds the paths (lower case) of those
// already there, as a trace names them.
void gatherWavesUnder(const std::string& folder, int depth, Evidence& e, size_t& budget,
                      std::set<std::string>& seen)
{
    std::vector<FolderEntry> entries;
    if (depth > kDroppedDepth) {
        ++e.droppedFoldersLeft;
        return;
    }
    if (!listSorted(folder, entries))
        return;
    for (const FolderEntry& entry : entries) {
        const std::string path = PathUnder(folder, entry.name);
        if (entry.folder && !entry.link) {
            gatherWavesUnder(path, depth + 1, e, budget, seen);
        } else if (!entry.folder && NameEndsWith(entry.name, ".wav") &&
                   seen.insert(Lower(path)).second) {
            e.droppedWavesLeft += budget == 0 ? 1 : 0;
            if (budget > 0) {
                --budget;
                gatherWave(path, e);
            }
        }
    }
}

// Files given alone; false, with `error`, for a library that is none.
bool gatherGivenAlone(const Inputs& in, Evidence& e, std::string& error)
{
    for (const std::string& library : in.libraries) {
        if (!gatherLibrary(library, e, error)) {
            error = library + ": " + error;
            return false;
        }
    }
    for (const DroppedThing& thing : in.dropped) {
        if (thing.kind == DroppedKind::AddOnLibrary)
            gatherAddOn(thing.path, e);
    }
    for (const std::string& wave : in.waves)
        gatherWave(wave, e);
    return true;
}

}  // namespace

bool LooksLikeSimulatorFolder(const std::string& folder)
{
    // The engine in Modules makes the folder above the simulator's.
    const size_t end = folder.find_last_not_of("/\\");
    const size_t start = folder.find_last_of("/\\", end) + 1;
    const bool modules =
        end != std::string::npos && Lower(folder.substr(start, end + 1 - start)) == "modules";
    return IsFolder(PathUnder(folder, "Modules")) ||
           (!modules && IsFile(PathUnder(folder, connector::kEngineFileName)));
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

bool Gather(const Inputs& in, Evidence& e, std::string& error)
{
    e.launch = in.launch;
    e.dropped = in.dropped;
    e.simulator.bits = in.bits != 0 ? in.bits : e.simulator.bits;
    e.simulator.folder = in.folder;
    if (!in.launch.launched)
        e.simulator.currentFolder = in.folder;
    if (in.hasDirectory || !in.waveNames.empty())
        gatherRequests(in, e);
    const std::vector<std::string> traces = gatherTraces(in, e);
    // Launch mode learns the simulator's folder from the trace.
    std::string folder = in.folder;
    if (in.launch.launched) {
        e.launch.simulatorSeen = e.launch.simulatorSeen || !e.traceCopies.empty();
        if (!e.simulator.program.empty())
            folder = FolderOf(e.simulator.program);
    }
    if (!folder.empty())
        gatherFolder(folder, e);
    gatherLogs(in, folder, e);
    if (!gatherGivenAlone(in, e, error))
        return false;
    // A trace alone: the folder it lies in stands for the current folder.
    if (folder.empty() && e.simulator.currentFolder.empty() && !traces.empty())
        e.simulator.currentFolder = FolderOf(AbsolutePath(traces[0]));
    finishEvidence(e);
    size_t budget = kDroppedWaves;
    std::set<std::string> seen;
    for (const Wave& wave : e.waves)
        seen.insert(Lower(wave.path));
    // The add-ons' sound folders (the simulator's own sounds are not
    // judged): a folder dropped in them, or all of them for Sound dropped.
    std::string sounds = PathUnder(in.folder, connector::kDirectoryPrefix);
    sounds.pop_back();  // its separator
    for (const DroppedThing& thing : in.dropped) {
        if (thing.kind != DroppedKind::InsideSimulator)
            continue;
        if (IsUnder(thing.path, sounds) || Lower(thing.path) == Lower(sounds))
            gatherWavesUnder(thing.path, 0, e, budget, seen);
        else if (IsUnder(sounds, thing.path))
            gatherWavesUnder(sounds, 0, e, budget, seen);
    }
    FindMissingImports(e);
    FindWhereabouts(e);
    return true;
}

}  // namespace doctor
