// When the doctor keeps its window open: only when the console is its own
// (started by a double-click or a drop, nobody else attached) and its input
// and its output are that console. A terminal, a script, a pipe or no
// console never wait.

#include "Console.h"

#include <gtest/gtest.h>

namespace {

struct ConsoleCase {
    const char* name;
    unsigned long processesOnConsole;
    bool inputIsConsole;
    bool outputIsConsole;
    bool waits;
};

const ConsoleCase kCases[] = {
    {"DoubleClickOrDrop", 1, true, true, true},
    {"FromCmdOrPowerShell", 2, true, true, false},
    {"FromAScriptInATerminal", 3, true, true, false},
    {"OwnConsoleButInputPiped", 1, false, true, false},
    {"OwnConsoleButOutputToAFile", 1, true, false, false},
    {"NoConsoleAtAll", 0, false, false, false},
    {"NoConsoleInputRedirected", 0, true, false, false},
};

TEST(ConsoleDecision, WaitsOnlyInAWindowOfItsOwn)
{
    for (const ConsoleCase& c : kCases)
        EXPECT_EQ(doctor::ShouldKeepWindowOpen(c.processesOnConsole, c.inputIsConsole,
                                               c.outputIsConsole), c.waits)
            << c.name;
}

}  // namespace
