// Launch mode against this very test program started as the simulator (or
// as a launcher, or as a helper the launcher leaves running): the
// environment variable DOCTOR_TEST_ROLE says which. The simulator writes a
// trace header naming its process ID, as the library does, and ends with
// status 7. The doctor must wait for the simulator, and only for it once the
// header is there, whichever program of the launch it is.

#include "Evidence.h"
#include "Launch.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

unsigned long ownId()
{
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

std::string ownProgram()
{
#if defined(_WIN32)
    wchar_t name[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    char utf8[MAX_PATH * 3];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(length), utf8,
                                          sizeof utf8, nullptr, nullptr);
    return std::string(utf8, static_cast<size_t>(bytes));
#else
    char name[4096];
    const ssize_t length = readlink("/proc/self/exe", name, sizeof name);
    return std::string(name, static_cast<size_t>(length > 0 ? length : 0));
#endif
}

void pause(int milliseconds)
{
#if defined(_WIN32)
    Sleep(static_cast<DWORD>(milliseconds));
#else
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
#endif
}

// Starts this program in `role`, without waiting; when `guarded`, with a
// security descriptor that lets no other process open it.
void startRole(const char* role, bool guarded = false)
{
#if defined(_WIN32)
    SetEnvironmentVariableA("DOCTOR_TEST_ROLE", role);
    const std::string program = ownProgram();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::string line = "\"" + program + "\"";
    SECURITY_DESCRIPTOR closed;
    ACL none;
    InitializeSecurityDescriptor(&closed, SECURITY_DESCRIPTOR_REVISION);
    InitializeAcl(&none, sizeof none, ACL_REVISION);
    SetSecurityDescriptorDacl(&closed, TRUE, &none, FALSE);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &closed, FALSE};
    if (CreateProcessA(nullptr, &line[0], guarded ? &attributes : nullptr, nullptr, FALSE, 0,
                       nullptr, nullptr, &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
#else
    (void)guarded;
    if (fork() == 0) {
        setenv("DOCTOR_TEST_ROLE", role, 1);
        const std::string program = ownProgram();
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
#endif
}

// The roles, played before the tests would run.
const int kRole = [] {
    const char* role = std::getenv("DOCTOR_TEST_ROLE");
    if (role == nullptr)
        return 0;
    const char* trace = std::getenv("DYNAMICKELVARA_TRACE");
    if (std::strcmp(role, "simulator") == 0 && trace != nullptr) {
        if (std::FILE* file = std::fopen(trace, "ab")) {
            std::fprintf(file, "[1] DynamicKelvara trace: lib (release)\n"
                               "[1] DynamicKelvara process: codepage=1252 bits=64 pid=%lu\n",
                         ownId());
            std::fclose(file);
        }
        pause(1500);
        if (const char* mark = std::getenv("DOCTOR_TEST_END_MARK"))
            std::ofstream(mark) << "ended";
        std::exit(7);
    }
    const bool guarded = std::strcmp(role, "guarded-launcher") == 0;
    if (guarded || std::strcmp(role, "launcher") == 0) {
        if (!guarded)
            startRole("helper");
        startRole("simulator", guarded);
        std::exit(0);
    }
    if (std::strcmp(role, "helper") == 0) {
        if (const char* mark = std::getenv("DOCTOR_TEST_HELPER_MARK")) {
            if (std::FILE* file = std::fopen(mark, "wb")) {
                std::fprintf(file, "%lu", ownId());
                std::fclose(file);
            }
        }
        pause(20000);
        std::exit(0);
    }
    std::exit(0);  // "quiet": ends without a header
}();

std::vector<unsigned long> headerIds(const std::string& trace)
{
    std::vector<unsigned long> ids;
    std::ifstream file(trace);
    std::string line;
    while (std::getline(file, line)) {
        const size_t at = line.find(" pid=");
        if (at != std::string::npos)
            ids.push_back(std::strtoul(line.c_str() + at + 5, nullptr, 10));
    }
    return ids;
}

std::string workFolder(const char* name)
{
    std::string folder = ownProgram();
    folder = folder.substr(0, folder.find_last_of("/\\") + 1) + name;
#if defined(_WIN32)
    CreateDirectoryA(folder.c_str(), nullptr);
#else
    mkdir(folder.c_str(), 0700);
#endif
    return folder;
}

void setRole(const char* role)
{
#if defined(_WIN32)
    SetEnvironmentVariableA("DOCTOR_TEST_ROLE", role);
#else
    setenv("DOCTOR_TEST_ROLE", role, 1);
#endif
}

doctor::LaunchRequest request(const std::string& given, const std::string& folder)
{
    doctor::LaunchRequest asked;
    asked.given = given;
    asked.tracePath = folder + "/DynamicKelvara_Trace.txt";
    asked.logPath = folder + "/Kelvara_Log.txt";
    asked.hostPids = headerIds;
    return asked;
}

TEST(Launch, TheSimulatorIsTheProcessTheHeaderNames)
{
    ASSERT_EQ(kRole, 0);
    const std::string folder = workFolder("launch-direct");
    std::ofstream(folder + "/DynamicKelvara_Trace.txt") << "an earlier run's trace\n";
    std::ofstream(folder + "/Kelvara_Log.txt", std::ios::binary) << "Kelvara Log Started\n";
    setRole("simulator");
    doctor::LaunchRequest asked = request(ownProgram(), folder);
    std::vector<std::string> waitedFor;
    asked.waiting = [&](const std::string& what) { waitedFor.push_back(what); };
    doctor::LaunchFacts facts;
    std::string error;
    ASSERT_TRUE(doctor::Launch(asked, facts, error)) << error;
    EXPECT_TRUE(facts.launched);
    EXPECT_TRUE(facts.simulatorSeen);
    EXPECT_NE(facts.simulatorPid, 0u);
    EXPECT_TRUE(facts.ended);
    EXPECT_FALSE(facts.crashed);
    EXPECT_EQ(facts.exitStatus, 7u);
    EXPECT_TRUE(facts.logLengthKnown);
    EXPECT_EQ(facts.logLengthAtStart, 20u);
    EXPECT_NE(facts.traceSetAsideTo.find("DynamicKelvara_Trace.previous"), std::string::npos);
    ASSERT_FALSE(waitedFor.empty());
}

TEST(Launch, NoHeaderIsItsOwnFact)
{
    const std::string folder = workFolder("launch-quiet");
    std::remove((folder + "/DynamicKelvara_Trace.txt").c_str());
    setRole("quiet");
    doctor::LaunchFacts facts;
    std::string error;
    ASSERT_TRUE(doctor::Launch(request(ownProgram(), folder), facts, error)) << error;
    EXPECT_TRUE(facts.launched);
    EXPECT_FALSE(facts.simulatorSeen);
    EXPECT_TRUE(facts.ended);
    EXPECT_EQ(facts.exitStatus, 0u);
}

#if defined(_WIN32)
// A launcher that starts the simulator and a helper that runs on for 20 s,
// then quits: the wait ends with the simulator, and the helper is left
// running.
TEST(Launch, ALauncherLeavingAHelperIsNotWaitedFor)
{
    const std::string folder = workFolder("launch-helper");
    const std::string mark = folder + "/helper.txt";
    std::remove(mark.c_str());
    SetEnvironmentVariableA("DOCTOR_TEST_HELPER_MARK", mark.c_str());
    setRole("launcher");
    doctor::LaunchFacts facts;
    std::string error;
    const ULONGLONG started = GetTickCount64();
    ASSERT_TRUE(doctor::Launch(request(ownProgram(), folder), facts, error)) << error;
    EXPECT_LT(GetTickCount64() - started, 15000u);
    EXPECT_TRUE(facts.simulatorSeen);
    EXPECT_TRUE(facts.ended);
    EXPECT_EQ(facts.exitStatus, 7u);
    unsigned long helper = 0;
    std::ifstream(mark) >> helper;
    ASSERT_NE(helper, 0u);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(helper));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // still running
    TerminateProcess(process, 0);  // this test's own helper
    CloseHandle(process);
}

// A simulator the doctor may not open (started by a launcher that quits at
// once): its end is seen by its absence from the processes, not at once.
TEST(Launch, ASimulatorThatCannotBeOpenedIsWaitedForByTheList)
{
    const std::string folder = workFolder("launch-guarded");
    const std::string mark = folder + "/ended.txt";
    std::remove(mark.c_str());
    SetEnvironmentVariableA("DOCTOR_TEST_END_MARK", mark.c_str());
    setRole("guarded-launcher");
    doctor::LaunchFacts facts;
    std::string error;
    const bool launched = doctor::Launch(request(ownProgram(), folder), facts, error);
    std::ifstream ended(mark);
    SetEnvironmentVariableA("DOCTOR_TEST_END_MARK", nullptr);
    ASSERT_TRUE(launched) << error;
    EXPECT_TRUE(facts.simulatorSeen);
    EXPECT_TRUE(facts.ended);
    EXPECT_TRUE(facts.endSeenByAbsence);
    EXPECT_TRUE(ended.is_open()) << "the wait ended before the simulator did";
}

DWORD WINAPI stopSoon(void*)
{
    Sleep(1000);
    doctor::StopWaiting();  // what Ctrl+C's handler does
    return 0;
}

// Ctrl+C while only a helper runs and no header has come: the wait stops at
// once, the helper runs on.
TEST(Launch, CtrlCReportsNow)
{
    const std::string folder = workFolder("launch-interrupted");
    std::remove((folder + "/DynamicKelvara_Trace.txt").c_str());
    const std::string mark = folder + "/helper.txt";
    std::remove(mark.c_str());
    SetEnvironmentVariableA("DOCTOR_TEST_HELPER_MARK", mark.c_str());
    setRole("helper");
    doctor::LaunchRequest asked = request(ownProgram(), folder);
    asked.waiting = [](const std::string&) {
        if (HANDLE thread = CreateThread(nullptr, 0, stopSoon, nullptr, 0, nullptr))
            CloseHandle(thread);
    };
    doctor::LaunchFacts facts;
    std::string error;
    const ULONGLONG started = GetTickCount64();
    ASSERT_TRUE(doctor::Launch(asked, facts, error)) << error;
    EXPECT_LT(GetTickCount64() - started, 10000u);
    EXPECT_TRUE(facts.launched);
    EXPECT_FALSE(facts.ended);
    EXPECT_FALSE(facts.simulatorSeen);
    unsigned long helper = 0;
    for (int tries = 0; tries < 50 && helper == 0; ++tries) {
        std::ifstream(mark) >> helper;
        if (helper == 0)
            Sleep(100);
    }
    ASSERT_NE(helper, 0u);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(helper));
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // still running
    TerminateProcess(process, 0);  // this test's own helper
    CloseHandle(process);
}

// A batch file in a folder with a space, started through cmd.exe from its
// own folder, starting the simulator.
TEST(Launch, ABatchFileRunsFromItsOwnFolder)
{
    const std::string folder = workFolder("launch batch");
    std::ofstream(folder + "\\start.bat") << "@echo off\r\n\"" << ownProgram() << "\"\r\n";
    setRole("simulator");
    doctor::LaunchFacts facts;
    std::string error;
    ASSERT_TRUE(doctor::Launch(request(folder + "\\start.bat", folder), facts, error)) << error;
    EXPECT_TRUE(facts.simulatorSeen);
    EXPECT_TRUE(facts.ended);
    EXPECT_EQ(facts.exitStatus, 7u);
}
#endif

TEST(Launch, BatchCommandLines)
{
    EXPECT_EQ(doctor::BatchCommandLine("C:\\Windows\\system32\\cmd.exe", "C:\\My Sim\\start.bat",
                                       {"-window", "two words"}),
              "\"C:\\Windows\\system32\\cmd.exe\" /d /v:off /s /c \"\"C:\\My Sim\\start.bat\" "
              "-window \"two words\"\"");
    EXPECT_EQ(doctor::QuotedArgument("a\\\"b\\"), "\"a\\\\\\\"b\\\\\"");
    EXPECT_EQ(doctor::QuotedArgument(""), "\"\"");
    // What cmd.exe acts on stays inside quotes, a % expands nothing, and a
    // quote is doubled; a shortcut's own arguments go first, as written.
    struct Case {
        const char* argument;
        const char* passed;
    };
    const Case cases[] = {
        {"Tom&Jerry", "\"Tom&Jerry\""},     {"a|b", "\"a|b\""},
        {"<in>", "\"<in>\""},               {"up^", "\"up^\""},
        {"50%", "\"50%%cd:~,%\""},          {"%PATH%", "\"%%cd:~,%PATH%%cd:~,%\""},
        {"Hi!", "\"Hi!\""},                 {"say \"x\"", "\"say \"\"x\"\"\""},
        {"C:\\my dir\\", "\"C:\\my dir\\\\\""},  {"", "\"\""},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doctor::BatchArgument(c.argument), c.passed) << c.argument;
    EXPECT_EQ(doctor::BatchCommandLine("cmd.exe", "C:\\100%\\go.bat", {"&x"}, "-a -b"),
              "\"cmd.exe\" /d /v:off /s /c \"\"C:\\100%%cd:~,%\\go.bat\" -a -b \"&x\"\"");
}

TEST(Launch, AFreeTraceNameBesideTheUsualOne)
{
    const std::string folder = ScratchPath("");
    const std::string trace = folder + "FreeName_Trace.txt";
    std::ofstream(trace) << "held";
    std::ofstream(folder + "FreeName_Trace.2.txt") << "taken";
    EXPECT_EQ(doctor::FreeTraceName(trace), folder + "FreeName_Trace.3.txt");
    std::remove(trace.c_str());
    std::remove((folder + "FreeName_Trace.2.txt").c_str());
}

}  // namespace
