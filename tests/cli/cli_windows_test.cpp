// zelvor-cli.exe under Windows: its arguments come through the wide API, so a
// folder named outside the ANSI code page, or one deeper than MAX_PATH, can be
// entered with -C, and list opens a fat named beyond the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/big_builder.h"
#include "tests/support/child_process_win32.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fat_image.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wide_file_win32.h"

namespace zelvor {

namespace {

const std::wstring kCli = Quoted(Widened(ZELVOR_CLI_EXE_PATH));

std::wstring CurrentDirectory() {
    std::wstring path(GetCurrentDirectoryW(0, nullptr), L'\0');
    path.resize(GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data()));
    return path;
}

// The path for the wide API without the MAX_PATH limit.
std::wstring Unlimited(const std::wstring& path) {
    return L"\\\\?\\" + path;
}

bool PutArchive(const std::wstring& folder) {
    return PutFile(Unlimited(folder + L"\\a.big"), BigBuilder().Add("x.fsh").Build());
}

// The size of `folder`'s fifa.fat, or -1 when there is none.
long long FatSize(const std::wstring& folder) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Unlimited(folder + L"\\fifa.fat").c_str(), GetFileExInfoStandard,
                              &data)) {
        return -1;
    }
    return static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// Runs zelvor-cli.exe -C `folder` from the test's folder; returns its exit
// status and leaves its first line of output in `line`.
int RunIn(const std::wstring& folder, std::string& line) {
    ChildProcess run(kCli + L" --on-duplicate=ok -C " + Quoted(folder));
    if (!run.started()) return -1;
    run.CloseInput();
    line = run.ReadLine();
    return run.Wait();
}

struct FolderCase {
    const char* name;
    std::wstring relative;  // folders below the test's, separated by "\"
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class CliFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(CliFolderTest, IsEnteredWithMinusC) {
    ScopedTempDir dir;
    const std::wstring base = CurrentDirectory();
    std::wstring folder = base;
    std::size_t from = 0;
    const std::wstring& relative = GetParam().relative;
    while (from <= relative.size()) {
        const std::size_t end = std::min(relative.find(L'\\', from), relative.size());
        folder += L"\\" + relative.substr(from, end - from);
        ASSERT_TRUE(CreateDirectoryW(Unlimited(folder).c_str(), nullptr));
        from = end + 1;
    }
    ASSERT_TRUE(PutArchive(folder));

    std::string line;
    EXPECT_EQ(RunIn(folder, line), 0);
    EXPECT_EQ(line, "Zelvor: " + kCompleteText);
    EXPECT_EQ(FatSize(folder), static_cast<long long>(fat_image::SizeWith(1)));

    // ScopedTempDir's clean-up cannot reach below MAX_PATH: go back up by hand.
    DeleteFileW(Unlimited(folder + L"\\fifa.fat").c_str());
    DeleteFileW(Unlimited(folder + L"\\a.big").c_str());
    while (folder.size() > base.size()) {
        RemoveDirectoryW(Unlimited(folder).c_str());
        folder.resize(folder.rfind(L'\\'));
    }
}

const std::wstring kFifty = std::wstring(50, L'd');

INSTANTIATE_TEST_SUITE_P(
    Folders, CliFolderTest,
    testing::Values(
        // ā and Cyrillic: outside code page 1252.
        FolderCase{"OutsideTheCodePage", L"game-\u0101-\u0441\u0442\u0430\u0434"},
        // Six levels of 50 characters: beyond MAX_PATH (260) from anywhere.
        FolderCase{"BeyondMaxPath", kFifty + L"\\" + kFifty + L"\\" + kFifty + L"\\" + kFifty +
                                        L"\\" + kFifty + L"\\" + kFifty}),
    [](const testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

TEST(CliListTest, OpensAFatNamedBeyondAscii) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is not 1252";
    ScopedTempDir dir;
    ASSERT_TRUE(PutFile(L"a.big", BigBuilder().Add("x.fsh").Build()));
    // é is in code page 1252, ā is not.
    ASSERT_TRUE(PutFile(L"saved-\u00e9.fat", LayOutFat({"a.big"}, {})));
    ASSERT_TRUE(PutFile(L"saved-\u0101.fat", LayOutFat({"a.big"}, {})));

    ChildProcess inCodePage(kCli + L" list saved-\u00e9.fat");
    ASSERT_TRUE(inCodePage.started());
    inCodePage.CloseInput();
    EXPECT_EQ(inCodePage.ReadLine(),
              "saved-\xC3\xA9.fat: 1612 bytes, 1 archive slots named, 0 records");
    EXPECT_EQ(inCodePage.Wait(), 0);

    // ā is opened through the wide API too, and shown as typed.
    ChildProcess lacking(kCli + L" list saved-\u0101.fat");
    ASSERT_TRUE(lacking.started());
    lacking.CloseInput();
    EXPECT_EQ(lacking.ReadLine(),
              "saved-\xC4\x81.fat: 1612 bytes, 1 archive slots named, 0 records");
    EXPECT_EQ(lacking.Wait(), 0);
}

TEST(CliWhichTest, FindsANameTypedBeyondAscii) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is not 1252";
    ScopedTempDir dir;
    // The entry's name in the bytes of code page 1252, as a Windows tool stores it.
    ASSERT_TRUE(PutFile(L"a.big", BigBuilder().Add("data/\xE9quipe.fsh").Build()));
    ChildProcess run(kCli);
    ASSERT_TRUE(run.started());
    run.CloseInput();
    ASSERT_EQ(run.Wait(), 0);

    ChildProcess which(kCli + L" which data/\u00e9quipe.fsh");
    ASSERT_TRUE(which.started());
    which.CloseInput();
    const std::string line = which.ReadLine();
    EXPECT_EQ(line.substr(0, 23), "data/\xC3\xA9quipe.fsh: hash ") << line;
    EXPECT_NE(line.find("; record 0: a.big, entry 0"), std::string::npos) << line;
    EXPECT_EQ(which.Wait(), 0);
}

}  // namespace

}  // namespace zelvor
