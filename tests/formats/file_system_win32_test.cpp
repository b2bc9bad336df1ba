// The Windows file's reads from views of its mapping: the same bytes as
// ReadFile gives, across views and at the end of the file, and a page that
// cannot be read in (here: of a file shortened under the view) is read as
// ReadFile reads it, never a crash.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/big_archive.h"
#include "formats/file_system.h"
#include "formats/format_error.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

// A file of `size` bytes, a hole but for `bytes` at `at` (Wine's files are
// sparse Linux files).
void PutSparse(const char* path, std::int64_t size, std::int64_t at, const Bytes& bytes) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER position{};
    position.QuadPart = size;
    ASSERT_TRUE(SetFilePointerEx(file, position, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    position.QuadPart = at;
    ASSERT_TRUE(SetFilePointerEx(file, position, nullptr, FILE_BEGIN));
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

std::vector<unsigned char> Read(InputFile& file, std::int64_t offset, std::size_t count) {
    std::vector<unsigned char> bytes(count);
    bytes.resize(file.ReadAt(offset, bytes.data(), count));
    return bytes;
}

TEST(FileSystemWin32Test, ViewsGiveTheBytesThatReadFileGives) {
    // A view's span (256 MiB in a 32-bit process, 1 GiB in a 64-bit one) and
    // a bit: a read crosses from one view into the next, another the end of
    // the file.
    ScopedTempDir dir;
    constexpr std::int64_t kBoundary =
        sizeof(void*) == 4 ? std::int64_t{256} << 20 : std::int64_t{1} << 30;
    constexpr std::int64_t kSize = kBoundary + (1 << 20) + 7;
    Bytes marks;
    for (int i = 0; i < 200; ++i) marks.push_back(static_cast<unsigned char>(i * 7 + 1));
    PutSparse("a.big", kSize, kBoundary - 100, marks);
    const std::unique_ptr<InputFile> viewed = FileSystem::Default().OpenInput("a.big");
    const std::unique_ptr<InputFile> plain = FileSystem::Default().OpenInput("a.big");
    ASSERT_TRUE(viewed && plain);
    viewed->ReadInPieces();
    const struct {
        std::int64_t offset;
        std::size_t count;
    } reads[] = {{0, 16},           {kBoundary - 150, 100}, {kBoundary - 60, 120},
                 {kBoundary, 5},    {kBoundary - 100, 0},   {kSize - 3, 10},
                 {kSize, 5},        {kSize + 4096, 5},      {12, 3 << 20},
                 {kBoundary - 1, 2}};
    for (const auto& read : reads) {
        EXPECT_EQ(Read(*viewed, read.offset, read.count), Read(*plain, read.offset, read.count))
            << read.offset << " " << read.count;
    }
    EXPECT_EQ(Read(*viewed, kBoundary - 100, 200), std::vector<unsigned char>(marks));
}

// Under Wine a Windows program can start a Linux one, which can shorten a
// file that Windows keeps whole while it is mapped (SetEndOfFile fails there).
// Empty when done, else what failed.
std::string Shorten(const char* path, std::int64_t size) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    char fullPath[MAX_PATH];
    const DWORD length = GetFullPathNameA(path, MAX_PATH, fullPath, nullptr);
    const std::wstring full(fullPath, fullPath + length);
    char* name = unixName(full.c_str());
    if (name == nullptr) return std::string("no Unix name for ") + fullPath;
    std::string command = "/usr/bin/truncate -s " + std::to_string(size) + " " + name;
    HeapFree(GetProcessHeap(), 0, name);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return command + ": not started, error " + std::to_string(GetLastError());
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine's handle of a Linux process does not tell when it ends: the file does.
    std::int64_t now = -1;
    for (int wait = 0; wait < 3000 && now != size; ++wait) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return command + ": no size";
        now = std::int64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
        if (now != size) Sleep(10);
    }
    return now == size ? "" : command + ": size " + std::to_string(now);
}

bool UnderWine() {
    return GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name") != nullptr;
}

TEST(FileSystemWin32Test, PageThatCannotBeReadInIsReadAsReadFileReadsIt) {
    if (!UnderWine() || GetFileAttributesA("Z:\\usr\\bin\\truncate") == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "a mapped file is shortened here by a Linux program, under Wine only";
    }
    ScopedTempDir dir;
    Bytes bytes(256 * 1024);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i % 251);
    dir.Put("a.big", bytes);
    const std::unique_ptr<InputFile> file = FileSystem::Default().OpenInput("a.big");
    ASSERT_TRUE(file);
    file->ReadInPieces();
    ASSERT_EQ(Read(*file, 0, 8), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8));
    ASSERT_EQ(Shorten("a.big", 8192), "");
    // The page beyond the new end cannot be read in: the file ends there now.
    EXPECT_EQ(Read(*file, 100000, 64), std::vector<unsigned char>());
    EXPECT_EQ(Read(*file, 8000, 400),
              std::vector<unsigned char>(bytes.begin() + 8000, bytes.begin() + 8192));
}

// The real file system, but each archive is shortened to `cut` bytes once its
// directory is read, when its probes are about to be read; `views` tells
// whether the file reads from views.
class ShortenedAfterDirectory final : public FileSystemWrapper {
  public:
    ShortenedAfterDirectory(std::int64_t cut, bool views)
        : FileSystemWrapper(FileSystem::Default()), cut_(cut), views_(views) {}
    std::unique_ptr<InputFile> OpenInput(const char* path) override {
        return std::make_unique<File>(target().OpenInput(path), path, cut_, views_);
    }

  private:
    class File final : public InputFile {
      public:
        File(std::unique_ptr<InputFile> file, std::string path, std::int64_t cut, bool views)
            : file_(std::move(file)), path_(std::move(path)), cut_(cut), views_(views) {}
        std::int64_t size() const override { return file_->size(); }
        std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
            return file_->ReadAt(offset, buffer, count);
        }
        bool ReadIfCached(std::int64_t offset, void* buffer, std::size_t count) override {
            return file_->ReadIfCached(offset, buffer, count);
        }
        void Prefetch(std::span<const FileRange> ranges) override {
            if (!shortened_) {
                EXPECT_EQ(Shorten(path_.c_str(), cut_), "");
                shortened_ = true;
            }
            file_->Prefetch(ranges);
        }
        void ReadInPieces() override {
            if (views_) file_->ReadInPieces();
        }

      private:
        const std::unique_ptr<InputFile> file_;
        const std::string path_;
        const std::int64_t cut_;
        const bool views_;
        bool shortened_ = false;
    };

    const std::int64_t cut_;
    const bool views_;
};

// What reading `bytes` as an archive gives, shortened to `cut` bytes after
// its directory.
std::string Outcome(const Bytes& bytes, std::int64_t cut, bool views) {
    ScopedTempDir dir;
    dir.Put("a.big", bytes);
    ShortenedAfterDirectory files(cut, views);
    try {
        BigArchive archive("a.big", files);
        std::string probes;
        for (std::int32_t i = 0; i < archive.entryCount; ++i) {
            const BigEntry entry = archive.entries[i];
            probes +=
                std::to_string(entry.compressed) + ":" + std::to_string(entry.unpackedSize) + " ";
        }
        return probes;
    } catch (const FormatError& error) {
        return error.message();
    }
}

TEST(FileSystemWin32Test, ArchiveShortenedUnderItsViewIsReadAsWithReadFile) {
    if (!UnderWine() || GetFileAttributesA("Z:\\usr\\bin\\truncate") == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "a mapped file is shortened here by a Linux program, under Wine only";
    }
    BigBuilder builder;
    for (int i = 0; i < 300; ++i) {
        Bytes data = i % 3 == 0 ? CompressedData(1000 + i, 3000) : Bytes(3000, 'x');
        builder.Add("data/" + std::to_string(i) + ".fsh", std::move(data));
    }
    const Bytes bytes = builder.Build();
    for (const std::int64_t cut : {std::int64_t{20000}, std::int64_t(bytes.size()) / 2}) {
        const std::string withReadFile = Outcome(bytes, cut, false);
        EXPECT_EQ(Outcome(bytes, cut, true), withReadFile) << cut;
        EXPECT_NE(withReadFile, Outcome(bytes, std::int64_t(bytes.size()), false)) << cut;
    }
}

}  // namespace

}  // namespace zelvor
