// Writes a new version of a file without ever leaving a half-written one in its
// place: the bytes go to a temporary file in the same directory, which is
// flushed to disk and then renamed over the target in one step; the directory
// is then flushed too, so that the rename outlasts a power cut. Where the
// system allows it the temporary file has no name until it is complete, so a
// crash or a power cut leaves nothing behind; a named one is removed on any
// failure and when the process is stopped by SIGINT, SIGTERM or SIGHUP. Only
// where the directory takes no new file, or refuses the rename (a file of
// another user in a shared folder), but the target itself is writable is the
// target overwritten in place. A target that exists but is no regular file
// is never written to or replaced. A target with other hard links is split off
// from them: they keep the old content.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "formats/interruption_guard.h"

class ReplacementFile {
  public:
    // Opens the temporary file beside `path`. Fails (isOpen() false) also when
    // `path` exists but cannot be opened for writing, so a read-only target is
    // refused like a file that cannot be created. A link that is not to be
    // followed (one that another user may have planted) is refused with
    // error() saying why; nothing is made then.
    explicit ReplacementFile(const char* path);
    // Removes the temporary file unless Commit succeeded.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool isOpen() const { return stream_ != nullptr; }
    // True when the target itself is being overwritten (no temporary file, or
    // one that could not be renamed over a target held open by another
    // program), so a failure leaves it incomplete.
    bool inPlace() const { return inPlace_; }

    // Each returns false on failure; error() then tells why.
    bool Write(const void* data, std::size_t count);
    // Flushes and closes the temporary file, renames it over the target and
    // flushes the directory.
    bool Commit();

    const std::string& error() const { return error_; }
    // errno of the system call that failed, once one has (0: none, or a refusal
    // that error() tells; also 0 for a target that is no regular file).
    int errorNumber() const { return errorNumber_; }

  private:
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
