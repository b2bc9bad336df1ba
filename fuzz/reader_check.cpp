/*
 * Runs BigArchive on the given bytes through a real file and holds its outcome against what
 * ReadReference finds in the same bytes in memory. Both must agree on acceptance; an accepted
 * archive is then compared field by field, while a refusal must carry the exact text with the
 * path.
 */
#include "fuzz/reader_check.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "formats/big_archive.h"
#include "formats/format_error.h"
#include "fuzz/reference_reader.h"
#include "tests/support/expected_texts.h"

namespace zelvor {

namespace {

constexpr char kName[] = "input.big";

void CompareWithReference(const BigArchive& archive, const ReferenceArchive& expected) {
    FUZZ_CHECK(std::memcmp(archive.magic, "BIGF", 4) == 0, "magic kept as read");
    FUZZ_CHECK(archive.entryCount == expected.entryCount, "entry count");
    FUZZ_CHECK(archive.headerSize == expected.headerSize, "header size converted");
    // Without entries there is nothing more to compare, and the cast below would turn a negative
    // count into a huge size.
    if (archive.entryCount <= 0) return;
    FUZZ_CHECK(archive.entries.size() == static_cast<std::size_t>(archive.entryCount),
               "every entry kept");
    for (std::int32_t i = 0; i < archive.entryCount; ++i) {
        const BigEntry& got = archive.entries[i];
        const ReferenceArchiveEntry& want = expected.entries[static_cast<std::size_t>(i)];
        const std::string where = "entry " + std::to_string(i);
        // Must precede the name comparison, which reads got.name up to its NUL and would run past
        // the field without one.
        FUZZ_CHECK(std::memchr(got.name, 0, sizeof got.name) != nullptr,
                   where + ": name NUL-terminated within its field");
        FUZZ_CHECK(got.name == want.name, where + ": name");
        FUZZ_CHECK(got.offset == want.offset && got.size == want.size, where + ": offset, size");
        FUZZ_CHECK(got.compressed == want.compressed, where + ": compressed flag");
        FUZZ_CHECK(got.unpackedSize == want.unpackedSize, where + ": unpacked size");
        // The packed size has three bytes, so 0xFFFFFF is its largest value.
        FUZZ_CHECK(got.compressed == 0 || got.unpackedSize <= 0xFFFFFFu, where + ": 24-bit size");
    }
}

}  // namespace

void CheckReaderOn(const Bytes& bytes) {
    const std::filesystem::path path = ScratchFolder() / kName;
    FUZZ_CHECK(WriteBytes(path, bytes), "cannot write " + path.string());

    const ReferenceArchive expected = ReadReference(bytes);
    const std::string pathText = path.string();
    try {
        BigArchive archive(pathText.c_str());
        // A failure here aborts instead of throwing, so the handler below cannot take it for a
        // refusal.
        FUZZ_CHECK(expected.valid, "an archive that should be refused was read");
        CompareWithReference(archive, expected);
    } catch (const FormatError& error) {
        FUZZ_CHECK(!expected.valid, "a valid archive was refused: " + error.message());
        FUZZ_CHECK(error.message() == NotValidText("") + pathText,
                   "refusal text: " + error.message());
    }
}

}  // namespace zelvor
