// Launch mode on Windows: what was given started in a job object whose
// completion port reports each process's start and end, the simulator told
// by the process ID the trace's header names. See Launch.h.

#include "Launch.h"

#include "Evidence.h"
#include "FileChecks.h"
#include "Places.h"
#include "Trace.h"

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
// What the doctor asks of a process of the launch: to wait for it and to
// read its name and exit status.
constexpr DWORD kWaitRights = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;

// The port of the Launch that waits, for Ctrl+C's handler (another thread).
HANDLE volatile interruptPort = nullptr;

BOOL WINAPI onControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;  // closing the window ends the doctor, never what it started
    StopWaiting();
    return TRUE;
}

// What to start: a program with its command line in a folder, or a .url
// that the shell opens.
struct Start {
    std::string program;
    std::string commandLine;
    std::string folder;
    DWORD creation = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP;
    bool url = false;
};

// What `request` starts: a shortcut's target with its arguments and start
// folder, a batch file through cmd.exe in a console of its own, a program.
bool startOf(const LaunchRequest& request, Start& start, std::string& error)
{
    start.program = AbsolutePath(request.given);
    if (NameEndsWith(start.program, ".lnk")) {
        std::string target;
        if (!ReadShortcut(start.program, target, start.commandLine, start.folder, error)) {
            error = "the shortcut cannot be followed: " + error;
            return false;
        }
        start.program = target;
    }
    start.url = NameEndsWith(start.program, ".url");
    if (NameEndsWith(start.program, ".bat") || NameEndsWith(start.program, ".cmd")) {
        for (const std::string& argument : request.arguments) {
            if (argument.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
                error = "an argument with a line break cannot be handed to a batch file";
                return false;
            }
        }
        const std::vector<std::string> system = SystemFolders(sizeof(void*) * 8);
        if (system.empty()) {
            error = WindowsErrorText(GetLastError());
            return false;
        }
        const std::string cmd = system.front() + "\\cmd.exe";
        start.commandLine = BatchCommandLine(cmd, start.program, request.arguments, start.commandLine);
        start.folder = FolderOf(start.program);
        start.program = cmd;
        start.creation |= CREATE_NEW_CONSOLE;
    } else if (!start.url) {
        std::string line = QuotedArgument(start.program);
        if (!start.commandLine.empty())
            line += " " + start.commandLine;
        for (const std::string& argument : request.arguments)
            line += " " + QuotedArgument(argument);
        start.commandLine = line;
    }
    if (start.folder.empty())
        start.folder = FolderOf(start.program);
    return true;
}

// A job whose completion port reports its processes (`reports`, when the
// system allows it), and the processes of the launch, each opened when the
// job reported it, so that its exit status can be had after it ended.
struct Job {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    bool reports = false;
    HANDLE first = nullptr;  // what was started; none for a .url, often
    std::vector<std::pair<DWORD, HANDLE>> processes;

    Job()
    {
        JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{job, port};
        reports = job != nullptr && port != nullptr &&
                  SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation,
                                          &association, sizeof association);
    }
    ~Job()
    {
        // The job holds no limit that ends its processes when it closes:
        // what the launch started runs on.
        for (const auto& process : processes)
            CloseHandle(process.second);
        for (HANDLE handle : {port, job})
            if (handle != nullptr)
                CloseHandle(handle);
    }
    HANDLE find(DWORD id) const
    {
        for (const auto& process : processes)
            if (process.first == id)
                return process.second;
        return nullptr;
    }
    // The process `id`, opened now unless it already is; null when it may not be.
    HANDLE open(DWORD id)
    {
        HANDLE process = find(id);
        if (process == nullptr && (process = OpenProcess(kWaitRights, FALSE, id)) != nullptr)
            processes.emplace_back(id, process);
        return process;
    }
};

// Starts `start` in `job`, suspended (a .url through the shell, outside the
// job): job.first and its first thread in `thread`. False, with the reason.
bool startIn(const Start& start, Job& job, HANDLE& thread, std::string& error)
{
    // No message box for a program Windows cannot start: the reason is told.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const std::wstring program = Wide(start.program);
    const std::wstring folder = Wide(start.folder);
    BOOL started = FALSE;
    if (start.url) {
        SHELLEXECUTEINFOW shell{};
        shell.cbSize = sizeof shell;
        shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        shell.lpFile = program.c_str();
        shell.lpDirectory = folder.c_str();
        shell.nShow = SW_SHOWNORMAL;
        started = ShellExecuteExW(&shell);
        job.first = started ? shell.hProcess : nullptr;
    } else {
        std::wstring line = Wide(start.commandLine) + L'\0';
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        started = CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE,
                                 start.creation, nullptr, folder.c_str(), &startup, &process);
        job.first = process.hProcess;
        thread = process.hThread;
        if (started)
            AssignProcessToJobObject(job.job, job.first);
    }
    if (job.first != nullptr)
        job.processes.emplace_back(GetProcessId(job.first), job.first);
    const DWORD failure = started ? 0 : GetLastError();
    SetErrorMode(previousMode);
    if (!started) {
        error = WindowsErrorText(failure);
        // Some of the system's messages name the program as "%1".
        for (size_t at = error.find("%1"); at != std::string::npos; at = error.find("%1", at))
            error.replace(at, 2, start.program);
    }
    return started;
}

// The exit status of the ended `process`, and whether Windows ended it for
// an exception (an NTSTATUS error code).
void recordExit(HANDLE process, LaunchFacts& facts)
{
    DWORD status = 0;
    if (process != nullptr && GetExitCodeProcess(process, &status)) {
        facts.exitStatus = status;
        facts.crashed = (status & 0xC0000000u) == 0xC0000000u;
    }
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

// The wait of one launch, step by step.
struct Wait {
    const LaunchRequest& request;
    const std::string& trace;
    const Start& start;
    LaunchFacts& facts;
    Job& job;
    const ULONGLONG startedAt = GetTickCount64();
    bool jobEmpty = false;
    HANDLE simulator = nullptr;

    // The next report of the job, or none within kLookEveryMs. False on Ctrl+C.
    bool nextReport()
    {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED detail = nullptr;
        if (!GetQueuedCompletionStatus(job.port, &message, &key, &detail, kLookEveryMs))
            return true;
        if (key == kInterrupted)
            return false;
        const DWORD id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail));
        if (key == reinterpret_cast<ULONG_PTR>(job.job) && message == JOB_OBJECT_MSG_NEW_PROCESS)
            job.open(id);
        else if (key == reinterpret_cast<ULONG_PTR>(job.job))
            jobEmpty = jobEmpty || message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO;
        return true;
    }

    // Whether the trace's header has named the simulator by now.
    bool simulatorNamed()
    {
        if (facts.simulatorSeen || !request.hostPids)
            return facts.simulatorSeen;
        facts.simulatorPid = SimulatorAmong(request.hostPids(trace), [&](unsigned long id) {
            return job.find(static_cast<DWORD>(id)) != nullptr;
        });
        facts.simulatorSeen = facts.simulatorPid != 0;
        if (!facts.simulatorSeen)
            return false;
        simulator = job.open(static_cast<DWORD>(facts.simulatorPid));
        const std::string name = simulator != nullptr ? programOf(simulator) : "";
        if (request.waiting)
            request.waiting(name.empty() ? "process " + std::to_string(facts.simulatorPid) : name);
        return true;
    }

    static std::string programOf(HANDLE process)
    {
        wchar_t name[MAX_PATH * 4];
        DWORD length = MAX_PATH * 4;
        return QueryFullProcessImageNameW(process, 0, name, &length) ? Utf8(name, length)
                                                                      : std::string();
    }

    // Whether the simulator has ended. One the doctor may not open (another
    // user's, or raised above the doctor's rights) has when it is no longer
    // listed.
    bool simulatorEnded()
    {
        if (simulator != nullptr) {
            if (WaitForSingleObject(simulator, 0) != WAIT_OBJECT_0)
                return false;
            recordExit(simulator, facts);
        } else if (processListed(static_cast<DWORD>(facts.simulatorPid))) {
            return false;
        } else {
            facts.endSeenByAbsence = true;
        }
        facts.ended = true;
        return true;
    }

    // With no header yet: whether every program of the launch has ended, or
    // for a .url, whether its time is up.
    bool launchOver()
    {
        if (start.url)
            return GetTickCount64() - startedAt > kUrlWaitMs;
        if (!job.reports)  // the first process stands for all
            return WaitForSingleObject(job.first, 0) == WAIT_OBJECT_0;
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        if (!jobEmpty && QueryInformationJobObject(job.job, JobObjectBasicAccountingInformation,
                                                   &accounting, sizeof accounting, nullptr))
            jobEmpty = accounting.ActiveProcesses == 0;  // in case a message was lost
        return jobEmpty;
    }

    // Waits until the simulator or the launch ends, or Ctrl+C.
    void run()
    {
        bool lastLook = false;  // for a header written just before the end
        while (nextReport()) {
            if (simulatorNamed()) {
                if (simulatorEnded())
                    return;
            } else if (launchOver() && !lastLook) {
                lastLook = true;
            } else if (lastLook) {
                facts.ended = true;
                if (!start.url)
                    recordExit(job.first, facts);
                return;
            }
        }
    }
};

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
    Start start;
    if (!startOf(request, start, error))
        return false;
    const std::string trace = TraceForRun(request, facts, error);
    if (trace.empty())
        return false;
    // The program inherits the doctor's environment, with the trace's full
    // name in UTF-16: the library opens it by that name, whatever script
    // the folder's name is in.
    Job job;
    if (!SetEnvironmentVariableW(Wide(connector::kTraceVariable).c_str(), Wide(trace).c_str()) ||
        job.job == nullptr || job.port == nullptr) {
        error = WindowsErrorText(GetLastError());
        return false;
    }
    HANDLE thread = nullptr;
    if (!startIn(start, job, thread, error))
        return false;
    // It exists and has not run: the earlier trace goes aside now.
    if (!ReadyForRun(request, trace, facts, error)) {
        if (thread != nullptr) {
            TerminateProcess(job.first, 1);  // suspended since it was made: it never ran
            CloseHandle(thread);
        }
        return false;
    }
    facts.launched = true;
    interruptPort = job.port;
    SetConsoleCtrlHandler(onControl, TRUE);
    Wait wait{request, trace, start, facts, job};
    if (thread != nullptr) {
        ResumeThread(thread);
        CloseHandle(thread);
    }
    if (request.waiting)
        request.waiting(start.program);
    wait.run();
    facts.seconds = static_cast<unsigned long>((GetTickCount64() - wait.startedAt) / 1000);
    SetConsoleCtrlHandler(onControl, FALSE);
    interruptPort = nullptr;
    return true;
}

}  // namespace doctor
