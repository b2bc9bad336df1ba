/*
 * Builds the table of damaged archives once and hands out references to it. Most rows come from
 * BigBuilder, some with a field overridden or the result cut short, and the rest are typed as raw
 * bytes. The expected offsets follow from the layout: a 16-byte header, then for each entry 8
 * bytes of numbers, its name and a NUL, then the data.
 */
#include "tests/support/damaged_archives.h"

#include <cctype>
#include <climits>

namespace zelvor {

using namespace std::string_view_literals;

// Each entry takes 8 + 7 + 1 = 16 bytes, so the second begins at byte 32. The cuts in the table
// count on names of this length.
Bytes TwoEntries() {
    return BigBuilder().Add("one.fsh").Add("two.fsh").Build();
}

namespace {

Bytes NameWithoutNul() {
    // 100 name bytes and no NUL among them; a NUL follows only after the field.
    Bytes bytes = BigBuilder().AddRaw(std::string(100, 'x'), 0, 0).Build();
    bytes.push_back(0);
    return bytes;
}

// The directory ends at 16 + 8 + 7 + 1 = 32. Dropping one byte leaves the name whole and takes
// only its NUL, hence the expected offset 31.
Bytes NameCutByTheEndOfTheFile() {
    const Bytes bytes = BigBuilder().AddRaw("cut.fsh", 0, 0).Build();
    return Truncated(bytes, bytes.size() - 1);
}

std::vector<DamagedArchive> MakeTable() {
    // Names for the third column, so that a row shows its outcome. Rows that are read leave out
    // the reason, offset and entry, which then keep their defaults.
    constexpr bool kRefused = true, kRead = false;
    // Literals with embedded zeros need the sv suffix, or the text would end at its first NUL. As
    // an example of the offsets, "a.fsh" fills bytes 16 to 29 and its ten data bytes end at 40.
    // With a count of 1000, entry 1 takes its numbers from bytes 30 to 37, and its name runs out
    // at byte 40.
    return {
        {"EmptyFile", {}, kRefused, 0, "empty: 0 bytes, where a header of 16 bytes starts", 0},
        {"MagicOnly", ToBytes("BIGF"), kRefused, 0, "ends at byte 4, inside the header of 16 bytes",
         4},
        {"HeaderCutShort", ToBytes("BIGF\0\0\0\0\0\0\0"sv), kRefused, 0,
         "ends at byte 11, inside the header of 16 bytes", 11},
        {"MagicOfAnotherFormat", BigBuilder().Magic("BIG4").Add("a.fsh").Build(), kRefused, 0,
         "starts with BIG4, not BIGF", 0},
        {"MagicLowerCase", BigBuilder().Magic("bigf").Build(), kRefused, 0,
         "starts with bigf, not BIGF", 0},
        {"MagicOffByOneByte", BigBuilder().Magic("BIGG").Build(), kRefused, 0,
         "starts with BIGG, not BIGF", 0},
        {"EndsInsideEntryNumbers", Truncated(TwoEntries(), 16 + 5), kRefused, 0,
         "ends inside entry 0 of 2 at byte 21", 21, 0},
        {"EndsInsideName", Truncated(TwoEntries(), 16 + 8 + 3), kRefused, 0,
         "ends inside the name of entry 0 of 2 at byte 27", 27, 0},
        {"EndsBeforeSecondEntry", Truncated(TwoEntries(), 16 + 16), kRefused, 0,
         "ends inside entry 1 of 2 at byte 32", 32, 1},
        {"NameCutByTheEndOfTheFile", NameCutByTheEndOfTheFile(), kRefused, 0,
         "ends inside the name of entry 0 of 1 at byte 31", 31, 0},
        {"NameWithoutNul", NameWithoutNul(), kRefused, 0,
         "the name of entry 0 of 1 at byte 24 has no NUL within 100 bytes", 24, 0},
        {"CountLargerThanTheFileHolds", BigBuilder().Add("a.fsh").EntryCount(1000).Build(),
         kRefused, 0, "ends inside the name of entry 1 of 1000 at byte 40", 40, 1},
        {"StartsLikeAZip", ToBytes("PK\x03\x04\x14\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv), kRefused, 0,
         "starts with PK\\x03\\x04, not BIGF", 0},
        // Two 9-byte entries: the file has room for exactly two.
        {"CountOneMoreThanTheFileHolds",
         BigBuilder().AddRaw("", 0, 0).AddRaw("", 0, 0).EntryCount(3).Build(), kRefused, 0,
         "ends inside entry 2 of 3 at byte 34", 34, 2},
        // The count fits the file, but the directory runs into the data.
        {"CountLargerThanTheDirectory",
         BigBuilder().Add("a.fsh", Bytes(64, 'd')).EntryCount(3).Build(), kRefused, 0,
         "ends inside the name of entry 1 of 3 at byte 94", 94, 1},
        {"HugeEntryCount", BigBuilder().Add("a.fsh").EntryCount(INT32_MAX).Build(), kRefused, 0,
         "ends inside the name of entry 1 of 2147483647 at byte 40", 40, 1},
        {"SignatureWithoutSize", BigBuilder().Add("a.fsh", ToBytes("\x10\xFB")).Build(), kRefused,
         0, "ends at byte 32, inside the compression header of entry 0 of 1's data", 32, 0},
        {"SignatureWithTwoSizeBytes",
         BigBuilder().Add("a.fsh", ToBytes("\x10\xFB\x01\x02")).Build(), kRefused, 0,
         "ends at byte 34, inside the compression header of entry 0 of 1's data", 34, 0},
        {"NegativeCountIsAnEmptyArchive", BigBuilder().Add("a.fsh").EntryCount(INT32_MIN).Build(),
         kRead, 0},
        {"ProbeOfOneByteIsNotCompressed", BigBuilder().Add("a.fsh", ToBytes("\x10")).Build(), kRead,
         1},
        {"ProbeBeyondTheEndIsNotCompressed", BigBuilder().AddRaw("a.fsh", 0x7FFFFFF0, 12).Build(),
         kRead, 1},
    };
}

}  // namespace

const std::vector<DamagedArchive>& DamagedArchives() {
    // Built on the first call, so code that asks for the table during static initialization still
    // finds it complete. Later calls return the same vector, and references into it stay valid.
    static const std::vector<DamagedArchive> table = MakeTable();
    return table;
}

// Each capital after the first character starts a new word, even next to another capital:
// "StartsLikeAZip" gives "starts-like-a-zip".
std::string SeedName(const DamagedArchive& archive) {
    std::string name;
    for (const char* p = archive.label; *p != '\0'; ++p) {
        // std::isupper and std::tolower are undefined for negative values, which a plain char may
        // have.
        const auto c = static_cast<unsigned char>(*p);
        if (std::isupper(c) && !name.empty()) name.push_back('-');
        name.push_back(static_cast<char>(std::tolower(c)));
    }
    return name;
}

// Stands in the namespace of its type so that argument-dependent lookup finds it.
void PrintTo(const DamagedArchive& archive, std::ostream* os) {
    *os << archive.label;
}

}  // namespace zelvor
