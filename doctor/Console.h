// Console.h - the console or the window. Started by a double-click or by a
// drop onto it, the doctor has a console of its own, which no one else
// shares: then it shows its window instead (on Windows), or, when told to
// stay in the console, waits for Enter at the end so the player can read the
// report. From a terminal, a script, a scheduled task or a pipe it prints,
// and never waits.
//
// The doctor's text is UTF-8. A Windows console is written in its wide form
// (WriteConsoleW), so names outside the ANSI code page show as they are; a
// pipe or a file gets the UTF-8 bytes.

#ifndef DOCTOR_CONSOLE_H
#define DOCTOR_CONSOLE_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace doctor {

enum class Front : unsigned char {
    Console,     // prints, and ends
    ConsoleOwn,  // prints in a console of its own, then waits for Enter
    Window,      // shows the window
};

// What the system says of the doctor's console. `processesOnConsole` is 0
// without a console; `stationVisible`: the desktop can show a window;
// `startedByShell`: Explorer started it (a double-click, a drop, a shortcut,
// the Start menu), not a command processor, a script or a scheduled task.
struct ConsoleFacts {
    unsigned long processesOnConsole = 0;
    bool inputIsConsole = false;
    bool outputIsConsole = false;
    bool stationVisible = false;
    bool startedByShell = false;
};

enum class Forced : unsigned char { None, Console, Window };

// The decision. A console of its own: no other process shares it (no
// terminal started the doctor), both standard input and standard output are
// that console, and it is on a desktop that shows windows (a task run in the
// background has none, and no one to press Enter). The window opens when
// forced, or in a console of its own with no option given; never where none
// is built. Only what Explorer started opens it of itself: "start" in a
// batch file also gives a console of its own.
Front ChooseFront(Forced forced, bool anyOption, const ConsoleFacts& facts, bool windowBuilt);

// Asks the system, and takes a first "--window" or "--console" out of
// `arguments`.
Front ChooseFront(std::vector<std::string>& arguments);

// Ends with "Press Enter to close this window." and waits for Enter.
void WaitForEnter();

// Writes UTF-8 text to `stream` (stdout or stderr), as described above.
void WriteText(std::FILE* stream, const char* text, size_t length);

}  // namespace doctor

#endif
