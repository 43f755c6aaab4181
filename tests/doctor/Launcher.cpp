// A launcher, as some simulators have one: started with the simulator's
// program (and its arguments), it starts a second copy of itself and quits at
// once. That copy waits two seconds, then runs the program in the current
// folder and waits for it. A doctor that waited only for the launcher would
// report before the program had even started.
//
//   launcher PROGRAM [ARGUMENT]...

#include <cstdio>
#include <cstring>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
// Runs `commandLine` and, when `wait`, waits for it. False when it cannot start.
bool run(const std::string& commandLine, bool wait)
{
    std::string line = commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    if (wait)
        WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: launcher PROGRAM [ARGUMENT]...\n", stderr);
        return 2;
    }
#if defined(_WIN32)
    const bool late = std::strcmp(argv[1], "--late") == 0;
    std::string rest;
    for (int i = late ? 2 : 1; i < argc; ++i)
        rest += std::string(" \"") + argv[i] + "\"";
    if (late) {
        Sleep(2000);
        return run(rest.substr(1), true) ? 0 : 1;
    }
    char own[MAX_PATH];
    GetModuleFileNameA(nullptr, own, MAX_PATH);
    return run(std::string("\"") + own + "\" --late" + rest, false) ? 0 : 1;
#else
    if (fork() != 0)
        return 0;
    sleep(2);
    execv(argv[1], argv + 1);
    return 1;
#endif
}
