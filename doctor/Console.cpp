// The doctor's window on Windows; elsewhere a program never owns its
// terminal, so it never waits. See Console.h.

#include "Console.h"

#if defined(_WIN32)
#include "FileChecks.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace doctor {

bool ShouldKeepWindowOpen(unsigned long processesOnConsole, bool inputIsConsole,
                          bool outputIsConsole)
{
    return processesOnConsole == 1 && inputIsConsole && outputIsConsole;
}

#if defined(_WIN32)
namespace {

bool isConsole(DWORD which)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace
#endif

void WriteText(std::FILE* stream, const char* text, size_t length)
{
#if defined(_WIN32)
    const DWORD which = stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    if (isConsole(which)) {
        std::fflush(stream);
        const std::wstring wide = Wide(std::string(text, length));
        DWORD written = 0;
        WriteConsoleW(GetStdHandle(which), wide.data(), static_cast<DWORD>(wide.size()), &written,
                      nullptr);
        return;
    }
#endif
    std::fwrite(text, 1, length, stream);
}

void KeepWindowOpenIfOwn()
{
#if defined(_WIN32)
    DWORD processes[2];
    const DWORD count = GetConsoleProcessList(processes, 2);
    if (!ShouldKeepWindowOpen(count, isConsole(STD_INPUT_HANDLE), isConsole(STD_OUTPUT_HANDLE)))
        return;
    static const char kQuestion[] = "\nPress Enter to close this window.\n";
    WriteText(stdout, kQuestion, sizeof kQuestion - 1);
    std::fflush(stdout);
    int c;
    do {
        c = std::getchar();
    } while (c != '\n' && c != EOF);
#endif
}

}  // namespace doctor
