/*
 * Runs the regeneration for the fault tests, either in this process or in a forked child, and sets
 * up the file system conditions they need. An in-process run is reduced to a plain RunResult. A
 * child turns its own into text and sends it through a pipe, and the parent rebuilds the same
 * struct, so a test reads both kinds alike. Files are named relative to the current directory,
 * which a forked child inherits, so a test must be in its own folder before it calls these
 * helpers.
 */
#include "tests/robustness/fault_support.h"

#include "tests/support/expected_texts.h"
#include "tests/support/fat_image.h"

#include <cstring>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace zelvor {

namespace fs = std::filesystem;

std::string WriteFailedLine(const std::string& reason) {
    return ErrorLine(WriteFailedText("fifa.fat", reason));
}

RunResult ResultOf(const RecordingView& view, RunOutcome outcome) {
    return {outcome, view.MessageLines(), view.archiveLabel.empty() && view.fileLabel.empty()};
}

RunResult RunHere(FileSystem& files) {
    RecordingView view;
    const RunOutcome outcome = RunRegeneration(view, files);
    return ResultOf(view, outcome);
}

Bytes GoodArchive() {
    return BigBuilder().Add("x.fsh", ToBytes("12345")).Build();
}

FatSummary SummarizeFat() {
    const FatImage fat = ReadFatImage(ReadFile("fifa.fat"));
    return {fat.NamedSlots(), static_cast<std::uint32_t>(fat.records.size()), fat.wellFormed};
}

std::vector<std::string> LeftoverTemporaries() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 tests for a prefix: "fifa.fat.new-12-1" is listed,
        // "other.fat.new-12-1" is not.
        if (name.rfind("fifa.fat", 0) == 0 && name != "fifa.fat") names.push_back(name);
    }
    return names;
}

#ifndef _WIN32

ScopedMount ScopedMount::Tmpfs(const fs::path& target, const std::string& options) {
    ScopedMount mount;
    mount.target_ = target;
    if (::mount("zelvor-test", target.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        mount.error_ = std::strerror(errno);
        return mount;
    }
    mount.mounted_ = true;
    return mount;
}

ScopedMount ScopedMount::ReadOnlyBind(const fs::path& target) {
    ScopedMount mount;
    mount.target_ = target;
    if (::mount(target.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        mount.error_ = std::strerror(errno);
        return mount;
    }
    mount.mounted_ = true;
    // Linux ignores MS_RDONLY on the call that first makes a bind mount, so read-only takes this
    // second call.
    if (::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        // Saved before umount2, which could overwrite errno.
        mount.error_ = std::strerror(errno);
        ::umount2(target.c_str(), MNT_DETACH);
        mount.mounted_ = false;
    }
    return mount;
}

// The source gives up mounted_, so only one of the two destructors unmounts the target.
ScopedMount::ScopedMount(ScopedMount&& other) noexcept
    : target_(std::move(other.target_)),
      mounted_(std::exchange(other.mounted_, false)),
      error_(std::move(other.error_)) {}

ScopedMount::~ScopedMount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
}

bool ScopedMount::Remount(const std::string& options) {
    return ::mount(nullptr, target_.c_str(), nullptr, MS_REMOUNT, options.c_str()) == 0;
}

// Writes page-sized blocks until the disk takes no more, then cuts the file back.
long FillFileSystemLeaving(long pages) {
    const long page = ::sysconf(_SC_PAGESIZE);
    int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return page;
    const std::vector<char> block(static_cast<std::size_t>(page), 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t written = ::write(fd, block.data(), block.size());
        if (written <= 0) break;
        size += written;
    }
    // With 4096-byte pages, 40960 bytes written and 3 pages asked for, (10 - 3) * 4096 = 28672
    // bytes stay. The division drops a partly written last page; asking for more pages than were
    // written gives a negative number, cut to 0 below.
    const off_t keep = (size / page - pages) * page;
    const int truncated = ::ftruncate(fd, keep > 0 ? keep : 0);
    ::close(fd);
    if (truncated != 0) return -1;
    return page;
}

namespace {

// One line per field, messages last; message texts may hold line feeds, so
// each is preceded by its length.
std::string Serialize(const RunResult& result) {
    // An outcome of value 0 with empty labels and the one message "ok" becomes "0 1\n2\nok".
    std::string out = std::to_string(static_cast<int>(result.outcome)) + " " +
                      (result.labelsEmpty ? "1" : "0") + "\n";
    for (const std::string& message : result.messages) {
        out += std::to_string(message.size()) + "\n" + message;
    }
    return out;
}

RunResult Deserialize(const std::string& text) {
    RunResult result;
    std::size_t at = text.find('\n');
    // Text without a line feed, such as none at all, gives the default result.
    if (at == std::string::npos) return result;
    // Fixed positions: the outcome must be a single digit, with the flag at index 2.
    result.outcome = static_cast<RunOutcome>(std::stoi(text.substr(0, 1)));
    result.labelsEmpty = text.substr(2, 1) == "1";
    ++at;
    // In "0 1\n2\nok", at is 4 and end is 5, so two characters are taken from index 6 and at
    // becomes 8, the end of the text.
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t length = std::stoul(text.substr(at, end - at));
        result.messages.push_back(text.substr(end + 1, length));
        at = end + 1 + length;
    }
    return result;
}

}  // namespace

RunResult RunInChild(const std::function<std::string()>& prepare, std::string& skip) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        skip = std::string("pipe: ") + std::strerror(errno);
        return {};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        skip = std::string("fork: ") + std::strerror(errno);
        return {};
    }
    // The child leaves through _exit, so it never returns into the test, whose destructors and
    // exit handlers belong to the parent.
    if (child == 0) {
        ::close(pipeFds[0]);
        const std::string why = prepare();
        // A serialized result starts with a number, so a leading '!' can only mark a reason to
        // skip.
        const std::string out = why.empty() ? Serialize(RunHere()) : "!" + why;
        std::size_t sent = 0;
        // A write to a pipe may take only part of the text.
        while (sent < out.size()) {
            const ssize_t n = ::write(pipeFds[1], out.data() + sent, out.size() - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    // Reading comes before waitpid: a child whose text overfills the pipe blocks until it is read,
    // and waiting first would hang both. The loop ends once no write end is open, hence the close
    // above.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // skip stays unset here, so a crash shows up as a failed comparison and not as a skipped test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        RunResult crashed;
        crashed.messages = {"(the run in a child process ended abnormally, wait status " +
                            std::to_string(status) + ")"};
        return crashed;
    }
    if (!text.empty() && text[0] == '!') {
        skip = text.substr(1);
        return {};
    }
    return Deserialize(text);
}

RunResult RunWithoutPrivileges(std::string& skip) {
    if (::geteuid() != 0) return RunHere();
    // Giving up root cannot be undone in a process, so a child does it and the tests that follow
    // keep their privileges.
    return RunInChild(
        [] {
            constexpr gid_t kNobodyGroup = 65534;
            constexpr uid_t kNobody = 65534;
            // The user changes last, since after setuid the process may no longer change its
            // groups. The chain stops at the first failure, leaving that call's errno for the
            // text.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobodyGroup) != 0 ||
                ::setuid(kNobody) != 0) {
                return "cannot become nobody: " + std::string(std::strerror(errno));
            }
            return std::string();
        },
        skip);
}

#endif

}  // namespace zelvor
