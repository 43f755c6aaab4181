// The report: see Render.h. The words of every cause stand in one table
// (kWords); the evidence under a finding is counted and named, never quoted
// raw: the raw lines go to the technical part at the end.

#include "Render.h"

#include <cstdlib>
#include <map>
#include <set>

namespace doctor {

namespace {

constexpr size_t kWidth = 79;
// A finding names this many files, then how many more there are.
constexpr size_t kNamesShown = 8;

constexpr const char kInstallEngine[] =
    "Install the sound engine Kelvara, then switch its module on in the simulator's launcher "
    "(the Modules list) and start the simulator again.";
constexpr const char kTellAuthor[] = "Tell the add-on's author; attach this report.";
constexpr const char kReinstallAddOn[] =
    "Reinstall the add-on. If that does not help, tell its author; attach this report.";

struct Words {
    Cause cause;
    const char* what;  // "{}" stands for the subject, "{n}" for the count of files
    const char* next;
};

constexpr Words kWords[] = {
    {Cause::CouldNotCheck, "Part of what the doctor needs could not be checked, so this report is incomplete.",
     "Close the simulator and any program that holds these files, make sure a file (not a folder) has "
     "each name, then check again."},
    {Cause::NotASimulatorFolder,
     "This does not look like the simulator's folder: it has no sound engine (Kelvara.dll), no "
     "Modules folder and no program.",
     "Put kelvara-doctor.exe in the simulator's folder, beside the simulator's program, and "
     "double-click it there. Or drop the simulator's program onto kelvara-doctor.exe."},
    {Cause::SimulatorNotReached,
     "The simulator was not started by this launch: what was started ended within seconds, and no "
     "add-on loaded DynamicKelvara. A launcher may have handed over to a simulator already "
     "running, or to a store.",
     "Close every running copy of the simulator, then drop the simulator's own program (not a "
     "launcher or a store shortcut) onto kelvara-doctor.exe."},
    {Cause::NoAddOnUsedLibrary,
     "No add-on used DynamicKelvara during that run: the silent vessel does not use it, or its "
     "add-on was not switched on.",
     "Switch the add-on on in the simulator's launcher (the Modules list), fly the silent vessel, "
     "and check again. If the vessel does not use DynamicKelvara, ask its author."},
    {Cause::EngineMissing,
     "The sound engine Kelvara is not installed: no vessel has sound from DynamicKelvara.",
     kInstallEngine},
    {Cause::EngineNotLoaded,
     "The simulator had no sound engine loaded: Kelvara is not installed, or not switched on. No "
     "vessel had sound from DynamicKelvara.",
     kInstallEngine},
    {Cause::EngineOtherBitness,
     "The sound engine {} is {bits}, but the simulator is {sim}: the simulator cannot load it, so "
     "no vessel has sound.",
     "Install the build of the sound engine Kelvara that matches the simulator ({sim}), then "
     "start the simulator again."},
    {Cause::EngineDamaged,
     "The sound engine {} is damaged or cut short: the simulator cannot load it, so no vessel has "
     "sound.",
     "Install the sound engine Kelvara again."},
    {Cause::EngineTooOld,
     "The sound engine {} is too old: it lacks functions vessels need, so vessels that use "
     "DynamicKelvara stay silent.",
     "Install the current version of the sound engine Kelvara, then start the simulator again."},
    {Cause::EngineNotSwitchedOn,
     "The sound engine is installed, but the simulator did not load it: its module is not "
     "switched on.",
     "Switch the sound engine's module on in the simulator's launcher (the Modules list), then "
     "start the simulator again."},
    {Cause::EngineRefuses,
     "The sound engine is complete and was found, but it refused to give a vessel its sound: the "
     "engine itself said no, so that vessel stays silent.",
     "Start the simulator again with fewer vessels that use sound add-ons. If the vessel stays "
     "silent, ask for help where the sound engine Kelvara is supported; attach this report."},
    {Cause::CopyCannotLoad, "The copy of DynamicKelvara {} cannot be loaded: it is {why}.",
     kReinstallAddOn},
    {Cause::NullVessel,
     "An add-on asked for sound without saying which vessel it is for: that vessel stays silent. "
     "The fault is in the add-on.",
     kTellAuthor},
    {Cause::DirectoryRefused,
     "An add-on named a sound folder that is not allowed ({why}): its sounds do not load. The "
     "fault is in the add-on.",
     kTellAuthor},
    {Cause::NameEngineCannotOpen, "{why}", kTellAuthor},
    {Cause::WavesMissing, "{n} of {} {are} missing: {those} never {play}.", kReinstallAddOn},
    {Cause::NotAWave,
     "{n} of {} {are} not {a}wave {files}: the sound engine plays wave files only.",
     "Tell the add-on's author: reinstalling brings the same files back."},
    {Cause::WaveDamaged, "{n} of {} {are} damaged: {those} {do} not play.", kReinstallAddOn},
    {Cause::WaveNotLoaded,
     "The sound engine did not load {n} of {}, though {they} look{s} right: {those} never "
     "{play}.",
     kTellAuthor},
    {Cause::WaveMayNotPlay,
     "{n} of {} {are} written in an unusual way: {those} may not play.",
     "If those sounds are silent, tell the add-on's author; attach this report."},
    {Cause::OtherRefusedCalls, "{why}", kTellAuthor},
    {Cause::EngineWithout3d,
     "The sound engine has no 3D sound: vessels play their sounds without it.",
     "Nothing needs doing. For 3D sound, install the current version of Kelvara."},
    {Cause::DebugCopy,
     "{} is DynamicKelvara's build for add-on authors: it runs slower and checks more than the "
     "one meant for players.",
     "Tell the add-on's author to ship the release build, DynamicKelvara.dll."},
    {Cause::MixedVersions,
     "The add-ons bring different versions of DynamicKelvara. Each add-on uses its own copy, so "
     "this is fine unless one of them is silent.",
     "If one add-on's vessels are silent, update that add-on."},
    {Cause::Unchecked, "{why}", "If an add-on lives there, move it to a shorter place, then check again."},
    {Cause::NoTrace,
     "There is no record of a run yet, so only the files were checked, not what happened while "
     "the simulator ran.",
     "The easy way: drop the simulator's program onto kelvara-doctor.exe. It starts the "
     "simulator with the record switched on and checks everything once you close it. To switch it "
     "on yourself, start the simulator from a window where the variable DYNAMICKELVARA_TRACE "
     "names a file{where}. In a Command Prompt (cmd):\n"
     "    set DYNAMICKELVARA_TRACE={trace}\n"
     "In PowerShell:\n"
     "    $env:DYNAMICKELVARA_TRACE=\"{trace}\"\n"
     "Then start the simulator from that same window."},
    {Cause::Resolved,
     "Earlier runs went through trouble that the files as they are now show fixed.",
     "Nothing needs doing."},
};
static_assert(sizeof kWords / sizeof kWords[0] == static_cast<size_t>(Cause::Count),
              "kWords must give every cause its words");

constexpr bool everyRowInPlace()
{
    for (size_t i = 0; i < sizeof kWords / sizeof kWords[0]; ++i) {
        if (kWords[i].cause != static_cast<Cause>(i))
            return false;
    }
    return true;
}
static_assert(everyRowInPlace(), "kWords must list the causes in their order");

size_t columns(const std::string& text)
{
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// `text` after `lead`, broken between words into lines of at most kWidth,
// and at each '\n'; later lines start with `indent`, and a paragraph's own
// leading spaces (a command) keep it whole.
std::string wrapped(const std::string& lead, const std::string& text, const std::string& indent)
{
    std::string result = lead;
    size_t column = columns(lead);
    size_t start = 0;
    for (bool firstParagraph = true;; firstParagraph = false) {
        const size_t end = text.find('\n', start);
        const std::string paragraph =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!firstParagraph) {
            result += "\n" + indent;
            column = indent.size();
        }
        if (!paragraph.empty() && paragraph[0] == ' ') {
            result += paragraph;
        } else {
            size_t at = 0;
            for (bool firstWord = true; at < paragraph.size(); firstWord = false) {
                size_t wordEnd = paragraph.find(' ', at);
                if (wordEnd == std::string::npos)
                    wordEnd = paragraph.size();
                const std::string word = paragraph.substr(at, wordEnd - at);
                at = wordEnd + 1;
                if (!firstWord && column + 1 + columns(word) > kWidth) {
                    result += "\n" + indent;
                    column = indent.size();
                } else if (!firstWord || (firstParagraph && !lead.empty())) {
                    result += ' ';
                    ++column;
                }
                result += word;
                column += columns(word);
            }
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return result + "\n";
}

std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

std::string bitsText(int bits)
{
    return bits == 0 ? std::string("of unknown bitness") : std::to_string(bits) + "-bit";
}

std::string plural(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A list of names, the first few of them, then how many more.
std::string listed(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size() && i < kNamesShown; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    if (names.size() > kNamesShown)
        text += ", and " + std::to_string(names.size() - kNamesShown) + " more";
    return text;
}

const char* copyWhy(const std::string& why)
{
    if (why == "empty")
        return "an empty file (0 bytes)";
    if (why == "cut")
        return "cut short";
    if (why == "not-dll")
        return "not a library at all";
    if (why == "damaged")
        return "damaged";
    if (why == "not-library")
        return "another library under DynamicKelvara's name, not DynamicKelvara";
    return "";
}

// What a refused request was, in a player's words.
const char* requestWords(const Request& request)
{
    switch (request.refusal) {
    case Refusal::NullVessel:
        return "asked for sound without naming its vessel";
    case Refusal::EngineNotLoaded:
        return "found no sound engine loaded";
    case Refusal::EntriesMissing:
        return "found a sound engine that lacks functions";
    case Refusal::NotBound:
        return "needed a function the sound engine lacks";
    case Refusal::SoundId:
        return "named a vessel the sound engine never gave sound to";
    case Refusal::WaveNumber:
        return "named a sound number that does not exist";
    case Refusal::WaveType:
        return "asked for a kind of sound that does not exist";
    case Refusal::OptionNumber:
        return "named a sound setting that does not exist";
    case Refusal::ThreeDArgumentZero:
        return "asked for a 3D sound without its 3D setting";
    case Refusal::FileNameMissing:
        return "named no sound file";
    case Refusal::PathTooLong:
        return "named a sound file too long with its folder";
    case Refusal::DirectoryMissing:
        return "named no sound folder";
    case Refusal::DirectoryPrefix:
        return "named a sound folder outside Sound\\_CustomVesselsSounds";
    case Refusal::DirectoryTooLong:
        return "named a sound folder too long";
    case Refusal::Unknown:
        return "was refused for a reason this doctor does not know";
    case Refusal::None:
        break;
    }
    if (request.operation == Operation::Connect && request.engineWithout3d)
        return "connected to a sound engine without 3D";
    if (request.operation == Operation::Connect)
        return request.answer == -1 ? "was refused a sound by the engine"
                                    : "connected to the sound engine";
    return "went through";
}

const char* logWords(LogMessage message)
{
    switch (message) {
    case LogMessage::NullVessel:
        return "a vessel asked for sound without its handle";
    case LogMessage::EngineNotLoaded:
        return "a vessel could not reach the sound engine";
    case LogMessage::EntriesMissing:
    case LogMessage::SoundIdMissing:
        return "the sound engine lacked functions";
    case LogMessage::No3d:
        return "the sound engine had no 3D sound";
    case LogMessage::DirectoryNull:
        return "an add-on named no sound folder";
    case LogMessage::DirectoryPrefix:
        return "an add-on named a sound folder outside Sound\\_CustomVesselsSounds";
    case LogMessage::DirectoryTooLong:
        return "an add-on named a sound folder too long";
    case LogMessage::Other:
        break;
    }
    return "an entry";
}

const char* whenWords(When when)
{
    return when == When::Earlier ? " of earlier runs" : "";
}

const char* unreadWhy(Unread::Why why)
{
    switch (why) {
    case Unread::Why::Missing:
        return "is not there";
    case Unread::Why::IsFolder:
        return "is a folder, where a file is expected";
    case Unread::Why::Denied:
        return "cannot be opened";
    case Unread::Why::TooDeep:
        return "lies too deep to be looked into";
    case Unread::Why::TooLong:
        return "has too long a name for Windows";
    case Unread::Why::Damaged:
        return "holds lines the library never writes";
    }
    return "";
}

const char* linkWhy(LinkNotFollowed::Why why)
{
    switch (why) {
    case LinkNotFollowed::Why::Loop:
        return "it leads back into a folder already looked through";
    case LinkNotFollowed::Why::Broken:
        return "what it points to is not there";
    case LinkNotFollowed::Why::Denied:
        return "what it points to cannot be opened";
    case LinkNotFollowed::Why::TooDeep:
        return "it lies too deep";
    case LinkNotFollowed::Why::NotFollowed:
        return "links to other places are not followed";
    }
    return "";
}

// The lines under a finding: its evidence, counted by kind.
std::string evidenceLines(const Evidence& e, const Finding& finding)
{
    std::vector<std::string> lines;
    std::vector<std::string> waveNames;
    std::map<std::string, size_t> requestCounts;
    std::map<std::string, size_t> logCounts;
    for (const EvidenceRef& ref : finding.evidence) {
        switch (ref.kind) {
        case EvidenceRef::Kind::Engine: {
            const Engine& engine = e.engines[ref.index];
            lines.push_back("the sound engine " + Shown(engine.path, 300) + " (" +
                            bitsText(engine.image.bits) + ")");
            break;
        }
        case EvidenceRef::Kind::Copy: {
            const LibraryCopy& copy = e.copies[ref.index];
            std::string text = Shown(copy.path, 300);
            if (copy.image.hasVersion)
                text += ", version " + std::to_string(copy.image.version[0]) + "." +
                        std::to_string(copy.image.version[1]) + "." +
                        std::to_string(copy.image.version[2]);
            if (copy.image.bits != 0)
                text += ", " + bitsText(copy.image.bits);
            lines.push_back(text);
            break;
        }
        case EvidenceRef::Kind::AddOn:
            lines.push_back("it silences the add-on " + Shown(e.addOns[ref.index].name, 120));
            break;
        case EvidenceRef::Kind::LogEntry: {
            const LogEntry& entry = e.logEntries[ref.index];
            logCounts[std::string("the log") + whenWords(entry.when) + ": " +
                      logWords(entry.message)] += entry.count;
            break;
        }
        case EvidenceRef::Kind::TraceCopy:
            lines.push_back("the record of " +
                            Shown(AddOnOf(e.traceCopies[ref.index].library), 120) +
                            " stopped at its limit of lines");
            break;
        case EvidenceRef::Kind::Request: {
            const Request& request = e.requests[ref.index];
            if (request.wave != kNone)
                break;  // said with its file
            const std::string library =
                request.copy < e.traceCopies.size() ? e.traceCopies[request.copy].library : "";
            // The options stand for an add-on of no name.
            const std::string source =
                library.empty() ? std::string("the request given")
                                : "the record of the run" + std::string(whenWords(request.when)) +
                                      ": " + (AddOnOf(library).empty()
                                                  ? std::string("an add-on")
                                                  : Shown(AddOnOf(library), 120));
            requestCounts[source + " " + requestWords(request)] += request.count;
            break;
        }
        case EvidenceRef::Kind::Wave: {
            const Wave& wave = e.waves[ref.index];
            std::string name = Shown(wave.shown.empty() ? wave.passed : wave.shown, 200);
            if (wave.shape == WaveShape::OtherFormat && !wave.format.empty())
                name += " (" + wave.format + " sound)";
            waveNames.push_back(name);
            break;
        }
        case EvidenceRef::Kind::Unread: {
            const Unread& unread = e.unread[ref.index];
            lines.push_back(Shown(unread.path, 300) + " " + unreadWhy(unread.why));
            break;
        }
        case EvidenceRef::Kind::Link: {
            const LinkNotFollowed& link = e.links[ref.index];
            lines.push_back("the link " + Shown(link.path, 200) +
                            (link.target.empty() ? "" : " to " + Shown(link.target, 200)) +
                            " was not followed: " + linkWhy(link.why));
            break;
        }
        case EvidenceRef::Kind::Launch:
            if (finding.cause == Cause::CouldNotCheck)
                lines.push_back("the simulator's folder cannot be written to, so no record of the "
                                "run could be kept there");
            break;
        case EvidenceRef::Kind::Folder:
            if (finding.cause == Cause::CouldNotCheck)
                lines.push_back(Shown(e.simulator.currentFolder.empty() ? e.simulator.folder
                                                                        : e.simulator.currentFolder,
                                      300) +
                                " cannot be written to: the simulator can keep no log or record "
                                "there, so that nothing is logged says nothing");
            break;
        }
    }
    for (const auto& [text, count] : logCounts)
        lines.push_back(text + (count > 1 ? " (" + plural(count, "time", "times") + ")" : ""));
    for (const auto& [text, count] : requestCounts)
        lines.push_back(text + (count > 1 ? " (" + plural(count, "time", "times") + ")" : ""));
    if (!waveNames.empty())
        lines.push_back(listed(waveNames));
    std::string text;
    std::set<std::string> said;
    for (const std::string& line : lines) {
        if (said.insert(line).second)
            text += wrapped("    -", line, "      ");
    }
    return text;
}

size_t wavesIn(const Finding& finding)
{
    size_t count = 0;
    for (const EvidenceRef& ref : finding.evidence)
        count += ref.kind == EvidenceRef::Kind::Wave ? 1 : 0;
    return count;
}

std::string whyOf(const Evidence& e, const Finding& finding)
{
    switch (finding.cause) {
    case Cause::CopyCannotLoad:
        if (finding.detail == "bits") {
            for (const EvidenceRef& ref : finding.evidence) {
                if (ref.kind == EvidenceRef::Kind::Copy)
                    return "a " + bitsText(e.copies[ref.index].image.bits) +
                           " build, and the simulator cannot load that";
            }
        }
        return copyWhy(finding.detail);
    case Cause::DirectoryRefused:
        return finding.detail == "none"   ? "it named none"
               : finding.detail == "long" ? "its name is too long"
                                          : "it is not under Sound\\_CustomVesselsSounds";
    case Cause::NameEngineCannotOpen: {
        const int trouble = std::atoi(finding.detail.c_str());
        const std::string addOn = finding.subject.empty() ? "an add-on" : "the add-on " + finding.subject;
        if (trouble == static_cast<int>(NameTrouble::DoesNotDecode))
            return "Sound files of " + addOn +
                   " have names the simulator's Windows language setting cannot spell: the sound "
                   "engine cannot open them.";
        if (trouble == static_cast<int>(NameTrouble::PassesUtf8))
            return (finding.subject.empty() ? std::string("An add-on")
                                            : "The add-on " + Shown(finding.subject, 120)) +
                   " passes its sound files' names in a form the sound engine reads as other "
                   "characters: the engine cannot open them.";
        return "Sound files of " + addOn +
               " have names too long with their folders for the sound engine (over 259 "
               "characters): it cannot open them.";
    }
    case Cause::OtherRefusedCalls: {
        const std::string addOn =
            finding.subject.empty() ? "An add-on" : "The add-on " + Shown(finding.subject, 120);
        return finding.severity == Severity::Problem
                   ? addOn +
                         " made requests that DynamicKelvara refused: some of its sounds never "
                         "load. The fault is in the add-on."
                   : addOn +
                         " made requests that do nothing, since what they name does not exist. "
                         "The fault is in the add-on.";
    }
    case Cause::Unchecked:
        return finding.detail == "trace"
                   ? "The record of the run is incomplete: it was cut at its limit of lines, or "
                     "holds lines the library never writes."
                   : "Part of the folder was not looked into: a sound engine or add-on there is "
                     "not in this report.";
    default:
        return "";
    }
}

std::string findingText(const Evidence& e, const Finding& finding)
{
    const Words& words = kWords[static_cast<size_t>(finding.cause)];
    std::string what = words.what;
    std::string next = words.next;
    if (finding.cause == Cause::EngineNotSwitchedOn && finding.severity == Severity::Warning)
        what = "The log says the simulator once ran without its sound engine loaded. The engine is "
               "installed now, but whether its module is switched on cannot be seen from the "
               "files, so this may still hold.";
    const bool engineState = finding.cause == Cause::EngineOtherBitness ||
                             finding.cause == Cause::EngineDamaged || finding.cause == Cause::EngineTooOld;
    if (engineState && finding.severity == Severity::Warning) {
        // Another engine where the simulator looks is fine.
        what = finding.cause == Cause::EngineOtherBitness
                   ? "The sound engine {} is {bits}, but the simulator is {sim}."
                   : finding.cause == Cause::EngineDamaged ? "The sound engine {} is damaged or cut short."
                                                           : "The sound engine {} is too old.";
        what += " Another sound engine where the simulator looks is fine; if the simulator loads "
                "this one, no vessel has sound.";
        next = "Remove this copy of the sound engine, so that the simulator can only load the good one.";
    }
    if (finding.cause == Cause::CopyCannotLoad && finding.severity != Severity::Problem)
        what += " It lies beside an add-on that uses the program folder's copy, so it is never "
                "loaded.";
    else if (finding.cause == Cause::CopyCannotLoad)
        what += " The vessels of the add-ons that use it stay silent.";
    bool unwritable = false;
    for (const EvidenceRef& ref : finding.evidence)
        unwritable = unwritable || ref.kind == EvidenceRef::Kind::Folder || ref.kind == EvidenceRef::Kind::Launch;
    if (finding.cause == Cause::CouldNotCheck && unwritable)
        next = "Drop the simulator's program onto kelvara-doctor.exe: it keeps the record of the "
               "run where it can be written. Or install the simulator in a folder you can write to "
               "(not under Program Files).";
    if (finding.cause == Cause::Unchecked && finding.detail == "trace")
        next = "Rename the record, then run the simulator again for a clean one.";
    if (finding.cause == Cause::CopyCannotLoad && finding.detail == "bits")
        next = "Install the add-on's build that matches the simulator (32-bit or 64-bit), or ask "
               "its author for one.";
    const size_t n = wavesIn(finding);
    what = replaced(what, "{why}", whyOf(e, finding));
    what = replaced(what, "{n}", std::to_string(n));
    what = replaced(what, " of {}", finding.subject.empty() ? std::string(" of an add-on's sound files")
                                                            : " of the sound files of the add-on " +
                                                                  Shown(finding.subject, 120));
    if (n == 1) {
        what = replaced(what, "1 of the sound files of", "A sound file of");
        what = replaced(what, "1 of an add-on's sound files", "An add-on's sound file");
    }
    what = replaced(what, "{are}", n == 1 ? "is" : "are");
    what = replaced(what, "{those}", n == 1 ? "that sound" : "those sounds");
    what = replaced(what, "{they}", n == 1 ? "it" : "they");
    what = replaced(what, "{s}", n == 1 ? "s" : "");
    what = replaced(what, "{play}", n == 1 ? "plays" : "play");
    what = replaced(what, "{files}", n == 1 ? "file" : "files");
    what = replaced(what, "{a}", n == 1 ? "a " : "");
    what = replaced(what, "{do}", n == 1 ? "does" : "do");
    what = finding.subject.empty() ? replaced(what, " {}", "")
                                   : replaced(what, "{}", Shown(finding.subject, 300));
    what = replaced(what, "{bits}", finding.detail.empty() ? "of another bitness" : finding.detail + "-bit");
    const int simulatorBits = e.simulator.bits;
    what = replaced(what, "{sim}", bitsText(simulatorBits));
    next = replaced(next, "{sim}", bitsText(simulatorBits));
    const bool writable = e.simulator.folderWritable;
    std::string trace = "DynamicKelvara_Trace.txt";
    if (!writable)
        trace = "%USERPROFILE%\\Documents\\DynamicKelvara_Trace.txt";
    next = replaced(next, "{where}", writable ? "" : " in a folder you can write to (this one cannot be written to)");
    next = replaced(next, "{trace}", trace);
    const char* severity = finding.severity == Severity::Problem ? "Problem"
                           : finding.severity == Severity::Warning ? "Warning"
                                                                   : "Note";
    return "\n" + wrapped(std::string("  ") + severity + ":", what, "    ") +
           evidenceLines(e, finding) + wrapped("    Next step:", next, "    ");
}

// What was looked at, counted: the files that are fine are not listed.
std::string lookedAt(const Evidence& e)
{
    std::string text;
    for (const Engine& engine : e.engines)
        text += wrapped("  Sound engine:", Shown(engine.path, 300) + " (" + bitsText(engine.image.bits) + ")", "    ");
    size_t fine = 0;
    for (const LibraryCopy& copy : e.copies) {
        std::string line = Shown(copy.path, 300);
        if (copy.image.shape == ImageShape::Library && copy.image.exportsInstance) {
            ++fine;
            if (copy.image.hasVersion)
                line += ": version " + std::to_string(copy.image.version[0]) + "." +
                        std::to_string(copy.image.version[1]) + "." +
                        std::to_string(copy.image.version[2]) + ", " + bitsText(copy.image.bits) +
                        (copy.image.debugBuild ? ", debug build" : ", release build");
        }
        for (const size_t addOn : copy.serves) {
            if (addOn < e.addOns.size())
                line += "; serves the add-on " + Shown(e.addOns[addOn].name, 120);
        }
        if (copy.privateName)
            line += " (a private copy, under a name of its own)";
        text += wrapped("  Copy of DynamicKelvara:", line, "    ");
    }
    if (e.logRead)
        text += wrapped("  Log:", Shown(e.log.path, 300) + ": " +
                                      plural(e.logEntries.size() + e.log.otherEntries, "entry", "entries") +
                                      (e.log.encoding != LogFacts::Encoding::Bytes
                                           ? " (saved again by an editor as Unicode: read as such)"
                                           : "") +
                                      (e.log.crOnly ? " (its lines end in CR alone)" : ""),
                        "    ");
    if (e.traceRead) {
        size_t requests = 0;
        for (const Request& request : e.requests)
            requests += request.count;
        text += wrapped("  Record of the run:",
                        plural(e.traceCopies.size(), "copy of DynamicKelvara", "copies of DynamicKelvara") +
                            " wrote " + plural(requests, "request", "requests") + " in it",
                        "    ");
        bool oldHeader = false;
        for (const TraceCopy& copy : e.traceCopies)
            oldHeader = oldHeader || !copy.newHeader;
        if (oldHeader && !e.traceCopies.empty())
            text += wrapped("   ", "Its copies are of an older version that does not say the simulator's "
                                   "code page: names were read in this computer's own.",
                            "    ");
    }
    if (!e.waves.empty()) {
        size_t good = 0;
        for (const Wave& wave : e.waves)
            good += wave.shape == WaveShape::Fine && wave.answeredZero < wave.loads + (wave.loads == 0) ? 1 : 0;
        text += wrapped("  Sound files:", plural(e.waves.size(), "file", "files") + " named, " +
                                              std::to_string(good) + " of them fine",
                        "    ");
    }
    if (e.virtualStoreUsed)
        text += wrapped("  ", "Some files were read from the user's VirtualStore, where Windows keeps "
                              "what a program writes under Program Files.",
                        "    ");
    (void)fine;
    return text;
}

// The technical part: the raw texts behind the findings.
std::string technical(const Evidence& e, const std::vector<Finding>& findings)
{
    std::string text;
    std::set<std::string> said;
    for (const Finding& finding : findings) {
        for (const EvidenceRef& ref : finding.evidence) {
            std::string line;
            if (ref.kind == EvidenceRef::Kind::Request)
                line = "request: " + Shown(e.requests[ref.index].line, 300);
            else if (ref.kind == EvidenceRef::Kind::LogEntry)
                line = "log: " + Shown(e.logEntries[ref.index].text, 300);
            else if (ref.kind == EvidenceRef::Kind::Wave && !e.waves[ref.index].detail.empty())
                line = Shown(e.waves[ref.index].path, 300) + ": " + e.waves[ref.index].detail;
            else if (ref.kind == EvidenceRef::Kind::Unread && !e.unread[ref.index].detail.empty())
                line = Shown(e.unread[ref.index].path, 300) + ": " + Shown(e.unread[ref.index].detail, 300);
            if (!line.empty() && said.size() < 200 && said.insert(line).second)
                text += "  " + line + "\n";
        }
    }
    // The copies that wrote in the trace, the first few of them.
    for (size_t i = 0; i < e.traceCopies.size() && i < 20; ++i) {
        if (!e.traceCopies[i].library.empty())
            text += "  copy " + std::to_string(i + 1) + " of " + std::to_string(e.traceCopies.size()) +
                    " in the record: " + Shown(e.traceCopies[i].library, 300) +
                    (e.traceCopies[i].debug ? " (debug)" : " (release)") + "\n";
    }
    // A few sound files are each described, for the author.
    if (e.waves.size() <= 20) {
        for (const Wave& wave : e.waves) {
            if (wave.shape == WaveShape::Fine && !wave.format.empty())
                text += "  " + Shown(wave.path.empty() ? wave.passed : wave.path, 300) + ": " +
                        wave.format + "\n";
        }
    }
    return text;
}

}  // namespace

std::string Shown(std::string_view text, size_t width)
{
    std::string shown;
    size_t characters = 0;
    size_t at = 0;
    while (at < text.size()) {
        if (characters == width) {
            shown += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[at]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool valid = length != 0 && at + length <= text.size();
        for (size_t i = 1; valid && i < length; ++i)
            valid = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
        if (!valid || (length == 1 && (c < 0x20 || c == 0x7F))) {
            shown += '?';
            ++at;
        } else {
            shown.append(text.data() + at, length);
            at += length;
        }
        ++characters;
    }
    return shown;
}

std::string RenderReport(const std::string& heading, const Evidence& evidence,
                         const std::vector<Finding>& findings, const std::string& details)
{
    std::string text = heading;
    size_t counts[3] = {0, 0, 0};
    if (!findings.empty())
        text += "\nWhat was found, and what to do:\n";
    for (const Severity severity : {Severity::Problem, Severity::Warning, Severity::Note}) {
        for (const Finding& finding : findings) {
            if (finding.severity != severity)
                continue;
            ++counts[static_cast<int>(severity)];
            text += findingText(evidence, finding);
        }
    }
    std::string also;
    if (counts[1] > 0)
        also = ", and " + plural(counts[1], "warning", "warnings");
    if (counts[0] == 0)
        text += "\nVerdict: nothing found that silences a vessel" + also + ".\n";
    else
        text += "\nVerdict: " + plural(counts[0], "problem", "problems") + " found" + also + ".\n";
    const std::string looked = lookedAt(evidence);
    if (!looked.empty())
        text += "\nWhat was looked at:\n" + looked;
    const std::string raw = technical(evidence, findings) + details;
    if (!raw.empty())
        text += "\nTechnical detail for the add-on's author:\n" + raw;
    return text;
}

}  // namespace doctor
