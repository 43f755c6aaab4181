// Console.h - the doctor's window. Started by a double-click or by a drop
// onto it, the doctor has a console window of its own that closes the moment
// it ends: then, and only then, it waits for Enter so the player can read the
// report. From a terminal, a script or a pipe it never waits.
//
// The doctor's text is UTF-8. A Windows console is written in its wide form
// (WriteConsoleW), so names outside the ANSI code page show as they are; a
// pipe or a file gets the UTF-8 bytes.

#ifndef DOCTOR_CONSOLE_H
#define DOCTOR_CONSOLE_H

#include <cstddef>
#include <cstdio>

namespace doctor {

// The decision: wait only when no other process shares the console (no
// terminal started the doctor) and both standard input and standard output
// are that console, so that the player sees the question and can press
// Enter. `processesOnConsole` is 0 without a console.
bool ShouldKeepWindowOpen(unsigned long processesOnConsole, bool inputIsConsole,
                          bool outputIsConsole);

// Asks the system, and when the decision says so, ends with "Press Enter to
// close this window." and waits for Enter.
void KeepWindowOpenIfOwn();

// Writes UTF-8 text to `stream` (stdout or stderr), as described above.
void WriteText(std::FILE* stream, const char* text, size_t length);

}  // namespace doctor

#endif
