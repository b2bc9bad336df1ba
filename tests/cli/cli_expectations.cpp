/*
 * Builds the console lines and the fat that the tests compare a run of zelvor-cli with. The line
 * builders work from their arguments, apart from the hint of a run that read nothing, which looks
 * up the current folder. Each returned line ends in its newline, so lines can be joined with + as
 * kDuplicateQuestion does. PutDuplicateFolder and DuplicateFolderFat describe the same two
 * archives, so a change to one needs a matching change to the other.
 */
#include "tests/cli/cli_expectations.h"

#include <filesystem>

namespace zelvor {

::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
    // Stops at the first difference or at the end of the shorter string, so the two are equal only
    // if it stops at the end of both. For "abc" against "ab" it stops at 2, and the message says
    // 99 instead of (end).
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    if (at == actual.size() && at == expected.size()) return ::testing::AssertionSuccess();
    auto byteAt = [](const Bytes& bytes, std::size_t i) {
        return i < bytes.size() ? std::to_string(bytes[i]) : std::string("(end)");
    };
    return ::testing::AssertionFailure()
           << actual.size() << " bytes where " << expected.size()
           << " were expected; first difference at offset " << at << ": " << byteAt(actual, at)
           << " instead of " << byteAt(expected, at);
}

std::string DuplicateLines(const std::string& entryName, const std::string& archiveName) {
    return ConsoleWarningLine(DuplicateText(entryName, archiveName));
}

std::string UnsupportedLine(const std::string& archive, const std::string& byExtension,
                            std::uint64_t count) {
    return "Unsupported: " + archive + ": " + std::to_string(count) +
           (count == 1 ? " entry" : " entries") + " of no supported type (" + byExtension +
           "), left out\n";
}

std::string SummedOkLine(std::uint64_t count, const std::string& why, bool more) {
    // A count of 2 with `more` set gives "Answer: OK to 2 more duplicates (", then the reason.
    return "Answer: OK to " + std::to_string(count) + (more ? " more" : "") +
           (count == 1 ? " duplicate (" : " duplicates (") + why + ")\n";
}

namespace {

std::string Names(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " name" : " names");
}

}  // namespace

std::string KeptLine(const std::string& keptArchive) {
    return "Kept: the fat keeps this name from \"" + keptArchive + "\"\n";
}

std::string OverrideLine(const std::string& kept, std::uint64_t count, const std::string& lost) {
    return "Duplicates: " + kept + " overrides " + Names(count) + " of " + lost + "\n";
}

std::string LossLine(const std::string& lost, std::uint64_t count, const std::string& kept) {
    return "Duplicates: " + lost + " loses " + Names(count) + " to " + kept + "\n";
}

std::string LosesMostLine(const std::string& lost, std::uint64_t count, std::uint64_t held,
                          const std::string& winningName) {
    // The noun follows `held`, not `count`: 1 of 2 gives "loses 1 of its 2 names".
    const std::string line =
        "Duplicates: " + lost + " loses " + std::to_string(count) + " of its " + Names(held) + "; ";
    if (winningName.empty()) {
        return line +
               "a name of at most 15 characters that sorts before the archives it loses to would "
               "make it win\n";
    }
    return line + "renamed " + winningName + " it would win\n";
}

std::string SelfDuplicateLine(const std::string& archive, std::uint64_t count) {
    return "Duplicates: " + archive + " holds " + std::to_string(count) +
           (count == 1 ? " name" : " names") + " twice or more; the first of each is kept\n";
}

void PutDuplicateFolder(const ScopedTempDir& dir) {
    dir.Put("a.big", BigBuilder().Add("aB.txt", ToBytes("plain data")).Build());
    dir.Put("b.big", BigBuilder()
                         .Add("A.FSH", CompressedData(65536))
                         .Add("b!.txt", ToBytes("plain data"))
                         .Add("a.fsh", ToBytes("plain data"))
                         .Build());
}

Bytes DuplicateFolderFat(Answer answer) {
    using namespace known;
    // b!.txt gets no record, because aB.txt of a.big, read first, keeps their shared hash. Each
    // size is the unpacked one: 10 for "plain data", 65536 for A.FSH.
    std::vector<ExpectedRecord> records = {{kTxtPairHash, kTxtPairBucket, 0, 10, 0, 0},
                                           {kUpperFshHash, kUpperFshBucket, 0, 65536, 1, 1}};
    // a.fsh is entry 2 of b.big, after the duplicate, so a Cancel leaves it out while A.FSH, entry
    // 0, stays.
    if (answer == Answer::Ok) records.push_back({kLowerFshHash, kLowerFshBucket, 2, 10, 1, 0});
    return ExpectedFat({"a.big", "b.big"}, records);
}

std::string NothingReadHintLine(unsigned refused) {
    // Looked up on each call, so the call must come while the folder of the run is still the
    // current one.
    const std::string folder = std::filesystem::current_path().string();
    if (refused == 0) {
        return "Hint: " + folder +
               " holds no *.big archive; to work in the game's folder, give it with -C DIR\n";
    }
    if (refused == 1)
        return "Hint: the one archive of " + folder + " could not be read (see above)\n";
    return "Hint: none of the " + std::to_string(refused) + " archives of " + folder +
           " could be read (see above)\n";
}

}  // namespace zelvor
