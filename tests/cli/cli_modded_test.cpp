// A modded game folder (tests/support/modded_game.h): a run that nobody is
// asked in ends with a short account: the overrides by pair, the mod that
// loses and the name under which it would win, the repeats, the entries of no
// supported type summed by archive and the archives refused with the reason.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/support/modded_game.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

using C = ModdedGameCounts;

std::string Account(const std::string& why) {
    return "Warning: Not a valid big file: menufix.big (ends inside the name of entry 10 of 30 at "
           "byte "
           "279)\n"
           "Warning: File \"stadiums_hd_2024.big\" has a name larger than 15 characters which is "
           "not "
           "supported by the fat format and therefore will not be added.\n" +
           UnsupportedLine("chants.big", "wav " + std::to_string(C::kChants), C::kChants) +
           SummedOkLine(C::kStadiumOverrides + C::kKitOverrides + C::kFacesLost + 1, why) +
           OverrideLine("0stadium.big", C::kStadiumOverrides, "data02.big") +
           OverrideLine("!hdkits.big", C::kKitOverrides, "data03.big") +
           LossLine("realfaces.big", C::kFacesLost, "data01.big") +
           // 0realfaces.big sorts before data01.big, which keeps its names;
           // !hdkits.big, which it loses nothing to, may stay before it.
           LosesMostLine("realfaces.big", C::kFacesLost, C::kFacesLost + C::kFacesNew,
                         "0realfaces.big") +
           SelfDuplicateLine("!hdkits.big", 1);
}

// A plain run asks nothing; the overrides accepted on purpose are told the same.
TEST(CliModdedGameTest, EndsWithAShortAccount) {
    ScopedTempDir dir;
    WriteModdedGame(dir.path());

    const CliResult plain = RunCli({});
    EXPECT_EQ(plain.status, 0) << Describe(plain);
    EXPECT_EQ(plain.out, kCompleteLine);
    EXPECT_EQ(plain.err, Account(kDefaultOkWhy));

    const CliResult accepted = RunCli({"--on-duplicate=ok"});
    EXPECT_EQ(accepted.status, 0) << Describe(accepted);
    EXPECT_EQ(accepted.err, Account("--on-duplicate=ok"));
}

// Renamed as the hint says, the mod wins: nothing more is said of it.
TEST(CliModdedGameTest, TheSuggestedNameWins) {
    ScopedTempDir dir;
    WriteModdedGame(dir.path());
    std::filesystem::rename(dir.path() / "realfaces.big", dir.path() / "!!realfaces.big");

    const CliResult result = RunCli({"--on-duplicate=ok"});

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_NE(result.err.find(OverrideLine("!!realfaces.big", C::kFacesLost, "data01.big")),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find(" loses "), std::string::npos) << result.err;
}

}  // namespace

}  // namespace zelvor
