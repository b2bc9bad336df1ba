#include "cli/duplicate_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"

namespace zelvor {
namespace {

TEST(LosesMostTest, MoreThanHalfOfWhatItHolds) {
    EXPECT_TRUE(LosesMost(500, 520));
    EXPECT_TRUE(LosesMost(1, 1));
    EXPECT_TRUE(LosesMost(3, 5));
    EXPECT_FALSE(LosesMost(300, 5000));  // a base archive that a mod overrides
    EXPECT_FALSE(LosesMost(2, 4));       // half is not most
    EXPECT_FALSE(LosesMost(0, 0));
}

struct WinningCase {
    const char* name;
    std::string archive;
    std::vector<std::string> keepers;  // the archives it loses names to
    std::vector<std::string> folder;   // every file of the folder
    std::string suggested;             // empty: no name of a slot's length would do
};

void PrintTo(const WinningCase& c, std::ostream* os) {
    *os << c.name;
}

class WinningNameTest : public ::testing::TestWithParam<WinningCase> {};

TEST_P(WinningNameTest, SortsBeforeItsKeepersAndCanBeTypedAsPrinted) {
    const WinningCase& c = GetParam();
    EXPECT_EQ(WinningName(c.archive, c.keepers, c.folder), c.suggested);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WinningNameTest,
    ::testing::Values(
        WinningCase{"ZeroSortsFirst",
                    "realfaces.big",
                    {"data03.big"},
                    {"data03.big", "realfaces.big"},
                    "0realfaces.big"},
        // "0R" sorts before "0S".
        WinningCase{"BeforeAnotherZeroName",
                    "realfaces.big",
                    {"0stadium.big", "data03.big"},
                    {"0stadium.big", "data03.big", "realfaces.big"},
                    "0realfaces.big"},
        WinningCase{"AfterAZeroNameWithAnEarlierLetter",
                    "realfaces.big",
                    {"0alpha.big", "data03.big"},
                    {"0alpha.big", "data03.big"},
                    "'!realfaces.big'"},
        // "!" sorts before "0": a bang name, quoted against history expansion.
        WinningCase{"BangQuoted",
                    "realfaces.big",
                    {"!hdkits.big", "data03.big"},
                    {"!hdkits.big", "data03.big"},
                    "'!!realfaces.big'"},
        // Only the archives that keep its names count: it need not pass a mod
        // that it loses nothing to.
        WinningCase{"BeforeItsKeepersOnly",
                    "realfaces.big",
                    {"data03.big"},
                    {"!hdkits.big", "data03.big"},
                    "0realfaces.big"},
        // A name the folder has, in any letter case, is never suggested.
        WinningCase{
            "ZeroNameTaken", "mod.big", {"data.big"}, {"0MOD.BIG", "data.big"}, "'!mod.big'"},
        WinningCase{"BangNameTaken", "mod.big", {"!a.big"}, {"!MOD.big", "!a.big"}, "'!!mod.big'"},
        // A file that is no archive takes no place in the order, but its name.
        WinningCase{"OtherFileTakesTheName",
                    "mod.big",
                    {"data.big"},
                    {"0mod.big.old", "0mod.big", "data.big"},
                    "'!mod.big'"},
        WinningCase{"UpperCase", "MOD.BIG", {"data.big"}, {"data.big"}, "0MOD.BIG"},
        // The letters of Windows-1252 fold as the slot names do.
        WinningCase{"AccentedTwin",
                    "\xc3\xa9quipes.big",
                    {"data.big"},
                    {"0\xc3\x89QUIPES.BIG", "data.big"},
                    "'!\xc3\xa9quipes.big'"},
        // A name that a shell reads otherwise is quoted, a quote within as '\''.
        WinningCase{"QuoteInside", "it's.big", {"data.big"}, {"data.big"}, "'0it'\\''s.big'"},
        WinningCase{"Space", "my mod.big", {"data.big"}, {"data.big"}, "'0my mod.big'"},
        // Counted in characters: "é" is one byte of its slot.
        WinningCase{"FifteenWithAccent",
                    "\xc3\xa9"
                    "bcdefghij.big",
                    {"data.big"},
                    {"data.big"},
                    "0\xc3\xa9"
                    "bcdefghij.big"},
        // 15 characters already: a longer name would be refused.
        WinningCase{"NoRoom", "zzzzzzzzzzz.big", {"data.big"}, {"data.big"}, ""},
        WinningCase{"RoomForOneOnly", "zzzzzzzzzz.big", {"!data.big"}, {"!data.big"}, ""}),
    ByName());

}  // namespace
}  // namespace zelvor
