// Damaged archives met by a whole run: each lies beside a good archive, is
// refused with one warning (or read where it is sound), and never stops the
// run, allocates for a count the file cannot hold, or reaches a format string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/big_builder.h"
#include "tests/support/damaged_archives.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

using namespace std::string_view_literals;
using Lines = std::vector<std::string>;

class DamagedArchiveTest : public ::testing::TestWithParam<DamagedArchive> {};

TEST_P(DamagedArchiveTest, IsReportedAndTheRunGoesOn) {
    const DamagedArchive& c = GetParam();
    ScopedTempDir dir;
    dir.Put("bad.big", c.bytes);
    dir.Put("good.big", GoodArchive());
    const RunResult result = RunHere();

    EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
    EXPECT_TRUE(result.labelsEmpty);
    const FatSummary fat = SummarizeFat();
    EXPECT_TRUE(fat.wellFormed);
    if (!c.refused) {
        EXPECT_EQ(result.messages, Lines{kComplete});
        EXPECT_EQ(fat.namedSlots, (Lines{"bad.big", "good.big"}));
        EXPECT_EQ(fat.records, c.records + 1);
    } else {
        EXPECT_EQ(result.messages, (Lines{WarningLine(NotValidText("bad.big")), kComplete}));
        EXPECT_EQ(fat.namedSlots, Lines{"good.big"});
        EXPECT_EQ(fat.records, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedArchiveTest, ::testing::ValuesIn(DamagedArchives()),
                         [](const auto& tested) { return std::string(tested.param.label); });

TEST(DamagedArchiveTest, NamesWithDirectivesAndHighBytesAreShownAsData) {
    ScopedTempDir dir;
#ifdef _WIN32
    // Windows hands file names through the ANSI code page, which may not keep
    // the byte as it is; names inside the archive are bytes everywhere.
    const std::string archive = "%s%n%p.big";
#else
    const std::string archive = "%s%n%p\xE9.big";
#endif
    const std::string entry = "%n%s%99999999d\xFF.%x";
    dir.Put(archive, BigBuilder().Add(entry).Build());
    dir.Put("bad%s.big", ToBytes("%s%n"));
    const RunResult result = RunHere();
    EXPECT_EQ(result.messages, (Lines{WarningLine(UnsupportedText(entry, "%x")),
                                      WarningLine(NotValidText("bad%s.big")), kComplete}));
    EXPECT_EQ(SummarizeFat().namedSlots, Lines{archive});
}

}  // namespace

}  // namespace zelvor
