// Launch mode on POSIX systems (the native build's tests): the program is
// forked and executed, and the doctor, as the subreaper of what it starts,
// waits for it and every program it started. There are no shortcuts or
// batch files here, and no Ctrl+C report. See Launch.h.

#include "Launch.h"

#include "Evidence.h"
#include "Trace.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace doctor {

namespace {

// Starts `program` with the request's arguments in its own folder, with the
// trace variable naming `trace`: its process ID, or -1 with the reason in
// `error`. The child reports a failed start through a pipe closed on exec.
pid_t start(const std::string& program, const LaunchRequest& request, const std::string& trace,
            std::string& error)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : request.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string folder = FolderOf(program);
    int report[2];
    if (pipe(report) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        fcntl(report[1], F_SETFD, fcntl(report[1], F_GETFD) | FD_CLOEXEC);
        if (chdir(folder.c_str()) == 0 && setenv(connector::kTraceVariable, trace.c_str(), 1) == 0)
            execv(program.c_str(), argv.data());
        const int failure = errno;
        (void)!write(report[1], &failure, sizeof failure);
        _exit(127);
    }
    int failure = child < 0 ? errno : 0;
    close(report[1]);
    if (child > 0 && read(report[0], &failure, sizeof failure) == sizeof failure)
        waitpid(child, nullptr, 0);
    close(report[0]);
    if (failure == 0)
        return child;
    error = std::strerror(failure);
    return -1;
}

// Waits for every program of the launch to end: each one's ID and status.
std::vector<std::pair<pid_t, int>> waitForAll()
{
    std::vector<std::pair<pid_t, int>> ended;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done >= 0)
            ended.emplace_back(done, status);
        else if (errno != EINTR)
            return ended;
    }
}

}  // namespace

bool Launch(const LaunchRequest& request, LaunchFacts& facts, std::string& error)
{
    facts = LaunchFacts();
    facts.started = request.given;
    const std::string program = AbsolutePath(request.given);
    if (access(program.c_str(), X_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const std::string trace = TraceForRun(request, facts, error);
    if (trace.empty() || !ReadyForRun(request, trace, facts, error))
        return false;
#if defined(__linux__)
    // The programs it starts, once orphaned, become the doctor's children,
    // so that a launcher that quits is waited through.
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
    const auto startedAt = std::chrono::steady_clock::now();
    const pid_t child = start(program, request, trace, error);
    if (child < 0)
        return false;
    facts.launched = true;
    if (request.waiting)
        request.waiting(program);
    const std::vector<std::pair<pid_t, int>> ended = waitForAll();
    facts.seconds = static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::seconds>(
                                                   std::chrono::steady_clock::now() - startedAt)
                                                   .count());
    facts.ended = true;
    // The simulator's status: the process the trace names, else the child's.
    const auto statusOf = [&](unsigned long id) {
        for (const auto& process : ended)
            if (static_cast<unsigned long>(process.first) == id)
                return &process.second;
        return static_cast<const int*>(nullptr);
    };
    const auto ofTheLaunch = [&](unsigned long id) { return statusOf(id) != nullptr; };
    if (request.hostPids)
        facts.simulatorPid = SimulatorAmong(request.hostPids(trace), ofTheLaunch);
    facts.simulatorSeen = facts.simulatorPid != 0;
    const int* named = statusOf(facts.simulatorPid);
    if (named == nullptr)
        named = statusOf(static_cast<unsigned long>(child));
    const int status = named != nullptr ? *named : 0;
    facts.crashed = WIFSIGNALED(status);
    facts.exitStatus = facts.crashed ? 128u + static_cast<unsigned long>(WTERMSIG(status))
                                     : static_cast<unsigned long>(WEXITSTATUS(status));
    return true;
}

void StopWaiting() {}

}  // namespace doctor
