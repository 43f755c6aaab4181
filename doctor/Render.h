// Render.h - the one renderer. Typed facts in, text out: what was checked
// (the head), the findings in plain words, each with its evidence counted
// under it and the next step, the verdict, what was looked at, the technical
// detail for the add-on's author, and where the report was saved. The
// console prints its text and the window shows its parts, so the two cannot
// disagree. It decides nothing.

#ifndef DOCTOR_RENDER_H
#define DOCTOR_RENDER_H

#include "Evidence.h"
#include "Judge.h"

#include <string>
#include <string_view>
#include <vector>

namespace doctor {

// A line of the head: what the route was given and did, with its path (for
// Version, the doctor's version). LaunchEnded, TraceSetAside and
// TraceInstead are launch mode's: evidence.launch says how the run ended
// and which trace it wrote instead of one held open.
enum class Said : unsigned char {
    Version, ParentChecked, SimulatorFolder, DroppedInside, Engine, Copy, AddOnLibrary, Zip, Wave, Trace, Log,
    LaunchEnded, TraceSetAside, TraceInstead,
};
struct HeadLine {
    Said what;
    std::string path;
};

// The report in parts. Each text is a block of whole console lines
// (wrapped at 79 columns, '\n' ended); Unwrapped gives it as one line.
struct Report {
    struct Finding {
        Severity severity;
        std::string what;                   // "  Problem: ..."
        std::vector<std::string> evidence;  // "    - ..." each
        std::string next;                   // "    Next step: ..."
    };
    struct Technical {
        std::string text;
        bool wholeOnly;  // only in the report file: every name a finding shortened
    };
    std::string head;     // "kelvara-doctor <version>" and the head lines
    std::vector<Finding> findings;  // problems, then warnings, then notes
    size_t problems = 0;
    std::string verdict;  // "2 problems found." (the console puts "Verdict: " before it)
    std::vector<std::string> lookedAt;
    std::vector<Technical> technical;
};

// The report of `findings` on `evidence`. `details` are further technical
// lines (an engine's function table), one block per line. The findings
// name a few of many files or add-ons, then how many more.
Report RenderReport(const std::vector<HeadLine>& head, const Evidence& evidence,
                    const std::vector<Finding>& findings, const std::string& details);

// The report as the console shows it, UTF-8 with '\n' line ends; `whole`
// (the report file) adds every name a finding shortened.
std::string ReportText(const Report& report, bool whole = false);

// A block as one line: its lines joined with one space, without their
// leading spaces.
std::string Unwrapped(const std::string& block);

// Where the report was saved (`path`), in place of `instead` when that
// folder could not be written; `error` when it could not be saved at all.
std::string SavedText(const std::string& path, const std::string& instead, const std::string& error,
                      bool saved);

// What launch mode waits for, and how to have the report now: a console
// line, or the window's sentence.
std::string WaitingText(const std::string& program, bool inWindow = false);

// Text from a file, fit to be shown: each control character or NUL becomes
// '?', bytes that are not UTF-8 become '?', and a text longer than `width`
// characters is cut there with an ellipsis.
std::string Shown(std::string_view text, size_t width);

// The technical lines of what was given alone, for RenderReport's `details`:
// the requests typed as options as the connector judged them, and an engine's
// function table with what a connection to it would write and answer.
std::string GivenAloneDetails(const Evidence& evidence);

}  // namespace doctor

#endif
