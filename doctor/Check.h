// Check.h - one check, as the command line or a drop gives it: what the
// doctor was given, gathered, judged and rendered, the report saved, and
// nothing printed. The console prints the outcome, the window shows it, and
// "Check again" calls it again.

#ifndef DOCTOR_CHECK_H
#define DOCTOR_CHECK_H

#include "Render.h"

#include <functional>
#include <string>
#include <vector>

namespace doctor {

struct Outcome {
    int status = 2;        // 0 nothing found, 1 a problem, 2 nothing could be checked
    std::string output;    // what the console prints: the report and where it went, or the help
    std::string error;     // "kelvara-doctor: ..." when nothing could be checked
    Report report;         // the report in parts; no head when there is none
    std::string whole;     // the report file's text
    std::string folder;    // the simulator's folder checked; empty when none
    std::string saveIn;    // where the report goes: next to what was checked
};

// The check that `arguments` (the command line after the program's name,
// UTF-8) ask for. Launch mode calls `waiting` with what it waits for.
Outcome Check(const std::vector<std::string>& arguments,
              const std::function<void(const std::string& program)>& waiting);

// Writes a report to `path`, replacing the file: UTF-8 with a byte-order
// mark and Windows line ends, as Notepad reads it.
bool WriteReport(const std::string& path, const std::string& text, std::string& error);

}  // namespace doctor

#endif
