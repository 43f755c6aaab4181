// The doctor's window on Windows; elsewhere a program never owns its
// terminal, so it never waits. See Console.h.

#include "Console.h"

#include <cstdio>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace doctor {

bool ShouldKeepWindowOpen(unsigned long processesOnConsole, bool inputIsConsole)
{
    return processesOnConsole == 1 && inputIsConsole;
}

void KeepWindowOpenIfOwn()
{
#if defined(_WIN32)
    DWORD processes[2];
    const DWORD count = GetConsoleProcessList(processes, 2);
    DWORD mode = 0;
    const bool inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
    if (!ShouldKeepWindowOpen(count, inputIsConsole))
        return;
    std::fputs("\nPress Enter to close this window.\n", stdout);
    std::fflush(stdout);
    int c;
    do {
        c = std::getchar();
    } while (c != '\n' && c != EOF);
#endif
}

}  // namespace doctor
