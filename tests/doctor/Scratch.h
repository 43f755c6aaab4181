// A name for a test's own file or folder in the temporary folder, with the
// process's ID in it: ctest runs each test as a process of its own, several
// at once, and the build folders of other configurations may be testing at
// the same time, so a fixed name would be written by two tests at once.
#pragma once

#include <gtest/gtest.h>

#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

inline std::string ScratchPath(const std::string& name)
{
#if defined(_WIN32)
    const long id = _getpid();
#else
    const long id = static_cast<long>(getpid());
#endif
    return ::testing::TempDir() + std::to_string(id) + "-" + name;
}
