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

// The one end of every report: judged, rendered, shown, and for a
// simulator's folder written into it as well.
[[noreturn]] void report(const std::string& head, doctor::Evidence& evidence,
                         const std::string& details, const std::string& folder)
{
    doctor::FinishEvidence(evidence);
    const std::vector<doctor::Finding> findings = doctor::Judge(evidence);
    std::string text = doctor::RenderReport(head, evidence, findings, details);
    doctor::WriteText(stdout, text.data(), text.size());
    if (!folder.empty()) {
        const std::string path = doctor::PathUnder(folder, doctor::kReportFileName);
        std::string error;
        std::string last = "\nThis report is also in " + doctor::Shown(path, 600) + "\n";
        // The file gives whole what the window shortens.
        const std::string whole = doctor::RenderReport(head, evidence, findings, details, true);
        if (!writeReport(path, whole + last, error))
            last = "\nThe report could not be written to " + doctor::Shown(path, 600) + " (" + error +
                   "): copy it from this window instead.\n";
        doctor::WriteText(stdout, last.data(), last.size());
    }
    finish(doctor::ExitStatus(findings));
}

// Whether `folder` looks like a simulator's: a Modules folder, the engine or
// a program beside the file.
bool looksLikeSimulator(const std::string& folder)
{
    return doctor::IsFolder(doctor::PathUnder(folder, "Modules")) ||
           doctor::IsFile(doctor::PathUnder(folder, "Kelvara.dll"));
}

// The simulator's folder with its log and its trace (given, or found in it
// by name or by content).
void gatherSimulator(const std::string& folder, const std::string& trace, doctor::Evidence& evidence)
{
    std::string tracePath = trace;
    if (tracePath.empty()) {
        tracePath = doctor::PathUnder(folder, doctor::kTraceFileName);
        if (!doctor::IsFile(tracePath) && !doctor::IsFolder(tracePath)) {
            const std::string found = doctor::FindTraceIn(folder);
            tracePath = found;
        }
    }
    // The trace first: its header names the simulator and its current folder.
    if (!tracePath.empty())
        doctor::GatherTrace(tracePath, evidence);
    doctor::GatherFolder(folder, evidence);
    const std::string current = evidence.simulator.currentFolder.empty()
                                    ? folder
                                    : evidence.simulator.currentFolder;
    doctor::GatherLog(doctor::PathUnder(current, connector::kLogFileName), evidence);
}

[[noreturn]] void checkSimulatorFolder(const std::string& given, const std::string& trace)
{
    checkFolderOrFail(given);
    const std::string folder = doctor::AbsolutePath(given);
    doctor::Evidence evidence;
    gatherSimulator(folder, trace, evidence);
    report(heading() + "Simulator folder: " + doctor::Shown(folder, 600) + "\n", evidence, "", folder);
}

// Launch mode: the simulator runs with the trace on, then its folder is
// checked with that trace. The simulator is the process whose trace header
// appears, wherever the launcher, shortcut or batch file sits.
[[noreturn]] void launch(const std::string& given, const std::vector<std::string>& arguments,
                         doctor::Evidence evidence)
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
    if (!doctor::Launch(request, evidence.launch, error))
        fail("cannot start " + doctor::Shown(started, 600) + ": " + error);
    evidence.simulator.folder = folder;
    doctor::GatherTrace(request.tracePath, evidence);
    evidence.launch.simulatorSeen = evidence.launch.simulatorSeen || !evidence.traceCopies.empty();
    const std::string simulatorFolder = evidence.simulator.program.empty()
                                            ? folder
                                            : doctor::FolderOf(evidence.simulator.program);
    doctor::GatherFolder(simulatorFolder, evidence);
    const std::string current = evidence.simulator.currentFolder.empty()
                                    ? simulatorFolder
                                    : evidence.simulator.currentFolder;
    std::string log = doctor::PathUnder(current, connector::kLogFileName);
    if (log != request.logPath && !doctor::IsFile(log))
        log = request.logPath;
    else if (log != request.logPath)
        evidence.launch.logLengthKnown = false;  // measured beside the launcher, not here
    doctor::GatherLog(log, evidence);
    const doctor::LaunchFacts& facts = evidence.launch;
    const std::string words =
        !facts.ended  ? "was still running when Ctrl+C asked for the report"
        : facts.crashed ? "crashed"
                        : "ended (exit status " + std::to_string(facts.exitStatus) + ")";
    report(heading() + "The simulator " + doctor::Shown(started, 600) + " " + words + ".\n" +
               (facts.traceSetAsideTo.empty()
                    ? std::string()
                    : "The earlier trace is now " + doctor::Shown(facts.traceSetAsideTo, 600) + ".\n") +
               "Simulator folder: " + doctor::Shown(simulatorFolder, 600) + "\n",
           evidence, "", simulatorFolder);
}

// What the player gave, each path taken for what it is: a program is
// started (with no dropped file as its argument), a folder checked, a log
// and a trace both read.
[[noreturn]] void checkDropped(const std::vector<std::string>& paths)
{
    doctor::Evidence evidence;
    std::string head = heading();
    std::string details;
    std::string folder;
    std::string program;
    std::vector<std::string> arguments;
    std::vector<std::string> logs;
    std::vector<std::string> traces;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        std::string error;
        const doctor::PathKind kind = doctor::ClassifyPath(path, error);
        if (!program.empty() && kind != doctor::PathKind::Log && kind != doctor::PathKind::Trace) {
            arguments.push_back(path);  // the program's own arguments
            continue;
        }
        switch (kind) {
        case doctor::PathKind::Program:
        case doctor::PathKind::Starter:
            program = path;
            break;
        case doctor::PathKind::Folder:
            if (!folder.empty())
                usageError("more than one folder given");
            checkFolderOrFail(path);
            folder = doctor::AbsolutePath(path);
            break;
        case doctor::PathKind::Log:
            logs.push_back(doctor::AbsolutePath(path));
            break;
        case doctor::PathKind::Trace:
            traces.push_back(doctor::AbsolutePath(path));
            break;
        case doctor::PathKind::Missing:
            fail(doctor::Shown(path, 600) + ": " + error);
        case doctor::PathKind::Engine:
        case doctor::PathKind::LibraryCopy:
            if (!doctor::GatherLibrary(path, evidence, details, error))
                fail(doctor::Shown(path, 600) + ": " + error);
            head += std::string(kind == doctor::PathKind::Engine ? "Sound engine: "
                                                                 : "Copy of DynamicKelvara: ") +
                    doctor::Shown(path, 600) + "\n";
            break;
        case doctor::PathKind::Wave:
            doctor::GatherWave(path, evidence);
            head += "Wave file: " + doctor::Shown(path, 600) + "\n";
            break;
        case doctor::PathKind::OtherLibrary:
        case doctor::PathKind::Unknown:
            fail(doctor::Shown(path, 600) + ": " + doctor::KindName(kind) +
                 "; the doctor checks a simulator folder, the simulator's program, a shortcut "
                 "or batch file that starts it, the sound engine, a copy of DynamicKelvara, a "
                 "trace, a log or a wave file");
        }
    }
    if (!program.empty())
        launch(program, arguments, std::move(evidence));
    // A log or a trace in a simulator's folder is read with that folder, so
    // that every route judges the same evidence.
    for (const std::vector<std::string>* files : {&traces, &logs}) {
        for (const std::string& file : *files) {
            const std::string beside = doctor::FolderOf(file);
            if (folder.empty() && looksLikeSimulator(beside))
                folder = beside;
        }
    }
    for (const std::string& trace : traces) {
        head += "Record of the run (trace): " + doctor::Shown(trace, 600) + "\n";
        doctor::GatherTrace(trace, evidence);
    }
    if (!folder.empty()) {
        head += "Simulator folder: " + doctor::Shown(folder, 600) + "\n";
        doctor::GatherFolder(folder, evidence);
    }
    for (const std::string& log : logs) {
        head += "Log: " + doctor::Shown(log, 600) + "\n";
        doctor::GatherLog(log, evidence);
    }
    if (!folder.empty() && logs.empty())
        doctor::GatherLog(doctor::PathUnder(evidence.simulator.currentFolder.empty()
                                                ? folder
                                                : evidence.simulator.currentFolder,
                                            connector::kLogFileName),
                          evidence);
    if (!folder.empty() && traces.empty()) {
        std::string trace = doctor::PathUnder(folder, doctor::kTraceFileName);
        if (!doctor::IsFile(trace))
            trace = doctor::FindTraceIn(folder);
        if (!trace.empty())
            doctor::GatherTrace(trace, evidence);
    }
    // A log or a trace alone: the folder they name, if any, is the simulator's.
    if (folder.empty() && evidence.simulator.currentFolder.empty() && !traces.empty())
        evidence.simulator.currentFolder = doctor::FolderOf(traces[0]);
    report(head, evidence, details, "");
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
    doctor::Evidence evidence;
    std::string head = heading();
    std::string details;
    if (options.bitsGiven)
        evidence.simulator.bits = options.bits;
    if (!options.operands.empty()) {
        std::string error;
        head += "Sound engine: " + doctor::Shown(options.operands[0], 600) + "\n";
        if (!doctor::GatherLibrary(options.operands[0], evidence, details, error))
            fail(doctor::Shown(options.operands[0], 600) + ": " + error);
    }
    const std::string folder =
        options.simulator.empty() ? std::string() : doctor::AbsolutePath(options.simulator);
    if (!folder.empty())
        evidence.simulator.currentFolder = folder;
    if (options.hasDirectory || !options.waves.empty())
        doctor::GatherRequests(options.hasDirectory, options.directory, options.waves, evidence,
                               details);
    if (!options.trace.empty())
        doctor::GatherTrace(options.trace, evidence);
    if (!folder.empty()) {
        head += "Simulator folder: " + doctor::Shown(folder, 600) + "\n";
        doctor::GatherFolder(folder, evidence);
    }
    if (!options.logFolder.empty() || !folder.empty()) {
        doctor::GatherLog(doctor::PathUnder(options.logFolder.empty() ? folder : options.logFolder,
                                            connector::kLogFileName),
                          evidence);
    }
    if (folder.empty() && !options.trace.empty() && evidence.simulator.currentFolder.empty())
        evidence.simulator.currentFolder = doctor::FolderOf(doctor::AbsolutePath(options.trace));
    report(head, evidence, details, folder);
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
        checkSimulatorFolder(".", "");
    if (!options.anyOption)
        checkDropped(options.operands);
    checkOptions(options);
}
