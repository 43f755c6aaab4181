// kelvara-doctor - tells a player or an add-on author why a vessel is silent.
//
// This file only works out what the doctor was given: nothing (the current
// folder is the simulator's), one path dropped onto it (recognised by its
// content, Classify.h), a program to start with the trace on (Launch.h), or
// options typed by someone who knows them. Whatever the route, the readers
// (Gather.h) fill one Evidence, Judge (Judge.h) finds the causes and Render
// (Render.h) words them; nothing here judges, and nothing writes the
// connector's log.

#include "Classify.h"
#include "Console.h"
#include "ConnectorLog.h"
#include "FileChecks.h"
#include "Launch.h"
#include "Places.h"
#include "Gather.h"
#include "Judge.h"
#include "Render.h"
#include "Trace.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char kProgram[] = "kelvara-doctor";
constexpr int kDefaultLogEntries = 5;

// Exit status.
constexpr int kAllWell = 0;
constexpr int kBadInput = 2;

constexpr const char kHelp[] =
    "Usage: kelvara-doctor [SIMULATOR-FOLDER | FILE]...\n"
    "Find out why a vessel of the host simulator is silent, and what to do.\n"
    "\n"
    "The easy ways:\n"
    "  - Put kelvara-doctor.exe in the simulator's folder and double-click it.\n"
    "    It checks that folder and writes its report to kelvara-doctor-report.txt\n"
    "    there as well.\n"
    "  - Drop the simulator's program onto kelvara-doctor.exe (or the shortcut or\n"
    "    batch file you start it with). The simulator starts with its record of\n"
    "    the run switched on. Fly until a vessel is silent, then close the\n"
    "    simulator (or press Ctrl+C in the doctor's window): the report follows.\n"
    "  - Drop anything else onto it: the simulator's folder or a folder in it, its\n"
    "    log Kelvara_Log.txt, a record of a run, the sound engine Kelvara.dll, a\n"
    "    copy of DynamicKelvara, an add-on's library or a sound file. The doctor\n"
    "    tells by its content what it is, and checks it with the simulator's\n"
    "    folder it lies in. Unpack a ZIP first, then drop the folder.\n"
    "\n"
    "Exit status:\n"
    " 0  nothing found that silences a vessel\n"
    " 1  a problem was found: the report says what it is and what to do\n"
    " 2  nothing could be checked: a file that is not there or is not known, a\n"
    "    folder that cannot be read, a program that cannot be started, or a\n"
    "    wrong option\n"
    "\n"
    "Examples (each on one line):\n"
    "  kelvara-doctor\n"
    "  kelvara-doctor C:\\Sim\\Simulator.exe\n"
    "  kelvara-doctor C:\\Sim\n"
    "\n"
    "For add-on authors: technical options\n"
    "Usage: kelvara-doctor [OPTION]... [ENGINE]\n"
    "With ENGINE, reports which of the engine's fourteen functions are present and\n"
    "what a connection would answer: the lines it would write to the log, or that\n"
    "it would ask the engine for the vessel's sound ID.\n"
    "\n"
    "  -s, --simulator=DIR   the simulator's folder: checks it as above\n"
    "  -t, --trace=FILE      a trace written while the simulator ran with\n"
    "                          DYNAMICKELVARA_TRACE=FILE: its refused calls by\n"
    "                          reason, and every wave file it gave the engine,\n"
    "                          looked for under DIR and inspected\n"
    "  -d, --directory=TEXT  a default wave directory as the add-on passes it to\n"
    "                          SetMyDefaultWaveDirectory: accepted, or the exact\n"
    "                          message that refuses it\n"
    "  -w, --wave=NAME       a wave file name as the add-on passes it to a load:\n"
    "                          the path the engine is given, and that file\n"
    "                          (under DIR, else the current directory) inspected:\n"
    "                          its format and length, or what is wrong with it;\n"
    "                          may be given more than once\n"
    "  -l, --log=DIR         read Kelvara_Log.txt in DIR rather than in the\n"
    "                          simulator's folder\n"
    "  -n, --last=N          accepted for older scripts; the report counts the log's\n"
    "                          entries by cause instead of listing them\n"
    "  -b, --bits=N          the simulator's bitness, 32 or 64 (its add-ons and\n"
    "                          their DynamicKelvara.dll have the same): a sound\n"
    "                          engine of the other one is a problem, for ENGINE\n"
    "                          and for the engine of -s DIR\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "  kelvara-doctor -s C:\\Sim --trace C:\\Sim\\DynamicKelvara_Trace.txt\n"
    "  kelvara-doctor -s . -d \"Sound\\_CustomVesselsSounds\\MyShip\" -w engine.wav Modules\\Kelvara.dll\n";

struct Options {
    std::vector<std::string> operands;
    bool anyOption = false;
    std::string simulator;
    bool hasDirectory = false;
    std::string directory;
    std::vector<std::string> waves;
    std::string trace;
    std::string logFolder;
    int logEntries = kDefaultLogEntries;
    // The library build asked about; 0 when there is nothing to compare with.
#if defined(_WIN32)
    int bits = static_cast<int>(sizeof(void*)) * 8;
#else
    int bits = 0;
#endif
    bool bitsGiven = false;
};

// Every end goes through here, so that a window the doctor owns stays open
// until the player has read it.
[[noreturn]] void finish(int status)
{
    std::fflush(stdout);
    doctor::KeepWindowOpenIfOwn();
    std::exit(status);
}

[[noreturn]] void fail(const std::string& message)
{
    std::fflush(stdout);
    const std::string text = std::string(kProgram) + ": " + message + "\n";
    doctor::WriteText(stderr, text.data(), text.size());
    finish(kBadInput);
}

[[noreturn]] void usageError(const std::string& message)
{
    fail(message + " (try '" + kProgram + " --help')");
}

int parseCount(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 1 || value > 1000)
        usageError("--last wants a number from 1 to 1000, not '" + text + "'");
    return static_cast<int>(value);
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    bool onlyOperands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (onlyOperands || argument.empty() || argument[0] != '-' || argument == "-") {
            options.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyOperands = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            std::fputs(kHelp, stdout);
            finish(kAllWell);
        }
        if (argument == "--version") {
            std::printf("%s %s\n", kProgram, DYNAMICKELVARA_VERSION);
            finish(kAllWell);
        }
        options.anyOption = true;
        // An option with a value: -s DIR, --simulator DIR or --simulator=DIR.
        struct Known {
            const char* shortName;
            const char* longName;
        };
        static const Known known[] = {{"-s", "--simulator"}, {"-d", "--directory"},
                                      {"-w", "--wave"},      {"-t", "--trace"},
                                      {"-l", "--log"},       {"-n", "--last"},
                                      {"-b", "--bits"}};
        const Known* option = nullptr;
        std::string value;
        bool hasValue = false;
        for (const Known& candidate : known) {
            const size_t longLength = std::strlen(candidate.longName);
            if (argument == candidate.shortName || argument == candidate.longName) {
                option = &candidate;
            } else if (argument.compare(0, longLength + 1, std::string(candidate.longName) + "=") ==
                       0) {
                option = &candidate;
                value = argument.substr(longLength + 1);
                hasValue = true;
            }
            if (option != nullptr)
                break;
        }
        if (option == nullptr)
            usageError("unknown option '" + argument + "'");
        if (!hasValue) {
            if (i + 1 >= argc)
                usageError(std::string("option '") + option->longName + "' needs a value");
            value = argv[++i];
        }
        const std::string name = option->longName;
        if (name == "--simulator")
            options.simulator = value;
        else if (name == "--directory") {
            options.hasDirectory = true;
            options.directory = value;
        } else if (name == "--wave")
            options.waves.push_back(value);
        else if (name == "--trace")
            options.trace = value;
        else if (name == "--log")
            options.logFolder = value;
        else if (name == "--bits") {
            if (value != "32" && value != "64")
                usageError("--bits wants 32 or 64, not '" + value + "'");
            options.bits = value == "32" ? 32 : 64;
            options.bitsGiven = true;
        } else
            options.logEntries = parseCount(value);
    }
    if (options.anyOption && options.operands.size() > 1)
        usageError("more than one engine given");
    return options;
}

bool fileIsEmpty(const std::string& path)
{
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    return doctor::ReadFileStart(path, 1, data, size, error) && size == 0;
}

// Writes the report to `path`, replacing the file: UTF-8 with a byte-order
// mark and Windows line ends, as Notepad reads it.
bool writeReport(const std::string& path, const std::string& text, std::string& error)
{
    std::FILE* file = doctor::OpenFile(path, "wb");
    if (file == nullptr) {
        error = "cannot create it";
        return false;
    }
    std::string bytes = "\xEF\xBB\xBF";
    for (const char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write it";
        return false;
    }
    return true;
}

void checkFolderOrFail(const std::string& folder)
{
    std::string error;
    if (!doctor::CheckFolder(folder, error))
        fail(doctor::Shown(folder, 600) + ": " + error);
}

std::string heading()
{
    return std::string("kelvara-doctor ") + DYNAMICKELVARA_VERSION + "\n";
}

// The one end of every route: gathered, judged, rendered, shown, and saved
// next to what was checked (`saveIn`), or in the player's Documents when
// that folder cannot be written to.
// Launch mode learns the simulator's folder from the trace: with
// `folderLine`, the head ends with the folder gathered, and the report is
// saved there.
[[noreturn]] void report(std::string head, const doctor::Inputs& inputs, std::string saveIn,
                         bool folderLine = false)
{
    doctor::Evidence evidence;
    std::string error;
    if (!doctor::Gather(inputs, evidence, error))
        fail(error);
    const std::string details = doctor::GivenAloneDetails(evidence);
    if (folderLine) {
        saveIn = evidence.simulator.folder;
        head += "Simulator folder: " + doctor::Shown(saveIn, 600) + "\n";
    }
    // Where the report goes: next to what was checked, or the player's
    // Documents when that cannot be written to.
    std::string fallbackFrom;
    if (!saveIn.empty()) {
        evidence.reportSavedTo = doctor::PathUnder(saveIn, doctor::kReportFileName);
        if (!doctor::CanWriteIn(saveIn) || doctor::IsFolder(evidence.reportSavedTo)) {
            fallbackFrom = evidence.reportSavedTo;
            const std::string documents = doctor::DocumentsFolder();
            evidence.reportSavedTo =
                documents.empty() ? std::string()
                                  : doctor::PathUnder(documents, doctor::kReportFileName);
        }
    }
    const std::vector<doctor::Finding> findings = doctor::Judge(evidence);
    std::string text = doctor::RenderReport(head, evidence, findings, details);
    doctor::WriteText(stdout, text.data(), text.size());
    if (!saveIn.empty()) {
        // The file gives whole what the window shortens.
        const std::string whole = doctor::RenderReport(head, evidence, findings, details, true);
        const std::string& path = evidence.reportSavedTo;
        std::string last = "\nThis report is also in " + doctor::Shown(path, 600) +
                           (fallbackFrom.empty() ? std::string()
                                                 : " (" + doctor::Shown(fallbackFrom, 600) +
                                                       " could not be written)") +
                           "\n";
        if (path.empty() || !writeReport(path, whole + last, error))
            last = "\nThe report could not be written to " +
                   doctor::Shown(fallbackFrom.empty() ? path : fallbackFrom, 600) +
                   (error.empty() ? std::string() : " (" + error + ")") +
                   ": copy it from this window instead.\n";
        doctor::WriteText(stdout, last.data(), last.size());
    }
    finish(doctor::ExitStatus(findings));
}

// A double-click: the current folder is the simulator's. Unpacked into the
// simulator's folder, the ZIP puts the doctor one folder down: then the
// folder above is the simulator's, and the report says so.
[[noreturn]] void checkHere()
{
    checkFolderOrFail(".");
    const std::string here = doctor::AbsolutePath(".");
    doctor::Inputs inputs;
    inputs.folder = here;
    std::string head = heading();
    const std::string up = doctor::FolderOf(here);
    if (!doctor::LooksLikeSimulatorFolder(here) &&
        !doctor::IsFile(doctor::PathUnder(here, connector::kLogFileName)) &&
        !doctor::IsFile(doctor::PathUnder(here, doctor::kTraceFileName)) && up != here &&
        doctor::LooksLikeSimulatorFolder(up)) {
        inputs.folder = up;
        head += "This folder is not the simulator's, but the one above it is: it was checked.\n";
    }
    head += "Simulator folder: " + doctor::Shown(inputs.folder, 600) + "\n";
    report(head, inputs, inputs.folder);
}

// Launch mode: the simulator runs with the trace on, then its folder is
// checked with that trace. The simulator is the process whose trace header
// appears, wherever the launcher, shortcut or batch file sits.
[[noreturn]] void launch(const std::string& given, const std::vector<std::string>& arguments,
                         doctor::Inputs inputs, std::string head)
{
    const std::string started = doctor::AbsolutePath(given);
    if (doctor::IsThisProgram(started))
        fail(doctor::Shown(started, 600) +
             ": this is kelvara-doctor itself; drop the simulator's program, or its folder, "
             "onto it");
    // The trace and the log go beside what is started: a shortcut's target.
    std::string folder = doctor::FolderOf(started);
    std::string target, shortcutArguments, startFolder, error;
    if (doctor::ReadShortcut(started, target, shortcutArguments, startFolder, error))
        folder = !startFolder.empty() ? startFolder : doctor::FolderOf(target);
    doctor::LaunchRequest request;
    request.given = started;
    request.arguments = arguments;
    request.tracePath = doctor::PathUnder(folder, doctor::kTraceFileName);
    // A folder that cannot be written to keeps no trace: it goes where the
    // user can write, and is read from there.
    if (!doctor::CanWriteIn(folder))
        request.tracePath = doctor::PathUnder(doctor::TemporaryFolder(), doctor::kTraceFileName);
    request.logPath = doctor::PathUnder(folder, connector::kLogFileName);
    request.hostPids = doctor::TraceHostPids;
    request.waiting = [](const std::string& waitingFor) {
        const std::string text = "Waiting for " + doctor::Shown(waitingFor, 600) +
                                 " to end. Use the simulator as usual until a vessel is silent, "
                                 "then close it; or press Ctrl+C to have the report now.\n";
        doctor::WriteText(stdout, text.data(), text.size());
        std::fflush(stdout);
    };
    doctor::LaunchFacts facts;
    if (!doctor::Launch(request, facts, error))
        fail("cannot start " + doctor::Shown(started, 600) + ": " + error);
    inputs.launch = facts;
    inputs.folder = folder;
    inputs.traces = {facts.traceInstead.empty() ? request.tracePath : facts.traceInstead};
    inputs.launchLog = request.logPath;
    const std::string words =
        !facts.ended           ? "was still running when Ctrl+C asked for the report"
        : facts.crashed        ? "crashed"
        : facts.endSeenByAbsence ? "ended (its exit status could not be read)"
                                 : "ended (exit status " + std::to_string(facts.exitStatus) + ")";
    head += "The simulator " + doctor::Shown(started, 600) + " " + words + ".\n";
    if (!facts.traceSetAsideTo.empty())
        head += "The earlier trace is now " + doctor::Shown(facts.traceSetAsideTo, 600) + ".\n";
    if (!facts.traceInstead.empty())
        head += "The earlier trace " + doctor::Shown(request.tracePath, 600) +
                " is held open by another program, so this run's trace is " +
                doctor::Shown(facts.traceInstead, 600) + ".\n";
    report(head, inputs, "", true);
}

// What the player gave, each path taken for what it is: a program is
// started (with no dropped file as its argument), a folder checked, a log
// and a trace both read, anything else recorded as what it is.
[[noreturn]] void checkDropped(const std::vector<std::string>& paths)
{
    doctor::Inputs inputs;
    std::string head = heading();
    std::string program;
    std::vector<std::string> arguments;
    std::string saveIn;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        std::string error;
        const doctor::PathKind kind = doctor::ClassifyPath(path, error);
        if (!program.empty() && kind != doctor::PathKind::Log && kind != doctor::PathKind::Trace) {
            arguments.push_back(path);  // the program's own arguments
            continue;
        }
        const std::string absolute = doctor::AbsolutePath(path);
        if (saveIn.empty() && kind != doctor::PathKind::Missing)
            saveIn = kind == doctor::PathKind::Folder ? absolute : doctor::FolderOf(absolute);
        switch (kind) {
        case doctor::PathKind::Program:
        case doctor::PathKind::Starter:
            program = path;
            break;
        case doctor::PathKind::Folder: {
            if (!inputs.folder.empty())
                usageError("more than one folder given");
            checkFolderOrFail(path);
            // A folder inside a simulator's folder (Modules, a vessel's sound
            // folder): that simulator, centred on what was dropped.
            const std::string around = doctor::LooksLikeSimulatorFolder(absolute)
                                           ? absolute
                                           : doctor::SimulatorFolderAround(absolute);
            inputs.folder = around.empty() ? absolute : around;
            if (inputs.folder != absolute) {
                inputs.dropped.push_back(
                    {doctor::DroppedKind::InsideSimulator, absolute, inputs.folder});
                head += "Dropped: " + doctor::Shown(absolute, 600) + ", inside the simulator's folder\n";
            }
            saveIn = inputs.folder;
            break;
        }
        case doctor::PathKind::Log:
            inputs.logs.push_back(absolute);
            break;
        case doctor::PathKind::Trace:
            inputs.traces.push_back(absolute);
            break;
        case doctor::PathKind::Missing:
            fail(doctor::Shown(path, 600) + ": " + error);
        case doctor::PathKind::Engine:
        case doctor::PathKind::LibraryCopy:
            inputs.libraries.push_back(path);
            head += std::string(kind == doctor::PathKind::Engine ? "Sound engine: "
                                                                 : "Copy of DynamicKelvara: ") +
                    doctor::Shown(path, 600) + "\n";
            break;
        case doctor::PathKind::OtherLibrary: {
            // An add-on's own library: with the simulator's folder it lies in.
            const std::string around = doctor::SimulatorFolderAround(absolute);
            inputs.dropped.push_back({doctor::DroppedKind::AddOnLibrary, absolute, around});
            if (inputs.folder.empty() && !around.empty())
                inputs.folder = around;
            head += "Add-on's library: " + doctor::Shown(path, 600) + "\n";
            break;
        }
        case doctor::PathKind::Zip:
            inputs.dropped.push_back({doctor::DroppedKind::Zip, absolute,
                                      doctor::SimulatorFolderAround(absolute)});
            head += "ZIP archive: " + doctor::Shown(path, 600) + "\n";
            break;
        case doctor::PathKind::Wave:
            inputs.waves.push_back(path);
            head += "Wave file: " + doctor::Shown(path, 600) + "\n";
            break;
        case doctor::PathKind::Unknown:
            fail(doctor::Shown(path, 600) + ": " + doctor::KindName(kind) +
                 "; the doctor checks a simulator folder, the simulator's program, a shortcut "
                 "or batch file that starts it, the sound engine, a copy of DynamicKelvara, an "
                 "add-on's library, a trace, a log or a wave file");
        }
    }
    if (!program.empty())
        launch(program, arguments, std::move(inputs), head);
    // A log or a trace in a simulator's folder is read with that folder, so
    // that every route judges the same evidence.
    for (const std::vector<std::string>* files : {&inputs.traces, &inputs.logs}) {
        for (const std::string& file : *files) {
            const std::string beside = doctor::FolderOf(file);
            if (inputs.folder.empty() && doctor::LooksLikeSimulatorFolder(beside))
                inputs.folder = beside;
        }
    }
    for (const std::string& trace : inputs.traces)
        head += "Record of the run (trace): " + doctor::Shown(trace, 600) + "\n";
    if (!inputs.folder.empty()) {
        head += "Simulator folder: " + doctor::Shown(inputs.folder, 600) + "\n";
        saveIn = inputs.folder;
    }
    for (const std::string& log : inputs.logs)
        head += "Log: " + doctor::Shown(log, 600) + "\n";
    report(head, inputs, saveIn);
}

// The options as typed.
[[noreturn]] void checkOptions(const Options& options)
{
    if (!options.simulator.empty())
        checkFolderOrFail(options.simulator);
    if (!options.logFolder.empty())
        checkFolderOrFail(options.logFolder);
    if (!options.trace.empty()) {
        std::string kindError;
        const doctor::PathKind kind = doctor::ClassifyPath(options.trace, kindError);
        if (kind == doctor::PathKind::Missing)
            fail(doctor::Shown(options.trace, 600) + ": " + kindError);
        if (kind == doctor::PathKind::Folder)
            fail(doctor::Shown(options.trace, 600) + ": a folder, not a trace");
        if (kind != doctor::PathKind::Trace)
            fail(doctor::Shown(options.trace, 600) +
                 (fileIsEmpty(options.trace)
                      ? ": not a DynamicKelvara trace (it is empty)"
                      : ": not a DynamicKelvara trace (its first line is not a \"DynamicKelvara "
                        "trace: \" header)"));
    }
    doctor::Inputs inputs;
    std::string head = heading();
    if (options.bitsGiven)
        inputs.bits = options.bits;
    if (!options.operands.empty()) {
        head += "Sound engine: " + doctor::Shown(options.operands[0], 600) + "\n";
        inputs.libraries.push_back(options.operands[0]);
    }
    if (!options.simulator.empty()) {
        inputs.folder = doctor::AbsolutePath(options.simulator);
        head += "Simulator folder: " + doctor::Shown(inputs.folder, 600) + "\n";
    }
    inputs.hasDirectory = options.hasDirectory;
    inputs.directory = options.directory;
    inputs.waveNames = options.waves;
    if (!options.trace.empty())
        inputs.traces.push_back(options.trace);
    inputs.logFolder = options.logFolder;
    // Saved next to what was checked: the folder, else the trace or the log.
    const std::string saveIn = !inputs.folder.empty()     ? inputs.folder
                               : !options.trace.empty()   ? doctor::FolderOf(doctor::AbsolutePath(options.trace))
                               : !options.logFolder.empty() ? doctor::AbsolutePath(options.logFolder)
                                                            : std::string();
    report(head, inputs, saveIn);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> given(argv, argv + argc);
#if defined(_WIN32)
    // The command line as typed or dropped, in UTF-8: names outside the ANSI
    // code page come through whole.
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        given.clear();
        for (int i = 0; i < count; ++i)
            given.push_back(doctor::Utf8(wide[i], std::wcslen(wide[i])));
        LocalFree(wide);
    }
#endif
    std::vector<char*> arguments;
    for (std::string& argument : given)
        arguments.push_back(&argument[0]);
    argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    argv = arguments.data();
    // A program given first takes everything after it as its own arguments,
    // but for a log or a trace dropped with it.
    if (argc >= 2 && argv[1][0] != '-') {
        std::string error;
        const doctor::PathKind kind = doctor::ClassifyPath(argv[1], error);
        if (kind == doctor::PathKind::Program || kind == doctor::PathKind::Starter)
            checkDropped(std::vector<std::string>(argv + 1, argv + argc));
    }
    const Options options = parseOptions(argc, argv);
    if (!options.anyOption && options.operands.empty())
        checkHere();
    if (!options.anyOption)
        checkDropped(options.operands);
    checkOptions(options);
}
