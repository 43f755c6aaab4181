// Each operation's rules stand in one list (Connector.h), from which its
// enum, its check and its reasons are made. Shown here: the check names the
// rules in the list's order, an earlier broken rule always winning over a
// later one; and each forward serves a call exactly when its list finds no
// broken rule, so that the forward's own common path, which tests the rules
// in the order cheapest for it, keeps the same rules.

#include "Connector.h"
#include "FakeModuleLookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A call's inputs to a set of rules: whether the entry is bound, and the two
// numbers the rules test.
struct RuleInputs {
    bool entryBound;
    int first;
    int second;
};

// One set of rules: its names in the list's order (from the list itself),
// inputs that keep every rule, how to break each rule by its name, and the
// set's check, answering the broken rule's place in the list.
struct RuleSet {
    const char* name;
    std::vector<std::string> rules;
    RuleInputs kept;
    void (*breakRule)(const std::string& rule, RuleInputs& inputs);
    int (*check)(const RuleInputs& inputs);
};

// GoogleTest prints a parameter it knows nothing of byte by byte, padding
// included, which memcheck rightly calls a read of uninitialised memory.
void PrintTo(const RuleSet& set, std::ostream* out)
{
    *out << set.name;
}

void breakNumberRule(const std::string& rule, RuleInputs& inputs)
{
    if (rule == "EntryBound")
        inputs.entryBound = false;
    else if (rule == "SoundId")
        inputs.first = connector::kLastSoundId + 1;
    else if (rule == "WaveNumber")
        inputs.second = connector::kFirstWaveNumber - 1;
    else if (rule == "OptionNumber")
        inputs.second = connector::kLastOptionNumber + 1;
    else
        ADD_FAILURE() << "no way to break " << rule;
}

const RuleSet kRuleSets[] = {
    {"WaveCall",
     {CONNECTOR_WAVE_CALL_RULES(CONNECTOR_RULE_NAME)},
     {true, 4, 1},
     breakNumberRule,
     [](const RuleInputs& in) {
         return static_cast<int>(connector::BrokenWaveCallRule(in.entryBound, in.first, in.second));
     }},
    {"Option",
     {CONNECTOR_OPTION_RULES(CONNECTOR_RULE_NAME)},
     {true, 4, 1},
     breakNumberRule,
     [](const RuleInputs& in) {
         return static_cast<int>(connector::BrokenOptionRule(in.entryBound, in.first, in.second));
     }},
    {"Entry",
     {CONNECTOR_ENTRY_RULES(CONNECTOR_RULE_NAME)},
     {true, 0, 0},
     breakNumberRule,
     [](const RuleInputs& in) { return static_cast<int>(connector::BrokenEntryRule(in.entryBound)); }},
};

class RuleOrder : public ::testing::TestWithParam<RuleSet> {};

TEST_P(RuleOrder, EachRuleIsCheckedInTheListsOrder)
{
    const RuleSet& set = GetParam();
    const int count = static_cast<int>(set.rules.size());
    EXPECT_EQ(set.check(set.kept), count) << "Ok follows the last rule";
    // Every rule from `first` on broken: the first of them is named.
    for (int first = 0; first < count; ++first) {
        RuleInputs inputs = set.kept;
        for (int rule = first; rule < count; ++rule)
            set.breakRule(set.rules[static_cast<size_t>(rule)], inputs);
        EXPECT_EQ(set.check(inputs), first) << set.rules[static_cast<size_t>(first)];
    }
    // Each rule alone, and with it every rule before it kept.
    for (int rule = 0; rule < count; ++rule) {
        RuleInputs inputs = set.kept;
        set.breakRule(set.rules[static_cast<size_t>(rule)], inputs);
        EXPECT_EQ(set.check(inputs), rule) << set.rules[static_cast<size_t>(rule)];
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleOrder, ::testing::ValuesIn(kRuleSets),
                         [](const ::testing::TestParamInfo<RuleSet>& test) {
                             return std::string(test.param.name);
                         });

// The forwards on one wave and the option forward, each with the entry
// (1-based) it calls and the check of its list.
struct Forward {
    const char* name;
    int entry;
    int (*call)(int first, int second);
    bool (*kept)(bool entryBound, int first, int second);
};

void PrintTo(const Forward& forward, std::ostream* out)
{
    *out << forward.name;
}

bool waveCallKept(bool bound, int soundId, int waveNumber)
{
    return connector::BrokenWaveCallRule(bound, soundId, waveNumber) ==
           connector::WaveCallRule::Ok;
}

const Forward kForwards[] = {
    {"PlayVesselWave", 2, [](int a, int b) { return connector::PlayVesselWave(a, b, 1, 255, 0); },
     waveCallKept},
    {"PlayVesselExclusiveWave", 3,
     [](int a, int b) { return connector::PlayVesselExclusiveWave(a, b, 1); }, waveCallKept},
    {"StopVesselWave", 4, [](int a, int b) { return connector::StopVesselWave(a, b); },
     waveCallKept},
    {"IsPlayingVesselWave", 5, [](int a, int b) { return connector::IsPlayingVesselWave(a, b); },
     waveCallKept},
    {"Set3dWaveParameters", 13,
     [](int a, int b) { return connector::Set3dWaveParameters(a, b, 1, 2, 3, 4, 5); },
     waveCallKept},
    {"SoundOption", 7, [](int a, int b) { return connector::SoundOption(a, b, 3); },
     [](bool bound, int soundId, int option) {
         return connector::BrokenOptionRule(bound, soundId, option) == connector::OptionRule::Ok;
     }},
};

// A connection that fails writes the log into the current directory: each
// test runs in one of its own.
class ForwardRules : public ::testing::TestWithParam<Forward> {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        work_ = std::filesystem::temp_directory_path() /
                ("dynamickelvara-rules-" + std::string(GetParam().name) + "-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(work_);
        std::filesystem::current_path(work_);
    }

    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(work_);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path work_;
};

TEST_P(ForwardRules, ServesExactlyWhatItsListKeeps)
{
    const Forward& forward = GetParam();
    const int numbers[] = {INT32_MIN, -1, 0, 1, 24, 25, 59, 60, 61, INT32_MAX};
    for (const bool bound : {true, false}) {
        std::memset(&connector::connectorState, 0, sizeof connector::connectorState);
        connector::RefreshForwardEntries();
        fake::module = fake::Module{};
        fake::module.missingEntries = bound ? 0u : 1u << (forward.entry - 1);
        // Without the entry a 3D entry is missing, or the connection fails
        // on a required one: either way the forward's entry stays unbound.
        connector::ConnectToKelvaraDLL(&fake::module);
        for (const int first : numbers) {
            for (const int second : numbers) {
                fake::module.calledEntries.clear();
                const int answer = forward.call(first, second);
                const bool served = forward.kept(bound, first, second);
                EXPECT_EQ(answer, served ? 1000 + forward.entry : 0)
                    << forward.name << "(" << first << ", " << second << "), entry bound "
                    << bound;
                EXPECT_EQ(fake::module.calledEntries,
                          served ? std::vector<int>{forward.entry} : std::vector<int>{});
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ForwardRules, ::testing::ValuesIn(kForwards),
                         [](const ::testing::TestParamInfo<Forward>& test) {
                             return std::string(test.param.name);
                         });

}  // namespace
