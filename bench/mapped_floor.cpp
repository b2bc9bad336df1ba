// zelvor-mapped-floor: the least a Windows program can do to read what a
// regeneration run reads, from mapped views: for every "*.big" of FOLDER (in
// the order the system lists them), the header, the whole directory and the
// first five bytes of every entry's data, each archive through one mapping
// and views of at most 64 MiB of it. No keys, no table, no file written.
//
//   zelvor-mapped-floor FOLDER
//
// Prints the archives, the entries and the seconds it took; scripts/bench-wine
// times it from outside beside zelvor-cli.exe in the same folder.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kViewSpan = 64 << 20;

std::uint32_t BigEndian32(const unsigned char* bytes) {
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The views of one file's mapping, mapped again where a read leaves the one
// held. Bytes beyond the file's end read as nothing.
class Views {
  public:
    Views(HANDLE mapping, std::int64_t size, std::int64_t granularity)
        : mapping_(mapping), size_(size), granularity_(granularity) {}
    ~Views() {
        if (view_ != nullptr) UnmapViewOfFile(view_);
    }
    Views(const Views&) = delete;
    Views& operator=(const Views&) = delete;

    // Copies up to `count` bytes at `offset`; returns how many.
    std::size_t Read(std::int64_t offset, void* to, std::size_t count) {
        std::size_t done = 0;
        while (done < count && offset + std::int64_t(done) < size_) {
            const std::int64_t at = offset + std::int64_t(done);
            if (view_ == nullptr || at < start_ || at >= end_) {
                if (view_ != nullptr) UnmapViewOfFile(view_);
                start_ = at / granularity_ * granularity_;
                end_ = std::min(size_, start_ + kViewSpan);
                view_ = static_cast<const unsigned char*>(
                    MapViewOfFile(mapping_, FILE_MAP_READ, static_cast<DWORD>(start_ >> 32),
                                  static_cast<DWORD>(start_), static_cast<SIZE_T>(end_ - start_)));
                if (view_ == nullptr) break;
            }
            const auto piece = static_cast<std::size_t>(
                std::min<std::int64_t>(std::int64_t(count - done), end_ - at));
            std::memcpy(static_cast<unsigned char*>(to) + done, view_ + (at - start_), piece);
            done += piece;
        }
        return done;
    }

  private:
    HANDLE mapping_;
    std::int64_t size_;
    std::int64_t granularity_;
    const unsigned char* view_ = nullptr;
    std::int64_t start_ = 0;
    std::int64_t end_ = 0;
};

// Reads one archive; returns its entry count (0 when it is no archive) and
// adds its probe bytes to `sum`.
std::uint32_t ReadArchive(const std::string& path, std::int64_t granularity, std::uint64_t& sum) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    LARGE_INTEGER size{};
    HANDLE mapping = nullptr;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 16) {
        mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    }
    std::uint32_t count = 0;
    if (mapping != nullptr) {
        Views views(mapping, size.QuadPart, granularity);
        unsigned char header[16];
        if (views.Read(0, header, 16) == 16 && std::memcmp(header, "BIGF", 4) == 0) {
            count = BigEndian32(header + 8);
            // The directory is copied out first (as much as its entries can
            // take), so that the probes' views do not take turns with its own.
            const auto most = static_cast<std::size_t>(
                std::min<std::int64_t>(size.QuadPart - 16, std::int64_t{count} * (8 + 100)));
            std::vector<unsigned char> directory(most);
            directory.resize(views.Read(16, directory.data(), directory.size()));
            std::size_t at = 0;
            for (std::uint32_t i = 0; i < count && at + 8 < directory.size(); ++i) {
                const unsigned char* entry = directory.data() + at;
                const void* nul = std::memchr(entry + 8, 0, directory.size() - at - 8);
                if (nul == nullptr) break;
                at = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) -
                                              directory.data()) +
                     1;
                unsigned char probe[5] = {};
                views.Read(BigEndian32(entry), probe, sizeof probe);
                sum += probe[0] + probe[1] + probe[4];
            }
        }
        CloseHandle(mapping);
    }
    CloseHandle(file);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelvor-mapped-floor FOLDER\n");
        return 64;
    }
    LARGE_INTEGER frequency{}, start{}, end{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const std::string folder = std::string(argv[1]) + "\\";
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "*.big").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "zelvor-mapped-floor: no *.big in %s\n", argv[1]);
        return 1;
    }
    int archives = 0;
    std::uint64_t entries = 0, sum = 0;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        entries += ReadArchive(folder + found.cFileName, system.dwAllocationGranularity, sum);
        ++archives;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    QueryPerformanceCounter(&end);
    std::printf("%d archives, %llu entries (probe sum %llu), %.3f s\n", archives,
                static_cast<unsigned long long>(entries), static_cast<unsigned long long>(sum),
                static_cast<double>(end.QuadPart - start.QuadPart) /
                    static_cast<double>(frequency.QuadPart));
    return 0;
}
