// Where a missing file went: see Whereabouts.h.

#include "Whereabouts.h"

#include "EngineEntries.h"
#include "FileChecks.h"
#include "ProgramFile.h"
#include "Texts.h"

#include <algorithm>

namespace doctor {

namespace {

using connector::kEngineFileName;
// Past this many missing sound files the rest are not looked for.
constexpr size_t kWavesLookedFor = 1000;

std::string lower(std::string text)
{
    for (char& c : text)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

std::string withoutSpaces(const std::string& text)
{
    std::string result;
    for (const char c : text)
        if (c != ' ')
            result += c;
    return result;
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

bool under(const std::string& path, const std::string& folder)
{
    const std::string a = lower(path);
    const std::string b = lower(folder);
    return a.size() > b.size() + 1 && a.compare(0, b.size(), b) == 0 &&
           (a[b.size()] == '/' || a[b.size()] == '\\');
}

std::vector<std::string> partsOf(const std::string& relative)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Whether the library at `path` exports any of the engine's entries.
bool isEngine(const std::string& path)
{
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    if (!ReadFileStart(path, 16u * 1024u * 1024u, data, size, error))
        return false;
    ProgramImage image;
    ExportNames exports;
    ReadProgramImage(data.data(), data.size(), size, image, &exports);
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries) {
        if (exports.count(entry.name) != 0)
            return true;
    }
    return false;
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
        std::vector<FolderEntry> entries;
        if (!ListFolder(folder, entries))
            continue;
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        for (const FolderEntry& entry : entries) {
            const std::string name = lower(entry.name);
            if (entry.folder || name == "kelvara.dll" || name.compare(0, 7, "kelvara") != 0 ||
                name.find(".dll") == std::string::npos)
                continue;
            const std::string path = PathUnder(folder, entry.name);
            if (isEngine(path))
                add(e, WhereKind::EngineRenamed, wanted, path, path,
                    PathUnder(folder, kEngineFileName));
        }
    }
    for (const Engine& engine : e.engines) {
        if (engine.place == Place::Elsewhere && under(engine.path, root) &&
            engine.image.engineEntries != 0)
            add(e, WhereKind::EngineInSubfolder, wanted, engine.path, engine.path, wanted);
    }
}

// An add-on's library one folder too deep: <root>\X\Modules\... .
void findAddOnsTooDeep(Evidence& e)
{
    const std::string& root = e.simulator.folder;
    for (const AddOn& addOn : e.addOns) {
        if (!under(addOn.path, root))
            continue;
        const std::vector<std::string> parts = partsOf(addOn.path.substr(root.size() + 1));
        if (parts.size() >= 3 && lower(parts[0]) != "modules" && lower(parts[1]) == "modules") {
            const std::string from = PathUnder(PathUnder(root, parts[0]), parts[1]);
            add(e, WhereKind::AddOnTooDeep, PathUnder(root, "Modules"), addOn.path, from,
                PathUnder(root, "Modules"));
        }
    }
}

// A missing sound file: its folders as Windows opens them (a name ending in
// a space is not), its name a little off, or the whole of it one folder
// down.
void findWave(Evidence& e, size_t index)
{
    const Wave& wave = e.waves[index];
    const std::string& root = e.simulator.currentFolder;
    if (root.empty() || wave.shown.empty() || !under(wave.path, root))
        return;
    const std::vector<std::string> parts = partsOf(wave.path.substr(root.size() + 1));
    if (parts.empty())
        return;
    std::string folder = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::vector<FolderEntry> entries;
        if (!ListFolder(folder, entries))
            return;
        const FolderEntry* exact = nullptr;
        const FolderEntry* spaced = nullptr;
        for (const FolderEntry& entry : entries) {
            if (!entry.folder)
                continue;
            if (lower(entry.name) == lower(parts[i]))
                exact = &entry;
            else if (lower(trimmed(entry.name)) == lower(trimmed(parts[i])))
                spaced = &entry;
        }
        if (exact != nullptr) {
            folder = PathUnder(folder, exact->name);
            continue;
        }
        if (spaced != nullptr) {
            const std::string from = PathUnder(folder, spaced->name);
            std::string relative;  // the path through the folder as it is named
            for (size_t j = 0; j < parts.size(); ++j)
                relative += (j == 0 ? "" : "\\") + (j == i ? spaced->name : parts[j]);
            const std::string found = FindSimulatorFile(root, relative);
            add(e, WhereKind::FolderEndsInSpace, wave.path, found.empty() ? from : found, from,
                PathUnder(folder, trimmed(spaced->name)), index);
            return;
        }
        // One folder too deep: the same path under a folder of the root.
        std::vector<FolderEntry> top;
        if (!ListFolder(root, top))
            return;
        std::sort(top.begin(), top.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        std::string relative;
        for (const std::string& part : parts)
            relative += (relative.empty() ? "" : "\\") + part;
        for (const FolderEntry& entry : top) {
            if (!entry.folder || lower(entry.name) == lower(parts[0]))
                continue;
            const std::string deeper = PathUnder(root, entry.name);
            const std::string found = FindSimulatorFile(deeper, relative);
            if (!found.empty()) {
                add(e, WhereKind::AddOnTooDeep, wave.path, found, PathUnder(deeper, parts[0]),
                    PathUnder(root, parts[0]), index);
                return;
            }
        }
        return;
    }
    // The folder is there: a file under a name a little off.
    std::vector<FolderEntry> entries;
    if (!ListFolder(folder, entries))
        return;
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    const FolderEntry* match = nullptr;
    for (const FolderEntry& entry : entries) {
        if (entry.folder || !IsNearMiss(entry.name, parts.back()))
            continue;
        if (match != nullptr)
            return;  // two candidates: not sure which
        match = &entry;
    }
    if (match != nullptr) {
        const std::string found = PathUnder(folder, match->name);
        add(e, WhereKind::NearMissName, wave.path, found, found, PathUnder(folder, parts.back()),
            index);
    }
}

}  // namespace

bool IsNearMiss(const std::string& candidate, const std::string& wanted)
{
    const std::string c = lower(candidate);
    const std::string w = lower(wanted);
    if (c == w || c.empty() || w.empty())
        return false;
    // "engine.wav.wav", "engine.wav.txt": an extension added while hidden.
    if (c.size() > w.size() + 1 && c.compare(0, w.size() + 1, w + ".") == 0)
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
    size_t looked = 0;
    for (size_t i = 0; i < e.waves.size() && looked < kWavesLookedFor; ++i) {
        if (e.waves[i].shape != WaveShape::Missing)
            continue;
        ++looked;
        findWave(e, i);
    }
}

}  // namespace doctor
