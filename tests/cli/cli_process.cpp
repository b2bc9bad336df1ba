/*
 * Starts a child process with fork and execve, feeds its stdin, gathers its stdout and stderr and
 * reports how it ended. RunProgram prepares arguments, environment and descriptors before the
 * fork; the child then sets its limits and streams and becomes the program, while the parent
 * closes the child's ends, polls until both output streams have ended and reaps the child. One
 * deadline covers the polling and the reaping. A failed system call in the parent becomes an
 * exception through Check, and Fd closes what is open on the way out.
 */
#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace zelvor {

namespace {

// Guards against a program that waits for input forever; no test comes near it.
constexpr auto kHangGuard = std::chrono::seconds(60);

// Owns one descriptor, or none when it holds -1. Declaring the moves removes the copies, so a copy
// cannot close the same number twice, and an exception in RunProgram still closes the pipes and
// the terminal.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            // Without this the descriptor held so far would leak; the test for self-assignment
            // keeps it from closing the one it is to keep.
            Close();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    // May be called more than once: the -1 it leaves makes later calls, and the destructor, do
    // nothing.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

// The message reads errno, so the check has to follow the tested call directly.
void Check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string(what) + " failed: errno " + std::to_string(errno));
}

// Keeps the descriptor out of the program, which gets only what dup2 puts at 0 to 2. A write end
// that leaked into it could hold back the end of file its reader waits for.
void SetCloseOnExec(int fd) {
    Check(::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0, "fcntl");
}

void MakePipe(Fd& readEnd, Fd& writeEnd) {
    int fds[2];
    Check(::pipe(fds) == 0, "pipe");
    // Both ends get their owners before SetCloseOnExec, which may throw.
    readEnd = Fd(fds[0]);
    writeEnd = Fd(fds[1]);
    SetCloseOnExec(fds[0]);
    SetCloseOnExec(fds[1]);
}

// A pseudo-terminal that passes bytes through unchanged: no echo, no line feed
// translation; input is still read line by line.
void MakeTerminal(Fd& master, Fd& slave) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    master = Fd(::posix_openpt(O_RDWR | O_NOCTTY));
    Check(master.get() >= 0, "posix_openpt");
    // The slave can be opened only after both calls; a failure of either is reported as grantpt.
    Check(::grantpt(master.get()) == 0 && ::unlockpt(master.get()) == 0, "grantpt");
    const char* name = ::ptsname(master.get());
    Check(name != nullptr, "ptsname");
    slave = Fd(::open(name, O_RDWR | O_NOCTTY));
    Check(slave.get() >= 0, "open pty");
    SetCloseOnExec(master.get());
    SetCloseOnExec(slave.get());
    // The modes belong to the terminal, not to a descriptor, so setting them here, before the
    // fork, is enough for the program.
    termios mode{};
    Check(::tcgetattr(slave.get(), &mode) == 0, "tcgetattr");
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL);
    // Line mode is also what makes a byte 0x04 at the start of a line end the input.
    mode.c_lflag |= ICANON;
    // With output processing on, a "\n" from the program could arrive as "\r\n" and no longer
    // equal the expected text.
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    Check(::tcsetattr(slave.get(), TCSANOW, &mode) == 0, "tcsetattr");
}

// "TERM=xterm" gives "TERM"; without a '=' find returns npos and the whole text is the name.
std::string_view NameOf(std::string_view variable) {
    return variable.substr(0, variable.find('='));
}

// The test's environment changed as `run` says: see CliRun::environment.
std::vector<std::string> EnvironmentOf(const CliRun& run) {
    // Each name changed, with the variable that replaces it (none: removed).
    std::map<std::string, std::optional<std::string>, std::less<>> changes = {
        {"NO_COLOR", std::nullopt}, {"TERM", "TERM=xterm"}};
    // Later changes replace earlier ones and the two defaults: "TERM" alone turns TERM=xterm into
    // a removal, "NO_COLOR=1" turns the removal into a setting.
    for (const std::string& change : run.environment) {
        changes[std::string(NameOf(change))] =
            change.find('=') != std::string::npos ? std::optional(change) : std::nullopt;
    }
    std::vector<std::string> variables;
    // Inherited variables with a changed name are dropped here and their replacements added below,
    // so a changed name does not occur twice.
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (!changes.contains(NameOf(*variable))) variables.emplace_back(*variable);
    }
    for (const auto& [name, variable] : changes) {
        if (variable) variables.push_back(*variable);
    }
    return variables;
}

// Either side of the terminal will do: RunProgram passes the slave before the start and the master
// for a resize, when its slave is closed.
void SetColumns(int terminal, unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    Check(::ioctl(terminal, TIOCSWINSZ, &size) == 0, "TIOCSWINSZ");
}

}  // namespace

CliResult RunProgram(const CliRun& run) {
    std::vector<std::string> argStrings;
    argStrings.push_back(run.program);
    argStrings.insert(argStrings.end(), run.args.begin(), run.args.end());
    // argv and envp point into argStrings and variables, which must not change or go out of scope
    // before the fork.
    std::vector<char*> argv;
    for (std::string& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = EnvironmentOf(run);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string directory = run.directory.string();
    const char* const stdoutFile = run.stdoutFile.c_str();
    const char* const stderrFile = run.stderrFile.c_str();

    Fd outRead, outWrite, errRead, errWrite, inRead, inWrite, terminal, terminalSlave;
    MakePipe(outRead, outWrite);
    if (run.stdinTerminal || run.stderrTerminal) MakeTerminal(terminal, terminalSlave);
    // Needs a terminal: without one the descriptor is -1 and SetColumns throws.
    if (run.terminalColumns != 0) SetColumns(terminalSlave.get(), run.terminalColumns);
    // The text waited for is looked for in stderr and the typed text arrives on stdin, both
    // through the one master side.
    if (run.resize && !(run.stdinTerminal && run.stderrTerminal)) {
        throw std::logic_error("a resize needs the terminal on stdin and stderr");
    }
    if (!run.stdinTerminal) MakePipe(inRead, inWrite);
    if (!run.stderrTerminal) MakePipe(errRead, errWrite);
    const int childIn = run.stdinTerminal ? terminalSlave.get() : inRead.get();
    const int childErr = run.stderrTerminal ? terminalSlave.get() : errWrite.get();

    // Strings and arrays are complete by now because the child must not allocate memory.
    const pid_t pid = ::fork();
    Check(pid >= 0, "fork");
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        // A program starts with the default action for SIGPIPE, whatever this
        // process has chosen.
        ::signal(SIGPIPE, SIG_DFL);
        // 126 tells of a failed preparation, 127 below of a failed execve; both reach the caller
        // as the exit status. _exit skips the exit handlers and buffers copied from the test
        // process.
        if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
        // The program starts as from a terminal, with the default actions of the
        // signals that stop it, also when the tests were started with them
        // ignored (in the background, under nohup).
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        for (int stop : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(stop, &byDefault, nullptr);
        // Limits outlast execve, so they bind the program from its start.
        if (run.addressSpaceLimit != 0) {
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(run.addressSpaceLimit);
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        if (run.fileSizeLimit != 0) {
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(run.fileSizeLimit);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        // Copies above 2 first: when the test itself runs without standard
        // streams, the pipes may have been given descriptors 0 to 2.
        const int in = ::fcntl(childIn, F_DUPFD_CLOEXEC, 3);
        // Opened after the chdir, so a relative name is looked up in run.directory.
        const int outSource =
            run.stdoutFile.empty() ? outWrite.get() : ::open(stdoutFile, O_WRONLY | O_CLOEXEC);
        const int out = outSource < 0 ? -1 : ::fcntl(outSource, F_DUPFD_CLOEXEC, 3);
        const int errSource =
            run.stderrFile.empty() ? childErr : ::open(stderrFile, O_WRONLY | O_APPEND | O_CLOEXEC);
        const int err = errSource < 0 ? -1 : ::fcntl(errSource, F_DUPFD_CLOEXEC, 3);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }

    // The parent must give up the child's ends: while it held a write end or the slave, reading
    // would meet no end and the loop below would run into the guard.
    outWrite.Close();
    errWrite.Close();
    inRead.Close();
    terminalSlave.Close();

    CliResult result;
    std::size_t written = 0;
    if (run.stdinTerminal) {
        // Small enough for the terminal's buffer, so it is written at once.
        Check(::write(terminal.get(), run.input.data(), run.input.size()) ==
                  static_cast<ssize_t>(run.input.size()),
              "write to terminal");
    } else {
        ::signal(SIGPIPE, SIG_IGN);  // the program may leave its input unread
        // With nothing to send, the program gets its end of file at once.
        if (run.input.empty()) inWrite.Close();
    }
    // Without a terminal on stderr, the terminal (if any) only takes input.
    Fd& errSource = run.stderrTerminal ? terminal : errRead;
    if (run.outputUnread || run.stdoutUnread) outRead.Close();
    if (run.outputUnread) errSource.Close();

    // Shared by both loops below, so the program has 60 seconds in all, not 60 for each.
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    bool outOpen = !run.outputUnread && !run.stdoutUnread, errOpen = !run.outputUnread;
    bool resized = false;
    // Runs until the streams end, not until the program exits, so output still in a pipe at exit
    // is not lost.
    while (outOpen || errOpen) {
        std::vector<pollfd> fds;
        if (outOpen) fds.push_back({outRead.get(), POLLIN, 0});
        if (errOpen) fds.push_back({errSource.get(), POLLIN, 0});
        if (inWrite.get() >= 0) fds.push_back({inWrite.get(), POLLOUT, 0});
        // The timeout wakes a wait on a silent program once a second, so that the deadline below
        // is looked at.
        const int ready = ::poll(fds.data(), fds.size(), 1000);
        if (ready < 0 && errno == EINTR) continue;
        Check(ready >= 0, "poll");
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            throw std::runtime_error("the program did not finish; it printed:\nstdout: " +
                                     result.out + "\nstderr: " + result.err);
        }
        for (const pollfd& p : fds) {
            // Any event counts, not just POLLIN: a closed other side may show as POLLHUP alone,
            // and the read then tells the end.
            if (p.revents == 0) continue;
            if (p.events == POLLOUT) {
                const ssize_t n =
                    ::write(p.fd, run.input.data() + written, run.input.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                // A program that closed its stdin makes the write fail with EPIPE, as SIGPIPE is
                // ignored; that ends the input and is no error of the test.
                if (n < 0 || written == run.input.size()) inWrite.Close();
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // A closed outRead gives -1, which no polled descriptor equals, so the bytes then go
            // to err.
            const bool isOut = p.fd == outRead.get();
            if (n <= 0) {  // end of file; a terminal whose other side closed gives EIO
                (isOut ? outOpen : errOpen) = false;
                continue;
            }
            (isOut ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            // Searches all of stderr so far, as the text may be split between two reads.
            if (!isOut && run.resize && !resized &&
                result.err.find(run.resize->shown) != std::string::npos) {
                resized = true;
                // The new size is set before the signal, so a program that asks for it on SIGWINCH
                // finds it.
                SetColumns(terminal.get(), run.resize->columns);
                Check(::kill(pid, SIGWINCH) == 0, "kill");
                Check(::write(terminal.get(), run.resize->typed.data(), run.resize->typed.size()) ==
                          static_cast<ssize_t>(run.resize->typed.size()),
                      "write to terminal");
            }
        }
    }

    // The streams are closed; a program that keeps running with them closed is
    // waited for up to the same guard.
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the program runs, which lets the loop check the deadline between
        // short sleeps.
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended < 0 && errno == EINTR) continue;
        Check(ended >= 0, "waitpid");
        if (ended == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            throw std::runtime_error("the program did not finish after closing its output");
        }
        ::usleep(1000);
    }
    // An exit with 3 gives status 3 and signal 0; an end by SIGKILL gives status -1 and signal 9.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

// The first match in PATH order wins. "/a::/b" is searched as "/a" and "/b": the empty folder
// between the colons is skipped.
std::optional<std::filesystem::path> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FindStrace() {
    return FindOnPath("strace");
}

// Tries only the first step of MakeTerminal and gives the master side back at once.
bool TerminalsAvailable() {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Everything else keeps the defaults of CliRun: pipes, no limits, the test's current folder.
CliResult RunCli(std::vector<std::string> args, std::string input) {
    CliRun run;
    run.args = std::move(args);
    run.input = std::move(input);
    return RunProgram(run);
}

std::string Describe(const CliResult& result) {
    return "exit status " + std::to_string(result.status) + "\n--- stdout:\n" + result.out +
           "\n--- stderr:\n" + result.err;
}

}  // namespace zelvor
