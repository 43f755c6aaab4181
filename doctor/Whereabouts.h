// Whereabouts.h - where a file the simulator needs went, when it is not where
// the simulator looks: the engine under another name or in another folder,
// an add-on unpacked one folder too deep, a sound file under a name that
// differs a little, a folder whose name ends in a space. Each is recorded
// only when the file itself is found, with the one move that mends it.

#ifndef DOCTOR_WHEREABOUTS_H
#define DOCTOR_WHEREABOUTS_H

#include "Evidence.h"

#include <string>

namespace doctor {

// Whether `candidate` is a name a player may have left for `wanted` (both
// file names alone): an extension doubled or missing, another extension, a
// space more or less. Letter case alone is no miss: Windows ignores it.
bool IsNearMiss(const std::string& candidate, const std::string& wanted);

// Once the files are read and the sound files looked at (FinishEvidence):
// fills Evidence::whereabouts.
void FindWhereabouts(Evidence& evidence);

}  // namespace doctor

#endif
