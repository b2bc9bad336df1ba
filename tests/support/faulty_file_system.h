// The real file system with faults of the disk and states of the page cache
// that a test sets: a bad sector under one byte of one file, reads that miss
// the cache, writes that fail. Every other call goes to the system unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formats/file_system.h"

namespace zelvor {

class FaultyFileSystem : public FileSystemWrapper {
  public:
    FaultyFileSystem() : FileSystemWrapper(FileSystem::Default()) {}

    // Every file opened as `path` from now on behaves as if the byte at
    // `offset` lay on a bad sector. A read that reaches it fails as the device
    // would fail it, once the bytes before it have been read. An empty `path`
    // ends the simulation.
    void SetBadByte(const std::string& path, std::int64_t offset);
    // From now on every `every`th call of ReadIfCached (1: every call) finds
    // its bytes missing from the cache, as after a boot; 0 ends it. A read that
    // the bad byte would fail never comes from the cache.
    void MissCacheEvery(int every);

    // From now on every write of a file's new version fails as the system
    // fails it with `error` (an errno value, such as ENOSPC); 0 ends it.
    void FailWritesWith(int error);

    std::unique_ptr<InputFile> OpenInput(const char* path) override;
    std::unique_ptr<OutputFile> ReplaceFile(const char* path) override;

  private:
    class FaultyFile;
    class FaultyOutput;

    std::string badPath_;
    std::int64_t badByte_ = -1;
    int missEvery_ = 0;
    int cacheCalls_ = 0;  // since MissCacheEvery
    int writeError_ = 0;
};

}  // namespace zelvor
