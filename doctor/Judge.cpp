// The judgement: see Judge.h. The table of causes is kCauses below; Judge()
// first works out, once, what every rule needs about the engines, the
// copies and the add-ons (the state), then runs the rows in their order.
//
// Now and earlier, one rule for every route: an engine's failure counts as
// fixed when the engine the trace's connection line names, or, when none is
// named, every engine the simulator could load, shows it fixed; then it is
// resolved together with everything it caused. Only a launch's own run is
// surely now. A cause the files cannot show (the engine switched off, an
// add-on's own fault) stays, as a Warning when it is known to be earlier.

#include "Judge.h"

#include "AddOnImports.h"
#include "EngineEntries.h"
#include "FileChecks.h"
#include "Text.h"

#include <algorithm>
#include <initializer_list>

namespace doctor {

namespace {

using Kind = EvidenceRef::Kind;

// What an engine-related piece of evidence says went wrong.
enum class Failure : unsigned char { None, NotLoaded, EntriesMissing, Refuses, FollowOn, Without3d };

// What keeps the simulator that runs from using an engine, worst first.
enum class EngineState : unsigned char { OtherBitness, Damaged, TooOld, Unread, Fine };

// A copy of the library, as the simulator's loader would take it.
enum class CopyState : unsigned char { Fine, Unread, Broken, OtherBitness };

// Why an add-on cannot start, in the order of the table's rows: its own
// bitness, then what it lacks first.
enum class Lack : unsigned char {
    None, OwnBitness, DebugRuntime, Runtime, MinGWRuntime, TheLibrary, Library, OtherBitness
};

struct Piece {
    EvidenceRef ref;
    Failure cause;  // its own failure; a follow-on's is its connection's
    When when;
};

template <typename T>
bool oneOf(T value, std::initializer_list<T> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

unsigned entriesOf(connector::EntryGroup group)
{
    unsigned mask = 0;
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries)
        mask |= entry.group == group ? 1u << (entry.number - 1) : 0u;
    return mask;
}

Failure failureOf(const LogEntry& entry)
{
    switch (entry.message) {
    case LogMessage::EngineNotLoaded:
        return Failure::NotLoaded;
    case LogMessage::EntriesMissing:
    case LogMessage::SoundIdMissing:
        return Failure::EntriesMissing;
    case LogMessage::No3d:
        return Failure::Without3d;
    default:
        return Failure::None;
    }
}

Failure connectionFailure(const Request& request)
{
    if (request.operation != Operation::Connect)
        return Failure::None;
    if (request.refusal == Refusal::EngineNotLoaded)
        return Failure::NotLoaded;
    if (request.refusal == Refusal::EntriesMissing)
        return Failure::EntriesMissing;
    if (request.refusal == Refusal::None && request.answer == -1)
        return Failure::Refuses;
    if (request.refusal == Refusal::None && request.engineWithout3d)
        return Failure::Without3d;
    return Failure::None;
}

bool isEngine(const Whereabouts& found)
{
    return oneOf(found.kind, {WhereKind::EngineRenamed, WhereKind::EngineInSubfolder});
}

bool isDirectory(Refusal refusal)
{
    return oneOf(refusal,
                 {Refusal::DirectoryMissing, Refusal::DirectoryPrefix, Refusal::DirectoryTooLong});
}

bool isDirectory(LogMessage message)
{
    return oneOf(message,
                 {LogMessage::DirectoryNull, LogMessage::DirectoryPrefix, LogMessage::DirectoryTooLong});
}

// What an import the loader would not find says the add-on lacks. Whose a
// library is goes by its name (AddOnImports.h); a Visual Studio run-time
// whose name ends in "d" is a debug one.
Lack lackOf(const MissingImport& import)
{
    if (IsSystemLibrary(import.name))
        return Lack::None;
    if (!import.otherBitnessAt.empty())
        return Lack::OtherBitness;
    if (IsCopyName(import.name))
        return Lack::TheLibrary;
    const ImportKind kind =
        import.kind != ImportKind::OwnLibrary ? import.kind : ImportKindOf(import.name);
    if (kind != ImportKind::OwnLibrary)
        return kind == ImportKind::DebugRuntime ? Lack::DebugRuntime : Lack::MinGWRuntime;
    const std::string name = Lower(import.name);
    const std::string stem = name.substr(0, name.rfind('.'));
    for (const char* vs : {"msvcr", "msvcp", "vcruntime", "concrt", "vcomp", "ucrtbase", "mfc"}) {
        if (StartsWith(name, vs))
            return stem.back() == 'd' ? Lack::DebugRuntime : Lack::Runtime;
    }
    return Lack::Library;
}

EngineState engineStateOf(const ProgramImage& image, int simulatorBits)
{
    const unsigned required = entriesOf(connector::EntryGroup::Required) |
                              entriesOf(connector::EntryGroup::SoundId);
    if (image.shape == ImageShape::Unread)
        return EngineState::Unread;
    if (image.shape != ImageShape::Library)
        return EngineState::Damaged;
    if (simulatorBits != 0 && image.bits != 0 && image.bits != simulatorBits)
        return EngineState::OtherBitness;
    return (image.engineEntries & required) != required ? EngineState::TooOld : EngineState::Fine;
}

CopyState copyStateOf(const ProgramImage& image, int copyBits)
{
    if (image.shape == ImageShape::Unread)
        return CopyState::Unread;
    if (image.shape != ImageShape::Library || !image.exportsInstance)
        return CopyState::Broken;
    return copyBits != 0 && image.bits != 0 && image.bits != copyBits ? CopyState::OtherBitness
                                                                      : CopyState::Fine;
}

class Judgement {
public:
    explicit Judgement(const Evidence& evidence);

    const Evidence& e;
    // The state, worked out once before the rules run.
    int simulatorBits = 0;  // 0: not known
    int copyBits = 0;       // the bitness a copy must have: the simulator's, else the engines'
    bool alone = false;     // a log or trace alone: no engine on disk to judge
    std::vector<size_t> candidates;  // engines the simulator could have loaded, by path
    std::vector<EngineState> engineState;
    EngineState worst = EngineState::Fine;  // of the candidates
    size_t worstEngine = kNone;
    bool anyFine = false;
    bool allFine = false;
    bool allHave3d = false;
    bool connectedNow = false;
    bool launchNow = false;  // a launch whose own run was seen
    std::vector<Piece> pieces;            // the engine's failures, and what followed them
    std::vector<bool> enginePiece;        // per request: one of `pieces`
    std::vector<size_t> loads;            // per add-on: the copy it loads (CopiesOfAddOns)
    std::vector<CopyState> copyState;
    std::vector<bool> copySilences;       // per copy: some add-on loads it
    std::vector<std::vector<size_t>> users;  // per copy: the add-ons that load it
    std::vector<Lack> lack;               // per add-on
    std::vector<std::vector<size_t>> wavesOfCopy;  // per trace copy
    std::vector<std::vector<size_t>> requestsOfWave;
    std::vector<Finding> findings;

    bool isFree(Kind kind, size_t index) const { return !claimed_[static_cast<int>(kind)][index]; }

    // Claims the piece for `finding`, unless an earlier row has it.
    bool claim(Finding& finding, Kind kind, size_t index)
    {
        auto&& slot = claimed_[static_cast<int>(kind)][index];
        if (slot)
            return false;
        slot = true;
        finding.evidence.push_back(EvidenceRef{kind, index});
        return true;
    }

    // Claims each piece of `kind` that `wanted` (given its index) takes.
    template <typename Wanted>
    void claimIf(Finding& finding, Kind kind, Wanted&& wanted)
    {
        for (size_t i = 0; i < claimed_[static_cast<int>(kind)].size(); ++i) {
            if (wanted(i))
                claim(finding, kind, i);
        }
    }

    void claimAll(Finding& finding, Kind kind)
    {
        claimIf(finding, kind, [](size_t) { return true; });
    }

    // A sound file with its loads, named by its add-on.
    bool claimWave(Finding& finding, size_t wave)
    {
        if (wave >= e.waves.size() || !claim(finding, Kind::Wave, wave))
            return false;
        for (const size_t request : requestsOfWave[wave])
            claim(finding, Kind::Request, request);
        finding.subjects.push_back(e.waves[wave].addOn);
        return true;
    }

    // The engine's failures of the kinds `wanted` takes, and what followed
    // them. A connection without 3D is no failure: only rows that say so take it.
    template <typename Wanted>
    void claimFailures(Finding& finding, Wanted&& wanted, bool wantsWithout3d = false)
    {
        for (const Piece& piece : pieces) {
            if (wanted(piece) && (piece.cause != Failure::Without3d || wantsWithout3d))
                claim(finding, piece.ref.kind, piece.ref.index);
        }
    }

    // Launch mode with no copy of the library seen: what explains the
    // silence claims the launch, so that no later row guesses at it.
    void claimSilentLaunch(Finding& finding)
    {
        if (e.launch.launched && !launchNow)
            claim(finding, Kind::Launch, 0);
    }

    // An add-on that cannot start, and its own copy, which then says nothing.
    bool claimAddOn(Finding& finding, size_t a)
    {
        if (!claim(finding, Kind::AddOn, a))
            return false;
        finding.subjects.push_back(e.addOns[a].name);
        if (loads[a] != kNone && users[loads[a]].size() == 1)
            claim(finding, Kind::Copy, loads[a]);
        return true;
    }

    std::string addOnOfCopy(size_t traceCopy) const
    {
        return traceCopy < e.traceCopies.size() ? AddOnOf(e.traceCopies[traceCopy].library)
                                                : std::string();
    }

    // A finding with evidence, its subjects sorted, each once, none empty
    // (an add-on of no name says nothing).
    void add(Finding&& finding)
    {
        std::vector<std::string>& subjects = finding.subjects;
        subjects.erase(std::remove(subjects.begin(), subjects.end(), std::string()), subjects.end());
        std::sort(subjects.begin(), subjects.end());
        subjects.erase(std::unique(subjects.begin(), subjects.end()), subjects.end());
        if (!finding.evidence.empty())
            findings.push_back(std::move(finding));
    }

private:
    static constexpr int kKinds = static_cast<int>(Kind::File) + 1;

    void findBits();
    void findEngines();
    void findCandidates();
    std::vector<Failure> failedConnections();
    void findPieces();
    void findCopies();
    void findAddOns();

    std::vector<bool> claimed_[kKinds];
};

// A row of the table of causes: its rule adds to the finding the evidence
// the cause explains.
struct Row {
    Cause cause;
    Severity severity;
    void (*rule)(Judgement&, const Row&, Finding&);
    int arg;  // what a rule shared by several rows looks for
    Words words;
};

Judgement::Judgement(const Evidence& evidence) : e(evidence)
{
    const size_t sizes[kKinds] = {e.engines.size(),  e.copies.size(),     e.addOns.size(),
                                  e.logEntries.size(), e.traceCopies.size(), e.requests.size(),
                                  e.waves.size(),    e.unread.size(),     e.links.size(),
                                  1,                 3,                   e.whereabouts.size(),
                                  e.dropped.size(),  e.files.size()};
    for (int kind = 0; kind < kKinds; ++kind)
        claimed_[kind].assign(sizes[kind], false);
    findBits();
    findEngines();
    findPieces();
    findCopies();
    findAddOns();
}

void Judgement::findBits()
{
    simulatorBits = e.simulator.bits;
    // Else the trace's headers, when they agree.
    for (size_t i = 0; e.simulator.bits == 0 && i < e.traceCopies.size(); ++i) {
        const int bits = e.traceCopies[i].hostBits;
        if (bits != 0 && simulatorBits != 0 && simulatorBits != bits) {
            simulatorBits = 0;
            break;
        }
        simulatorBits = bits != 0 ? bits : simulatorBits;
    }
}

void Judgement::findEngines()
{
    alone = !e.folderChecked && e.engines.empty();
    const bool named = std::any_of(e.engines.begin(), e.engines.end(),
                                   [](const Engine& engine) { return engine.namedByTrace; });
    for (size_t i = 0; i < e.engines.size(); ++i) {
        engineState.push_back(engineStateOf(e.engines[i].image, simulatorBits));
        const Place place = e.engines[i].place;
        const bool looked = place == Place::ProgramFolder || place == Place::Modules;
        if (named ? e.engines[i].namedByTrace : looked)
            candidates.push_back(i);
    }
    std::sort(candidates.begin(), candidates.end(),
              [this](size_t a, size_t b) { return e.engines[a].path < e.engines[b].path; });
    findCandidates();
}

// What the candidates are together: the worst, whether any or all are fine
// and have 3D, and the bitness a copy must have (the simulator's, else the
// engines' when they agree).
void Judgement::findCandidates()
{
    const unsigned threeD = entriesOf(connector::EntryGroup::ThreeD);
    bool bitsAgree = true;
    allHave3d = !candidates.empty();
    for (const size_t i : candidates) {
        anyFine = anyFine || engineState[i] == EngineState::Fine;
        allHave3d = allHave3d && (e.engines[i].image.engineEntries & threeD) == threeD;
        if (engineState[i] != EngineState::Fine &&
            (worstEngine == kNone || engineState[i] < engineState[worstEngine]))
            worstEngine = i;
        const int bits = e.engines[i].image.bits;
        bitsAgree = bitsAgree && (copyBits == 0 || bits == 0 || bits == copyBits);
        copyBits = copyBits != 0 ? copyBits : bits;
    }
    worst = worstEngine == kNone ? EngineState::Fine : engineState[worstEngine];
    allFine = !candidates.empty() && worstEngine == kNone;
    copyBits = simulatorBits != 0 ? simulatorBits : bitsAgree ? copyBits : 0;
}

// Each trace copy's failed connection, the worst (one past them: requests
// of no copy); and whether a connection of this run went through.
std::vector<Failure> Judgement::failedConnections()
{
    std::vector<Failure> failed(e.traceCopies.size() + 1, Failure::None);
    for (const Request& request : e.requests) {
        const Failure failure = connectionFailure(request);
        Failure& slot = failed[std::min(request.copy, e.traceCopies.size())];
        if (failure != Failure::None && failure != Failure::Without3d)
            slot = slot == Failure::None ? failure : std::min(slot, failure);
        connectedNow = connectedNow || (request.operation == Operation::Connect &&
                                        request.refusal == Refusal::None && request.answer >= 0 &&
                                        request.when == When::Now);
    }
    return failed;
}

void Judgement::findPieces()
{
    const bool seen = std::any_of(e.traceCopies.begin(), e.traceCopies.end(),
                                  [](const TraceCopy& copy) { return copy.when == When::Now; });
    launchNow = e.launch.launched && (e.launch.simulatorSeen || seen);
    const std::vector<Failure> failed = failedConnections();
    for (size_t i = 0; i < e.logEntries.size(); ++i) {
        if (failureOf(e.logEntries[i]) != Failure::None)
            pieces.push_back({{Kind::LogEntry, i}, failureOf(e.logEntries[i]), e.logEntries[i].when});
    }
    enginePiece.assign(e.requests.size(), false);
    for (size_t i = 0; i < e.requests.size(); ++i) {
        const Request& request = e.requests[i];
        // What a failed connection's follow-on refusals follow.
        const Failure copyFailed = failed[std::min(request.copy, e.traceCopies.size())];
        Failure cause = connectionFailure(request);
        if (request.operation != Operation::Connect && request.refusal == Refusal::NotBound)
            cause = copyFailed != Failure::None ? copyFailed : Failure::EntriesMissing;
        else if (request.refusal == Refusal::SoundId && request.soundIdMinusOne &&
                 copyFailed != Failure::None)
            cause = copyFailed;
        if (cause == Failure::None)
            continue;
        pieces.push_back({{Kind::Request, i}, cause, request.when});
        enginePiece[i] = true;
    }
}

void Judgement::findCopies()
{
    loads = CopiesOfAddOns(e);
    users.assign(e.copies.size(), {});
    for (size_t c = 0; c < e.copies.size(); ++c) {
        const LibraryCopy& copy = e.copies[c];
        bool besideClassic = false;
        for (size_t a = 0; a < e.addOns.size(); ++a) {
            if (loads[a] == c || (loads[a] == kNone && copy.place == Place::ProgramFolder))
                users[c].push_back(a);
            besideClassic = besideClassic || (e.addOns[a].classic && copy.place == Place::AddOnFolder &&
                                              folderOf(e.addOns[a].path) == folderOf(copy.path));
        }
        copySilences.push_back(!users[c].empty() || !besideClassic);
        copyState.push_back(copyStateOf(copy.image, copyBits));
    }
}

void Judgement::findAddOns()
{
    wavesOfCopy.assign(e.traceCopies.size(), {});
    requestsOfWave.assign(e.waves.size(), {});
    for (size_t i = 0; i < e.requests.size(); ++i) {
        const Request& request = e.requests[i];
        if (request.wave < e.waves.size())
            requestsOfWave[request.wave].push_back(i);
        if (request.copy < e.traceCopies.size() && request.wave < e.waves.size())
            wavesOfCopy[request.copy].push_back(request.wave);
    }
    for (const AddOn& addOn : e.addOns) {
        Lack first = Lack::None;
        for (const MissingImport& import : addOn.missingImports) {
            const Lack kind = lackOf(import);
            first = first == Lack::None || (kind != Lack::None && kind < first) ? kind : first;
        }
        const bool otherBits = simulatorBits != 0 && addOn.bits != 0 && addOn.bits != simulatorBits;
        lack.push_back(otherBits ? Lack::OwnBitness : first);
    }
}

// ---- The rules, one per row or a few rows each. ----

void ruleCouldNotCheck(Judgement& j, const Row&, Finding& f)
{
    const Evidence& e = j.e;
    j.claimIf(f, Kind::Unread, [&](size_t i) { return e.unread[i].why != Unread::Why::TooDeep; });
    j.claimIf(f, Kind::File, [&](size_t i) {
        return oneOf(e.files[i].state, {ReadState::Locked, ReadState::IsFolder});
    });
    j.claimIf(f, Kind::Wave, [&](size_t i) { return e.waves[i].shape == WaveShape::Unreadable; });
    // An engine that cannot be read is this one finding: not "damaged" too.
    j.claimIf(f, Kind::Engine, [&](size_t i) { return j.engineState[i] == EngineState::Unread; });
    if (!j.anyFine && j.worst == EngineState::Unread)
        j.claimFailures(f, [](const Piece& piece) { return piece.cause != Failure::Refuses; });
}

// A folder the simulator cannot write to keeps neither a log nor a trace:
// that nothing is logged there says nothing.
void ruleFolderNotWritable(Judgement& j, const Row&, Finding& f)
{
    const Evidence& e = j.e;
    if (e.simulator.folderWritable)
        return;
    if (e.folderChecked && !e.log.present && e.traceCopies.empty())
        j.claim(f, Kind::Folder, 0);
    if (e.launch.launched && !e.traceRead)
        j.claim(f, Kind::Launch, 0);
}

// A log, or a trace of which nothing could be read, not in the library's format.
void ruleRecordUnreadable(Judgement& j, const Row&, Finding& f)
{
    const Evidence& e = j.e;
    j.claimIf(f, Kind::File, [&](size_t i) {
        const bool whole = e.files[i].what == static_cast<unsigned char>(Unread::What::Log) ||
                           e.traceCopies.empty();
        return e.files[i].state == ReadState::NotInFormat && whole;
    });
}

void ruleNotASimulatorFolder(Judgement& j, const Row&, Finding& f)
{
    const Evidence& e = j.e;
    if (e.folderChecked && !e.simulator.folderLooksLikeSimulator && e.engines.empty() &&
        e.logEntries.empty() && e.traceCopies.empty() && !e.launch.launched)
        j.claim(f, Kind::Folder, 0);
}

void ruleArchiveGiven(Judgement& j, const Row&, Finding& f)
{
    j.claimIf(f, Kind::Archive, [&](size_t i) { return j.e.dropped[i].kind == DroppedKind::Zip; });
}

// Launch mode: what was started ended within seconds and no copy of the
// library wrote: a launcher handed off to a copy already running, or a store.
void ruleSimulatorNotReached(Judgement& j, const Row&, Finding& f)
{
    const LaunchFacts& launch = j.e.launch;
    if (launch.launched && !j.launchNow && launch.ended && launch.seconds < 10 && !launch.crashed)
        j.claim(f, Kind::Launch, 0);
}

// No engine where the simulator looks: one nearby, with the one move that
// mends it (EngineElsewhere), or none (EngineMissing). Every engine failure
// is this one's.
void ruleEngineMissing(Judgement& j, const Row& row, Finding& f)
{
    if (j.alone || !j.candidates.empty())
        return;
    if (row.cause == Cause::EngineElsewhere) {
        j.claimIf(f, Kind::Elsewhere, [&](size_t i) { return isEngine(j.e.whereabouts[i]); });
        if (f.evidence.empty())
            return;
    }
    j.claimAll(f, Kind::Engine);
    j.claimFailures(f, [](const Piece&) { return true; });
    if (j.e.folderChecked)
        j.claim(f, Kind::Folder, 0);  // the folder holds none
}

// A log or trace alone: what the simulator had loaded is all there is, and
// an earlier run's failure is fixed when a connection of the newest run went
// through.
bool stillHolds(const Judgement& j, const Piece& piece)
{
    return !j.connectedNow || piece.when != When::Earlier;
}

void ruleEngineNotLoaded(Judgement& j, const Row&, Finding& f)
{
    if (j.alone)
        j.claimFailures(f, [&](const Piece& piece) {
            return piece.cause == Failure::NotLoaded && stillHolds(j, piece);
        });
}

// The engine the simulator would load cannot serve it (arg: the state), and
// no other one can: every failure but the engine's own refusal is its.
void ruleEngineBroken(Judgement& j, const Row& row, Finding& f)
{
    if (j.alone || j.candidates.empty() || j.anyFine || j.worst != static_cast<EngineState>(row.arg))
        return;
    const Engine& engine = j.e.engines[j.worstEngine];
    f.subjects.push_back(engine.path);
    f.bits = engine.image.bits;
    j.claimAll(f, Kind::Engine);
    j.claimFailures(f, [](const Piece& piece) { return piece.cause != Failure::Refuses; });
}

// Entries missing while an engine on disk has them all: an earlier engine,
// unless another candidate is old too, or this very launch lacked them.
void ruleEngineTooOld(Judgement& j, const Row& row, Finding& f)
{
    if (!j.alone && (j.candidates.empty() || !j.anyFine))
        return ruleEngineBroken(j, row, f);
    const bool fixed = !j.alone && j.allFine;
    const bool launched = j.e.launch.launched;
    j.claimFailures(f, [&](const Piece& piece) {
        const bool now = launched && piece.when == When::Now;
        const bool holds = j.alone ? stillHolds(j, piece) : !fixed || now;
        return piece.cause == Failure::EntriesMissing && holds;
    });
    if (!f.evidence.empty() && !j.alone && j.worst == EngineState::TooOld) {
        f.subjects.push_back(j.e.engines[j.worstEngine].path);
        j.claim(f, Kind::Engine, j.worstEngine);
    }
}

// Another engine where the simulator looks is fine; this one (arg: its
// state) may be the one it loads.
void ruleSpareEngine(Judgement& j, const Row& row, Finding& f)
{
    for (const size_t i : j.candidates) {
        const bool spare = j.anyFine && j.engineState[i] == static_cast<EngineState>(row.arg);
        if (!spare || !j.claim(f, Kind::Engine, i))
            continue;
        f.subjects.push_back(j.e.engines[i].path);
        if (j.engineState[i] == EngineState::OtherBitness)
            f.bits = j.e.engines[i].image.bits;
    }
}

// No engine loaded, though one is installed: now (a Problem), or earlier
// and not shown fixed by a connection since (a Warning: it may still hold).
void ruleEngineNotSwitchedOn(Judgement& j, const Row& row, Finding& f)
{
    const bool now = row.severity == Severity::Problem;
    if (j.alone || !j.anyFine || (!now && j.connectedNow))
        return;
    j.claimFailures(f, [now](const Piece& piece) {
        return piece.cause == Failure::NotLoaded && (piece.when == When::Now) == now;
    });
}

// The engine answered -1 itself: its own cause, whatever is on disk.
void ruleEngineRefuses(Judgement& j, const Row&, Finding& f)
{
    j.claimFailures(f, [](const Piece& piece) { return piece.cause == Failure::Refuses; });
}

// Copies that cannot load (arg: the state), one finding for all: silencing
// the add-ons that load them (a Problem), or loaded by none (a Note).
void ruleCopies(Judgement& j, const Row& row, Finding& f)
{
    const Evidence& e = j.e;
    const bool silencing = row.severity == Severity::Problem;
    for (size_t c = 0; c < e.copies.size(); ++c) {
        if (j.copyState[c] != static_cast<CopyState>(row.arg) || j.copySilences[c] != silencing ||
            !j.claim(f, Kind::Copy, c))
            continue;
        if (j.copyState[c] == CopyState::OtherBitness)
            f.bits = e.copies[c].image.bits;
        for (const size_t a : j.users[c]) {
            j.claim(f, Kind::AddOn, a);
            f.subjects.push_back(e.addOns[a].name);
        }
        if (j.users[c].empty())
            f.subjects.push_back(AddOnOf(e.copies[c].path));
    }
    if (silencing && !f.evidence.empty())
        j.claimSilentLaunch(f);
}

// Add-ons Windows would not start (arg: a Lack): of the other bitness, or
// by what they lack first.
void ruleAddOnCannotStart(Judgement& j, const Row& row, Finding& f)
{
    for (size_t a = 0; a < j.e.addOns.size(); ++a) {
        const Lack lack = j.lack[a];
        if (lack == static_cast<Lack>(row.arg) && j.claimAddOn(f, a) && lack == Lack::OwnBitness)
            f.bits = j.e.addOns[a].bits;
    }
    if (!f.evidence.empty())
        j.claimSilentLaunch(f);
}

// A classic add-on's copy of the library found elsewhere: the add-ons
// that lack a copy of that name first, with the one copy that mends them.
void ruleLibraryElsewhere(Judgement& j, const Row&, Finding& f)
{
    const std::vector<Whereabouts>& whereabouts = j.e.whereabouts;
    auto offered = [&](const MissingImport& import) {
        return std::any_of(whereabouts.begin(), whereabouts.end(), [&](const Whereabouts& found) {
            return found.kind == WhereKind::LibraryElsewhere &&
                   Lower(found.to.substr(found.to.find_last_of("/\\") + 1)) == Lower(import.name);
        });
    };
    for (size_t a = 0; a < j.e.addOns.size(); ++a) {
        const std::vector<MissingImport>& missing = j.e.addOns[a].missingImports;
        if (j.lack[a] == Lack::TheLibrary && std::any_of(missing.begin(), missing.end(), offered))
            j.claimAddOn(f, a);
    }
    if (f.evidence.empty())
        return;
    j.claimIf(f, Kind::Elsewhere,
              [&](size_t i) { return whereabouts[i].kind == WhereKind::LibraryElsewhere; });
    j.claimSilentLaunch(f);
}

// Loader add-ons that start but find no copy of the library where their
// loader looks: beside them (or below, for a name with a folder), or in the
// program's folder under the add-on's own default name or a name the
// authors' ZIP ships (which an add-on may be built to load). Only a folder
// walked shows that there is none.
void ruleLoaderWithoutCopy(Judgement& j, const Row&, Finding& f)
{
    const std::vector<LibraryCopy>& copies = j.e.copies;
    for (size_t a = 0; j.e.folderChecked && a < j.e.addOns.size(); ++a) {
        const AddOn& addOn = j.e.addOns[a];
        const std::string own = "dynamickelvara_" + Lower(addOn.name);
        const bool found = std::any_of(copies.begin(), copies.end(), [&](const LibraryCopy& copy) {
            const bool forIt = !copy.privateName || Lower(copy.fileName) == own;
            return (copy.place == Place::ProgramFolder && forIt) ||
                   IsUnder(copy.path, folderOf(addOn.path));
        });
        if (addOn.loader && !found && j.lack[a] == Lack::None)
            j.claimAddOn(f, a);
    }
    if (!f.evidence.empty())
        j.claimSilentLaunch(f);
}

void ruleNoAddOnUsedLibrary(Judgement& j, const Row&, Finding& f)
{
    j.claimSilentLaunch(f);
}

using Dated = std::vector<std::pair<EvidenceRef, When>>;

// Claims `refs` for the row: its Problem row takes them when one of them is
// not known to be earlier, its Warning row takes what is left.
void claimBySeverity(Judgement& j, const Row& row, Finding& f, const Dated& refs,
                     std::vector<std::string>& subjects)
{
    const bool current = std::any_of(refs.begin(), refs.end(), [&](const auto& ref) {
        return j.isFree(ref.first.kind, ref.first.index) && ref.second != When::Earlier;
    });
    if (row.severity == Severity::Problem && !current)
        return;
    for (const auto& [ref, when] : refs) {
        if (ref.kind == Kind::Wave)
            j.claimWave(f, ref.index);
        else
            j.claim(f, ref.kind, ref.index);
    }
    f.subjects = std::move(subjects);
}

// The log's entries of the messages `wanted` takes, with their dates.
template <typename Wanted>
Dated logEntries(const Evidence& e, Wanted&& wanted)
{
    Dated refs;
    for (size_t i = 0; i < e.logEntries.size(); ++i) {
        if (wanted(e.logEntries[i].message))
            refs.push_back({{Kind::LogEntry, i}, e.logEntries[i].when});
    }
    return refs;
}

// A vessel handle that is null: the add-on's fault.
void ruleNullVessel(Judgement& j, const Row& row, Finding& f)
{
    const Evidence& e = j.e;
    Dated refs = logEntries(e, [](LogMessage message) { return message == LogMessage::NullVessel; });
    std::vector<std::string> subjects;
    for (size_t i = 0; i < e.requests.size(); ++i) {
        if (e.requests[i].refusal == Refusal::NullVessel) {
            refs.push_back({{Kind::Request, i}, e.requests[i].when});
            subjects.push_back(j.addOnOfCopy(e.requests[i].copy));
        }
    }
    claimBySeverity(j, row, f, refs, subjects);
}

// A refused directory, and only the loads it left without a folder: a load
// that composed its path under a directory accepted before is a wave's own.
void ruleDirectoryRefused(Judgement& j, const Row& row, Finding& f)
{
    const Evidence& e = j.e;
    Dated refs = logEntries(e, [](LogMessage message) { return isDirectory(message); });
    std::vector<std::string> subjects;
    for (size_t i = 0; i < e.requests.size(); ++i) {
        const Request& request = e.requests[i];
        if (request.operation != Operation::SetDirectory || !isDirectory(request.refusal))
            continue;
        refs.push_back({{Kind::Request, i}, request.when});
        subjects.push_back(j.addOnOfCopy(request.copy));
        if (request.copy >= j.wavesOfCopy.size())
            continue;
        for (const size_t w : j.wavesOfCopy[request.copy]) {
            const Wave& wave = e.waves[w];
            const bool noFolder = wave.passed.find_first_of("\\/") == std::string::npos;
            if (noFolder && oneOf(wave.shape, {WaveShape::Missing, WaveShape::Unchecked}))
                refs.push_back({{Kind::Wave, w}, wave.when});
        }
    }
    claimBySeverity(j, row, f, refs, subjects);
}

// Names the engine cannot open (arg: the NameTrouble), of every add-on.
void ruleNames(Judgement& j, const Row& row, Finding& f)
{
    const Evidence& e = j.e;
    const auto trouble = static_cast<NameTrouble>(row.arg);
    for (size_t w = 0; w < e.waves.size(); ++w) {
        if (e.waves[w].name == trouble)
            j.claimWave(f, w);
    }
    for (size_t i = 0; trouble == NameTrouble::TooLong && i < e.requests.size(); ++i) {
        if (e.requests[i].refusal == Refusal::PathTooLong && j.claim(f, Kind::Request, i))
            f.subjects.push_back(j.addOnOfCopy(e.requests[i].copy));
    }
}

// UTF-8 names that the simulator's code page reads as other characters:
// missing as the engine opens them, there as UTF-8.
void rulePassesUtf8(Judgement& j, const Row&, Finding& f)
{
    const Evidence& e = j.e;
    const unsigned codePage = e.simulator.codePage != 0 ? e.simulator.codePage : OwnCodePage();
    for (size_t w = 0; codePage != 65001 && w < e.waves.size(); ++w) {
        const Wave& wave = e.waves[w];
        if (wave.shape == WaveShape::Missing && wave.foundAsUtf8 && IsUtf8BeyondAscii(wave.passed))
            j.claimWave(f, w);
    }
}

// Sound files under their names with an extension added, which Explorer
// shows as the name asked for while it hides extensions.
void ruleExtensionHidden(Judgement& j, const Row&, Finding& f)
{
    for (size_t i = 0; i < j.e.whereabouts.size(); ++i) {
        if (j.e.whereabouts[i].kind == WhereKind::ExtensionAdded && j.claim(f, Kind::Elsewhere, i))
            j.claimWave(f, j.e.whereabouts[i].wave);
    }
}

// Sound files and add-on folders found under another name or place.
void ruleFileElsewhere(Judgement& j, const Row&, Finding& f)
{
    for (size_t i = 0; i < j.e.whereabouts.size(); ++i) {
        const Whereabouts& found = j.e.whereabouts[i];
        if (!isEngine(found) && j.claim(f, Kind::Elsewhere, i))
            j.claimWave(f, found.wave);
    }
}

// The simulator's folder a trace names is not here (moved, or another
// computer's trace): the sound files under it were not looked at.
void ruleCurrentFolderGone(Judgement& j, const Row&, Finding& f)
{
    if (!j.e.simulator.currentFolderGone)
        return;
    j.claimIf(f, Kind::Wave, [&](size_t i) {
        return j.e.waves[i].shape == WaveShape::Unchecked && j.e.waves[i].name == NameTrouble::None;
    });
    f.subjects.push_back(j.e.simulator.currentFolder);
}

// The sound files of one shape (arg), of every add-on: one finding. A file
// that looks right is the engine's when it answered 0 to every load of it.
void ruleWaves(Judgement& j, const Row& row, Finding& f)
{
    const auto shape = static_cast<WaveShape>(row.arg);
    for (size_t w = 0; w < j.e.waves.size(); ++w) {
        const Wave& wave = j.e.waves[w];
        bool explained = wave.shape == shape ||
                         (shape == WaveShape::NotAWave && wave.shape == WaveShape::OtherFormat);
        if (row.cause == Cause::WaveNotLoaded)
            explained = explained && wave.loads > 0 && wave.answeredZero == wave.loads;
        if (explained)
            j.claimWave(f, w);
    }
}

// The add-ons' other refused calls: a refused load silences a sound (a
// Problem); the rest do nothing (a Warning).
void ruleOtherRefusals(Judgement& j, const Row& row, Finding& f)
{
    const Evidence& e = j.e;
    std::vector<bool> silences(e.traceCopies.size() + 1, false);
    auto other = [&](size_t i) {
        const bool refused = e.requests[i].refusal != Refusal::None;
        return refused && !j.enginePiece[i] && j.isFree(Kind::Request, i);
    };
    for (size_t i = 0; i < e.requests.size(); ++i) {
        if (other(i) && oneOf(e.requests[i].operation, {Operation::Load, Operation::Connect}))
            silences[std::min(e.requests[i].copy, e.traceCopies.size())] = true;
    }
    for (size_t i = 0; i < e.requests.size(); ++i) {
        const size_t copy = std::min(e.requests[i].copy, e.traceCopies.size());
        if (other(i) && silences[copy] == (row.severity == Severity::Problem)) {
            j.claim(f, Kind::Request, i);
            f.subjects.push_back(j.addOnOfCopy(copy));
        }
    }
}

// An engine without 3D: vessels play without it. Said earlier, while every
// candidate has it now: resolved.
void ruleWithout3d(Judgement& j, const Row&, Finding& f)
{
    const unsigned threeD = entriesOf(connector::EntryGroup::ThreeD);
    for (const size_t i : j.candidates) {
        const ProgramImage& image = j.e.engines[i].image;
        if (image.shape == ImageShape::Library && (image.engineEntries & threeD) != threeD)
            j.claim(f, Kind::Engine, i);
    }
    auto without3d = [](const Piece& piece) { return piece.cause == Failure::Without3d; };
    const bool now = std::any_of(j.pieces.begin(), j.pieces.end(), [&](const Piece& piece) {
        return without3d(piece) && piece.when == When::Now;
    });
    if (!j.e.folderChecked || !j.allHave3d || now)
        j.claimFailures(f, without3d, true);
}

void ruleDebugCopies(Judgement& j, const Row&, Finding& f)
{
    for (size_t c = 0; c < j.e.copies.size(); ++c) {
        const ProgramImage& image = j.e.copies[c].image;
        if (image.shape == ImageShape::Library && image.debugBuild && j.claim(f, Kind::Copy, c))
            f.subjects.push_back(j.e.copies[c].path);
    }
}

// Copies of different versions: fine, unless one add-on is silent.
void ruleMixedVersions(Judgement& j, const Row&, Finding& f)
{
    const std::vector<LibraryCopy>& copies = j.e.copies;
    auto versioned = [&](size_t c) {
        return copies[c].image.shape == ImageShape::Library && copies[c].image.hasVersion;
    };
    const unsigned* first = nullptr;
    bool mixed = false;
    for (size_t c = 0; c < copies.size(); ++c) {
        const unsigned* version = copies[c].image.version;
        if (versioned(c) && first != nullptr)
            mixed = mixed || !std::equal(version, version + 4, first);
        first = versioned(c) && first == nullptr ? version : first;
    }
    if (mixed)
        j.claimIf(f, Kind::Copy, versioned);
}

// What was left out of the check: folders too deep or too long, links.
void ruleUnchecked(Judgement& j, const Row&, Finding& f)
{
    j.claimIf(f, Kind::Unread, [&](size_t i) { return j.e.unread[i].why == Unread::Why::TooDeep; });
    j.claimAll(f, Kind::Link);
}

// A record cut at a reader's limit, or with lines not as the library writes
// them: the rest of it is not known.
void ruleRecordPartial(Judgement& j, const Row&, Finding& f)
{
    j.claimIf(f, Kind::File, [&](size_t i) {
        return j.e.files[i].state == ReadState::NotInFormat || j.e.files[i].linesNotInFormat > 0;
    });
    j.claimIf(f, Kind::TraceCopy, [&](size_t i) { return j.e.traceCopies[i].stopped; });
}

void ruleCodePageUnknown(Judgement& j, const Row&, Finding& f)
{
    if (j.e.simulator.codePageUnknown != 0)
        j.claim(f, Kind::Folder, 2);
}

// No record of a run: only the files were checked (arg: 1 when the folder
// cannot be written to, and the trace must go elsewhere).
void ruleNoTrace(Judgement& j, const Row& row, Finding& f)
{
    const Evidence& e = j.e;
    const bool traceThere = std::any_of(e.files.begin(), e.files.end(), [](const FileRead& file) {
        return file.what == static_cast<unsigned char>(Unread::What::Trace) &&
               !oneOf(file.state, {ReadState::NotFound, ReadState::Empty});
    });
    if (e.folderChecked && !e.traceRead && !traceThere && !e.launch.launched &&
        e.simulator.folderLooksLikeSimulator && e.simulator.folderWritable != (row.arg == 1))
        j.claim(f, Kind::Folder, 1);
}

// What earlier runs went through that the files show fixed: every engine
// failure no row above claimed, with what followed it.
void ruleResolved(Judgement& j, const Row&, Finding& f)
{
    j.claimFailures(f, [](const Piece&) { return true; }, true);
}

constexpr const char kInstallEngine[] =
    "Install the sound engine Kelvara, then switch its module on in the simulator's launcher "
    "(the Modules list) and start the simulator again.";
constexpr const char kTellAuthor[] = "Tell the add-on's author; attach this report.";
constexpr const char kReinstallAddOn[] =
    "Reinstall the add-on. If that does not help, tell its author; attach this report.";
constexpr const char kMatchingBuild[] =
    "Install the add-on's build that matches the simulator ({sim}), or ask its author for one.";
constexpr const char kSwitchEngineOn[] =
    "Switch the sound engine's module on in the simulator's launcher (the Modules list), then "
    "start the simulator again.";
constexpr const char kSpareEngine[] =
    "Remove this copy of the sound engine, so that the simulator can only load the good one.";
constexpr const char kNoTraceWhat[] =
    "There is no record of a run yet, so only the files were checked, not what happened while "
    "the simulator ran.";
#define SPARE_ENGINE                                                                              \
    " Another sound engine where the simulator looks is fine; if the simulator loads this one, " \
    "no vessel has sound."
#define NO_TRACE_EASY_WAY                                                                         \
    "The easy way: drop the simulator's program onto kelvara-doctor.exe. It starts the simulator " \
    "with the record switched on and checks everything once you close it. To switch it on "     \
    "yourself, start the simulator from a window where the variable DYNAMICKELVARA_TRACE names " \
    "a file"

#define ARG(value) static_cast<int>(value)

// The table of causes. Its order is the order in which causes claim
// evidence: what an earlier row explains, a later row never sees.
constexpr Row kCauses[] = {
    {Cause::CouldNotCheck, Severity::Problem, ruleCouldNotCheck, 0,
     {"Part of what the doctor needs could not be checked, so this report is incomplete.",
      "Close the simulator and any program that holds these files, make sure a file (not a "
      "folder) has each name, then check again."}},
    {Cause::FolderNotWritable, Severity::Problem, ruleFolderNotWritable, 0,
     {"The simulator's folder cannot be written to: the simulator can keep no log or record of "
      "the run there, so that nothing is logged there says nothing.",
      "Drop the simulator's program onto kelvara-doctor.exe: it keeps the record of the run where "
      "it can be written. Or install the simulator in a folder you can write to (not under "
      "Program Files)."}},
    {Cause::RecordUnreadable, Severity::Problem, ruleRecordUnreadable, 0,
     {"The log or the record of the run could not be read: it is not as DynamicKelvara writes "
      "it, so what it holds is not known.",
      "Rename that file, start the simulator again so that a new one is written, then check "
      "again."}},
    {Cause::NotASimulatorFolder, Severity::Problem, ruleNotASimulatorFolder, 0,
     {"This does not look like the simulator's folder: it has no sound engine (Kelvara.dll), no "
      "Modules folder and no program.",
      "Put kelvara-doctor.exe in the simulator's folder, beside the simulator's program, and "
      "double-click it there. Or drop the simulator's program onto kelvara-doctor.exe."}},
    {Cause::ArchiveGiven, Severity::Problem, ruleArchiveGiven, 0,
     {"A packed archive (ZIP) cannot be checked as it is: the simulator cannot use it packed "
      "either.",
      "Unpack it first, then drop the unpacked folder onto kelvara-doctor.exe."}},
    {Cause::SimulatorNotReached, Severity::Problem, ruleSimulatorNotReached, 0,
     {"The simulator was not started by this launch: what was started ended within seconds, and "
      "no add-on loaded DynamicKelvara. A launcher may have handed over to a simulator already "
      "running, or to a store.",
      "Close every running copy of the simulator, then drop the simulator's own program (not a "
      "launcher or a store shortcut) onto kelvara-doctor.exe."}},
    {Cause::EngineElsewhere, Severity::Problem, ruleEngineMissing, 0,
     {"The sound engine Kelvara is not where the simulator looks for it, but it was found "
      "nearby: no vessel has sound from DynamicKelvara until it is in its place.",
      "Do the move shown above, then start the simulator again. While Explorer hides "
      "extensions, it shows Kelvara.dll.dll as Kelvara.dll: switch on View > Show > File name "
      "extensions to see the names as they are."}},
    {Cause::EngineMissing, Severity::Problem, ruleEngineMissing, 0,
     {"The sound engine Kelvara is not installed: no vessel has sound from DynamicKelvara.",
      kInstallEngine}},
    {Cause::EngineNotLoaded, Severity::Problem, ruleEngineNotLoaded, 0,
     {"The simulator had no sound engine loaded: Kelvara is not installed, or not switched on. "
      "No vessel had sound from DynamicKelvara.",
      kInstallEngine}},
    {Cause::EngineOtherBitness, Severity::Problem, ruleEngineBroken, ARG(EngineState::OtherBitness),
     {"The sound engine {paths} is {bits}, but the simulator is {sim}: the simulator cannot load "
      "it, so no vessel has sound.",
      "Install the build of the sound engine Kelvara that matches the simulator ({sim}), then "
      "start the simulator again."}},
    {Cause::EngineDamaged, Severity::Problem, ruleEngineBroken, ARG(EngineState::Damaged),
     {"The sound engine {paths} is damaged or cut short: the simulator cannot load it, so no "
      "vessel has sound.",
      "Install the sound engine Kelvara again."}},
    {Cause::EngineTooOld, Severity::Problem, ruleEngineTooOld, ARG(EngineState::TooOld),
     {"The sound engine {paths} is too old: it lacks functions vessels need, so vessels that use "
      "DynamicKelvara stay silent.",
      "Install the current version of the sound engine Kelvara, then start the simulator again."}},
    {Cause::EngineOtherBitness, Severity::Warning, ruleSpareEngine, ARG(EngineState::OtherBitness),
     {"The sound engine {paths} is {bits}, but the simulator is {sim}." SPARE_ENGINE, kSpareEngine}},
    {Cause::EngineDamaged, Severity::Warning, ruleSpareEngine, ARG(EngineState::Damaged),
     {"The sound engine {paths} is damaged or cut short." SPARE_ENGINE, kSpareEngine}},
    {Cause::EngineTooOld, Severity::Warning, ruleSpareEngine, ARG(EngineState::TooOld),
     {"The sound engine {paths} is too old." SPARE_ENGINE, kSpareEngine}},
    {Cause::EngineNotSwitchedOn, Severity::Problem, ruleEngineNotSwitchedOn, 0,
     {"The sound engine is installed, but the simulator did not load it: its module is not "
      "switched on.",
      kSwitchEngineOn}},
    {Cause::EngineNotSwitchedOn, Severity::Warning, ruleEngineNotSwitchedOn, 0,
     {"The log says the simulator once ran without its sound engine loaded. The engine is "
      "installed now, but whether its module is switched on cannot be seen from the files, so "
      "this may still hold.",
      kSwitchEngineOn}},
    {Cause::EngineRefuses, Severity::Problem, ruleEngineRefuses, 0,
     {"The sound engine is complete and was found, but it refused to give a vessel its sound: "
      "the engine itself said no, so that vessel stays silent.",
      "Start the simulator again with fewer vessels that use sound add-ons. If the vessel stays "
      "silent, ask for help where the sound engine Kelvara is supported; attach this report."}},
    {Cause::AddOnOtherBitness, Severity::Problem, ruleAddOnCannotStart, ARG(Lack::OwnBitness),
     {"{who} {is} {bits}, and this {sim} simulator cannot start {them}: {their} vessels are "
      "missing or silent.",
      kMatchingBuild}},
    {Cause::AddOnNeedsDebugRuntime, Severity::Problem, ruleAddOnCannotStart, ARG(Lack::DebugRuntime),
     {"{who} cannot start: {it} need{s} the Visual Studio debug run-time, which only developers "
      "have.",
      "Ask the add-on's author for a release build; attach this report."}},
    {Cause::AddOnNeedsRuntime, Severity::Problem, ruleAddOnCannotStart, ARG(Lack::Runtime),
     {"{who} cannot start: {it} need{s} the Visual C++ run-time from Microsoft, which is not "
      "installed.",
      "Install the Microsoft Visual C++ Redistributable of the add-on's bitness from Microsoft's "
      "site, then start the simulator again."}},
    {Cause::AddOnNeedsMinGWRuntime, Severity::Problem, ruleAddOnCannotStart, ARG(Lack::MinGWRuntime),
     {"{who} cannot start: {it} need{s} the run-time of the compiler it was built with "
      "(MinGW), which its author did not ship.",
      "Ask the add-on's author to link that run-time in, or to ship it; attach this report."}},
    {Cause::AddOnLacksDynamicKelvara, Severity::Problem, ruleLibraryElsewhere, 0,
     {"{who} cannot start: {it} need{s} a copy of DynamicKelvara beside the simulator's program, "
      "under the name shown below, and there is none there, but one was found elsewhere.",
      "Do the copy shown above, then start the simulator again."}},
    {Cause::AddOnLacksDynamicKelvara, Severity::Problem, ruleAddOnCannotStart,
     ARG(Lack::TheLibrary),
     {"{who} cannot start: {it} need{s} a copy of DynamicKelvara beside the simulator's program, "
      "under the name shown below, and there is none there.",
      "Reinstall the add-on with all its files: its DynamicKelvara.dll goes into the simulator's "
      "folder, beside the simulator's program (not into Modules). Then start the simulator "
      "again."}},
    {Cause::AddOnLacksLibrary, Severity::Problem, ruleAddOnCannotStart, ARG(Lack::Library),
     {"{who} cannot start: {it} need{s} a library that is nowhere Windows looks for it.",
      kReinstallAddOn}},
    {Cause::AddOnImportOtherBitness, Severity::Problem, ruleAddOnCannotStart, ARG(Lack::OtherBitness),
     {"{who} cannot start: a library {it} need{s} is there, but of the other bitness.",
      kReinstallAddOn}},
    {Cause::AddOnWithoutCopy, Severity::Problem, ruleLoaderWithoutCopy, 0,
     {"{who} find{s} no copy of DynamicKelvara: there is none beside {them}, and none in the "
      "simulator's folder, so {their} vessels are silent.",
      "Reinstall the add-on with all its files: its copy of DynamicKelvara (such as "
      "DynamicKelvara_MyShip.dll for MyShip.dll) goes beside its DLL in Modules. If your "
      "antivirus removed it, restore it from the antivirus's quarantine."}},
    {Cause::CopyOtherBitness, Severity::Problem, ruleCopies, ARG(CopyState::OtherBitness),
     {"{who} bring{s} a {bits} copy of DynamicKelvara into this {sim} simulator, which cannot "
      "load it: {their} vessels are silent.",
      kMatchingBuild}},
    {Cause::CopyCannotLoad, Severity::Problem, ruleCopies, ARG(CopyState::Broken),
     {"{who} {use} a copy of DynamicKelvara that cannot be loaded: {their} vessels stay silent.",
      kReinstallAddOn}},
    {Cause::CopyCannotLoad, Severity::Note, ruleCopies, ARG(CopyState::Broken),
     {"A copy of DynamicKelvara cannot be loaded. It lies beside an add-on that uses the program "
      "folder's copy, so it is never loaded.",
      kReinstallAddOn}},
    {Cause::CopyOtherBitness, Severity::Note, ruleCopies, ARG(CopyState::OtherBitness),
     {"A {bits} copy of DynamicKelvara lies beside an add-on that uses the program folder's "
      "copy, so it is never loaded.",
      "Nothing needs doing."}},
    {Cause::NoAddOnUsedLibrary, Severity::Warning, ruleNoAddOnUsedLibrary, 0,
     {"No add-on used DynamicKelvara during that run: the silent vessel does not use it, or its "
      "add-on was not switched on.",
      "Switch the add-on on in the simulator's launcher (the Modules list), fly the silent "
      "vessel, and check again. If the vessel does not use DynamicKelvara, ask its author."}},
    {Cause::NullVessel, Severity::Problem, ruleNullVessel, 0,
     {"An add-on asked for sound without saying which vessel it is for: that vessel stays "
      "silent. The fault is in the add-on.",
      kTellAuthor}},
    {Cause::NullVessel, Severity::Warning, ruleNullVessel, 0,
     {"An add-on asked for sound without saying which vessel it is for, in earlier runs. The "
      "fault is in the add-on.",
      kTellAuthor}},
    {Cause::DirectoryRefused, Severity::Problem, ruleDirectoryRefused, 0,
     {"An add-on named a sound folder that is not allowed: the sounds it meant to load from "
      "there do not load. The fault is in the add-on.",
      kTellAuthor}},
    {Cause::DirectoryRefused, Severity::Warning, ruleDirectoryRefused, 0,
     {"An add-on named a sound folder that is not allowed, in earlier runs. The fault is in the "
      "add-on.",
      kTellAuthor}},
    {Cause::NameDoesNotDecode, Severity::Problem, ruleNames, ARG(NameTrouble::DoesNotDecode),
     {"{Files} {are} named in a way the simulator's Windows language setting cannot spell: the "
      "sound engine cannot open {them}.",
      kTellAuthor}},
    {Cause::NamePassesUtf8, Severity::Problem, rulePassesUtf8, 0,
     {"{Files} {are} named in a form the sound engine reads as other characters: it cannot open "
      "{them}.",
      kTellAuthor}},
    {Cause::NameTooLong, Severity::Problem, ruleNames, ARG(NameTrouble::TooLong),
     {"{Files} {are} named with a path too long for the sound engine (over 259 characters with "
      "the folder): it cannot open {them}.",
      kTellAuthor}},
    {Cause::ExtensionHidden, Severity::Problem, ruleExtensionHidden, 0,
     {"{Files} {have} an extension too many (such as engine.wav.wav), which Windows Explorer does "
      "not show while it hides extensions: {it} {look} right there, but the simulator does not "
      "find {them}.",
      "In Explorer, switch on View > Show > File name extensions, then do the renames shown "
      "above."}},
    {Cause::FileElsewhere, Severity::Problem, ruleFileElsewhere, 0,
     {"Files the simulator needs are not where it looks for them, but were found nearby.",
      "Do the moves shown above, then start the simulator again."}},
    {Cause::CurrentFolderGone, Severity::Warning, ruleCurrentFolderGone, 0,
     {"The record names {paths} as the simulator's folder, which is not on this computer, so "
      "the sound files it names were not checked.",
      "If the simulator has moved, start it once from its new place, then check again. A record "
      "from another computer is best checked on that computer."}},
    {Cause::WavesMissing, Severity::Problem, ruleWaves, ARG(WaveShape::Missing),
     {"{Files} {are} missing: {those} never {play}.", kReinstallAddOn}},
    {Cause::NotAWave, Severity::Problem, ruleWaves, ARG(WaveShape::NotAWave),
     {"{Files} {are} not {a}wave {files}: the sound engine plays wave files only.",
      "Tell the add-on's author: reinstalling brings the same files back."}},
    {Cause::WaveDamaged, Severity::Problem, ruleWaves, ARG(WaveShape::Damaged),
     {"{Files} {are} damaged: {those} {do} not play.", kReinstallAddOn}},
    {Cause::WaveNotLoaded, Severity::Problem, ruleWaves, ARG(WaveShape::Fine),
     {"The sound engine did not load {files-of}, though {they} {look} right: {those} never "
      "{play}.",
      kTellAuthor}},
    {Cause::WaveMayNotPlay, Severity::Warning, ruleWaves, ARG(WaveShape::MayNotPlay),
     {"{Files} {are} written in an unusual way: {those} may not play.",
      "If those sounds are silent, tell the add-on's author; attach this report."}},
    {Cause::OtherRefusedCalls, Severity::Problem, ruleOtherRefusals, 0,
     {"{who} made requests that DynamicKelvara refused: some of {their} sounds never load. The "
      "fault is in the add-on.",
      kTellAuthor}},
    {Cause::OtherRefusedCalls, Severity::Warning, ruleOtherRefusals, 0,
     {"{who} made requests that do nothing, since what they name does not exist. The fault is in "
      "the add-on.",
      kTellAuthor}},
    {Cause::EngineWithout3d, Severity::Note, ruleWithout3d, 0,
     {"The sound engine has no 3D sound: vessels play their sounds without it.",
      "Nothing needs doing. For 3D sound, install the current version of Kelvara."}},
    {Cause::DebugCopy, Severity::Warning, ruleDebugCopies, 0,
     {"{paths}: DynamicKelvara's build for add-on authors. It runs slower and checks more than the "
      "one meant for players.",
      "Tell the add-on's author to ship the release build, DynamicKelvara.dll."}},
    {Cause::MixedVersions, Severity::Note, ruleMixedVersions, 0,
     {"The add-ons bring different versions of DynamicKelvara. Each add-on uses its own copy, so "
      "this is fine unless one of them is silent.",
      "If one add-on's vessels are silent, update that add-on."}},
    {Cause::Unchecked, Severity::Warning, ruleUnchecked, 0,
     {"Part of the folder was not looked into: a sound engine or add-on there is not in this "
      "report.",
      "If an add-on lives there, move it to a shorter place, then check again."}},
    {Cause::RecordPartial, Severity::Note, ruleRecordPartial, 0,
     {"The record of the run is incomplete: it was cut at its limit, or holds lines the library "
      "never writes.",
      "Rename the record, then run the simulator again for a clean one."}},
    {Cause::CodePageUnknown, Severity::Note, ruleCodePageUnknown, 0,
     {"The record of the run names a Windows language setting (code page {codepage}) that this "
      "computer does not know: names were read with this computer's own.",
      "If names with accents are said to be missing, check them on the simulator's computer."}},
    {Cause::NoTrace, Severity::Note, ruleNoTrace, 0,
     {kNoTraceWhat,
      NO_TRACE_EASY_WAY ". In a Command Prompt (cmd):\n"
      "    set DYNAMICKELVARA_TRACE=DynamicKelvara_Trace.txt\n"
      "In PowerShell:\n"
      "    $env:DYNAMICKELVARA_TRACE=\"DynamicKelvara_Trace.txt\"\n"
      "Then start the simulator from that same window."}},
    {Cause::NoTrace, Severity::Note, ruleNoTrace, 1,
     {kNoTraceWhat,
      NO_TRACE_EASY_WAY " in a folder you can write to (this one cannot be written to). In a Command Prompt "
      "(cmd):\n"
      "    set DYNAMICKELVARA_TRACE=%USERPROFILE%\\Documents\\DynamicKelvara_Trace.txt\n"
      "In PowerShell:\n"
      "    $env:DYNAMICKELVARA_TRACE=\"$env:USERPROFILE\\Documents\\DynamicKelvara_Trace.txt\"\n"
      "Then start the simulator from that same window."}},
    {Cause::Resolved, Severity::Note, ruleResolved, 0,
     {"Earlier runs went through trouble that the files as they are now show fixed.",
      "Nothing needs doing."}},
};

#undef ARG
#undef SPARE_ENGINE
#undef NO_TRACE_EASY_WAY

}  // namespace

// A byte that starts a character of two in a double-byte code page.
static bool leadByte(unsigned codePage, unsigned char c)
{
    if (codePage == 932)
        return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return (codePage == 936 || codePage == 949 || codePage == 950) && c >= 0x81 && c <= 0xFE;
}

// The names between a path's separators. In ANSI bytes that could not be
// decoded, each character of a double-byte code page is stepped over whole:
// it may end in the byte of a backslash.
static std::vector<std::string> partsOf(const std::string& path, unsigned codePage, bool ansi)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = 0; at <= path.size(); ++at) {
        if (at + 1 < path.size() && ansi && leadByte(codePage, static_cast<unsigned char>(path[at]))) {
            ++at;
        } else if (at == path.size() || path[at] == '\\' || path[at] == '/') {
            if (at > start)
                parts.push_back(path.substr(start, at - start));
            start = at + 1;
        }
    }
    return parts;
}

std::string AddOnOf(const std::string& libraryPath, unsigned codePage)
{
    // ANSI bytes are split only once decoded.
    std::string path = libraryPath;
    const unsigned page = codePage != 0 ? codePage : OwnCodePage();
    bool ansi = std::any_of(path.begin(), path.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    ansi = ansi && !IsUtf8BeyondAscii(path);
    std::string decoded;
    if (ansi && DecodeName(path, page, decoded)) {
        path = decoded;
        ansi = false;
    }
    const std::vector<std::string> parts = partsOf(path, page, ansi);
    // The folder under Modules, else the file's own name (a private copy's).
    for (size_t i = 0; i + 2 < parts.size(); ++i) {
        if (Lower(parts[i]) == "modules")
            return parts[i + 1];
    }
    // A copy under the library's own name in the program folder serves
    // add-ons its path does not name.
    if (parts.empty() || IsCopyName(parts.back()))
        return std::string();
    return parts.back();
}

std::vector<size_t> CopiesOfAddOns(const Evidence& e)
{
    // A loader add-on loads the copy beside it; a classic add-on the copy
    // it imports by name: a private copy of that name, else the program
    // folder's.
    std::vector<size_t> loads(e.addOns.size(), kNone);
    for (size_t a = 0; a < e.addOns.size(); ++a) {
        const AddOn& addOn = e.addOns[a];
        for (size_t c = 0; c < e.copies.size(); ++c) {
            const LibraryCopy& copy = e.copies[c];
            const bool beside =
                copy.place == Place::AddOnFolder && folderOf(addOn.path) == folderOf(copy.path);
            const bool imports = addOn.classic && copy.privateName &&
                                 Lower(addOn.importName) == Lower(copy.fileName);
            // Of two that would do, the first by path: never the order found.
            if (((beside && !addOn.classic) || imports) &&
                (loads[a] == kNone || copy.path < e.copies[loads[a]].path))
                loads[a] = c;
        }
    }
    return loads;
}

const char* LibraryKindWords(const MissingImport& import)
{
    // By Lack: an add-on's own bitness is no import's.
    static const char* const kWords[] = {
        "a library of its own",
        "a library of its own",
        "the Visual Studio debug run-time",
        "the Visual C++ run-time",
        "the MinGW run-time",
        "in the simulator's folder",
        "a library of its own",
        "there, but of the other bitness",
    };
    return kWords[static_cast<int>(lackOf(import))];
}

std::vector<Finding> Judge(const Evidence& evidence)
{
    Judgement judgement(evidence);
    for (size_t row = 0; row < sizeof kCauses / sizeof kCauses[0]; ++row) {
        Finding finding{kCauses[row].cause, kCauses[row].severity, row, {}, 0, {}};
        kCauses[row].rule(judgement, kCauses[row], finding);
        judgement.add(std::move(finding));
    }
    return std::move(judgement.findings);
}

const Words& WordsOf(const Finding& finding)
{
    return kCauses[finding.row].words;
}

int ExitStatus(const std::vector<Finding>& findings)
{
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.severity == Severity::Problem; });
}

}  // namespace doctor
