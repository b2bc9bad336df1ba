// The one failure of the archive and table code: an exception that carries the
// complete, ready-to-show message text (possibly empty).
#pragma once

#include <exception>
#include <string>

class FormatError : public std::exception {
  public:
    explicit FormatError(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};
