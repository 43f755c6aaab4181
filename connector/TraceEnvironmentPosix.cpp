// The trace's platform on POSIX systems: getenv, getcwd for the absolute
// form of the trace's file name, fopen, and dladdr for the file the library
// was loaded from. There is no debugger channel.

#include "TraceEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string.h>  // strnlen
#include <unistd.h>

namespace connector {

namespace {

// Any address inside this library identifies it.
const char ownAddress = 0;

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

void SendToDebugger(const char*) {}

}  // namespace connector
