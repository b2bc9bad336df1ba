/*
 * Passes file access on to a target file system and adds failures on request: an unreadable byte
 * in one file, cache misses at regular intervals, or writes that fail. The bad byte and the write
 * error are copied into a file when it is opened, so they must be set before that. The miss
 * interval and its counter stay in the file system and are shared by its open input files, which
 * therefore must not outlive it.
 */
#include "tests/support/faulty_file_system.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace zelvor {

class FaultyFileSystem::FaultyFile final : public InputFile {
  public:
    FaultyFile(FaultyFileSystem& files, std::unique_ptr<InputFile> file, std::string path,
               std::int64_t badByte)
        : files_(files), file_(std::move(file)), path_(std::move(path)), badByte_(badByte) {}

    std::int64_t size() const override { return file_->size(); }

    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
        if (!Reaches(offset, count)) return file_->ReadAt(offset, buffer, count);
        // The bytes before the bad one are still delivered to the buffer. With the bad byte at
        // 100, a read of 20 bytes at 90 fetches 10 and then throws.
        const auto before = static_cast<std::size_t>(badByte_ - offset);
        const std::size_t got = file_->ReadAt(offset, buffer, before);
        if (got < before) return got;  // the file ends before the bad byte
        throw ReadFailure(path_, std::strerror(EIO));
    }

    bool ReadIfCached(std::int64_t offset, void* buffer, std::size_t count) override {
        // Calls are counted across files: with an interval of 3, calls 3, 6 and 9 miss. Negative
        // offsets are neither counted nor made to miss here.
        if (offset >= 0 && files_.missEvery_ > 0 && ++files_.cacheCalls_ % files_.missEvery_ == 0) {
            return false;
        }
        // Reported as a miss rather than thrown, so that the error comes from ReadAt.
        if (Reaches(offset, count)) return false;
        return file_->ReadIfCached(offset, buffer, count);
    }

    void Prefetch(std::span<const FileRange> ranges) override { file_->Prefetch(ranges); }
    void ReadInPieces() override { file_->ReadInPieces(); }

  private:
    // Whether `count` bytes at `offset` take in the bad byte.
    bool Reaches(std::int64_t offset, std::size_t count) const {
        // Subtracting instead of adding offset and count avoids overflow. A count of 0 reaches
        // nothing, and a badByte_ of -1 means there is no bad byte.
        return badByte_ >= 0 && offset >= 0 && badByte_ >= offset &&
               badByte_ - offset < static_cast<std::int64_t>(count);
    }

    FaultyFileSystem& files_;
    const std::unique_ptr<InputFile> file_;
    const std::string path_;
    const std::int64_t badByte_;
};

class FaultyFileSystem::FaultyOutput final : public OutputFile {
  public:
    FaultyOutput(std::unique_ptr<OutputFile> file, int writeError)
        : file_(std::move(file)), writeError_(writeError) {}

    bool isOpen() const override { return file_->isOpen(); }
    bool inPlace() const override { return file_->inPlace(); }

    bool Write(const void* data, std::size_t count) override {
        // A simulated failure writes nothing to the wrapped file.
        if (writeError_ == 0) return file_->Write(data, count);
        error_ = std::strerror(writeError_);
        return false;
    }
    bool Commit() override { return file_->Commit(); }

    // A nonempty error_ marks a failure simulated here; otherwise the wrapped file's own text and
    // number are reported.
    const std::string& error() const override { return error_.empty() ? file_->error() : error_; }
    int errorNumber() const override { return error_.empty() ? file_->errorNumber() : writeError_; }

  private:
    const std::unique_ptr<OutputFile> file_;
    const int writeError_;
    std::string error_;  // of a write that failed here
};

void FaultyFileSystem::SetBadByte(const std::string& path, std::int64_t offset) {
    badPath_ = path;
    // An empty path switches the fault off.
    badByte_ = path.empty() ? -1 : offset;
}

void FaultyFileSystem::MissCacheEvery(int every) {
    missEvery_ = every;
    // Restarting the count makes the first miss fall on call number `every` from now. An interval
    // of 0 turns the misses off.
    cacheCalls_ = 0;
}

std::unique_ptr<InputFile> FaultyFileSystem::OpenInput(const char* path) {
    std::unique_ptr<InputFile> file = target().OpenInput(path);
    // A null result is passed on unwrapped, so the caller still sees that the open failed.
    if (!file) return file;
    // The path must be spelled exactly as in SetBadByte, as the strings are compared and not the
    // files.
    const std::int64_t badByte = !badPath_.empty() && badPath_ == path ? badByte_ : -1;
    return std::make_unique<FaultyFile>(*this, std::move(file), path, badByte);
}

void FaultyFileSystem::FailWritesWith(int error) {
    // 0 lets writes through again, but only for outputs opened afterwards.
    writeError_ = error;
}

std::unique_ptr<OutputFile> FaultyFileSystem::ReplaceFile(const char* path) {
    return std::make_unique<FaultyOutput>(target().ReplaceFile(path), writeError_);
}

}  // namespace zelvor
