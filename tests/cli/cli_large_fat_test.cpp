// A fat larger than the memory a command may take is read a chunk of records
// at a time, and a command that runs out of memory still says so in JSON.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cli/cli_json.h"
#include "tests/cli/cli_process.h"
#include "tests/support/big_builder.h"
#include "tests/support/fat_image.h"
#include "tests/support/memory_limit.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// 30 million records of zeros (600 MB, sparse: a few KB on disk) after a head
// that names a.big, and the end marker: a fat whose records are all valid.
constexpr std::uint32_t kRecords = 30'000'000;
constexpr std::uint64_t kLimit = std::uint64_t{512} << 20;

void PutSparseFat(const fs::path& path) {
    Bytes head = LayOutFat({"a.big"}, {});
    head.resize(fat_image::kRecordsOffset);
    for (int k = 0; k < 4; ++k) {
        head[fat_image::kRecordCountOffset + k] = static_cast<unsigned char>(kRecords >> (8 * k));
    }
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(head.data()),
                   static_cast<std::streamsize>(head.size()));
    }
    fs::resize_file(path, fat_image::SizeWith(kRecords));
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(fat_image::SizeWith(kRecords) - 4));
    file.write("\xFF\xFF\xFF\xFF", 4);
}

class CliLargeFatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (RunsUnderSanitizer()) {
            GTEST_SKIP() << "sanitizers reserve more address space than the limit";
        }
        dir_.Put("a.big", BigBuilder().Add("a.fsh").Build());
        PutSparseFat(dir_.path() / "fifa.fat");
    }

    CliResult Run(std::vector<std::string> args) const {
        CliRun run;
        run.args = std::move(args);
        run.addressSpaceLimit = kLimit;
        return RunProgram(run);
    }

    ScopedTempDir dir_;
};

// The fat is larger than the limit: only a chunk of it is held.
TEST_F(CliLargeFatTest, WhichReadsTheFatOnce) {
    const CliResult result = Run({"which", "a.fsh", "b.txt"});
    EXPECT_EQ(result.status, 5) << Describe(result);
    EXPECT_NE(result.out.find("a.fsh: hash "), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("; not in fifa.fat"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

// check reads the stale fat a chunk at a time, to compare it with the run's
// table as to tell it apart: what it holds stays under the limit.
TEST_F(CliLargeFatTest, CheckTellsAStaleFatLargerThanTheLimit) {
    const CliResult result = Run({"--json", "check"});
    EXPECT_EQ(result.status, 5) << Describe(result);
    const std::vector<Json> lines = JsonLines(result.out);
    ASSERT_EQ(lines.size(), 1u) << result.out;
    EXPECT_EQ(lines[0]["state"], "stale");
    EXPECT_EQ(lines[0]["records_added"], 1);
    EXPECT_EQ(lines[0]["records_removed"], kRecords);
    EXPECT_EQ(result.err, "");
}

}  // namespace

}  // namespace zelvor
