// The console or the window: see Console.h. Elsewhere than on Windows a
// program never owns its terminal, and there is no window.

#include "Console.h"

#if defined(_WIN32)
#include "FileChecks.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <tlhelp32.h>
#endif

namespace doctor {

// Forced::Window wins even in a shared terminal or with options given. Forced::Console only rules
// out the window: after a double-click, `own` is still true, so the answer is ConsoleOwn and the
// doctor waits for Enter.
Front ChooseFront(Forced forced, bool anyOption, const ConsoleFacts& facts, bool windowBuilt)
{
    // A count of 1 is the doctor alone; a command processor on the same console makes it 2.
    // Redirecting either stream also clears `own`, so a piped run never waits.
    const bool own = facts.processesOnConsole == 1 && facts.inputIsConsole && facts.outputIsConsole &&
                     facts.stationVisible;
    if (windowBuilt && (forced == Forced::Window ||
                        (forced == Forced::None && own && facts.startedByShell && !anyOption)))
        return Front::Window;
    return own ? Front::ConsoleOwn : Front::Console;
}

#if defined(_WIN32)
namespace {

bool isConsole(DWORD which)
{
    // GetConsoleMode fails for a pipe or a file, so its success is the test; the mode itself is
    // not used.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// Whether the process that started the doctor is Explorer.
bool startedByShell()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && parent == 0; more = Process32NextW(snapshot, &entry))
        parent = entry.th32ProcessID == GetCurrentProcessId() ? entry.th32ParentProcessID : 0;
    bool shell = false;
    // A second pass from the start, because the parent may be listed before the doctor's own
    // entry.
    for (BOOL more = Process32FirstW(snapshot, &entry); more && parent != 0; more = Process32NextW(snapshot, &entry))
        shell = shell || (entry.th32ProcessID == parent && lstrcmpiW(entry.szExeFile, L"explorer.exe") == 0);
    CloseHandle(snapshot);
    return shell;
}

ConsoleFacts consoleFacts()
{
    ConsoleFacts facts;
    // Two slots are enough: with more processes the call returns the number needed, which is still
    // not 1.
    DWORD processes[2];
    facts.processesOnConsole = GetConsoleProcessList(processes, 2);
    facts.inputIsConsole = isConsole(STD_INPUT_HANDLE);
    facts.outputIsConsole = isConsole(STD_OUTPUT_HANDLE);
    USEROBJECTFLAGS flags = {};
    facts.stationVisible = GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags,
                                                     sizeof flags, nullptr) &&
                           (flags.dwFlags & WSF_VISIBLE) != 0;
    facts.startedByShell = startedByShell();
    return facts;
}

}  // namespace
#endif

Front ChooseFront(std::vector<std::string>& arguments)
{
    Forced forced = Forced::None;
    if (!arguments.empty() && (arguments[0] == "--window" || arguments[0] == "--console")) {
        forced = arguments[0] == "--window" ? Forced::Window : Forced::Console;
        // Removed before the scan below, so it does not count as an option; in a later place it
        // would.
        arguments.erase(arguments.begin());
    }
    bool anyOption = false;
    for (const std::string& argument : arguments)
        anyOption = anyOption || (argument.size() > 1 && argument[0] == '-');
#if defined(_WIN32)
    return ChooseFront(forced, anyOption, consoleFacts(), true);
#else
    return ChooseFront(forced, anyOption, ConsoleFacts(), false);
#endif
}

void WriteText(std::FILE* stream, const char* text, size_t length)
{
#if defined(_WIN32)
    const DWORD which = stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    if (isConsole(which)) {
        // WriteConsoleW bypasses the stream's buffer, so text still held there must go out first
        // to keep the order.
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

void WaitForEnter()
{
    static const char kQuestion[] = "\nPress Enter to close this window.\n";
    WriteText(stdout, kQuestion, sizeof kQuestion - 1);
    std::fflush(stdout);
    // An int, so that EOF stays distinct from every character; at end of input the wait ends too.
    int c;
    do {
        c = std::getchar();
    } while (c != '\n' && c != EOF);
}

}  // namespace doctor
