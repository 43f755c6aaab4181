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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace doctor {

bool Launch(const LaunchRequest& request, LaunchFacts& facts, std::string& error)
{
    facts = LaunchFacts();
    facts.started = request.given;
    const std::string program = AbsolutePath(request.given);
    if (access(program.c_str(), X_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!SetTraceAside(request.tracePath, facts.traceSetAsideTo, error)) {
        error = "the earlier trace " + request.tracePath + " is in the way: " + error;
        return false;
    }
    struct stat log {};
    if (!request.logPath.empty()) {
        if (stat(request.logPath.c_str(), &log) != 0)
            facts.logLengthKnown = errno == ENOENT;  // none yet: it starts at 0
        else if (S_ISREG(log.st_mode)) {
            facts.logLengthKnown = true;
            facts.logLengthAtStart = static_cast<std::uint64_t>(log.st_size);
        }
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : request.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string folder = FolderOf(program);
    // The child reports a failed start through a pipe closed on exec.
    int report[2];
    if (pipe(report) != 0) {
        error = std::strerror(errno);
        return false;
    }
#if defined(__linux__)
    // The programs it starts, once orphaned, become the doctor's children,
    // so that a launcher that quits is waited through.
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
    std::fflush(stdout);
    const auto startedAt = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        error = std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        fcntl(report[1], F_SETFD, fcntl(report[1], F_GETFD) | FD_CLOEXEC);
        int failure = 0;
        if (chdir(folder.c_str()) != 0 ||
            setenv(connector::kTraceVariable, request.tracePath.c_str(), 1) != 0)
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
    if (failed) {
        waitpid(child, nullptr, 0);
        error = std::strerror(failure);
        return false;
    }
    facts.launched = true;
    if (request.waiting)
        request.waiting(program);
    // Every program of the launch, each with its status: the simulator's is
    // the one the trace names, else the program started.
    int childStatus = 0;
    std::vector<std::pair<pid_t, int>> ended;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            break;
        if (done == child)
            childStatus = status;
        ended.emplace_back(done, status);
    }
    facts.seconds = static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::seconds>(
                                                   std::chrono::steady_clock::now() - startedAt)
                                                   .count());
    facts.ended = true;
    int status = childStatus;
    if (request.hostPids) {
        for (const unsigned long id : request.hostPids(request.tracePath)) {
            facts.simulatorSeen = true;
            facts.simulatorPid = id;
            for (const auto& process : ended)
                if (static_cast<unsigned long>(process.first) == id)
                    status = process.second;
        }
    }
    if (WIFSIGNALED(status)) {
        facts.crashed = true;
        facts.exitStatus = 128u + static_cast<unsigned long>(WTERMSIG(status));
    } else {
        facts.exitStatus = static_cast<unsigned long>(WEXITSTATUS(status));
    }
    return true;
}

void StopWaiting() {}

}  // namespace doctor
