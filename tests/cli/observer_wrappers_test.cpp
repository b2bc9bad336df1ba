// The observers that wrap another pass every call on to it, unchanged: the
// plain wrapper, each observer of a pair and the observer that feeds the
// progress line of the commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/answering_view.h"
#include "cli/observer_pair.h"
#include "cli/progress_line.h"
#include "run/regeneration.h"
#include "run/run_observer.h"
#include "tests/support/big_builder.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

// Checks forwarding by comparing two recorded call lists: one from calls made straight on a
// `RecordingObserver`, one from the same calls sent through a wrapper around another. `Through`
// builds the wrapper that the test parameter names and hands it to a callback. The calls come from
// two sources: `CallEach` makes them by hand with fixed arguments, and `CallsOfRun` lets a dry run
// over archives in a temporary directory make them.
enum class Wrapping { Plain, FirstOfPair, SecondOfPair, Progress };

// `name` becomes the last part of the test's name, `wrapping` selects the branch of `Through`.
struct WrapperCase {
    const char* name;
    Wrapping wrapping;
};

// Calls `use` with an observer of the kind `wrapping` around `recorder`.
template <class Use>
void Through(Wrapping wrapping, RecordingObserver& recorder, Use use) {
    // The other half of a pair. What it records is dropped, so a pair passes only if the half
    // under test gets each call itself.
    RecordingObserver other;
    ProgressLine line(stderr, false);
    switch (wrapping) {
        case Wrapping::Plain: {
            RunObserverWrapper wrapper(recorder);
            // Handed over as the base class, so the callback reaches the wrapper through the
            // virtual functions, as a run does.
            use(static_cast<RunObserver&>(wrapper));
            break;
        }
        case Wrapping::FirstOfPair: {
            ObserverPair pair(recorder, other);
            use(static_cast<RunObserver&>(pair));
            break;
        }
        case Wrapping::SecondOfPair: {
            ObserverPair pair(other, recorder);
            use(static_cast<RunObserver&>(pair));
            break;
        }
        case Wrapping::Progress: {
            ProgressObserver progress(line, recorder);
            use(static_cast<RunObserver&>(progress));
            break;
        }
    }
}

// Every call of RunObserver, once.
void CallEach(RunObserver& observer) {
    const BigArchive archive("a.big");
    FatTable table;
    FatRecord record;
    // Set so that `record` differs from `kept`, which stays as constructed.
    record.archiveIndex = 1;
    record.entryIndex = 2;
    FatRecord kept;
    FormatDetail detail;
    detail.why = "why";
    observer.MatchesFound(3);
    observer.MatchTaken(1);
    observer.ArchiveRead(0, "a.big", "a.big", archive);
    observer.ArchiveRefused("b.big", "reason", detail);
    observer.ArchiveLeftOut("c.big");
    observer.RecordAdded(record, "x.fsh");
    observer.DuplicateRefused(1, 2, record, "x.fsh", kept);
    observer.EntryUnsupported(1, 3, "y.md", "no type");
    observer.ArchiveCutShort(1, 2, 4);
    observer.TableComplete(table);
    observer.RunEnding(RunOutcome::WriteFailed);
    observer.FatNotWritten("not written", detail);
    observer.MessageComing(MessageKind::Capacity);
}

class ObserverWrapperTest : public ::testing::TestWithParam<WrapperCase> {};

TEST_P(ObserverWrapperTest, PassesOnEveryCall) {
    ScopedTempDir dir;
    // `CallEach` opens `a.big` by its bare name, so the archive must exist before the first call.
    dir.Put("a.big", BigBuilder().Add("x.fsh").Build());
    RecordingObserver direct;
    CallEach(direct);
    // Guards the comparison below: a call that the recorder itself ignored would be absent from
    // both lists, and they would still be equal.
    ASSERT_EQ(direct.calls.size(), 13u);  // every call of RunObserver
    RecordingObserver wrapped;
    Through(GetParam().wrapping, wrapped, CallEach);
    EXPECT_EQ(wrapped.calls, direct.calls);
}

// The calls of a whole run, through the wrapper as without it.
std::vector<std::string> CallsOfRun(const Wrapping* wrapping) {
    // Cancel is the answer to the duplicate question: it ends the archive at hand, not the run.
    AnsweringView view(MessageAnswer::AnswerCancel);
    RecordingObserver recorder;
    // Null means no wrapper: the run talks to the recorder directly, which gives the list to
    // compare with.
    if (wrapping) {
        Through(*wrapping, recorder,
                [&](RunObserver& observer) { DryRunRegeneration(view, observer); });
    } else {
        DryRunRegeneration(view, recorder);
    }
    return recorder.calls;
}

TEST_P(ObserverWrapperTest, PassesOnTheCallsOfARun) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Add("readme.md").Build());
    // `x.fsh` is already kept from `a.big`, entry 0, so entry 1 here is the duplicate. The cancel
    // answer then leaves out the one entry after it, `z.fsh`: "cut 1:1, 1 left out".
    dir.Put("b.big", BigBuilder().Add("y.fsh").Add("x.fsh").Add("z.fsh").Build());
    dir.Put("c.big", ToBytes("BIGF not an archive"));
    // Past the 99th archive read: the last matches are left out.
    for (int i = 0; i < 99; ++i) {
        // The matches are 3 + 99 = 102. `c.big` is taken but refused, so it uses no slot: `a.big`,
        // `b.big` and d100 to d196 make the 99 archives read. That is 100 matches taken, and d197
        // and d198 are left out.
        dir.Put("d" + std::to_string(100 + i) + ".big", BigBuilder().Add("d/f.bin").Build());
    }
    const std::vector<std::string> direct = CallsOfRun(nullptr);
    ASSERT_EQ(direct.front(), "found 102");
    for (const char* call :
         {"unsupported 0:1 readme.md: Unsupported file type: readme.md (type=md)",
          "duplicate 1:1 x.fsh, kept 0:0", "cut 1:1, 1 left out", "taken 3", "taken 100",
          "message capacity", "left out d197.big", "left out d198.big"}) {
        EXPECT_NE(std::find(direct.begin(), direct.end(), call), direct.end()) << call;
    }
    EXPECT_EQ(std::find(direct.begin(), direct.end(), "taken 101"), direct.end());
    // Only the start of the call is compared, so the wording of the reason is free to change.
    const auto refused = std::find_if(direct.begin(), direct.end(), [](const std::string& call) {
        return call.rfind("refused c.big: ", 0) == 0;
    });
    EXPECT_NE(refused, direct.end());
    EXPECT_EQ(CallsOfRun(&GetParam().wrapping), direct);
}

INSTANTIATE_TEST_SUITE_P(Wrappers, ObserverWrapperTest,
                         ::testing::Values(WrapperCase{"Plain", Wrapping::Plain},
                                           WrapperCase{"FirstOfPair", Wrapping::FirstOfPair},
                                           WrapperCase{"SecondOfPair", Wrapping::SecondOfPair},
                                           WrapperCase{"Progress", Wrapping::Progress}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace

}  // namespace zelvor
