// Findings.h - what the doctor can find, each in plain words for a player
// with the next step to take. The words stand in one table (Findings.cpp);
// the checks only say which finding applies to what. One cause is one
// finding, whether the folder, the log or the trace shows it: each of them
// adds its evidence under it.

#ifndef DOCTOR_FINDINGS_H
#define DOCTOR_FINDINGS_H

#include <string>

namespace doctor {

enum class FindingId {
    NotASimulatorFolder,
    FoldersNotRead,
    FoldersSkipped,
    EngineNotFound,
    EngineDamaged,
    EngineIncomplete,
    EngineRefusedVessel,
    EngineWithout3d,
    VersionFileMissing,
    CopyOtherBitness,
    CopyDebug,
    CopiesOfDifferentVersions,
    CopyNotReadable,
    NullVessel,
    DirectoryRefused,
    TraceMissing,
    TraceNotWritten,
    NoCopyLoaded,
    TraceNotInFormat,
    TraceStopped,
    LoadRefused,
    CallRefused,
    WaveMissing,
    WaveBroken,
    WaveNotLoadedByEngine,
    WavePathTooLong,
    Count  // not a finding: how many there are
};

enum class Severity {
    Problem,  // some sound does not play, or the check could not be made:
              // counts in the verdict and the exit status
    Warning,  // may well cause trouble
    Note,     // worth knowing
};

struct FindingWords {
    FindingId id;
    Severity severity;
    const char* what;  // what was found and what it means for the player
    const char* next;  // what to do
    // Both are wrapped to the window's width; a '\n' always breaks the line,
    // and each "{}" stands for the finding's subject.
};

const FindingWords& WordsOf(FindingId id);

// `text` with each "{}" replaced by `subject`.
std::string WithSubject(const char* text, const std::string& subject);

}  // namespace doctor

#endif
