// The behaviour suite's entry: GoogleTest's own flags, then
// --library=PATH and --engines=DIR.

#include "HostFixture.h"

#include <cstring>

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
    return RUN_ALL_TESTS();
}
