// The words of every finding and its next step, in one table: see Findings.h.
// A player reads these, so they say what the trouble means for the vessels
// and what to do about it, without the library's inner names.

#include "Findings.h"

#include <cstddef>

namespace doctor {

namespace {

constexpr const char kInstallEngine[] =
    "Install the sound engine Kelvara, then activate its module in the simulator's "
    "launcher (the Modules list) and start the simulator again.";
constexpr const char kUpdateEngine[] =
    "Install the current version of the sound engine Kelvara, then start the "
    "simulator again.";
constexpr const char kTellAuthor[] =
    "Tell the author of the add-on that uses this copy; attach this report.";
constexpr const char kReinstallAddOn[] =
    "The add-on's files are incomplete or damaged: reinstall the add-on. If that "
    "does not help, tell its author which file it is.";

constexpr FindingWords kFindings[] = {
    {FindingId::EngineNotFound, Severity::Silences,
     "The sound engine Kelvara.dll is not in this folder nor in its subfolders: "
     "no vessel has sound from DynamicKelvara.",
     kInstallEngine},
    {FindingId::EngineLacksRequired, Severity::Silences,
     "The sound engine {} lacks functions DynamicKelvara needs: it is too old or "
     "damaged, and vessels that use DynamicKelvara stay silent.",
     kUpdateEngine},
    {FindingId::EngineWithout3d, Severity::Note,
     "The sound engine {} has no 3D sound: vessels play their sounds without it.",
     "Nothing needs doing. For 3D sound, install the current version of Kelvara."},
    {FindingId::EngineNotReadable, Severity::Warning,
     "The sound engine {} could not be read.",
     "Reinstall the sound engine Kelvara."},
    {FindingId::VersionProbeMissing, Severity::Note,
     "The sound engine's file Sound\\cfg\\Kelvara3.cfg is missing: add-ons that ask for "
     "the engine's version are told 0.0.",
     "If an add-on complains about the engine's version, reinstall the sound engine "
     "Kelvara."},
    {FindingId::CopyOtherBitness, Severity::Silences,
     "{}: this simulator cannot load it, and the vessels of the add-on that "
     "uses it stay silent.",
     "Install the add-on's build that matches the simulator (32-bit or 64-bit), or "
     "ask its author for one."},
    {FindingId::CopyDebug, Severity::Warning,
     "{} is DynamicKelvara's debug build, which is meant for add-on authors: it "
     "runs slower and checks more than the release build.",
     "Tell the add-on's author to ship the release build, DynamicKelvara.dll."},
    {FindingId::CopiesOfDifferentVersions, Severity::Warning,
     "The add-ons bring different versions of DynamicKelvara ({}). Each add-on "
     "uses its own copy, so this is fine unless one of them is silent.",
     "If one add-on's vessels are silent, update that add-on."},
    {FindingId::CopyNotReadable, Severity::Warning, "{} could not be read.",
     "Reinstall the add-on it came with."},
    {FindingId::LogNotInstalled, Severity::Silences,
     "The log says a vessel could not reach the sound engine (ERR01): the engine is "
     "not installed or not activated.",
     kInstallEngine},
    {FindingId::LogNullVessel, Severity::Silences,
     "The log says an add-on connected without naming its vessel (ERR01): that "
     "vessel stays silent.",
     "Tell the add-on's author; the fault is in the add-on."},
    {FindingId::LogRoutinesMissing, Severity::Silences,
     "The log says the sound engine lacks functions DynamicKelvara needs (ERR02): it "
     "is missing or too old, and vessels stay silent.",
     kUpdateEngine},
    {FindingId::LogSoundIdMissing, Severity::Silences,
     "The log says the sound engine could not give a vessel its sound (ERR03): the "
     "engine is too old, and vessels stay silent.",
     kUpdateEngine},
    {FindingId::LogWithout3d, Severity::Note,
     "The log says the sound engine has no 3D sound (ERR04): vessels play their "
     "sounds without it.",
     "Nothing needs doing. For 3D sound, install the current version of Kelvara."},
    {FindingId::LogDirectoryRefused, Severity::Silences,
     "The log says an add-on named a sound folder that is refused: {}. Its sounds "
     "do not load.",
     "Tell the add-on's author, quoting this line."},
    {FindingId::TraceMissing, Severity::Note,
     "There is no trace: {} is not there. The variable DYNAMICKELVARA_TRACE was "
     "probably not set where the simulator was started.",
     "The easy way: drop the simulator's program onto kelvara-doctor.exe. It starts "
     "the simulator with the trace switched on and checks everything once you close "
     "it. To switch the trace on yourself, start the simulator from a window where "
     "the variable is set. In a Command Prompt (cmd):\n"
     "    set DYNAMICKELVARA_TRACE={}\n"
     "In PowerShell:\n"
     "    $env:DYNAMICKELVARA_TRACE=\"{}\"\n"
     "Then start the simulator from that same window."},
    {FindingId::TraceNotInFormat, Severity::Note,
     "{} of the trace are not in its format: the file was edited or damaged.",
     "Rename the trace and run the simulator again for a clean one."},
    {FindingId::TraceStopped, Severity::Note,
     "{} stopped tracing after its limit of lines: later calls are not in the trace.",
     "Rename the trace, then run the simulator again for a shorter flight."},
    {FindingId::TraceEngineNotLoaded, Severity::Silences,
     "{}: a vessel connected, but the sound engine was not loaded, so it stays "
     "silent.",
     kInstallEngine},
    {FindingId::TraceEngineLacks, Severity::Silences,
     "{}: a vessel connected to a sound engine that lacks functions DynamicKelvara "
     "needs, so it stays silent.",
     kUpdateEngine},
    {FindingId::TraceNullVessel, Severity::Silences,
     "{}: an add-on connected without naming its vessel, so that vessel stays "
     "silent.",
     kTellAuthor},
    {FindingId::TraceLoadRefused, Severity::Silences,
     "{}. The sound was not loaded, so it never plays.", kTellAuthor},
    {FindingId::TraceCallRefused, Severity::Warning,
     "{}. Such a request does nothing: the add-on asked for something that does "
     "not exist, a fault in the add-on.",
     kTellAuthor},
    {FindingId::WaveMissing, Severity::Silences,
     "The wave file {} is missing: that sound never plays.", kReinstallAddOn},
    {FindingId::WaveBroken, Severity::Silences, "The wave file {}: that sound does not play.",
     kReinstallAddOn},
    {FindingId::WaveNotLoadedByEngine, Severity::Silences,
     "The sound engine did not load the wave file {}: that sound never plays.",
     kReinstallAddOn},
    {FindingId::DirectoryRefused, Severity::Silences,
     "The sound folder {} is refused, so the add-on's sounds do not load.",
     "Tell the add-on's author, quoting this line."},
    {FindingId::WavePathTooLong, Severity::Silences,
     "The wave file {} has too long a path with its folder: it is not loaded.",
     "Tell the add-on's author, quoting this line."},
};

// Each finding has its row, at the place of its number.
constexpr bool everyRowInPlace()
{
    for (size_t i = 0; i < sizeof kFindings / sizeof kFindings[0]; ++i) {
        if (kFindings[i].id != static_cast<FindingId>(i))
            return false;
    }
    return sizeof kFindings / sizeof kFindings[0] == static_cast<size_t>(FindingId::Count);
}
static_assert(everyRowInPlace(), "kFindings must list every finding, in the order of FindingId");

}  // namespace

const FindingWords& WordsOf(FindingId id)
{
    return kFindings[static_cast<size_t>(id)];
}

std::string WithSubject(const char* text, const std::string& subject)
{
    std::string result;
    for (const char* c = text; *c != '\0'; ++c) {
        if (c[0] == '{' && c[1] == '}') {
            result += subject;
            ++c;
        } else {
            result += *c;
        }
    }
    return result;
}

}  // namespace doctor
