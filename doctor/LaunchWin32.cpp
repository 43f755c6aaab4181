// Launch mode on Windows: what was given started in a job object whose
// completion port reports each process's start and end, the simulator told
// by the process ID the trace's header names. See Launch.h.

#include "Launch.h"

#include "Evidence.h"
#include "FileChecks.h"
#include "Places.h"
#include "Trace.h"

#include <cstring>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

namespace doctor {

namespace {

// How often the trace is read for a header while none has appeared.
constexpr DWORD kLookEveryMs = 500;
// How long a .url, opened by the shell outside the job, is given to start
// a simulator that writes a header.
constexpr ULONGLONG kUrlWaitMs = 30000;
// The completion key of the packet Ctrl+C posts; the job's own is the job.
constexpr ULONG_PTR kInterrupted = 1;

// The port of the Launch that waits, for Ctrl+C's handler (another thread).
HANDLE volatile interruptPort = nullptr;

BOOL WINAPI onControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;  // closing the window ends the doctor, never what it started
    StopWaiting();
    return TRUE;
}

bool endsWith(const std::string& text, const char* ending)
{
    const size_t length = std::strlen(ending);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[text.size() - length + i];
        if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != ending[i])
            return false;
    }
    return true;
}

// The log's length now: 0 when there is none; false when it cannot be had.
bool fileLength(const std::string& path, std::uint64_t& length)
{
    length = 0;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD failure = GetLastError();
        return failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    length = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    return true;
}

std::string programOf(HANDLE process)
{
    wchar_t name[MAX_PATH * 4];
    DWORD length = MAX_PATH * 4;
    return QueryFullProcessImageNameW(process, 0, name, &length) ? Utf8(name, length)
                                                                  : std::string();
}

// The processes of the launch, by ID, each opened when the job reported it,
// so that its exit status can be had after it ended.
struct Processes {
    std::vector<std::pair<DWORD, HANDLE>> open;

    void add(DWORD id, HANDLE handle)
    {
        if (handle == nullptr)
            return;
        if (find(id) == nullptr)
            open.emplace_back(id, handle);
        else
            CloseHandle(handle);
    }
    HANDLE find(DWORD id) const
    {
        for (const auto& process : open)
            if (process.first == id)
                return process.second;
        return nullptr;
    }
    ~Processes()
    {
        for (const auto& process : open)
            CloseHandle(process.second);
    }
};

// Whether another program holds the file at `path` open so that it cannot
// be renamed: opened for deletion, as a rename needs, and refused.
bool heldOpen(const std::string& path)
{
    HANDLE file = CreateFileW(LongPath(path).c_str(), DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
}

// Whether a process of that ID runs, by a snapshot of the processes.
bool processListed(DWORD id)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return true;  // cannot tell: waited for until Ctrl+C
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool listed = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !listed;
         more = Process32NextW(snapshot, &entry))
        listed = entry.th32ProcessID == id;
    CloseHandle(snapshot);
    return listed;
}

}  // namespace

void StopWaiting()
{
    if (HANDLE port = interruptPort)
        PostQueuedCompletionStatus(port, 0, kInterrupted, nullptr);
}

bool Launch(const LaunchRequest& request, LaunchFacts& facts, std::string& error)
{
    facts = LaunchFacts();
    facts.started = request.given;
    std::string program = AbsolutePath(request.given);
    std::string commandLine;
    std::string folder;
    std::vector<std::string> arguments = request.arguments;
    DWORD creation = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP;
    bool url = false;
    if (endsWith(program, ".lnk")) {
        std::string target;
        std::string linkArguments;
        std::string startFolder;
        if (!ReadShortcut(program, target, linkArguments, startFolder, error)) {
            error = "the shortcut cannot be followed: " + error;
            return false;
        }
        program = target;
        folder = startFolder;
        commandLine = linkArguments;
    }
    if (endsWith(program, ".bat") || endsWith(program, ".cmd")) {
        wchar_t system[MAX_PATH];
        const UINT length = GetSystemDirectoryW(system, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
            error = WindowsErrorText(GetLastError());
            return false;
        }
        const std::string cmd = Utf8(system, length) + "\\cmd.exe";
        for (const std::string& argument : arguments) {
            if (argument.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
                error = "an argument with a line break cannot be handed to a batch file";
                return false;
            }
        }
        // A shortcut's arguments, as written, go first.
        commandLine = BatchCommandLine(cmd, program, arguments, commandLine);
        folder = FolderOf(program);
        program = cmd;
        creation |= CREATE_NEW_CONSOLE;
    } else if (endsWith(program, ".url")) {
        url = true;
    } else {
        std::string line = QuotedArgument(program);
        if (!commandLine.empty())
            line += " " + commandLine;
        for (const std::string& argument : arguments)
            line += " " + QuotedArgument(argument);
        commandLine = line;
    }
    if (folder.empty())
        folder = FolderOf(program);

    // An earlier trace that another program holds open cannot be set
    // aside: the run gets a trace of a free name instead.
    std::string tracePath = request.tracePath;
    if (IsFile(tracePath) && heldOpen(tracePath)) {
        tracePath = FreeTraceName(request.tracePath);
        if (tracePath.empty()) {
            error = "the earlier trace " + request.tracePath +
                    " is held open by another program, and no other name is free";
            return false;
        }
        facts.traceInstead = tracePath;
    }
    // The program inherits the doctor's environment, with the trace's full
    // name in UTF-16: the library opens it by that name, whatever script
    // the folder's name is in.
    if (!SetEnvironmentVariableW(Wide(connector::kTraceVariable).c_str(),
                                 Wide(tracePath).c_str())) {
        error = WindowsErrorText(GetLastError());
        return false;
    }
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    if (job == nullptr || port == nullptr) {
        error = WindowsErrorText(GetLastError());
        if (job != nullptr)
            CloseHandle(job);
        if (port != nullptr)
            CloseHandle(port);
        return false;
    }
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = job;
    association.CompletionPort = port;
    const bool jobReports = SetInformationJobObject(
        job, JobObjectAssociateCompletionPortInformation, &association, sizeof association);

    Processes processes;
    HANDLE first = nullptr;
    HANDLE firstThread = nullptr;
    // No message box for a program Windows cannot start: the reason is told.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    if (url) {
        SHELLEXECUTEINFOW shell{};
        shell.cbSize = sizeof shell;
        shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        const std::wstring file = Wide(program);
        const std::wstring directory = Wide(folder);
        shell.lpFile = file.c_str();
        shell.lpDirectory = directory.c_str();
        shell.nShow = SW_SHOWNORMAL;
        if (ShellExecuteExW(&shell))
            first = shell.hProcess;  // often none: the handler runs elsewhere
        else
            error = WindowsErrorText(GetLastError());
    } else {
        std::wstring line = Wide(commandLine);
        line.push_back(L'\0');
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(Wide(program).c_str(), &line[0], nullptr, nullptr, FALSE, creation,
                           nullptr, Wide(folder).c_str(), &startup, &process)) {
            first = process.hProcess;
            firstThread = process.hThread;
            AssignProcessToJobObject(job, first);
        } else {
            error = WindowsErrorText(GetLastError());
            // Some of the system's messages name the program as "%1".
            for (size_t at = error.find("%1"); at != std::string::npos; at = error.find("%1", at))
                error.replace(at, 2, program);
        }
    }
    SetErrorMode(previousMode);
    if (first == nullptr && (!url || !error.empty())) {
        CloseHandle(port);
        CloseHandle(job);
        return false;
    }
    // It exists and has not run: the earlier trace goes aside now, and the
    // log's length is taken.
    if (!SetTraceAside(tracePath, facts.traceSetAsideTo, error)) {
        error = "the earlier trace " + tracePath + " is in the way: " + error;
        if (firstThread != nullptr) {
            TerminateProcess(first, 1);  // suspended since it was made: it never ran
            CloseHandle(firstThread);
        }
        if (first != nullptr)
            CloseHandle(first);
        CloseHandle(port);
        CloseHandle(job);
        return false;
    }
    facts.logLengthKnown =
        !request.logPath.empty() && fileLength(request.logPath, facts.logLengthAtStart);
    facts.launched = true;
    const DWORD firstId = first != nullptr ? GetProcessId(first) : 0;
    processes.add(firstId, first);

    interruptPort = port;
    SetConsoleCtrlHandler(onControl, TRUE);
    const ULONGLONG startedAt = GetTickCount64();
    if (firstThread != nullptr) {
        ResumeThread(firstThread);
        CloseHandle(firstThread);
    }
    if (request.waiting)
        request.waiting(program);

    bool jobEmpty = false;
    bool lastLook = false;
    HANDLE simulator = nullptr;
    for (;;) {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED detail = nullptr;
        if (GetQueuedCompletionStatus(port, &message, &key, &detail, kLookEveryMs)) {
            if (key == kInterrupted)
                break;
            const DWORD id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail));
            if (key == reinterpret_cast<ULONG_PTR>(job)) {
                if (message == JOB_OBJECT_MSG_NEW_PROCESS)
                    processes.add(id, OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                                                  FALSE, id));
                else if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO)
                    jobEmpty = true;
            }
        }
        if (!facts.simulatorSeen && request.hostPids) {
            const std::vector<unsigned long> ids = request.hostPids(tracePath);
            // The launch's own process when one is named, else the first named.
            for (const unsigned long id : ids)
                if (!facts.simulatorSeen || processes.find(static_cast<DWORD>(id)) != nullptr) {
                    facts.simulatorSeen = true;
                    facts.simulatorPid = id;
                }
            if (facts.simulatorSeen) {
                simulator = processes.find(static_cast<DWORD>(facts.simulatorPid));
                if (simulator == nullptr) {
                    simulator = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                                            FALSE, static_cast<DWORD>(facts.simulatorPid));
                    processes.add(static_cast<DWORD>(facts.simulatorPid), simulator);
                }
                const std::string name = simulator != nullptr ? programOf(simulator) : "";
                if (request.waiting)
                    request.waiting(name.empty() ? "process " + std::to_string(facts.simulatorPid)
                                                 : name);
            }
        }
        if (facts.simulatorSeen && simulator == nullptr) {
            // A process the doctor may not open (another user's, or raised
            // above the doctor's rights): ended when it is no longer listed.
            if (!processListed(static_cast<DWORD>(facts.simulatorPid))) {
                facts.ended = true;
                facts.endSeenByAbsence = true;
                break;
            }
            continue;
        }
        if (facts.simulatorSeen) {
            if (WaitForSingleObject(simulator, 0) == WAIT_OBJECT_0) {
                facts.ended = true;
                DWORD status = 0;
                if (GetExitCodeProcess(simulator, &status)) {
                    facts.exitStatus = status;
                    // An exception Windows ended the program with: NTSTATUS error codes.
                    facts.crashed = (status & 0xC0000000u) == 0xC0000000u;
                }
                break;
            }
            continue;
        }
        // No header yet: every program of the launch, or for a .url a while.
        if (!jobEmpty && jobReports && !url) {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
            if (QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting,
                                          sizeof accounting, nullptr) &&
                accounting.ActiveProcesses == 0)
                jobEmpty = true;  // in case a message was lost
        }
        if (!jobReports && !url)  // without the job's reports, the first process stands for all
            jobEmpty = WaitForSingleObject(first, 0) == WAIT_OBJECT_0;
        const bool over = url ? GetTickCount64() - startedAt > kUrlWaitMs : jobEmpty;
        if (over) {
            if (!lastLook) {  // a header written just before the end
                lastLook = true;
                continue;
            }
            facts.ended = true;
            DWORD status = 0;
            if (!url && GetExitCodeProcess(first, &status)) {
                facts.exitStatus = status;
                facts.crashed = (status & 0xC0000000u) == 0xC0000000u;
            }
            break;
        }
    }
    facts.seconds = static_cast<unsigned long>((GetTickCount64() - startedAt) / 1000);
    SetConsoleCtrlHandler(onControl, FALSE);
    interruptPort = nullptr;
    // The job holds no limit that ends its processes when it closes: what
    // the launch started runs on.
    CloseHandle(port);
    CloseHandle(job);
    return true;
}

}  // namespace doctor
