// Where a missing file went: see Whereabouts.h.

#include "Whereabouts.h"

#include "EngineEntries.h"
#include "FileChecks.h"
#include "ProgramFile.h"
#include "Text.h"
#include "Texts.h"
#include "WaveFile.h"

#include <algorithm>
#include <map>

namespace doctor {

namespace {

using connector::kEngineFileName;
// Past this many missing sound files the rest are not looked for.
constexpr size_t kWavesLookedFor = 1000;
// For all of them together: past this many looks one folder down, or this
// many names compared, no more are taken; past this many entries, a
// folder's list is not kept for the next file.
constexpr size_t kDeeperLooks = 20000;
constexpr size_t kNamesCompared = 4000000;
constexpr size_t kEntriesKept = 1000000;

std::string withoutSpaces(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

std::string stemOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// A name as Windows opens it: spaces and dots at its end dropped.
std::string trimmed(std::string name)
{
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    return name;
}

// Entries by name, the same order on every system.
void sortByName(std::vector<FolderEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
}

// The entries of `folder` by name; empty when it cannot be listed.
std::vector<FolderEntry> sortedEntries(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries))
        entries.clear();
    sortByName(entries);
    return entries;
}

// "engine.wav.wav", "engine.wav.txt" for "engine.wav": an extension added
// while Explorer hid extensions.
bool extensionAdded(const std::string& candidate, const std::string& wanted)
{
    const std::string c = Lower(candidate);
    const std::string w = Lower(wanted);
    return !w.empty() && c.size() > w.size() + 1 && c.compare(0, w.size() + 1, w + ".") == 0;
}

// Whether the library at `path` exports any of the engine's entries.
bool isEngine(const std::string& path)
{
    ProgramImage image;
    ExportNames exports;
    std::string error;
    if (!ReadProgramFile(path, image, &exports, error))
        return false;
    return std::any_of(std::begin(connector::kEngineEntries), std::end(connector::kEngineEntries),
                       [&](const connector::EngineEntryInfo& entry) { return exports.count(entry.name) != 0; });
}

void add(Evidence& e, WhereKind kind, const std::string& looked, const std::string& found,
         const std::string& from, const std::string& to, size_t wave = kNone)
{
    for (const Whereabouts& known : e.whereabouts)
        if (known.kind == kind && known.from == from && known.to == to && known.wave == wave)
            return;
    e.whereabouts.push_back({kind, looked, found, from, to, wave});
}

// The engine: under another name beside where it belongs, or in a folder
// the simulator does not load it from.
void findEngine(Evidence& e)
{
    const std::string& root = e.simulator.folder;
    for (const Engine& engine : e.engines) {
        if (engine.place == Place::ProgramFolder || engine.place == Place::Modules)
            return;  // one is where it belongs
    }
    const std::string modules = PathUnder(root, "Modules");
    const std::string wanted = PathUnder(modules, kEngineFileName);
    for (const std::string& folder : {root, modules}) {
        for (const FolderEntry& entry : sortedEntries(folder)) {
            const std::string name = Lower(entry.name);
            if (entry.folder || name == Lower(kEngineFileName) || !StartsWith(name, "kelvara") ||
                name.find(".dll") == std::string::npos)
                continue;
            const std::string path = PathUnder(folder, entry.name);
            if (isEngine(path))
                add(e, WhereKind::EngineRenamed, wanted, path, path, PathUnder(folder, kEngineFileName));
        }
    }
    for (const Engine& engine : e.engines) {
        if (engine.place == Place::Elsewhere && IsUnder(engine.path, root) && engine.image.engineEntries != 0)
            add(e, WhereKind::EngineInSubfolder, wanted, engine.path, engine.path, wanted);
    }
}

// An add-on's library one folder too deep: <root>\X\Modules\... .
void findAddOnsTooDeep(Evidence& e)
{
    const std::string& root = e.simulator.folder;
    const std::string modules = PathUnder(root, "Modules");
    for (const AddOn& addOn : e.addOns) {
        if (!IsUnder(addOn.path, root))
            continue;
        const std::vector<std::string> parts = PathParts(addOn.path.substr(root.size() + 1));
        if (parts.size() >= 3 && Lower(parts[0]) != "modules" && Lower(parts[1]) == "modules")
            add(e, WhereKind::AddOnTooDeep, modules, addOn.path,
                PathUnder(PathUnder(root, parts[0]), parts[1]), modules);
    }
}

// The search for the missing sound files: each folder is listed once, and
// what the search spends counts against the budgets above, so that a folder
// of many thousands of files and many missing files costs seconds at most.
struct Search {
    explicit Search(Evidence& evidence) : e(evidence) {}

    Evidence& e;
    size_t looks = 0;
    size_t compared = 0;
    size_t kept = 0;
    std::map<std::string, std::vector<FolderEntry>> listed;
    std::vector<FolderEntry> unkept;
    // By a folder and the name of a folder missing in it: the folder one
    // down that holds it, or "" for none.
    std::map<std::string, std::string> deeper;

    // The entries of `folder` by name, the same order on every system; null
    // when it cannot be listed, or when the names to compare are spent.
    const std::vector<FolderEntry>* entries(const std::string& folder)
    {
        auto known = listed.find(folder);
        if (known == listed.end()) {
            std::vector<FolderEntry> found;
            if (!ListFolder(folder, found))
                return nullptr;
            sortByName(found);
            if (kept + found.size() > kEntriesKept) {
                unkept = std::move(found);
                return spend(unkept.size()) ? &unkept : nullptr;
            }
            kept += found.size();
            known = listed.emplace(folder, std::move(found)).first;
        }
        return spend(known->second.size()) ? &known->second : nullptr;
    }

    bool spend(size_t names)
    {
        compared += names;
        return compared <= kNamesCompared;
    }
};

// parts[j] on (j < parts.size()) joined.
std::string restOf(const std::vector<std::string>& parts, size_t j)
{
    std::string rest;
    for (; j < parts.size(); ++j)
        rest += (rest.empty() ? "" : "\\") + parts[j];
    return rest;
}

// The rest of the wave's path, parts[j] on, under `where`: then the move
// takes parts[j] from there into `into`.
bool foundUnder(Search& s, size_t index, WhereKind kind, const std::string& where,
                const std::vector<std::string>& parts, size_t j, const std::string& into)
{
    const std::string found = FindSimulatorFile(where, restOf(parts, j));
    if (found.empty())
        return false;
    add(s.e, kind, s.e.waves[index].path, found, PathUnder(where, parts[j]), PathUnder(into, parts[j]), index);
    return true;
}

// One folder down from `folder`, where parts[i] was expected: an add-on
// unpacked one folder too deep, at the simulator's folder
// (Sim\MyShip\Sound\...) or further in (...\MyShip\MyShip\engine.wav).
// Which folder holds a missing folder is looked for once, for every file
// under it.
bool findTooDeep(Search& s, size_t index, const std::string& folder, const std::vector<std::string>& parts,
                 size_t i)
{
    const bool file = i + 1 == parts.size();
    const std::string key = folder + '\n' + Lower(parts[i]);
    const auto known = s.deeper.find(key);
    if (!file && known != s.deeper.end())
        return !known->second.empty() &&
               foundUnder(s, index, WhereKind::AddOnTooDeep, known->second, parts, i, folder);
    const std::vector<FolderEntry>* entries = s.entries(folder);
    for (size_t n = 0; entries != nullptr && n < entries->size(); ++n) {
        const FolderEntry& entry = (*entries)[n];
        if (!entry.folder || Lower(entry.name) == Lower(parts[i]))
            continue;
        if (++s.looks > kDeeperLooks)
            return false;
        const std::string deeper = PathUnder(folder, entry.name);
        if (!file && IsFolder(PathUnder(deeper, parts[i]))) {
            s.deeper[key] = deeper;
            return foundUnder(s, index, WhereKind::AddOnTooDeep, deeper, parts, i, folder);
        }
        // A file: the files of that folder come up, in one move for all.
        const std::string found = file ? FindSimulatorFile(deeper, parts[i]) : std::string();
        if (!found.empty()) {
            add(s.e, WhereKind::FilesOneFolderDown, s.e.waves[index].path, found, deeper, folder, index);
            return true;
        }
    }
    if (!file)
        s.deeper[key] = "";
    return false;
}

// Where the rest of a missing wave's path went, from the folder where the
// walk stopped (levels.back(), where parts[i] is not): one folder down; when
// parts[i] is a folder, the rest without it (engine.wav straight in
// Sound\_CustomVesselsSounds) or parts[i] in a folder further up
// (Sound\MyShip\engine.wav); and last, the whole path one folder down from
// the top. A file's name alone is not looked for further up: the
// simulator's own files have names like it.
void findMisplaced(Search& s, size_t index, const std::vector<std::string>& levels,
                   const std::vector<std::string>& parts, size_t i)
{
    const std::string& folder = levels.back();
    if (findTooDeep(s, index, folder, parts, i))
        return;
    const bool isFolder = i + 1 < parts.size();
    if (isFolder &&
        foundUnder(s, index, WhereKind::AddOnMisplaced, folder, parts, i + 1, PathUnder(folder, parts[i])))
        return;
    for (size_t k = levels.size() - 1; isFolder && k-- > 0;) {
        if (foundUnder(s, index, WhereKind::AddOnMisplaced, levels[k], parts, i, folder))
            return;
    }
    if (i > 0)
        findTooDeep(s, index, levels.front(), parts, 0);
}

// Whether the file at `path` is a wave file, whole or damaged: under a
// wave's name, a file of another format (an OGG sound, a shortcut) still
// does not play, so renaming it mends nothing. Not known when unreadable.
bool holdsWave(const std::string& path)
{
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    if (!ReadFileStart(path, 64 * 1024, data, size, error))
        return true;
    const WaveInspection wave = InspectWave(data.data(), data.size(), size);
    return wave.otherFormat == nullptr && !wave.notAWave;
}

// The wave under a name a little off, in `folder`, its folder: when one
// wave file alone fits. False when none does.
bool findNearMiss(Search& s, size_t index, const std::string& folder, const std::string& name)
{
    const std::vector<FolderEntry>* entries = s.entries(folder);
    const FolderEntry* match = nullptr;
    for (size_t n = 0; entries != nullptr && n < entries->size(); ++n) {
        const FolderEntry& entry = (*entries)[n];
        if (entry.folder || !IsNearMiss(entry.name, name) || !holdsWave(PathUnder(folder, entry.name)))
            continue;
        if (match != nullptr)
            return true;  // two candidates: not sure which
        match = &entry;
    }
    if (match == nullptr)
        return false;
    const std::string found = PathUnder(folder, match->name);
    add(s.e, extensionAdded(match->name, name) ? WhereKind::ExtensionAdded : WhereKind::NearMissName,
        s.e.waves[index].path, found, found, PathUnder(folder, name), index);
    return true;
}

// A missing sound file: its folders as Windows opens them (a name ending in
// a space is not), its name a little off, or the rest of it elsewhere.
void findWave(Search& s, size_t index)
{
    const Wave& wave = s.e.waves[index];
    const std::string& root = s.e.simulator.currentFolder;
    if (root.empty() || wave.shown.empty() || !IsUnder(wave.path, root))
        return;
    const std::vector<std::string> parts = PathParts(wave.path.substr(root.size() + 1));
    std::vector<std::string> levels{root};  // the folders walked through
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& folder = levels.back();
        const FolderEntry* exact = nullptr;
        const FolderEntry* spaced = nullptr;
        const std::vector<FolderEntry>* entries = s.entries(folder);
        if (entries == nullptr)
            return;
        for (const FolderEntry& entry : *entries) {
            if (entry.folder && Lower(entry.name) == Lower(parts[i]))
                exact = &entry;
            else if (entry.folder && Lower(trimmed(entry.name)) == Lower(trimmed(parts[i])))
                spaced = &entry;
        }
        if (exact == nullptr && spaced == nullptr) {
            findMisplaced(s, index, levels, parts, i);
            return;
        }
        if (exact == nullptr) {
            std::vector<std::string> named = parts;  // the path through the folder as it is named
            named[i] = spaced->name;
            const std::string from = PathUnder(folder, spaced->name);
            const std::string found = FindSimulatorFile(root, restOf(named, 0));
            add(s.e, WhereKind::FolderEndsInSpace, wave.path, found.empty() ? from : found, from,
                PathUnder(folder, trimmed(spaced->name)), index);
            return;
        }
        levels.push_back(PathUnder(folder, exact->name));
    }
    if (!parts.empty() && !findNearMiss(s, index, levels.back(), parts.back()))
        findMisplaced(s, index, levels, parts, parts.size() - 1);
}

}  // namespace

bool IsNearMiss(const std::string& candidate, const std::string& wanted)
{
    const std::string c = Lower(candidate);
    const std::string w = Lower(wanted);
    if (c == w || c.empty() || w.empty())
        return false;
    if (extensionAdded(candidate, wanted))
        return true;
    // "engine" for "engine.wav", and "engine.ogg" or "engine.wave" for it.
    if (c == stemOf(w) || (stemOf(c) == stemOf(w) && stemOf(c) != c))
        return true;
    // "engine .wav", " engine.wav", "engine.wav ".
    return withoutSpaces(c) == withoutSpaces(w);
}

void FindWhereabouts(Evidence& e)
{
    if (e.folderChecked && !e.simulator.folder.empty()) {
        findEngine(e);
        findAddOnsTooDeep(e);
    }
    Search search(e);
    size_t looked = 0;
    for (size_t i = 0; i < e.waves.size() && looked < kWavesLookedFor; ++i) {
        if (e.waves[i].shape != WaveShape::Missing)
            continue;
        ++looked;
        findWave(search, i);
    }
}

}  // namespace doctor
