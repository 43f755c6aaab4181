// The trace: off without its variable; with it, one line per connection,
// directory, load or replace and per refused call, after a header; the log
// untouched; at most 10,000 lines; one file whatever the current directory
// later, and whatever script its folder's name is in; a file that cannot be
// written changes no answer and is not tried again. On Windows the debug
// flavour also tells the debugger.

#include "HostFixture.h"

#include <algorithm>
#include <climits>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char kTraceFile[] = "trace.txt";
const std::string kPrefix = "Sound\\_CustomVesselsSounds\\";
const std::string kShipDirectory = kPrefix + "MyShip";
// The stored directory is 34 characters with its closing backslash, so the joined path has 34 +
// 480 = 514, three too many. The name alone stays under 511, which is why a trace line shows it
// uncut.
const std::string kLongName(480, 'n');  // over 511 with kShipDirectory in front
const std::string kLongDirectory = kPrefix + std::string(600, 'x');
// kLongDirectory as a line shows it: its first 511 characters, marked as cut.
const std::string kLongDirectoryShown =
    "\"" + kPrefix + std::string(511 - kPrefix.size(), 'x') + "\" (cut)";

// One call of a host, what it must answer and the line it must add to the
// trace (empty: none).
struct TracedStep {
    // The lambdas in the table capture nothing, so both the host and the vessel handle are passed
    // in; steps that need no handle ignore it.
    int (*call)(DynamicKelvara_DLL& host, void* vessel);
    int answer;
    std::string line;
};

struct TraceScenario {
    const char* name;
    const char* engine;  // loaded before the first call; null for none
    std::vector<TracedStep> steps;
};

void PrintTo(const TraceScenario& s, std::ostream* out)
{
    *out << s.name;
}

// The steps of a scenario run in order against one host and build on each other: a directory
// stored by one step shows up in the paths of later loads, and a refused directory leaves the
// stored one in place. Moving, adding or removing a step can therefore change the lines expected
// further down. Accepted calls that neither connect, set a directory, load nor replace have an
// empty line, because they must leave no trace.
std::vector<TraceScenario> traceScenarios()
{
    using H = DynamicKelvara_DLL;
    return {
        {"WithoutAnEngine",
         nullptr,
         {
             {[](H& h, void*) { return h.ConnectToKelvaraDLL(nullptr); }, -1,
              "ConnectToKelvaraDLL(null) -> -1 refused: the vessel handle is null"},
             {[](H& h, void* v) { return h.ConnectToKelvaraDLL(v); }, -1,
              "ConnectToKelvaraDLL(vessel) -> -1 refused: Kelvara.dll is not loaded"},
             {[](H& h, void*) { return h.PlayVesselWave(4, 1, 1, 255, 0); }, 0,
              "PlayVesselWave(4, 1, 1, 255, 0) -> 0 refused: PlayVesselWaveKelvara3 is not bound"},
             {[](H& h, void*) { return h.LoadVesselWave3d(4, 1, "a.wav", 1, 1); }, 0,
              "LoadVesselWave3d(4, 1, \"a.wav\", 1, 1) -> 0 refused: LoadVesselWaveKelvara3 is "
              "not bound"},
             {[](H& h, void*) { return h.IsPlayingRadioVesselWave(); }, 0,
              "IsPlayingRadioVesselWave() -> 0 refused: IsPlayingRadioVesselWave is not bound"},
             {[](H& h, void*) { return h.SetFrequency(-5); }, 0,
              "SetFrequency(-5) -> 0 refused: SetFrequency is not bound"},
             {[](H& h, void*) { return static_cast<int>(h.GetKelvaraVersion()); }, 0, ""},
             {[](H& h, void*) { return h.SetMyDefaultWaveDirectory(nullptr); }, 0,
              "SetMyDefaultWaveDirectory(null) -> 0 refused: the directory is missing"},
         }},
        {"With2dEngine",
         "no12to14",
         {
             {[](H& h, void* v) { return h.ConnectToKelvaraDLL(v); }, 70009,
              "ConnectToKelvaraDLL(vessel) -> 70009 engine found, missing: "
              "LoadVesselWave3dKelvara4, Set3dWaveParametersKelvara4, IsKelvara3dKelvara4; file "
              "\"<engine>\""},
             {[](H& h, void*) { return h.SetMyDefaultWaveDirectory(kShipDirectory.c_str()); }, 1,
              "SetMyDefaultWaveDirectory(\"Sound\\_CustomVesselsSounds\\MyShip\") -> 1 stored "
              "\"Sound\\_CustomVesselsSounds\\MyShip\\\""},
             {[](H& h, void*) { return h.SetMyDefaultWaveDirectory("Sound/MyShip"); }, 0,
              "SetMyDefaultWaveDirectory(\"Sound/MyShip\") -> 0 refused: the directory does not "
              "start with \"Sound\\_CustomVesselsSounds\\\""},
             {[](H& h, void*) { return h.SetMyDefaultWaveDirectory(kLongDirectory.c_str()); }, 0,
              "SetMyDefaultWaveDirectory(" + kLongDirectoryShown +
                  ") -> 0 refused: the directory is longer than 511 characters"},
             {[](H& h, void*) { return h.LoadVesselWave(4, 2, "engine.wav", 1); }, 70001,
              "LoadVesselWave(4, 2, \"engine.wav\", 1) -> 70001 path "
              "\"Sound\\_CustomVesselsSounds\\MyShip\\engine.wav\""},
             {[](H& h, void*) { return h.LoadVesselWave(4, 2, kLongName.c_str(), 1); }, 0,
              "LoadVesselWave(4, 2, \"" + kLongName +
                  "\", 1) -> 0 refused: the path is longer than 511 characters"},
             // Without the 3D load, the 3D loads go by the 2D load's rules.
             {[](H& h, void*) { return h.LoadVesselWave3d(75, 1, "a.wav", 1, 1); }, 0,
              "LoadVesselWave3d(75, 1, \"a.wav\", 1, 1) -> 0 refused: sound ID 75 is outside "
              "0-59"},
             {[](H& h, void*) { return h.LoadVesselWave3dEx(4, 3, "b.wav", 9, 0, 0); }, 70001,
              "LoadVesselWave3dEx(4, 3, \"b.wav\", 9, 0, 0) -> 70001 path "
              "\"Sound\\_CustomVesselsSounds\\MyShip\\b.wav\""},
             {[](H& h, void*) { return h.PlayVesselWave(4, 61, 1, 255, 0); }, 0,
              "PlayVesselWave(4, 61, 1, 255, 0) -> 0 refused: wave number 61 is outside 1-60"},
             {[](H& h, void*) { return h.PlayVesselWave(4, 1, 1, 255, 0); }, 70002, ""},
             {[](H& h, void*) { return h.StopVesselWave(4, 1); }, 70004, ""},
             {[](H& h, void*) { return h.IsPlayingVesselWave(INT_MIN, 1); }, 0,
              "IsPlayingVesselWave(-2147483648, 1) -> 0 refused: sound ID -2147483648 is "
              "outside 0-59"},
             {[](H& h, void*) { return h.StopVesselWave(4, 0); }, 0,
              "StopVesselWave(4, 0) -> 0 refused: wave number 0 is outside 1-60"},
             {[](H& h, void*) { return h.PlayVesselExclusiveWave(60, 1, 7); }, 0,
              "PlayVesselExclusiveWave(60, 1, 7) -> 0 refused: sound ID 60 is outside 0-59"},
             {[](H& h, void*) { return h.Set3dWaveParameters(4, 1, 1, -2, 3, 4, INT_MAX); }, 0,
              "Set3dWaveParameters(4, 1, 1, -2, 3, 4, 2147483647) -> 0 refused: "
              "Set3dWaveParametersKelvara4 is not bound"},
             {[](H& h, void*) { return h.IsKelvara3d(); }, 0,
              "IsKelvara3d() -> 0 refused: IsKelvara3dKelvara4 is not bound"},
             {[](H& h, void*) { return h.SoundOption(4, 25, 1); }, 0,
              "SoundOption(4, 25, 1) -> 0 refused: option number 25 is outside 1-24"},
             {[](H& h, void*) { return h.SoundOption(4, 24, 1); }, 70007, ""},
             {[](H& h, void*) { return h.ReplaceStockSound(4, nullptr, 3); }, 0,
              "ReplaceStockSound(4, null, 3) -> 0 refused: the file name is missing"},
             {[](H& h, void*) { return h.ReplaceStockSound(4, "crash.wav", 3); }, 70010,
              "ReplaceStockSound(4, \"crash.wav\", 3) -> 70010 path "
              "\"Sound\\_CustomVesselsSounds\\MyShip\\crash.wav\""},
             // A host's quotes and control bytes cannot end a text or a line.
             {[](H& h, void*) { return h.LoadVesselWave(4, 5, "say \"hi\"\r\n.wav", 1); }, 70001,
              "LoadVesselWave(4, 5, \"say ?hi???.wav\", 1) -> 70001 path "
              "\"Sound\\_CustomVesselsSounds\\MyShip\\say ?hi???.wav\""},
             // A new connection empties the directory; a null name loads the empty path.
             {[](H& h, void* v) { return h.ConnectToKelvaraDLL(v); }, 70009,
              "ConnectToKelvaraDLL(vessel) -> 70009 engine found, missing: "
              "LoadVesselWave3dKelvara4, Set3dWaveParametersKelvara4, IsKelvara3dKelvara4; file "
              "\"<engine>\""},
             {[](H& h, void*) { return h.LoadVesselWave(4, 1, nullptr, 1); }, 70001,
              "LoadVesselWave(4, 1, null, 1) -> 70001 path \"\""},
         }},
        {"With3dEngine",
         "full",
         {
             {[](H& h, void* v) { return h.ConnectToKelvaraDLL(v); }, 70009,
              "ConnectToKelvaraDLL(vessel) -> 70009 engine found, all entries bound; file "
              "\"<engine>\""},
             {[](H& h, void*) { return h.LoadVesselWave3d(4, 1, "a.wav", 8, 1); }, 0,
              "LoadVesselWave3d(4, 1, \"a.wav\", 8, 1) -> 0 refused: wave type 8 is outside 1-7"},
             {[](H& h, void*) { return h.LoadVesselWave3dEx(4, 1, "a.wav", 1, 5, 0); }, 0,
              "LoadVesselWave3dEx(4, 1, \"a.wav\", 1, 5, 0) -> 0 refused: the 3D argument is 0"},
             {[](H& h, void*) { return h.LoadVesselWave3d(4, 1, nullptr, 1, 1); }, 0,
              "LoadVesselWave3d(4, 1, null, 1, 1) -> 0 refused: the file name is missing"},
             {[](H& h, void*) { return h.LoadVesselWave3dEx(4, 1, "a.wav", 7, 2, -3); }, 70012,
              "LoadVesselWave3dEx(4, 1, \"a.wav\", 7, 2, -3) -> 70012 path \"a.wav\""},
             {[](H& h, void*) { return h.IsKelvara3d(); }, 70014, ""},
         }},
        {"WithoutARequiredEntry",
         "no6",
         {
             {[](H& h, void* v) { return h.ConnectToKelvaraDLL(v); }, -1,
              "ConnectToKelvaraDLL(vessel) -> -1 refused: engine found, missing: "
              "IsPlayingRadioVesselWave; file \"<engine>\""},
         }},
        {"WithoutTheSoundIdEntry",
         "no9",
         {
             {[](H& h, void* v) { return h.ConnectToKelvaraDLL(v); }, -1,
              "ConnectToKelvaraDLL(vessel) -> -1 refused: engine found, missing: "
              "GetVesselSoundID3; file \"<engine>\""},
         }},
    };
}

class TraceLines : public HostTest, public ::testing::WithParamInterface<TraceScenario> {};

// Runs one scenario and compares the whole trace after the header, so a line too many, for example
// from a step whose line is empty, fails the test just as a wrong or absent one does.
TEST_P(TraceLines, EachEventGivesItsLineAfterTheHeader)
{
    const TraceScenario& scenario = GetParam();
    // Set before the first call on the host, because the library settles the name of the trace
    // when it first reads the variable.
    setTraceVariable(kTraceFile);
    if (scenario.engine != nullptr)
        loadEngine(scenario.engine);
    std::vector<std::string> expected;
    for (const TracedStep& step : scenario.steps) {
        EXPECT_EQ(step.call(host(), vessel()), step.answer) << step.line;
        if (!step.line.empty())
            expected.push_back(step.line);
    }
    std::vector<std::string> lines = readTrace(kTraceFile);
    // The header takes two lines. Without them the indexing and the erase below would run past the
    // end of the vector, so the test stops here.
    ASSERT_GE(lines.size(), 2u);
    expectHeader(lines[0], lines[1], fs::current_path());
    lines.erase(lines.begin(), lines.begin() + 2);
    // The engine's file name depends on where the tests run, so it is replaced by the fixed
    // "<engine>" that the expected lines contain.
    for (std::string& line : lines)
        line = withEngineShown(line);
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(Trace, TraceLines, ::testing::ValuesIn(traceScenarios()),
                         [](const ::testing::TestParamInfo<TraceScenario>& test) {
                             return std::string(test.param.name);
                         });

using Trace = HostTest;

// Calls that would each give a line, none of them traced.
void callEverythingTraced(DynamicKelvara_DLL& host, void* vessel)
{
    // The answers hold only while no engine is loaded: the second connection is then refused, and
    // the load and the play find nothing bound. Callers must load an engine after this, not
    // before. Of the six calls, three also write to the log: the null handle, the engine that is
    // not loaded and the directory without its prefix.
    EXPECT_EQ(host.ConnectToKelvaraDLL(nullptr), -1);
    EXPECT_EQ(host.ConnectToKelvaraDLL(vessel), -1);
    EXPECT_EQ(host.SetMyDefaultWaveDirectory(kShipDirectory.c_str()), 1);
    EXPECT_EQ(host.SetMyDefaultWaveDirectory("Sound/MyShip"), 0);
    EXPECT_EQ(host.LoadVesselWave(4, 2, "engine.wav", 1), 0);
    EXPECT_EQ(host.PlayVesselWave(4, 61, 1, 255, 0), 0);
}

// The variable unset, or set to nothing.
class TraceOff : public HostTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TraceOff, NoFileAppears)
{
    setTraceVariable(GetParam());
    callEverythingTraced(host(), vessel());
    // Only the log was written.
    std::vector<std::string> files;
    // The order in which a directory is listed is unspecified, which does no harm here since
    // exactly one name is expected.
    for (const auto& entry : fs::directory_iterator("."))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"Kelvara_Log.txt"});
}

// The null parameter stands for the unset variable, so it is compared with null and never read as
// a string.
INSTANTIATE_TEST_SUITE_P(Trace, TraceOff, ::testing::Values(nullptr, ""),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                             return std::string(test.param == nullptr ? "Unset" : "Empty");
                         });

class TraceAndLog : public HostTest, public ::testing::WithParamInterface<bool> {};

// Both parameter values must meet the same expected log, which makes the two runs equal to each
// other. The check that the trace file exists just when asked for shows that the traced run really
// was traced.
TEST_P(TraceAndLog, LogIsTheSameByteForByte)
{
    const bool traced = GetParam();
    if (traced)
        setTraceVariable(kTraceFile);
    callEverythingTraced(host(), vessel());
    // Loaded only now, since the calls above expect no engine. This variant lacks the 3D entries,
    // so the connection succeeds with 70009 and still adds the "no 3D" entry to the log. The two
    // refused directories after it, null and too long, add the last two of the six expected
    // entries.
    loadEngine("no12to14");
    EXPECT_EQ(host().ConnectToKelvaraDLL(vessel()), 70009);
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(nullptr), 0);
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(kLongDirectory.c_str()), 0);
    EXPECT_EQ(readLog(), logOf({logtext::kNullHandle, logtext::kNotLoaded, logtext::kMissingPrefix,
                                logtext::kNo3d, logtext::kNoString, logtext::kTooLong}));
    EXPECT_EQ(fs::exists(kTraceFile), traced);
}

INSTANTIATE_TEST_SUITE_P(Trace, TraceAndLog, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test) {
                             return std::string(test.param ? "TraceOn" : "TraceOff");
                         });

TEST_F(Trace, StopsAfterTenThousandLinesWithALastLine)
{
    setTraceVariable(kTraceFile);
    // The header's two lines, the connection and 9,997 refusals.
    connectTo("full");
    // The two header lines and the connection make 3, and 9,997 refusals bring the file to exactly
    // 10,000. The loop index is passed as an argument so that each line can be told apart: the
    // last one carries 9996. ASSERT_EQ ends the test at the first wrong answer instead of
    // reporting thousands.
    for (int i = 0; i < 9997; ++i)
        ASSERT_EQ(host().PlayVesselWave(4, 61, i, 0, 0), 0);
    EXPECT_EQ(readTrace(kTraceFile).size(), 10000u);

    // Three more calls that would each give a line. Together they may add only the closing notice,
    // so the file ends at 10,001 lines, and their answers must be the usual ones.
    EXPECT_EQ(host().PlayVesselWave(4, 61, 0, 0, 0), 0);
    EXPECT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(kShipDirectory.c_str()), 1);
    const std::vector<std::string> lines = readTrace(kTraceFile);
    ASSERT_EQ(lines.size(), 10001u);
    // Index 9999 is the ten-thousandth line, the last ordinary one; the notice comes after it and
    // is not counted in the 10,000 it mentions.
    EXPECT_EQ(lines[9999], "PlayVesselWave(4, 61, 9996, 0, 0) -> 0 refused: wave number 61 is "
                           "outside 1-60");
    EXPECT_EQ(lines[10000], "DynamicKelvara trace: stopped after 10000 lines");
    // The log is not the trace: it goes on.
    EXPECT_EQ(readLog(), logOf({logtext::kNullHandle}));
}

// A relative name is taken against the directory current when the variable
// is first read: a host that changes directory afterwards keeps one trace.
TEST_F(Trace, StaysInOneFileWhenTheHostChangesDirectory)
{
    setTraceVariable(kTraceFile);
    EXPECT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    // Kept to come back to: the relative name used for reading the trace, and the directory
    // expected in the header, both refer to where the test started.
    const fs::path started = fs::current_path();
    fs::create_directory("elsewhere");
    fs::current_path("elsewhere");
    // Made from the new directory. If the name were resolved again for each line, a second trace
    // file would appear here, which the next check rules out.
    EXPECT_EQ(host().StopVesselWave(4, 61), 0);
    EXPECT_FALSE(fs::exists(kTraceFile));
    fs::current_path(started);
    const std::vector<std::string> lines = readTrace(kTraceFile);
    ASSERT_EQ(lines.size(), 4u);
    expectHeader(lines[0], lines[1], started);
    EXPECT_EQ(lines[2], "ConnectToKelvaraDLL(null) -> -1 refused: the vessel handle is null");
    // 61 is outside 1-60 as well, but the line names the entry that is not bound: with no engine,
    // the binding is checked before the numbers.
    EXPECT_EQ(lines[3], "StopVesselWave(4, 61) -> 0 refused: StopVesselWave3 is not bound");
}

// A trace named in a folder whose name lies outside the ANSI code page, as
// players' folders are (a Windows user name, a simulator copied into a folder
// named in their own script), is written there: on Windows the library
// keeps the name in UTF-16 from the environment to the open, where the
// narrow functions would have made '?' of those characters.
struct ForeignTraceName {
    const char* name;
    // Up to C++17 a u8 literal is an array of plain char, so it fits this pointer; from C++20 on
    // it has type char8_t and would not.
    const char* relative;  // UTF-8, below the test's directory
    bool absolute;         // the variable gives the absolute name
};

void PrintTo(const ForeignTraceName& n, std::ostream* out)
{
    *out << n.name;
}

const ForeignTraceName kForeignTraceNames[] = {
    {"LatinAndGreek", u8"Sïm Ωmega/trace.txt", false},
    {"Cyrillic", u8"Корабль/trace.txt", false},
    {"HanFolderAndFile", u8"船/航海日志.txt", false},
    {"AbsoluteName", u8"Sïm Ωmega/trace.txt", true},
};

class TraceForeignNames : public HostTest,
                          public ::testing::WithParamInterface<ForeignTraceName> {};

TEST_P(TraceForeignNames, TheTraceIsWrittenThere)
{
    // u8path reads the bytes as UTF-8 on every platform. Building a path directly from the char
    // pointer would use the narrow encoding on Windows and could lose these characters before the
    // library sees them.
    const fs::path name = fs::u8path(GetParam().relative);
    // The folder has to exist before the first call, because the library does not create it. One
    // level is enough, as each name in the table has a single folder in front of the file.
    fs::create_directory(name.parent_path());
    const fs::path given = GetParam().absolute ? fs::absolute(name) : name;
#if defined(_WIN32)
    // The wide function is called directly, because a narrow string could not carry these names
    // through the ANSI code page to the environment.
    SetEnvironmentVariableW(L"DYNAMICKELVARA_TRACE", given.wstring().c_str());
#else
    setTraceVariable(given.string().c_str());
#endif
    EXPECT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    const std::vector<std::string> lines = readTrace(name);
    // Two header lines and the one refusal. Reading through the path object, not a narrow string,
    // finds the file under its real name.
    ASSERT_EQ(lines.size(), 3u);
    expectHeader(lines[0], lines[1], fs::current_path());
    EXPECT_EQ(lines[2], "ConnectToKelvaraDLL(null) -> -1 refused: the vessel handle is null");
}

INSTANTIATE_TEST_SUITE_P(Trace, TraceForeignNames, ::testing::ValuesIn(kForeignTraceNames),
                         [](const ::testing::TestParamInfo<ForeignTraceName>& test) {
                             return std::string(test.param.name);
                         });

#if defined(_WIN32)
// What a debugger is told: OutputDebugStringA raises this exception for it,
// and a vectored handler sees it first, as a debugger would.
std::vector<std::string> debuggerOutput;

// Runs for every exception raised in the process while it is registered, so it picks out debugger
// output by its code and lets the rest pass. The first parameter of that exception is the text's
// length and the second its address.
LONG CALLBACK catchDebuggerOutput(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode == DBG_PRINTEXCEPTION_C && record.NumberParameters >= 2) {
        const size_t length = static_cast<size_t>(record.ExceptionInformation[0]);  // with the NUL
        const char* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
        // The length counts the closing NUL, so a text of 5 characters arrives as 6 and is stored
        // as 5. A length of 0 is kept at 0, since subtracting 1 from an unsigned 0 would wrap to a
        // huge size.
        debuggerOutput.emplace_back(text, length > 0 ? length - 1 : 0);
    }
    // The exception is only observed: the search goes on to the handler in OutputDebugStringA,
    // which lets the call return as usual.
    return EXCEPTION_CONTINUE_SEARCH;
}

// Catches what the debugger is told from now on, and only that.
void* catchDebuggerOutputFromNow()
{
    // The list is global and outlives a test, so it is emptied before the handler can add to it.
    // The returned handle must go to RemoveVectoredExceptionHandler, or the handler stays
    // registered for later tests.
    debuggerOutput.clear();
    return AddVectoredExceptionHandler(1, catchDebuggerOutput);
}
#endif

// Two copies of the library, as two add-ons bring them, append to one trace
// in turn: each copy's header introduces a tag of its own, and every line
// carries the tag of the copy that wrote it.
TEST_F(Trace, EachCopyTagsItsOwnLines)
{
    setTraceVariable(kTraceFile);
    // Under a file name of its own the copy loads as a separate library with its own state, where
    // opening the same file twice would give the first one again. The extension is taken from the
    // original to suit the platform, and the name "SecondCopy" is what its header lines are
    // recognised by.
    const fs::path secondFile =
        fs::current_path() / ("SecondCopy" + fs::path(hostTestPaths.library).extension().string());
    fs::copy_file(hostTestPaths.library, secondFile);
    LoadedLibrary second(secondFile.string());
    ASSERT_TRUE(second.isOpen()) << LoadedLibrary::lastError();
    const auto create = second.find<DynamicKelvaraCreateInstanceFn>("CreateInstance");
    const auto destroy = second.find<DynamicKelvaraDestroyInstanceFn>("DestroyInstance");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(destroy, nullptr);
    DynamicKelvara_DLL* other = create();
    ASSERT_NE(other, nullptr);

    // The calls alternate between the copies: first, second, first. Each copy writes its header
    // with its first line, so the file should hold two header lines and a refusal from the first,
    // the same three from the second, and one more refusal from the first, 7 in all.
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(nullptr), 0);
    EXPECT_EQ(other->SetMyDefaultWaveDirectory("Sound/B"), 0);
    EXPECT_EQ(host().SetMyDefaultWaveDirectory("Sound/A"), 0);
    // Given back through the function of the copy that made it, and while that copy is still
    // loaded.
    destroy(other);

    // Read raw, because the tags at the front of the lines are what this test is about. Binary
    // mode leaves the '\r' of a Windows line end in place, so it is taken off by hand.
    std::ifstream file(kTraceFile, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 7u);
    std::string first;
    std::string secondTag;
    std::string tag;
    // withoutTag gives the line without its tag and stores the tag in the second argument. The
    // tags from the two opening header lines, at index 0 and 3, are kept, and the tag of each
    // later line is compared with the one of the copy that should have written it.
    const std::string firstHeader = withoutTag(lines[0], &first);
    expectHeader(firstHeader, withoutTag(lines[1], &tag), fs::current_path());
    EXPECT_EQ(tag, first);
    EXPECT_EQ(withoutTag(lines[2], &tag),
              "SetMyDefaultWaveDirectory(null) -> 0 refused: the directory is missing");
    EXPECT_EQ(tag, first);
    const std::string secondHeader = withoutTag(lines[3], &secondTag);
    EXPECT_NE(secondTag, first);
    // rfind with position 0 can only match at the very start, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(secondHeader.rfind("DynamicKelvara trace: ", 0), 0u) << secondHeader;
    EXPECT_NE(secondHeader.find("SecondCopy"), std::string::npos) << secondHeader;
    const std::string secondProcess = withoutTag(lines[4], &tag);
    EXPECT_EQ(tag, secondTag);
    EXPECT_EQ(secondProcess.rfind("DynamicKelvara process: ", 0), 0u) << secondProcess;
    EXPECT_NE(secondProcess.find("SecondCopy"), std::string::npos) << secondProcess;
    EXPECT_EQ(withoutTag(lines[5], &tag).rfind("SetMyDefaultWaveDirectory(\"Sound/B\") -> 0 refused", 0),
              0u);
    EXPECT_EQ(tag, secondTag);
    EXPECT_EQ(withoutTag(lines[6], &tag).rfind("SetMyDefaultWaveDirectory(\"Sound/A\") -> 0 refused", 0),
              0u);
    // The first copy goes on under its old tag and without a second header, although the other
    // copy wrote in between.
    EXPECT_EQ(tag, first);
}

// A trace file that cannot be opened or written.
struct TraceFault {
    const char* name;
    const char* variable;
    std::string (*inject)();  // empty, or why the fault cannot be made here
    // Removes the fault so that the file could now be created. The test then makes another
    // traceable call to see that the library does not try again.
    void (*lift)();
};

void PrintTo(const TraceFault& f, std::ostream* out)
{
    *out << f.name;
}

// The faults strike at different points: a directory under the file's name or an absent folder
// makes the open fail, while the link to /dev/full opens normally and fails when something is
// written. Removing the link in the last case leaves the device itself alone.
const TraceFault kTraceFaults[] = {
    {"FileIsADirectory", kTraceFile,
     [] {
         fs::create_directory(kTraceFile);
         return std::string();
     },
     [] { fs::remove(kTraceFile); }},
    {"FolderIsMissing", "missing/trace.txt", [] { return std::string(); },
     [] { fs::create_directory("missing"); }},
#if defined(_WIN32)
    {"FileIsALinkToDevFull", kTraceFile, [] { return std::string("a POSIX fault"); }, [] {}},
#else
    {"FileIsALinkToDevFull", kTraceFile,
     [] {
         // Opens succeed; every write fails with "no space left".
         if (!fs::exists("/dev/full"))
             return std::string("no /dev/full here");
         fs::create_symlink("/dev/full", kTraceFile);
         return std::string();
     },
     [] { fs::remove(kTraceFile); }},
#endif
};

class TraceFaults : public HostTest, public ::testing::WithParamInterface<TraceFault> {};

TEST_P(TraceFaults, EveryCallAnswersAsUsualAndTheFileIsNotTriedAgain)
{
    const TraceFault& fault = GetParam();
    setTraceVariable(fault.variable);
    // The fault is in place before the first call, so the library's first attempt on the file
    // already meets it. A skip happens before the debugger handler is registered, so nothing is
    // left behind.
    const std::string skipReason = fault.inject();
    if (!skipReason.empty())
        GTEST_SKIP() << skipReason;
#if defined(_WIN32)
    void* handler = catchDebuggerOutputFromNow();
    ASSERT_NE(handler, nullptr);
#endif

    // The first of these calls runs into the fault; the others, and those after the engine is
    // loaded, must answer as they would with no trace at all. The long name is again refused for
    // its 514 characters, and the calls after loading add nothing to the log.
    callEverythingTraced(host(), vessel());
    loadEngine("full");
    EXPECT_EQ(host().ConnectToKelvaraDLL(vessel()), 70009);
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(kShipDirectory.c_str()), 1);
    EXPECT_EQ(host().LoadVesselWave(4, 2, "engine.wav", 1), 70001);
    EXPECT_STREQ(lastCall().path, "Sound\\_CustomVesselsSounds\\MyShip\\engine.wav");
    EXPECT_EQ(host().ReplaceStockSound(4, kLongName.c_str(), 1), 0);
    EXPECT_EQ(host().PlayVesselWave(4, 1, 1, 255, 0), 70002);
    EXPECT_EQ(readLog(),
              logOf({logtext::kNullHandle, logtext::kNotLoaded, logtext::kMissingPrefix}));

    // The first failure gave the file up: once it could be written, it is
    // still left alone.
    fault.lift();
    // Wave number 61 is refused, so this call would give a line if the trace were still open to
    // the file.
    EXPECT_EQ(host().StopVesselWave(4, 61), 0);
    EXPECT_FALSE(fs::exists(fault.variable));
#if defined(_WIN32)
    // Taken out before the captured texts are examined, so that nothing the checks cause can be
    // added to the list while it is read.
    RemoveVectoredExceptionHandler(handler);
    // The debug flavour says so once, and goes on telling the debugger every line.
    const std::string prefix = "DynamicKelvara: ";
    std::vector<std::string> told;
    for (const std::string& text : debuggerOutput) {
        ASSERT_EQ(text.substr(0, prefix.size()), prefix) << text;
        told.push_back(withoutTag(text.substr(prefix.size())));
    }
    // The notice names the absolute path even when the variable holds a relative one. The newline
    // belongs to the comparison because only the prefix and the tag are stripped from the captured
    // texts.
    const std::string notice = "the trace file \"" + fs::absolute(fault.variable).string() +
                               "\" cannot be opened or written: the trace goes to the "
                               "debugger only\n";
    // Exactly one notice, however many calls followed the failure; the release flavour gives none.
    EXPECT_EQ(std::count(told.begin(), told.end(), notice), debugFlavour() ? 1 : 0)
        << ::testing::PrintToString(debuggerOutput);
    if (debugFlavour()) {
        EXPECT_EQ(told.back(),
                  "StopVesselWave(4, 61) -> 0 refused: wave number 61 is outside 1-60\n");
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Trace, TraceFaults, ::testing::ValuesIn(kTraceFaults),
                         [](const ::testing::TestParamInfo<TraceFault>& test) {
                             return std::string(test.param.name);
                         });

#if defined(_WIN32)
// Without the variable: the debug flavour tells the debugger every line, the
// release flavour tells it nothing.
TEST_F(Trace, OnlyTheDebugFlavourTellsTheDebugger)
{
    // Registered before the connection, because the header is told along with the first line and
    // would be lost otherwise.
    void* handler = catchDebuggerOutputFromNow();
    ASSERT_NE(handler, nullptr);
    connectTo("full");
    EXPECT_EQ(host().PlayVesselWave(4, 61, 1, 255, 0), 0);
    EXPECT_EQ(host().PlayVesselWave(4, 1, 1, 255, 0), 70002);
    RemoveVectoredExceptionHandler(handler);

    if (!debugFlavour()) {
        EXPECT_EQ(debuggerOutput, std::vector<std::string>{});
        return;
    }
    // Two header lines, the connection and the refused play. The second play is accepted, so it
    // must not add a fifth.
    ASSERT_EQ(debuggerOutput.size(), 4u);
    const std::string prefix = "DynamicKelvara: ";
    std::vector<std::string> told;
    for (const std::string& text : debuggerOutput) {
        ASSERT_EQ(text.substr(0, prefix.size()), prefix) << text;
        ASSERT_EQ(text.back(), '\n') << text;
        // Cuts off the prefix in front and the newline at the end, hence the extra 1 in the
        // length, before the tag is removed.
        told.push_back(withoutTag(text.substr(prefix.size(), text.size() - prefix.size() - 1)));
    }
    expectHeader(told[0], told[1], fs::current_path());
    EXPECT_EQ(withEngineShown(told[2]),
              "ConnectToKelvaraDLL(vessel) -> 70009 engine found, all entries bound; file "
              "\"<engine>\"");
    EXPECT_EQ(told[3], "PlayVesselWave(4, 61, 1, 255, 0) -> 0 refused: wave number 61 is outside "
                       "1-60");
    // Telling the debugger does not by itself create a file: that takes the variable, which is not
    // set here.
    EXPECT_FALSE(fs::exists(kTraceFile));
}
#endif

}  // namespace
