// The console or the window. The window opens for a double-click or a drop:
// Explorer started it, with a console of the doctor's own (nobody else
// attached), input and output that console, a desktop that shows windows,
// and no option typed; or when --window forces it. A terminal, a script, a pipe, a scheduled task (no
// visible desktop) or an option never open it, and only a console of its
// own on a visible desktop waits for Enter.

#include "Console.h"

#include <gtest/gtest.h>

namespace {

using doctor::Forced;
using doctor::Front;

struct FrontCase {
    const char* name;
    Forced forced;
    bool anyOption;
    doctor::ConsoleFacts facts;
    Front built;    // where the window is built (Windows)
    Front elsewhere;
};

const FrontCase kCases[] = {
    {"DoubleClickOrDrop", Forced::None, false, {1, true, true, true, true}, Front::Window, Front::ConsoleOwn},
    {"ShortcutWithOptions", Forced::None, true, {1, true, true, true, true}, Front::ConsoleOwn, Front::ConsoleOwn},
    {"ForcedConsoleByDoubleClick", Forced::Console, false, {1, true, true, true, true}, Front::ConsoleOwn,
     Front::ConsoleOwn},
    {"FromCmdOrPowerShell", Forced::None, false, {2, true, true, true, false}, Front::Console, Front::Console},
    {"FromAScriptInATerminal", Forced::None, false, {3, true, true, true, false}, Front::Console, Front::Console},
    {"OwnConsoleButInputPiped", Forced::None, false, {1, false, true, true, true}, Front::Console, Front::Console},
    {"OwnConsoleButOutputToAFile", Forced::None, false, {1, true, false, true, true}, Front::Console, Front::Console},
    {"TaskInTheBackground", Forced::None, false, {1, true, true, false, false}, Front::Console, Front::Console},
    {"NoConsoleAtAll", Forced::None, false, {0, false, false, true, true}, Front::Console, Front::Console},
    {"StartInABatchFile", Forced::None, false, {1, true, true, true, false}, Front::ConsoleOwn, Front::ConsoleOwn},
    {"ForcedWindowFromCmd", Forced::Window, true, {2, true, true, true, false}, Front::Window, Front::Console},
    {"ForcedWindowFromAPipe", Forced::Window, false, {0, false, false, false, false}, Front::Window, Front::Console},
};

TEST(ConsoleDecision, WindowOnlyForADoubleClickOrWhenForced)
{
    for (const FrontCase& c : kCases) {
        EXPECT_EQ(doctor::ChooseFront(c.forced, c.anyOption, c.facts, true), c.built) << c.name;
        EXPECT_EQ(doctor::ChooseFront(c.forced, c.anyOption, c.facts, false), c.elsewhere) << c.name;
    }
}

TEST(ConsoleDecision, OnlyAFirstForcingArgumentIsTakenOut)
{
    std::vector<std::string> arguments = {"--console", "C:\\Sim\\Simulator.exe", "--window"};
    EXPECT_NE(doctor::ChooseFront(arguments), Front::Window);
    EXPECT_EQ(arguments, (std::vector<std::string>{"C:\\Sim\\Simulator.exe", "--window"}));
}

}  // namespace
