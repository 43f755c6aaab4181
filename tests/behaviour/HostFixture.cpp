/*
 * Gives each test its own loaded library, and supplies the helpers that drive it and check what it
 * writes. SetUp moves the process into a new folder before it loads the library, because the log
 * and probe names used here are relative, and TearDown takes all of that apart again. The engine
 * helpers depend on loadEngine, which fills the function pointers that lastCall() and
 * engineCalls() go through. The log helpers build expected bytes to hold against the file, while
 * the trace helpers split and check text against what this process knows of itself.
 */
#include "HostFixture.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// SetUp checks only the library path. A wrong engines folder shows up later, as a failed open in
// loadEngine.
HostTestPaths hostTestPaths;

namespace {

// Creating the folder is itself the test that the name is free, so two runs at once cannot share
// one. After 100 failed attempts the result is an empty path, which SetUp turns into a failure.
fs::path makeWorkDirectory()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("dynamickelvara-test-" + std::to_string(random()));
        std::error_code error;
        // An existing folder makes this return false without an error, and a real error lands in
        // the code instead of being thrown; both lead to another name.
        if (fs::create_directory(candidate, error))
            return candidate;
    }
    return {};
}

}  // namespace

// A failed ASSERT leaves SetUp at once, but GoogleTest still calls TearDown, so each step must
// leave the members in a state TearDown can handle.
void HostTest::SetUp()
{
    ASSERT_FALSE(hostTestPaths.library.empty()) << "run with --library=PATH --engines=DIR";
    previousDirectory_ = fs::current_path();
    workDirectory_ = makeWorkDirectory();
    ASSERT_FALSE(workDirectory_.empty()) << "cannot make a working directory";
    fs::current_path(workDirectory_);
    // Comes before the library is loaded, so code that runs during loading sees no setting either.
    setTraceVariable(nullptr);

    ASSERT_TRUE(library_.open(hostTestPaths.library))
        << hostTestPaths.library << ": " << LoadedLibrary::lastError();
    create_ = library_.find<DynamicKelvaraCreateInstanceFn>("CreateInstance");
    destroy_ = library_.find<DynamicKelvaraDestroyInstanceFn>("DestroyInstance");
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(destroy_, nullptr);
}

// The order matters: destroy_ points into the library, so the instances go back before it is
// closed. After a SetUp that stopped early, the null and empty checks skip what was never set up.
void HostTest::TearDown()
{
    if (destroy_ != nullptr) {
        for (DynamicKelvara_DLL* instance : instances_)
            destroy_(instance);
    }
    instances_.clear();
    library_.close();
    engine_.close();
    // The process must leave the folder before deleting it, since Windows refuses to remove a
    // current directory.
    if (!previousDirectory_.empty())
        fs::current_path(previousDirectory_);
    if (!workDirectory_.empty()) {
        std::error_code ignored;
        // A folder that cannot be removed is left behind and does not fail the test.
        fs::remove_all(workDirectory_, ignored);
    }
}

DynamicKelvara_DLL* HostTest::newInstance()
{
    DynamicKelvara_DLL* instance = create_();
    EXPECT_NE(instance, nullptr);
    // A null instance fails the test but is not stored, so TearDown never hands null to destroy_.
    if (instance != nullptr)
        instances_.push_back(instance);
    return instance;
}

// The instance is made on first use. A test that called newInstance() earlier gets that first one
// here.
DynamicKelvara_DLL& HostTest::host()
{
    if (instances_.empty())
        newInstance();
    return *instances_.front();
}

// The shape is a folder name: "no12" loads no12/Kelvara.dll below the engines folder. The path is
// kept for withEngineShown to compare with.
void HostTest::loadEngine(const std::string& shape)
{
    const std::string path = (fs::path(hostTestPaths.engines) / shape / "Kelvara.dll").string();
    enginePath_ = path;
    ASSERT_TRUE(engine_.open(path)) << path << ": " << LoadedLibrary::lastError();
    lastCall_ = engine_.find<StandInLastCallFn>(STANDIN_LAST_CALL);
    callCount_ = engine_.find<StandInCallCountFn>(STANDIN_CALL_COUNT);
    setResult_ = engine_.find<StandInSetResultFn>(STANDIN_SET_RESULT);
    setVersion_ = engine_.find<StandInSetVersionFn>(STANDIN_SET_VERSION);
    ASSERT_TRUE(lastCall_ && callCount_ && setResult_ && setVersion_);
}

// Connecting makes one engine call, which a test that looks at the total of engineCalls() has to
// count.
void HostTest::connectTo(const std::string& shape)
{
    loadEngine(shape);
    ASSERT_EQ(host().ConnectToKelvaraDLL(vessel()), standInDefaultResult(9));
}

bool HostTest::logExists() const
{
    return fs::exists("Kelvara_Log.txt");
}

// Binary mode keeps the line ends as written, so they can be compared with kLogNewline. A missing
// file reads as an empty string, the same as logOf gives for no entries.
std::string HostTest::readLog() const
{
    std::ifstream file("Kelvara_Log.txt", std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string HostTest::logEntry(const std::string& message)
{
    return logtext::entry(message, kLogNewline);
}

std::string HostTest::logBanner()
{
    return logtext::banner(kLogNewline);
}

std::string HostTest::logOf(const std::vector<std::string>& messages)
{
    if (messages.empty())
        return "";
    std::string log = logBanner();
    for (const std::string& message : messages)
        log += logEntry(message);
    return log;
}

void HostTest::createProbeFile() const
{
    fs::create_directories("Sound/cfg");
    // The temporary stream closes at the end of this statement, so the content is on disk before a
    // test queries the version.
    std::ofstream("Sound/cfg/Kelvara3.cfg") << "probe\n";
}

void HostTest::setTraceVariable(const char* value)
{
    constexpr const char kName[] = "DYNAMICKELVARA_TRACE";
#if defined(_WIN32)
    // The library reads the process's environment block, not the C run-time's copy.
    SetEnvironmentVariableA(kName, value);
#else
    if (value == nullptr)
        unsetenv(kName);
    else
        setenv(kName, value, 1);
#endif
}

// With "\n" as line end, "[1f] a\n[1f] b\n" gives "a" and "b". A missing or empty file gives no
// lines and no failure.
std::vector<std::string> HostTest::readTrace(const std::filesystem::path& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    std::vector<std::string> lines;
    std::string tags;
    const std::string newline = kLogNewline;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find(newline, start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the trace's last line has no line end: " << text.substr(start);
            break;
        }
        std::string tag;
        lines.push_back(withoutTag(text.substr(start, end - start), &tag));
        // Splitting at the platform's line end leaves a stray "\r" or "\n" inside the line, where
        // this finds it.
        EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
        // Each tag is compared with the one before. The first line has none to match, nor has a
        // line after an untagged one, which withoutTag has already reported.
        if (!tags.empty()) {
            EXPECT_EQ(tag, tags) << "a line of another copy: " << lines.back();
        }
        tags = tag;
        start = end + newline.size();
    }
    return lines;
}

std::string HostTest::withoutTag(const std::string& line, std::string* tag)
{
    const size_t close = line.find("] ");
    // The bracket's index is one more than the tag's length, so 2 to 17 means 1 to 16 digits. In
    // "[1f] a" it is 3: the tag is "1f" and the text starts at index 5.
    const bool tagged = line.size() > 2 && line[0] == '[' && close != std::string::npos &&
                        close > 1 && close <= 17 &&
                        line.find_first_not_of("0123456789abcdef", 1) == close;
    EXPECT_TRUE(tagged) << "a trace line without its tag: " << line;
    if (!tagged)
        return line;
    if (tag != nullptr)
        *tag = line.substr(1, close - 1);
    return line.substr(close + 2);
}

bool HostTest::debugFlavour()
{
    const std::string stem = fs::path(hostTestPaths.library).stem().string();
    return !stem.empty() && stem.back() == 'D';
}

void HostTest::expectHeader(const std::string& first, const std::string& second,
                            const fs::path& folder)
{
    const std::string lead = "DynamicKelvara trace: ";
    const std::string flavour = debugFlavour() ? " (debug)" : " (release)";
    // Must stop the test here: the lengths subtracted below are unsigned and would wrap on a
    // shorter line.
    ASSERT_GT(first.size(), lead.size() + flavour.size()) << first;
    EXPECT_EQ(first.substr(0, lead.size()), lead) << first;
    EXPECT_EQ(first.substr(first.size() - flavour.size()), flavour) << first;
    const std::string named =
        first.substr(lead.size(), first.size() - lead.size() - flavour.size());
    std::error_code error;
    // Compares the files themselves, not the spelling of their paths; a path that does not exist
    // gives false through the error code instead of throwing.
    EXPECT_TRUE(fs::equivalent(named, hostTestPaths.library, error))
        << named << " is not " << hostTestPaths.library;

    // codepage=<n> bits=<n> pid=<n> started=<time> program="<name>" folder="<name>" library="<name>"
    const std::string process = "DynamicKelvara process: ";
    ASSERT_EQ(second.substr(0, process.size()), process) << second;
    std::istringstream fields(second.substr(process.size()));
    std::vector<std::pair<std::string, std::string>> values;
    for (std::string field; fields >> field;) {
        const size_t equals = field.find('=');
        ASSERT_NE(equals, std::string::npos) << second;
        values.emplace_back(field.substr(0, equals), field.substr(equals + 1));
    }
    const std::vector<std::string> keys = {"codepage", "bits",   "pid",    "started",
                                           "program",  "folder", "library"};
    // The count is settled before the loop indexes the values, and the loop then fixes the order
    // that the numbered checks below rely on.
    ASSERT_EQ(values.size(), keys.size()) << second;
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(values[i].first, keys[i]) << second;
#if defined(_WIN32)
    EXPECT_EQ(values[0].second, std::to_string(GetACP()));
    EXPECT_EQ(values[2].second, std::to_string(GetCurrentProcessId()));
#else
    EXPECT_EQ(values[0].second, "65001");
    EXPECT_EQ(values[2].second, std::to_string(getpid()));
#endif
    EXPECT_EQ(values[1].second, std::to_string(sizeof(void*) * 8));
    // This process started before this test and, on any machine that runs
    // the suite, after 2020.
    const std::string& started = values[3].second;
    // The form is "2024-05-06T07:08:09.123Z". A shorter text would make substr throw.
    ASSERT_EQ(started.size(), 24u) << started;
    EXPECT_EQ(started.substr(4, 1) + started.substr(7, 1) + started.substr(10, 1) +
                  started.substr(13, 1) + started.substr(16, 1) + started.substr(19, 1) +
                  started.substr(23),
              "--T::.Z")
        << started;
    const std::time_t now = std::time(nullptr);
    char today[32];
    std::strftime(today, sizeof today, "%Y-%m-%dT%H:%M:%S", std::gmtime(&now));
    // Fixed-width times in UTC sort as text in the order of time. The fraction is cut off, so a
    // start within the current second still passes.
    EXPECT_LE(started.substr(0, 19), std::string(today)) << started;
    EXPECT_GE(started.substr(0, 19), std::string("2020-01-01T00:00:00")) << started;
    // The names, in UTF-8 and quoted: the names' spaces split no field, as
    // the test's own folders hold none.
    auto unquoted = [&](const std::string& value) {
        EXPECT_TRUE(value.size() >= 2 && value.front() == '"' && value.back() == '"') << value;
        return fs::u8path(value.size() >= 2 ? value.substr(1, value.size() - 2) : value);
    };
#if defined(_WIN32)
    wchar_t program[1024];
    GetModuleFileNameW(nullptr, program, 1024);
    EXPECT_TRUE(fs::equivalent(unquoted(values[4].second), fs::path(program), error)) << second;
#else
    // readlink, not stat: under valgrind only the link's text names the
    // program; the link itself leads to valgrind's own.
    EXPECT_TRUE(fs::equivalent(unquoted(values[4].second), fs::read_symlink("/proc/self/exe"),
                               error))
        << second;
#endif
    EXPECT_TRUE(fs::equivalent(unquoted(values[5].second), folder, error)) << second;
    EXPECT_TRUE(fs::equivalent(unquoted(values[6].second), hostTestPaths.library, error))
        << second;
}

// A line ending in ; file "/e/full/Kelvara.dll" comes back ending in ; file "<engine>", so
// expected texts need not know the path. A line without that ending is returned unchanged.
std::string HostTest::withEngineShown(const std::string& line) const
{
    const std::string marker = "; file \"";
    const size_t at = line.find(marker);
    if (at == std::string::npos || line.back() != '"')
        return line;
    const std::string named = line.substr(at + marker.size(), line.size() - at - marker.size() - 1);
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(fs::u8path(named), enginePath_, error))
        << named << " is not " << enginePath_;
    return line.substr(0, at + marker.size()) + "<engine>\"";
}
