// ClassicHost - plays the host simulator for the classic-link tests: loads
// the stand-in engine, then add-ons linked against DynamicKelvara's import
// libraries from folders of their own, none of which holds DynamicKelvara.dll;
// Windows must find the one copy in this program's folder.
//
//   ClassicHost ROOT ENGINE ADD-ON...
//
// ROOT/Host holds this program and DynamicKelvara.dll; each ADD-ON is a path
// below ROOT/Modules. Every add-on connects, sets a directory of its own,
// loads and plays a wave; the engine must receive each load under that
// add-on's directory, and every add-on must share the program folder's copy.
// Exit code 0 when every check holds; each failed check is printed.

#include "../../examples/standin-engine/StandInEngine.h"
#include "../support/Check.h"
#include "../support/LoadedLibrary.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::check;
using testsupport::failures;

std::string fileOf(HMODULE module)
{
    char file[1024];
    const DWORD length = GetModuleFileNameA(module, file, sizeof file);
    return length > 0 && length < sizeof file ? std::string(file, length) : std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: ClassicHost ROOT ENGINE ADD-ON...\n");
        return 2;
    }
    const std::string root = argv[1];
    LoadedLibrary engine(argv[2]);
    const auto lastCall = engine.find<StandInLastCallFn>(STANDIN_LAST_CALL);
    const auto setResult = engine.find<StandInSetResultFn>(STANDIN_SET_RESULT);
    if (lastCall == nullptr || setResult == nullptr) {
        std::fprintf(stderr, "ClassicHost: cannot load the engine %s\n", argv[2]);
        return 1;
    }
    setResult(9, 4);

    const std::string expectedCopy = fileOf(GetModuleHandleA(nullptr));
    const std::string programFolder = expectedCopy.substr(0, expectedCopy.find_last_of("\\/") + 1);
    std::vector<std::unique_ptr<LoadedLibrary>> addOns;
    for (int i = 3; i < argc; ++i) {
        const std::string name = argv[i];
        addOns.push_back(std::make_unique<LoadedLibrary>(root + "/Modules/" + name));
        LoadedLibrary& addOn = *addOns.back();
        check(addOn.isOpen(), name + " loads, its import of DynamicKelvara.dll resolved: " +
                                  (addOn.isOpen() ? "yes" : LoadedLibrary::lastError()));
        const auto run = addOn.find<int (*)(void*, const char*, const char*)>("ClassicAddOnRun");
        if (run == nullptr)
            continue;
        static int vessel;
        const std::string directory = "Sound\\_CustomVesselsSounds\\Classic" + std::to_string(i);
        const int soundId = run(&vessel, directory.c_str(), "classic.wav");
        check(soundId == 4, name + " connects, loads and plays: " + std::to_string(soundId));
        const std::string received = lastCall()->path;
        check(received == directory + "\\classic.wav",
              name + "'s wave reached the engine as \"" + received + "\"");
        const std::string copy = fileOf(GetModuleHandleA("DynamicKelvara.dll"));
        check(copy == programFolder + "DynamicKelvara.dll",
              name + " uses the copy in the program's folder: " + copy);
    }
    std::printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
