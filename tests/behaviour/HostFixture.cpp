#include "HostFixture.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

HostTestPaths hostTestPaths;

namespace {

fs::path makeWorkDirectory()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("dynamickelvara-test-" + std::to_string(random()));
        std::error_code error;
        if (fs::create_directory(candidate, error))
            return candidate;
    }
    return {};
}

}  // namespace

void HostTest::SetUp()
{
    ASSERT_FALSE(hostTestPaths.library.empty()) << "run with --library=PATH --engines=DIR";
    previousDirectory_ = fs::current_path();
    workDirectory_ = makeWorkDirectory();
    ASSERT_FALSE(workDirectory_.empty()) << "cannot make a working directory";
    fs::current_path(workDirectory_);
    setTraceVariable(nullptr);

    ASSERT_TRUE(library_.open(hostTestPaths.library))
        << hostTestPaths.library << ": " << LoadedLibrary::lastError();
    create_ = library_.find<DynamicKelvaraCreateInstanceFn>("CreateInstance");
    destroy_ = library_.find<DynamicKelvaraDestroyInstanceFn>("DestroyInstance");
    ASSERT_NE(create_, nullptr);
    ASSERT_NE(destroy_, nullptr);
}

void HostTest::TearDown()
{
    if (destroy_ != nullptr) {
        for (DynamicKelvara_DLL* instance : instances_)
            destroy_(instance);
    }
    instances_.clear();
    library_.close();
    engine_.close();
    if (!previousDirectory_.empty())
        fs::current_path(previousDirectory_);
    if (!workDirectory_.empty()) {
        std::error_code ignored;
        fs::remove_all(workDirectory_, ignored);
    }
}

DynamicKelvara_DLL* HostTest::newInstance()
{
    DynamicKelvara_DLL* instance = create_();
    EXPECT_NE(instance, nullptr);
    if (instance != nullptr)
        instances_.push_back(instance);
    return instance;
}

DynamicKelvara_DLL& HostTest::host()
{
    if (instances_.empty())
        newInstance();
    return *instances_.front();
}

void HostTest::loadEngine(const std::string& shape)
{
    const std::string path = (fs::path(hostTestPaths.engines) / shape / "Kelvara.dll").string();
    ASSERT_TRUE(engine_.open(path)) << path << ": " << LoadedLibrary::lastError();
    lastCall_ = engine_.find<StandInLastCallFn>(STANDIN_LAST_CALL);
    callCount_ = engine_.find<StandInCallCountFn>(STANDIN_CALL_COUNT);
    setResult_ = engine_.find<StandInSetResultFn>(STANDIN_SET_RESULT);
    setVersion_ = engine_.find<StandInSetVersionFn>(STANDIN_SET_VERSION);
    ASSERT_TRUE(lastCall_ && callCount_ && setResult_ && setVersion_);
}

void HostTest::connectTo(const std::string& shape)
{
    loadEngine(shape);
    ASSERT_EQ(host().ConnectToKelvaraDLL(vessel()), standInDefaultResult(9));
}

bool HostTest::logExists() const
{
    return fs::exists("Kelvara_Log.txt");
}

std::string HostTest::readLog() const
{
    std::ifstream file("Kelvara_Log.txt", std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string HostTest::logEntry(const std::string& message)
{
    return std::string(38, '-') + kLogNewline + message + kLogNewline + kLogNewline;
}

std::string HostTest::logBanner()
{
    return std::string("Kelvara Log Started") + kLogNewline + std::string(29, '*') + kLogNewline +
           kLogNewline;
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
        EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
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

void HostTest::expectHeader(const std::string& line)
{
    const std::string lead = "DynamicKelvara trace: ";
    const std::string flavour = debugFlavour() ? " (debug)" : " (release)";
    ASSERT_GT(line.size(), lead.size() + flavour.size()) << line;
    EXPECT_EQ(line.substr(0, lead.size()), lead) << line;
    EXPECT_EQ(line.substr(line.size() - flavour.size()), flavour) << line;
    const std::string named = line.substr(lead.size(), line.size() - lead.size() - flavour.size());
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(named, hostTestPaths.library, error))
        << named << " is not " << hostTestPaths.library;
}
