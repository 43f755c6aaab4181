// Progress.h - how many files and records a check has looked at so far:
// the readers count, and the window shows the count while it works.

#ifndef DOCTOR_PROGRESS_H
#define DOCTOR_PROGRESS_H

#include <atomic>

namespace doctor {

inline std::atomic<unsigned long> filesLookedAt{0};

}  // namespace doctor

#endif
