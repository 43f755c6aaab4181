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

// The port of the Launch that waits, for Ctrl+C's handler (another thread).
HANDLE volatile interruptPort = nullptr;

BOOL WINAPI onControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;  // closing the window ends the doctor, never what it started
    StopWaiting();
    return TRUE;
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

std::string programOf(HANDLE process)
{
    wchar_t name[MAX_PATH * 4];
    DWORD length = MAX_PATH * 4;
    return QueryFullProcessImageNameW(process, 0, name, &length) ? Utf8(name, length) : "";
}

// One launch: what it starts, the job whose port reports its processes,
// each process opened when the job reports it (so that its exit status can
// be had after it ended), and the wait, step by step.
struct Run {
    const LaunchRequest& request;
    LaunchFacts& facts;
    std::string program, commandLine, folder, trace;
    DWORD creation = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP;
    bool url = false;
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    bool jobReports = false;
    bool jobEmpty = false;
    HANDLE first = nullptr;  // what was started; often none for a .url
    HANDLE simulator = nullptr;
    std::vector<std::pair<DWORD, HANDLE>> processes;
    ULONGLONG startedAt = 0;

    Run(const LaunchRequest& asked, LaunchFacts& found) : request(asked), facts(found) {}
    ~Run()
    {
        // The job holds no limit that ends its processes when it closes:
        // what the launch started runs on.
        for (const auto& process : processes)
            CloseHandle(process.second);
        for (HANDLE handle : {port, job})
            if (handle != nullptr)
                CloseHandle(handle);
    }

    // What is started: a shortcut's target with its arguments and start
    // folder, a batch file through cmd.exe in a console of its own, a
    // program, or a .url that the shell opens.
    bool resolve(std::string& error)
    {
        program = AbsolutePath(request.given);
        if (NameEndsWith(program, ".lnk")) {
            std::string target;
            if (!ReadShortcut(program, target, commandLine, folder, error)) {
                error = "the shortcut cannot be followed: " + error;
                return false;
            }
            program = target;
        }
        url = NameEndsWith(program, ".url");
        if (NameEndsWith(program, ".bat") || NameEndsWith(program, ".cmd"))
            return resolveBatch(error);
        std::string line = QuotedArgument(program);
        if (!commandLine.empty())
            line += " " + commandLine;
        for (const std::string& argument : request.arguments)
            line += " " + QuotedArgument(argument);
        commandLine = line;
        folder = folder.empty() ? FolderOf(program) : folder;
        return true;
    }

    bool resolveBatch(std::string& error)
    {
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
        // A shortcut's arguments, as written, go first.
        commandLine = BatchCommandLine(cmd, program, request.arguments, commandLine);
        folder = FolderOf(program);
        program = cmd;
        creation |= CREATE_NEW_CONSOLE;
        return true;
    }

    // Starts it in the job, suspended, its first thread in `thread` (a .url
    // through the shell, outside the job). False, with the reason.
    bool start(HANDLE& thread, std::string& error)
    {
        JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{job, port};
        jobReports = SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation,
                                             &association, sizeof association);
        // No message box for a program Windows cannot start: the reason is told.
        const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        const std::wstring file = Wide(program);
        const std::wstring directory = Wide(folder);
        SHELLEXECUTEINFOW shell{};
        shell.cbSize = sizeof shell;
        shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        shell.lpFile = file.c_str();
        shell.lpDirectory = directory.c_str();
        shell.nShow = SW_SHOWNORMAL;
        std::wstring line = Wide(commandLine) + L'\0';
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        const BOOL started = url ? ShellExecuteExW(&shell)
                                 : CreateProcessW(file.c_str(), &line[0], nullptr, nullptr, FALSE,
                                                  creation, nullptr, directory.c_str(), &startup,
                                                  &process);
        const DWORD failure = started ? 0 : GetLastError();
        SetErrorMode(previousMode);
        first = url ? shell.hProcess : process.hProcess;
        thread = process.hThread;
        if (!started) {
            error = WindowsErrorText(failure);
            // Some of the system's messages name the program as "%1".
            for (size_t at = error.find("%1"); at != std::string::npos; at = error.find("%1", at))
                error.replace(at, 2, program);
            return false;
        }
        if (!url)
            AssignProcessToJobObject(job, first);
        if (first != nullptr)
            processes.emplace_back(GetProcessId(first), first);
        return true;
    }

    HANDLE find(DWORD id) const
    {
        for (const auto& process : processes)
            if (process.first == id)
                return process.second;
        return nullptr;
    }

    // The process `id`, opened now unless it is already; null when it may not be.
    HANDLE open(DWORD id)
    {
        HANDLE process = find(id);
        if (process == nullptr &&
            (process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id)))
            processes.emplace_back(id, process);
        return process;
    }

    // Takes the next report of the job, or none within kLookEveryMs. False on Ctrl+C.
    bool nextReport()
    {
        DWORD message = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED detail = nullptr;
        if (!GetQueuedCompletionStatus(port, &message, &key, &detail, kLookEveryMs))
            return true;
        if (key != reinterpret_cast<ULONG_PTR>(job))
            return key != kInterrupted;
        if (message == JOB_OBJECT_MSG_NEW_PROCESS)
            open(static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail)));
        jobEmpty = jobEmpty || message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO;
        return true;
    }

    // Whether the trace's header has named the simulator by now.
    bool simulatorNamed()
    {
        if (facts.simulatorSeen || !request.hostPids)
            return facts.simulatorSeen;
        facts.simulatorPid = SimulatorAmong(request.hostPids(trace), [&](unsigned long id) {
            return find(static_cast<DWORD>(id)) != nullptr;
        });
        facts.simulatorSeen = facts.simulatorPid != 0;
        if (!facts.simulatorSeen)
            return false;
        simulator = open(static_cast<DWORD>(facts.simulatorPid));
        const std::string name = simulator != nullptr ? programOf(simulator) : "";
        if (request.waiting)
            request.waiting(name.empty() ? "process " + std::to_string(facts.simulatorPid) : name);
        return true;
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
        if (url)
            return GetTickCount64() - startedAt > kUrlWaitMs;
        if (!jobReports)  // the first process stands for all
            return WaitForSingleObject(first, 0) == WAIT_OBJECT_0;
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        if (!jobEmpty && QueryInformationJobObject(job, JobObjectBasicAccountingInformation,
                                                   &accounting, sizeof accounting, nullptr))
            jobEmpty = accounting.ActiveProcesses == 0;  // in case a message was lost
        return jobEmpty;
    }

    // Waits until the simulator or the launch ends, or Ctrl+C.
    void wait()
    {
        bool lastLook = false;  // for a header written just before the end
        while (nextReport()) {
            if (simulatorNamed()) {
                if (simulatorEnded())
                    return;
            } else if (lastLook) {
                facts.ended = true;
                if (!url)
                    recordExit(first, facts);
                return;
            } else {
                lastLook = launchOver();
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
    Run run(request, facts);
    if (!run.resolve(error) || (run.trace = TraceForRun(request, facts, error)).empty())
        return false;
    // The program inherits the doctor's environment, with the trace's full
    // name in UTF-16: the library opens it by that name, whatever script
    // the folder's name is in.
    const std::wstring variable = Wide(connector::kTraceVariable);
    if (!SetEnvironmentVariableW(variable.c_str(), Wide(run.trace).c_str()) ||
        run.job == nullptr || run.port == nullptr) {
        error = WindowsErrorText(GetLastError());
        return false;
    }
    HANDLE thread = nullptr;
    if (!run.start(thread, error))
        return false;
    // It exists and has not run: the earlier trace goes aside now.
    if (!ReadyForRun(request, run.trace, facts, error)) {
        if (thread != nullptr) {
            TerminateProcess(run.first, 1);  // suspended since it was made: it never ran
            CloseHandle(thread);
        }
        return false;
    }
    facts.launched = true;
    interruptPort = run.port;
    SetConsoleCtrlHandler(onControl, TRUE);
    run.startedAt = GetTickCount64();
    if (thread != nullptr) {
        ResumeThread(thread);
        CloseHandle(thread);
    }
    if (request.waiting)
        request.waiting(run.program);
    run.wait();
    facts.seconds = static_cast<unsigned long>((GetTickCount64() - run.startedAt) / 1000);
    SetConsoleCtrlHandler(onControl, FALSE);
    interruptPort = nullptr;
    return true;
}

}  // namespace doctor
