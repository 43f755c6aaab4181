// LoaderHost - plays the host simulator for the loader tests: loads the
// stand-in engine, then add-ons from their own folders, and checks which copy
// of DynamicKelvara each add-on got and what its calls reached the engine with.
//
//   LoaderHost ROOT ENGINE CASE
//
// ROOT holds the simulator's layout the tests build (tests/loader/CMakeLists.txt):
//   Host/        this program and a copy of the library
//   Modules/A/   AddOnA and its own copy;  Modules/B/  AddOnB and its own copy
//   Modules/C/   AddOnC alone, which falls back to the copy in Host/
//   Modules/D/   AddOnD beside a library of that name that is not DynamicKelvara
//   Modules/E/   AddOnE beside a file of that name that is no library at all
// Case bad-names has AddOnA try names the loader must turn away.
//
// Exit code 0 when every check of CASE holds; each failed check is printed.

#include "../standin/StandInEngine.h"
#include "../support/LoadedLibrary.h"

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void check(bool holds, const std::string& what)
{
    std::printf("%s: %s\n", holds ? "ok  " : "FAIL", what.c_str());
    if (!holds)
        ++failures;
}

std::string withSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string kLibrary = LOADER_TEST_LIBRARY_FILE;
const std::string kSounds = "Sound\\_CustomVesselsSounds\\";

// One add-on module, as the host simulator loads it: by its full path.
struct AddOn {
    std::string name;
    int (*start)() = nullptr;
    int (*startNamed)(const char*) = nullptr;
    const char* (*libraryPath)() = nullptr;
    void* (*libraryModule)() = nullptr;
    int (*setDirectory)(const char*) = nullptr;
    int (*loadWave)(const char*) = nullptr;
    void (*stop)() = nullptr;

    LoadedLibrary module;

    bool open(const std::string& root, const std::string& letter)
    {
        name = "AddOn" + letter;
        if (!module.open(root + "/Modules/" + letter + "/" + name + LOADER_TEST_MODULE_SUFFIX))
            return false;
        start = module.find<int (*)()>("AddOnStart");
        startNamed = module.find<int (*)(const char*)>("AddOnStartNamed");
        libraryPath = module.find<const char* (*)()>("AddOnLibraryPath");
        libraryModule = module.find<void* (*)()>("AddOnLibraryModule");
        setDirectory = module.find<int (*)(const char*)>("AddOnSetDirectory");
        loadWave = module.find<int (*)(const char*)>("AddOnLoadWave");
        stop = module.find<void (*)()>("AddOnStop");
        return start && startNamed && libraryPath && libraryModule && setDirectory && loadWave && stop;
    }

    std::string path() const { return withSlashes(libraryPath()); }
};

StandInLastCallFn lastCall;

// The add-on loads the library; the check says what it loaded or tried.
void checkStart(AddOn& addOn, int expected, const std::string& what)
{
    const int answer = addOn.start();
    check(answer == expected, addOn.name + " " + what + ": " + addOn.path());
}

// The add-on loads a wave; the engine must have received it under `directory`.
void checkLoad(AddOn& addOn, const char* file, const std::string& directory)
{
    const int answer = addOn.loadWave(file);
    const std::string expected = directory + "\\" + file;
    const std::string received = lastCall()->path;
    check(answer == standInDefaultResult(1) && received == expected,
          addOn.name + " loads " + file + ": the engine received \"" + received + "\", expected \"" +
              expected + "\"");
}

void checkOwnCopy(AddOn& addOn, const std::string& folder)
{
    const std::string path = addOn.path();
    check(endsWith(path, folder + "/" + kLibrary),
          addOn.name + " loaded " + path + ", expected the copy in " + folder);
}

void ownCopies(AddOn& a, AddOn& b)
{
    checkStart(a, 1, "loads the library");
    check(a.setDirectory((kSounds + "A").c_str()) == 1, "AddOnA sets its directory");
    checkStart(b, 1, "loads the library");
    check(b.setDirectory((kSounds + "B").c_str()) == 1, "AddOnB sets its directory");
    checkOwnCopy(a, "Modules/A");
    checkOwnCopy(b, "Modules/B");
    check(a.libraryModule() != b.libraryModule(), "the two add-ons hold different modules");
    // B's connection emptied only B's directory, and B's directory is B's alone.
    checkLoad(a, "a.wav", kSounds + "A");
    checkLoad(b, "b.wav", kSounds + "B");
    check(b.setDirectory("Elsewhere") == 0, "AddOnB's directory outside the sounds folder is refused");
    checkLoad(a, "a2.wav", kSounds + "A");
    checkLoad(b, "b2.wav", kSounds + "B");
    a.stop();
    b.stop();
}

void fallback(AddOn& c, AddOn& a)
{
    checkStart(c, 1, "loads the library with no copy beside it");
    checkOwnCopy(c, "Host");
    check(c.setDirectory((kSounds + "C").c_str()) == 1, "AddOnC sets its directory");
    checkLoad(c, "c.wav", kSounds + "C");
    // A copy of that name is now loaded; an add-on with its own still gets its own.
    checkStart(a, 1, "loads the library after AddOnC");
    checkOwnCopy(a, "Modules/A");
    check(a.libraryModule() != c.libraryModule(), "AddOnA and AddOnC hold different modules");
    c.stop();
    a.stop();
}

void refused(AddOn& addOn, const std::string& folder, const std::string& reason)
{
    checkStart(addOn, 0, "reports a failure");
    const std::string message = addOn.path();
    check(addOn.libraryModule() == nullptr, addOn.name + " holds no module");
    check(message.find(folder + "/" + kLibrary) != std::string::npos &&
              message.find(reason) != std::string::npos,
          addOn.name + " says what it tried and why: \"" + message + "\", expected the copy in " +
              folder + " and \"" + reason + "\"");
    addOn.stop();
}

// Names the loader turns away with a reason, before it loads anything.
void badNames(AddOn& addOn)
{
    const std::string tooLong(1500, 'x');
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {nullptr, "no file name given"},
        {"", "no file name given"},
        {tooLong.c_str(), "the path is too long"},
    };
    for (const auto& c : cases) {
        const int answer = addOn.startNamed(c.name);
        const std::string message = addOn.libraryPath();
        check(answer == 0 && addOn.libraryModule() == nullptr &&
                  message.find(c.reason) != std::string::npos && message.size() < 1024,
              std::string("a name of ") + std::to_string(c.name ? std::string(c.name).size() : 0) +
                  " characters: \"" + message.substr(0, 80) + "\"");
    }
    addOn.stop();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: LoaderHost ROOT ENGINE own-copies|fallback|not-dynamickelvara|not-a-library|bad-names\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string which = argv[3];
    LoadedLibrary engine(argv[2]);
    lastCall = engine.find<StandInLastCallFn>(STANDIN_LAST_CALL);
    const auto setResult = engine.find<StandInSetResultFn>(STANDIN_SET_RESULT);
    if (lastCall == nullptr || setResult == nullptr) {
        std::fprintf(stderr, "LoaderHost: cannot load the engine %s\n", argv[2]);
        return 1;
    }
    setResult(9, 4);

    AddOn first;
    AddOn second;
    bool opened = false;
    if (which == "own-copies" && (opened = first.open(root, "A") && second.open(root, "B")))
        ownCopies(first, second);
    else if (which == "fallback" && (opened = first.open(root, "C") && second.open(root, "A")))
        fallback(first, second);
    else if (which == "not-dynamickelvara" && (opened = first.open(root, "D")))
        refused(first, "Modules/D", "not DynamicKelvara");
    else if (which == "bad-names" && (opened = first.open(root, "A")))
        badNames(first);
    else if (which == "not-a-library" && (opened = first.open(root, "E")))
        refused(first, "Modules/E", LOADER_TEST_BAD_FILE_REASON);
    if (!opened) {
        std::fprintf(stderr, "LoaderHost: no case %s, or its add-ons would not load\n", which.c_str());
        return 1;
    }
    std::printf("%s: %d failed\n", which.c_str(), failures);
    return failures == 0 ? 0 : 1;
}
