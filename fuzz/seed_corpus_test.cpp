// The committed seed corpus is what make_fuzz_seeds writes: every generated
// seed is committed as it is made, and every committed seed but the foreign
// archives is made.
#include "fuzz/seed_corpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace zelvor {

namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = ZELVOR_FUZZ_CORPUS_DIR;

std::map<std::string, Bytes> CommittedSeeds() {
    std::map<std::string, Bytes> seeds;
    for (const char* target : {"big_archive", "big_layout", "regeneration"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus / target)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("foreign-")) continue;
            seeds[std::string(target) + "/" + name] = ReadBytes(entry.path());
        }
    }
    return seeds;
}

TEST(SeedCorpusTest, CommittedSeedsAreWhatTheGeneratorWrites) {
    const std::map<std::string, Bytes> made = GeneratedSeeds(kCorpus);
    const std::map<std::string, Bytes> committed = CommittedSeeds();
    ASSERT_FALSE(made.empty());
    for (const auto& [name, bytes] : made) {
        ASSERT_TRUE(committed.contains(name)) << name << " is not in fuzz/corpus";
        EXPECT_TRUE(committed.at(name) == bytes) << name << " differs from what is made";
    }
    for (const auto& [name, bytes] : committed) {
        EXPECT_TRUE(made.contains(name)) << name << " in fuzz/corpus is not made by the generator";
    }
}

}  // namespace

}  // namespace zelvor
