// Runs a program (zelvor-cli unless told otherwise) and collects what it
// printed and how it ended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelvor {

struct CliRun {
    std::vector<std::string> args;  // after the program name
    // Fed on stdin. On a pipe, stdin is closed after it; on a terminal a byte
    // 0x04 at the start of a line ends the input.
    std::string input;
    // stdin, stderr or both on one pseudo-terminal (no echo, no output
    // translation) instead of pipes.
    bool stdinTerminal = false;
    bool stderrTerminal = false;
    // The terminal's width in columns (its window size); 0: it tells none.
    unsigned short terminalColumns = 0;
    // Once `shown` has appeared on the terminal, it is resized to `columns`
    // and the program is sent SIGWINCH (the program has no controlling
    // terminal to send it); only then is `typed` typed.
    struct Resize {
        std::string shown;
        unsigned short columns = 0;
        std::string typed;
    };
    std::optional<Resize> resize;
    // stdout and stderr on pipes that nobody reads: their reading ends are
    // closed as soon as the program has started.
    bool outputUnread = false;
    // Only stdout's reading end is closed as soon as the program has started;
    // stderr is read.
    bool stdoutUnread = false;
    // Opened for writing as stdout instead of a pipe (a device such as /dev/full).
    std::string stdoutFile;
    // Opened for appending as stderr instead of a pipe (then `err` stays empty).
    std::string stderrFile;
    std::uint64_t fileSizeLimit = 0;      // in bytes (RLIMIT_FSIZE); 0: none
    std::filesystem::path directory;      // the program's current directory; empty: the test's
    std::uint64_t addressSpaceLimit = 0;  // in bytes; 0: none
    std::string program = ZELVOR_CLI_PATH;
    // The program's environment is the test's, but without NO_COLOR and with
    // TERM=xterm (so that colour on a terminal does not depend on where the tests
    // run), changed by these: "NAME=VALUE" sets NAME, "NAME" alone removes it.
    std::vector<std::string> environment;
};

struct CliResult {
    int status = -1;  // exit status; -1 when the program did not exit normally
    int signal = 0;   // the signal that ended the program, if one did
    std::string out;
    std::string err;  // with stderrTerminal: every byte the terminal received
};

CliResult RunProgram(const CliRun& run);
CliResult RunCli(std::vector<std::string> args, std::string input = "");

// Whether this system can open a pseudo-terminal.
bool TerminalsAvailable();

// The program `name` on PATH, if it is there.
std::optional<std::filesystem::path> FindOnPath(const std::string& name);

// strace on PATH, for the tests that inject faults through it.
std::optional<std::filesystem::path> FindStrace();

// The status and both streams, for failure messages.
std::string Describe(const CliResult& result);

}  // namespace zelvor
