// What the console adds to a fat that cannot be written: the reason where the
// run's message lacks it, and a hint chosen by the system's error.
#include "cli/write_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zelvor {

namespace {

TEST(WriteFailureTest, HintFollowsTheSystemsError) {
    const struct {
        int error;
        const char* starts;
    } cases[] = {
        {EISDIR, "fifa.fat is a folder"},
        {EACCES, "Make fifa.fat and its folder writable"},
        {EPERM, "Make fifa.fat and its folder writable"},
        {EBUSY, "Another program holds fifa.fat open"},
        {EROFS, "The folder is on a read-only drive"},
        {ENOSPC, "Free some space"},
        {EIO, "Remove the cause"},
    };
    for (const auto& c : cases) {
        const std::string hint = WriteFailureHint(SystemFailure(c.error));
        EXPECT_TRUE(hint.starts_with(c.starts)) << std::strerror(c.error) << ": " << hint;
    }
    EXPECT_TRUE(WriteFailureHint(SystemFailure(0)).starts_with("fifa.fat is no regular file"));
    // A refusal with its own reason (a link that is not followed) has no errno.
    FormatDetail link;
    link.why = "a link that another user may have planted";
    EXPECT_EQ(WriteFailureHint(link), "Remove the cause, then run again.");
}

TEST(WriteFailureTest, ReasonOnlyWhereTheMessageLacksIt) {
    const FormatDetail full = SystemFailure(ENOSPC);
    EXPECT_EQ(WriteFailureReason("Cannot open for writing: fifa.fat", full), full.why);
    EXPECT_EQ(WriteFailureReason("Cannot write file: fifa.fat (" + full.why +
                                     "). The previous file was left unchanged.",
                                 full),
              "");
    EXPECT_EQ(WriteFailureReason("Cannot open for writing: fifa.fat", {}), "");
}

}  // namespace

}  // namespace zelvor
