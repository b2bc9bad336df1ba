// plan and check against what a run then writes, over the folders of the
// whole-run fuzzing model (its seed corpus): archives good and damaged, names
// of any bytes, directories, FIFOs and links named like archives, duplicates,
// an old fifa.fat of several kinds. Every question is answered OK.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/folder_input.h"
#include "tests/cli/cli_json.h"
#include "tests/cli/cli_process.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

std::vector<Json> Json_(const std::vector<std::string>& args, int* status) {
    const CliResult result = RunCli(args);
    *status = result.status;
    EXPECT_EQ(result.err, "") << Describe(result);
    return JsonLines(result.out);
}

TEST(CliCorpusTest, PlanAndCheckAgreeWithTheRun) {
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(FUZZ_REGENERATION_CORPUS)) {
        inputs.push_back(entry.path());
    }
    ASSERT_GE(inputs.size(), 5u);
    int statusCounts[3] = {};
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        ScopedTempDir dir;
        const Bytes bytes = ReadFile(input.string());
        PlaceFolder(DecodeFolder(bytes.data(), bytes.size()));

        int planStatus = -1, runStatus = -1, checkStatus = -1, listStatus = -1;
        const std::vector<Json> plan = Json_({"--json", "plan"}, &planStatus);
        const std::vector<Json> run = Json_({"--json"}, &runStatus);
        const std::vector<Json> check = Json_({"--json", "check"}, &checkStatus);
        ASSERT_FALSE(plan.empty());
        const Json& summary = plan.back();
        if (runStatus >= 0 && runStatus < 3) ++statusCounts[runStatus];
        switch (runStatus) {
            case 0: {
                EXPECT_EQ(planStatus, 0);
                EXPECT_EQ(checkStatus, 0);
                EXPECT_EQ(check.at(0)["state"], "up-to-date");
                const std::vector<Json> list = Json_({"--json", "list"}, &listStatus);
                EXPECT_EQ(listStatus, 0);
                EXPECT_EQ(Names(OfType(list, "slot")), Names(OfType(plan, "archive"), "slot_name"));
                EXPECT_EQ(OfType(list, "record").size(), summary["records"]);
                for (const Json& record : OfType(list, "record")) {
                    EXPECT_EQ(record["entry_state"], "matches") << record.dump();
                }
                break;
            }
            case 1:  // nothing read
                EXPECT_EQ(planStatus, 1);
                EXPECT_EQ(summary["writes_fat"], false);
                EXPECT_EQ(checkStatus, 1);
                break;
            case 2:  // fifa.fat stands as a folder or FIFO: it cannot be written or read
                EXPECT_EQ(planStatus, 0);
                EXPECT_EQ(checkStatus, 6);
                break;
            default:
                ADD_FAILURE() << "run exit status " << runStatus;
        }
        // What plan counted is what the run reported.
        std::size_t warnings = 0;
        for (const Json& message : OfType(run, "message")) {
            if (message["caption"] == "Warning") ++warnings;
        }
        const std::size_t capacity = summary["left_out"] > 0 ? 1 : 0;
        EXPECT_EQ(warnings, std::size_t{summary["refused"]} + std::size_t{summary["duplicates"]} +
                                std::size_t{summary["unsupported"]} + capacity);
    }
    // The corpus has folders of every outcome.
    EXPECT_GT(statusCounts[0], 0);
    EXPECT_GT(statusCounts[1], 0);
    EXPECT_GT(statusCounts[2], 0);
}

}  // namespace

}  // namespace zelvor
