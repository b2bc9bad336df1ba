// The names of archives beyond ASCII: a folder gives the same fat on POSIX
// systems as on Windows, where the game opens the archives named in the fat
// through the ANSI code page. On POSIX a name in UTF-8 is stored in
// Windows-1252; on Windows the real (wide) name is converted without best fit.
// Either way a name that the code page cannot hold exactly is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/directory_search.h"
#include "run/regeneration.h"
#include "run/utf8.h"
#include "run/windows_1252.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fat_image.h"
#include "tests/support/recording_view.h"
#include "tests/support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zelvor {

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string Unheld(const std::string& shown, const char* code) {
    return WarningLine(UnheldCharacterText(shown, code));
}

// The slot texts of the fat in the current folder, up to their NUL.
Lines Slots(std::size_t count) {
    const FatImage fat = ReadFatImage(ReadFile("fifa.fat"));
    if (!fat.wellFormed) return {};
    return Lines(fat.slots.begin(), fat.slots.begin() + static_cast<std::ptrdiff_t>(count));
}

// A file named by its UTF-8 name, whatever the platform's own encoding of names.
void PutNamed(const char8_t* utf8Name, const Bytes& bytes) {
    std::ofstream out(fs::path(utf8Name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Under Wine the ANSI code page follows LC_ALL; the tests pin C.UTF-8, which
// gives 1252.
bool SlotsAreWindows1252() {
    return SlotCodePage() == 1252;
}

TEST(Windows1252Test, DecodesOnlyValidUtf8) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
    EXPECT_EQ(DecodeUtf8(""), std::u32string());
    for (const char* invalid : {"\xE9", "\xC3", "\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                                "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xC3\xA9\xFF"}) {
        EXPECT_FALSE(DecodeUtf8(invalid)) << testing::PrintToString(std::string(invalid));
    }
}

TEST(Windows1252Test, BytesAsWindowsConvertsWithoutBestFit) {
    const struct {
        char32_t character;
        int byte;  // -1: the code page lacks it
    } rows[] = {
        {U'a', 'a'},  {0x7F, 0x7F},  {0x20AC, 0x80}, {0x81, 0x81}, {0x8D, 0x8D},
        {0x9D, 0x9D}, {0x178, 0x9F}, {0xA0, 0xA0},   {0xE9, 0xE9}, {0xFF, 0xFF},
        {0x80, -1},   {0x9F, -1},    {0x101, -1},    {0x441, -1},  {0x1F600, -1},
    };
    for (const auto& row : rows) {
        const std::optional<unsigned char> byte = Windows1252ByteOf(row.character);
        EXPECT_EQ(byte ? int{*byte} : -1, row.byte) << "U+" << std::hex << unsigned(row.character);
    }
}

TEST(Windows1252Test, UpperCaseOfItsLetters) {
    const std::pair<char32_t, char32_t> rows[] = {
        {U'a', U'A'},   {U'Z', U'Z'},   {0xE9, 0xC9},   {0xFE, 0xDE},   {0xF7, 0xF7}, {0xFF, 0x178},
        {0x161, 0x160}, {0x153, 0x152}, {0x17E, 0x17D}, {0x192, 0x191}, {0xDF, 0xDF}, {0xB5, 0xB5},
    };
    for (const auto& [lower, upper] : rows) {
        EXPECT_EQ(UpperCaseOf(lower), upper) << "U+" << std::hex << unsigned(lower);
    }
}

// On both platforms: slot names compare as Windows compares file names.
TEST(ArchiveNamesTest, SlotNameKeysIgnoreLetterCase) {
    EXPECT_EQ(SlotNameKey("Stadium.BIG"), SlotNameKey("sTADIUM.big"));
    EXPECT_NE(SlotNameKey("a.big"), SlotNameKey("b.big"));
    EXPECT_NE(SlotNameKey("\xDF.big"), SlotNameKey("SS.big"));  // ß
    if (!SlotsAreWindows1252()) GTEST_SKIP() << "the ANSI code page is not 1252";
    EXPECT_EQ(SlotNameKey("\xE9t\xE9.big"), SlotNameKey("\xC9T\xC9.big"));        // été, ÉTÉ
    EXPECT_EQ(SlotNameKey("\x9A\x9C\x9E\xFF"), SlotNameKey("\x8A\x8C\x8E\x9F"));  // šœžÿ
    EXPECT_NE(SlotNameKey("\x81"), SlotNameKey("\x8D"));
    EXPECT_NE(SlotNameKey("\xB5"), SlotNameKey("M"));  // µ
}

// Archives that were disabled by renaming keep an 8.3 short name ending in
// ".BIG" on Windows; they must not be taken.
TEST(ArchiveNamesTest, OnlyNamesEndingInDotBigAreTaken) {
    ScopedTempDir dir;
    for (const char* name : {"a.bigold", "b.big_", "x.bigger", "c.big.bak", "d.Big"}) {
        dir.Put(name, BigBuilder().Add(std::string(name) + ".dat").Build());
    }
    RecordingView view;
    EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
    EXPECT_EQ(view.MessageLines(), Lines{kComplete});
    EXPECT_EQ(Slots(2), (Lines{"d.Big", "zelvor"}));
}

TEST(ArchiveNamesTest, NamesTheCodePageLacksAreRefusedAndNamed) {
    if (!SlotsAreWindows1252()) GTEST_SKIP() << "the ANSI code page is not 1252";
    ScopedTempDir dir;
    for (const char8_t* name : {u8"a.big", u8"ā.big", u8"ă.big", u8"é.big"}) {
        PutNamed(name, BigBuilder().Add("same.dat").Build());
    }
    RecordingView view;
    EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
#ifdef _WIN32
    // Windows shows names in the code page: what it lacks shows as "?".
    const std::string a = "?.big", b = "?.big", e = "\xE9.big";
#else
    const std::string a = "\xC4\x81.big", b = "\xC4\x83.big", e = "\xC3\xA9.big";
#endif
    // In the order of Windows: é (as É, U+00C9) comes before ā (as Ā, U+0100).
    EXPECT_EQ(view.MessageLines(), (Lines{DuplicateLine("same.dat", e), Unheld(a, "U+0101"),
                                          Unheld(b, "U+0103"), kComplete}));
    EXPECT_EQ(Slots(3), (Lines{"a.big", "\xE9.big", "zelvor"}));
}

#ifndef _WIN32
// The POSIX half: names as the user sees them in messages and labels, the
// slots in Windows-1252, the length limit counted in those bytes.
TEST(ArchiveNamesTest, Utf8NamesGetWindows1252Slots) {
    ScopedTempDir dir;
    dir.Put("stad\xC3\xA9.big", BigBuilder().Add("x.fsh").Build());
    dir.Put(
        "\xE2\x82\xAC"
        "uro_12345.big",
        BigBuilder().Add("y.fsh").Build());  // 15 bytes in 1252
    dir.Put("\xD1\x81\xD1\x82\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE\xD0\xBD.big", BigBuilder().Build());
    RecordingView view;
    EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
    EXPECT_EQ(view.calls,
              (Lines{
                  "archive: stad\xC3\xA9.big (loading)",
                  "file: ",
                  "archive: stad\xC3\xA9.big",
                  "file: x.fsh",
                  "repaint",
                  Unheld("\xD1\x81\xD1\x82\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE\xD0\xBD.big", "U+0441"),
                  "archive: \xE2\x82\xAC"
                  "uro_12345.big (loading)",
                  "file: ",
                  "archive: \xE2\x82\xAC"
                  "uro_12345.big",
                  "file: y.fsh",
                  "repaint",
                  "archive: ",
                  "file: ",
                  kComplete,
              }));
    EXPECT_EQ(Slots(3), (Lines{"stad\xE9.big",
                               "\x80"
                               "uro_12345.big",
                               "zelvor"}));
}

TEST(ArchiveNamesTest, NamesThatAreNotUtf8AreTakenByteForByte) {
    ScopedTempDir dir;
    dir.Put("\xE9t\xE9.big", BigBuilder().Add("x.fsh").Build());
    dir.Put("\xC3\xA9\xFF.big", BigBuilder().Add("y.fsh").Build());
    RecordingView view;
    EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
    EXPECT_EQ(view.MessageLines(), Lines{kComplete});
    EXPECT_EQ(Slots(3), (Lines{"\xC3\xA9\xFF.big", "\xE9t\xE9.big", "zelvor"}));
}

// Two names whose slots Windows takes for one file, letter case aside: the
// later one is refused and takes no slot, so the game never reads one archive
// for the other's records. Each case: the name read first, its twin, the slot
// bytes both would have.
TEST(ArchiveNamesTest, TwinSlotNamesAreRefused) {
    const struct {
        const char* first;
        const char* twin;
        const char* slot;
    } rows[] = {
        {"stad\xC3\xA9.big", "stad\xE9.big", "stad\xE9.big"},  // é in UTF-8 and in Latin-1
        {"\x81.big", "\xC2\x81.big", "\x81.big"},              // raw 0x81 and U+0081 in UTF-8
        {"A.big", "a.big", "A.big"},
        {"\xC3\x89T\xC3\x89.big", "\xC3\xA9t\xC3\xA9.big", "\xC9T\xC9.big"},  // ÉTÉ, été
        {"\x8A.big", "\xC5\xA1.big", "\x8A.big"},  // Š as a raw byte, š in UTF-8
        {"\xFF.big", "\xC5\xB8.big", "\xFF.big"},  // ÿ as a raw byte, Ÿ in UTF-8
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.twin)));
        ScopedTempDir dir;
        dir.Put(row.first, BigBuilder().Add("one.txt").Build());
        dir.Put(row.twin, BigBuilder().Add("two.txt").Build());
        dir.Put("0.big", BigBuilder().Add("three.txt").Build());
        RecordingView view;
        EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
        EXPECT_EQ(view.MessageLines(),
                  (Lines{WarningLine(TwinNameText(row.twin, row.first)), kComplete}));
        EXPECT_EQ(Slots(3), (Lines{"0.big", row.slot, "zelvor"}));
        EXPECT_EQ(ReadFatImage(ReadFile("fifa.fat")).records.size(), 2u);
    }
}

// Letters without a capital of their own in the code page, or whose capital
// it lacks, name other files than the letters they resemble.
TEST(ArchiveNamesTest, NamesThatOnlyResembleEachOtherAreNoTwins) {
    ScopedTempDir dir;
    for (const char* name :
         {"\xC3\x9F.big", "SS.big", "\xC2\xB5.big", "M.big", "i.big", "\xC4\xB0.big"}) {
        dir.Put(name, BigBuilder().Build());
    }
    RecordingView view;
    EXPECT_EQ(RunRegeneration(view), RunOutcome::FatWritten);
    EXPECT_EQ(view.MessageLines(), (Lines{Unheld("\xC4\xB0.big", "U+0130"), kComplete}));
    EXPECT_EQ(Slots(5), (Lines{"i.big", "M.big", "SS.big", "\xB5.big", "\xDF.big"}));
}

// Windows orders names by their letters in upper case: "éa" before "Émod".
TEST(ArchiveNamesTest, OrderFoldsTheLettersOfWindows1252) {
    ScopedTempDir dir;
    for (const char* name : {"\xC3\x89mod.big",
                             "\xC3\xA9"
                             "a.big",
                             "f.big", "\xC3\xBF.big", "\xC5\xA0.big", "z.big"}) {
        dir.Put(name, BigBuilder().Build());
    }
    RecordingView view;
    RunRegeneration(view);
    EXPECT_EQ(Slots(6), (Lines{"f.big", "z.big",
                               "\xE9"
                               "a.big",
                               "\xC9mod.big", "\x8A.big", "\xFF.big"}));
}
#endif

}  // namespace

}  // namespace zelvor
