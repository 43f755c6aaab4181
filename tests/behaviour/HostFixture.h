// HostFixture.h - drives the built library the way a host does: load it,
// find its two exports, create instances and call them by slot. Each test
// runs in a fresh temporary working directory (the log and the version probe
// file are relative to it) with a freshly loaded library.

#ifndef TESTS_BEHAVIOUR_HOSTFIXTURE_H
#define TESTS_BEHAVIOUR_HOSTFIXTURE_H

#include "DynamicKelvara_DLL.h"
#include "../../examples/standin-engine/StandInEngine.h"
#include "../support/LoadedLibrary.h"
#include "../support/LogTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Set from the command line: --library=PATH (the library under test) and
// --engines=DIR (the folder holding one folder per stand-in engine shape).
struct HostTestPaths {
    std::string library;
    std::string engines;
};
extern HostTestPaths hostTestPaths;

// The log file's line end: the library writes it in text mode.
#if defined(_WIN32)
constexpr const char kLogNewline[] = "\r\n";
#else
constexpr const char kLogNewline[] = "\n";
#endif


class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new instance, given back when the test ends.
    DynamicKelvara_DLL* newInstance();
    // The test's first instance.
    DynamicKelvara_DLL& host();
    // The library's exported pair, for tests that give instances back
    // themselves.
    DynamicKelvaraCreateInstanceFn createInstance() const { return create_; }
    DynamicKelvaraDestroyInstanceFn destroyInstance() const { return destroy_; }
    // Loads the stand-in engine of that shape ("full", "no11", ...) as the
    // host simulator would, so the library finds it among the loaded modules.
    void loadEngine(const std::string& shape);
    // Loads the engine and connects the first instance; fails the test unless
    // the connection answers the stand-in's sound ID.
    void connectTo(const std::string& shape);

    void* vessel() { return &vesselObject_; }
    const StandInCall& lastCall() const { return *lastCall_(); }
    int engineCalls() const { return callCount_(); }
    void setEngineResult(int entry, int result) { setResult_(entry, result); }
    void setEngineVersion(float version) { setVersion_(version); }

    bool logExists() const;
    std::string readLog() const;
    // The bytes the library writes for one entry, and for the banner.
    static std::string logEntry(const std::string& message);
    static std::string logBanner();
    // The log as it is after these entries, starting from no file.
    static std::string logOf(const std::vector<std::string>& messages);

    void createProbeFile() const;

    // The trace's variable for this process; null unsets it. SetUp unsets
    // it, so that a developer's own setting never reaches a test.
    static void setTraceVariable(const char* value);
    // The trace file's lines, without their line ends and without the tag
    // that starts each; each must end in the platform's line end, and all
    // must carry the one tag of the one library loaded.
    static std::vector<std::string> readTrace(const std::filesystem::path& fileName);
    // `line` without its leading "[<tag>] ", the tag in lowercase
    // hexadecimal; a test failure and the whole line when it has none.
    static std::string withoutTag(const std::string& line, std::string* tag = nullptr);
    // Whether the library under test is the debug flavour (DynamicKelvaraD).
    static bool debugFlavour();
    // Checks a header's two lines: the first names the library under test
    // and its flavour; the second says this process's code page, bitness,
    // ID, start, program and current folder (`folder`, absolute), and the
    // library under test.
    static void expectHeader(const std::string& first, const std::string& second,
                             const std::filesystem::path& folder);
    // A connection's line with the engine's file it ends in, when it names
    // the engine loaded last, shown as "<engine>"; a test failure otherwise.
    std::string withEngineShown(const std::string& line) const;

private:
    std::filesystem::path previousDirectory_;
    std::filesystem::path workDirectory_;
    LoadedLibrary library_;
    LoadedLibrary engine_;
    std::filesystem::path enginePath_;
    DynamicKelvaraCreateInstanceFn create_ = nullptr;
    DynamicKelvaraDestroyInstanceFn destroy_ = nullptr;
    std::vector<DynamicKelvara_DLL*> instances_;
    StandInLastCallFn lastCall_ = nullptr;
    StandInCallCountFn callCount_ = nullptr;
    StandInSetResultFn setResult_ = nullptr;
    StandInSetVersionFn setVersion_ = nullptr;
    int vesselObject_ = 0;
};

#endif
