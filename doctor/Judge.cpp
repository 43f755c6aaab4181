// The judgement: see Judge.h. The table of causes is kRows at the end of this
// file, tried in its order; each row claims the evidence its cause explains
// and that no earlier row claimed.
//
// Now and earlier, one rule for every route: evidence marked Now (launch
// mode, a trace header's start time) holds now. Otherwise an entry's cause
// counts as fixed only when every candidate (each engine the simulator could
// have loaded) shows it fixed; then it is resolved. A cause the files cannot
// show (the engine switched off, an add-on's own fault) stays, as a Warning
// when the entry is known to be earlier.

#include "Judge.h"

#include "EngineEntries.h"

#include <algorithm>
#include <map>

namespace doctor {

namespace {

using Kind = EvidenceRef::Kind;

unsigned entriesOf(connector::EntryGroup group)
{
    unsigned mask = 0;
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries) {
        if (entry.group == group)
            mask |= 1u << (entry.number - 1);
    }
    return mask;
}

// What an engine-related piece of evidence says went wrong.
enum class Failure { None, NotLoaded, EntriesMissing, Refuses, FollowOn, Without3d };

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

Failure failureOf(const Request& request)
{
    if (request.operation == Operation::Connect) {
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
    return request.followsFailedConnection || request.refusal == Refusal::NotBound
               ? Failure::FollowOn
               : Failure::None;
}

bool connected(const Request& request)
{
    return request.operation == Operation::Connect && request.refusal == Refusal::None &&
           request.answer >= 0;
}

const char* directoryReason(Refusal refusal)
{
    switch (refusal) {
    case Refusal::DirectoryMissing:
        return "none";
    case Refusal::DirectoryPrefix:
        return "prefix";
    case Refusal::DirectoryTooLong:
        return "long";
    default:
        return nullptr;
    }
}

const char* directoryReason(LogMessage message)
{
    switch (message) {
    case LogMessage::DirectoryNull:
        return "none";
    case LogMessage::DirectoryPrefix:
        return "prefix";
    case LogMessage::DirectoryTooLong:
        return "long";
    default:
        return nullptr;
    }
}

class Judgement {
public:
    explicit Judgement(const Evidence& evidence) : e(evidence)
    {
        sizes_[static_cast<int>(Kind::Engine)] = e.engines.size();
        sizes_[static_cast<int>(Kind::Copy)] = e.copies.size();
        sizes_[static_cast<int>(Kind::AddOn)] = e.addOns.size();
        sizes_[static_cast<int>(Kind::LogEntry)] = e.logEntries.size();
        sizes_[static_cast<int>(Kind::TraceCopy)] = e.traceCopies.size();
        sizes_[static_cast<int>(Kind::Request)] = e.requests.size();
        sizes_[static_cast<int>(Kind::Wave)] = e.waves.size();
        sizes_[static_cast<int>(Kind::Unread)] = e.unread.size();
        sizes_[static_cast<int>(Kind::Link)] = e.links.size();
        sizes_[static_cast<int>(Kind::Launch)] = 1;
        sizes_[static_cast<int>(Kind::Folder)] = 2;
        for (int kind = 0; kind < kKinds; ++kind)
            claimed_[kind].assign(sizes_[kind], false);
        requiredEntries_ = entriesOf(connector::EntryGroup::Required) |
                           entriesOf(connector::EntryGroup::SoundId);
        threeDEntries_ = entriesOf(connector::EntryGroup::ThreeD);
        findSimulatorBits();
        findCandidates();
    }

    void couldNotCheck();
    void simulatorReached();
    void engine();
    void copies();
    void nullVessel();
    void directories();
    void names();
    void waves(Cause cause, WaveShape shape, Severity severity);
    void otherRefusals();
    void without3d();
    void debugCopies();
    void mixedVersions();
    void unchecked();
    void noTrace();
    void resolved();

    std::vector<Finding> done()
    {
        // Within a cause, by subject: the order the evidence came in never
        // changes the findings.
        std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
            if (a.cause != b.cause)
                return a.cause < b.cause;
            if (a.subject != b.subject)
                return a.subject < b.subject;
            return a.detail < b.detail;
        });
        return std::move(findings_);
    }

private:
    static constexpr int kKinds = static_cast<int>(Kind::Folder) + 1;

    bool isFree(Kind kind, size_t index) const { return !claimed_[static_cast<int>(kind)][index]; }

    // Claims the piece for `finding`, unless an earlier cause has it.
    bool claim(Finding& finding, Kind kind, size_t index)
    {
        auto&& slot = claimed_[static_cast<int>(kind)][index];
        if (slot)
            return false;
        slot = true;
        finding.evidence.push_back(EvidenceRef{kind, index});
        return true;
    }

    void add(Finding&& finding)
    {
        if (!finding.evidence.empty())
            findings_.push_back(std::move(finding));
    }

    static Finding make(Cause cause, Severity severity, std::string subject = std::string(),
                        std::string detail = std::string())
    {
        return Finding{cause, severity, std::move(subject), std::move(detail), {}};
    }

    std::string addOnOfRequest(const Request& request) const
    {
        return request.copy < e.traceCopies.size() ? AddOnOf(e.traceCopies[request.copy].library)
                                                   : std::string();
    }

    void resolve(const std::vector<EvidenceRef>& refs)
    {
        for (const EvidenceRef& ref : refs)
            claim(resolved_, ref.kind, ref.index);
    }

    // What keeps the simulator that runs from using `engine`; Count when
    // nothing does.
    Cause stateOf(const Engine& engine) const
    {
        if (engine.image.shape != ImageShape::Library)
            return Cause::EngineDamaged;
        if (simulatorBits_ != 0 && engine.image.bits != 0 && engine.image.bits != simulatorBits_)
            return Cause::EngineOtherBitness;
        if ((engine.image.engineEntries & requiredEntries_) != requiredEntries_)
            return Cause::EngineTooOld;
        return Cause::Count;
    }

    void findSimulatorBits();
    void findCandidates();
    void claimLoadsOf(Finding& finding, size_t wave);
    void engineFinding(Cause cause, Severity severity, const std::string& subject,
                       const std::string& detail, const std::vector<EvidenceRef>& refs,
                       bool withCandidates);

    const Evidence& e;
    size_t sizes_[kKinds] = {};
    std::vector<bool> claimed_[kKinds];
    std::vector<Finding> findings_;
    // What the files show fixed: claimed when decided, reported last.
    Finding resolved_ = make(Cause::Resolved, Severity::Note);
    unsigned requiredEntries_ = 0;
    unsigned threeDEntries_ = 0;
    int simulatorBits_ = 0;  // 0: not known
    std::vector<size_t> candidates_;  // engines the simulator could have loaded, by path
};

void Judgement::findSimulatorBits()
{
    simulatorBits_ = e.simulator.bits;
    if (simulatorBits_ != 0)
        return;
    // The trace's headers, when they agree.
    for (const TraceCopy& copy : e.traceCopies) {
        if (copy.hostBits == 0)
            continue;
        if (simulatorBits_ != 0 && simulatorBits_ != copy.hostBits) {
            simulatorBits_ = 0;
            return;
        }
        simulatorBits_ = copy.hostBits;
    }
}

void Judgement::findCandidates()
{
    bool named = false;
    for (const Engine& engine : e.engines)
        named = named || engine.namedByTrace;
    for (size_t i = 0; i < e.engines.size(); ++i) {
        const Engine& engine = e.engines[i];
        const bool loadable = engine.place == Place::ProgramFolder || engine.place == Place::Modules;
        if (named ? engine.namedByTrace : loadable)
            candidates_.push_back(i);
    }
    std::sort(candidates_.begin(), candidates_.end(), [this](size_t a, size_t b) {
        return e.engines[a].path < e.engines[b].path;
    });
}

void Judgement::claimLoadsOf(Finding& finding, size_t wave)
{
    for (size_t i = 0; i < e.requests.size(); ++i) {
        if (e.requests[i].wave == wave)
            claim(finding, Kind::Request, i);
    }
}

// 1. What could not be checked: a file expected and something else there, a
// file that cannot be read, a folder that cannot be written.
void Judgement::couldNotCheck()
{
    Finding finding = make(Cause::CouldNotCheck, Severity::Problem);
    for (size_t i = 0; i < e.unread.size(); ++i) {
        const Unread::Why why = e.unread[i].why;
        if (why == Unread::Why::IsFolder || why == Unread::Why::Denied ||
            why == Unread::Why::Missing)
            claim(finding, Kind::Unread, i);
    }
    for (size_t i = 0; i < e.waves.size(); ++i) {
        if (e.waves[i].shape == WaveShape::Unreadable)
            claim(finding, Kind::Wave, i);
    }
    // A folder the simulator cannot write to keeps neither a log nor a
    // trace: that nothing is logged there says nothing.
    if (e.folderChecked && !e.simulator.folderWritable && !e.log.present && e.traceCopies.empty())
        claim(finding, Kind::Folder, 0);
    if (e.launch.launched && !e.simulator.folderWritable && !e.traceRead)
        claim(finding, Kind::Launch, 0);
    add(std::move(finding));
}

// 2. Launch mode: whether the simulator the launch started loaded the library.
void Judgement::simulatorReached()
{
    if (e.folderChecked && !e.simulator.folderLooksLikeSimulator && e.engines.empty() &&
        e.logEntries.empty() && e.traceCopies.empty() && !e.launch.launched) {
        Finding finding = make(Cause::NotASimulatorFolder, Severity::Problem);
        claim(finding, Kind::Folder, 0);
        add(std::move(finding));
        return;
    }
    if (!e.launch.launched || !isFree(Kind::Launch, 0))
        return;
    bool seen = e.launch.simulatorSeen;
    for (const TraceCopy& copy : e.traceCopies)
        seen = seen || copy.when == When::Now;
    if (seen)
        return;
    // A launcher that hands off to a copy already running, or a store
    // shortcut, ends within seconds and no copy of the library ever writes.
    const bool quick = e.launch.ended && e.launch.seconds < 10 && !e.launch.crashed;
    Finding finding = quick ? make(Cause::SimulatorNotReached, Severity::Problem)
                            : make(Cause::NoAddOnUsedLibrary, Severity::Warning);
    claim(finding, Kind::Launch, 0);
    add(std::move(finding));
}

void Judgement::engineFinding(Cause cause, Severity severity, const std::string& subject,
                              const std::string& detail, const std::vector<EvidenceRef>& refs,
                              bool withCandidates)
{
    Finding finding = make(cause, severity, subject, detail);
    if (withCandidates) {
        for (size_t i = 0; i < e.engines.size(); ++i)
            claim(finding, Kind::Engine, i);
    }
    for (const EvidenceRef& ref : refs)
        claim(finding, ref.kind, ref.index);
    add(std::move(finding));
}

// 3. The engine: missing, of the other bitness, damaged, too old, not
// switched on, or answering -1. The loads and plays that failed because of
// it are its evidence.
void Judgement::engine()
{
    // The engine-related evidence, by what it says and when.
    struct Piece {
        EvidenceRef ref;
        Failure failure;
        When when;
    };
    std::vector<Piece> pieces;
    bool connectedNow = false;
    for (size_t i = 0; i < e.logEntries.size(); ++i) {
        const Failure failure = failureOf(e.logEntries[i]);
        if (failure != Failure::None && failure != Failure::Without3d && isFree(Kind::LogEntry, i))
            pieces.push_back({{Kind::LogEntry, i}, failure, e.logEntries[i].when});
    }
    for (size_t i = 0; i < e.requests.size(); ++i) {
        const Request& request = e.requests[i];
        connectedNow = connectedNow || (connected(request) && request.when == When::Now);
        const Failure failure = failureOf(request);
        if (failure != Failure::None && failure != Failure::Without3d && isFree(Kind::Request, i))
            pieces.push_back({{Kind::Request, i}, failure, request.when});
    }
    auto refsOf = [&](auto&& wanted) {
        std::vector<EvidenceRef> refs;
        for (const Piece& piece : pieces) {
            if (wanted(piece))
                refs.push_back(piece.ref);
        }
        return refs;
    };
    auto all = [](const Piece&) { return true; };

    // The engine answered -1 itself: its own cause, whatever is on disk.
    const std::vector<EvidenceRef> refusals =
        refsOf([](const Piece& piece) { return piece.failure == Failure::Refuses; });

    if (!e.folderChecked && e.engines.empty()) {
        // A log or a trace alone: what the simulator had loaded is all there is.
        const auto notLoaded =
            refsOf([](const Piece& piece) { return piece.failure == Failure::NotLoaded; });
        const auto missing =
            refsOf([](const Piece& piece) { return piece.failure == Failure::EntriesMissing; });
        engineFinding(Cause::EngineNotLoaded, Severity::Problem, "", "", notLoaded, false);
        engineFinding(Cause::EngineTooOld, Severity::Problem, "", "", missing, false);
        engineFinding(Cause::EngineRefuses, Severity::Problem, "", "", refusals, false);
        // The follow-on refusals go with the first of them.
        if (!findings_.empty() && findings_.back().cause >= Cause::EngineNotLoaded &&
            findings_.back().cause <= Cause::EngineRefuses) {
            for (const Piece& piece : pieces) {
                if (piece.failure == Failure::FollowOn)
                    claim(findings_.back(), piece.ref.kind, piece.ref.index);
            }
        }
        return;
    }

    // The engines the simulator could have loaded, each judged against the
    // simulator that runs (its bitness, not the library's).
    Cause worst = Cause::Count;
    size_t worstEngine = kNone;
    bool anyFine = false;
    bool allFine = !candidates_.empty();
    for (const size_t i : candidates_) {
        const Cause state = stateOf(e.engines[i]);
        anyFine = anyFine || state == Cause::Count;
        allFine = allFine && state == Cause::Count;
        if (state != Cause::Count && (worstEngine == kNone || state < worst)) {
            worst = state;
            worstEngine = i;
        }
    }
    if (candidates_.empty()) {
        std::vector<EvidenceRef> refs = refsOf(all);
        if (e.folderChecked)
            refs.push_back({Kind::Folder, 0});  // the folder holds none
        engineFinding(Cause::EngineMissing, Severity::Problem, "", "", refs, true);
        return;
    }
    if (!anyFine) {
        const Engine& engine = e.engines[worstEngine];
        engineFinding(worst, Severity::Problem, engine.path,
                      worst == Cause::EngineOtherBitness ? std::to_string(engine.image.bits) : "",
                      refsOf([](const Piece& piece) { return piece.failure != Failure::Refuses; }),
                      true);
        engineFinding(Cause::EngineRefuses, Severity::Problem, "", "", refusals, false);
        return;
    }
    // An engine the simulator could load is on disk. Another one that it
    // could not, where it also looks, may be the one it loads.
    for (const size_t i : candidates_) {
        const Engine& engine = e.engines[i];
        const Cause state = stateOf(engine);
        if (state == Cause::Count)
            continue;
        Finding finding = make(state, Severity::Warning, engine.path,
                               state == Cause::EngineOtherBitness ? std::to_string(engine.image.bits) : "");
        claim(finding, Kind::Engine, i);
        add(std::move(finding));
    }
    const auto nowNotLoaded = refsOf([](const Piece& piece) {
        return piece.failure == Failure::NotLoaded && piece.when == When::Now;
    });
    const auto nowMissing = refsOf([](const Piece& piece) {
        return piece.failure == Failure::EntriesMissing && piece.when == When::Now;
    });
    const auto oldNotLoaded = refsOf([](const Piece& piece) {
        return piece.failure == Failure::NotLoaded && piece.when != When::Now;
    });
    const auto oldMissing = refsOf([](const Piece& piece) {
        return piece.failure == Failure::EntriesMissing && piece.when != When::Now;
    });
    const size_t before = findings_.size();
    engineFinding(Cause::EngineNotSwitchedOn, Severity::Problem, "", "", nowNotLoaded, false);
    // Lacking entries now, with a complete engine on disk: the simulator
    // loaded another one, or one of the candidates is old.
    engineFinding(Cause::EngineTooOld, Severity::Problem,
                  worstEngine != kNone ? e.engines[worstEngine].path : "", "", nowMissing, false);
    if (connectedNow) {
        // This run reached the engine: the earlier runs' failures are fixed.
        resolve(oldNotLoaded);
    } else {
        // Files cannot show whether the engine is switched on now.
        engineFinding(Cause::EngineNotSwitchedOn, Severity::Warning, "", "", oldNotLoaded, false);
    }
    if (allFine)
        resolve(oldMissing);
    else if (!oldMissing.empty())
        engineFinding(Cause::EngineTooOld, Severity::Problem, e.engines[worstEngine].path, "",
                      oldMissing, true);
    engineFinding(Cause::EngineRefuses, Severity::Problem, "", "", refusals, false);
    // The follow-on refusals go with the first cause that holds, by when.
    for (const Piece& piece : pieces) {
        if (piece.failure != Failure::FollowOn)
            continue;
        Finding* owner = nullptr;
        for (size_t i = before; i < findings_.size() && owner == nullptr; ++i) {
            if (findings_[i].severity == Severity::Problem || piece.when != When::Now)
                owner = &findings_[i];
        }
        if (owner != nullptr)
            claim(*owner, piece.ref.kind, piece.ref.index);
        else
            resolve({piece.ref});
    }
}

// 4. A copy of the library that cannot load, and the add-ons it silences.
void Judgement::copies()
{
    // The bitness a copy must have: the simulator's, else the engine's.
    int bits = simulatorBits_;
    if (bits == 0) {
        for (const size_t i : candidates_) {
            const int engineBits = e.engines[i].image.bits;
            if (bits != 0 && engineBits != 0 && engineBits != bits) {
                bits = 0;
                break;
            }
            bits = bits != 0 ? bits : engineBits;
        }
    }
    // By path, so that which broken copy names a shared add-on never
    // depends on the order the walk found them in.
    std::vector<size_t> order(e.copies.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [this](size_t a, size_t b) { return e.copies[a].path < e.copies[b].path; });
    for (const size_t i : order) {
        const LibraryCopy& copy = e.copies[i];
        const ProgramImage& image = copy.image;
        const char* why = nullptr;
        switch (image.shape) {
        case ImageShape::Unread:
            continue;  // could not be checked: its Unread says so
        case ImageShape::Empty:
            why = "empty";
            break;
        case ImageShape::CutShort:
            why = "cut";
            break;
        case ImageShape::NotAProgram:
        case ImageShape::Program:
            why = "not-dll";
            break;
        case ImageShape::Damaged:
            why = "damaged";
            break;
        case ImageShape::Library:
            if (!image.exportsInstance)
                why = "not-library";
            else if (bits != 0 && image.bits != 0 && image.bits != bits)
                why = "bits";
            break;
        }
        if (why == nullptr)
            continue;
        // Who loads it: the program folder's copy serves every classic
        // add-on and every add-on without a copy of its own; a copy beside
        // an add-on serves that add-on unless it links the classic way.
        bool silences = copy.place == Place::ProgramFolder;
        bool onlyClassic = !copy.serves.empty();
        for (const size_t addOn : copy.serves)
            onlyClassic = onlyClassic && addOn < e.addOns.size() && e.addOns[addOn].classic;
        if (copy.place == Place::AddOnFolder)
            silences = !onlyClassic;
        Finding finding = make(Cause::CopyCannotLoad, silences ? Severity::Problem : Severity::Note,
                               copy.path, why);
        claim(finding, Kind::Copy, i);
        for (const size_t addOn : copy.serves) {
            if (addOn < e.addOns.size())
                claim(finding, Kind::AddOn, addOn);
        }
        if (copy.place == Place::ProgramFolder) {
            for (size_t a = 0; a < e.addOns.size(); ++a) {
                if (e.addOns[a].classic || e.addOns[a].ownCopy == kNone)
                    claim(finding, Kind::AddOn, a);
            }
        }
        add(std::move(finding));
    }
}

// 5. A vessel handle that is null: the add-on's fault.
void Judgement::nullVessel()
{
    Finding finding = make(Cause::NullVessel, Severity::Warning);
    for (size_t i = 0; i < e.logEntries.size(); ++i) {
        if (e.logEntries[i].message == LogMessage::NullVessel && claim(finding, Kind::LogEntry, i) &&
            e.logEntries[i].when != When::Earlier)
            finding.severity = Severity::Problem;
    }
    for (size_t i = 0; i < e.requests.size(); ++i) {
        if (e.requests[i].refusal == Refusal::NullVessel && claim(finding, Kind::Request, i) &&
            e.requests[i].when != When::Earlier)
            finding.severity = Severity::Problem;
    }
    add(std::move(finding));
}

// 6. A refused directory, and the sound files it left without their folder.
void Judgement::directories()
{
    std::map<std::string, Finding> byReason;
    auto findingFor = [&](const char* reason) -> Finding& {
        auto placed = byReason.emplace(reason, make(Cause::DirectoryRefused, Severity::Warning, "",
                                                    reason));
        return placed.first->second;
    };
    for (size_t i = 0; i < e.logEntries.size(); ++i) {
        const char* reason = directoryReason(e.logEntries[i].message);
        if (reason == nullptr)
            continue;
        Finding& finding = findingFor(reason);
        if (claim(finding, Kind::LogEntry, i) && e.logEntries[i].when != When::Earlier)
            finding.severity = Severity::Problem;
    }
    for (size_t i = 0; i < e.requests.size(); ++i) {
        const char* reason = directoryReason(e.requests[i].refusal);
        if (reason == nullptr || e.requests[i].operation != Operation::SetDirectory)
            continue;
        Finding& finding = findingFor(reason);
        if (claim(finding, Kind::Request, i) && e.requests[i].when != When::Earlier)
            finding.severity = Severity::Problem;
    }
    // The waves of an add-on whose directory was refused were looked for
    // where the directory would not have put them.
    std::map<size_t, const char*> reasonOfCopy;
    for (const Request& request : e.requests) {
        const char* reason = directoryReason(request.refusal);
        if (request.operation != Operation::SetDirectory || reason == nullptr)
            continue;
        // One reason per copy, whichever of its lines came first.
        const auto placed = reasonOfCopy.emplace(request.copy, reason);
        if (std::string(reason) < placed.first->second)
            placed.first->second = reason;
    }
    for (size_t w = 0; w < e.waves.size(); ++w) {
        const WaveShape shape = e.waves[w].shape;
        if (shape != WaveShape::Missing && shape != WaveShape::Unchecked)
            continue;
        // The first reason, by its words, of the copies that loaded it.
        const char* reason = nullptr;
        for (const Request& request : e.requests) {
            const auto found = reasonOfCopy.find(request.copy);
            if (request.wave == w && found != reasonOfCopy.end() &&
                (reason == nullptr || std::string(found->second) < reason))
                reason = found->second;
        }
        if (reason == nullptr)
            continue;
        Finding& finding = findingFor(reason);
        if (claim(finding, Kind::Wave, w))
            claimLoadsOf(finding, w);
    }
    for (auto& [reason, finding] : byReason)
        add(std::move(finding));
}

// 7. Names the engine cannot open, one finding per add-on and kind.
void Judgement::names()
{
    std::map<std::pair<std::string, int>, Finding> found;
    for (size_t w = 0; w < e.waves.size(); ++w) {
        const Wave& wave = e.waves[w];
        if (wave.name == NameTrouble::None)
            continue;
        const auto key = std::make_pair(wave.addOn, static_cast<int>(wave.name));
        auto placed = found.emplace(
            key, make(Cause::NameEngineCannotOpen, Severity::Problem, wave.addOn,
                      std::to_string(static_cast<int>(wave.name))));
        if (claim(placed.first->second, Kind::Wave, w))
            claimLoadsOf(placed.first->second, w);
    }
    for (size_t i = 0; i < e.requests.size(); ++i) {
        if (e.requests[i].refusal != Refusal::PathTooLong)
            continue;
        const std::string addOn = addOnOfRequest(e.requests[i]);
        const auto key = std::make_pair(addOn, static_cast<int>(NameTrouble::TooLong));
        auto placed = found.emplace(
            key, make(Cause::NameEngineCannotOpen, Severity::Problem, addOn,
                      std::to_string(static_cast<int>(NameTrouble::TooLong))));
        claim(placed.first->second, Kind::Request, i);
    }
    for (auto& [key, finding] : found)
        add(std::move(finding));
}

// 8-11. The sound files, one finding per add-on and cause.
void Judgement::waves(Cause cause, WaveShape shape, Severity severity)
{
    std::map<std::string, Finding> byAddOn;
    for (size_t w = 0; w < e.waves.size(); ++w) {
        const Wave& wave = e.waves[w];
        bool explained = wave.shape == shape;
        if (shape == WaveShape::NotAWave)
            explained = explained || wave.shape == WaveShape::OtherFormat;
        // A file that looks right, but every load of it the engine answered 0.
        if (cause == Cause::WaveNotLoaded)
            explained = explained && wave.loads > 0 && wave.answeredZero == wave.loads;
        if (!explained)
            continue;
        auto placed = byAddOn.emplace(wave.addOn, make(cause, severity, wave.addOn));
        if (claim(placed.first->second, Kind::Wave, w))
            claimLoadsOf(placed.first->second, w);
    }
    for (auto& [addOn, finding] : byAddOn)
        add(std::move(finding));
}

// 12. The add-on's other refused calls: a refused load silences a sound.
void Judgement::otherRefusals()
{
    std::map<std::string, Finding> byAddOn;
    for (size_t i = 0; i < e.requests.size(); ++i) {
        const Request& request = e.requests[i];
        if (request.refusal == Refusal::None || !isFree(Kind::Request, i) ||
            failureOf(request) == Failure::FollowOn)
            continue;
        const std::string addOn = addOnOfRequest(request);
        auto placed =
            byAddOn.emplace(addOn, make(Cause::OtherRefusedCalls, Severity::Warning, addOn));
        claim(placed.first->second, Kind::Request, i);
        if (request.operation == Operation::Load || request.operation == Operation::Connect)
            placed.first->second.severity = Severity::Problem;
    }
    for (auto& [addOn, finding] : byAddOn)
        add(std::move(finding));
}

// 13. An engine without 3D: vessels play without it.
void Judgement::without3d()
{
    bool allHave3d = !candidates_.empty();
    Finding finding = make(Cause::EngineWithout3d, Severity::Note);
    for (const size_t i : candidates_) {
        const Engine& engine = e.engines[i];
        const bool has3d = (engine.image.engineEntries & threeDEntries_) == threeDEntries_;
        allHave3d = allHave3d && has3d;
        if (!has3d && engine.image.shape == ImageShape::Library)
            claim(finding, Kind::Engine, i);
    }
    std::vector<EvidenceRef> said;
    bool now = false;
    for (size_t i = 0; i < e.logEntries.size(); ++i) {
        if (failureOf(e.logEntries[i]) == Failure::Without3d && isFree(Kind::LogEntry, i)) {
            said.push_back({Kind::LogEntry, i});
            now = now || e.logEntries[i].when == When::Now;
        }
    }
    for (size_t i = 0; i < e.requests.size(); ++i) {
        if (failureOf(e.requests[i]) == Failure::Without3d && isFree(Kind::Request, i)) {
            said.push_back({Kind::Request, i});
            now = now || e.requests[i].when == When::Now;
        }
    }
    if (e.folderChecked && allHave3d && !now) {
        resolve(said);
    } else {
        for (const EvidenceRef& ref : said)
            claim(finding, ref.kind, ref.index);
    }
    add(std::move(finding));
}

void Judgement::debugCopies()
{
    for (size_t i = 0; i < e.copies.size(); ++i) {
        const LibraryCopy& copy = e.copies[i];
        if (copy.image.shape != ImageShape::Library || !copy.image.debugBuild || !isFree(Kind::Copy, i))
            continue;
        Finding finding = make(Cause::DebugCopy, Severity::Warning, copy.path);
        claim(finding, Kind::Copy, i);
        add(std::move(finding));
    }
}

// 14. Copies of different versions: fine, unless one add-on is silent.
void Judgement::mixedVersions()
{
    std::vector<std::string> versions;
    for (const LibraryCopy& copy : e.copies) {
        if (copy.image.shape != ImageShape::Library || !copy.image.hasVersion)
            continue;
        std::string version;
        for (const unsigned part : copy.image.version)
            version += std::to_string(part) + ".";
        if (std::find(versions.begin(), versions.end(), version) == versions.end())
            versions.push_back(version);
    }
    if (versions.size() < 2)
        return;
    Finding finding = make(Cause::MixedVersions, Severity::Note);
    for (size_t i = 0; i < e.copies.size(); ++i) {
        if (e.copies[i].image.shape == ImageShape::Library && e.copies[i].image.hasVersion)
            claim(finding, Kind::Copy, i);
    }
    add(std::move(finding));
}

// 15. What was left out of the check.
void Judgement::unchecked()
{
    Finding finding = make(Cause::Unchecked, Severity::Warning);
    for (size_t i = 0; i < e.unread.size(); ++i) {
        const Unread::Why why = e.unread[i].why;
        if (why == Unread::Why::TooDeep || why == Unread::Why::TooLong)
            claim(finding, Kind::Unread, i);
    }
    for (size_t i = 0; i < e.links.size(); ++i)
        claim(finding, Kind::Link, i);
    add(std::move(finding));
    // A trace that is cut, or holds lines the library never writes: the
    // rest of it is not known.
    Finding partial = make(Cause::Unchecked, Severity::Note, "", "trace");
    for (size_t i = 0; i < e.unread.size(); ++i) {
        if (e.unread[i].why == Unread::Why::Damaged)
            claim(partial, Kind::Unread, i);
    }
    for (size_t i = 0; i < e.traceCopies.size(); ++i) {
        if (e.traceCopies[i].stopped)
            claim(partial, Kind::TraceCopy, i);
    }
    add(std::move(partial));
}

// No record of a run: only the files were checked.
void Judgement::noTrace()
{
    if (!e.folderChecked || e.traceRead || e.launch.launched ||
        !e.simulator.folderLooksLikeSimulator)
        return;
    Finding finding = make(Cause::NoTrace, Severity::Note, "",
                           e.simulator.folderWritable ? "" : "read-only");
    claim(finding, Kind::Folder, 1);
    add(std::move(finding));
}

// 16. What an earlier run went through that the files show fixed.
void Judgement::resolved()
{
    for (size_t i = 0; i < e.requests.size(); ++i) {
        if (failureOf(e.requests[i]) == Failure::FollowOn)
            claim(resolved_, Kind::Request, i);
    }
    add(std::move(resolved_));
}

}  // namespace

std::string AddOnOf(const std::string& libraryPath)
{
    // The folder under Modules, else the file's own name (a private copy's).
    std::vector<std::string> parts;
    std::string part;
    for (const char c : libraryPath) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    for (size_t i = 0; i + 2 < parts.size(); ++i) {
        std::string lower = parts[i];
        for (char& c : lower)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower == "modules")
            return parts[i + 1];
    }
    // A copy under the library's own name in the program folder serves
    // add-ons its path does not name.
    if (parts.empty())
        return std::string();
    std::string name = parts.back();
    for (char& c : name)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return name.compare(0, 14, "dynamickelvara") == 0 ? std::string() : parts.back();
}

std::vector<Finding> Judge(const Evidence& evidence)
{
    Judgement judgement(evidence);
    // The table of causes, in order: the first cause that explains a piece
    // of evidence claims it.
    judgement.couldNotCheck();
    judgement.simulatorReached();
    judgement.engine();
    judgement.copies();
    judgement.nullVessel();
    judgement.directories();
    judgement.names();
    judgement.waves(Cause::WavesMissing, WaveShape::Missing, Severity::Problem);
    judgement.waves(Cause::NotAWave, WaveShape::NotAWave, Severity::Problem);
    judgement.waves(Cause::WaveDamaged, WaveShape::Damaged, Severity::Problem);
    judgement.waves(Cause::WaveNotLoaded, WaveShape::Fine, Severity::Problem);
    judgement.waves(Cause::WaveMayNotPlay, WaveShape::MayNotPlay, Severity::Warning);
    judgement.otherRefusals();
    judgement.without3d();
    judgement.debugCopies();
    judgement.mixedVersions();
    judgement.unchecked();
    judgement.noTrace();
    judgement.resolved();
    return judgement.done();
}

int ExitStatus(const std::vector<Finding>& findings)
{
    for (const Finding& finding : findings) {
        if (finding.severity == Severity::Problem)
            return 1;
    }
    return 0;
}

}  // namespace doctor
