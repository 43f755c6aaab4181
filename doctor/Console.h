// Console.h - the doctor's window. Started by a double-click or by a drop
// onto it, the doctor has a console window of its own that closes the moment
// it ends: then, and only then, it waits for Enter so the player can read the
// report. From a terminal, a script or a pipe it never waits.

#ifndef DOCTOR_CONSOLE_H
#define DOCTOR_CONSOLE_H

namespace doctor {

// The decision: wait only when no other process shares the console (no
// terminal started the doctor) and standard input is that console, so that
// something can press Enter. `processesOnConsole` is 0 without a console.
bool ShouldKeepWindowOpen(unsigned long processesOnConsole, bool inputIsConsole);

// Asks the system, and when the decision says so, ends with "Press Enter to
// close this window." and waits for Enter.
void KeepWindowOpenIfOwn();

}  // namespace doctor

#endif
