/*
 * Checks the order in which a directory search is driven: Start matches the pattern and tells
 * whether there is a match, then Next takes one match and tells whether another follows, and only
 * after that does CurrentName give the one taken. The tests put files into a temporary folder, and
 * their relative names and patterns rely on it being the current folder.
 */
#include "run/directory_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

std::vector<std::string> AllMatches(const char* pattern) {
    DirectorySearch search;
    std::vector<std::string> names;
    bool more = search.Start(pattern);
    // The name is read after Next, not before it, and is kept even when Next returns false,
    // because false means that the match just taken was the last one.
    while (more) {
        more = search.Next();
        names.push_back(search.CurrentName());
    }
    return names;
}

TEST(DirectorySearchTest, EmptyFolderHasNoMatch) {
    ScopedTempDir dir;
    DirectorySearch search;
    EXPECT_FALSE(search.Start("*.big"));
}

TEST(DirectorySearchTest, YieldsFilesAndDirectoriesIgnoringCase) {
    ScopedTempDir dir;
    dir.Put("b.big", {});
    dir.Put("A.BIG", {});
    dir.Put("notes.txt", {});
    dir.Put("big", {});
    std::filesystem::create_directory("c.Big");
    EXPECT_EQ(AllMatches("*.big"), (std::vector<std::string>{"A.BIG", "b.big", "c.Big"}));
}

// The count is known before the first match is taken, and it counts what the
// walk yields: not a name matched through its short name alone, nor another
// suffix.
TEST(DirectorySearchTest, CountsTheMatchesUpFront) {
    ScopedTempDir dir;
    for (const char* name : {"b.big", "A.BIG", "c.bigold", "notes.txt", "d.Big"}) dir.Put(name, {});
    DirectorySearch search;
    EXPECT_EQ(search.Count(), 0u);
    ASSERT_TRUE(search.Start("*.big"));
    EXPECT_EQ(search.Count(), 3u);
    std::size_t walked = 0;
    for (bool more = true; more; ++walked) more = search.Next();
    EXPECT_EQ(walked, 3u);
    EXPECT_EQ(search.Count(), 3u);
    search.End();
    EXPECT_EQ(search.Count(), 0u);
}

TEST(DirectorySearchTest, OneMatchIsReportedByStartAndEndsWithNext) {
    ScopedTempDir dir;
    dir.Put("only.big", {});
    DirectorySearch search;
    ASSERT_TRUE(search.Start("*.big"));
    EXPECT_FALSE(search.Next());
    EXPECT_EQ(search.CurrentName(), "only.big");
    search.End();
}

#ifndef _WIN32
TEST(DirectorySearchTest, SortsByFoldedNameThenByBytes) {
    ScopedTempDir dir;
    for (const char* name : {"b.big", "B.big", "a_.big", "aZ.big", "ab.big", "\xE9.big", "a.big"}) {
        dir.Put(name, {});
    }
    dir.Put("x.bigger", {});
    // Names fold to upper case, so "_" (0x5F) comes after "Z" (0x5A) and aZ.big precedes a_.big;
    // folding to lower case would swap them. B.big and b.big fold alike, and then the bytes
    // decide: 0x42 before 0x62.
    EXPECT_EQ(AllMatches("*.big"), (std::vector<std::string>{"a.big", "ab.big", "aZ.big", "a_.big",
                                                             "B.big", "b.big", "\xE9.big"}));
}
#endif

}  // namespace

}  // namespace zelvor
