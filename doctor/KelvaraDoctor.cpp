// kelvara-doctor - tells a player or an add-on author why a vessel is silent.
//
// Everything it judges by comes from the connector itself: the entry list
// (kEngineEntries), the binding rules and their log messages (BindEngine),
// the directory rules (DirectoryRefusal, SetMyDefaultWaveDirectory) and path
// composition (ComposeWavePath). So its verdicts are the connector's, and it
// never writes the connector's log: nothing here is called in a way that logs.

#include "Connector.h"
#include "ConnectorLog.h"
#include "EngineImage.h"
#include "FileChecks.h"
#include "Reports.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char kProgram[] = "kelvara-doctor";
constexpr int kDefaultLogEntries = 5;

// Exit status.
constexpr int kAllWell = 0;
constexpr int kProblemFound = 1;
constexpr int kBadInput = 2;

constexpr const char kHelp[] =
    "Usage: kelvara-doctor [OPTION]... [ENGINE]\n"
    "Find out why a vessel of the host simulator is silent. Checks the sound\n"
    "engine library ENGINE (Kelvara.dll) without running any of its code, the\n"
    "simulator's folder, a vessel's default wave directory and wave files, the\n"
    "log Kelvara_Log.txt and a trace of DynamicKelvara's calls, by the same\n"
    "rules as DynamicKelvara itself.\n"
    "\n"
    "With ENGINE, reports which of the engine's fourteen entries are present and\n"
    "what a connection would answer: the lines it would write to the log, or that\n"
    "it would ask the engine for the vessel's sound ID.\n"
    "\n"
    "  -s, --simulator=DIR   the simulator's folder: checks for\n"
    "                          Sound/cfg/Kelvara3.cfg, looks for wave files and\n"
    "                          reads Kelvara_Log.txt there\n"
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
    "                          differs (on Windows the default is this doctor's\n"
    "                          own, the build its ZIP holds)\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "Exit status:\n"
    " 0  nothing found that silences a vessel\n"
    " 1  something does: the connection would fail or failed, the directory\n"
    "    would be refused, a load was refused, or a wave file is missing or\n"
    "    broken\n"
    " 2  bad input: a missing file, a file that is not a library or not a\n"
    "    trace, a folder that cannot be read, or a wrong option\n"
    "\n"
    "Examples:\n"
    "  kelvara-doctor -s . -d \"Sound\\_CustomVesselsSounds\\MyShip\" -w engine.wav \\\n"
    "      Modules\\Kelvara.dll\n"
    "  kelvara-doctor -s . --trace trace.txt\n";

struct Options {
    std::string engine;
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
};

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
    std::exit(kBadInput);
}

[[noreturn]] void usageError(const std::string& message)
{
    std::fprintf(stderr, "%s: %s (try '%s --help')\n", kProgram, message.c_str(), kProgram);
    std::exit(kBadInput);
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
            if (!options.engine.empty())
                usageError("more than one engine given");
            options.engine = argument;
            continue;
        }
        if (argument == "--") {
            onlyOperands = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") {
            std::fputs(kHelp, stdout);
            std::exit(kAllWell);
        }
        if (argument == "--version") {
            std::printf("%s %s\n", kProgram, DYNAMICKELVARA_VERSION);
            std::exit(kAllWell);
        }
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
        } else
            options.logEntries = parseCount(value);
    }
    if (options.engine.empty() && options.simulator.empty() && !options.hasDirectory &&
        options.waves.empty() && options.trace.empty() && options.logFolder.empty())
        usageError("nothing to check");
    return options;
}

const char* groupName(connector::EntryGroup group)
{
    switch (group) {
    case connector::EntryGroup::Required:
        return "required";
    case connector::EntryGroup::SoundId:
        return "sound ID";
    case connector::EntryGroup::Optional:
        return "optional";
    case connector::EntryGroup::ThreeD:
        return "3D";
    }
    return "";
}

// What the connection would write, collected from BindEngine's reports.
std::vector<std::string> reportedLines;

void collectReport(const char* message)
{
    reportedLines.push_back(message);
}

// The entry report. False when a connection to this engine would fail.
bool reportEngine(const std::string& path, int libraryBits)
{
    doctor::MappedEngine engine;
    std::string error;
    if (!doctor::MapEngine(path, engine, error))
        fail(path + ": " + error);

    std::printf("Engine: %s\n", path.c_str());
    std::printf("  %s\n", engine.kind.c_str());
    // The engine runs in the simulator's process, and so does every add-on:
    // a library of another bitness never shares a process with it.
    if (libraryBits != 0 && engine.bits != 0 && engine.bits != libraryBits)
        std::printf("  Warning: a %d-bit engine, but the DynamicKelvara.dll asked about is %d-bit.\n"
                    "  A simulator with this engine runs only %d-bit add-ons, with the %d-bit\n"
                    "  DynamicKelvara.dll (DynamicKelvara-%s-win%d.zip).\n",
                    engine.bits, libraryBits, engine.bits, engine.bits, DYNAMICKELVARA_VERSION,
                    engine.bits);
    std::printf("   #  %-32s %-9s %s\n", "Entry", "Group", "Found");
    std::string missing;
    for (const connector::EngineEntryInfo& entry : connector::kEngineEntries) {
        const bool present = connector::FindModuleEntry(engine.module, entry.name) != nullptr;
        std::printf("  %2d  %-32s %-9s %s\n", entry.number, entry.name, groupName(entry.group),
                    present ? "present" : "MISSING");
        if (!present)
            missing += std::string(missing.empty() ? "" : ", ") + entry.name;
    }
    std::printf("Missing entries: %s\n", missing.empty() ? "none" : missing.c_str());

    connector::EngineEntryTable table{};
    const bool wouldCallSoundId = connector::BindEngine(table, engine.module, collectReport);
    doctor::UnmapEngine(engine);

    if (reportedLines.empty()) {
        std::printf("A connection would write nothing to the log.\n");
    } else {
        std::printf("A connection would write to the log:\n");
        for (const std::string& line : reportedLines)
            std::printf("  %s\n", line.c_str());
    }
    if (wouldCallSoundId)
        std::printf("It would then call GetVesselSoundID3 and answer the vessel's sound ID.\n");
    else
        std::printf("It would fail: ConnectToKelvaraDLL answers -1 and the vessel is silent.\n");
    return wouldCallSoundId;
}

void checkFolderOrFail(const std::string& folder)
{
    std::string error;
    if (!doctor::CheckFolder(folder, error))
        fail(folder + ": " + error);
}

void reportSimulator(const std::string& folder)
{
    const bool found = doctor::SimulatorFileExists(folder, connector::kVersionProbeFile);
    std::printf("Simulator folder: %s\n", folder.c_str());
    std::printf("  %s: %s\n", connector::kVersionProbeFile,
                found ? "found" : "not found (without the engine's version entry the version "
                                  "reads 0.0)");
}

// The directory the add-on would set. False when it would be refused.
bool reportDirectory(const std::string& directory)
{
    std::printf("Default directory: %s\n", directory.c_str());
    if (const char* refusal = connector::DirectoryRefusal(directory.c_str())) {
        std::printf("  refused; SetMyDefaultWaveDirectory answers 0 and the log says:\n");
        std::printf("  %s\n", refusal);
        return false;
    }
    // Accepted, so this stores it without writing to the log.
    connector::SetMyDefaultWaveDirectory(directory.c_str());
    std::printf("  accepted; waves load from %s\n", connector::connectorState.defaultDirectory);
    return true;
}

// The paths the engine would be given. False when one is refused, or its
// file missing or broken.
bool reportWaves(const std::vector<std::string>& waves, const std::string& folder,
                 bool directoryRefused)
{
    std::printf("Wave files (under %s%s):\n", folder.empty() ? "the current directory" : folder.c_str(),
                directoryRefused ? "; no default directory in force, it was refused" : "");
    bool allPlay = true;
    for (const std::string& wave : waves) {
        if (!connector::ComposeWavePath(wave.c_str())) {
            std::printf("  refused  %s: directory and name exceed %d characters; the load "
                        "answers 0\n",
                        wave.c_str(), connector::kMaxTextLength);
            allPlay = false;
            continue;
        }
        allPlay = doctor::ReportWaveFile(folder, connector::connectorState.composedPath, "", {}) &&
                  allPlay;
    }
    return allPlay;
}

bool isSeparatorLine(const std::string& line)
{
    return line.size() >= 10 && line.find_first_not_of('-') == std::string::npos;
}

void reportLog(const std::string& folder, int lastEntries)
{
    const std::string path = doctor::PathUnder(folder, connector::kLogFileName);
    if (!doctor::IsFile(path)) {
        std::printf("%s in %s: none; nothing has been logged there\n", connector::kLogFileName,
                    folder.c_str());
        return;
    }
    std::ifstream file(path, std::ios::binary);
    // Each entry is a line of hyphens followed by its own lines.
    std::vector<std::vector<std::string>> entries;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (isSeparatorLine(line))
            entries.emplace_back();
        else if (!entries.empty() && !line.empty())
            entries.back().push_back(line);
    }
    const size_t shown = entries.size() < static_cast<size_t>(lastEntries)
                             ? entries.size()
                             : static_cast<size_t>(lastEntries);
    std::printf("%s in %s: %zu entr%s", connector::kLogFileName, folder.c_str(), entries.size(),
                entries.size() == 1 ? "y" : "ies");
    if (shown == 0) {
        std::printf("\n");
        return;
    }
    std::printf(", the last %zu:\n", shown);
    for (size_t i = entries.size() - shown; i < entries.size(); ++i) {
        for (size_t j = 0; j < entries[i].size(); ++j)
            std::printf("  %s %s\n", j == 0 ? "-" : " ", entries[i][j].c_str());
        if (entries[i].empty())
            std::printf("  -\n");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);

    // Every folder is checked before anything is reported, so bad input ends
    // the run before a half report.
    if (!options.simulator.empty())
        checkFolderOrFail(options.simulator);
    if (!options.logFolder.empty())
        checkFolderOrFail(options.logFolder);
    const std::string logFolder = !options.logFolder.empty() ? options.logFolder : options.simulator;
    if (!logFolder.empty()) {
        const std::string log = doctor::PathUnder(logFolder, connector::kLogFileName);
        if (doctor::IsFile(log) && !std::ifstream(log, std::ios::binary))
            fail(log + ": cannot read");
    }
    doctor::Trace trace;
    std::string traceError;
    if (!options.trace.empty() && !doctor::LoadTrace(options.trace, trace, traceError))
        fail(traceError);

    bool allWell = true;
    bool first = true;
    auto section = [&first]() {
        if (!first)
            std::printf("\n");
        first = false;
    };
    if (!options.engine.empty()) {
        section();
        allWell = reportEngine(options.engine, options.bits) && allWell;
    }
    if (!options.simulator.empty()) {
        section();
        reportSimulator(options.simulator);
    }
    bool directoryRefused = false;
    if (options.hasDirectory) {
        section();
        directoryRefused = !reportDirectory(options.directory);
        allWell = allWell && !directoryRefused;
    }
    if (!options.waves.empty()) {
        section();
        allWell = reportWaves(options.waves, options.simulator, directoryRefused) && allWell;
    }
    if (!options.trace.empty()) {
        section();
        allWell = doctor::ReportTrace(options.trace, trace, options.simulator) && allWell;
    }
    if (!logFolder.empty()) {
        section();
        reportLog(logFolder, options.logEntries);
    }
    std::fflush(stdout);
    return allWell ? kAllWell : kProblemFound;
}
