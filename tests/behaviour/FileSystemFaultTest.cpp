// Faults of the file system: the log and the version probe must never break
// the caller. Under each fault every call answers as it always does, and the
// log's entry counter advances for the entries that could not be written,
// which the log's cap makes visible once the fault is gone.
//
// Permission bits do not stop root, and CI runs as root: there the cases
// that rest on them drop the process's effective user to an unprivileged
// one for the length of the fault, or are skipped, saying why, when that is
// not allowed.

#include "HostFixture.h"

#include <cstdio>
#include <fstream>
#include <functional>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

const std::string kPrefix = "Sound\\_CustomVesselsSounds\\";
constexpr const char kProbe[] = "Sound/cfg/Kelvara3.cfg";

#if defined(__linux__)
// Descriptors open in this process.
int openDescriptors()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}
#endif

// A fault in place while it lives. A fault that cannot be made here leaves
// `skipReason` saying why.
class Fault {
public:
    Fault(std::function<std::string()> inject, std::function<void()> remove)
        : remove_(std::move(remove))
    {
        skipReason = inject();
        active_ = skipReason.empty();
    }
    ~Fault() { lift(); }
    Fault(const Fault&) = delete;
    Fault& operator=(const Fault&) = delete;

    void lift()
    {
        if (active_)
            remove_();
        active_ = false;
    }

    std::string skipReason;

private:
    std::function<void()> remove_;
    bool active_ = false;
};

#if !defined(_WIN32)
constexpr uid_t kUnprivilegedUser = 65534;  // "nobody"

// Makes permission bits count: as root, the effective user becomes an
// unprivileged one until restoreUser().
std::string becomeUnprivileged()
{
    if (::geteuid() != 0)
        return "";
    if (::seteuid(kUnprivilegedUser) != 0)
        return "running as root without leave to drop privileges: permission bits do not stop root";
    return "";
}

void restoreUser()
{
    if (::getuid() == 0 && ::geteuid() != 0)
        (void)::seteuid(0);
}
#endif

struct LogFaultCase {
    const char* name;
    std::string (*inject)();  // empty, or why the fault cannot be made here
    void (*remove)();
};

void PrintTo(const LogFaultCase& c, std::ostream* out)
{
    *out << c.name;
}

const LogFaultCase kLogFaults[] = {
    {"LogIsADirectory",
     [] {
         fs::create_directory("Kelvara_Log.txt");
         return std::string();
     },
     [] { fs::remove("Kelvara_Log.txt"); }},
#if defined(_WIN32)
    {"LogIsALinkToDevFull", [] { return std::string("a POSIX fault"); }, [] {}},
    {"WorkingDirectoryIsReadOnly", [] { return std::string("a POSIX fault"); }, [] {}},
#else
    {"LogIsALinkToDevFull",
     [] {
         // Opens succeed; every write fails with "no space left".
         if (!fs::exists("/dev/full"))
             return std::string("no /dev/full here");
         fs::create_symlink("/dev/full", "Kelvara_Log.txt");
         return std::string();
     },
     [] { fs::remove("Kelvara_Log.txt"); }},
    {"WorkingDirectoryIsReadOnly",
     [] {
         fs::permissions(".", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
         const std::string reason = becomeUnprivileged();
         if (!reason.empty())
             fs::permissions(".", fs::perms::owner_write, fs::perm_options::add);
         return reason;
     },
     [] {
         restoreUser();
         fs::permissions(".", fs::perms::owner_write, fs::perm_options::add);
     }},
#endif
};

class LogFaults : public HostTest, public ::testing::WithParamInterface<LogFaultCase> {};

TEST_P(LogFaults, CallersAnswerAsUsualAndTheCounterStillAdvances)
{
    const LogFaultCase& c = GetParam();
    loadEngine("no11to14");  // connects, and logs that it has no 3D
#if defined(__linux__)
    const int descriptorsBefore = openDescriptors();
#endif
    Fault fault(c.inject, c.remove);
    if (!fault.skipReason.empty())
        GTEST_SKIP() << c.name << ": " << fault.skipReason;

    // Five entries that cannot be written, each call answering as usual.
    EXPECT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    EXPECT_EQ(host().ConnectToKelvaraDLL(vessel()), standInDefaultResult(9));
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(nullptr), 0);
    EXPECT_EQ(host().SetMyDefaultWaveDirectory("Sound/_CustomVesselsSounds/Ship"), 0);
    EXPECT_EQ(host().SetMyDefaultWaveDirectory((kPrefix + std::string(600, 'x')).c_str()), 0);
    // What logs nothing works as ever.
    EXPECT_EQ(host().SetMyDefaultWaveDirectory((kPrefix + "Ship").c_str()), 1);
    EXPECT_EQ(host().LoadVesselWave(1, 2, "a.wav", 3), standInDefaultResult(1));
    EXPECT_STREQ(lastCall().path, (kPrefix + "Ship\\a.wav").c_str());
    fault.lift();

    // The five dropped entries counted: of the next 101 only 96 are written.
    for (int i = 0; i < 101; ++i)
        ASSERT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    EXPECT_EQ(readLog(), logOf(std::vector<std::string>(96, logtext::kNullHandle)));
#if defined(__linux__)
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
#endif
}

INSTANTIATE_TEST_SUITE_P(Faults, LogFaults, ::testing::ValuesIn(kLogFaults),
                         [](const ::testing::TestParamInfo<LogFaultCase>& test) {
                             return std::string(test.param.name);
                         });

using LogThatCannotBeRead = HostTest;

bool logReadable()
{
    std::FILE* file = std::fopen("Kelvara_Log.txt", "rt");
    if (file != nullptr)
        std::fclose(file);
    return file != nullptr;
}

// A log that exists but cannot be opened for reading (no read permission, or
// held by a program that shares it for writing only) is the player's record
// all the same: it keeps what it holds and gains the entry.
TEST_F(LogThatCannotBeRead, KeepsItsContentAndGainsTheEntry)
{
    const std::string earlier = std::string("from an earlier run") + kLogNewline;
    std::ofstream("Kelvara_Log.txt", std::ios::binary) << earlier;
#if defined(_WIN32)
    HANDLE held = CreateFileA("Kelvara_Log.txt", GENERIC_READ, FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_FALSE(logReadable());
    EXPECT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    CloseHandle(held);
#else
    fs::permissions("Kelvara_Log.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::replace);
    Fault unprivileged(becomeUnprivileged, restoreUser);
    if (!unprivileged.skipReason.empty())
        GTEST_SKIP() << unprivileged.skipReason;
    ASSERT_FALSE(logReadable());
    EXPECT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    unprivileged.lift();
    fs::permissions("Kelvara_Log.txt", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
#endif
    EXPECT_EQ(readLog(), earlier + logEntry(logtext::kNullHandle));
}

using VersionProbe = HostTest;

// Without a version entry the probe file decides; a folder of that name, or
// a file that cannot be opened, is no probe file.
TEST_F(VersionProbe, ADirectoryGivesNoVersion)
{
    fs::create_directories(kProbe);
    EXPECT_EQ(host().GetKelvaraVersion(), 0.0f);
    EXPECT_EQ(host().GetKelvaraVersion(), 0.0f);
}

TEST_F(VersionProbe, AFileThatCannotBeOpenedGivesNoVersion)
{
    createProbeFile();
#if defined(_WIN32)
    // Held open by another program that allows no sharing.
    HANDLE held = CreateFileA(kProbe, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(host().GetKelvaraVersion(), 0.0f);
    CloseHandle(held);
#else
    fs::permissions(kProbe, fs::perms::none);
    Fault unprivileged(becomeUnprivileged, restoreUser);
    if (!unprivileged.skipReason.empty())
        GTEST_SKIP() << unprivileged.skipReason;
    EXPECT_EQ(host().GetKelvaraVersion(), 0.0f);
    unprivileged.lift();
    fs::permissions(kProbe, fs::perms::owner_read);
#endif
    // The same file, open to all again, answers: the fault was what mattered.
    EXPECT_EQ(host().GetKelvaraVersion(), 3.0f);
}

// The probe is closed after every query: the file can then be deleted,
// which Windows refuses while any handle to it is open.
TEST_F(VersionProbe, FileCanBeDeletedAfterManyQueries)
{
    createProbeFile();
#if defined(__linux__)
    const int descriptorsBefore = openDescriptors();
#endif
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(host().GetKelvaraVersion(), 3.0f);
#if defined(__linux__)
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
#endif
    EXPECT_EQ(std::remove(kProbe), 0);
    EXPECT_FALSE(fs::exists(kProbe));
    EXPECT_EQ(host().GetKelvaraVersion(), 0.0f);
}

}  // namespace
