// LoaderHost - plays the host simulator for the loader tests: loads the
// stand-in engine, then add-ons from their own folders, and checks which copy
// of DynamicKelvara each add-on got and what its calls reached the engine with.
//
//   LoaderHost ROOT ENGINE CASE
//
// ROOT holds the simulator's layout the tests build (tests/loader/CMakeLists.txt):
//   Host/        this program and a copy of the library (the program's folder)
//   Modules/A/   AddOnA and its own copy;  Modules/B/  AddOnB and its own copy
//   Modules/C/   AddOnC alone, which falls back to the copy in Host/
//   Modules/D/   AddOnD beside a library of that name that is not DynamicKelvara
//   Modules/E/   AddOnE beside a file of that name that is no library at all
//   Modules/F/   (Windows) AddOnF beside a DLL of that name of the other bitness
//   Modules/<name outside the ANSI code page>/  AddOnU and its own copy, one
//                folder per name in kWideFolders
//   Modules/P/   AddOnP and its own copy under a name of its own,
//                DynamicKelvara_AddOnP.dll (natively .so)
//   Modules/K/   (Windows) ClassicK, an add-on linked the classic way, with
//                no copy beside it
//
// Exit code 0 when every check of CASE holds; each failed check is printed.

#include "../../examples/standin-engine/StandInEngine.h"
#include "../support/Check.h"
#include "../support/LoadedLibrary.h"

#include <cstdio>
#include <string>

namespace {

using testsupport::check;
using testsupport::failures;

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

// Folder names the ANSI code page cannot spell (or spells as another name),
// as UTF-8; the layout makes one folder of each under Modules/.
const char* const kWideFolders[] = {
    "\xce\xa9mega",                      // Omega, Greek
    "\xe8\x88\xb9",                      // a ship, Chinese
    "Statek-\xc5\x81\xc3\xb3\x64\xc5\xba",  // Polish: L with stroke, o acute, z acute
};

// A path of the operating system's own, as the host compares it.
#if defined(_WIN32)
using SystemPath = std::wstring;

SystemPath systemPath(const std::string& utf8)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    SystemPath wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], size);
    wide.resize(wide.size() - 1);
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    return wide;
}

std::string shown(const SystemPath& path)
{
    std::string text;
    for (wchar_t c : path)
        text += c < 128 ? static_cast<char>(c) : '?';
    return text;
}

// The file a loaded module was loaded from, as Windows names it.
SystemPath moduleFile(void* module)
{
    wchar_t file[2048];
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), file, 2048);
    return length > 0 && length < 2048 ? SystemPath(file, length) : SystemPath();
}

bool stillLoaded(const SystemPath& file)
{
    return GetModuleHandleW(file.c_str()) != nullptr;
}

void* openWide(const SystemPath& path)
{
    return LoadLibraryW(path.c_str());
}
#else
using SystemPath = std::string;

SystemPath systemPath(const std::string& utf8)
{
    return utf8;
}

std::string shown(const SystemPath& path)
{
    return path;
}

SystemPath moduleFile(void* module)
{
    // The library's own export lies in the file it was loaded from.
    void* create = dlsym(module, "CreateInstance");
    Dl_info info;
    return create != nullptr && dladdr(create, &info) != 0 && info.dli_fname != nullptr
               ? SystemPath(info.dli_fname)
               : SystemPath();
}

bool stillLoaded(const SystemPath& file)
{
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module != nullptr)
        dlclose(module);
    return module != nullptr;
}

void* openWide(const SystemPath& path)
{
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
#endif

// One add-on module, as the host simulator loads it: by its full path.
struct AddOn {
    std::string name;
    int (*start)() = nullptr;
    int (*startWith)(const char*) = nullptr;
    int (*startNamed)(const char*) = nullptr;
    int (*freshLibraryIsEmpty)() = nullptr;
    int (*moveLibrary)() = nullptr;
    const char* (*libraryPath)() = nullptr;
    const char* (*libraryPathUtf8)() = nullptr;
    void* (*libraryModule)() = nullptr;
    int (*setDirectory)(const char*) = nullptr;
    int (*loadWave)(const char*) = nullptr;
    void (*stop)() = nullptr;

    LoadedLibrary module;

    bool open(const std::string& root, const std::string& letter)
    {
        name = "AddOn" + letter;
        return module.open(root + "/Modules/" + letter + "/" + name + LOADER_TEST_MODULE_SUFFIX) &&
               bind();
    }

    // The way a host whose folders may be named in any script loads it.
    bool openWide(const SystemPath& path, const std::string& shownName)
    {
        name = shownName;
        return module.adopt(::openWide(path)) && bind();
    }

    bool bind()
    {
        start = module.find<int (*)()>("AddOnStart");
        startWith = module.find<int (*)(const char*)>("AddOnStartWith");
        startNamed = module.find<int (*)(const char*)>("AddOnStartNamed");
        freshLibraryIsEmpty = module.find<int (*)()>("AddOnFreshLibraryIsEmpty");
        moveLibrary = module.find<int (*)()>("AddOnMoveLibrary");
        libraryPath = module.find<const char* (*)()>("AddOnLibraryPath");
        libraryPathUtf8 = module.find<const char* (*)()>("AddOnLibraryPathUtf8");
        libraryModule = module.find<void* (*)()>("AddOnLibraryModule");
        setDirectory = module.find<int (*)(const char*)>("AddOnSetDirectory");
        loadWave = module.find<int (*)(const char*)>("AddOnLoadWave");
        stop = module.find<void (*)()>("AddOnStop");
        return start && startWith && startNamed && freshLibraryIsEmpty && moveLibrary && libraryPath &&
               libraryPathUtf8 && libraryModule && setDirectory && loadWave && stop;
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

// An add-on without a copy of its own gets the program folder's, whichever
// of the two add-ons starts first; the other keeps its own copy and paths.
void fallback(AddOn& c, AddOn& a, bool ownCopyFirst)
{
    if (ownCopyFirst) {
        checkStart(a, 1, "loads the library before AddOnC");
        check(a.setDirectory((kSounds + "A").c_str()) == 1, "AddOnA sets its directory");
    }
    checkStart(c, 1, "loads the library with no copy beside it");
    checkOwnCopy(c, "Host");
    check(c.setDirectory((kSounds + "C").c_str()) == 1, "AddOnC sets its directory");
    checkLoad(c, "c.wav", kSounds + "C");
    if (!ownCopyFirst) {
        checkStart(a, 1, "loads the library after AddOnC");
        check(a.setDirectory((kSounds + "A").c_str()) == 1, "AddOnA sets its directory");
    }
    checkOwnCopy(a, "Modules/A");
    check(a.libraryModule() != c.libraryModule(), "AddOnA and AddOnC hold different modules");
    checkLoad(a, "a.wav", kSounds + "A");
    checkLoad(c, "c2.wav", kSounds + "C");
    c.stop();
    a.stop();
}

// Each add-on in a folder named outside the ANSI code page, loaded by the
// host with the wide API, gets the copy beside it, not the program folder's.
void wideFolders(const std::string& root)
{
    for (const char* folder : kWideFolders) {
        const std::string modules = root + "/Modules/" + folder + "/";
        AddOn addOn;
        if (!addOn.openWide(systemPath(modules + "AddOnU" + LOADER_TEST_MODULE_SUFFIX),
                            "the add-on in Modules/" + shown(systemPath(folder)))) {
            check(false, "the host loads the add-on in Modules/" + shown(systemPath(folder)) +
                             ": " + LoadedLibrary::lastError());
            continue;
        }
        checkStart(addOn, 1, "loads the library");
        const SystemPath loaded = moduleFile(addOn.libraryModule());
        const SystemPath expected = systemPath(std::string("/Modules/") + folder + "/" + kLibrary);
        check(loaded.size() >= expected.size() &&
                  loaded.compare(loaded.size() - expected.size(), expected.size(), expected) == 0,
              addOn.name + " got " + shown(loaded) + ", expected the copy beside it");
        // The message keeps the folder's name: every character in UTF-8, and
        // in the ANSI text a '?' for each the code page lacks, never a
        // best-fit letter that names another folder.
        const std::string utf8 = withSlashes(addOn.libraryPathUtf8());
        const std::string tail = std::string("/Modules/") + folder + "/" + kLibrary;
        check(endsWith(utf8, tail), addOn.name + ": pathUtf8 \"" + utf8 + "\" ends with the folder's true name");
        check(addOn.path().find("/Modules/") != std::string::npos &&
                  addOn.path().find("Statek-L") == std::string::npos,
              addOn.name + ": path \"" + addOn.path() + "\" has no best-fit spelling");
        check(addOn.setDirectory((kSounds + "U").c_str()) == 1, addOn.name + " sets its directory");
        checkLoad(addOn, "u.wav", kSounds + "U");
        addOn.stop();
        const std::string missing = std::string("Missing") + LOADER_TEST_MODULE_SUFFIX;
        check(addOn.startNamed(missing.c_str()) == 0 &&
                  withSlashes(addOn.libraryPathUtf8()).find(std::string("/Modules/") + folder + "/ (the folder of AddOnU") != std::string::npos,
              addOn.name + ": a failure's pathUtf8 names the folder truly: \"" + addOn.libraryPathUtf8() + "\"");
        addOn.stop();
    }
}

// Loading twice into one DynamicKelvaraLibrary, then unloading, leaves the
// library unloaded; a library made without an initialiser starts empty; a
// moved library leaves its source empty.
void reload(AddOn& a)
{
    check(a.freshLibraryIsEmpty() == 1, "a DynamicKelvaraLibrary without an initialiser starts empty");
    check(a.startNamed(kLibrary.c_str()) == 1, "AddOnA loads the library: " + a.path());
    const SystemPath file = moduleFile(a.libraryModule());
    check(a.startNamed(kLibrary.c_str()) == 1, "AddOnA loads it again into the same library");
    check(moduleFile(a.libraryModule()) == file, "the second load is of the same file");
    check(a.moveLibrary() == 1, "a move hands the library over and leaves its source empty");
    check(moduleFile(a.libraryModule()) == file, "after the moves the add-on holds the same file");
    a.stop();
    check(!file.empty() && !stillLoaded(file),
          "after the unload " + shown(file) + " is no longer loaded");
}

// A failed load: no module, and a message that names what was tried, says
// why, and ends with the next step.
void refused(AddOn& addOn, const char* fileName, const std::string& folders, const std::string& why,
             const std::string& nextStep)
{
    const int answer = fileName != nullptr ? addOn.startNamed(fileName) : addOn.start();
    const std::string message = addOn.path();
    check(answer == 0 && addOn.libraryModule() == nullptr, addOn.name + " fails and holds no module");
    // The folders in the order tried, separated by anything.
    std::string::size_type at = 0;
    bool inOrder = true;
    for (std::string::size_type start = 0; start < folders.size();) {
        std::string::size_type end = folders.find('|', start);
        if (end == std::string::npos)
            end = folders.size();
        at = message.find(folders.substr(start, end - start), at);
        inOrder = inOrder && at != std::string::npos;
        if (!inOrder)
            break;
        start = end + 1;
    }
    check(inOrder && message.find(why) != std::string::npos && endsWith(message, nextStep),
          addOn.name + " says what it tried, why and what to do: \"" + message + "\", expected \"" +
              folders + "\", \"" + why + "\" and at the end \"" + nextStep + "\"");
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
        {"", "no file name given"},
        {tooLong.c_str(), "the path is too long"},
        // Out of the add-on's folder: another add-on's copy, or any file.
        {"../A/DynamicKelvara.dll", "climbs out of your DLL's folder (..)"},
        {"lib/../../A/DynamicKelvara.dll", "climbs out of your DLL's folder (..)"},
        {"..", "climbs out of your DLL's folder (..)"},
        {"/tmp/DynamicKelvara.dll", "a full path, or one that depends on the current"},
#if defined(_WIN32)
        {"..\\A\\DynamicKelvara.dll", "climbs out of your DLL's folder (..)"},
        {"lib\\..\\..\\A\\DynamicKelvara.dll", "climbs out of your DLL's folder (..)"},
        {"C:\\Sim\\DynamicKelvara.dll", "a full path, or one that depends on the current"},
        {"\\\\server\\share\\DynamicKelvara.dll", "a full path, or one that depends on the current"},
        {"\\\\?\\C:\\DynamicKelvara.dll", "a full path, or one that depends on the current"},
        // On the current drive, or in its current folder.
        {"C:DynamicKelvara.dll", "a full path, or one that depends on the current folder of a drive"},
        {"\\DynamicKelvara.dll", "a full path, or one that depends on the current drive"},
        // Names Windows reads otherwise: a stream of a file, a pattern, a
        // name whose last dot or space Windows drops.
        {"DynamicKelvara_MyShip.dll:stream", "a ':' cannot be part of a file name (after a file's name, Windows reads it as the start of one of the file's NTFS streams)"},
        {"DynamicKelvara_*.dll", "a character Windows does not allow in file names"},
        {"DynamicKelvara_MyShip.", "a name that ends in a dot or a space, which Windows drops"},
        {"DynamicKelvara_MyShip.dll ", "a name that ends in a dot or a space, which Windows drops"},
#endif
    };
    for (const auto& c : cases) {
        const int answer = addOn.startNamed(c.name);
        const std::string message = addOn.libraryPath();
        check(answer == 0 && addOn.libraryModule() == nullptr &&
                  message.find(c.reason) != std::string::npos && message.size() < 1024,
              std::string("a name of ") + std::to_string(c.name ? std::string(c.name).size() : 0) +
                  " characters: \"" + message.substr(0, 100) + "\"");
    }
    addOn.stop();
}

// Without a name the add-on loads its own copy, DynamicKelvara_<its module's
// name>; with none beside it the message names that file. On Windows a name
// without an extension gets ".dll", as Windows gives it, and ".\\" is the
// add-on's folder.
void defaultName(AddOn& p, AddOn& a)
{
    const std::string suffix = LOADER_TEST_MODULE_SUFFIX;
    const std::string own = "DynamicKelvara_AddOnP" + suffix;
    int answer = p.startNamed(nullptr);
    check(answer == 1 && endsWith(p.path(), "Modules/P/" + own),
          "AddOnP loads its own copy without a name: " + p.path());
    p.stop();
#if defined(_WIN32)
    answer = p.startNamed("DynamicKelvara_AddOnP");
    check(answer == 1 && endsWith(p.path(), "Modules/P/" + own),
          "AddOnP loads DynamicKelvara_AddOnP as DynamicKelvara_AddOnP.dll: " + p.path());
    p.stop();
    answer = a.startNamed(".\\DynamicKelvara.dll");
    check(answer == 1 && endsWith(a.path(), "Modules/A/./DynamicKelvara.dll"),
          "AddOnA loads .\\DynamicKelvara.dll from its folder: " + a.path());
    a.stop();
#endif
    const std::string missing = "DynamicKelvara_AddOnA" + suffix;
    answer = a.startNamed(nullptr);
    check(answer == 0 && a.libraryModule() == nullptr && a.path().find(missing + ": not in") == 0 &&
              endsWith(a.path(), ", renamed " + missing + "."),
          "AddOnA, without a copy of its own, names the file it looked for: " + a.path());
    a.stop();
}

#if defined(_WIN32)
// The file of the module that holds `address`.
SystemPath moduleFileAt(const void* address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return SystemPath();
    return moduleFile(module);
}

// Which copy each of two add-ons in one process gets: AddOn `loader` loads
// `fileName` beside it with the loader, ClassicK is linked the classic way
// and Windows binds its imports; `loaderFirst` says which starts first.
// Windows binds an import of "DynamicKelvara.dll" to a module of that name
// already loaded, from any folder: so a classic add-on that starts after a
// loader add-on whose copy has that name shares that copy, its connection
// and directory; a copy under a name of its own is nobody else's. Each line
// "copy:" is a row of the table of which copy each add-on gets.
void mixed(AddOn& loader, const std::string& root, const std::string& letter,
           const std::string& fileName, bool loaderFirst)
{
    const std::string ownCopy = "Modules/" + letter + "/" + fileName;
    const bool shared = fileName == "DynamicKelvara.dll" && loaderFirst;
    const std::string classicCopy = shared ? ownCopy : "Host/DynamicKelvara.dll";
    LoadedLibrary classic;
    static int vessel;
    const auto startLoader = [&] {
        check(loader.startWith(fileName.c_str()) == 1, loader.name + " loads " + fileName + ": " + loader.path());
        check(loader.setDirectory((kSounds + letter).c_str()) == 1, loader.name + " sets its directory");
    };
    const auto startClassic = [&] {
        check(classic.open(root + "/Modules/K/ClassicK.dll"),
              "ClassicK loads, its import of DynamicKelvara.dll resolved: " + LoadedLibrary::lastError());
        const auto run = classic.find<int (*)(void*, const char*, const char*)>("ClassicAddOnRun");
        check(run != nullptr && run(&vessel, (kSounds + "K").c_str(), "k.wav") == 4,
              "ClassicK connects, sets its directory, plays and loads");
        check(std::string(lastCall()->path) == kSounds + "K\\k.wav",
              "ClassicK's wave reached the engine as \"" + std::string(lastCall()->path) + "\"");
    };
    if (loaderFirst) {
        startLoader();
        startClassic();
    } else {
        startClassic();
        startLoader();
    }
    const auto table = classic.find<const void* (*)()>("ClassicAddOnInstanceTable");
    const std::string loaderGot = withSlashes(shown(moduleFile(loader.libraryModule())));
    const std::string classicGot = table != nullptr ? withSlashes(shown(moduleFileAt(table()))) : "";
    const char* order = loaderFirst ? "loader add-on first" : "classic add-on first";
    std::printf("copy: %s, loader add-on loads \"%s\": %s gets %s\n", order, fileName.c_str(),
                loader.name.c_str(), loaderGot.c_str());
    std::printf("copy: %s, loader add-on loads \"%s\": ClassicK gets %s\n", order, fileName.c_str(),
                classicGot.c_str());
    check(endsWith(loaderGot, "/" + ownCopy), loader.name + " has its own copy " + ownCopy);
    check(endsWith(classicGot, "/" + classicCopy), "ClassicK has " + classicCopy);
    // What sharing means: the classic add-on's connection emptied the shared
    // copy's directory and set its own, so the loader add-on's next load goes
    // to the classic add-on's folder. A copy of its own keeps its directory.
    checkLoad(loader, "own.wav", kSounds + (shared ? "K" : letter));
    loader.stop();
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: LoaderHost ROOT ENGINE CASE\n");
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

    const std::string suffix = LOADER_TEST_MODULE_SUFFIX;
    const std::string replace = ". Put " + kLibrary + LOADER_TEST_ZIP + " in its place.";
    AddOn first;
    AddOn second;
    bool opened = false;
    if (which == "own-copies" && (opened = first.open(root, "A") && second.open(root, "B")))
        ownCopies(first, second);
    else if (which == "fallback" && (opened = first.open(root, "C") && second.open(root, "A")))
        fallback(first, second, false);
    else if (which == "fallback-after-own-copy" &&
             (opened = first.open(root, "C") && second.open(root, "A")))
        fallback(first, second, true);
    else if (which == "wide-folders" && (opened = true))
        wideFolders(root);
    else if (which == "reload" && (opened = first.open(root, "A")))
        reload(first);
    else if (which == "not-found" && (opened = first.open(root, "A")))
        refused(first, "Missing.dll", "Modules/A/ (the folder of AddOnA" + suffix + ")|Host/ (the program's folder)",
                "Missing.dll: not in", ". Put " + kLibrary + LOADER_TEST_ZIP " beside AddOnA" + suffix + ", renamed Missing.dll.");
    else if (which == "not-dynamickelvara" && (opened = first.open(root, "D")))
        refused(first, nullptr, "Modules/D/" + kLibrary, "loads, but is not DynamicKelvara", replace);
    else if (which == "not-a-library" && (opened = first.open(root, "E")))
        refused(first, nullptr, "Modules/E/" + kLibrary, LOADER_TEST_NOT_A_LIBRARY, replace);
    else if (which == "other-bitness" && (opened = first.open(root, "F")))
        refused(first, nullptr, "Modules/F/" + kLibrary, LOADER_TEST_OTHER_BITNESS, replace);
    else if (which == "fallback-not-a-library" && (opened = first.open(root, "C")))
        refused(first, "Text.dll", "Modules/C/ (the folder of AddOnC" + suffix + ")|Host/Text.dll",
                LOADER_TEST_NOT_A_LIBRARY, ". Put " + kLibrary + LOADER_TEST_ZIP + " in its place, renamed Text.dll.");
    else if (which == "bad-names" && (opened = first.open(root, "A")))
        badNames(first);
    else if (which == "default-name" && (opened = first.open(root, "P") && second.open(root, "A")))
        defaultName(first, second);
#if defined(_WIN32)
    else if (which == "mixed-loader-first" && (opened = first.open(root, "A")))
        mixed(first, root, "A", "DynamicKelvara.dll", true);
    else if (which == "mixed-classic-first" && (opened = first.open(root, "A")))
        mixed(first, root, "A", "DynamicKelvara.dll", false);
    else if (which == "mixed-private-loader-first" && (opened = first.open(root, "P")))
        mixed(first, root, "P", "DynamicKelvara_AddOnP.dll", true);
    else if (which == "mixed-private-classic-first" && (opened = first.open(root, "P")))
        mixed(first, root, "P", "DynamicKelvara_AddOnP.dll", false);
#endif
    if (!opened) {
        std::fprintf(stderr, "LoaderHost: no case %s, or its add-ons would not load\n", which.c_str());
        return 1;
    }
    std::printf("%s: %d failed\n", which.c_str(), failures);
    return failures == 0 ? 0 : 1;
}
