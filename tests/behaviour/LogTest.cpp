// The log file: its banner, its entries and its cap.

#include "HostFixture.h"

#include <fstream>

using Log = HostTest;

TEST_F(Log, FirstEntryCreatesTheFileWithItsBanner)
{
    EXPECT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    EXPECT_EQ(readLog(), logBanner() + logEntry(logtext::kNullHandle));
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(nullptr), 0);
    EXPECT_EQ(readLog(), logOf({logtext::kNullHandle, logtext::kNoString}));
}

TEST_F(Log, ExistingFileIsAppendedToWithoutBanner)
{
    const std::string earlier = std::string("from an earlier run") + kLogNewline;
    std::ofstream("Kelvara_Log.txt", std::ios::binary) << earlier;
    EXPECT_EQ(host().ConnectToKelvaraDLL(vessel()), -1);
    EXPECT_EQ(readLog(), earlier + logEntry(logtext::kNotLoaded));
}

// An empty file, as a player's "clear the log" leaves it, starts with the
// banner like a new one.
TEST_F(Log, EmptyFileGetsTheBanner)
{
    std::ofstream("Kelvara_Log.txt", std::ios::binary).close();
    EXPECT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    EXPECT_EQ(readLog(), logBanner() + logEntry(logtext::kNullHandle));
}

TEST_F(Log, StopsAfter101EntriesButCallsStillAnswer)
{
    for (int i = 0; i < 101; ++i)
        ASSERT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    const std::string full = readLog();
    EXPECT_EQ(full, logOf(std::vector<std::string>(101, logtext::kNullHandle)));

    EXPECT_EQ(host().ConnectToKelvaraDLL(nullptr), -1);
    EXPECT_EQ(host().SetMyDefaultWaveDirectory("elsewhere"), 0);
    EXPECT_EQ(readLog(), full);
}
