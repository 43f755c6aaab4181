// kelvara-doctor - tells a player or an add-on author why a vessel is silent.
//
// This file only works out what the doctor was given: nothing (the current
// folder is the simulator's), paths dropped onto it (recognised by their
// content, Classify.h), a program to start with the trace on (Launch.h), or
// options typed by someone who knows them. Whatever the route, the readers
// (Gather.h) fill one Evidence, Judge (Judge.h) finds the causes and Render
// (Render.h) words them; nothing here judges, and nothing writes the
// connector's log. The console prints the outcome, or the window shows it.

#include "Check.h"
#include "Classify.h"
#include "Console.h"
#include "ConnectorLog.h"
#include "FileChecks.h"
#include "Launch.h"
#include "Places.h"
#include "Gather.h"
#include "Judge.h"
#include "Text.h"
#include "Trace.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include "window/Window.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char kProgram[] = "kelvara-doctor";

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
    "      --console         print the report here, even when started by a\n"
    "                          double-click (first on the command line)\n"
    "      --window          show the report in a window (first on the command line)\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "  kelvara-doctor -s C:\\Sim --trace C:\\Sim\\DynamicKelvara_Trace.txt\n"
    "  kelvara-doctor -s . -d \"Sound\\_CustomVesselsSounds\\MyShip\" -w engine.wav Modules\\Kelvara.dll\n";

// A check in the making: what it was given, what its head says, where its
// report goes, and how it ended. Each step returns false once the outcome
// is final (a fault in what was given, or the help).
struct Checking {
    doctor::Inputs inputs;
    std::vector<doctor::HeadLine> head{{doctor::Said::Version, DYNAMICKELVARA_VERSION}};
    std::string saveIn;
    std::function<void(const std::string&)> waiting;
    doctor::Outcome out;

    bool fail(const std::string& message)
    {
        out.status = kBadInput;
        out.error = std::string(kProgram) + ": " + message + "\n";
        return false;
    }
    bool usageError(const std::string& message)
    {
        return fail(message + " (try '" + kProgram + " --help')");
    }
    bool say(doctor::Said what, const std::string& path)
    {
        head.push_back({what, path});
        return true;
    }
    bool checkFolder(const std::string& folder)
    {
        std::string error;
        return doctor::CheckFolder(folder, error) || fail(doctor::Shown(folder, 600) + ": " + error);
    }
};

// An option's value, straight into what the check is given.
bool parseValue(Checking& c, const std::string& name, const std::string& value)
{
    doctor::Inputs& in = c.inputs;
    if (name == "--simulator")
        in.folder = value;
    else if (name == "--directory") {
        in.hasDirectory = true;
        in.directory = value;
    } else if (name == "--wave")
        in.waveNames.push_back(value);
    else if (name == "--trace")
        in.traces = {value};
    else if (name == "--log")
        in.logFolder = value;
    else if (name == "--bits") {
        if (value != "32" && value != "64")
            return c.usageError("--bits wants 32 or 64, not '" + value + "'");
        in.bits = value == "32" ? 32 : 64;
    } else {
        // --last: accepted for older scripts, checked, and not used.
        char* end = nullptr;
        errno = 0;
        const long count = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || errno != 0 || count < 1 || count > 1000)
            return c.usageError("--last wants a number from 1 to 1000, not '" + value + "'");
    }
    return true;
}

// The command line: options into `c.inputs`, the rest into `operands`;
// `anyOption` when there was one.
bool parseOptions(Checking& c, const std::vector<std::string>& arguments, std::vector<std::string>& operands,
                  bool& anyOption)
{
    bool onlyOperands = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyOperands || argument.empty() || argument[0] != '-' || argument == "-") {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            onlyOperands = true;
            continue;
        }
        if (argument == "-h" || argument == "--help" || argument == "--version") {
            c.out.status = kAllWell;
            c.out.output = argument == "--version"
                               ? std::string(kProgram) + " " + DYNAMICKELVARA_VERSION + "\n"
                               : kHelp;
            return false;
        }
        anyOption = true;
        // An option with a value: -s DIR, --simulator DIR or --simulator=DIR.
        static const char* const known[][2] = {{"-s", "--simulator"}, {"-d", "--directory"},
                                               {"-w", "--wave"},      {"-t", "--trace"},
                                               {"-l", "--log"},       {"-n", "--last"},
                                               {"-b", "--bits"}};
        const size_t equals =
            doctor::StartsWith(argument, "--") ? argument.find('=') : std::string::npos;
        const std::string given = argument.substr(0, equals);
        const auto* option = std::find_if(std::begin(known), std::end(known), [&](const auto& o) {
            return given == o[0] || given == o[1];
        });
        if (option == std::end(known))
            return c.usageError("unknown option '" + argument + "'");
        const std::string name = (*option)[1];
        const bool hasValue = equals != std::string::npos;
        if (!hasValue && i + 1 >= arguments.size())
            return c.usageError("option '" + name + "' needs a value");
        if (!parseValue(c, name, hasValue ? argument.substr(equals + 1) : arguments[++i]))
            return false;
    }
    if (anyOption && operands.size() > 1)
        return c.usageError("more than one engine given");
    return true;
}

bool fileIsEmpty(const std::string& path)
{
    std::vector<unsigned char> data;
    std::uint64_t size = 0;
    std::string error;
    return doctor::ReadFileStart(path, 1, data, size, error) && size == 0;
}

// Where the report goes: `saveIn`'s report file, or the player's Documents'
// when that cannot be written to. Returns the first choice when it is not.
std::string chooseReportFile(const std::string& saveIn, std::string& path)
{
    path = doctor::PathUnder(saveIn, doctor::kReportFileName);
    if (doctor::CanWriteIn(saveIn) && !doctor::IsFolder(path))
        return std::string();
    const std::string notWritable = path;
    const std::string documents = doctor::DocumentsFolder();
    path = documents.empty() ? std::string() : doctor::PathUnder(documents, doctor::kReportFileName);
    return notWritable;
}

// The one end of every route: gathered, judged, rendered, and saved next to
// what was checked (`c.saveIn`). Launch mode learns the simulator's folder
// from the trace (`folderFromTrace`): the head ends with it, and the report
// is saved there.
bool report(Checking& c, bool folderFromTrace = false)
{
    doctor::Evidence evidence;
    std::string error;
    if (!doctor::Gather(c.inputs, evidence, error))
        return c.fail(error);
    const std::string details = doctor::GivenAloneDetails(evidence);
    if (folderFromTrace) {
        c.saveIn = evidence.simulator.folder;
        c.say(doctor::Said::SimulatorFolder, c.saveIn);
    }
    const std::string notWritable =
        c.saveIn.empty() ? std::string() : chooseReportFile(c.saveIn, evidence.reportSavedTo);
    const std::vector<doctor::Finding> findings = doctor::Judge(evidence);
    doctor::Outcome& out = c.out;
    out.status = doctor::ExitStatus(findings);
    out.report = doctor::RenderReport(c.head, evidence, findings, details);
    out.output = doctor::ReportText(out.report);
    // The file gives whole what the console shortens.
    out.whole = doctor::ReportText(out.report, true);
    out.folder = evidence.simulator.folder.empty() ? c.inputs.folder : evidence.simulator.folder;
    out.saveIn = c.saveIn;
    if (c.saveIn.empty())
        return true;
    const std::string& path = evidence.reportSavedTo;
    const std::string saved = doctor::SavedText(path, notWritable, "", true);
    if (!path.empty() && doctor::WriteReport(path, out.whole + saved, error)) {
        out.whole += saved;
        out.output += saved;
    } else {
        out.output += doctor::SavedText(path, notWritable, error, false);
    }
    return true;
}

// A double-click: the current folder is the simulator's. Unpacked into the
// simulator's folder, the ZIP puts the doctor one folder down, and players
// put it in Modules or a vessel's sound folder: then the simulator's folder
// around it is checked, as when that folder is dropped, and the report says so.
bool checkHere(Checking& c)
{
    if (!c.checkFolder("."))
        return false;
    const std::string here = doctor::AbsolutePath(".");
    const std::string around = doctor::SimulatorFolderAround(here);
    c.inputs.folder = here;
    if (!around.empty() && around != here &&
        !doctor::IsFile(doctor::PathUnder(here, connector::kLogFileName)) &&
        !doctor::IsFile(doctor::PathUnder(here, doctor::kTraceFileName))) {
        c.inputs.folder = around;
        c.inputs.dropped.push_back({doctor::DroppedKind::InsideSimulator, here, around});
        c.say(doctor::Said::ParentChecked, here);
    }
    c.say(doctor::Said::SimulatorFolder, c.inputs.folder);
    c.saveIn = c.inputs.folder;
    return report(c);
}

// Launch mode: the simulator runs with the trace on, then its folder is
// checked with that trace. The simulator is the process whose trace header
// appears, wherever the launcher, shortcut or batch file sits.
bool launch(Checking& c, const std::string& given, const std::vector<std::string>& arguments)
{
    const std::string started = doctor::AbsolutePath(given);
    if (doctor::IsThisProgram(started))
        return c.fail(doctor::Shown(started, 600) +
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
    // A folder that cannot be written to keeps no trace: it goes where the
    // user can write, and is read from there.
    const std::string traceFolder = doctor::CanWriteIn(folder) ? folder : doctor::TemporaryFolder();
    request.tracePath = doctor::PathUnder(traceFolder, doctor::kTraceFileName);
    request.logPath = doctor::PathUnder(folder, connector::kLogFileName);
    request.hostPids = doctor::TraceHostPids;
    request.waiting = c.waiting;
    doctor::LaunchFacts& facts = c.inputs.launch;
    if (!doctor::Launch(request, facts, error))
        return c.fail("cannot start " + doctor::Shown(started, 600) + ": " + error);
    c.inputs.folder = folder;
    c.inputs.traces = {facts.traceInstead.empty() ? request.tracePath : facts.traceInstead};
    c.inputs.launchLog = request.logPath;
    c.say(doctor::Said::LaunchEnded, started);
    if (!facts.traceSetAsideTo.empty())
        c.say(doctor::Said::TraceSetAside, facts.traceSetAsideTo);
    if (!facts.traceInstead.empty())
        c.say(doctor::Said::TraceInstead, request.tracePath);
    return report(c, true);
}

// The simulator's folder `folder` is checked; what else was dropped with it
// lies in the same one. Several things dropped together are checked together.
bool checkSimulator(Checking& c, const std::string& folder)
{
    if (!c.inputs.folder.empty() && c.inputs.folder != folder)
        return c.fail(doctor::Shown(c.inputs.folder, 300) + " and " + doctor::Shown(folder, 300) +
                      " are two simulators' folders, or no simulator's: drop one simulator's "
                      "folder, or folders inside one, at a time");
    c.inputs.folder = folder;
    c.saveIn = folder;
    return true;
}

// A folder dropped: a simulator's, or one inside it (Modules, a vessel's
// sound folder), which is then that simulator's, centred on what was dropped.
bool droppedFolder(Checking& c, const std::string& path, const std::string& absolute)
{
    if (!c.checkFolder(path))
        return false;
    const std::string around = doctor::LooksLikeSimulatorFolder(absolute)
                                   ? absolute
                                   : doctor::SimulatorFolderAround(absolute);
    if (!checkSimulator(c, around.empty() ? absolute : around))
        return false;
    if (c.inputs.folder != absolute) {
        c.inputs.dropped.push_back({doctor::DroppedKind::InsideSimulator, absolute, c.inputs.folder});
        c.say(doctor::Said::DroppedInside, absolute);
    }
    return true;
}

// One path dropped, taken for what it is.
bool dropped(Checking& c, const std::string& path, doctor::PathKind kind, const std::string& error)
{
    const std::string absolute = doctor::AbsolutePath(path);
    if (c.saveIn.empty() && kind != doctor::PathKind::Missing)
        c.saveIn = kind == doctor::PathKind::Folder ? absolute : doctor::FolderOf(absolute);
    switch (kind) {
    case doctor::PathKind::Program:
    case doctor::PathKind::Starter:
        return true;
    case doctor::PathKind::Folder:
        return droppedFolder(c, path, absolute);
    case doctor::PathKind::Log:
        c.inputs.logs.push_back(absolute);
        return true;
    case doctor::PathKind::Trace:
        c.inputs.traces.push_back(absolute);
        return true;
    case doctor::PathKind::Missing:
        return c.fail(doctor::Shown(path, 600) + ": " + error);
    case doctor::PathKind::Engine:
    case doctor::PathKind::LibraryCopy:
        c.inputs.libraries.push_back(path);
        return c.say(kind == doctor::PathKind::Engine ? doctor::Said::Engine : doctor::Said::Copy, path);
    case doctor::PathKind::OtherLibrary: {
        // An add-on's own library: with the simulator's folder it lies in.
        const std::string around = doctor::SimulatorFolderAround(absolute);
        c.inputs.dropped.push_back({doctor::DroppedKind::AddOnLibrary, absolute, around});
        if (c.inputs.folder.empty() && !around.empty())
            c.inputs.folder = around;
        return c.say(doctor::Said::AddOnLibrary, path);
    }
    case doctor::PathKind::Zip:
        c.inputs.dropped.push_back({doctor::DroppedKind::Zip, absolute, doctor::SimulatorFolderAround(absolute)});
        return c.say(doctor::Said::Zip, path);
    case doctor::PathKind::Wave:
        c.inputs.waves.push_back(path);
        return c.say(doctor::Said::Wave, path);
    case doctor::PathKind::Unknown: {
        // Any other file inside a simulator's folder (a vessel's settings,
        // a sound of another format): that simulator is checked.
        const std::string around = doctor::SimulatorFolderAround(absolute);
        if (around.empty())
            break;
        return checkSimulator(c, around) && c.say(doctor::Said::DroppedInside, path);
    }
    }
    return c.fail(doctor::Shown(path, 600) + ": " + doctor::KindName(kind) +
                  "; the doctor checks a simulator folder, the simulator's program, a shortcut "
                  "or batch file that starts it, the sound engine, a copy of DynamicKelvara, an "
                  "add-on's library, a trace, a log or a wave file");
}

// What the player gave, each path taken for what it is: a program is
// started (with what follows it as its arguments, but for a log or a trace
// dropped with it), a folder checked, a log and a trace both read, anything
// else recorded as what it is.
bool checkDropped(Checking& c, const std::vector<std::string>& paths)
{
    std::string program;
    std::vector<std::string> arguments;
    for (std::string path : paths) {
        std::string error;
        doctor::PathKind kind = doctor::ClassifyPath(path, error);
        // A shortcut to a folder (the simulator's, on the desktop) stands
        // for that folder: started, it would only open a window on it.
        std::string target, shortcutArguments, startFolder, notShortcut;
        if (kind == doctor::PathKind::Starter &&
            doctor::ReadShortcut(path, target, shortcutArguments, startFolder, notShortcut) &&
            doctor::IsFolder(target)) {
            path = target;
            kind = doctor::PathKind::Folder;
        }
        if (!program.empty() && kind != doctor::PathKind::Log && kind != doctor::PathKind::Trace)
            arguments.push_back(path);
        else if (!dropped(c, path, kind, error))
            return false;
        else if (kind == doctor::PathKind::Program || kind == doctor::PathKind::Starter)
            program = path;
    }
    if (!program.empty())
        return launch(c, program, arguments);
    // A log or a trace in a simulator's folder is read with that folder, so
    // that every route judges the same evidence.
    for (const std::vector<std::string>* files : {&c.inputs.traces, &c.inputs.logs}) {
        for (const std::string& file : *files) {
            const std::string beside = doctor::FolderOf(file);
            if (c.inputs.folder.empty() && doctor::LooksLikeSimulatorFolder(beside))
                c.inputs.folder = beside;
        }
    }
    for (const std::string& trace : c.inputs.traces)
        c.say(doctor::Said::Trace, trace);
    if (!c.inputs.folder.empty()) {
        c.say(doctor::Said::SimulatorFolder, c.inputs.folder);
        c.saveIn = c.inputs.folder;
    }
    for (const std::string& log : c.inputs.logs)
        c.say(doctor::Said::Log, log);
    return report(c);
}

// A trace named by --trace: a trace, or why not.
bool checkTraceOption(Checking& c, const std::string& trace)
{
    std::string error;
    const doctor::PathKind kind = doctor::ClassifyPath(trace, error);
    const std::string shown = doctor::Shown(trace, 600);
    if (kind == doctor::PathKind::Missing)
        return c.fail(shown + ": " + error);
    if (kind == doctor::PathKind::Folder)
        return c.fail(shown + ": a folder, not a trace");
    if (kind != doctor::PathKind::Trace)
        return c.fail(shown + (fileIsEmpty(trace) ? ": not a DynamicKelvara trace (it is empty)"
                                                  : ": not a DynamicKelvara trace (its first line is not a "
                                                    "\"DynamicKelvara trace: \" header)"));
    return true;
}

// The options as typed, with the engine given, if any.
bool checkOptions(Checking& c, const std::vector<std::string>& operands)
{
    doctor::Inputs& in = c.inputs;
    const std::string trace = in.traces.empty() ? std::string() : in.traces[0];
    if ((!in.folder.empty() && !c.checkFolder(in.folder)) ||
        (!in.logFolder.empty() && !c.checkFolder(in.logFolder)) || (!trace.empty() && !checkTraceOption(c, trace)))
        return false;
    if (!operands.empty()) {
        c.say(doctor::Said::Engine, operands[0]);
        in.libraries.push_back(operands[0]);
    }
    if (!in.folder.empty()) {
        in.folder = doctor::AbsolutePath(in.folder);
        c.say(doctor::Said::SimulatorFolder, in.folder);
    }
    // Saved next to what was checked: the folder, else the trace or the log.
    c.saveIn = !in.folder.empty()      ? in.folder
               : !trace.empty()        ? doctor::FolderOf(doctor::AbsolutePath(trace))
               : !in.logFolder.empty() ? doctor::AbsolutePath(in.logFolder)
                                       : std::string();
    return report(c);
}

}  // namespace

namespace doctor {

bool WriteReport(const std::string& path, const std::string& text, std::string& error)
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

Outcome Check(const std::vector<std::string>& arguments,
              const std::function<void(const std::string& program)>& waiting)
{
    Checking c;
    c.waiting = waiting;
    // A program given first takes everything after it as its own arguments,
    // but for a log or a trace dropped with it.
    std::string error;
    const PathKind first = arguments.empty() || arguments[0][0] == '-'
                               ? PathKind::Unknown
                               : ClassifyPath(arguments[0], error);
    std::vector<std::string> operands;
    bool anyOption = false;
    if (first == PathKind::Program || first == PathKind::Starter)
        checkDropped(c, arguments);
    else if (!parseOptions(c, arguments, operands, anyOption))
        ;
    else if (anyOption)
        checkOptions(c, operands);
    else if (operands.empty())
        checkHere(c);
    else
        checkDropped(c, operands);
    return c.out;
}

}  // namespace doctor

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
#if defined(_WIN32)
    // The command line as typed or dropped, in UTF-8: names outside the ANSI
    // code page come through whole.
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        arguments.clear();
        for (int i = 1; i < count; ++i)
            arguments.push_back(doctor::Utf8(wide[i], std::wcslen(wide[i])));
        LocalFree(wide);
    }
#endif
    const doctor::Front front = doctor::ChooseFront(arguments);
#if defined(_WIN32)
    // No desktop to show it on: the console, then.
    if (front == doctor::Front::Window) {
        const int status = doctor::RunWindow(arguments);
        if (status >= 0)
            return status;
    }
#endif
    const doctor::Outcome out = doctor::Check(arguments, [](const std::string& program) {
        const std::string text = doctor::WaitingText(program);
        doctor::WriteText(stdout, text.data(), text.size());
        std::fflush(stdout);
    });
    doctor::WriteText(stdout, out.output.data(), out.output.size());
    std::fflush(stdout);
    doctor::WriteText(stderr, out.error.data(), out.error.size());
    if (front == doctor::Front::ConsoleOwn)
        doctor::WaitForEnter();
    return out.status;
}
