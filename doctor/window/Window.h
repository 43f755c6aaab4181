// Window.h - the doctor's window (Windows only): the same check as the
// console, shown as a summary, a tree of findings and buttons.

#ifndef DOCTOR_WINDOW_WINDOW_H
#define DOCTOR_WINDOW_WINDOW_H

#include <string>
#include <vector>

namespace doctor {

// The window's controls, by their IDs: what a test reads and presses.
enum WindowControl : int {
    kSummary = 100,
    kIcon = 101,
    kTree = 110,
    kCopy = 120,
    kSave = 121,
    kOpenFolder = 122,
    kAgain = 123,
    kClose = 124,
    kReportNow = 125,
    kStatus = 130,
};

// Shows the window, runs the check `arguments` ask for on a worker thread,
// and ends the doctor with the check's exit status when the player closes
// the window. Returns -1 at once when no window can be made (no desktop).
int RunWindow(const std::vector<std::string>& arguments);

}  // namespace doctor

#endif
