// The connection rules over every shape an engine can have: each of the
// 16,384 combinations of missing entries, connected from a freshly loaded
// library and again after a connection to a differently shaped engine.
//
// For each combination: the result, the log's exact bytes, which lookups
// were made, which entries are bound afterwards (and to what), and what
// every operation then does, the 3D loads' fallback included. The log is the
// real writer on a real file; the file is read and removed, and the entry
// counter reset, for every combination.

#include "Connector.h"
#include "ConnectorLog.h"
#include "FakeModuleLookup.h"
#include "../support/LogTexts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kShapes = 1u << 14;
constexpr unsigned kAllEntries = kShapes - 1;

constexpr unsigned bit(int entry) { return 1u << (entry - 1); }

// Entries 1 to 8 and 10: any one missing stops the connection before the 3D lookup.
constexpr unsigned kRequired = bit(1) | bit(2) | bit(3) | bit(4) | bit(5) | bit(6) | bit(7) |
                               bit(8) | bit(10);
constexpr unsigned kThreeD = bit(12) | bit(13) | bit(14);

// The log as read back in text mode.
const std::string kBanner = logtext::banner("\n");
const std::string kErr02 = logtext::kRoutinesMissing;
const std::string kErr03 = logtext::kNoSoundId;
const std::string kErr04 = logtext::kNo3d;

std::string entryText(const std::string& message)
{
    return logtext::entry(message, "\n");
}

// The table's field for an entry, written out here rather than taken from
// the connector's own list.
connector::EntryAddress boundEntry(int entry)
{
    const connector::EngineEntryTable& t = connector::connectorState.entries;
    using connector::EntryAddress;
    switch (entry) {
    case 1: return reinterpret_cast<EntryAddress>(t.LoadVesselWaveKelvara3);
    case 2: return reinterpret_cast<EntryAddress>(t.PlayVesselWaveKelvara3);
    case 3: return reinterpret_cast<EntryAddress>(t.PlayVesselExclusiveWaveKelvara3);
    case 4: return reinterpret_cast<EntryAddress>(t.StopVesselWave3);
    case 5: return reinterpret_cast<EntryAddress>(t.IsPlayingVesselWave3);
    case 6: return reinterpret_cast<EntryAddress>(t.IsPlayingRadioVesselWave);
    case 7: return reinterpret_cast<EntryAddress>(t.SoundOption3);
    case 8: return reinterpret_cast<EntryAddress>(t.SetFrequency);
    case 9: return reinterpret_cast<EntryAddress>(t.GetVesselSoundID3);
    case 10: return reinterpret_cast<EntryAddress>(t.ReplaceStockKelvara3);
    case 11: return reinterpret_cast<EntryAddress>(t.GetVersionKelvara3);
    case 12: return reinterpret_cast<EntryAddress>(t.LoadVesselWave3dKelvara4);
    case 13: return reinterpret_cast<EntryAddress>(t.Set3dWaveParametersKelvara4);
    case 14: return reinterpret_cast<EntryAddress>(t.IsKelvara3dKelvara4);
    }
    return nullptr;
}

// What one connection to an engine lacking `missing` must do, when the
// entries bound before it are `boundBefore` (bit n-1: entry n bound).
struct Expected {
    int result;
    std::vector<std::string> messages;  // the log entries, in order
    size_t lookups;
    unsigned bound;

    std::string log() const
    {
        if (messages.empty())
            return "";
        std::string text = kBanner;
        for (const std::string& message : messages)
            text += entryText(message);
        return text;
    }
};

Expected expectedConnection(unsigned missing, unsigned boundBefore, int soundId)
{
    const unsigned present = kAllEntries & ~missing;
    if (missing & kRequired) {
        // Entries 1 to 11 refreshed, 12 to 14 left as they were.
        return {-1, {kErr02}, 11, (present & ~kThreeD) | (boundBefore & kThreeD)};
    }
    Expected expected{soundId, {}, 14, present};
    if (missing & kThreeD)
        expected.messages.push_back(kErr04);
    if (missing & bit(9)) {
        expected.messages.push_back(kErr03);
        expected.result = -1;
    }
    return expected;
}

class EveryEngineShape : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = fs::current_path();
        work_ = fs::temp_directory_path() /
                ("dynamickelvara-shapes-" + std::to_string(std::random_device()()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work_);
        fs::create_directories(work_);
        fs::current_path(work_);
        std::memset(&connector::connectorState, 0, sizeof connector::connectorState);
        connector::RefreshForwardEntries();
        fake::module = fake::Module{};
    }

    void TearDown() override
    {
        fs::current_path(previous_);
        fs::remove_all(work_);
    }

    // Connects to an engine lacking `missing` and describes every way the
    // connection differs from the rules; empty when it keeps them all.
    static std::string connectAndCompare(unsigned missing, unsigned& bound)
    {
        std::ostringstream faults;
        fake::module.missingEntries = missing;
        fake::module.soundId = static_cast<int>(missing) - 9000;  // any value, even negative
        fake::module.lookups.clear();
        fake::module.calledEntries.clear();
        connector::logEntryCount = 0;

        const Expected expected = expectedConnection(missing, bound, fake::module.soundId);
        int vessel = 0;
        const int result = connector::ConnectToKelvaraDLL(&vessel);
        if (result != expected.result)
            faults << " result " << result << " not " << expected.result << ";";

        const std::string log = takeLog();
        if (log != expected.log())
            faults << " log:\n" << log << "\nnot:\n" << expected.log() << ";";
        if (connector::logEntryCount != static_cast<int>(expected.messages.size()))
            faults << " log counter " << connector::logEntryCount << ";";

        if (fake::module.lookups.size() != expected.lookups) {
            faults << " " << fake::module.lookups.size() << " lookups not " << expected.lookups
                   << ";";
        } else {
            for (size_t i = 0; i < expected.lookups; ++i) {
                if (fake::module.lookups[i] != fake::kEntryNames[i])
                    faults << " lookup " << i + 1 << " was " << fake::module.lookups[i] << ";";
            }
        }

        for (int entry = 1; entry <= 14; ++entry) {
            const connector::EntryAddress want =
                (expected.bound & bit(entry)) ? fake::entryAddress(entry - 1) : nullptr;
            if (boundEntry(entry) != want)
                faults << " entry " << entry << (want ? " unbound;" : " bound;");
        }
        bound = expected.bound;

        const std::vector<int> calledDuringConnection = fake::module.calledEntries;
        const std::vector<int> wantCalled =
            expected.result == -1 ? std::vector<int>{} : std::vector<int>{9};
        if (calledDuringConnection != wantCalled)
            faults << " the connection called " << calledDuringConnection.size() << " entries;";
        return faults.str();
    }

    // Calls every operation with acceptable numbers, and the 3D loads also
    // with numbers only the 2D load accepts or none accepts, and describes
    // every call that reached another entry than the bound ones allow.
    static std::string operateAndCompare(unsigned bound)
    {
        std::ostringstream faults;
        const auto has = [bound](int entry) { return (bound & bit(entry)) != 0; };
        const auto check = [&faults](const char* name, int result, int entry) {
            const std::vector<int> called = fake::module.calledEntries;
            fake::module.calledEntries.clear();
            const std::vector<int> want = entry ? std::vector<int>{entry} : std::vector<int>{};
            if (called != want || result != (entry ? 1000 + entry : 0))
                faults << " " << name << " answered " << result << " after " << called.size()
                       << " calls, wanted entry " << entry << ";";
        };
        const auto checkPath = [&faults](const char* name, const char* path) {
            if (fake::module.lastPath != path)
                faults << " " << name << " handed '" << fake::module.lastPath << "';";
            fake::module.lastPath.clear();
        };

        fake::module.calledEntries.clear();
        check("IsKelvara3d", connector::IsKelvara3d(), has(14) ? 14 : 0);
        check("Set3dWaveParameters", connector::Set3dWaveParameters(59, 60, 1, 2, 3, 4, 5),
              has(13) ? 13 : 0);
        check("LoadVesselWave", connector::LoadVesselWave(0, 1, "a.wav", 99), has(1) ? 1 : 0);
        if (has(1))
            checkPath("LoadVesselWave", "a.wav");
        check("PlayVesselWave", connector::PlayVesselWave(1, 2, 3, 4, 5), has(2) ? 2 : 0);
        check("StopVesselWave", connector::StopVesselWave(1, 2), has(4) ? 4 : 0);
        check("IsPlayingVesselWave", connector::IsPlayingVesselWave(1, 2), has(5) ? 5 : 0);
        check("PlayVesselExclusiveWave", connector::PlayVesselExclusiveWave(1, 2, 3), has(3) ? 3 : 0);
        check("ReplaceStockSound", connector::ReplaceStockSound(1, "r.wav", 2), has(10) ? 10 : 0);
        if (has(10))
            checkPath("ReplaceStockSound", "r.wav");
        check("SoundOption", connector::SoundOption(1, 24, -1), has(7) ? 7 : 0);
        check("IsPlayingRadioVesselWave", connector::IsPlayingRadioVesselWave(), has(6) ? 6 : 0);
        check("SetFrequency", connector::SetFrequency(-1), has(8) ? 8 : 0);

        const float version = connector::GetKelvaraVersion();
        fake::module.calledEntries.clear();
        if (version != (has(11) ? 4.0f : 0.0f))
            faults << " GetKelvaraVersion answered " << version << ";";

        // The 3D loads: their own entry when bound, else the 2D load under
        // the 2D load's limits. Wave type 9 and a zero 3D argument pass only
        // the fallback; sound ID 75 passes neither.
        const int threeD = has(12) ? 12 : (has(1) ? 1 : 0);
        check("LoadVesselWave3d", connector::LoadVesselWave3d(5, 6, "d.wav", 7, 1), threeD);
        if (threeD)
            checkPath("LoadVesselWave3d", "d.wav");
        check("LoadVesselWave3dEx", connector::LoadVesselWave3dEx(5, 6, "e.wav", 1, 2, 3), threeD);
        if (threeD)
            checkPath("LoadVesselWave3dEx", "e.wav");
        const int fallbackOnly = has(12) ? 0 : (has(1) ? 1 : 0);
        check("LoadVesselWave3d type 9, argument 0",
              connector::LoadVesselWave3d(5, 6, "f.wav", 9, 0), fallbackOnly);
        check("LoadVesselWave3dEx type 0, arguments 0",
              connector::LoadVesselWave3dEx(5, 6, "f.wav", 0, 0, 0), fallbackOnly);
        check("LoadVesselWave3d sound ID 75", connector::LoadVesselWave3d(75, 6, "g.wav", 1, 1), 0);
        check("LoadVesselWave3dEx wave 61", connector::LoadVesselWave3dEx(5, 61, "g.wav", 1, 1, 1), 0);
        return faults.str();
    }

    static std::string takeLog()
    {
        std::string content;
        if (std::FILE* file = std::fopen(connector::kLogFileName, "r")) {
            char buffer[1024];
            size_t read;
            while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                content.append(buffer, read);
            std::fclose(file);
            std::remove(connector::kLogFileName);
        }
        return content;
    }

    static std::string shapeName(unsigned missing)
    {
        std::string name = "missing {";
        for (int entry = 1; entry <= 14; ++entry) {
            if (missing & bit(entry))
                name += " " + std::to_string(entry);
        }
        return name + " }";
    }

private:
    fs::path previous_;
    fs::path work_;
};

constexpr int kReportedFaults = 10;

TEST_F(EveryEngineShape, ConnectsBindsLogsAndServesByTheRules)
{
    int faulty = 0;
    for (unsigned missing = 0; missing < kShapes && faulty < kReportedFaults; ++missing) {
        std::memset(&connector::connectorState, 0, sizeof connector::connectorState);
        connector::RefreshForwardEntries();
        unsigned bound = 0;
        std::string faults = connectAndCompare(missing, bound);
        faults += operateAndCompare(bound);
        if (!faults.empty()) {
            ++faulty;
            ADD_FAILURE() << shapeName(missing) << ":" << faults;
        }
    }
    EXPECT_EQ(faulty, 0);
}

// A second connection after a first one to an engine that differs in every
// entry it may: entries 1 to 11 are those of the second engine, each looked
// up anew (a name the second engine lacks is unbound again); entries 12 to 14
// are the second engine's too, unless the second connection stopped at a
// missing required entry, which leaves them as the first one bound them.
TEST_F(EveryEngineShape, SecondConnectionRebindsOnlyWhatItLooksUp)
{
    int faulty = 0;
    for (unsigned missing = 0; missing < kShapes && faulty < kReportedFaults; ++missing) {
        std::memset(&connector::connectorState, 0, sizeof connector::connectorState);
        connector::RefreshForwardEntries();
        // The first engine has every required entry, so it binds 12 to 14,
        // and differs from the second in entries 9, 11, 12, 13 and 14.
        const unsigned first = ~missing & kAllEntries & ~kRequired;
        unsigned bound = 0;
        std::string faults = connectAndCompare(first, bound);
        if (faults.empty())
            faults = connectAndCompare(missing, bound) + operateAndCompare(bound);
        if (!faults.empty()) {
            ++faulty;
            ADD_FAILURE() << shapeName(first) << " then " << shapeName(missing) << ":" << faults;
        }
    }
    EXPECT_EQ(faulty, 0);
}

}  // namespace
