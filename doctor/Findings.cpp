// The words of every finding and its next step, in one table: see Findings.h.
// A player reads these, so they say what the trouble means for the vessels
// and what to do about it, without the library's inner names.

#include "Findings.h"

#include <cstddef>

namespace doctor {

namespace {

// The table keeps pointers to these shared texts, which live as long as the program. None of them
// holds a "{}", so a subject leaves them unchanged.
constexpr const char kInstallEngine[] =
    "Install the sound engine Kelvara, then switch its module on in the simulator's "
    "launcher (the Modules list) and start the simulator again.";
constexpr const char kUpdateEngine[] =
    "Install the current version of the sound engine Kelvara, then start the "
    "simulator again.";
// Shared by the findings whose cause lies in the add-on's own calls: a null vessel, a refused load
// and a refused call. A change of wording here shows in all three.
constexpr const char kTellAuthor[] =
    "Tell the author of the add-on; attach this report.";
// Shared by the sound files that are missing, broken or not loaded by the engine. A name that is
// too long has its own advice, since reinstalling would not shorten it.
constexpr const char kReinstallAddOn[] =
    "The add-on's files are incomplete or damaged: reinstall the add-on. If that "
    "does not help, tell its author which file it is.";

// A row's place is the number of its FindingId, so a new finding needs its enumerator before Count
// and its row at the same place. The subject has to fit the sentence around "{}", which differs
// from row to row: FoldersSkipped goes on with "were" and wants a plural, LoadRefused wants a
// whole clause without its full stop, and WaveBroken wants the file's name followed by what is
// wrong with it. Rows without "{}" show no subject.
constexpr FindingWords kFindings[] = {
    {FindingId::NotASimulatorFolder, Severity::Problem,
     "This does not look like the simulator's folder: it has no sound engine "
     "(Kelvara.dll), no Modules folder and no program.",
     "Put kelvara-doctor.exe in the simulator's folder, beside the simulator's "
     "program, and double-click it there. Or drop the simulator's program onto "
     "kelvara-doctor.exe."},
    {FindingId::FoldersNotRead, Severity::Problem,
     "{} could not be read, so this check is incomplete.",
     "Close the simulator if it is running, check that your Windows user may open "
     "them, then check again."},
    {FindingId::FoldersSkipped, Severity::Warning,
     "{} were not looked into: they lie too deep, or their names are too long for "
     "Windows. A sound engine or add-on there is not in this report.",
     "If an add-on lives there, move it to a shorter place, then check again."},
    {FindingId::EngineNotFound, Severity::Problem,
     "The sound engine Kelvara is not installed, or not switched on: no vessel has "
     "sound from DynamicKelvara.",
     kInstallEngine},
    {FindingId::EngineDamaged, Severity::Problem,
     "The sound engine {} is damaged or cut short: Windows cannot load it, so no "
     "vessel has sound.",
     "Install the sound engine Kelvara again."},
    {FindingId::EngineIncomplete, Severity::Problem,
     "The sound engine lacks functions that vessels need: it is too old or "
     "damaged, and vessels that use DynamicKelvara stay silent.",
     kUpdateEngine},
    {FindingId::EngineRefusedVessel, Severity::Problem,
     "The sound engine is complete and was found, but it refused to give a vessel "
     "its sound: the engine itself said no, so that vessel stays silent.",
     "Start the simulator again with fewer vessels that use sound add-ons. If the "
     "vessel stays silent, ask for help where the sound engine Kelvara is "
     "supported, and attach this report."},
    {FindingId::EngineWithout3d, Severity::Note,
     "The sound engine has no 3D sound: vessels play their sounds without it.",
     "Nothing needs doing. For 3D sound, install the current version of Kelvara."},
    {FindingId::VersionFileMissing, Severity::Note,
     "The sound engine cannot tell its version itself, and its file "
     "Sound\\cfg\\Kelvara3.cfg is missing: add-ons that ask for the engine's version "
     "are told 0.0.",
     "If an add-on complains about the engine's version, install the current version "
     "of the sound engine Kelvara."},
    {FindingId::CopyOtherBitness, Severity::Problem,
     "{}: this simulator cannot load it, and the vessels of the add-on that "
     "uses it stay silent.",
     "Install the add-on's build that matches the simulator (32-bit or 64-bit), or "
     "ask its author for one."},
    {FindingId::CopyDebug, Severity::Warning,
     "{} is DynamicKelvara's build for add-on authors: it runs slower and checks "
     "more than the one meant for players.",
     "Tell the add-on's author to ship the release build, DynamicKelvara.dll."},
    {FindingId::CopiesOfDifferentVersions, Severity::Note,
     "The add-ons bring different versions of DynamicKelvara ({}). Each add-on "
     "uses its own copy, so this is fine unless one of them is silent.",
     "If one add-on's vessels are silent, update that add-on."},
    {FindingId::CopyNotReadable, Severity::Warning, "{} could not be read.",
     "Reinstall the add-on it came with."},
    {FindingId::NullVessel, Severity::Problem,
     "An add-on asked for sound without saying which vessel it is for: that "
     "vessel stays silent. The fault is in the add-on.",
     kTellAuthor},
    {FindingId::DirectoryRefused, Severity::Problem,
     "An add-on named a sound folder that is not allowed: {}. Its sounds do not "
     "load.",
     "Tell the add-on's author, quoting this line."},
    {FindingId::TraceMissing, Severity::Note,
     "There is no record of a run yet ({} is not there), so only the files were "
     "checked, not what happened while the simulator ran.",
     "The easy way: drop the simulator's program onto kelvara-doctor.exe. It starts "
     "the simulator with the record switched on and checks everything once you "
     "close it. To switch it on yourself, start the simulator from a window where "
     "the variable DYNAMICKELVARA_TRACE is set. In a Command Prompt (cmd):\n"
     "    set DYNAMICKELVARA_TRACE={}\n"
     "In PowerShell:\n"
     "    $env:DYNAMICKELVARA_TRACE=\"{}\"\n"
     "Then start the simulator from that same window."},
    {FindingId::TraceNotWritten, Severity::Problem,
     "{} could not be written: DynamicKelvara could keep neither its record of the "
     "run nor its log there, so nothing of that run could be checked.",
     "Install the simulator in a folder you can write to (not under Program "
     "Files), or give your Windows user the right to write there, then drop the "
     "simulator's program onto kelvara-doctor.exe again."},
    {FindingId::NoCopyLoaded, Severity::Warning,
     "No add-on used DynamicKelvara during that run: the silent vessel does not "
     "use it, or its add-on was not switched on.",
     "Switch the add-on on in the simulator's launcher (the Modules list), fly the "
     "silent vessel, and check again. If the vessel does not use DynamicKelvara, "
     "ask its author."},
    {FindingId::TraceNotInFormat, Severity::Note,
     "{} of the record of the run are not as DynamicKelvara writes them: the file "
     "was edited or damaged.",
     "Rename the file and run the simulator again for a clean one."},
    {FindingId::TraceStopped, Severity::Note,
     "{} stopped recording after its limit of lines: later calls are not in the "
     "record.",
     "Rename the record, then run the simulator again for a shorter flight."},
    {FindingId::LoadRefused, Severity::Problem,
     "{}. The sound was not loaded, so it never plays.", kTellAuthor},
    {FindingId::CallRefused, Severity::Warning,
     "{}. Such a request does nothing: the add-on asked for something that does "
     "not exist, a fault in the add-on.",
     kTellAuthor},
    {FindingId::WaveMissing, Severity::Problem,
     "The sound file {} is missing: that sound never plays.", kReinstallAddOn},
    {FindingId::WaveBroken, Severity::Problem, "The sound file {}: that sound does not play.",
     kReinstallAddOn},
    {FindingId::WaveNotLoadedByEngine, Severity::Problem,
     "The sound engine did not load the sound file {}: that sound never plays.",
     kReinstallAddOn},
    {FindingId::WavePathTooLong, Severity::Problem,
     "The sound file {} has too long a name with its folder: it is not loaded.",
     "Tell the add-on's author, quoting this line."},
};

// Each finding has its row, at the place of its number.
constexpr bool everyRowInPlace()
{
    // Walks the rows that are there and compares each id with its index. If the rows of
    // EngineNotFound (3) and EngineDamaged (4) changed places, the loop would stop at i = 3, where
    // it finds id 4.
    for (size_t i = 0; i < sizeof kFindings / sizeof kFindings[0]; ++i) {
        if (kFindings[i].id != static_cast<FindingId>(i))
            return false;
    }
    // The loop cannot notice rows missing at the end. Without the last row, WavePathTooLong, the
    // 25 rows left would all be in place, but Count is 26. This works because Count stands last
    // and no enumerator is given a value of its own.
    return sizeof kFindings / sizeof kFindings[0] == static_cast<size_t>(FindingId::Count);
}
// Checked while compiling, so a row out of place stops the build. Otherwise WordsOf would hand out
// another finding's words and severity without any sign of it.
static_assert(everyRowInPlace(), "kFindings must list every finding, in the order of FindingId");

}  // namespace

// The reference points into the constant table, so it stays valid for the whole run and the caller
// has nothing to free.
const FindingWords& WordsOf(FindingId id)
{
    // The index is not checked against the table. FindingId::Count is no valid argument: it is 26,
    // and the last row is 25.
    return kFindings[static_cast<size_t>(id)];
}

// Goes through the text once, from left to right, and copies the subject as it is: a "{}" inside
// the subject is not replaced again. `text` must be a null-terminated string, not a null pointer.
// With the subject "a.dll", "{} could not be read." becomes "a.dll could not be read."
std::string WithSubject(const char* text, const std::string& subject)
{
    std::string result;
    for (const char* c = text; *c != '\0'; ++c) {
        // Looking one character ahead stays inside the string: c[1] is read only when c[0] is a
        // brace, and after the last character it is the terminating null.
        if (c[0] == '{' && c[1] == '}') {
            result += subject;
            // Steps onto the closing brace, and the loop's own step then passes it. In "{}: x" the
            // copying goes on at the colon, index 2.
            ++c;
        } else {
            // A brace that is not part of "{}" is ordinary text, so "{0}" comes out unchanged.
            result += *c;
        }
    }
    return result;
}

}  // namespace doctor
