// Windows tests: a process started with its standard input and output on pipes
// of the test, for programs that must run beside the test (one that holds a
// file open, zelvor-cli.exe).
#pragma once

#include <windows.h>

#include <string>

namespace zelvor {

class ChildProcess {
  public:
    // Starts `commandLine` (the program's path first, quoted where needed) in
    // `directory`, or in the current directory when it is empty. Its standard
    // error is the test's.
    explicit ChildProcess(std::wstring commandLine, const std::wstring& directory = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    // Its output up to the next line feed (or its end), without CR and LF.
    std::string ReadLine();
    // Ends its standard input.
    void CloseInput();
    // Waits for it to end and returns its exit status, or -1.
    int Wait();

  private:
    HANDLE process_ = nullptr;
    HANDLE toChild_ = nullptr;
    HANDLE fromChild_ = nullptr;
};

// `text` between double quotes, for a command line.
std::wstring Quoted(const std::wstring& text);
// `text` (UTF-8) as UTF-16.
std::wstring Widened(const std::string& text);

}  // namespace zelvor
