#include "cli/progress_line.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "cli/display_width.h"
#include "cli/platform.h"
#include "cli/printable.h"

namespace zelvor {

namespace {

// The clock is looked at once every this many entries, and the line redrawn
// when this much time has passed since it was last drawn (or when the count of
// the archive has not been shown yet).
constexpr std::uint64_t kEntriesPerClockCheck = 256;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kMaxShownLabel = 50;  // columns

}  // namespace

ProgressLine::ProgressLine(std::FILE* err, bool terminal) : err_(err), terminal_(terminal) {
    if (terminal_) {
        WatchTerminalSize();
        terminalWidth_ = TerminalWidth(err_);
    }
}

ProgressLine::~ProgressLine() {
    Erase();
}

void ProgressLine::SetPosition(std::size_t number, std::size_t count) {
    number_ = number;
    count_ = count;
}

void ProgressLine::SetLabel(const std::string& text) {
    label_ = text;
    entryCount_ = 0;
    countShown_ = false;
    if (text.empty()) {
        Erase();
    } else {
        Draw();
    }
}

void ProgressLine::CountEntry() {
    ++entryCount_;
    if (terminal_ && entryCount_ % kEntriesPerClockCheck == 0 &&
        (!countShown_ || std::chrono::steady_clock::now() - lastDraw_ >= kRedrawInterval)) {
        Draw();
        countShown_ = true;
    }
}

// The columns the line may take: all but the terminal's last, so that it never
// wraps.
std::size_t ProgressLine::Room() {
    if (TerminalMayHaveResized()) terminalWidth_ = TerminalWidth(err_);
    if (!terminalWidth_) return std::numeric_limits<std::size_t>::max();
    return *terminalWidth_ - 1;
}

void ProgressLine::Draw() {
    if (!terminal_) return;
    const std::size_t room = Room();
    std::string line(FitToColumns(Printable(label_), kMaxShownLabel));
    if (entryCount_ > 0) line += ": " + std::to_string(entryCount_) + " entries";
    if (number_ > 0) {
        // A match added to the folder since it was counted goes past the count.
        line +=
            " [" + std::to_string(number_) + "/" + std::to_string(std::max(count_, number_)) + "]";
    }
    line.resize(FitToColumns(line, room).size());
    const std::size_t width = DisplayWidth(line);
    // Blanks over what a longer line drawn before left.
    const std::size_t drawn = std::min(width_, room);
    if (width < drawn) line.append(drawn - width, ' ');
    WriteText(err_, "\r");
    WriteText(err_, line);
    std::fflush(err_);
    width_ = width;
    lastDraw_ = std::chrono::steady_clock::now();
}

void ProgressLine::Erase() {
    if (width_ == 0) return;
    // A terminal made narrower since shows no more of the line than fits.
    std::string blank = "\r";
    blank.append(std::min(width_, Room()), ' ');
    blank += '\r';
    WriteText(err_, blank);
    std::fflush(err_);
    width_ = 0;
}

void ProgressObserver::MatchesFound(std::size_t count) {
    count_ = count;
    RunObserverWrapper::MatchesFound(count);
}

void ProgressObserver::MatchTaken(std::size_t number) {
    line_.SetPosition(number, count_);
    RunObserverWrapper::MatchTaken(number);
}

}  // namespace zelvor
