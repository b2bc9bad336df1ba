// A "fifa.fat" that another program holds open while a run writes the new one
// (Windows): a running game or a viewer shares reading and writing but not
// deletion, so the new file cannot be renamed over it; it is then overwritten
// in place. Runs at the same time never keep one another from writing.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/robustness/fault_support.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;

const Bytes kOldFat = ToBytes("the previous fat, which must survive");

// A process started with its standard input and output on pipes of ours.
class ChildProcess {
  public:
    explicit ChildProcess(std::string commandLine) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr, childOut = nullptr;
        if (!CreatePipe(&childIn, &toChild_, &inherit, 0) ||
            !CreatePipe(&fromChild_, &childOut, &inherit, 0)) {
            return;
        }
        SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION info{};
        if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &info)) {
            CloseHandle(info.hThread);
            process_ = info.hProcess;
        }
        CloseHandle(childIn);
        CloseHandle(childOut);
    }
    ~ChildProcess() {
        CloseInput();
        Wait();
        if (fromChild_ != nullptr) CloseHandle(fromChild_);
        if (process_ != nullptr) CloseHandle(process_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    // Its output up to the first line feed (or its end).
    std::string ReadLine() {
        std::string line;
        char c;
        DWORD got = 0;
        while (ReadFile(fromChild_, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
            if (c != '\r') line.push_back(c);
        }
        return line;
    }
    void CloseInput() {
        if (toChild_ != nullptr) CloseHandle(toChild_);
        toChild_ = nullptr;
    }
    // Its exit status once it has ended, or -1.
    int Wait() {
        if (process_ == nullptr) return -1;
        WaitForSingleObject(process_, INFINITE);
        DWORD status = 0;
        return GetExitCodeProcess(process_, &status) ? static_cast<int>(status) : -1;
    }

  private:
    HANDLE process_ = nullptr;
    HANDLE toChild_ = nullptr;
    HANDLE fromChild_ = nullptr;
};

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

struct HeldCase {
    const char* name;
    const char* holder;  // how the other program holds fifa.fat (hold_file's SHARING)
    bool written;        // whether the new fat replaces the old one
    std::vector<std::string> messages;
};

void PrintTo(const HeldCase& c, std::ostream* out) {
    *out << c.name;
}

class HeldFatTest : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldFatTest, IsOverwrittenInPlaceWhereItsHolderSharesWriting) {
    const HeldCase& c = GetParam();
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("fifa.fat", kOldFat);
    ChildProcess holder(Quoted(ZELVOR_HOLD_FILE_PATH) + " " + c.holder + " fifa.fat");
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.ReadLine(), "held");

    const RunResult result = RunHere();
    // Let go first: the test's own reads share no deletion.
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_EQ(result.messages, c.messages);
    if (c.written) {
        EXPECT_EQ(result.outcome, RunOutcome::FatWritten);
        const FatSummary fat = SummarizeFat();
        EXPECT_TRUE(fat.wellFormed);
        EXPECT_EQ(fat.namedSlots, Lines{"a.big"});
        EXPECT_EQ(fat.records, 1u);
    } else {
        EXPECT_EQ(result.outcome, RunOutcome::WriteFailed);
        EXPECT_EQ(ReadFile("fifa.fat"), kOldFat);
    }
    EXPECT_EQ(LeftoverTemporaries(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldFatTest,
    testing::Values(
        // A game or viewer: reads, lets others read and write.
        HeldCase{"SharesReadAndWrite", "rw", true, {kComplete}},
        // A program that may delete or rename it, and lets others do all.
        HeldCase{"HoldsDeleteAccess", "rwD", true, {kComplete}},
        // One that lets nobody write: nothing can be done.
        HeldCase{"SharesOnlyRead",
                 "r",
                 false,
                 {ErrorLine(CannotOpenForWritingText("fifa.fat")), kComplete}}),
    [](const testing::TestParamInfo<HeldCase>& param) { return std::string(param.param.name); });

// Several runs over the same folder at once: each one's look at the old fat,
// and each one's rename, must not make another fail.
TEST(SimultaneousRunsTest, AllWriteTheFat) {
    ScopedTempDir dir;
    dir.Put("a.big", GoodArchive());
    dir.Put("b.big", BigBuilder().Add("y.txt").Build());
    constexpr int kRounds = 8;
    constexpr int kRunsAtOnce = 4;
    for (int round = 0; round < kRounds; ++round) {
        std::array<std::unique_ptr<ChildProcess>, kRunsAtOnce> runs;
        for (auto& run : runs) {
            run =
                std::make_unique<ChildProcess>(Quoted(ZELVOR_CLI_EXE_PATH) + " --on-duplicate=ok");
            ASSERT_TRUE(run->started());
        }
        for (int k = 0; k < kRunsAtOnce; ++k) {
            runs[k]->CloseInput();
            EXPECT_EQ(runs[k]->ReadLine(), "Zelvor: " + kCompleteText)
                << "round " << round << ", run " << k;
            EXPECT_EQ(runs[k]->Wait(), 0) << "round " << round << ", run " << k;
        }
        const FatSummary fat = SummarizeFat();
        EXPECT_TRUE(fat.wellFormed);
        EXPECT_EQ(fat.namedSlots, (Lines{"a.big", "b.big"}));
        EXPECT_EQ(LeftoverTemporaries(), Lines{});
    }
}

}  // namespace
