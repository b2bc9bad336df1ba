// Writes a new version of a file without ever leaving a half-written one in its
// place: the bytes go to a temporary file in the same directory, which is
// flushed to disk and then renamed over the target in one step; the directory
// is then flushed too, so that the rename outlasts a power cut. Where the
// system allows it the temporary file has no name until it is complete, so a
// crash or a power cut leaves nothing behind; a named one is removed on any
// failure and when the process is stopped by SIGINT, SIGTERM or SIGHUP (on
// Windows: Ctrl+C, Ctrl+Break or the closing of the console), and one that a
// killed process left is removed by the next write of the same file. Only where the
// directory takes no new file, or refuses the rename (a file of
// another user in a shared folder), but the target itself is writable is the
// target overwritten in place, locked against another writer doing the same
// (which makes this one fail rather than mix the two). A target that exists but is no regular file
// is never written to or replaced. A target with other hard links is split off
// from them: they keep the old content. On Windows every path is UTF-8 and
// reaches the wide API, so that any name can be written.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "formats/file_system.h"
#include "formats/interruption_guard.h"

namespace zelvor {

class ReplacementFile final : public OutputFile {
  public:
    // Opens the temporary file beside `path`. Fails (isOpen() false) also when
    // `path` exists but cannot be opened for writing, so a read-only target is
    // refused like a file that cannot be created. A link that is not to be
    // followed (one that another user may have planted) is refused with
    // error() saying why; nothing is made then.
    explicit ReplacementFile(const char* path);
    // Removes the temporary file unless Commit succeeded.
    ~ReplacementFile() override;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool isOpen() const override { return stream_ != nullptr; }
    // True when the target itself is being overwritten (no temporary file, or
    // one that could not be renamed over a target held open by another
    // program), so a failure leaves it incomplete.
    bool inPlace() const override { return inPlace_; }

    // Each returns false on failure; error() then tells why.
    bool Write(const void* data, std::size_t count) override;
    // Flushes and closes the temporary file, renames it over the target and
    // flushes the directory.
    bool Commit() override;

    const std::string& error() const override { return error_; }
    int errorNumber() const override { return errorNumber_; }

  private:
    // The operating system's side: one source file a platform
    // (replacement_file_posix.cpp, replacement_file_win32.cpp), picked by CMake.
    enum class TargetState { Missing, Writable, NotWritable };

    static int CurrentProcessId();
    // Whether `path` is a file that can be opened for writing (not when it is
    // read-only, locked by another program or no regular file: a directory, a
    // device, a FIFO), or does not exist. When it is not writable, errno says
    // why: EISDIR for a directory, 0 for anything else that is no regular file.
    static TargetState ProbeTarget(const char* path);
    // The file that is really replaced when `path` names it. Where `path` is a
    // link that is not to be followed, returns an empty name and sets `refusal` to
    // why.
    static std::string ResolvedTarget(const char* path, std::string& refusal);
    // Creates a file without a name in the folder of `target`, which no crash or
    // power cut can leave behind; returns a descriptor, or -1 where the system or
    // the file system cannot (then a named file is made instead).
    static int CreateUnnamed(const std::string& target);
    // Gives the file of CreateUnnamed behind `stream` the name `name`, failing with
    // EEXIST when that name exists.
    static bool GiveName(std::FILE* stream, const std::string& name);
    // Creates `name`, failing with EEXIST when it exists; returns a descriptor or -1.
    static int CreateExclusive(const std::string& name);
    // Opens the existing regular file `target` to be overwritten in place and
    // empties it, locked against every other writer that locks it (another
    // run overwriting it in place) while the descriptor stays open. Returns the
    // descriptor, or -1 with errno set: EAGAIN where another program holds the
    // lock, 0 for a file that is no regular file.
    static int OpenInPlace(const std::string& target);
    // Removes the temporary files beside `target` ("NAME.new-PID-N") that a run
    // left when it was killed and that no process writes any more: of a
    // process that no longer exists; on POSIX only this user's, on Windows
    // one that this user may delete.
    static void RemoveLeftovers(const std::string& target);
    // The process ID in `name` where it is the name of a temporary file beside
    // a target named `stem` ("STEM.new-PID-N", as NextTemporaryName makes them).
    static std::optional<int> MakerOf(std::string_view name, std::string_view stem);
    // Gives the new file what it must keep of the one it replaces.
    static void CopyPermissions(int fd, const char* target);
    // A binary stream over `fd`, or nullptr (then `fd` is closed).
    static std::FILE* StreamOver(int fd);
    static bool SyncToDisk(std::FILE* stream);
    // Renames `from` over `to`. Where the platform refuses because another program
    // holds `to` open (Windows) or because `to` belongs to another user in a
    // shared folder (POSIX), but `to` itself can be opened for writing, copies
    // `from` into `to` in place and removes `from`; `inPlace` is set once `to` is
    // being overwritten, so that a failure after that is known to leave it
    // incomplete. The copy holds `to` locked as OpenInPlace does, and fails
    // with EAGAIN, before anything is written, where another writer holds it.
    static bool RenameOver(const std::string& from, const std::string& to, bool& inPlace);
    // Makes the rename over `target` (and any name given to a file in its folder)
    // last through a power cut.
    static void SyncFolder(const std::string& target);
    static void RemoveFile(const std::string& name);

    bool OpenUnnamed();
    bool OpenTemporary();
    // Names the unnamed temporary file, so that it can be renamed.
    bool NameUnnamed();
    std::string NextTemporaryName() const;
    bool Fail();

    // First, so that it watches every moment in which a temporary file exists.
    InterruptionGuard guard_;
    std::string target_;
    std::string temporary_;  // the temporary file's name, once it has one
    std::FILE* stream_ = nullptr;
    bool unnamed_ = false;
    bool committed_ = false;
    bool inPlace_ = false;
    std::string error_;
    int errorNumber_ = 0;
};

}  // namespace zelvor
