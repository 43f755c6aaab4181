// What launch mode shares on every system: paths, the earlier trace set
// aside, command lines. The start and the wait are in LaunchWin32.cpp and
// LaunchPosix.cpp. See Launch.h.

#include "Launch.h"

#include "Evidence.h"
#include "FileChecks.h"

#include <cstdlib>
#include <vector>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace doctor {

namespace {

// Past this many earlier traces something is wrong; the player is told.
constexpr int kMaxPreviousTraces = 999;

// The first name <stem><middle>.N.txt beside `trace` (<stem><middle>.txt
// for N = 1) that no file has, from N = `first` on; empty when none is free.
std::string freeName(const std::string& trace, const char* middle, int first)
{
    const std::string stem = trace.substr(0, trace.size() - (trace.size() >= 4 ? 4 : 0)) + middle;
    for (int number = first; number <= kMaxPreviousTraces; ++number) {
        const std::string candidate =
            stem + (number == 1 ? std::string() : "." + std::to_string(number)) + ".txt";
        if (!Exists(candidate))
            return candidate;
    }
    return std::string();
}

// Text inside a pair of quotes on cmd.exe's command line: every character
// is taken as it is there but %, which would expand a variable, and a
// quote, which ends the pair. A % becomes %%cd:~,%, which cmd.exe reads as
// a % that starts no variable followed by an empty expansion.
std::string insideQuotes(const std::string& text)
{
    std::string result;
    for (const char c : text) {
        if (c == '%')
            result += "%%cd:~,%";
        else if (c == '"')
            result += "\"\"";
        else
            result += c;
    }
    return result;
}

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

std::string BatchArgument(const std::string& argument)
{
    // The backslashes at its end doubled, for the programs the batch file
    // hands it to.
    if (!argument.empty() && argument.find_first_of(" \t\"&|<>^%!(),;=") == std::string::npos)
        return argument;
    size_t backslashes = 0;
    while (backslashes < argument.size() && argument[argument.size() - 1 - backslashes] == '\\')
        ++backslashes;
    return "\"" + insideQuotes(argument) + std::string(backslashes, '\\') + "\"";
}

std::string BatchCommandLine(const std::string& cmd, const std::string& batch,
                             const std::vector<std::string>& arguments,
                             const std::string& rawArguments)
{
    // cmd.exe /d /v:off /s /c ""C:\My Sim\start.bat" "an argument""
    std::string command = "\"" + insideQuotes(batch) + "\"";
    if (!rawArguments.empty())
        command += " " + rawArguments;
    for (const std::string& argument : arguments)
        command += " " + BatchArgument(argument);
    return "\"" + cmd + "\" /d /v:off /s /c \"" + command + "\"";
}

std::string AbsolutePath(const std::string& path)
{
    if (!Exists(path)) {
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

std::string FreeTraceName(const std::string& trace)
{
    return freeName(trace, "", 2);
}

std::string TraceForRun(const LaunchRequest& request, LaunchFacts& facts, std::string& error)
{
    if (!HeldOpen(request.tracePath))
        return request.tracePath;
    facts.traceInstead = FreeTraceName(request.tracePath);
    if (facts.traceInstead.empty())
        error = "the earlier trace " + request.tracePath +
                " is held open by another program, and no other name is free";
    return facts.traceInstead;
}

bool ReadyForRun(const LaunchRequest& request, const std::string& trace, LaunchFacts& facts,
                 std::string& error)
{
    PathFacts log;
    facts.logLengthKnown = !request.logPath.empty() && Examine(request.logPath, log) && !log.folder;
    facts.logLengthAtStart = log.size;
    if (!IsFile(trace))
        return true;
    const std::string aside = freeName(trace, ".previous", 1);
    if (aside.empty())
        error = "there are " + std::to_string(kMaxPreviousTraces) +
                " earlier traces beside it already";
    else if (RenameFile(trace, aside, error)) {
        facts.traceSetAsideTo = aside;
        return true;
    }
    error = "the earlier trace " + trace + " is in the way: " + error;
    return false;
}

unsigned long SimulatorAmong(const std::vector<unsigned long>& ids,
                             const std::function<bool(unsigned long)>& ofTheLaunch)
{
    unsigned long simulator = ids.empty() ? 0 : ids.front();
    for (const unsigned long id : ids)
        if (ofTheLaunch(id))
            simulator = id;
    return simulator;
}

}  // namespace doctor
