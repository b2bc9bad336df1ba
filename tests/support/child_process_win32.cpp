/*
 * Runs a program with one pipe into its standard input and one out of its standard output, keeping
 * the test's end of each. A caller checks started(), exchanges data, closes the input and waits;
 * the destructor repeats the last two steps, which do nothing harmful a second time.
 */
#include "tests/support/child_process_win32.h"

namespace zelvor {

ChildProcess::ChildProcess(std::wstring commandLine, const std::wstring& directory) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &toChild_, &inherit, 0)) return;
    if (!CreatePipe(&fromChild_, &childOut, &inherit, 0)) {
        CloseHandle(childIn);
        return;
    }
    // The test's ends must not be inherited: a child holding a write end of its own input would
    // never see that input end.
    SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the constructor's own modifiable
    // copy.
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
    }
    // While the test kept childOut open, ReadLine would block instead of seeing the end of the
    // output.
    CloseHandle(childIn);
    CloseHandle(childOut);
}

ChildProcess::~ChildProcess() {
    // Closing comes before waiting, since a child that reads to the end of its input would
    // otherwise never exit.
    CloseInput();
    Wait();
    if (fromChild_ != nullptr) CloseHandle(fromChild_);
    if (process_ != nullptr) CloseHandle(process_);
}

std::string ChildProcess::ReadLine() {
    std::string line;
    char c;
    DWORD got = 0;
    // One byte at a time, so nothing after the line feed is taken from the pipe. An empty line and
    // the end of the output both give an empty string.
    while (fromChild_ != nullptr && ReadFile(fromChild_, &c, 1, &got, nullptr) && got == 1 &&
           c != '\n') {
        if (c != '\r') line.push_back(c);
    }
    return line;
}

void ChildProcess::CloseInput() {
    if (toChild_ != nullptr) CloseHandle(toChild_);
    toChild_ = nullptr;
}

int ChildProcess::Wait() {
    if (process_ == nullptr) return -1;
    WaitForSingleObject(process_, INFINITE);
    DWORD status = 0;
    return GetExitCodeProcess(process_, &status) ? static_cast<int>(status) : -1;
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

std::wstring Widened(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

}  // namespace zelvor
