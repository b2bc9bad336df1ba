// Damaged archives met by a whole run: each lies beside a good archive, is
// refused with one warning (or read where it is sound), and never stops the
// run, allocates for a count the file cannot hold, or reaches a format string.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_view_literals;
using Lines = std::vector<std::string>;

Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes NameWithoutNul() {
    // 100 name bytes and no NUL among them; a NUL follows only after the field.
    Bytes bytes = BigBuilder().AddRaw(std::string(100, 'x'), 0, 0).Build();
    bytes.push_back(0);
    return bytes;
}

struct DamagedCase {
    const char* label;
    std::function<Bytes()> bytes;
    bool read;         // false: refused as not valid
    unsigned records;  // from the damaged archive when it is read
};

// Test names and failure reports show the case by its label.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.label;
}

class DamagedArchiveTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedArchiveTest, IsReportedAndTheRunGoesOn) {
    const DamagedCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put("bad.big", c.bytes());
    dir.Put("good.big", GoodArchive());
    const RunResult result = RunHere();

    EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
    EXPECT_TRUE(result.labelsEmpty);
    const FatSummary fat = SummarizeFat();
    EXPECT_TRUE(fat.wellFormed);
    if (c.read) {
        EXPECT_EQ(result.messages, Lines{kComplete});
        EXPECT_EQ(fat.namedSlots, (Lines{"bad.big", "good.big"}));
        EXPECT_EQ(fat.records, c.records + 1);
    } else {
        EXPECT_EQ(result.messages,
                  (Lines{WarningLine("Not a valid big file: bad.big"), kComplete}));
        EXPECT_EQ(fat.namedSlots, Lines{"good.big"});
        EXPECT_EQ(fat.records, 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedArchiveTest,
    ::testing::Values(
        DamagedCase{"HugeEntryCount",
                    [] { return BigBuilder().Add("a.fsh").EntryCount(INT32_MAX).Build(); }, false,
                    0},
        DamagedCase{"CountOneMoreThanTheFileHolds",
                    [] {
                        // Two 9-byte entries: the file has room for exactly two.
                        return BigBuilder().AddRaw("", 0, 0).AddRaw("", 0, 0).EntryCount(3).Build();
                    },
                    false, 0},
        DamagedCase{"CountLargerThanTheDirectory",
                    [] { return BigBuilder().Add("a.fsh", Bytes(64, 'd')).EntryCount(3).Build(); },
                    false, 0},
        DamagedCase{"NegativeCountIsAnEmptyArchive",
                    [] { return BigBuilder().Add("a.fsh").EntryCount(INT32_MIN).Build(); }, true,
                    0},
        DamagedCase{"NameWithoutNul", NameWithoutNul, false, 0},
        DamagedCase{"NameCutByTheEndOfTheFile",
                    [] {
                        Bytes b = BigBuilder().AddRaw("cut.fsh", 0, 0).Build();
                        return Cut(b, b.size() - 1);
                    },
                    false, 0},
        DamagedCase{"HeaderCutAfterTheMagic", [] { return ToBytes("BIGF\0\0\0\x01\0\0"sv); }, false,
                    0},
        DamagedCase{"EndsInsideTheEntryNumbers",
                    [] { return Cut(BigBuilder().Add("a.fsh").Add("b.fsh").Build(), 16 + 6); },
                    false, 0},
        DamagedCase{"ProbeSignatureWithoutSize",
                    [] { return BigBuilder().Add("a.fsh", ToBytes("\x10\xFB")).Build(); }, false,
                    0},
        DamagedCase{"ProbeSignatureWithTwoSizeBytes",
                    [] { return BigBuilder().Add("a.fsh", ToBytes("\x10\xFB\x01\x02")).Build(); },
                    false, 0},
        DamagedCase{"ProbeOfOneByteIsNotCompressed",
                    [] { return BigBuilder().Add("a.fsh", ToBytes("\x10")).Build(); }, true, 1},
        DamagedCase{"ProbeBeyondTheEndIsNotCompressed",
                    [] { return BigBuilder().AddRaw("a.fsh", 0x7FFFFFF0, 12).Build(); }, true, 1},
        DamagedCase{"MagicOfAnotherFormat",
                    [] { return BigBuilder().Magic("BIG4").Add("a.fsh").Build(); }, false, 0},
        DamagedCase{"EmptyFile", [] { return Bytes{}; }, false, 0}),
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
    EXPECT_EQ(result.messages, (Lines{WarningLine("Unsupported file type: " + entry + " (type=%x)"),
                                      WarningLine("Not a valid big file: bad%s.big"), kComplete}));
    EXPECT_EQ(SummarizeFat().namedSlots, Lines{archive});
}

}  // namespace
