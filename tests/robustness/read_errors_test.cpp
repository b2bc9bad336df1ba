// Archives whose reads fail, as on a failing disk: the archive is refused with
// a warning that names it and the system's reason, nothing of it reaches the
// fat, and the run goes on with the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

using Lines = std::vector<std::string>;

// Three entries; the data of the last one starts at the returned offset.
Bytes ThreeEntries(std::int64_t& lastData) {
    const Bytes bytes = BigBuilder()
                            .Add("one.fsh", ToBytes("first"))
                            .Add("two.fsh", CompressedData(4000))
                            .Add("three.fsh", ToBytes("third"))
                            .Build();
    lastData = static_cast<std::int64_t>(bytes.size()) - 5;
    return bytes;
}

// The warning for `name` after a simulated bad sector.
::testing::AssertionResult IsReadFailureLine(const std::string& line, const std::string& name) {
    const std::string prefix = WarningLine("");
    if (line.starts_with(prefix) && IsBadSectorText(line.substr(prefix.size()), name)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got: " << line;
}

TEST(ReadErrorTest, ArchiveWhoseReadFailsIsRefusedAndTheOthersWritten) {
    // The header, the directory or the last probe of the middle archive fails.
    std::int64_t lastData = 0;
    const Bytes middle = ThreeEntries(lastData);
    for (const std::int64_t badByte : {std::int64_t{4}, std::int64_t{30}, lastData + 3}) {
        ScopedTempDir dir;
        dir.Put("a.big", GoodArchive());
        dir.Put("b.big", middle);
        dir.Put("c.big", BigBuilder().Add("y.fsh", ToBytes("12345")).Build());
        FaultyFileSystem files;
        files.SetBadByte("b.big", badByte);
        const RunResult result = RunHere(files);

        EXPECT_EQ(result.outcome, RunOutcome::FatWritten) << badByte;
        ASSERT_EQ(result.messages.size(), 2u) << badByte;
        EXPECT_TRUE(IsReadFailureLine(result.messages[0], "b.big")) << badByte;
        EXPECT_EQ(result.messages[1], kComplete);
        const FatSummary fat = SummarizeFat();
        EXPECT_TRUE(fat.wellFormed);
        EXPECT_EQ(fat.namedSlots, (Lines{"a.big", "c.big"})) << badByte;
        EXPECT_EQ(fat.records, 2u) << badByte;
    }
}

TEST(ReadErrorTest, OnlyArchiveUnreadableKeepsThePreviousFat) {
    std::int64_t lastData = 0;
    ScopedTempDir dir;
    dir.Put("a.big", ThreeEntries(lastData));
    dir.Put("fifa.fat", kOldFat);
    FaultyFileSystem files;
    files.SetBadByte("a.big", lastData);
    const RunResult result = RunHere(files);

    EXPECT_EQ(result.outcome, RunOutcome::NothingRead);
    ASSERT_EQ(result.messages.size(), 2u);
    EXPECT_TRUE(IsReadFailureLine(result.messages[0], "a.big"));
    EXPECT_EQ(result.messages[1], kNothingRead);
    EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
}

}  // namespace

}  // namespace zelvor
