#include "cli/console_view.h"

#include <string>
#include <string_view>

#include "cli/platform.h"
#include "cli/printable.h"

namespace {

// The clock is looked at once every this many entries, and the line redrawn
// when this much time has passed since it was last drawn (or when the count of
// the archive has not been shown yet).
constexpr std::uint64_t kEntriesPerClockCheck = 256;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kMaxShownLabel = 50;

constexpr char kPrompt[] = "OK or Cancel? [o/c] ";

// Reads one line without its line feed. False at end of input with nothing read.
bool ReadLine(std::FILE* in, std::string& line) {
    line.clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    return c != EOF || !line.empty();
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The answer without surrounding blanks, ASCII letters in lower case.
std::string Normalized(const std::string& answer) {
    std::size_t begin = 0;
    std::size_t end = answer.size();
    while (begin < end && IsSpace(answer[begin])) ++begin;
    while (end > begin && IsSpace(answer[end - 1])) --end;
    std::string word = answer.substr(begin, end - begin);
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return word;
}

// The text of a message with the control characters of the names it quotes
// escaped. A question's last line feed is its own and stays.
std::string PrintableMessage(std::string_view text, MessageButtons buttons) {
    const std::size_t ownLineFeed =
        buttons == MessageButtons::ButtonsOkCancel ? text.rfind('\n') : std::string_view::npos;
    if (ownLineFeed == std::string_view::npos) return Printable(text);
    return Printable(text.substr(0, ownLineFeed)) + '\n' + Printable(text.substr(ownLineFeed + 1));
}

}  // namespace

ConsoleView::ConsoleView(const Console& console, QuestionPolicy questions)
    : console_(console), questions_(questions) {}

ConsoleView::~ConsoleView() {
    EraseProgress();
}

void ConsoleView::SetArchiveLabel(const std::string& text) {
    archiveLabel_ = text;
    entryCount_ = 0;
    countShown_ = false;
    if (text.empty()) {
        EraseProgress();
    } else {
        DrawProgress();
    }
}

void ConsoleView::SetFileLabel(const std::string&) {}

void ConsoleView::RepaintFileLabel() {
    // Called once per entry: a count, and now and then a look at the clock.
    ++entryCount_;
    if (console_.errIsTerminal && entryCount_ % kEntriesPerClockCheck == 0 &&
        (!countShown_ || std::chrono::steady_clock::now() - lastDraw_ >= kRedrawInterval)) {
        DrawProgress();
        countShown_ = true;
    }
}

MessageAnswer ConsoleView::ShowMessage(const std::string& text, const std::string& caption,
                                       MessageIcon icon, MessageButtons buttons) {
    EraseProgress();
    std::FILE* stream = icon == MessageIcon::IconInformation ? console_.out : console_.err;
    WriteText(stream, caption);
    WriteText(stream, ": ");
    WriteText(stream, PrintableMessage(text, buttons));
    WriteText(stream, "\n");
    std::fflush(stream);

    if (buttons == MessageButtons::ButtonsOk) return MessageAnswer::AnswerOk;
    switch (questions_) {
        case QuestionPolicy::Ok:
            return MessageAnswer::AnswerOk;
        case QuestionPolicy::Cancel:
            return MessageAnswer::AnswerCancel;
        case QuestionPolicy::Ask:
            break;
    }
    return AskOkOrCancel();
}

MessageAnswer ConsoleView::AskOkOrCancel() {
    std::string line;
    for (;;) {
        WriteText(console_.err, kPrompt);
        std::fflush(console_.err);
        const bool answered = ReadLine(console_.in, line);
        // A terminal echoes what was typed; otherwise the answer is shown so that
        // a log reads like the dialogue. End of input leaves the prompt's line open.
        if (!answered || !console_.inIsTerminal) {
            if (answered) WriteText(console_.err, line);
            WriteText(console_.err, "\n");
            std::fflush(console_.err);
        }
        if (!answered) return MessageAnswer::AnswerCancel;  // like closing the box
        const std::string word = Normalized(line);
        if (word == "o" || word == "ok") return MessageAnswer::AnswerOk;
        if (word == "c" || word == "cancel") return MessageAnswer::AnswerCancel;
    }
}

void ConsoleView::DrawProgress() {
    if (!console_.errIsTerminal) return;
    std::string line = Printable(std::string_view(archiveLabel_).substr(0, kMaxShownLabel));
    if (entryCount_ > 0) line += ": " + std::to_string(entryCount_) + " entries";
    const std::size_t width = line.size();
    if (width < progressWidth_) line.append(progressWidth_ - width, ' ');
    WriteText(console_.err, "\r");
    WriteText(console_.err, line);
    std::fflush(console_.err);
    progressWidth_ = line.size();
    lastDraw_ = std::chrono::steady_clock::now();
}

void ConsoleView::EraseProgress() {
    if (progressWidth_ == 0) return;
    std::string blank = "\r";
    blank.append(progressWidth_, ' ');
    blank += '\r';
    WriteText(console_.err, blank);
    std::fflush(console_.err);
    progressWidth_ = 0;
}
