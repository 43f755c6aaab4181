// Check.h - the checks of the test programs that report line by line: each
// check prints "ok" or "FAIL" and what it checked; the program's exit status
// is 1 when any failed.

#ifndef TESTS_SUPPORT_CHECK_H
#define TESTS_SUPPORT_CHECK_H

#include <cstdio>
#include <string>

namespace testsupport {

inline int failures = 0;

inline void check(bool holds, const std::string& what)
{
    std::printf("%s: %s\n", holds ? "ok  " : "FAIL", what.c_str());
    if (!holds)
        ++failures;
}

}  // namespace testsupport

#endif
