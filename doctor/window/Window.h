// Window.h - the doctor's window (Windows only): the same check as the
// console, shown as a summary, a tree of findings and buttons.

#ifndef DOCTOR_WINDOW_WINDOW_H
#define DOCTOR_WINDOW_WINDOW_H

#include <string>
#include <vector>

namespace doctor {

// Shows the window, runs the check `arguments` ask for on a worker thread,
// and ends the doctor with the check's exit status when the player closes
// the window. Returns -1 at once when no window can be made (no desktop).
int RunWindow(const std::vector<std::string>& arguments);

}  // namespace doctor

#endif
