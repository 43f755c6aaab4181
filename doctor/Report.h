// Report.h - the one report the doctor writes: its lines go to the window
// (standard output) as they are made and are kept, so that the same text can
// be written to kelvara-doctor-report.txt. The findings gathered on the way
// are worded at its end, each with its evidence and next step, then the
// verdict, which counts causes.

#ifndef DOCTOR_REPORT_H
#define DOCTOR_REPORT_H

#include "Findings.h"

#include <cstdio>
#include <string>
#include <string_view>

// The archetype of the doctor's printf-style formats: MinGW's own where it
// has one, so that %zu is checked as the C library that formats it takes it.
#if defined(__MINGW_PRINTF_FORMAT)
#define DOCTOR_PRINTF(string, first) __attribute__((format(__MINGW_PRINTF_FORMAT, string, first)))
#elif defined(__GNUC__)
#define DOCTOR_PRINTF(string, first) __attribute__((format(printf, string, first)))
#else
#define DOCTOR_PRINTF(string, first)
#endif

namespace doctor {

// Adds to the report, printf-style. Text from outside goes through Shown.
DOCTOR_PRINTF(1, 2) void Say(const char* format, ...);

// Notes a finding for the report's end. The same finding about the same
// subject is one finding: each new `evidence` (where it was seen) is listed
// under it once.
void Find(FindingId id, const std::string& subject = std::string(),
          const std::string& evidence = std::string());

// Notes what an earlier run went through that the folder shows resolved:
// listed once at the end, counted nowhere.
void Earlier(const std::string& what);

// Text from a file, fit to be shown: each control character or NUL becomes
// '?', bytes that are not UTF-8 become '?', and a text longer than `width`
// characters is cut there with an ellipsis.
std::string Shown(std::string_view text, size_t width = 160);

// The findings with their next steps, then the verdict. Returns the exit
// status: 0 when no problem was found, 1 otherwise.
int FinishReport();

// Writes the report so far and then `lastLine` to `path`, replacing the
// file: UTF-8 with a byte-order mark and Windows line ends, as Notepad reads
// it. False, with the reason in `error`, when it cannot.
bool WriteReport(const std::string& path, const std::string& lastLine, std::string& error);

}  // namespace doctor

#endif
