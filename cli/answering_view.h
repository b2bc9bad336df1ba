// RunViews that ask nobody: each question is answered the same way. The
// answering view shows nothing, for a command that explains a run from its dry
// run; the JSON view writes each message as a JSON line as it comes, with what
// the message is about, and counts what the run did.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/json_output.h"
#include "cli/progress_line.h"
#include "cli/run_summary.h"
#include "run/run_view.h"

namespace zelvor {

struct ShownMessage {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::IconWarning;
    MessageButtons buttons = MessageButtons::ButtonsOk;
    MessageAnswer answer = MessageAnswer::AnswerOk;
};

// {"type":"message","caption":...,"icon":"warning"|"information",
//  "buttons":"ok"|"ok-cancel","text":...,"answer":"ok"|"cancel"}
Json MessageJson(const ShownMessage& message);

// Both draw the run's progress on `progress`, when given (it outlives them).
class AnsweringView : public RunView {
  public:
    explicit AnsweringView(MessageAnswer answer, ProgressLine* progress = nullptr)
        : answer_(answer), progress_(progress) {}

    void SetArchiveLabel(const std::string& text) override {
        if (progress_) progress_->SetLabel(text);
    }
    void SetFileLabel(const std::string&) override {}
    void RepaintFileLabel() override {
        if (progress_) progress_->CountEntry();
    }
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;

  private:
    MessageAnswer answer_;
    ProgressLine* progress_;
};

// Also the run's observer (it must observe the run). Each message line has,
// after the fields of MessageJson, "kind" (after "type"): "duplicate",
// "unsupported", "refused", "capacity", "nothing-read", "write-failed",
// "out-of-memory" or "complete"; a duplicate or unsupported entry has
// "archive", "slot", "entry" and "name"; a refused archive "archive"; a
// refusal, an unsupported entry and a failed write "reason". After a failed
// write, the error carries the reason ("detail") and what to do ("hint"), and
// the closing message that would say the run is complete is left out. The
// kind is the one the run tells (MessageComing).
class JsonView : public RunView, public RunCounter {
  public:
    // `onPurpose`: the answer was chosen (with --on-duplicate).
    JsonView(std::FILE* out, MessageAnswer answer, bool onPurpose, ProgressLine* progress = nullptr)
        : out_(out), answer_(answer), onPurpose_(onPurpose), progress_(progress) {}

    void SetArchiveLabel(const std::string& text) override {
        if (progress_) progress_->SetLabel(text);
    }
    void SetFileLabel(const std::string&) override {}
    void RepaintFileLabel() override {
        if (progress_) progress_->CountEntry();
    }
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;

    void ArchiveRefused(const std::string& name, const std::string& reason,
                        const FormatDetail& detail) override;
    void DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                          std::string_view entryName, const FatRecord& kept) override;
    void EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                          const std::string& reason) override;
    void FatNotWritten(const std::string& message, const FormatDetail& detail) override;
    void MessageComing(MessageKind kind) override { kind_ = kind; }

    // Archives refused so far.
    std::uint64_t refusedCount() const { return tally_.archivesRefused; }

    // Messages with the warning icon so far.
    std::uint64_t warningCount() const { return warningCount_; }

  private:
    std::FILE* out_;
    MessageAnswer answer_;
    bool onPurpose_;
    ProgressLine* progress_;
    std::uint64_t warningCount_ = 0;
    Json about_;                                // the fields of the next message beside its own
    MessageKind kind_ = MessageKind::Complete;  // of the next message
    bool fatNotWritten_ = false;
    FormatDetail writeDetail_;
};

// "fat-written", "nothing-read", "write-failed" or "out-of-memory".
const char* OutcomeName(RunOutcome outcome);

// "duplicate", "unsupported", "refused", "capacity", "nothing-read",
// "write-failed", "out-of-memory" or "complete".
const char* MessageKindName(MessageKind kind);

}  // namespace zelvor
