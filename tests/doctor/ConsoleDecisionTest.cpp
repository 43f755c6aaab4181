// When the doctor keeps its window open: only when the console is its own
// (started by a double-click or a drop, nobody else attached) and its input
// is that console. A terminal, a script, a pipe or no console never wait.

#include "Console.h"

#include <gtest/gtest.h>

namespace {

struct ConsoleCase {
    const char* name;
    unsigned long processesOnConsole;
    bool inputIsConsole;
    bool waits;
};

const ConsoleCase kCases[] = {
    {"DoubleClickOrDrop", 1, true, true},
    {"FromCmdOrPowerShell", 2, true, false},
    {"FromAScriptInATerminal", 3, true, false},
    {"OwnConsoleButInputPiped", 1, false, false},
    {"NoConsoleAtAll", 0, false, false},
    {"NoConsoleInputRedirected", 0, true, false},
};

TEST(ConsoleDecision, WaitsOnlyInAWindowOfItsOwn)
{
    for (const ConsoleCase& c : kCases)
        EXPECT_EQ(doctor::ShouldKeepWindowOpen(c.processesOnConsole, c.inputIsConsole), c.waits)
            << c.name;
}

}  // namespace
