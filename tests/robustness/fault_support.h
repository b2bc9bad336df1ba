// Helpers of the fault tests: a run recorded in a form that can cross a process
// boundary, mounts that a test makes and always removes, and a run without
// root's privileges (permission bits do not stop root).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run/regeneration.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/recording_view.h"

namespace zelvor {

// The line for a "fifa.fat" whose writing failed after it was opened.
std::string WriteFailedLine(const std::string& reason);
// The line for a "fifa.fat" that cannot be opened for writing.
inline const std::string kCannotOpen = ErrorLine(CannotOpenForWritingText("fifa.fat"));
// What an old "fifa.fat" holds in the tests that check it is kept.
inline const Bytes kOldFat = ToBytes("the previous fat, which must survive");

struct RunResult {
    RunOutcome outcome = RunOutcome::NothingRead;
    std::vector<std::string> messages;  // RecordingView::MessageLines()
    bool labelsEmpty = false;
};

RunResult ResultOf(const RecordingView& view, RunOutcome outcome);
// A regeneration run over the current directory with a RecordingView, through
// `files`.
RunResult RunHere(FileSystem& files = FileSystem::Default());

// A small good archive: one entry "x.fsh" with 5 bytes of data.
Bytes GoodArchive();

// The slot names and record count of the "fifa.fat" in the current directory.
struct FatSummary {
    std::vector<std::string> namedSlots;  // FatImage::NamedSlots()
    std::uint32_t records = 0;
    bool wellFormed = false;  // FatImage::wellFormed
};
FatSummary SummarizeFat();

// Names in the current directory that begin with "fifa.fat" but are not it:
// temporary files a failed write would have left.
std::vector<std::string> LeftoverTemporaries();

#ifndef _WIN32

// A mount at `target`, undone (lazily, so an open file cannot keep it) by the
// destructor. When mounting is not allowed, mounted() is false and error() says
// why.
class ScopedMount {
  public:
    static ScopedMount Tmpfs(const std::filesystem::path& target, const std::string& options);
    // `target` bound onto itself and made read-only.
    static ScopedMount ReadOnlyBind(const std::filesystem::path& target);
    ~ScopedMount();
    ScopedMount(ScopedMount&& other) noexcept;
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    ScopedMount& operator=(ScopedMount&&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    // Remounts with other options (tmpfs size or inode limits).
    bool Remount(const std::string& options);

  private:
    ScopedMount() = default;
    std::filesystem::path target_;
    bool mounted_ = false;
    std::string error_;
};

// Fills the file system of the current directory with a file named "filler",
// then frees `pages` pages of it again. Returns the page size, -1 on failure.
long FillFileSystemLeaving(long pages);

// Runs the regeneration over the current directory in a child process, after
// `prepare` has run there. `prepare` returns why the run cannot be made (then
// `skip` is set to it and the result is empty) or an empty text. A child that
// does not end normally gives a result whose one message says so.
RunResult RunInChild(const std::function<std::string()>& prepare, std::string& skip);

// Runs the regeneration over the current directory as user and group nobody in
// a child process when this process is root, else here. `skip` is set (and the
// result empty) when privileges could not be dropped.
RunResult RunWithoutPrivileges(std::string& skip);

#endif

}  // namespace zelvor
