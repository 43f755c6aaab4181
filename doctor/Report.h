// Report.h - the one report the doctor writes: its lines go to the window
// (standard output) as they are made and are kept, so that the same text can
// be written to kelvara-doctor-report.txt. The findings gathered on the way
// are worded at its end, each with its next step, then the verdict.

#ifndef DOCTOR_REPORT_H
#define DOCTOR_REPORT_H

#include "Findings.h"

#include <cstdio>  // __MINGW_PRINTF_FORMAT
#include <string>
#include <vector>

namespace doctor {

// Adds to the report, printf-style. MinGW formats through its own printf,
// whose rules its archetype names (plain printf there means Microsoft's).
#if defined(__MINGW_PRINTF_FORMAT)
__attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)))
#elif defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void Say(const char* format, ...);

// Notes a finding for the report's end; the same finding about the same
// subject counts once.
void Find(FindingId id, const std::string& subject = std::string());

// Whether a finding that silences a sound was noted.
bool SomethingSilences();

// The findings with their next steps, then the verdict. Returns the exit
// status: 0 when nothing silences a sound, 1 otherwise.
int FinishReport();

// Writes the report so far and then `lastLine` to `path`, replacing the
// file. False, with the reason in `error`, when it cannot.
bool WriteReport(const std::string& path, const std::string& lastLine, std::string& error);

// The report so far, as the window showed it.
const std::string& ReportText();

// A number rounded to `decimals` places, never cut: 1.428 with 2 -> "1.43".
std::string Rounded(double value, int decimals);

}  // namespace doctor

#endif
