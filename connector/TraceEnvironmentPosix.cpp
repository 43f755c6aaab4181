// The trace's platform on POSIX systems: getenv, getcwd for the absolute
// form of the trace's file name, fopen, and dladdr for the file the library
// was loaded from. There is no debugger channel.

#include "TraceEnvironment.h"

#include "Texts.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <string.h>  // strnlen
#include <unistd.h>

namespace connector {

namespace {

// Any address inside this library identifies it.
const char ownAddress = 0;

// Copies `name` and its NUL into `buffer`: false unless it is absolute and fits.
bool copyAbsolute(const char* name, char* buffer, int size)
{
    const size_t length = std::strlen(name);
    if (name[0] != '/' || length >= static_cast<size_t>(size))
        return false;
    std::memcpy(buffer, name, length + 1);
    return true;
}

long long millisecondsOf(const timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

}  // namespace

bool ReadEnvironmentVariable(const char* name, char* buffer, int size)
{
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0')
        return false;
    const size_t length = ::strnlen(value, static_cast<size_t>(size));
    if (length >= static_cast<size_t>(size))
        return false;
    std::memcpy(buffer, value, length + 1);
    return true;
}

bool MakeAbsolutePath(const char* name, char* buffer, int size)
{
    // Not realpath(), which needs the file to exist already.
    const size_t nameLength = ::strnlen(name, static_cast<size_t>(size));
    size_t used = 0;
    if (name[0] != '/') {
        if (::getcwd(buffer, static_cast<size_t>(size)) == nullptr)
            return false;
        used = std::strlen(buffer);
        if (used == 0 || buffer[used - 1] != '/')
            buffer[used++] = '/';  // getcwd left room for its NUL
    }
    if (used + nameLength >= static_cast<size_t>(size))
        return false;
    std::memcpy(buffer + used, name, nameLength + 1);
    return true;
}

std::FILE* OpenForAppending(const FileNameChar* name)
{
    return std::fopen(name, "at");
}

bool FindOwnFile(char* buffer, int size)
{
    Dl_info info;
    if (::dladdr(&ownAddress, &info) == 0 || info.dli_fname == nullptr)
        return false;
    const size_t length = ::strnlen(info.dli_fname, static_cast<size_t>(size - 1));
    std::memcpy(buffer, info.dli_fname, length);
    buffer[length] = '\0';
    return true;
}

unsigned AnsiCodePage()
{
    return kTraceUtf8CodePage;
}

unsigned long ProcessIdentifier()
{
    return static_cast<unsigned long>(::getpid());
}

bool FindProcessStart(TraceTime& started)
{
    // Field 22 of /proc/self/stat is the start in clock ticks after boot;
    // the name before it, in parentheses, may hold spaces and parentheses.
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    if (file == nullptr)
        return false;
    char stat[1024];
    const size_t length = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    stat[length] = '\0';
    const char* field = std::strrchr(stat, ')');
    // Fields 3 to 21 follow the name, then the start.
    for (int skipped = 0; field != nullptr && skipped < 20; ++skipped)
        field = std::strchr(field + 1, ' ');
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec now, sinceBoot;
    if (field == nullptr || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return false;
    const unsigned long long ticks = std::strtoull(field + 1, nullptr, 10);
    const long long startedAfterBoot = static_cast<long long>(ticks) * 1000 / ticksPerSecond;
    const long long milliseconds =
        millisecondsOf(now) - (millisecondsOf(sinceBoot) - startedAfterBoot);
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm calendar;
    if (milliseconds < 0 || ::gmtime_r(&seconds, &calendar) == nullptr)
        return false;
    started = {static_cast<unsigned>(calendar.tm_year + 1900),
               static_cast<unsigned>(calendar.tm_mon + 1),
               static_cast<unsigned>(calendar.tm_mday),
               static_cast<unsigned>(calendar.tm_hour),
               static_cast<unsigned>(calendar.tm_min),
               static_cast<unsigned>(calendar.tm_sec),
               static_cast<unsigned>(milliseconds % 1000)};
    return true;
}

bool FindProgramFile(char* buffer, int size)
{
    const ssize_t length = ::readlink("/proc/self/exe", buffer, static_cast<size_t>(size));
    if (length <= 0 || length >= size)
        return false;
    buffer[length] = '\0';
    return buffer[0] == '/';
}

bool FindCurrentFolder(char* buffer, int size)
{
    return ::getcwd(buffer, static_cast<size_t>(size)) != nullptr && buffer[0] == '/';
}

bool FindOwnFileUtf8(char* buffer, int size)
{
    Dl_info info;
    if (::dladdr(&ownAddress, &info) == 0 || info.dli_fname == nullptr)
        return false;
    char* absolute = ::realpath(info.dli_fname, nullptr);
    const bool found = copyAbsolute(absolute != nullptr ? absolute : info.dli_fname, buffer, size);
    std::free(absolute);
    return found;
}

void SendToDebugger(const char*) {}

}  // namespace connector
