// What the run tells its observer: each slot with its name as the slot holds
// it, each record as it is added, each entry refused with the reason shown, how
// many entries a Cancel left out, and the table once complete.
#include "run/run_observer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/fat_keys.h"
#include "run/regeneration.h"
#include "tests/support/big_builder.h"
#include "tests/support/fat_image.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/recording_observer.h"
#include "tests/support/recording_view.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// One parameter set: the answer queued in the view before the run, and the calls the observer must
// then have recorded, in order. The name becomes the suffix of the generated test name, so it must
// be unique and hold only characters gtest accepts there.
struct ObserverCase {
    const char* name;
    MessageAnswer answer;
    std::vector<std::string> calls;
};

class RunObserverTest : public ::testing::TestWithParam<ObserverCase> {};

// Both cases run over the same three archives, so any difference in the recorded calls comes from
// the queued answer alone. The outcome is FatWritten either way: Cancel leaves out the rest of one
// archive, and the run still goes on to c.big and writes the table.
TEST_P(RunObserverTest, IsToldWhatTheRunDoes) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Add("readme.md").Build());
    // The repeated x.fsh is second of four entries, so there is one entry before it that must stay
    // and two after it that a Cancel can leave out.
    dir.Put("b.big", BigBuilder().Add("y.fsh").Add("x.fsh").Add("z.fsh").Add("w.txt").Build());
    dir.Put("c.big", ToBytes("BIGG not an archive"));
    RecordingView view;
    view.answers.push_back(GetParam().answer);
    RecordingObserver recorder;
    EXPECT_EQ(RunRegeneration(view, recorder), RunOutcome::FatWritten);
    // The comparison is on the whole list, so an extra, missing or reordered call fails the test.
    // Only the three kinds named here are dropped first.
    EXPECT_EQ(recorder.CallsWithout({"found", "taken", "ending"}), GetParam().calls);
}

// The calls both answers share: all of a.big, and b.big up to the message about its duplicate. A
// pair such as 1:1 is archive and entry, both counted from 0. The entry number is the place in the
// archive's directory, not a count of records, so z.fsh stays 1:2 although x.fsh before it was
// refused.
const std::vector<std::string> kFirstArchive = {
    "read 0 a.big as a.big, 2",
    "entries 0 from 0: x.fsh readme.md",
    "record 0:0 x.fsh",
    "unsupported 0:1 readme.md: Unsupported file type: readme.md (type=md)",
    "message unsupported",
    "read 1 b.big as b.big, 4",
    "entries 1 from 0: y.fsh x.fsh z.fsh w.txt",
    "record 1:0 y.fsh",
    "duplicate 1:1 x.fsh, kept 0:0",
    "message duplicate",
};

// The observer's line is the text of the message plus a reason in brackets that the message itself
// does not carry.
const std::string kRefusedC =
    "refused c.big: " + NotValidText("c.big") + " (starts with BIGG, not BIGF)";

// Both lists are taken by value, so appending works on a copy and the shared kFirstArchive stays
// as it is for the other case.
std::vector<std::string> Then(std::vector<std::string> calls, std::vector<std::string> more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RunObserverTest,
    ::testing::Values(
        ObserverCase{
            "Ok", MessageAnswer::AnswerOk,
            Then(kFirstArchive, {"record 1:2 z.fsh", "record 1:3 w.txt", kRefusedC,
                                 "message refused", "complete, 4 records", "message complete"})},
        ObserverCase{"Cancel", MessageAnswer::AnswerCancel,
                     Then(kFirstArchive, {"cut 1:1, 2 left out", kRefusedC, "message refused",
                                          "complete, 2 records", "message complete"})}),
    [](const auto& param) { return std::string(param.param.name); });

#ifndef _WIN32
// The slot holds the name in the slots' code page; the run opened it in UTF-8.
TEST(RunObserverTest, TellsTheSlotNameAsTheSlotHoldsIt) {
    ScopedTempDir dir;
    // A hex escape in a literal runs on for as long as hex digits follow. The dot ends it here; a
    // letter from a to f directly after \xA9 would be taken into the escape.
    dir.Put("stad\xC3\xA9.big", BigBuilder().Add("x.fsh").Build());
    RecordingView view;
    RecordingObserver recorder;
    RunRegeneration(view, recorder);
    const std::vector<std::string> calls = recorder.CallsWithout({"found", "taken"});
    // An assertion that ends the test, because the next line indexes the first call and an empty
    // list has none.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "read 0 stad\xC3\xA9.big as stad\xE9.big, 1");
}
#endif

// What a message is about is told before the message: each refusal, and how
// the run ends before its closing messages. Observer and view write into one
// list.
class Interleaved : public RunObserver {
  public:
    // Only a reference is kept, so the view must outlive the observer. The tests therefore declare
    // the view first.
    explicit Interleaved(RecordingView& view) : view_(view) {}
    void ArchiveRefused(const std::string& name, const std::string&, const FormatDetail&) override {
        view_.calls.push_back("observer: refused " + name);
    }
    void EntryUnsupported(int, std::uint32_t, std::string_view entryName,
                          const std::string&) override {
        // The view has to become a string first, as a string literal and a string_view cannot be
        // joined with +.
        view_.calls.push_back("observer: unsupported " + std::string(entryName));
    }
    void DuplicateRefused(int, std::uint32_t, const FatRecord&, std::string_view entryName,
                          const FatRecord&) override {
        view_.calls.push_back("observer: duplicate " + std::string(entryName));
    }
    void RunEnding(RunOutcome outcome) override {
        view_.calls.push_back("observer: ending " + OutcomeText(outcome));
    }
    void MessageComing(MessageKind kind) override {
        view_.calls.push_back("observer: message " + KindText(kind));
    }

  private:
    RecordingView& view_;
};

// Picks out the observer's lines and the view's lines that hold " [", which is how shown messages
// are told from the view's other calls. The order of the calls is kept, since that order is what
// the tests check.
std::vector<std::string> MessagesAndObserver(const RecordingView& view) {
    std::vector<std::string> lines;
    for (const std::string& call : view.calls) {
        if (call.starts_with("observer: ") || call.find(" [") != std::string::npos) {
            lines.push_back(call);
        }
    }
    return lines;
}

TEST(RunObserverTest, IsToldBeforeEachMessage) {
    ScopedTempDir dir;
    // Here the duplicate lies within a single archive, so the message names a.big itself as the
    // holder of the first x.fsh.
    dir.Put("a.big", BigBuilder().Add("x.fsh").Add("readme.md").Add("x.fsh").Build());
    dir.Put("b.big", ToBytes("BIGG not an archive"));
    RecordingView view;
    Interleaved observer(view);
    EXPECT_EQ(RunRegeneration(view, observer), RunOutcome::FatWritten);
    EXPECT_EQ(MessagesAndObserver(view), (std::vector<std::string>{
                                             "observer: unsupported readme.md",
                                             "observer: message unsupported",
                                             WarningLine(UnsupportedText("readme.md", "md")),
                                             "observer: duplicate x.fsh",
                                             "observer: message duplicate",
                                             DuplicateLine("x.fsh", "a.big"),
                                             "observer: refused b.big",
                                             "observer: message refused",
                                             WarningLine(NotValidText("b.big")),
                                             "observer: ending FatWritten",
                                             "observer: message complete",
                                             kComplete,
                                         }));

    // With a.big gone only the refused b.big is left, so the second run reads no archive and ends
    // as NothingRead. It gets a new view and observer, so no lines of the first run are mixed in.
    fs::remove("a.big");
    RecordingView nothing;
    Interleaved ending(nothing);
    EXPECT_EQ(RunRegeneration(nothing, ending), RunOutcome::NothingRead);
    EXPECT_EQ(MessagesAndObserver(nothing), (std::vector<std::string>{
                                                "observer: refused b.big",
                                                "observer: message refused",
                                                WarningLine(NotValidText("b.big")),
                                                "observer: ending NothingRead",
                                                "observer: message nothing read",
                                                kNothingRead,
                                            }));
}

// A fat that cannot be written is told with the system's reason before the
// error is shown; the view sees the messages it always saw.
TEST(RunObserverTest, IsToldWhyTheFatWasNotWritten) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Build());
    // A folder that already has the table's name makes opening it for writing fail, without any
    // need for a faulty file system.
    std::filesystem::create_directory("fifa.fat");
    RecordingView view;
    RecordingObserver recorder;
    EXPECT_EQ(RunRegeneration(view, recorder), RunOutcome::WriteFailed);
    // The table is complete before the write is tried, so its record count is told even though the
    // run fails. The closing message still follows the write error.
    EXPECT_EQ(recorder.CallsWithout({"found", "taken"}),
              (std::vector<std::string>{
                  "read 0 a.big as a.big, 1", "entries 0 from 0: x.fsh", "record 0:0 x.fsh",
                  "complete, 1 records", "ending WriteFailed",
                  "not written: Cannot open for writing: fifa.fat (a folder, not a file)",
                  "message write failed", "message complete"}));
    EXPECT_EQ(view.MessageLines(), (std::vector<std::string>{
                                       ErrorLine("Cannot open for writing: fifa.fat"), kComplete}));
}

// A write that fails: the observer is told the system's error, which the
// message already quotes.
TEST(RunObserverTest, IsToldTheErrorOfAFailedWrite) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Build());
    FaultyFileSystem files;
    files.FailWritesWith(ENOSPC);
    RecordingView view;
    RecordingObserver recorder;
    EXPECT_EQ(RunRegeneration(view, recorder, files), RunOutcome::WriteFailed);
    // Without the message calls, the failed write is the last thing told, which is what lets the
    // check below look at the end of the list.
    const std::vector<std::string> calls = recorder.CallsWithout({"message"});
    ASSERT_FALSE(calls.empty());
    // The system's text is expected twice: once inside the quoted message and once in brackets as
    // the reason.
    EXPECT_EQ(calls.back(), "not written: " + WriteFailedText("fifa.fat", std::strerror(ENOSPC)) +
                                " (" + std::strerror(ENOSPC) + ")");
    // The error number reaches the observer as well as its text, and exactly once.
    EXPECT_EQ(recorder.errors, std::vector<int>{ENOSPC});
}

// A run that nobody observes is told to an observer that does nothing.
TEST(RunObserverTest, NoObserverTakesEveryCall) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Add("x.fsh").Build());
    RecordingView view;
    EXPECT_EQ(RunRegeneration(view, NoObserver()), RunOutcome::FatWritten);
    // Of the two entries named x.fsh only the first becomes a record, so the table is written as
    // usual with nobody observing.
    EXPECT_EQ(ReadFatImage(ReadFile("fifa.fat")).records.size(), 1u);
}

}  // namespace

}  // namespace zelvor
