// Judge.h - the one judgement: Evidence in, findings out. A finding is a
// cause; what the cause explains stands under it as its evidence, never as a
// finding of its own. One ordered table of causes decides (Judge.cpp): the
// first cause that explains a piece of evidence claims it, so each piece is
// claimed by at most one finding, and the order in which the readers found
// the evidence never changes the findings.

#ifndef DOCTOR_JUDGE_H
#define DOCTOR_JUDGE_H

#include "Evidence.h"

#include <cstddef>
#include <string>
#include <vector>

namespace doctor {

// The causes, in the order the table tries them.
enum class Cause : unsigned char {
    CouldNotCheck,
    NotASimulatorFolder,
    SimulatorNotReached,   // launch mode: the simulator was not started by this launch
    NoAddOnUsedLibrary,    // launch mode: it ran, but no copy of the library wrote
    EngineMissing,
    EngineNotLoaded,       // a log or trace alone: no engine was loaded, why is not known
    EngineOtherBitness,
    EngineDamaged,
    EngineTooOld,
    EngineNotSwitchedOn,
    EngineRefuses,
    CopyCannotLoad,
    NullVessel,
    DirectoryRefused,
    NameEngineCannotOpen,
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
    NoTrace,
    Resolved,
    Count  // not a cause: how many there are
};

enum class Severity : unsigned char {
    Problem,  // some sound does not play, or the check could not be made: exit status 1
    Warning,  // may well cause trouble, or may still hold
    Note,     // worth knowing
};

// A piece of evidence: which list of Evidence, and where in it.
// Launch has one piece (the launch itself); Folder two: 0 the folder as
// walked (no engine in it, not writable), 1 that it holds no trace.
struct EvidenceRef {
    enum class Kind : unsigned char {
        Engine, Copy, AddOn, LogEntry, TraceCopy, Request, Wave, Unread, Link, Launch, Folder
    };
    Kind kind;
    size_t index;
};

struct Finding {
    Cause cause;
    Severity severity;
    // What the finding is about, in a player's words: an add-on, a copy's
    // path, an engine's path. Empty when the cause says it all.
    std::string subject;
    // A detail the words need (a bitness, a reason); empty when none.
    std::string detail;
    std::vector<EvidenceRef> evidence;
};

std::vector<Finding> Judge(const Evidence& evidence);

// 1 when a finding is a problem, else 0.
int ExitStatus(const std::vector<Finding>& findings);

}  // namespace doctor

#endif
