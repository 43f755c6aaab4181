// Starting the simulator, on Windows (CreateProcess) and on POSIX systems
// (fork and exec). See Launch.h.

#include "Launch.h"

#include "FileChecks.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace doctor {

namespace {

// Past this many earlier traces something is wrong; the player is told.
constexpr int kMaxPreviousTraces = 999;

#if defined(_WIN32)
// One argument as the program's C run-time splits its command line again:
// quoted when it holds a space, a tab or a quote, with the backslashes
// before a quote (and before the closing quote) doubled.
std::string quoted(const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
        return argument;
    std::string text = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + "\"";
}
#endif

}  // namespace

std::string AbsolutePath(const std::string& path)
{
    if (!IsFile(path) && !IsFolder(path)) {
        // Not there (yet): its folder's absolute path, then its name.
        const std::string folder = FolderOf(path);
        const size_t separator = path.find_last_of("/\\");
        const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
        return IsFolder(folder) ? PathUnder(AbsolutePath(folder), name) : path;
    }
#if defined(_WIN32)
    char full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
#else
    char* full = realpath(path.c_str(), nullptr);
    if (full == nullptr)
        return path;
    std::string result = full;
    std::free(full);
    return result;
#endif
}

std::string FolderOf(const std::string& path)
{
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos)
        return ".";
    if (separator == 0 || (separator == 2 && path[1] == ':'))
        return path.substr(0, separator + 1);
    return path.substr(0, separator);
}

bool SetTraceAside(const std::string& trace, std::string& movedTo, std::string& error)
{
    movedTo.clear();
    if (!IsFile(trace))
        return true;
    const std::string stem = trace.substr(0, trace.size() - (trace.size() >= 4 ? 4 : 0));
    for (int number = 1; number <= kMaxPreviousTraces; ++number) {
        const std::string candidate =
            stem + ".previous" + (number == 1 ? std::string() : "." + std::to_string(number)) +
            ".txt";
        if (IsFile(candidate) || IsFolder(candidate))
            continue;
        if (std::rename(trace.c_str(), candidate.c_str()) != 0) {
            error = std::string("cannot rename it: ") + std::strerror(errno);
            return false;
        }
        movedTo = candidate;
        return true;
    }
    error = "there are " + std::to_string(kMaxPreviousTraces) + " earlier traces beside it already";
    return false;
}

bool RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder, const char* variable, const std::string& value,
                unsigned long& exitStatus, std::string& error)
{
#if defined(_WIN32)
    // The program inherits the doctor's environment, with the variable set.
    if (!SetEnvironmentVariableA(variable, value.c_str())) {
        error = WindowsErrorText(GetLastError());
        return false;
    }
    std::string commandLine = quoted(program);
    for (const std::string& argument : arguments)
        commandLine += " " + quoted(argument);
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &process)) {
        error = WindowsErrorText(GetLastError());
        return false;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    exitStatus = status;
    return true;
#else
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    // The child reports a failed start through a pipe closed on exec.
    int report[2];
    if (pipe(report) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        error = std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        {
            const int flags = fcntl(report[1], F_GETFD);
            fcntl(report[1], F_SETFD, flags | FD_CLOEXEC);
        }
        int failure = 0;
        if (chdir(folder.c_str()) != 0 || setenv(variable, value.c_str(), 1) != 0)
            failure = errno;
        else {
            execv(program.c_str(), argv.data());
            failure = errno;
        }
        (void)!write(report[1], &failure, sizeof failure);
        _exit(127);
    }
    close(report[1]);
    int failure = 0;
    const bool failed = read(report[0], &failure, sizeof failure) == sizeof failure;
    close(report[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (failed) {
        error = std::strerror(failure);
        return false;
    }
    exitStatus = WIFEXITED(status) ? static_cast<unsigned long>(WEXITSTATUS(status)) : 128u;
    return true;
#endif
}

}  // namespace doctor
