// The file system of Windows.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/file_system.h"
#include "formats/replacement_file.h"

namespace zelvor {

namespace {

// The system's text for `error`, without the line end and the full stop.
std::string ErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = length > 0 ? std::string(text, length) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!result.empty() && (result.back() == '\r' || result.back() == '\n' ||
                               result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    return result.empty() ? "error " + std::to_string(error) : result;
}

// WIN32_MEMORY_RANGE_ENTRY and PrefetchVirtualMemory, which Windows has from
// version 8 on: it is looked up when first needed.
struct MemoryRange {
    void* address;
    SIZE_T bytes;
};
using PrefetchFunction = BOOL(WINAPI*)(HANDLE, ULONG_PTR, MemoryRange*, ULONG);

PrefetchFunction FindPrefetch() {
    static const auto prefetch = reinterpret_cast<PrefetchFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "PrefetchVirtualMemory")));
    return prefetch;
}

// How much of the file one view spans at most: little of a 32-bit process's
// address space.
constexpr std::int64_t kViewSpan = 64 << 20;

class WindowsInputFile final : public InputFile {
  public:
    WindowsInputFile(HANDLE handle, std::int64_t size, const char* path)
        : handle_(handle), size_(size), path_(path) {}
    ~WindowsInputFile() override {
        if (mapping_ != nullptr) CloseHandle(mapping_);
        CloseHandle(handle_);
    }
    WindowsInputFile(const WindowsInputFile&) = delete;
    WindowsInputFile& operator=(const WindowsInputFile&) = delete;

    std::int64_t size() const override { return size_; }

    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
        // One read at a time stays far below the 4 GiB that a ReadFile call can ask for.
        constexpr std::size_t kLargestRead = 1u << 30;
        std::size_t done = 0;
        while (done < count && offset >= 0) {
            const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
            const std::size_t ask = std::min(count - done, kLargestRead);
            OVERLAPPED position{};
            position.Offset = static_cast<DWORD>(at);
            position.OffsetHigh = static_cast<DWORD>(at >> 32);
            DWORD got = 0;
            if (!ReadFile(handle_, static_cast<unsigned char*>(buffer) + done,
                          static_cast<DWORD>(ask), &got, &position)) {
                const DWORD error = GetLastError();
                if (error == ERROR_HANDLE_EOF) break;  // at or past the end of the file
                throw ReadFailure(path_, ErrorText(error));
            }
            if (got == 0) break;  // the end of the file
            done += got;
        }
        return done;
    }

    // Windows cannot tell whether a read would wait: every read is prefetched.
    bool ReadIfCached(std::int64_t, void*, std::size_t) override { return false; }

    void Prefetch(std::span<const FileRange> ranges) override;

  private:
    const HANDLE handle_;
    const std::int64_t size_;
    const std::string path_;
    // The mapping of the file through which Prefetch asks for its pages, made
    // on first use; null until then, and for good when none is to be had.
    HANDLE mapping_ = nullptr;
    bool noMapping_ = false;
};

// The ranges are asked for through views of the file's mapping, whose pages
// are those of the system's file cache: PrefetchVirtualMemory has the memory
// manager read them all at once, and the reads that follow find them there.
void WindowsInputFile::Prefetch(std::span<const FileRange> ranges) {
    const PrefetchFunction prefetch = FindPrefetch();
    if (prefetch == nullptr || ranges.empty() || size_ <= 0 || noMapping_) return;
    if (mapping_ == nullptr) {
        mapping_ = CreateFileMappingA(handle_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        noMapping_ = mapping_ == nullptr;
        if (noMapping_) return;
    }
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::int64_t granularity = system.dwAllocationGranularity;

    // In file order, cut to the file's size, so that neighbours share a view.
    std::vector<FileRange> sorted;
    sorted.reserve(ranges.size());
    for (const FileRange& range : ranges) {
        if (range.offset < 0 || range.offset >= size_) continue;
        const std::int64_t end = std::min(size_, range.offset + std::int64_t(range.count));
        sorted.push_back({range.offset, static_cast<std::size_t>(end - range.offset)});
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const FileRange& a, const FileRange& b) { return a.offset < b.offset; });
    std::vector<MemoryRange> pieces;
    for (std::size_t first = 0; first < sorted.size();) {
        const std::int64_t viewStart = sorted[first].offset / granularity * granularity;
        std::size_t last = first;
        std::int64_t viewEnd = viewStart;
        for (; last < sorted.size(); ++last) {
            const std::int64_t end = sorted[last].offset + std::int64_t(sorted[last].count);
            if (last > first && end - viewStart > kViewSpan) break;
            viewEnd = std::max(viewEnd, end);
        }
        const auto* view = static_cast<const char*>(
            MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(viewStart >> 32),
                          static_cast<DWORD>(viewStart), static_cast<SIZE_T>(viewEnd - viewStart)));
        if (view == nullptr) return;
        pieces.clear();
        for (std::size_t i = first; i < last; ++i) {
            pieces.push_back({const_cast<char*>(view + (sorted[i].offset - viewStart)),
                              static_cast<SIZE_T>(sorted[i].count)});
        }
        prefetch(GetCurrentProcess(), pieces.size(), pieces.data(), 0);
        UnmapViewOfFile(view);
        first = last;
    }
}

class WindowsListing final : public DirectoryListing {
  public:
    WindowsListing(HANDLE handle, const WIN32_FIND_DATAW& first) : handle_(handle), found_(first) {}
    ~WindowsListing() override { FindClose(handle_); }
    WindowsListing(const WindowsListing&) = delete;
    WindowsListing& operator=(const WindowsListing&) = delete;

    bool Next(SystemName& name) override {
        while (hasFound_) {
            const std::wstring_view found(found_.cFileName);
            const bool dots = found == L"." || found == L"..";
            if (!dots) name.assign(found);
            hasFound_ = FindNextFileW(handle_, &found_) != 0;
            if (!dots) return true;
        }
        return false;
    }

  private:
    const HANDLE handle_;
    WIN32_FIND_DATAW found_;  // the entry that Next gives next
    bool hasFound_ = true;
};

// errno for an open of `path` that failed with `error`, as OpenInput tells it.
void SetErrnoOfOpen(const char* path, DWORD error) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        errno = EISDIR;
        return;
    }
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            errno = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            errno = EACCES;
            break;
        default:
            errno = EIO;
    }
}

class WindowsFileSystem final : public FileSystem {
  public:
    std::unique_ptr<InputFile> OpenInput(const char* path) override {
        // Others may read, write, rename and delete meanwhile: a look at an
        // archive or at "fifa.fat" never keeps another run from replacing the fat.
        HANDLE handle =
            CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {  // also a directory
            SetErrnoOfOpen(path, GetLastError());
            return nullptr;
        }
        // Only files on disk: not a console, printer or pipe behind a reserved name.
        LARGE_INTEGER size{};
        if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) {
            CloseHandle(handle);
            errno = 0;
            return nullptr;
        }
        try {
            return std::make_unique<WindowsInputFile>(handle, size.QuadPart, path);
        } catch (...) {
            CloseHandle(handle);
            throw;
        }
    }

    std::unique_ptr<DirectoryListing> ListDirectory(const char* pattern) override {
        const std::wstring widePattern(pattern, pattern + std::string_view(pattern).size());
        WIN32_FIND_DATAW first{};
        HANDLE handle = FindFirstFileW(widePattern.c_str(), &first);
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        try {
            return std::make_unique<WindowsListing>(handle, first);
        } catch (...) {
            FindClose(handle);
            throw;
        }
    }

    std::unique_ptr<OutputFile> ReplaceFile(const char* path) override {
        return std::make_unique<ReplacementFile>(path);
    }
};

}  // namespace

FileSystem& FileSystem::Default() {
    static WindowsFileSystem system;
    return system;
}

}  // namespace zelvor
