// The connector's internals, with a fake engine module behind the lookup seam.

#include "Connector.h"
#include "ConnectorLog.h"
#include "FakeModuleLookup.h"
#include "../support/LogTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class ConnectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state a freshly loaded library starts with.
        std::memset(&connector::connectorState, 0, sizeof connector::connectorState);
        connector::RefreshForwardEntries();
        connector::logEntryCount = 0;
        fake::module = fake::Module{};
        previous_ = fs::current_path();
        work_ = fs::temp_directory_path() /
                ("dynamickelvara-unit-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work_);
        fs::create_directories(work_);
        fs::current_path(work_);
    }

    void TearDown() override
    {
        fs::current_path(previous_);
        fs::remove_all(work_);
    }

    // The log as text: the line ends the platform writes are the behaviour
    // suite's business.
    static std::string log()
    {
        std::ifstream file(connector::kLogFileName);
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    }

    static unsigned missing(std::initializer_list<int> entries)
    {
        unsigned mask = 0;
        for (int entry : entries)
            mask |= 1u << (entry - 1);
        return mask;
    }

private:
    fs::path previous_;
    fs::path work_;
};

TEST_F(ConnectorTest, EntriesAreLookedUpInOrderAnd3dOnlyAfterTheRequiredOnes)
{
    EXPECT_EQ(connector::ConnectToKelvaraDLL(this), 17);
    ASSERT_EQ(fake::module.lookups.size(), 14u);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(fake::module.lookups[static_cast<size_t>(i)], fake::kEntryNames[i]);

    fake::module.lookups.clear();
    fake::module.missingEntries = missing({6});
    EXPECT_EQ(connector::ConnectToKelvaraDLL(this), -1);
    EXPECT_EQ(fake::module.lookups.size(), 11u);
}

TEST_F(ConnectorTest, StoppedConnectionKeepsEntriesItDidNotLookUp)
{
    ASSERT_EQ(connector::ConnectToKelvaraDLL(this), 17);

    // A later engine lacking a required entry and all 3D entries: the
    // required lookup is refreshed, the 3D entries stay as first bound.
    fake::module.missingEntries = missing({6, 12, 13, 14});
    EXPECT_EQ(connector::ConnectToKelvaraDLL(this), -1);
    EXPECT_EQ(connector::connectorState.entries.IsPlayingRadioVesselWave, nullptr);
    EXPECT_NE(connector::connectorState.entries.LoadVesselWave3dKelvara4, nullptr);
    EXPECT_EQ(connector::IsKelvara3d(), 1014);

    // The engine gone from the process: nothing is looked up or cleared.
    fake::module.loaded = false;
    EXPECT_EQ(connector::ConnectToKelvaraDLL(this), -1);
    EXPECT_EQ(connector::PlayVesselWave(1, 1, 0, 0, 0), 1002);
    EXPECT_EQ(connector::IsPlayingRadioVesselWave(), 0);
}

TEST_F(ConnectorTest, LogEntryWritesOnlyTheTextsItIsGiven)
{
    connector::WriteConnectorLog(nullptr, "detail");
    connector::WriteConnectorLog("message", nullptr);
    connector::WriteConnectorLog(nullptr, nullptr);
    EXPECT_EQ(log(), logtext::banner("\n") + logtext::entryOf({"detail"}, "\n") +
                         logtext::entryOf({"message"}, "\n") + logtext::entryOf({}, "\n"));
    EXPECT_EQ(connector::logEntryCount, 3);
}

TEST_F(ConnectorTest, EntryListNamesTheEngineExportsInBindingOrder)
{
    for (int i = 0; i < connector::kEngineEntryCount; ++i) {
        EXPECT_EQ(connector::kEngineEntries[i].number, i + 1);
        EXPECT_STREQ(connector::kEngineEntries[i].name, fake::kEntryNames[i]);
    }
}

}  // namespace
