// Findings.h - what the doctor can find, each in plain words for a player
// with the next step to take. The words stand in one table (Findings.cpp);
// the checks only say which finding applies to what.

#ifndef DOCTOR_FINDINGS_H
#define DOCTOR_FINDINGS_H

#include <string>

namespace doctor {

enum class FindingId {
    EngineNotFound,
    EngineLacksRequired,
    EngineWithout3d,
    EngineNotReadable,
    VersionProbeMissing,
    CopyOtherBitness,
    CopyDebug,
    CopiesOfDifferentVersions,
    CopyNotReadable,
    LogNotInstalled,
    LogNullVessel,
    LogRoutinesMissing,
    LogSoundIdMissing,
    LogWithout3d,
    LogDirectoryRefused,
    TraceMissing,
    TraceNotInFormat,
    TraceStopped,
    TraceEngineNotLoaded,
    TraceEngineLacks,
    TraceNullVessel,
    TraceLoadRefused,
    TraceCallRefused,
    WaveMissing,
    WaveBroken,
    WaveNotLoadedByEngine,
    DirectoryRefused,
    WavePathTooLong,
    Count  // not a finding: how many there are
};

enum class Severity {
    Silences,  // some sound does not play: counts in the verdict and the exit status
    Warning,   // may well cause trouble
    Note,      // worth knowing
};

// One finding: which it is and what it is about. The subject takes the
// place of "{}" in the finding's words and its next step.
struct Finding {
    FindingId id;
    std::string subject;
};

struct FindingWords {
    FindingId id;
    Severity severity;
    const char* what;  // what was found and what it means for the player
    const char* next;  // what to do
    // Both are wrapped to the window's width; a '\n' always breaks the line.
};

const FindingWords& WordsOf(FindingId id);

// `text` with each "{}" replaced by `subject`.
std::string WithSubject(const char* text, const std::string& subject);

}  // namespace doctor

#endif
