// The one failure of the archive and table code: an exception that carries the
// complete, ready-to-show message text (possibly empty) and, for a front end
// that explains a failure beyond its message, the detail of why and where.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace zelvor {

// Why and where a file was refused or could not be written. Every field but
// `why` may be unknown.
struct FormatDetail {
    std::string why;           // one sentence: "ends inside entry 2 of 3 at byte 40"; empty: none
    std::int64_t offset = -1;  // the byte of the file where the fault was found; -1: none
    std::int64_t entry = -1;   // the directory entry (counted from 0) it lies in; -1: none
    std::string expected;      // what a valid file holds there; empty: none
    std::string found;         // what this one holds there; empty: none
    int systemError = 0;       // errno of the system call that failed; 0: none
};

class FormatError : public std::exception {
  public:
    explicit FormatError(std::string message, FormatDetail detail = {})
        : message_(std::move(message)), detail_(std::move(detail)) {}

    const std::string& message() const noexcept { return message_; }
    const FormatDetail& detail() const noexcept { return detail_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
    FormatDetail detail_;
};

// The detail of a failed system call whose errno is `error` (0: a file that
// exists but is no regular file, which the file system refuses itself).
FormatDetail SystemFailure(int error);

}  // namespace zelvor
