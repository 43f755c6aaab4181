// FuzzEngine.h - a sound engine that lives in the fuzzer's own process,
// behind the connector's module-lookup seam.
//
// It checks every call it receives against what the library promises an
// engine: each path is NUL-terminated within 512 bytes and begins with the
// directory in force (or is empty, from a null name); a guarded entry only sees numbers inside its limits.
// A broken promise aborts at once, so the fuzzer keeps the input. Each entry
// records the call and returns the result the fuzzer chose for it.

#ifndef TESTS_FUZZ_FUZZENGINE_H
#define TESTS_FUZZ_FUZZENGINE_H

#include <string>

namespace fuzzengine {

struct Call {
    int entry = 0;     // 1 to 14
    int argCount = 0;  // integer arguments in args, the path left out
    int args[7] = {};
    bool hasPath = false;
    std::string path;  // the path's text as it was during the call
    void* vesselHandle = nullptr;
};

struct Engine {
    bool loaded = true;
    unsigned missingEntries = 0;  // bit n-1 set: entry n is not exported
    int result = 0;               // what the next call answers
    float version = 0.0f;         // what the version entry answers
    // The directory the host has in force, as the fuzzer's own model knows
    // it: every path the engine receives must begin with it.
    std::string directory;
    int callCount = 0;
    Call lastCall;
};

extern Engine engine;

// The file the fake loader says the engine was loaded from.
constexpr const char kEngineFile[] = "/fuzz/engines/Kelvara.dll";

// Reports a broken promise and aborts.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace fuzzengine

#define FUZZ_REQUIRE(condition, ...)              \
    do {                                          \
        if (!(condition))                         \
            ::fuzzengine::fail(__VA_ARGS__);      \
    } while (false)

#endif
