// ReaderCheck.h - how the fuzzers of the doctor's file readers report a
// broken promise: a message, then abort, which libFuzzer saves as a finding.

#ifndef TESTS_FUZZ_READERCHECK_H
#define TESTS_FUZZ_READERCHECK_H

#include <cstdio>
#include <cstdlib>

#define READER_REQUIRE(condition, message)                          \
    do {                                                            \
        if (!(condition)) {                                         \
            std::fprintf(stderr, "broken promise: %s\n", message);  \
            std::abort();                                           \
        }                                                           \
    } while (false)

#endif
