// What the tests expect of zelvor-cli: the lines of its messages and the bytes
// of the fat, written out field by field from archive names and records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fat_image.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

using ExpectedRecord = FatImageRecord;

// Name hashes and buckets known independently of the code under test.
namespace known {
// "a.fsh": type code 0.
inline constexpr std::uint32_t kLowerFshHash = 0xD97D1F52, kLowerFshBucket = 146;
// "A.FSH": type code 0.
inline constexpr std::uint32_t kUpperFshHash = 0x8EC5F2D2, kUpperFshBucket = 18;
// "aB.txt" and "b!.txt" share hash and bucket (type code 128): duplicates.
inline constexpr std::uint32_t kTxtPairHash = 0x33D3B953, kTxtPairBucket = 51;
}  // namespace known

// Archive names take slots 0, 1, ... in order; the other slots hold the filler.
inline Bytes ExpectedFat(const std::vector<std::string>& archives,
                         const std::vector<ExpectedRecord>& records) {
    return LayOutFat(archives, records);
}

// Names a case of a parameterised test after the `name` field of its parameter.
struct ByName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& p) const {
        return p.param.name;
    }
};

// Whether two byte strings are equal; otherwise where they first differ.
::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected);

// The lines the messages of a run are printed as (texts: expected_texts.h).
inline std::string ConsoleWarningLine(const std::string& text) {
    return "Warning: " + text + "\n";
}
inline std::string ConsoleErrorLine(const std::string& text) {
    return "Error: " + text + "\n";
}
inline const std::string kCompleteLine = "Zelvor: " + kCompleteText + "\n";
inline const std::string kNothingReadLine = ConsoleErrorLine(kNothingReadText);
// The line after it, for a run in the current folder that refused `refused`
// archives.
std::string NothingReadHintLine(unsigned refused);
std::string DuplicateLines(const std::string& entryName, const std::string& archiveName);
// The line under a duplicate question that names the archive that keeps the name.
std::string KeptLine(const std::string& keptArchive);
// The line that sums up the `count` entries of no supported type of `archive`,
// `byExtension` their counts by extension ("md 1").
std::string UnsupportedLine(const std::string& archive, const std::string& byExtension,
                            std::uint64_t count = 1);

// A folder with one duplicate: a.big holds aB.txt; b.big holds A.FSH, then
// b!.txt (a duplicate of aB.txt), then a.fsh, which is added only when the
// question is answered OK.
enum class Answer { Ok, Cancel };
void PutDuplicateFolder(const ScopedTempDir& dir);
Bytes DuplicateFolderFat(Answer answer);
inline const std::string kDuplicateQuestion = DuplicateLines("b!.txt", "b.big") + KeptLine("a.big");

// The dialogue of a question asked on the console: what is accepted (before the
// first prompt and after an answer that is not understood), and the prompt.
inline const std::string kAcceptedAnswers =
    "Answer o or Enter (OK), c (Cancel), a (OK to all) or n (Cancel for all);\n"
    "--on-duplicate=ok|cancel answers without asking.\n";
// Said once the table is complete, for `count` duplicates answered OK without a
// question (`more`: after one was asked), and why.
std::string SummedOkLine(std::uint64_t count, const std::string& why, bool more = false);
// Why duplicates were answered OK without a question, by default, and the line
// for a run with one.
inline const std::string kDefaultOkWhy = "the default; see --on-duplicate";
inline const std::string kDefaultOkLine = SummedOkLine(1, kDefaultOkWhy);
// The line for `count` names of `lost` that `kept`, read earlier, overrides.
std::string OverrideLine(const std::string& kept, std::uint64_t count, const std::string& lost);
// The line for `count` names that `lost`, which loses most of what it holds,
// loses to `kept`.
std::string LossLine(const std::string& lost, std::uint64_t count, const std::string& kept);
// The line that follows the losses of `lost`: `count` of its `held` names and
// `winningName`, the name said to make it win (empty: none fits a slot).
std::string LosesMostLine(const std::string& lost, std::uint64_t count, std::uint64_t held,
                          const std::string& winningName);
// The line for `count` names that `archive` holds more than once.
std::string SelfDuplicateLine(const std::string& archive, std::uint64_t count);
// The one pair of the duplicate folder.
inline const std::string kDuplicateFolderPair = OverrideLine("a.big", 1, "b.big");
// Said after a Cancel in the duplicate folder: b.big's a.fsh is left out.
inline const std::string kSkippedLine = "Skipped: 1 entry of \"b.big\" left out after Cancel\n";
inline const std::string kPrompt = "OK, Cancel, OK to all or Cancel for all? [O/c/a/n] ";

}  // namespace zelvor
