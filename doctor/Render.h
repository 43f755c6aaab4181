// Render.h - the one renderer: the findings in plain words, each with its
// evidence counted under it and the next step, the verdict, what was looked
// at, and the technical detail for the add-on's author at the end under its
// own heading. Nothing else in the doctor prints a report.

#ifndef DOCTOR_RENDER_H
#define DOCTOR_RENDER_H

#include "Evidence.h"
#include "Judge.h"

#include <string>
#include <string_view>

namespace doctor {

// The whole report, UTF-8 with '\n' line ends. `heading` is its first lines
// (what was checked); `details` are further technical lines (an engine's
// function table) put under the technical heading. The findings name a few
// of many files or add-ons, then how many more; `whole` (the report file)
// gives them all in the technical part.
std::string RenderReport(const std::string& heading, const Evidence& evidence,
                         const std::vector<Finding>& findings, const std::string& details,
                         bool whole = false);

// Text from a file, fit to be shown: each control character or NUL becomes
// '?', bytes that are not UTF-8 become '?', and a text longer than `width`
// characters is cut there with an ellipsis.
std::string Shown(std::string_view text, size_t width = 160);

// The technical lines of what was given alone, for RenderReport's `details`:
// the requests typed as options as the connector judged them, and an engine's
// function table with what a connection to it would write and answer.
std::string GivenAloneDetails(const Evidence& evidence);

}  // namespace doctor

#endif
