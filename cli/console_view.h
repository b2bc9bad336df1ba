// The console's RunView: messages become lines of text, questions are answered
// by policy or by a line read from the input, and when standard error is a
// terminal a progress line (cli/progress_line.h) is drawn there.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/run_summary.h"
#include "run/run_observer.h"
#include "run/run_view.h"

namespace zelvor {

// The three standard streams and what they are connected to.
struct Console {
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
    std::FILE* in = nullptr;
    bool errIsTerminal = false;  // the progress line is drawn only then
    bool inIsTerminal = false;   // an answer typed at a terminal is echoed by it
    bool colour = false;         // the Warning and Error captions on the error stream
    // --quiet: only the errors, the questions asked and the closing message; no
    // warnings, answers, progress line nor sums of duplicates.
    bool quiet = false;
};

// How the duplicate questions of a run are answered.
struct Answering {
    QuestionPolicy policy = QuestionPolicy::Ok;
    bool chosen = false;  // given with --on-duplicate; otherwise the default
};

// Also the run's observer (it must observe the run): it counts what the run did
// for the summary, says how many entries a Cancel left out, and sums up the
// duplicates answered OK without a question: instead of a warning each, one
// line with their count and the answer's reason, and one line for each pair of
// archives, once the table is complete.
class ConsoleView : public RunView, public RunCounter {
  public:
    ConsoleView(const Console& console, Answering answering);
    ~ConsoleView() override;
    ConsoleView(const ConsoleView&) = delete;
    ConsoleView& operator=(const ConsoleView&) = delete;

    void SetArchiveLabel(const std::string& text) override;
    void SetFileLabel(const std::string& text) override;
    void RepaintFileLabel() override;
    // Prints caption, ": ", text and a line feed, flushed at once: information on
    // the output, warnings on the error stream. A question answered without a
    // person is followed by a line that says which answer was taken (unless the
    // answer is OK: then it is summed up as above).
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;

    void MatchesFound(std::size_t count) override;
    void MatchTaken(std::size_t number) override;
    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigHeader& archive) override;
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override;
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName, const FatRecord& kept) override;
    void ArchiveCutShort(int slot, std::uint32_t entryIndex, std::uint32_t entriesLeftOut) override;
    void TableComplete(const FatTable& table) override;
    void RunEnding(RunOutcome outcome) override;
    // After it, the error is followed by the reason and what to do, and the
    // run's closing message, which would say the run is complete, is not shown.
    void FatNotWritten(const std::string& message, const FormatDetail& detail) override;
    void MessageComing(MessageKind kind) override { kind_ = kind; }

    // How many warnings and errors the run told, shown or summed up or not.
    std::uint64_t warningCount() const { return warningCount_; }
    // Prints the summary of the run on the error stream.
    void ShowSummary(RunOutcome outcome);
    // Prints "Hint: text" on the error stream.
    void ShowHint(const std::string& text);

  private:
    // The answer to a question that nobody is asked, and why; none when asked.
    struct Unasked {
        MessageAnswer answer;
        std::string why;
        bool onPurpose;  // given with --on-duplicate, or as an answer for all
    };
    std::optional<Unasked> AnswerWithoutAsking() const;
    MessageAnswer Question(const std::string& text, const std::string& caption);
    MessageAnswer AskOkOrCancel();
    void Print(std::FILE* stream, const std::string& text, const std::string& caption,
               MessageButtons buttons);
    // Prints `shown`, a text made printable, after the caption.
    void PrintShown(std::FILE* stream, const std::string& shown, const std::string& caption);
    void SayAnswer(MessageAnswer answer, const std::string& why);
    void WriteLine(const std::string& line);
    void TellLeftOut();

    Console console_;
    Answering answering_;
    std::optional<MessageAnswer> answerForAll_;  // OK to all, Cancel for all
    bool hintShown_ = false;
    bool asked_ = false;   // whether a question has been asked
    bool ending_ = false;  // the closing messages have begun
    std::uint64_t warningCount_ = 0;
    std::uint64_t summedAnswers_ = 0;           // questions answered OK without asking nor a line
    std::string summedWhy_;                     // the reason of their answer
    std::string archiveName_;                   // of the archive being read
    MessageKind kind_ = MessageKind::Complete;  // of the message shown next
    bool fatNotWritten_ = false;
    FormatDetail writeDetail_;  // of the write that failed, to explain its error
    // The warning about the archive refused next, as the observer is told it
    // (text, FoundName::text), and the reader's reason, printable, with its
    // brackets, or empty.
    std::optional<std::string> refusal_;
    std::string refusalWhy_;
    std::string kept_;  // KeptText of the duplicate whose question comes next
    bool leftOutTold_ = false;
    std::size_t matchCount_ = 0;  // of the folder, for the progress line
    ProgressLine progress_;
};

}  // namespace zelvor
