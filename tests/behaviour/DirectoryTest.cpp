// The default wave directory and the paths composed with it.

#include "HostFixture.h"

namespace {

// Ends in a backslash because the accepted form includes it: the same text without that last
// character is one of the refused cases below.
const std::string kPrefix = "Sound\\_CustomVesselsSounds\\";

// A directory of exactly `length` characters under the prefix, ending in a
// backslash or not.
std::string directoryOfLength(size_t length, bool closingBackslash)
{
    // `length` must be at least the prefix's 27 characters, since the unsigned subtraction would
    // wrap below that.
    std::string directory = kPrefix + std::string(length - kPrefix.size(), 'd');
    // Overwrites the last character instead of appending, so the length stays exact: 100 gives the
    // 27-character prefix, 72 times 'd' and the backslash.
    if (closingBackslash)
        directory.back() = '\\';
    return directory;
}

}  // namespace

struct DirectoryCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // An owning string, because many cases are built from temporaries that are gone when the test
    // runs.
    std::string directory;
    bool accepted;
    std::string stored;  // the directory in force afterwards, when accepted
    std::string logged;  // the log message, when refused
};

// GoogleTest finds this by argument-dependent lookup and prints the short name in place of the
// whole case, whose directory can run to 5000 characters.
void PrintTo(const DirectoryCase& c, std::ostream* out)
{
    *out << c.name;
}

class DirectoryCases : public HostTest, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(DirectoryCases, AcceptedOrRefusedWithItsMessage)
{
    const DirectoryCase& c = GetParam();
    connectTo("full");
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(c.directory.c_str()), c.accepted ? 1 : 0);
    // An empty name shows the directory in force exactly.
    EXPECT_EQ(host().LoadVesselWave(4, 2, "", 1), standInDefaultResult(1));
    // After a refusal nothing is in force, as the test has only just connected, so the empty name
    // arrives as an empty path.
    EXPECT_EQ(lastCall().path, c.accepted ? c.stored : std::string());
    EXPECT_EQ(readLog(), c.accepted ? std::string() : logOf({c.logged}));
}

// The limit of 511 characters counts the closing backslash, whether given or added. 510 without
// one becomes 511 and passes; 511 without one would become 512 and is refused, as is 512 with its
// own. The prefix is matched without regard to letter case, but a forward slash does not stand in
// for a backslash.
INSTANTIATE_TEST_SUITE_P(
    Directories, DirectoryCases,
    ::testing::Values(
        DirectoryCase{"AnyLetterCaseGetsItsBackslash", "sound\\_customvesselssounds\\MyShip", true,
                      "sound\\_customvesselssounds\\MyShip\\", ""},
        DirectoryCase{"PrefixAloneIsKeptAsIs", kPrefix, true, kPrefix, ""},
        DirectoryCase{"ForwardSlashesAreRefused", "Sound/_CustomVesselsSounds/MyShip", false, "",
                      logtext::kMissingPrefix},
        DirectoryCase{"PrefixWithoutClosingBackslash", "Sound\\_CustomVesselsSounds", false, "",
                      logtext::kMissingPrefix},
        DirectoryCase{"EmptyText", "", false, "", logtext::kMissingPrefix},
        DirectoryCase{"Longest510WithoutBackslash", directoryOfLength(510, false), true,
                      directoryOfLength(510, false) + "\\", ""},
        DirectoryCase{"Longest511WithBackslash", directoryOfLength(511, true), true,
                      directoryOfLength(511, true), ""},
        DirectoryCase{"TooLong511WithoutBackslash", directoryOfLength(511, false), false, "",
                      logtext::kTooLong},
        DirectoryCase{"TooLong512WithBackslash", directoryOfLength(512, true), false, "",
                      logtext::kTooLong},
        DirectoryCase{"FarTooLong", directoryOfLength(5000, true), false, "", logtext::kTooLong}),
    [](const ::testing::TestParamInfo<DirectoryCase>& test) { return std::string(test.param.name); });

TEST_F(HostTest, NullDirectoryIsRefusedAndLogged)
{
    connectTo("full");
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(nullptr), 0);
    EXPECT_EQ(readLog(), logOf({logtext::kNoString}));
}

TEST_F(HostTest, RefusedDirectoryLeavesTheOneInForce)
{
    connectTo("full");
    ASSERT_EQ(host().SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\Good"), 1);
    // Each of the three calls is refused for a different reason, and the log check at the end
    // expects the messages in this order.
    EXPECT_EQ(host().SetMyDefaultWaveDirectory("Sound\\Elsewhere"), 0);
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(directoryOfLength(600, false).c_str()), 0);
    EXPECT_EQ(host().SetMyDefaultWaveDirectory(nullptr), 0);
    EXPECT_NE(host().LoadVesselWave(4, 2, "engine.wav", 1), 0);
    EXPECT_STREQ(lastCall().path, "Sound\\_CustomVesselsSounds\\Good\\engine.wav");
    EXPECT_EQ(readLog(),
              logOf({logtext::kMissingPrefix, logtext::kTooLong, logtext::kNoString}));
}

TEST_F(HostTest, NamesArePrefixedWithoutLookingAtThem)
{
    connectTo("full");
    ASSERT_EQ(host().SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\MyShip\\"), 1);
    EXPECT_NE(host().LoadVesselWave(1, 1, "C:\\abs\\engine.wav", 1), 0);
    EXPECT_STREQ(lastCall().path, "Sound\\_CustomVesselsSounds\\MyShip\\C:\\abs\\engine.wav");
    // A null name reaches the engine as an empty path without the directory, whereas an empty name
    // yields the directory itself.
    EXPECT_NE(host().LoadVesselWave(1, 1, nullptr, 1), 0);
    EXPECT_STREQ(lastCall().path, "");

    // Connecting again empties the directory, so the next name goes through as given.
    ASSERT_EQ(host().ConnectToKelvaraDLL(vessel()), standInDefaultResult(9));
    EXPECT_NE(host().LoadVesselWave(1, 1, "Sound\\Vessel\\beep.wav", 1), 0);
    EXPECT_STREQ(lastCall().path, "Sound\\Vessel\\beep.wav");
}

// A path that would not fit in 511 characters is refused by every operation
// that takes a name, and never reaches the engine cut short.
TEST_F(HostTest, PathThatDoesNotFitIsRefusedNotCut)
{
    connectTo("full");
    const std::string directory = directoryOfLength(100, true);
    ASSERT_EQ(host().SetMyDefaultWaveDirectory(directory.c_str()), 1);
    // With the 100-character directory this is 411 characters, making exactly 511 together;
    // `tooLong` makes 512.
    const std::string fits(511 - directory.size(), 'f');
    const std::string tooLong = fits + "x";

    using Load = int (*)(DynamicKelvara_DLL&, const char*);
    // Lambdas without captures convert to plain function pointers, so one loop can drive all four
    // operations that take a name.
    const Load loads[] = {
        [](DynamicKelvara_DLL& h, const char* name) { return h.LoadVesselWave(1, 1, name, 1); },
        [](DynamicKelvara_DLL& h, const char* name) { return h.LoadVesselWave3d(1, 1, name, 1, 1); },
        [](DynamicKelvara_DLL& h, const char* name) {
            return h.LoadVesselWave3dEx(1, 1, name, 1, 1, 1);
        },
        [](DynamicKelvara_DLL& h, const char* name) { return h.ReplaceStockSound(1, name, 1); },
    };
    for (Load load : loads) {
        // Taken anew for each operation, because the accepted load further down adds to the count.
        const int callsBefore = engineCalls();
        EXPECT_EQ(load(host(), tooLong.c_str()), 0);
        EXPECT_EQ(engineCalls(), callsBefore);
        // Succeeding right after the refusal shows that the limit is exact and that the directory
        // is still in force.
        EXPECT_NE(load(host(), fits.c_str()), 0);
        EXPECT_EQ(lastCall().path, directory + fits);
    }
    // Unlike a refused directory, a refused path leaves no message in the log.
    EXPECT_FALSE(logExists());

    // Without a directory the name alone must fit.
    ASSERT_EQ(host().ConnectToKelvaraDLL(vessel()), standInDefaultResult(9));
    EXPECT_NE(host().LoadVesselWave(1, 1, std::string(511, 'n').c_str(), 1), 0);
    EXPECT_EQ(lastCall().pathLength, 511);
    EXPECT_EQ(host().LoadVesselWave(1, 1, std::string(512, 'n').c_str(), 1), 0);
}
