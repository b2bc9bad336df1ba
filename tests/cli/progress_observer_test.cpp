// The observer that feeds the progress line of the commands passes on every
// call to the command's own observer, unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/answering_view.h"
#include "cli/progress_line.h"
#include "run/regeneration.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

// Writes each observer call down as a line of text, then compares two runs over the same archives:
// one that reports to the `Recorder` directly, and one that reports through a `ProgressObserver`
// around it. `CallsOfRun` makes a fresh recorder for each run, so the lists share nothing. The
// test first checks that the direct list holds the events its archives were built to cause,
// because two lists that both lacked them would be equal too.
class Recorder : public RunObserver {
  public:
    // One text for each call, in order of arrival, so comparing the lists compares order and
    // number as well as the arguments written.
    std::vector<std::string> calls;

    void MatchesFound(std::size_t count) override {
        calls.push_back("found " + std::to_string(count));
    }
    void MatchTaken(std::size_t number) override {
        calls.push_back("taken " + std::to_string(number));
    }
    // The views are copied into the text, so the list does not depend on how long the caller keeps
    // the names.
    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader&) override {
        calls.push_back("read " + std::to_string(slot) + " " + name + " " + std::string(slotName));
    }
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail&) override {
        calls.push_back("refused " + name + ": " + reason);
    }
    void ArchiveLeftOut(const std::string& name) override { calls.push_back("left out " + name); }
    void RecordAdded(const FatRecord& record, std::string_view entryName) override {
        calls.push_back("record " + std::to_string(record.archiveIndex) + ":" +
                        std::to_string(record.entryIndex) + " " + std::string(entryName));
    }
    // Slot and entry are those of the refused entry; the record is not part of the text.
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord&,
                          std::string_view entryName) override {
        calls.push_back("duplicate " + std::to_string(slot) + ":" + std::to_string(entryIndex) +
                        " " + std::string(entryName));
    }
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                          const std::string&) override {
        calls.push_back("unsupported " + std::to_string(slot) + ":" + std::to_string(entryIndex) +
                        " " + std::string(entryName));
    }
    void ArchiveCutShort(int slot, std::uint32_t entryIndex, std::uint32_t left) override {
        calls.push_back("cut " + std::to_string(slot) + ":" + std::to_string(entryIndex) + ", " +
                        std::to_string(left));
    }
    // Written as the number of the enumerator.
    void RunEnding(RunOutcome outcome) override {
        calls.push_back("ending " + std::to_string(static_cast<int>(outcome)));
    }
    // The table is represented by its number of records.
    void TableComplete(const FatTable& table) override {
        calls.push_back("complete " + std::to_string(table.recordList().size()));
    }
};

// Recorder and line are declared before the observer that refers to them, so they outlive it.
std::vector<std::string> CallsOfRun(bool throughProgress) {
    AnsweringView view(MessageAnswer::AnswerCancel);
    Recorder recorder;
    ProgressLine line(stderr, false);
    ProgressObserver progress(line, recorder);
    // The cast gives both branches the type `RunObserver&`. Without it they would be two unrelated
    // classes, and the conditional would not compile.
    RunWithoutWriting(view, throughProgress ? static_cast<RunObserver&>(progress) : recorder);
    return recorder.calls;
}

TEST(ProgressObserverTest, PassesOnEveryCall) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Add("readme.md").Build());
    // Entry 1 repeats `x.fsh` from `a.big`. The view answers cancel, so the one entry behind it is
    // left out: "cut 1:1, 1".
    dir.Put("b.big", BigBuilder().Add("y.fsh").Add("x.fsh").Add("z.fsh").Build());
    dir.Put("c.big", ToBytes("BIGF not an archive"));
    // Past the 99th archive read: the last matches are left out.
    for (int i = 0; i < 99; ++i) {
        // 3 + 99 files give 102 matches. The refused `c.big` is taken without filling a slot, so
        // match 100, d196, is the 99th archive read, and d197 and d198 are left out.
        dir.Put("d" + std::to_string(100 + i) + ".big", BigBuilder().Add("d/f.bin").Build());
    }
    const std::vector<std::string> direct = CallsOfRun(false);
    ASSERT_EQ(direct.front(), "found 102");
    for (const char* call : {"unsupported 0:1 readme.md", "duplicate 1:1 x.fsh", "cut 1:1, 1",
                             "taken 3", "taken 100", "left out d197.big", "left out d198.big"}) {
        EXPECT_NE(std::find(direct.begin(), direct.end(), call), direct.end()) << call;
    }
    EXPECT_EQ(std::find(direct.begin(), direct.end(), "taken 101"), direct.end());
    // Searched by its beginning, since the reason that follows is not fixed here.
    const auto refused = std::find_if(direct.begin(), direct.end(), [](const std::string& call) {
        return call.rfind("refused c.big: ", 0) == 0;
    });
    EXPECT_NE(refused, direct.end());
    EXPECT_EQ(CallsOfRun(true), direct);
}

}  // namespace

}  // namespace zelvor
