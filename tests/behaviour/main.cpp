// The behaviour suite's entry: GoogleTest's own flags, then
// --library=PATH and --engines=DIR.

#include "HostFixture.h"

#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strncmp(argument, "--library=", 10) == 0)
            hostTestPaths.library = argument + 10;
        else if (std::strncmp(argument, "--engines=", 10) == 0)
            hostTestPaths.engines = argument + 10;
    }
    // Each test runs in its own working directory, so the paths must not
    // depend on this one. Under Wine this also turns "/build/..." into a
    // path on the drive that maps the Unix root, whatever the test's drive.
    for (std::string* path : {&hostTestPaths.library, &hostTestPaths.engines}) {
        if (!path->empty())
            *path = std::filesystem::absolute(*path).string();
    }
    return RUN_ALL_TESTS();
}
