// Judge.h - the one judgement: Evidence in, findings out. A finding is a
// cause; what the cause explains stands under it as its evidence, never as a
// finding of its own. One table of causes decides (kCauses in Judge.cpp), a
// row per cause and severity, each with its rule, its words and its next
// step. The rows are tried in their order: the first row that explains a
// piece of evidence claims it, so each piece is claimed by at most one
// finding, and the order in which the readers found the evidence never
// changes the findings.

#ifndef DOCTOR_JUDGE_H
#define DOCTOR_JUDGE_H

#include "Evidence.h"

#include <cstddef>
#include <string>
#include <vector>

namespace doctor {

// The causes. Their order means nothing: the table's rows give the order.
enum class Cause : unsigned char {
    CouldNotCheck,
    FolderNotWritable,
    RecordUnreadable,      // a log or trace not in the library's format
    NotASimulatorFolder,
    ArchiveGiven,          // a ZIP given: unpack it first
    SimulatorNotReached,   // launch mode: the simulator was not started by this launch
    NoAddOnUsedLibrary,    // launch mode: it ran, but no copy of the library wrote
    EngineElsewhere,       // not where the simulator looks, but found nearby
    EngineMissing,
    EngineNotLoaded,       // a log or trace alone: no engine was loaded, why is not known
    EngineOtherBitness,
    EngineDamaged,
    EngineTooOld,
    EngineNotSwitchedOn,
    EngineRefuses,
    CopyOtherBitness,
    CopyCannotLoad,
    AddOnOtherBitness,
    AddOnNeedsDebugRuntime,
    AddOnNeedsRuntime,
    AddOnNeedsMinGWRuntime,
    AddOnLacksDynamicKelvara,  // a classic add-on, and no copy of the name it imports
    AddOnLacksLibrary,
    AddOnImportOtherBitness,
    AddOnWithoutCopy,      // a loader add-on with no copy where its loader looks
    NullVessel,
    DirectoryRefused,
    NameDoesNotDecode,
    NamePassesUtf8,
    NameTooLong,
    ExtensionHidden,       // sound files with an extension too many, which Explorer hides
    FileElsewhere,         // a sound file or an add-on's folder under another name or place
    CurrentFolderGone,     // the simulator's folder a trace names is not on this computer
    WavesMissing,
    NotAWave,
    WaveDamaged,
    WaveNotLoaded,         // the file looks fine, but the engine answered 0
    WaveMayNotPlay,
    OtherRefusedCalls,
    EngineWithout3d,
    DebugCopy,
    MixedVersions,
    Unchecked,
    RecordPartial,         // a trace or log cut at a limit, or with lines not in its format
    CodePageUnknown,
    NoTrace,
    Resolved,
};

enum class Severity : unsigned char {
    Problem,  // some sound does not play, or the check could not be made: exit status 1
    Warning,  // may well cause trouble, or may still hold
    Note,     // worth knowing
};

// A piece of evidence: which list of Evidence, and where in it. Launch has
// one piece (the launch itself); Folder three: 0 the folder as walked (no
// engine in it, not writable), 1 that it holds no trace, 2 its code page.
struct EvidenceRef {
    enum class Kind : unsigned char {
        Engine, Copy, AddOn, LogEntry, TraceCopy, Request, Wave, Unread, Link, Launch, Folder,
        Elsewhere,  // Evidence::whereabouts
        Archive,    // Evidence::dropped, a ZIP
        File        // Evidence::files, a log or trace
    };
    Kind kind;
    size_t index;
};

struct Finding {
    Cause cause;
    Severity severity;
    size_t row;  // its row in the table of causes: see WordsOf
    // Whom the finding is about, in a player's words: add-ons, or the paths
    // of engines and copies; sorted, each once. Empty when the cause says it all.
    std::vector<std::string> subjects;
    int bits = 0;  // the bitness its words name (an engine's, a copy's); 0 when none
    std::vector<EvidenceRef> evidence;
};

// A row's words. In `what` and `next`, Render fills the places in braces:
// {who} the subjects, {n} the sound files, {bits} the finding's bitness,
// {sim} the simulator's (Render.cpp lists them all).
struct Words {
    const char* what;
    const char* next;
};

std::vector<Finding> Judge(const Evidence& evidence);

// The words of a finding's row.
const Words& WordsOf(const Finding& finding);

// The copy of the library each add-on loads (index in evidence.copies), or
// kNone for the program folder's copy; one entry per add-on.
std::vector<size_t> CopiesOfAddOns(const Evidence& evidence);

// What an add-on lacks, told by an import the loader would not find, in a
// player's words ("the Visual Studio debug run-time").
const char* LibraryKindWords(const MissingImport& import);

// 1 when a finding is a problem, else 0.
int ExitStatus(const std::vector<Finding>& findings);

}  // namespace doctor

#endif
