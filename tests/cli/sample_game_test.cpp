// The sample game folder: the committed archives are what make-sample-game
// writes, and a run over them shows what the folder is meant to show.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/fat_image.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// Keyed by name, because directory_iterator gives the files in no set order.
std::map<std::string, Bytes> FilesIn(const fs::path& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        files[entry.path().filename().string()] = ReadFile(entry.path().string());
    }
    return files;
}

TEST(SampleGameTest, CommittedArchivesAreWhatTheGeneratorWrites) {
    ScopedTempDir dir;
    CliRun run;
    run.program = MAKE_SAMPLE_GAME_PATH;
    run.args = {dir.path().string()};
    const CliResult result = RunProgram(run);
    ASSERT_EQ(result.status, 0) << Describe(result);

    const std::map<std::string, Bytes> made = FilesIn(dir.path());
    const std::map<std::string, Bytes> committed = FilesIn(SAMPLE_GAME_DIR);
    // Two empty folders would otherwise pass as equal.
    ASSERT_FALSE(made.empty());
    for (const auto& [name, bytes] : made) {
        // Ends the test here, since at() below would throw for a name that is missing.
        ASSERT_TRUE(committed.contains(name)) << name << " is not in samples/game";
        EXPECT_TRUE(SameBytes(committed.at(name), bytes)) << name;
    }
    // The other direction: a file left in samples/game that the generator no longer makes would
    // not show in the loop above.
    for (const auto& [name, bytes] : committed) {
        EXPECT_TRUE(made.contains(name)) << name << " in samples/game is not made by the generator";
    }
}

TEST(SampleGameTest, RunShowsBothWarningsAndWritesTheFat) {
    ScopedTempDir dir;
    // The run gets a copy, because it writes fifa.fat beside the archives and the committed folder
    // has to stay as it is.
    for (const auto& entry : fs::directory_iterator(SAMPLE_GAME_DIR)) {
        fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    }

    const CliResult result = RunCli({});

    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.out, kCompleteLine);
    // The whole error output is compared, so the order of the lines counts as well as their text.
    EXPECT_EQ(result.err, UnsupportedLine("dataini.big", "md 1") + kDefaultOkLine +
                              OverrideLine("data.big", 1, "patch.big"));

    const FatImage fat = ReadFatImage(ReadFile((dir.path() / "fifa.fat").string()));
    ASSERT_TRUE(fat.wellFormed);
    EXPECT_EQ(fat.NamedSlots(), (std::vector<std::string>{"data.big", "dataini.big", "patch.big"}));

    // (archive, entry, compressed) of each record: readme.md (entry 3 of
    // dataini.big) and the second eng.loc (entry 0 of patch.big) are left out.
    using Key = std::tuple<int, int, int>;
    // Archive numbers follow the slots checked above: {2, 1, 1} is entry 1 of patch.big,
    // compressed. Comparing whole vectors also fixes the order, by archive and then by entry, and
    // the number of records, 5 + 4 + 2 = 11.
    const std::vector<Key> expected = {{0, 0, 1}, {0, 1, 0}, {0, 2, 1}, {0, 3, 0},
                                       {0, 4, 0}, {1, 0, 0}, {1, 1, 1}, {1, 2, 0},
                                       {1, 4, 0}, {2, 1, 1}, {2, 2, 0}};
    std::vector<Key> keys;
    for (const FatImageRecord& record : fat.records) {
        keys.emplace_back(record.archiveIndex, record.entryIndex, record.compressed);
    }
    EXPECT_EQ(keys, expected);
}

}  // namespace

}  // namespace zelvor
