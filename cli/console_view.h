// The console's RunView: messages become lines of text, questions are answered
// by policy or by a line read from the input, and when standard error is a
// terminal a progress line (archive and entry count) is drawn there.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "cli/run_summary.h"
#include "run/run_observer.h"
#include "run/run_view.h"

// The three standard streams and what they are connected to.
struct Console {
    std::FILE* out = nullptr;
    std::FILE* err = nullptr;
    std::FILE* in = nullptr;
    bool errIsTerminal = false;  // the progress line is drawn only then
    bool inIsTerminal = false;   // an answer typed at a terminal is echoed by it
    bool colour = false;         // the Warning and Error captions on the error stream
};

// How the duplicate questions of a run are answered.
struct Answering {
    QuestionPolicy policy = QuestionPolicy::Ok;
    bool chosen = false;  // given with --on-duplicate; otherwise the default
};

// Also the run's observer: it counts what the run did for the summary, and says
// how many entries a Cancel left out (only when it observes the run).
class ConsoleView : public RunView, public RunObserver {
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
    // person is followed by a line that says which answer was taken.
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;

    void ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                     const BigArchive& archive) override;
    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override;
    void ArchiveLeftOut(const std::string& name) override;
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName) override;
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                          const std::string& reason) override;
    void ArchiveCutShort(int slot, std::uint32_t entryIndex, std::uint32_t entriesLeftOut) override;
    void TableComplete(const FatTable& table) override;
    // After it, the error is followed by the reason and what to do, and the
    // run's closing message, which would say the run is complete, is not shown.
    void FatNotWritten(const std::string& message, const FormatDetail& detail) override;

    // How many warnings and errors have been shown.
    std::uint64_t warningCount() const { return warningCount_; }
    const RunTally& tally() const { return tally_; }
    // Prints the summary of the run on the error stream.
    void ShowSummary(RunOutcome outcome);
    // Prints "Hint: text" on the error stream.
    void ShowHint(const std::string& text);

  private:
    MessageAnswer Answer();
    MessageAnswer AskOkOrCancel();
    void SayAnswer(MessageAnswer answer, const std::string& why);
    void WriteLine(const std::string& line);
    void DrawProgress();
    void EraseProgress();
    std::size_t ProgressRoom();

    Console console_;
    Answering answering_;
    std::optional<MessageAnswer> answerForAll_;  // OK to all, Cancel for all
    bool hintShown_ = false;
    std::uint64_t warningCount_ = 0;
    RunTally tally_;
    bool fatNotWritten_ = false;
    std::optional<std::string> writeError_;  // the error still to be shown, then explained
    FormatDetail writeDetail_;
    std::string archiveName_;  // of the archive being read
    std::string archiveLabel_;
    std::uint64_t entryCount_ = 0;   // entries of the current archive so far
    bool countShown_ = false;        // whether the line has shown a count for this archive
    std::size_t progressWidth_ = 0;  // columns the drawn progress line covers; 0: none drawn
    std::optional<std::size_t> terminalWidth_;  // of the terminal on the error stream, when known
    std::chrono::steady_clock::time_point lastDraw_;
};
