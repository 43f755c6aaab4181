// The engine's version, or a guess from the engine's configuration file when
// no connected engine can answer.

#include "Connector.h"

#include <cstdio>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace connector {

namespace {

constexpr float kProbedVersion = 3.0f;

// Windows will not open a directory as a file; POSIX systems will. A
// directory of the probe's name is no configuration file on either.
bool isDirectory(std::FILE* file)
{
#if defined(_WIN32)
    (void)file;
    return false;
#else
    struct stat status;
    return ::fstat(::fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
#endif
}

}  // namespace

float GetKelvaraVersion()
{
    const GetVersionKelvara3Entry getVersion = connectorState.entries.GetVersionKelvara3;
    if (getVersion != nullptr)
        return getVersion();
    // Only whether the file opens (as a file) counts; nothing is read from it.
    std::FILE* probe = std::fopen(kVersionProbeFile, "rb");
    if (probe == nullptr)
        return 0.0f;
    const bool found = !isDirectory(probe);
    std::fclose(probe);
    return found ? kProbedVersion : 0.0f;
}

}  // namespace connector
