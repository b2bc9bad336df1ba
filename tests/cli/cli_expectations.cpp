#include "tests/cli/cli_expectations.h"

#include <cstring>

Bytes ExpectedFat(const std::vector<std::string>& archives,
                  const std::vector<ExpectedRecord>& records) {
    Bytes out = ToBytes("BFAT");
    AppendLittleEndian32(out, 142434);
    AppendLittleEndian32(out, 99);
    for (std::size_t slot = 0; slot < 99; ++slot) {
        unsigned char bytes[16] = {'z', 'e', 'l', 'v', 'o', 'r'};
        if (slot < archives.size()) {
            std::memcpy(bytes, archives[slot].c_str(), archives[slot].size() + 1);
        }
        out.insert(out.end(), bytes, bytes + 16);
    }
    AppendLittleEndian32(out, 0xFFFFFFFF);
    AppendLittleEndian32(out, 20);
    AppendLittleEndian32(out, static_cast<std::uint32_t>(records.size()));
    for (const ExpectedRecord& r : records) {
        AppendLittleEndian32(out, r.nameHash);
        AppendLittleEndian32(out, r.bucket);
        AppendLittleEndian32(out, r.entryIndex);
        AppendLittleEndian32(out, r.unpackedSize);
        out.push_back(r.archiveIndex);
        out.push_back(r.compressed);
        out.push_back(0);
        out.push_back(0);
    }
    AppendLittleEndian32(out, 0xFFFFFFFF);
    return out;
}

::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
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
    return "Warning: Could not add file \"" + entryName + "\" from \"" + archiveName +
           "\". File already exists in fat.\nPress Cancel to skip processing rest of big file.\n";
}

std::string UnsupportedLine(const std::string& entryName, const std::string& extension) {
    return "Warning: Unsupported file type: " + entryName + " (type=" + extension + ")\n";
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
    std::vector<ExpectedRecord> records = {{kTxtPairHash, kTxtPairBucket, 0, 10, 0, 0},
                                           {kUpperFshHash, kUpperFshBucket, 0, 65536, 1, 1}};
    if (answer == Answer::Ok) records.push_back({kLowerFshHash, kLowerFshBucket, 2, 10, 1, 0});
    return ExpectedFat({"a.big", "b.big"}, records);
}
