/*
 * Runs the whole regeneration in temporary folders and checks what comes out of it: the returned
 * outcome, the calls made on the view in their order, and the fifa.fat left on the disk. A test
 * typically builds archives in the current folder, queues answers for the duplicate questions
 * where they matter, calls RunRegeneration, then compares the recorded calls or messages and reads
 * the fat back. Answers have to be queued before the run, since the view is asked while it goes
 * on. Special views and a file system defined here throw, count or note calls to reach cases that
 * plain files cannot.
 */
#include "run/regeneration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/fat_keys.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fat_image.h"
#include "tests/support/recording_view.h"
#ifndef _WIN32
#include "tests/support/memory_limit.h"
#endif
#include "tests/support/temp_dir.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The check for __has_feature stands in an #if of its own: a preprocessor that lacks it could not
// parse __has_feature(address_sanitizer) on the same line, even behind a false defined(). The
// other sign of the sanitizer, __SANITIZE_ADDRESS__, is tested where this macro is used.
#define ZELVOR_HAS_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZELVOR_HAS_ADDRESS_SANITIZER
#define ZELVOR_HAS_ADDRESS_SANITIZER 0
#endif

namespace zelvor {

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kCapacity = WarningLine(kCapacityText);

std::string TooLong(const std::string& name) {
    return WarningLine(TooLongText(name));
}

// The fat as written, taken apart.
FatImage ReadFat() {
    const FatImage fat = ReadFatImage(ReadFile("fifa.fat"));
    // EXPECT and not ASSERT, because the ASSERT macros only compile in functions that return void.
    // A malformed fat is therefore noted as a failure, and the image still goes back to the
    // calling test, which carries on with it.
    EXPECT_TRUE(fat.wellFormed);
    return fat;
}

// Hash and bucket are worked out with NameHash and BucketOf, so a comparison with this record
// checks which entry got a record and where it points, but is no independent check of the hash.
// entryIndex is the position in the archive's directory, archiveIndex the slot of the archive, and
// the last field is expected to be 0.
FatImageRecord Expected(const std::string& name, std::uint32_t typeCode, std::uint32_t entryIndex,
                        std::uint32_t unpackedSize, unsigned archiveIndex,
                        unsigned compressed = 0) {
    const std::uint32_t hash = NameHash(name);
    return {hash, BucketOf(hash, typeCode), entryIndex, unpackedSize, archiveIndex, compressed, 0};
}

TEST(RegenerationTest, TypicalRunReportsEveryStepInOrder) {
    ScopedTempDir dir;
    dir.Put("a.big",
            BigBuilder().Add("x.fsh", ToBytes("12345")).Add("y.txt", CompressedData(300)).Build());
    dir.Put("b.big", BigBuilder().Add("z.o", ToBytes("1")).Build());
    RecordingView view;
    EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
    // The loading label comes before the archive is read and loses its suffix once the read has
    // succeeded. A file label is followed by its repaint before the run turns to the next entry.
    EXPECT_EQ(view.calls, (Lines{
                              "archive: a.big (loading)",
                              "file: ",
                              "archive: a.big",
                              "file: x.fsh",
                              "repaint",
                              "file: y.txt",
                              "repaint",
                              "archive: b.big (loading)",
                              "file: ",
                              "archive: b.big",
                              "file: z.o",
                              "repaint",
                              "archive: ",
                              "file: ",
                              kComplete,
                          }));
    const FatImage fat = ReadFat();
    EXPECT_EQ(fat.slots[0], "a.big");
    EXPECT_EQ(fat.slots[1], "b.big");
    EXPECT_EQ(fat.slots[2], "zelvor");
    // The entry index counts within one archive, so z.o starts again at 0 while its archive index
    // moves to 1. For y.txt the 300 is the size after unpacking, and the closing 1 marks it as
    // compressed.
    EXPECT_EQ(fat.records, (std::vector<FatImageRecord>{
                               Expected("x.fsh", 0, 0, 5, 0),
                               Expected("y.txt", 128, 1, 300, 0, 1),
                               Expected("z.o", 224, 0, 1, 1),
                           }));
}

// The real file system, noting which files are opened and which are asked
// for ahead, in order.
class NotedFileSystem final : public FileSystemWrapper {
  public:
    NotedFileSystem() : FileSystemWrapper(FileSystem::Default()) {}
    std::unique_ptr<InputFile> OpenInput(const char* path) override {
        // Noted before the call is passed on, so an open that fails is in the list too.
        calls.push_back(std::string("open ") + path);
        return target().OpenInput(path);
    }
    void PrefetchHead(const char* path, std::size_t count) override {
        calls.push_back(std::string("ahead ") + path);
        EXPECT_GE(count, std::size_t{64 * 1024});
        target().PrefetchHead(path, count);
    }
    Lines calls;
};

TEST(RegenerationTest, AsksForTheNextArchivesHeadWhileReadingOne) {
    // Each archive's header and directory are on their way from the device
    // while the archive before it is read, also one that is refused after.
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh", ToBytes("12345")).Build());
    dir.Put("b.big", ToBytes("not an archive"));
    dir.Put("c.big", BigBuilder().Add("z.o", ToBytes("1")).Build());
    RecordingView view;
    NotedFileSystem files;
    EXPECT_EQ(RunRegeneration(view, files), RunOutcome::FatWritten);
#ifdef _WIN32
    const Lines expected = {"open a.big", "open b.big", "open c.big"};
#else
    // b.big is asked for before a.big is opened and c.big before b.big is opened; c.big is the
    // last, so no request goes with its own open. The Windows list has opens only, so a request
    // for a head among them would fail the comparison there.
    const Lines expected = {"ahead b.big", "open a.big", "ahead c.big", "open b.big", "open c.big"};
#endif
    // Only the beginning is compared, so calls after the last archive's open do not matter.
    // std::min keeps the range inside the list when fewer calls came; the comparison then fails by
    // its length instead of reading past the end.
    EXPECT_EQ(Lines(files.calls.begin(),
                    files.calls.begin() + std::min(files.calls.size(), expected.size())),
              expected);
    EXPECT_EQ(ReadFat().records.size(), 2u);
}

TEST(RegenerationTest, NoArchivesWritesNothingAndKeepsTheOldFat) {
    ScopedTempDir dir;
    dir.Put("fifa.fat", ToBytes("old fat"));
    dir.Put("notes.txt", ToBytes("not an archive"));
    RecordingView view;
    // Set directly, so it leaves no entry in calls: the run has to clear a label left from before,
    // and does so even when it has no archive to announce.
    view.archiveLabel = "stale";
    EXPECT_EQ(RunRegeneration(view), RunOutcome::NothingRead);
    EXPECT_EQ(view.calls, (Lines{"archive: ", "file: ", kNothingRead}));
    EXPECT_EQ(ReadFile("fifa.fat"), ToBytes("old fat"));
}

TEST(RegenerationTest, MatchesThatAllFailAreEachReported) {
    ScopedTempDir dir;
    // The content is bad as well, but only the length is reported: the name is judged before the
    // content.
    dir.Put("abcdefghijkl.big", ToBytes("BIG4 is not BIGF"));  // 16 bytes: too long
    dir.Put("b.big", ToBytes("BIG4...."));
    fs::create_directory("c.big");
    // Three bytes end before a four-letter signature does. Such a file is reported as not valid,
    // like one with a wrong signature, and not as one that cannot be opened.
    dir.Put("d.big", ToBytes("BIG"));
    RecordingView view;
    EXPECT_EQ(RunRegeneration(view), RunOutcome::NothingRead);
    EXPECT_EQ(view.MessageLines(), (Lines{
                                       TooLong("abcdefghijkl.big"),
                                       WarningLine(NotValidText("b.big")),
                                       WarningLine(CannotOpenText("c.big")),
                                       WarningLine(NotValidText("d.big")),
                                       kNothingRead,
                                   }));
    EXPECT_FALSE(fs::exists("fifa.fat"));
}

TEST(RegenerationTest, NameLengthLimitIsFifteenBytes) {
    ScopedTempDir dir;
    dir.Put("abcdefghijk.big", BigBuilder().Add("a.fsh").Build());   // 15 bytes
    dir.Put("abcdefghijkl.big", BigBuilder().Add("b.fsh").Build());  // 16 bytes
    RecordingView view;
    RunRegeneration(view);
    // The refused name leaves the labels as they were.
    EXPECT_EQ(view.calls, (Lines{"archive: abcdefghijk.big (loading)",
                                 "file: ", "archive: abcdefghijk.big", "file: a.fsh", "repaint",
                                 TooLong("abcdefghijkl.big"), "archive: ", "file: ", kComplete}));
    const FatImage fat = ReadFat();
    EXPECT_EQ(fat.slots[0], "abcdefghijk.big");
    EXPECT_EQ(fat.slots[1], "zelvor");
    EXPECT_EQ(fat.records.size(), 1u);
}

TEST(RegenerationTest, FailedReadDoesNotUseUpASlot) {
    ScopedTempDir dir;
    dir.Put("a.big", ToBytes("garbage"));
    dir.Put("b.big", BigBuilder().Add("m.ini").Build());
    RecordingView view;
    RunRegeneration(view);
    // The loading label stays until the next archive is announced.
    EXPECT_EQ(view.calls,
              (Lines{"archive: a.big (loading)", "file: ", WarningLine(NotValidText("a.big")),
                     "archive: b.big (loading)", "file: ", "archive: b.big", "file: m.ini",
                     "repaint", "archive: ", "file: ", kComplete}));
    const FatImage fat = ReadFat();
    EXPECT_EQ(fat.slots[0], "b.big");
    ASSERT_EQ(fat.records.size(), 1u);
    // A record finds its archive by slot number, so slot and index have to move together. Had the
    // failed a.big used up slot 0, b.big would sit in slot 1 and its record would need index 1.
    EXPECT_EQ(fat.records[0].archiveIndex, 0u);
}

// An archive without entries is read successfully, unlike a damaged one, so it keeps slot 0 and
// the record of b.big carries index 1. What uses up a slot is the successful read, not the number
// of records it gives.
TEST(RegenerationTest, EmptyArchiveTakesASlot) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Build());
    dir.Put("b.big", BigBuilder().Add("q.bin").Build());
    RecordingView view;
    EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
    const FatImage fat = ReadFat();
    EXPECT_EQ(fat.slots[0], "a.big");
    EXPECT_EQ(fat.slots[1], "b.big");
    ASSERT_EQ(fat.records.size(), 1u);
    EXPECT_EQ(fat.records[0].archiveIndex, 1u);
}

TEST(RegenerationTest, UnsupportedEntryIsSkippedAndLeavesAGap) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("one.fsh").Add("readme.md").Add("three.dat").Build());
    RecordingView view;
    RunRegeneration(view);
    EXPECT_EQ(view.MessageLines(),
              (Lines{WarningLine(UnsupportedText("readme.md", "md")), kComplete}));
    // The warning is shown while the file label names the entry.
    EXPECT_EQ(view.fileLabelAtMessage[0], "readme.md");
    const FatImage fat = ReadFat();
    ASSERT_EQ(fat.records.size(), 2u);
    EXPECT_EQ(fat.records[0].entryIndex, 0u);
    // three.dat keeps 2, its position in the directory with readme.md counted as 1. Numbering only
    // the entries that get a record would give 1, which is the place of readme.md.
    EXPECT_EQ(fat.records[1].entryIndex, 2u);
}

TEST(RegenerationTest, DuplicateAcrossArchivesOkGoesOn) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("same.fsh", ToBytes("first")).Build());
    dir.Put("b.big", BigBuilder().Add("same.fsh", ToBytes("second")).Add("other.fsh").Build());
    RecordingView view;
    view.answers = {MessageAnswer::AnswerOk};
    RunRegeneration(view);
    EXPECT_EQ(view.MessageLines(), (Lines{DuplicateLine("same.fsh", "b.big"), kComplete}));
    EXPECT_EQ(view.fileLabelAtMessage[0], "same.fsh");
    const FatImage fat = ReadFat();
    // The archive read first wins: size 5 is the length of "first", where "second" would give 6.
    // other.fsh has index 1 because the refused entry before it keeps its place.
    EXPECT_EQ(fat.records, (std::vector<FatImageRecord>{Expected("same.fsh", 0, 0, 5, 0),
                                                        Expected("other.fsh", 0, 1, 10, 1)}));
}

TEST(RegenerationTest, CancelOnADuplicateEndsOnlyThatArchive) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("dup.fsh").Add("dup.fsh").Add("never.fsh").Build());
    dir.Put("b.big", BigBuilder().Add("dup.fsh").Add("later.fsh").Build());
    RecordingView view;
    // Cancel falls on the second dup.fsh of a.big, entry 1, so never.fsh at entry 2 gets no
    // record. The slot and the record a.big already has are kept. The duplicate in b.big takes the
    // second answer, OK, and later.fsh after it is still recorded.
    view.answers = {MessageAnswer::AnswerCancel, MessageAnswer::AnswerOk};
    EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
    EXPECT_EQ(view.MessageLines(), (Lines{DuplicateLine("dup.fsh", "a.big"),
                                          DuplicateLine("dup.fsh", "b.big"), kComplete}));
    const FatImage fat = ReadFat();
    EXPECT_EQ(fat.slots[0], "a.big");
    EXPECT_EQ(fat.slots[1], "b.big");
    EXPECT_EQ(fat.records, (std::vector<FatImageRecord>{Expected("dup.fsh", 0, 0, 10, 0),
                                                        Expected("later.fsh", 0, 1, 10, 1)}));
}

TEST(RegenerationTest, NamesWithEqualHashAndBucketAreDuplicates) {
    ScopedTempDir dir;
    // b!.txt is refused although its name differs from aB.txt, because entries are compared by
    // their keys and not by their text; the message names the later entry. aB.fsh has the stem of
    // the first but another type, and gets a record. No answer is queued here, and the run goes on
    // as it does after OK.
    dir.Put("a.big", BigBuilder().Add("aB.txt").Add("b!.txt").Add("aB.fsh").Build());
    RecordingView view;
    RunRegeneration(view);
    EXPECT_EQ(view.MessageLines(), (Lines{DuplicateLine("b!.txt", "a.big"), kComplete}));
    EXPECT_EQ(ReadFat().records.size(), 2u);
}

TEST(RegenerationTest, CapacityIsNinetyNineArchives) {
    struct Case {
        const char* label;
        const char* extra;  // a 100th match, or none
        bool extraIsDirectory;
    };
    const Case cases[] = {{"exactly 99", nullptr, false},
                          {"one more archive", "zz.big", false},
                          {"one more, too long", "zzzzzzzzzzzzzzzz.big", false},
                          {"one more, a directory", "zz.big", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedTempDir dir;
        for (int i = 0; i < 99; ++i) {
            // Starting at 100 keeps the numbers at three digits, so the order of names is the
            // order of numbers and i = 98 gives a198.big, expected in slot 98. The extra names
            // begin with "z" and sort behind these.
            const std::string n = std::to_string(100 + i);
            dir.Put("a" + n + ".big", BigBuilder().Add(n + ".fsh").Build());
        }
        if (c.extra != nullptr && c.extraIsDirectory) fs::create_directory(c.extra);
        if (c.extra != nullptr && !c.extraIsDirectory)
            dir.Put(c.extra, BigBuilder().Add("z.fsh").Build());
        RecordingView view;
        EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
        // Once 99 slots are taken, a further match brings the capacity warning and no other: the
        // long name is not reported as too long, nor the directory as impossible to open. The
        // limit is thus checked before the name and the file.
        const Lines expected = c.extra ? Lines{kCapacity, kComplete} : Lines{kComplete};
        EXPECT_EQ(view.MessageLines(), expected);
        const FatImage fat = ReadFat();
        EXPECT_EQ(fat.slots[98], "a198.big");
        ASSERT_EQ(fat.records.size(), 99u);
        EXPECT_EQ(fat.records[98].archiveIndex, 98u);
    }
}

#ifndef _WIN32
// On Windows the file system decides the order (and B.big and b.big are one file).
TEST(RegenerationTest, ArchivesAreTakenInFoldedNameOrder) {
    ScopedTempDir dir;
    // B.big and b.big fold to the same name, and the tie goes to the smaller byte, so B.big is
    // read first and is the one that keeps a slot. "_" sorts after "C" because names fold to upper
    // case.
    for (const char* name : {"c.big", "B.big", "a.BIG", "_.big", "b.big"}) {
        dir.Put(name, BigBuilder().Build());
    }
    dir.Put("x.bigger", BigBuilder().Build());
    dir.Put("big", BigBuilder().Build());
    RecordingView view;
    RunRegeneration(view);
    const FatImage fat = ReadFat();
    // "b.big" names the file "B.big" to the game: it takes no slot.
    EXPECT_EQ(Lines(fat.slots.begin(), fat.slots.begin() + 5),
              (Lines{"a.BIG", "B.big", "c.big", "_.big", "zelvor"}));
    EXPECT_EQ(view.MessageLines(), (Lines{WarningLine(TwinNameText("b.big", "B.big")), kComplete}));
}
#endif

TEST(RegenerationTest, FatThatCannotBeOpenedIsReportedThenCompletion) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Build());
    // A directory of this name makes the open for writing fail whatever rights the user has, while
    // a read-only file could still be opened by root. The completion message follows the error as
    // well, so it does not tell success; the outcome does.
    fs::create_directory("fifa.fat");
    RecordingView view;
    EXPECT_EQ(RunRegeneration(view), RunOutcome::WriteFailed);
    EXPECT_EQ(view.MessageLines(),
              (Lines{ErrorLine(CannotOpenForWritingText("fifa.fat")), kComplete}));
    EXPECT_TRUE(fs::is_directory("fifa.fat"));
}

TEST(RegenerationTest, NamesAreShownAsTheyAre) {
    ScopedTempDir dir;
    // printf conversions, a byte that is not UTF-8 and a control character: the name has to reach
    // the message byte for byte, so no text may be made by using a name as the format string. It
    // is added twice to bring up the duplicate message.
    const std::string odd = "%s%n \xE9\x01.o";
    dir.Put("a.big", BigBuilder().Add(odd).Add(odd).Add("%d%s.xyz").Build());
    RecordingView view;
    RunRegeneration(view);
    EXPECT_EQ(view.MessageLines(),
              (Lines{DuplicateLine(odd, "a.big"), WarningLine(UnsupportedText("%d%s.xyz", "xyz")),
                     kComplete}));
}

// A view that fails like the allocator would once the first entry is shown.
class ExhaustedView : public RecordingView {
  public:
    void RepaintFileLabel() override { throw std::bad_alloc(); }
};

TEST(RegenerationTest, OutOfMemoryIsReportedAndNothingIsWritten) {
    ScopedTempDir dir;
    dir.Put("fifa.fat", ToBytes("old"));
    dir.Put("a.big", BigBuilder().Add("x.fsh").Build());
    ExhaustedView view;
    // The exception does not leave the run: it becomes an outcome and one error message, and both
    // labels are still cleared. The old fat survives because fifa.fat is not touched until the
    // entries have been read.
    EXPECT_EQ(RunRegeneration(view), RunOutcome::OutOfMemory);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].caption, "Error");
    EXPECT_EQ(view.archiveLabel, "");
    EXPECT_EQ(view.fileLabel, "");
    EXPECT_EQ(ReadFile("fifa.fat"), ToBytes("old"));
}

// A view that runs out of memory when it is given `failing`, once the run's
// outcome for the fat is settled.
class ExhaustedAtMessageView : public RecordingView {
  public:
    explicit ExhaustedAtMessageView(std::string failing) : failing_(std::move(failing)) {}
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override {
        // rfind with position 0 can match only at the start, so this is a test for a prefix. The
        // throw comes before the base class records anything, so the message that failed is
        // missing from messages while those before it are there.
        if (text.rfind(failing_, 0) == 0) throw std::bad_alloc();
        return RecordingView::ShowMessage(text, caption, icon, buttons);
    }

  private:
    std::string failing_;
};

TEST(RegenerationTest, OutOfMemoryAfterTheWriteNeverSaysTheFatWasNotWritten) {
    struct Case {
        const char* failing;  // the beginning of the message that cannot be shown
        bool writable;
        RunOutcome outcome;
    };
    // Kept in a variable because Case holds only a pointer: c_str() of a temporary string would
    // dangle by the time the loop body reads it.
    const std::string cannotOpen = CannotOpenForWritingText("fifa.fat");
    for (const Case& c : {Case{kCompleteText.c_str(), true, RunOutcome::FatWritten},
                          Case{cannotOpen.c_str(), false, RunOutcome::WriteFailed},
                          Case{kCompleteText.c_str(), false, RunOutcome::WriteFailed}}) {
        SCOPED_TRACE(c.failing);
        ScopedTempDir dir;
        dir.Put("a.big", BigBuilder().Add("x.fsh").Build());
        if (!c.writable) fs::create_directory("fifa.fat");
        ExhaustedAtMessageView view(c.failing);
        // In the third case the open fails and its error is shown, and then the completion message
        // runs out of memory. The outcome stays WriteFailed: a failure after the fat is settled
        // must not turn it into OutOfMemory.
        EXPECT_EQ(RunRegeneration(view), c.outcome);
        for (const RecordedMessage& message : view.messages) {
            EXPECT_EQ(message.text.find("was not generated"), std::string::npos) << message.text;
        }
        if (c.writable) {
            EXPECT_EQ(fs::file_size("fifa.fat"), fat_image::SizeWith(1));
        } else {
            EXPECT_TRUE(fs::is_directory("fifa.fat"));
        }
    }
}

#ifndef _WIN32
TEST(RegenerationTest, RecordsTooManyForMemoryAreReported) {
    // An archive of more entries that get a record than fit under a limit in
    // a child process: the run reads them until memory runs out, and says so.
    // (On Windows a 32-bit process's own address space is the limit; the
    // window tests meet it.)
#if defined(__SANITIZE_ADDRESS__) || ZELVOR_HAS_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer aborts on a failed new instead of throwing bad_alloc";
#endif
    ScopedTempDir dir;
    // 3 million records of 20 bytes, and their duplicate test, beyond 64 MB.
    dir.Put("a.big", NumberedEntries(3'000'000));
    if (MappedBytes() == 0) GTEST_SKIP() << "no /proc/self/statm to measure the limit by";
    // Failures of EXPECT in a child process would not reach the parent's test result, so the
    // checks are folded into the status: 0 when both the outcome and the single message are right,
    // 1 otherwise. The files are shared, so the parent can look for the fat afterwards.
    const int status = RunUnderMemoryLimit(std::size_t{64} << 20, [] {
        RecordingView view;
        const bool outOfMemory = RunRegeneration(view) == RunOutcome::OutOfMemory;
        return outOfMemory && view.MessageLines() == Lines{ErrorLine(kOutOfMemoryText)} ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists("fifa.fat"));
}

// A sparse archive of many entries without a name (9 bytes each in the file,
// none of them on the disk) is read whole under a limit that 16 bytes an
// entry would exceed: an entry that gets no record costs nothing, and the
// warnings are not kept.
TEST(RegenerationTest, SparseDirectoryOfUnnamedEntriesCostsNothing) {
#if defined(__SANITIZE_ADDRESS__) || ZELVOR_HAS_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
    constexpr std::int32_t kEntries = 400'000;
    ScopedTempDir dir;
    // One entry is really written, while the entry count claims 400,000.
    dir.Put("a.big", BigBuilder().AddRaw("x.fsh", 0, 0).EntryCount(kEntries).Build());
    std::error_code error;
    // Growing the file fills the new part with zero bytes, which read as the entries without a
    // name. The size is 16 + 9 * 400,000 + 100 = 3,600,116 bytes; without this step the directory
    // would end long before the count is reached.
    fs::resize_file("a.big", 16 + std::uintmax_t{9} * kEntries + 100, error);
    if (error) GTEST_SKIP() << "cannot make a sparse file here: " << error.message();
    if (MappedBytes() == 0) GTEST_SKIP() << "no /proc/self/statm to measure the limit by";
    // Counts the warnings, keeps none.
    class CountingView : public RunView {
      public:
        void SetArchiveLabel(const std::string&) override {}
        void SetFileLabel(const std::string&) override {}
        void RepaintFileLabel() override {}
        MessageAnswer ShowMessage(const std::string& text, const std::string&, MessageIcon,
                                  MessageButtons) override {
            // An entry without a name has no extension either, so both arguments are empty. Other
            // messages, the completion among them, are answered but not counted.
            if (text == UnsupportedText("", "")) ++unsupported;
            return MessageAnswer::AnswerOk;
        }
        int unsupported = 0;
    };
    // 400,000 entries of 32 bytes (their fields and keys) alone take 12.8 MB.
    const int status = RunUnderMemoryLimit(std::size_t{8} << 20, [] {
        CountingView view;
        const bool written = RunRegeneration(view) == RunOutcome::FatWritten;
        // 399,999 warnings are due, one for each entry but x.fsh. kEntries is constexpr, so the
        // lambda can use it without a capture.
        return written && view.unsupported == kEntries - 1 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFat().records.size(), 1u);
}
#endif

TEST(RegenerationTest, LongArchivesTellEveryProblemAtItsOwnEntry) {
    // Many entries, with unsupported names and duplicates (within the archive and
    // of the first archive) at every distance from one another; the calls are
    // checked against the run worked out entry by entry. Cancel at the last
    // duplicate of the second archive ends it there.
    std::vector<std::string> first, second;
    for (int i = 0; i < 40; ++i) first.push_back("first/" + std::to_string(i) + ".fsh");
    for (int i = 0; i < 60; ++i) {
        // The order of the branches matters where the rules overlap: 31 meets all three (31 % 7 =
        // 3, 31 % 5 = 1, 31 % 11 = 9) and becomes an unsupported name, not a duplicate.
        if (i % 7 == 3) {
            second.push_back("second/" + std::to_string(i) + ".unknown");
        } else if (i % 5 == 1) {
            second.push_back(first[static_cast<std::size_t>(i % 40)]);
        } else if (i % 11 == 9) {
            // Repeats a name from two entries before: 9 takes second/7.txt. At 53 it copies entry
            // 51, itself a copy of first[11], so a name already refused once is met again.
            second.push_back(second[static_cast<std::size_t>(i - 2)]);
        } else {
            second.push_back("second/" + std::to_string(i) + ".txt");
        }
    }
    second[57] = first[0];  // the last duplicate: answered Cancel
    ScopedTempDir dir;
    BigBuilder a, b;
    for (const std::string& name : first) a.Add(name);
    for (const std::string& name : second) b.Add(name);
    dir.Put("a.big", a.Build());
    dir.Put("b.big", b.Build());

    Lines expected{"archive: a.big (loading)", "file: ", "archive: a.big"};
    std::set<std::string> seen;
    std::vector<std::uint32_t> entryIndices;
    for (std::size_t j = 0; j < first.size(); ++j) {
        expected.insert(expected.end(), {"file: " + first[j], "repaint"});
        seen.insert(first[j]);
        entryIndices.push_back(static_cast<std::uint32_t>(j));
    }
    expected.insert(expected.end(), {"archive: b.big (loading)", "file: ", "archive: b.big"});
    int duplicates = 0;
    for (std::size_t j = 0; j < second.size(); ++j) {
        const std::string& name = second[j];
        expected.insert(expected.end(), {"file: " + name, "repaint"});
        // Tested before the set, as an unsupported name gets no record and so must not enter seen.
        // For the others a failed insert means that the name already has a record.
        if (name.ends_with(".unknown")) {
            expected.push_back(WarningLine(UnsupportedText(name, "unknown")));
        } else if (!seen.insert(name).second) {
            expected.push_back(DuplicateLine(name, "b.big"));
            ++duplicates;
            // Mirrors the Cancel: entries 58 and 59 must leave no call and no record.
            if (j == 57) break;
        } else {
            entryIndices.push_back(static_cast<std::uint32_t>(j));
        }
    }
    expected.insert(expected.end(), {"archive: ", "file: ", kComplete});

    RecordingView view;
    // Sized by the duplicates alone, without the unsupported warnings: there are 16 up to entry
    // 57, so 15 answers of OK come before the Cancel. One answer too few would end b.big at an
    // earlier duplicate.
    view.answers.assign(static_cast<std::size_t>(duplicates - 1), MessageAnswer::AnswerOk);
    view.answers.push_back(MessageAnswer::AnswerCancel);
    EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
    EXPECT_EQ(view.calls, expected);
    const FatImage fat = ReadFat();
    // ASSERT, because the loop indexes both lists alike. a.big gives 40 records; of the 58 entries
    // read from b.big 8 are unsupported and 16 duplicates, which leaves 34, so 74 are expected in
    // all.
    ASSERT_EQ(fat.records.size(), entryIndices.size());
    for (std::size_t k = 0; k < entryIndices.size(); ++k) {
        EXPECT_EQ(fat.records[k].entryIndex, entryIndices[k]) << k;
        EXPECT_EQ(fat.records[k].archiveIndex, k < first.size() ? 0u : 1u) << k;
    }
}

}  // namespace

}  // namespace zelvor
