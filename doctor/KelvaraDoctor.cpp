// kelvara-doctor - tells a player or an add-on author why a vessel is silent.
//
// This file only works out what the doctor was given: nothing (the current
// folder is the simulator's), one path dropped onto it (recognised by its
// content, Classify.h), a program to start with the trace on (Launch.h), or
// options typed by someone who knows them. The checks and the report live in
// the files named in Reports.h; every verdict is the connector's own, and
// nothing here writes the connector's log.

#include "Classify.h"
#include "Console.h"
#include "ConnectorLog.h"
#include "FileChecks.h"
#include "Launch.h"
#include "Report.h"
#include "Reports.h"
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
    "Usage: kelvara-doctor [SIMULATOR-FOLDER | FILE]\n"
    "  or:  kelvara-doctor PROGRAM [ARGUMENT]...\n"
    "  or:  kelvara-doctor [OPTION]... [ENGINE]\n"
    "Find out why a vessel of the host simulator is silent, and what to do.\n"
    "\n"
    "Without anything, checks the current folder as the simulator's folder: a\n"
    "double-click on kelvara-doctor.exe in the simulator's folder does that. It\n"
    "looks for the sound engine Kelvara.dll, every copy of DynamicKelvara*.dll, the\n"
    "log Kelvara_Log.txt and the trace DynamicKelvara_Trace.txt, and writes its\n"
    "report to kelvara-doctor-report.txt in that folder as well.\n"
    "\n"
    "Given one thing, it tells by its content what it is: a folder is checked as\n"
    "the simulator's folder; a program (the simulator) is started with the trace\n"
    "switched on, and once it is closed its folder is checked with that trace; a\n"
    "library is checked as the sound engine or as a copy of DynamicKelvara; a\n"
    "trace, a log or a wave file gets a report of its own. Dropping any of them\n"
    "onto kelvara-doctor.exe does the same.\n"
    "\n"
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
    "  -n, --last=N          show the last N log entries (default 5)\n"
    "  -b, --bits=N          the build of DynamicKelvara.dll to check the engine\n"
    "                          against, 32 or 64: warns when the engine's bitness\n"
    "                          differs, for ENGINE and for the engine of -s DIR\n"
    "                          (for ENGINE on Windows the default is this\n"
    "                          doctor's own, the build its ZIP holds)\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "Exit status:\n"
    " 0  nothing found that silences a vessel\n"
    " 1  a problem was found: the engine is missing, damaged or refuses a vessel,\n"
    "    the log or the trace holds failed connections or refused loads, a\n"
    "    directory would be refused, a wave file is missing or broken, or part of\n"
    "    the folder could not be checked\n"
    " 2  bad input: a missing file, a file the doctor does not know, a folder\n"
    "    that cannot be read, a program that cannot be started, or a wrong option\n"
    "\n"
    "Examples (each on one line):\n"
    "  kelvara-doctor\n"
    "  kelvara-doctor C:\\Sim\\Simulator.exe\n"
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
    if (options.operands.size() > 1)
        usageError("more than one engine given");
    return options;
}

void checkFolderOrFail(const std::string& folder)
{
    std::string error;
    if (!doctor::CheckFolder(folder, error))
        fail(doctor::Shown(folder, 600) + ": " + error);
}

// Ends a report on a simulator folder: the findings and the verdict, then
// the same text into the folder, and where it is as the last line.
[[noreturn]] void finishFolderReport(const std::string& folder)
{
    const int status = doctor::FinishReport();
    const std::string path = doctor::PathUnder(folder, doctor::kReportFileName);
    const std::string lastLine = "\nThis report is also in " + doctor::Shown(path, 600) + "\n";
    std::string error;
    if (doctor::WriteReport(path, lastLine, error))
        doctor::Say("%s", lastLine.c_str());
    else
        doctor::Say("\nThe report could not be written to %s (%s): copy it from this window "
                    "instead.\n",
                    doctor::Shown(path, 600).c_str(), error.c_str());
    finish(status);
}

[[noreturn]] void checkSimulatorFolder(const std::string& given, const std::string& trace,
                                       int logEntries)
{
    checkFolderOrFail(given);
    const std::string folder = doctor::AbsolutePath(given);
    doctor::Say("kelvara-doctor %s\n", DYNAMICKELVARA_VERSION);
    doctor::ReportSimulatorFolder(
        folder, doctor::PathUnder(folder, connector::kLogFileName),
        trace.empty() ? doctor::PathUnder(folder, doctor::kTraceFileName) : trace, logEntries);
    finishFolderReport(folder);
}

// Launch mode: the simulator runs with the trace on in its own folder, then
// that folder is checked with that trace. Only what the run added to the log
// counts.
[[noreturn]] void launch(const std::string& given, const std::vector<std::string>& arguments)
{
    const std::string program = doctor::AbsolutePath(given);
    if (doctor::IsThisProgram(program))
        fail(doctor::Shown(program, 600) +
             ": this is kelvara-doctor itself; drop the simulator's program, or its folder, "
             "onto it");
    const std::string folder = doctor::FolderOf(program);
    const std::string trace = doctor::PathUnder(folder, doctor::kTraceFileName);
    const std::string log = doctor::PathUnder(folder, connector::kLogFileName);
    std::string movedTo;
    std::string error;
    // Once the program exists, and only then, the earlier trace is set aside
    // and the log's length noted.
    auto beforeRunning = [&]() {
        if (!doctor::SetTraceAside(trace, movedTo, error)) {
            error = "the earlier trace " + doctor::Shown(trace, 600) + " is in the way: " + error +
                    "; rename or move it, then try again";
            return false;
        }
        std::uint64_t logSize = 0;
        if (std::FILE* file = doctor::OpenFile(log, "rb")) {
            if (!doctor::FileSize(file, logSize))
                logSize = 0;
            std::fclose(file);
        }
        doctor::folderFacts.logStart = static_cast<std::int64_t>(logSize);
        if (!movedTo.empty())
            doctor::Say("The earlier trace is now %s.\n", doctor::Shown(movedTo, 600).c_str());
        doctor::Say("Starting %s with the trace switched on.\n"
                    "The simulator is running. Use it as usual until a vessel is silent, then\n"
                    "close it: the report follows here once it is closed.\n\n",
                    doctor::Shown(program, 600).c_str());
        std::fflush(stdout);
        return true;
    };
    doctor::ProgramEnd end;
    // The trace's full name, in UTF-16 through the environment: the library
    // opens it by that name, whatever script the folder's name is in.
    if (!doctor::RunProgram(program, arguments, folder, connector::kTraceVariable, trace,
                            beforeRunning, end, error))
        fail(movedTo.empty() && error.find("is in the way") == std::string::npos
                 ? "cannot start " + doctor::Shown(program, 600) + ": " + error
                 : error);
    doctor::Say("kelvara-doctor %s\n", DYNAMICKELVARA_VERSION);
    doctor::Say("The simulator %s %s.\n", doctor::Shown(program, 600).c_str(), end.words.c_str());
    doctor::folderFacts.launched = true;
    if (!doctor::IsFile(trace)) {
        if (!doctor::CanWriteIn(folder))
            doctor::Find(doctor::FindingId::TraceNotWritten, doctor::Shown(folder, 600));
        else
            doctor::Find(doctor::FindingId::NoCopyLoaded);
    }
    doctor::ReportSimulatorFolder(folder, log, trace, kDefaultLogEntries);
    finishFolderReport(folder);
}

// One path given alone, as a player drops it.
[[noreturn]] void checkDropped(const std::string& path, const std::vector<std::string>& rest)
{
    std::string error;
    const doctor::PathKind kind = doctor::ClassifyPath(path, error);
    if (kind == doctor::PathKind::Program)
        launch(path, rest);
    if (!rest.empty())
        usageError("more than one engine given");
    switch (kind) {
    case doctor::PathKind::Folder:
        checkSimulatorFolder(path, "", kDefaultLogEntries);
    case doctor::PathKind::Program:  // started above
    case doctor::PathKind::Missing:
        fail(doctor::Shown(path, 600) + ": " + error);
    case doctor::PathKind::Engine: {
        // Alone, an engine has no DynamicKelvara to be compared with: the
        // doctor's own bitness says nothing about the player's add-ons.
        doctor::EngineSummary summary;
        if (!doctor::ReportEngine(path, 0, false, summary, error))
            fail(doctor::Shown(path, 600) + ": " + error);
        break;
    }
    case doctor::PathKind::LibraryCopy:
        doctor::ReportLibraryCopy(path);
        break;
    case doctor::PathKind::Trace:
        // Its waves are looked for in the simulator folder its headers name.
        doctor::ReportTrace(path, "");
        break;
    case doctor::PathKind::Log:
        doctor::ReportLog(path, kDefaultLogEntries);
        break;
    case doctor::PathKind::Wave:
        doctor::ReportWaveAlone(path);
        break;
    case doctor::PathKind::OtherLibrary:
    case doctor::PathKind::Unknown:
        fail(doctor::Shown(path, 600) + ": " + doctor::KindName(kind) +
             "; the doctor checks a simulator folder, the simulator's program, the sound "
             "engine, a copy of DynamicKelvara, a trace, a log or a wave file");
    }
    finish(doctor::FinishReport());
}

// The options as typed.
[[noreturn]] void checkOptions(const Options& options)
{
    const std::string engine = options.operands.empty() ? "" : options.operands[0];
    // Every folder is checked before anything is reported, so bad input ends
    // the run before a half report.
    if (!options.simulator.empty())
        checkFolderOrFail(options.simulator);
    if (!options.logFolder.empty())
        checkFolderOrFail(options.logFolder);
    std::string traceError;
    if (!options.trace.empty() && !doctor::CheckTrace(options.trace, traceError)) {
        if (options.simulator.empty() || doctor::IsFile(options.trace))
            fail(doctor::Shown(options.trace, 600) + ": " + traceError);
    }
    if (options.bitsGiven)
        doctor::folderFacts.libraryBits = options.bits;
    // A simulator folder is checked whole, with whatever else was asked.
    bool first = true;
    auto section = [&first]() {
        if (!first)
            doctor::Say("\n");
        first = false;
    };
    if (!engine.empty()) {
        section();
        doctor::EngineSummary summary;
        std::string error;
        if (!doctor::ReportEngine(engine, options.bits, false, summary, error))
            fail(doctor::Shown(engine, 600) + ": " + error);
    }
    bool directoryRefused = false;
    if (options.hasDirectory) {
        section();
        directoryRefused = !doctor::ReportDirectory(options.directory);
    }
    if (!options.waves.empty()) {
        section();
        doctor::ReportWaves(options.waves, options.simulator, directoryRefused);
    }
    const std::string log =
        options.logFolder.empty() ? std::string()
                                  : doctor::PathUnder(options.logFolder, connector::kLogFileName);
    if (!options.simulator.empty()) {
        section();
        const std::string folder = doctor::AbsolutePath(options.simulator);
        const std::string tracePath =
            options.trace.empty() ? doctor::PathUnder(folder, doctor::kTraceFileName)
                                  : options.trace;
        doctor::ReportSimulatorFolder(
            folder, log.empty() ? doctor::PathUnder(folder, connector::kLogFileName) : log,
            tracePath, options.logEntries);
        finishFolderReport(folder);
    }
    if (!log.empty()) {
        section();
        doctor::ReportLog(log, options.logEntries);
    }
    if (!options.trace.empty()) {
        section();
        doctor::ReportTrace(options.trace, options.simulator);
    }
    finish(doctor::FinishReport());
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
    // A program given first takes everything after it as its own arguments.
    if (argc >= 2 && argv[1][0] != '-') {
        std::string error;
        if (doctor::ClassifyPath(argv[1], error) == doctor::PathKind::Program)
            launch(argv[1], std::vector<std::string>(argv + 2, argv + argc));
    }
    const Options options = parseOptions(argc, argv);
    if (!options.anyOption && options.operands.empty())
        checkSimulatorFolder(".", "", kDefaultLogEntries);
    if (!options.anyOption)
        checkDropped(options.operands[0], {});
    checkOptions(options);
}
