// The file system of Windows.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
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

// How much of the file one view spans at most: an eighth of a 32-bit
// process's address space, enough for a whole archive of an install (whose
// data a run probes in any order); where that much is not free in one piece,
// kSmallViewSpan.
constexpr std::int64_t kViewSpan =
    sizeof(void*) == 4 ? std::int64_t{256} << 20 : std::int64_t{1} << 30;
constexpr std::int64_t kSmallViewSpan = 16 << 20;

// A copy out of a view of a file's mapping. Touching a page of the view has
// the memory manager read it in; where that fails (a read error of the device,
// a network drive that has gone away, a file shortened by another program),
// the system raises an in-page error in the thread that touched it. A handler
// of the whole process turns that exception, when it hits the range that a
// copy of this thread is reading, into a jump back to the copy, which then
// says it failed.
struct GuardedRange {
    const unsigned char* begin;
    const unsigned char* end;
    void* landing[5];  // for __builtin_setjmp and __builtin_longjmp
};

// The thread-local slot that holds the range this thread's copy is reading,
// or null (the system's own: reading it allocates nothing, also in a handler).
DWORD guardedSlot = TLS_OUT_OF_INDEXES;

LONG CALLBACK InPageHandler(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    auto* const range = static_cast<GuardedRange*>(TlsGetValue(guardedSlot));
    // An in-page error, or (as Wine may report a page that cannot be read in)
    // an access violation, within a view that is mapped and readable.
    const bool pageFault = record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR ||
                           record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION;
    if (range == nullptr || !pageFault || record.NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const auto* address = reinterpret_cast<const unsigned char*>(record.ExceptionInformation[1]);
    if (address < range->begin || address >= range->end) return EXCEPTION_CONTINUE_SEARCH;
    TlsSetValue(guardedSlot, nullptr);
    __builtin_longjmp(range->landing, 1);
}

// Whether the handler is in place (from the first call on).
bool Guarded() {
    static const bool guarded = [] {
        guardedSlot = TlsAlloc();
        return guardedSlot != TLS_OUT_OF_INDEXES &&
               AddVectoredExceptionHandler(1, InPageHandler) != nullptr;
    }();
    return guarded;
}

// Copies `count` bytes of a view at `from` to `to`; false where a page of
// them could not be read in.
__attribute__((noinline)) bool CopyFromView(void* to, const unsigned char* from,
                                            std::size_t count) {
    if (!Guarded()) return false;
    GuardedRange range{from, from + count, {}};
    if (__builtin_setjmp(range.landing) != 0) return false;
    TlsSetValue(guardedSlot, &range);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, from, count);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    TlsSetValue(guardedSlot, nullptr);
    return true;
}

class WindowsInputFile final : public InputFile {
  public:
    WindowsInputFile(HANDLE handle, std::int64_t size, const char* path)
        : handle_(handle), size_(size), path_(path) {}
    ~WindowsInputFile() override {
        if (view_ != nullptr) UnmapViewOfFile(view_);
        if (mapping_ != nullptr) CloseHandle(mapping_);
        CloseHandle(handle_);
    }
    WindowsInputFile(const WindowsInputFile&) = delete;
    WindowsInputFile& operator=(const WindowsInputFile&) = delete;

    std::int64_t size() const override { return size_; }

    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
        std::size_t done = 0;
        if (inPieces_ && offset >= 0) done = CopyFromViews(offset, buffer, count);
        if (done < count) {
            done += ReadFromFile(offset + std::int64_t(done),
                                 static_cast<unsigned char*>(buffer) + done, count - done);
        }
        return done;
    }

    // Windows cannot tell whether a read would wait: the reads are prefetched
    // instead (Prefetch).
    bool ReadIfCached(std::int64_t, void*, std::size_t) override { return false; }

    void Prefetch(std::span<const FileRange> ranges) override;

    void ReadInPieces() override { inPieces_ = true; }

  private:
    // ReadAt through ReadFile, a system call a read.
    std::size_t ReadFromFile(std::int64_t offset, unsigned char* buffer, std::size_t count) {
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
            if (!ReadFile(handle_, buffer + done, static_cast<DWORD>(ask), &got, &position)) {
                const DWORD error = GetLastError();
                if (error == ERROR_HANDLE_EOF) break;  // at or past the end of the file
                throw ReadFailure(path_, ErrorText(error));
            }
            if (got == 0) break;  // the end of the file
            done += got;
        }
        return done;
    }

    // Copies what the views of the file hold of the `count` bytes at `offset`
    // (all but what lies beyond the size the file had when it was mapped) and
    // returns how many. A view spans kViewSpan bytes of the file at most and
    // another is mapped where a read goes beyond it. Where a page cannot be read
    // in, it stops there and the views are not used again: ReadFile then
    // reads the rest and fails as it fails, or finds where the file ends now.
    std::size_t CopyFromViews(std::int64_t offset, void* buffer, std::size_t count) {
        std::size_t done = 0;
        while (done < count) {
            const std::int64_t at = offset + std::int64_t(done);
            if (!Map() || at >= mappedSize_) break;
            if (view_ == nullptr || at < viewStart_ || at >= viewEnd_) {
                if (!MapViewAt(at)) break;
            }
            const std::size_t piece =
                static_cast<std::size_t>(std::min<std::int64_t>(count - done, viewEnd_ - at));
            if (!CopyFromView(static_cast<unsigned char*>(buffer) + done, view_ + (at - viewStart_),
                              piece)) {
                inPieces_ = false;
                break;
            }
            done += piece;
        }
        return done;
    }

    // Makes the file's mapping, once; false when there is none to be had.
    bool Map() {
        if (mapping_ != nullptr || noMapping_) return mapping_ != nullptr;
        LARGE_INTEGER now{};
        // An empty file has no mapping; a file that has grown is read to the
        // size it had when it was opened, as ReadFile reads it.
        if (size_ > 0 && GetFileSizeEx(handle_, &now)) {
            mapping_ = CreateFileMappingA(handle_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        }
        noMapping_ = mapping_ == nullptr;
        if (noMapping_) return false;
        mappedSize_ = std::min(size_, std::int64_t{now.QuadPart});
        SYSTEM_INFO system{};
        GetSystemInfo(&system);
        granularity_ = system.dwAllocationGranularity;
        return true;
    }

    // Maps the view of the file in which `at` lies.
    bool MapViewAt(std::int64_t at) {
        if (view_ != nullptr) UnmapViewOfFile(view_);
        view_ = nullptr;
        const std::int64_t start = at / granularity_ * granularity_;
        std::int64_t end = 0;
        for (const std::int64_t span : {kViewSpan, kSmallViewSpan}) {
            end = std::min(mappedSize_, start + span);
            view_ = static_cast<const unsigned char*>(
                MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(start >> 32),
                              static_cast<DWORD>(start), static_cast<SIZE_T>(end - start)));
            if (view_ != nullptr) break;
        }
        if (view_ == nullptr) {
            inPieces_ = false;
            return false;
        }
        viewStart_ = start;
        viewEnd_ = end;
        return true;
    }

    const HANDLE handle_;
    const std::int64_t size_;
    const std::string path_;
    // The mapping of the file, made on first use by a read from its views or by
    // Prefetch; null until then, and for good when none is to be had.
    HANDLE mapping_ = nullptr;
    bool noMapping_ = false;
    std::int64_t mappedSize_ = 0;   // how much of the file the mapping holds
    std::int64_t granularity_ = 1;  // where a view can start
    // Whether the reads copy from views (ReadInPieces, until a view fails).
    bool inPieces_ = false;
    // When the last Prefetch was told its batch, and how many ranges it held.
    static constexpr double kAtHandSeconds = 10e-6;  // the most a range takes when cached
    double batchStart_ = 0;
    std::size_t batchRanges_ = 0;
    const unsigned char* view_ = nullptr;  // of the bytes from viewStart_ to viewEnd_
    std::int64_t viewStart_ = 0;
    std::int64_t viewEnd_ = 0;
};

// Seconds on a steady clock.
double Seconds() {
    static const double frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) / frequency;
}

// Whether the last batch of reads found its pages at hand; the first batch of
// a run is prefetched.
std::atomic<bool> lastBatchAtHand{false};

// The ranges are asked for through views of the file's mapping, whose pages
// are those of the system's file cache: PrefetchVirtualMemory has the memory
// manager read them all at once, and the reads that follow find them there.
// Windows cannot tell beforehand whether they are cached, and asking costs a
// system call a range (under Wine a madvise each: a sixth of a warm run), so a
// batch is asked for only when the one before it took longer than pages at
// hand take: a run after a boot asks for every batch, a warm one for few.
void WindowsInputFile::Prefetch(std::span<const FileRange> ranges) {
    const double now = Seconds();
    if (batchRanges_ > 0) {
        lastBatchAtHand = now - batchStart_ < kAtHandSeconds * static_cast<double>(batchRanges_);
    }
    batchStart_ = now;
    batchRanges_ = ranges.size();
    if (lastBatchAtHand) return;
    const PrefetchFunction prefetch = FindPrefetch();
    if (prefetch == nullptr || ranges.empty() || !Map()) return;

    // In file order, cut to the mapping's size, so that neighbours share a view.
    std::vector<FileRange> sorted;
    sorted.reserve(ranges.size());
    for (const FileRange& range : ranges) {
        if (range.offset < 0 || range.offset >= mappedSize_) continue;
        const std::int64_t end = std::min(mappedSize_, range.offset + std::int64_t(range.count));
        sorted.push_back({range.offset, static_cast<std::size_t>(end - range.offset)});
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const FileRange& a, const FileRange& b) { return a.offset < b.offset; });
    std::vector<MemoryRange> pieces;
    for (std::size_t first = 0; first < sorted.size();) {
        const std::int64_t viewStart = sorted[first].offset / granularity_ * granularity_;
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
void SetErrnoOfOpen(const wchar_t* path, DWORD error) {
    const DWORD attributes = GetFileAttributesW(path);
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

// `path` in UTF-16 from code page `codePage`; nothing when its bytes are no
// text there (no file has such a name).
std::optional<std::wstring> WideOf(UINT codePage, const char* path) {
    const int length = static_cast<int>(std::strlen(path));
    if (length == 0) return std::wstring();
    const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path, length, nullptr, 0);
    if (size <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path, length, wide.data(), size);
    return wide;
}

// `path` from code page `codePage` in UTF-8, the paths of ReplacementFile.
std::string Utf8Of(UINT codePage, const char* path) {
    if (codePage == CP_UTF8) return path;
    const std::optional<std::wstring> wide = WideOf(codePage, path);
    if (!wide || wide->empty()) return path;
    const int length = static_cast<int>(wide->size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide->data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide->data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

// Paths in code page `codePage` (the ANSI code page, or UTF-8), opened
// through the wide API.
class WindowsFileSystem final : public FileSystem {
  public:
    explicit WindowsFileSystem(UINT codePage) : codePage_(codePage) {}

    std::unique_ptr<InputFile> OpenInput(const char* path) override {
        const std::optional<std::wstring> wide = WideOf(codePage_, path);
        if (!wide) {
            errno = ENOENT;
            return nullptr;
        }
        // Others may read, write, rename and delete meanwhile: a look at an
        // archive or at "fifa.fat" never keeps another run from replacing the fat.
        HANDLE handle = CreateFileW(wide->c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {  // also a directory
            SetErrnoOfOpen(wide->c_str(), GetLastError());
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
        return std::make_unique<ReplacementFile>(Utf8Of(codePage_, path).c_str());
    }

  private:
    const UINT codePage_;
};

}  // namespace

FileSystem& FileSystem::Default() {
    static WindowsFileSystem system(CP_ACP);
    return system;
}

FileSystem& FileSystem::Utf8Paths() {
    static WindowsFileSystem system(CP_UTF8);
    return system;
}

}  // namespace zelvor
