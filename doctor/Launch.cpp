// Starting the simulator, on Windows (CreateProcessW in a job object) and on
// POSIX systems (fork and exec). See Launch.h.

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
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#endif

namespace doctor {

namespace {

// Past this many earlier traces something is wrong; the player is told.
constexpr int kMaxPreviousTraces = 999;

#if defined(_WIN32)
// Waits until no process is left in `job`: its port says so, and the job's
// own count is asked as well, in case a message was lost.
void waitForJob(HANDLE job, HANDLE port)
{
    for (;;) {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED overlapped = nullptr;
        if (GetQueuedCompletionStatus(port, &message, &key, &overlapped, 1000) &&
            key == reinterpret_cast<ULONG_PTR>(job) && message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO)
            return;
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        if (QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                      sizeof accounting, nullptr) &&
            accounting.ActiveProcesses == 0)
            return;
    }
}
#endif

}  // namespace

std::string QuotedArgument(const std::string& argument)
{
    // Quoted when it holds a space, a tab or a quote, with the backslashes
    // before a quote (and before the closing quote) doubled.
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

std::string BatchCommandLine(const std::string& cmd, const std::string& batch,
                             const std::vector<std::string>& arguments)
{
    // cmd.exe /d /s /c ""C:\My Sim\start.bat" "an argument""
    std::string command = "\"" + batch + "\"";
    for (const std::string& argument : arguments)
        command += " " + QuotedArgument(argument);
    return "\"" + cmd + "\" /d /s /c \"" + command + "\"";
}

std::string AbsolutePath(const std::string& path)
{
    if (!IsFile(path) && !IsFolder(path)) {
        // Not there (yet): its folder's absolute path, then its name.
        const std::string folder = FolderOf(path);
        const size_t separator = path.find_last_of("/\\");
        const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
        return folder != path && IsFolder(folder) ? PathUnder(AbsolutePath(folder), name) : path;
    }
#if defined(_WIN32)
    wchar_t full[4096];
    const DWORD length = GetFullPathNameW(Wide(path).c_str(), 4096, full, nullptr);
    return length > 0 && length < 4096 ? Utf8(full, length) : path;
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

bool IsThisProgram(const std::string& path)
{
#if defined(_WIN32)
    wchar_t own[4096];
    const DWORD length = GetModuleFileNameW(nullptr, own, 4096);
    if (length == 0 || length >= 4096)
        return false;
    const std::wstring given = Wide(AbsolutePath(path));
    return CompareStringOrdinal(own, static_cast<int>(length), given.data(),
                                static_cast<int>(given.size()), TRUE) == CSTR_EQUAL;
#else
    char own[4096];
    const ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
    return length > 0 && AbsolutePath(path) == std::string(own, static_cast<size_t>(length));
#endif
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
        if (!RenameFile(trace, candidate, error))
            return false;
        movedTo = candidate;
        return true;
    }
    error = "there are " + std::to_string(kMaxPreviousTraces) + " earlier traces beside it already";
    return false;
}

bool RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder, const char* variable, const std::string& value,
                const std::function<bool()>& beforeRunning, ProgramEnd& end, std::string& error)
{
#if defined(_WIN32)
    // The program inherits the doctor's environment, with the variable set.
    if (!SetEnvironmentVariableW(Wide(variable).c_str(), Wide(value).c_str())) {
        error = WindowsErrorText(GetLastError());
        return false;
    }
    std::string commandLine = QuotedArgument(program);
    for (const std::string& argument : arguments)
        commandLine += " " + QuotedArgument(argument);
    std::wstring line = Wide(commandLine);
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No message box for a program Windows cannot start: the reason is told here.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const BOOL started = CreateProcessW(Wide(program).c_str(), &line[0], nullptr, nullptr, FALSE,
                                        CREATE_SUSPENDED, nullptr, Wide(folder).c_str(), &startup,
                                        &process);
    const DWORD startError = GetLastError();
    SetErrorMode(previousMode);
    if (!started) {
        // Some of the system's messages name the program as "%1".
        error = WindowsErrorText(startError);
        for (size_t at = error.find("%1"); at != std::string::npos; at = error.find("%1", at))
            error.replace(at, 2, program);
        return false;
    }
    // Every process it starts belongs to the job too, so that a launcher
    // that starts the simulator and quits is waited through.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    bool inJob = false;
    if (job != nullptr && port != nullptr) {
        JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
        association.CompletionKey = job;
        association.CompletionPort = port;
        inJob = SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation,
                                        &association, sizeof association) &&
                AssignProcessToJobObject(job, process.hProcess);
    }
    if (!beforeRunning()) {
        TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (port != nullptr)
            CloseHandle(port);
        if (job != nullptr)
            CloseHandle(job);
        return false;
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    if (inJob)
        waitForJob(job, port);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    if (port != nullptr)
        CloseHandle(port);
    if (job != nullptr)
        CloseHandle(job);
    end.status = status;
    // An exception Windows ended the program with: NTSTATUS error codes.
    end.crashed = (status & 0xC0000000u) == 0xC0000000u;
    char words[64];
    std::snprintf(words, sizeof words, end.crashed ? "crashed (Windows error 0x%08lX)"
                                                   : "ended (exit status %lu)",
                  static_cast<unsigned long>(status));
    end.words = words;
    return true;
#else
    if (access(program.c_str(), X_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The child reports a failed start through a pipe closed on exec.
    int report[2];
    if (pipe(report) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!beforeRunning()) {
        close(report[0]);
        close(report[1]);
        return false;
    }
#if defined(__linux__)
    // The programs it starts, once orphaned, become the doctor's children,
    // so that a launcher that quits is waited through.
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
    std::fflush(stdout);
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
    // Then every program it started.
    for (int other = 0; waitpid(-1, &other, 0) > 0 || errno == EINTR;) {
    }
    if (failed) {
        error = std::strerror(failure);
        return false;
    }
    char words[64];
    if (WIFSIGNALED(status)) {
        end.crashed = true;
        end.status = 128u + static_cast<unsigned long>(WTERMSIG(status));
        std::snprintf(words, sizeof words, "crashed (signal %d)", WTERMSIG(status));
    } else {
        end.status = static_cast<unsigned long>(WEXITSTATUS(status));
        std::snprintf(words, sizeof words, "ended (exit status %lu)", end.status);
    }
    end.words = words;
    return true;
#endif
}

}  // namespace doctor
